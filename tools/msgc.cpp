// msgc SOURCE OUTPUT [HEADER]: compiles the message texts into the catalogue
// and writes the header of their names.
#include "msgc_compile.h"

int main(int argc, char** argv) {
    return compiler_main(argc, argv, "msgc", "SOURCE OUTPUT [HEADER]", 2,
                         [](const std::string& source, std::vector<std::string>* outputs,
                            std::vector<SourceError>* errors) {
                             std::vector<MessageEntry> entries;
                             if (!parse_messages(source, &entries, errors)) return false;
                             outputs->push_back(build_catalogue(entries));
                             outputs->push_back(build_names_header(entries));
                             return true;
                         });
}
