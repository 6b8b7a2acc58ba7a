// The help and the version. Their texts are built in, not taken from the
// catalogue, so that both work when the companion files are missing.
#include <cstdio>
#include <string>

#include "batch/batch.h"
#include "batch/wrap.h"

namespace {

// The text column is 80 - 28 = 52 characters wide. Only the rows go through the wrapping; the head
// and the tail are printed with the line breaks written in them.
constexpr size_t HELP_WIDTH = 80;
constexpr size_t HELP_COLUMN = 28;

const char* const HELP_HEAD =
    "Usage: wyndrell [-B] [--no-mouse] [KNOWLEDGE-BASE]\n"
    "       wyndrell --batch KNOWLEDGE-BASE [ACTION ...]\n"
    "       wyndrell serve KNOWLEDGE-BASE... [OPTION ...]  (wyndrell serve --help)\n"
    "\n"
    "Without --batch, Wyndrell opens the knowledge base in its screen. With\n"
    "--batch, or any action, it loads the knowledge base and performs the actions\n"
    "in the order given, without a screen. A knowledge base (a .kb, or its text,\n"
    "a .kbs) is looked for as written, then with .kb and with .kbs added, along\n"
    "the search path.\n"
    "\n"
    "Options:\n";

const char* const HELP_TAIL =
    "\n"
    "Questions that no answers file answers are put on standard error and answered\n"
    "by a line of standard input in the same form, without the name; end of input\n"
    "answers unknown.\n"
    "\n"
    "--goals, --goal and --backchain first clear every value, the facts read\n"
    "before them included (attributes that keep their values aside); --option\n"
    "clear_before_goals=no before them keeps the values.\n"
    "\n"
    "The FILE of --save-facts and --save-kb may be - for standard output, or a\n"
    "device or a pipe, which is written where it is.\n"
    "\n"
    "Exit status: 0 all actions done, 1 a run was stopped, --check found an error\n"
    "or a --test case failed, 2 a usage error, 3 an input file is missing,\n"
    "unreadable or not of its kind, 4 a file could not be written, 255 a companion\n"
    "file is missing. See wyndrell(1), and the guide in share/doc/wyndrell/ where\n"
    "Wyndrell is installed.\n";

struct HelpOption {
    const char* name;
    const char* help;
};

// These rows feed the help alone. Actions are not listed here, since their rows are taken from the
// action tables.
const HelpOption OPTIONS[] = {
    {"-B, -b, --mono", "monochrome screen"},
    {"--no-mouse", "leave the mouse off"},
    {"--batch", "work without a screen (any action implies it)"},
    {"--quiet", "show no progress of long runs on standard error (implies --batch)"},
    {"--help", "print this help and exit"},
    {"--version", "print the program's version and exit"},
};

// "  NAME  text", the text in its column, wrapped; a name too wide for its
// column has a line of its own.
void help_row(const std::string& name, const char* help) {
    std::string line = "  " + name;
    // Two spaces must remain between the name and the text. A name of 24 characters gives 2 + 24 +
    // 2 = 28 and still shares the line; one of 25 goes on a line of its own.
    if (line.size() + 2 > HELP_COLUMN) {
        std::printf("%s\n", line.c_str());
        line.clear();
    }
    for (const std::string& piece : wrap_words(help, HELP_WIDTH - HELP_COLUMN)) {
        // The first time round this pads the name out to the column; after the clear it turns an
        // empty line into 28 spaces, which indents the pieces that follow.
        line.resize(HELP_COLUMN, ' ');
        std::printf("%s%s\n", line.c_str(), piece.c_str());
        line.clear();
    }
}

} // namespace

// Goes through the arguments in order and obeys the first --version or --help, wherever it stands,
// so "--help --version" prints the help. True means that something was printed; other arguments
// are passed over without complaint.
bool batch_print_information(const std::vector<std::string>& arguments) {
    for (const std::string& a : arguments) {
        if (a == "--version") {
            std::printf("wyndrell %s\n", WYNDRELL_VERSION);
            return true;
        }
        if (a != "--help") continue;
        std::fputs(HELP_HEAD, stdout);
        for (const HelpOption& o : OPTIONS)
            help_row(o.name, o.help);
        std::printf("\nActions:\n");
        // Actions appear in the order of the tables, then of their rows, so an action added to a
        // table shows up here by itself.
        for (size_t t = 0; t < batch_action_table_count; ++t)
            for (size_t i = 0; i < batch_action_tables[t]->count; ++i) {
                const BatchAction& row = batch_action_tables[t]->rows[i];
                // An action that takes no value has a null value_name, which must not reach the
                // string. With one, "--facts" and "FILE" become "--facts FILE".
                help_row(std::string(row.name) + (row.value_name ? " " : "") +
                             (row.value_name ? row.value_name : ""),
                         row.help);
            }
        std::fputs(HELP_TAIL, stdout);
        return true;
    }
    return false;
}
