// The commands, numbered 0 to 43, and the table that runs them.
#pragma once

// A command's number is what the menus, the accelerators and guest programs
// send (a guest names it by number in its request); the gaps run nothing.
enum Command : int {
    COMMAND_STARTUP_OPEN = 0, // an empty knowledge base, then Open
    COMMAND_OFFER_SAVE = 1,   // offer to save changes; Quit, memory panic
    COMMAND_OPEN = 2,
    COMMAND_NEW = 3,
    COMMAND_SAVE_AS = 4,
    COMMAND_READ_FACTS = 5,
    COMMAND_SAVE_FACTS = 6,
    COMMAND_RULE_LISTING = 7,
    COMMAND_OBJECT_LISTING = 8,
    COMMAND_WORD_LISTING = 9,
    COMMAND_CREATE_RULE = 10,
    COMMAND_EDIT_RULE = 11,
    COMMAND_CREATE_ATTRIBUTE = 14,
    COMMAND_EDIT_ATTRIBUTE = 15,
    COMMAND_CREATE_WORD = 18,
    COMMAND_EDIT_WORD = 19,
    COMMAND_STATUS_REPORT = 24,
    COMMAND_CREATE_GOAL = 25,
    COMMAND_EDIT_GOAL = 26,
    COMMAND_GOAL_LISTING = 29,
    COMMAND_REMOVE_ALL_GOALS = 30,
    COMMAND_BACKCHAIN = 31,
    COMMAND_FORWARDCHAIN = 32,
    COMMAND_ATTEMPT_ALL_GOALS = 33,
    COMMAND_CLOSE = 34,
    COMMAND_SAVE = 35,
    COMMAND_REVERT = 36,
    COMMAND_CLEAR_ALL = 37,
    COMMAND_OPTIONS = 38,
    COMMAND_EDIT_OBJECT = 39,
    COMMAND_CREATE_OBJECT = 40,
    COMMAND_CLEAN_UP = 41,
    COMMAND_ATTEMPT_ONE_GOAL = 42,
    COMMAND_CHECK = 43, // Rules: cHeck all, the check listing
};

constexpr int COMMAND_COUNT = COMMAND_CHECK + 1;
// Guest programs run the commands below this number: those of their
// protocol, which the check listing came after.
constexpr int GUEST_COMMAND_COUNT = COMMAND_CHECK;

// Request codes the menu layer sends to the top window (event kind 8).
enum RequestCode : int {
    REQUEST_UNDO = 0,
    REQUEST_CUT = 1,
    REQUEST_PASTE = 2,
    REQUEST_COPY = 3,
    REQUEST_CLEAR = 4,
    REQUEST_QUIT = 5,
    REQUEST_ADD = 6,
    REQUEST_REMOVE = 7,
    REQUEST_VALUE = 10,
    REQUEST_EDIT = 11,
};

// A command's operation, and whether everything it needs is there (null:
// always), each given the context of the record's command table. A number
// without an operation does nothing and gives 0; the items that lead to it
// stay disabled.
struct CommandRow {
    int (*run)(void* context) = nullptr;
    bool (*available)(void* context) = nullptr;
};

// The command rows of the services record: the desk's own (desk_commands)
// and those the parts above the desk add (the listings, the editors).
struct CommandTable {
    CommandRow rows[COMMAND_COUNT];
};
// Fills the rows of the commands whose work lies below the desk.
void desk_commands(CommandTable* table);
bool command_available(int number);
// Runs the command with the "Working" indicator shown, after closing the
// notice; its result (0 for failure, cancellation or no command). A command
// already running does not start again inside itself.
int dispatch_command(int number);
