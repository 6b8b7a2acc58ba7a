// resc SOURCE OUTPUT: compiles the form layouts into the resource file.
#include "resc_compile.h"

int main(int argc, char** argv) {
    return compiler_main(argc, argv, "resc", "SOURCE OUTPUT", 1,
                         [](const std::string& source, std::vector<std::string>* outputs,
                            std::vector<SourceError>* errors) {
                             std::vector<FormSource> forms;
                             // On errors nothing is pushed, so compiler_main prints them and
                             // OUTPUT keeps its old bytes.
                             if (!parse_forms(source, &forms, errors)) return false;
                             // The single push matches the limit of 1 given above: compiler_main
                             // writes outputs[0] to OUTPUT.
                             outputs->push_back(build_resources(forms));
                             return true;
                         });
}
