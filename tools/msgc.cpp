// msgc SOURCE OUTPUT: compiles the message texts into the catalogue.
#include "msgc_compile.h"

int main(int argc, char** argv) {
    return compiler_main(
        argc, argv, "msgc",
        [](const std::string& source, std::string* bytes, std::vector<SourceError>* errors) {
            std::vector<MessageEntry> entries;
            if (!parse_messages(source, &entries, errors)) return false;
            *bytes = build_catalogue(entries);
            return true;
        });
}
