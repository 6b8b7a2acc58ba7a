// Command numbers 0 to 43 and the table that runs them.
#pragma once

constexpr int COMMAND_COUNT = 44;
// Guest programs run the commands below this number: those of their
// protocol, which the check listing (43) came after.
constexpr int GUEST_COMMAND_COUNT = 43;
// Rules: cHeck all, the check listing.
constexpr int COMMAND_CHECK = 43;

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
