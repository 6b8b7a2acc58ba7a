// The non-interactive mode: `wyndrell --batch KB [ACTION ...]` loads the
// knowledge base and performs the actions in the order given, without a
// screen. Each action is a row of a table of operation pointers; every
// module that brings actions defines its own table in its own file here and
// lists it once in batch_action_tables (batch.cpp).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

enum BatchStatus : int {
    BATCH_OK = 0,
    BATCH_ABORTED = 1,  // an inference run was aborted
    BATCH_FINDINGS = 1, // the checks found an error, or a test case failed
    BATCH_USAGE = 2,    // unknown option, missing or bad value, unknown name
    BATCH_INPUT = 3,    // an input file is missing, unreadable or not of its kind
    BATCH_OUTPUT = 4,   // a file could not be written
    BATCH_COMPANION = 255,
};

// How an action stands to the questions of a consultation.
enum ActionRole : int {
    ACTION_PLAIN = 0,
    ACTION_ASKS = 1,          // it may ask questions
    ACTION_GIVES_ANSWERS = 2, // it answers the questions of the actions after it
    ACTION_CASES = 3,         // it runs the actions after it once for each case of a file
    ACTION_CASE_SETTING = 4,  // a setting of the case runs, wherever it stands
};

struct BatchAction {
    const char* name;       // "--facts"
    const char* value_name; // what follows it in the help ("FILE"); null: it takes no value
    const char* help;       // its line in the help (built in, as the whole help is)
    // Performs the action on the loaded knowledge base; gives a BatchStatus.
    int (*run)(const std::string& value);
    ActionRole role = ACTION_PLAIN;
};

struct BatchActionTable {
    const BatchAction* rows;
    size_t count;
};

// An action as the command line gives it, with its value.
struct BatchStep {
    const BatchAction* action;
    std::string value;
};

// Runs the actions after a case action once per case; gives a BatchStatus.
int cases_run(const std::string& file, const std::vector<BatchStep>& per_case);

// Every table of actions, in the order the help lists them.
extern const BatchActionTable* const batch_action_tables[];
extern const size_t batch_action_table_count;

// The action of that name, or null.
const BatchAction* batch_find_action(const std::string& name);
// True when the arguments ask for the non-interactive mode: --batch, any
// action, --help or --version.
bool batch_requested(const std::vector<std::string>& arguments);
// Prints the help or the version when the arguments ask for either; true
// when it printed. Both are built in, so they need no companion file.
bool batch_print_information(const std::vector<std::string>& arguments);
// Runs the mode on the program's arguments (without the program's path);
// gives the exit status.
int batch_main(const std::vector<std::string>& arguments);

// False once --no-programs was given: no guest program, no RUN action.
bool batch_programs_allowed();

// Writes "wyndrell: TEXT" on standard error, as every warning and error of
// the mode is shown.
void batch_error(const std::string& text);
// A warning of the knowledge-base dialogs, with its number.
void batch_warning(int number, const std::string& text);
// A further line of the last error (a list that explains it), on standard
// error as it stands.
void batch_error_detail(const std::string& text);
// The Esc of the mode: SIGINT sets it, the next keep_going check takes it.
bool batch_interrupted();
// True once SIGINT came (whether or not an Esc check took it yet); the run
// then ends with BATCH_ABORTED whatever the stopped action reports.
bool batch_was_interrupted();
