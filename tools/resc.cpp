// resc SOURCE OUTPUT: compiles the form layouts into the resource file.
#include "resc_compile.h"

int main(int argc, char** argv) {
    return compiler_main(
        argc, argv, "resc",
        [](const std::string& source, std::string* bytes, std::vector<SourceError>* errors) {
            std::vector<FormSource> forms;
            if (!parse_forms(source, &forms, errors)) return false;
            *bytes = build_resources(forms);
            return true;
        });
}
