// msgc SOURCE OUTPUT: compiles the message texts into the catalogue.
#include <cstdio>

#include "msgc_compile.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: msgc SOURCE OUTPUT\n");
        return 2;
    }
    std::string source;
    if (!read_whole_file(argv[1], &source)) {
        std::fprintf(stderr, "msgc: cannot read %s\n", argv[1]);
        return 1;
    }
    std::vector<MessageEntry> entries;
    std::vector<SourceError> errors;
    if (!parse_messages(source, &entries, &errors)) {
        print_source_errors(argv[1], errors);
        return 1;
    }
    if (!write_whole_file(argv[2], build_catalogue(entries))) {
        std::fprintf(stderr, "msgc: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
