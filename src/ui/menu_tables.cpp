// The seven menus: titles, boxes and items, with what each item does.
#include "ui/about.h"
#include "ui/dispatch.h"
#include "ui/explain_view.h"
#include "ui/menus.h"
#include "ui/quit.h"
#include "ui/viewer.h"

namespace {

constexpr MenuItem SEPARATOR = {nullptr, ITEM_SEPARATOR, 0, nullptr, nullptr};

constexpr MenuItem command(const char* text, int number, ItemAction action = ITEM_COMMAND) {
    return {text, action, number, nullptr, nullptr};
}
constexpr MenuItem operation(const char* text, void (*run)(), bool (*available)() = nullptr) {
    return {text, ITEM_OPERATION, 0, run, available};
}
constexpr MenuItem request(const char* text, int code) {
    return {text, ITEM_REQUEST, code, nullptr, nullptr};
}

// This is an operation and not a plain command item because the print setup has to be held before
// the dispatch and released after it, and because the command helper leaves the availability test
// null.
void options_dialog() {
    hold_print_setup();
    dispatch_command(COMMAND_OPTIONS);
    release_print_setup();
}
bool options_available() {
    return command_available(COMMAND_OPTIONS);
}

// The odd capitals pick the hot letters: Save answers to S and "sAve as..." to A. They must differ
// within a menu, since the search by letter stops at the first match. ACCELERATORS names these
// rows by index with separators counted, so Save has to stay at 5 and Quit at 20 unless that table
// changes too.
const MenuItem FILE_ITEMS[] = {
    operation("about Wyndrell", show_about_box),
    SEPARATOR,
    command("New                 ctrl-n", COMMAND_NEW, ITEM_CLEARED_COMMAND),
    command("Open", COMMAND_OPEN, ITEM_CLEARED_COMMAND),
    command("Close", COMMAND_CLOSE),
    command("Save                ctrl-s", COMMAND_SAVE),
    command("sAve as...", COMMAND_SAVE_AS),
    command("Revert", COMMAND_REVERT),
    SEPARATOR,
    command("rEad facts", COMMAND_READ_FACTS, ITEM_CLEARED_COMMAND),
    command("saVe facts", COMMAND_SAVE_FACTS),
    command("clean up Knowledgebase", COMMAND_CLEAN_UP),
    SEPARATOR,
    operation("paGe setup", run_page_setup, page_setup_available),
    operation("Print               ctrl-p", print_top_viewer),
    operation("save Text to file   ctrl-t", save_top_viewer, save_text_available),
    SEPARATOR,
    command("statUs", COMMAND_STATUS_REPORT, ITEM_VIEWER_COMMAND),
    SEPARATOR,
    operation("sHell prompt", run_shell, shell_available),
    operation("Quit                ctrl-q", quit_command),
};

// All rows but Options go to the top window as request events, so their effect depends on which
// window that is when the item is chosen.
const MenuItem EDIT_ITEMS[] = {
    request("Undo", REQUEST_UNDO),
    SEPARATOR,
    request("cuT       ctrl-x", REQUEST_CUT),
    request("Copy      ctrl-c", REQUEST_COPY),
    request("Paste     ctrl-v", REQUEST_PASTE),
    SEPARATOR,
    request("cLear", REQUEST_CLEAR),
    SEPARATOR,
    request("Add       ctrl-l", REQUEST_ADD),
    request("Remove    ctrl-d", REQUEST_REMOVE),
    SEPARATOR,
    request("Value     ctrl-u", REQUEST_VALUE),
    request("Edit      ctrl-e", REQUEST_EDIT),
    SEPARATOR,
    operation("Options...", options_dialog, options_available),
};

// Edit sits at index 4 here and in the next three tables, which is where Ctrl-R, Ctrl-O, Ctrl-W
// and Ctrl-G point.
const MenuItem RULES_ITEMS[] = {
    command("Create", COMMAND_CREATE_RULE),
    SEPARATOR,
    command("Display rules", COMMAND_RULE_LISTING, ITEM_VIEWER_COMMAND),
    SEPARATOR,
    command("Edit   ctrl-r", COMMAND_EDIT_RULE),
    SEPARATOR,
    command("cHeck all", COMMAND_CHECK, ITEM_VIEWER_COMMAND),
};

const MenuItem OBJECTS_ITEMS[] = {
    command("Create", COMMAND_CREATE_OBJECT),
    SEPARATOR,
    command("Display objects", COMMAND_OBJECT_LISTING, ITEM_VIEWER_COMMAND),
    SEPARATOR,
    command("Edit           ctrl-o", COMMAND_EDIT_OBJECT),
    SEPARATOR,
    command("edit Attributes  ", COMMAND_EDIT_ATTRIBUTE),
};

const MenuItem WORDS_ITEMS[] = {
    command("Create", COMMAND_CREATE_WORD),
    SEPARATOR,
    command("Display words", COMMAND_WORD_LISTING, ITEM_VIEWER_COMMAND),
    SEPARATOR,
    command("Edit   ctrl-w", COMMAND_EDIT_WORD),
};

const MenuItem GOALS_ITEMS[] = {
    command("Create", COMMAND_CREATE_GOAL),
    SEPARATOR,
    command("Display goals", COMMAND_GOAL_LISTING, ITEM_VIEWER_COMMAND),
    SEPARATOR,
    command("Edit      ctrl-g", COMMAND_EDIT_GOAL),
    SEPARATOR,
    command("Remove all goals", COMMAND_REMOVE_ALL_GOALS),
};

const MenuItem INFERENCE_ITEMS[] = {
    command("Clear all           ctrl-k", COMMAND_CLEAR_ALL),
    command("Attempt all goals   ctrl-a", COMMAND_ATTEMPT_ALL_GOALS),
    command("attempt One goal", COMMAND_ATTEMPT_ONE_GOAL),
    SEPARATOR,
    command("Backchain           ctrl-b", COMMAND_BACKCHAIN),
    command("Forwardchain        ctrl-f", COMMAND_FORWARDCHAIN),
    SEPARATOR,
    operation("How?", how_command, explain_available),
    operation("Why not?            ctrl-y", why_not_command, explain_available),
};

// Taking the array by reference lets its length be deduced, so a menu's item_count follows when
// rows are added; a plain pointer would not compile.
template <size_t N> constexpr int count(const MenuItem (&)[N]) {
    return int(N);
}

} // namespace

// Rows must stand in MenuId order, as the id is the index. Each box starts one column left of its
// title, which puts the marks of the box's top line under the title's letters. Item text starts
// two columns into the box, so the width must leave room for that and the border: File's longest
// rows have 26 characters in a box of 30.
const Menu MENUS[MENU_COUNT] = {
    {"File", 3, 2, 30, FILE_ITEMS, count(FILE_ITEMS)},
    {"Edit", 9, 8, 21, EDIT_ITEMS, count(EDIT_ITEMS)},
    {"Rules", 15, 14, 18, RULES_ITEMS, count(RULES_ITEMS)},
    {"Objects", 22, 21, 24, OBJECTS_ITEMS, count(OBJECTS_ITEMS)},
    {"Words", 31, 30, 17, WORDS_ITEMS, count(WORDS_ITEMS)},
    {"Goals", 38, 37, 20, GOALS_ITEMS, count(GOALS_ITEMS)},
    {"Inference", 45, 44, 30, INFERENCE_ITEMS, count(INFERENCE_ITEMS)},
};

// A null text gives 0, so separators can be passed in. Only plain capitals count: "cuT
// ctrl-x" gives T.
char hot_letter(const char* text) {
    for (const char* p = text; p && *p; ++p)
        if (*p >= 'A' && *p <= 'Z') return *p;
    return 0;
}
