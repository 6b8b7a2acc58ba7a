// resc SOURCE OUTPUT: compiles the form layouts into the resource file.
#include <cstdio>

#include "resc_compile.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: resc SOURCE OUTPUT\n");
        return 2;
    }
    std::string source;
    if (!read_whole_file(argv[1], &source)) {
        std::fprintf(stderr, "resc: cannot read %s\n", argv[1]);
        return 1;
    }
    std::vector<FormSource> forms;
    std::vector<SourceError> errors;
    if (!parse_forms(source, &forms, &errors)) {
        print_source_errors(argv[1], errors);
        return 1;
    }
    if (!write_whole_file(argv[2], build_resources(forms))) {
        std::fprintf(stderr, "resc: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
