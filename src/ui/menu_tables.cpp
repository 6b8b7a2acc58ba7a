// The seven menus: titles, boxes and items, with what each item does.
#include "ui/about.h"
#include "ui/dispatch.h"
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

void options_dialog() {
    hold_print_setup();
    dispatch_command(38);
    release_print_setup();
}
bool options_available() {
    return command_available(38);
}

const MenuItem FILE_ITEMS[] = {
    operation("about Wyndrell", show_about_box),
    SEPARATOR,
    command("New                 ctrl-n", 3, ITEM_CLEARED_COMMAND),
    command("Open", 2, ITEM_CLEARED_COMMAND),
    command("Close", 34),
    command("Save                ctrl-s", 35),
    command("sAve as...", 4),
    command("Revert", 36),
    SEPARATOR,
    command("rEad facts", 5, ITEM_CLEARED_COMMAND),
    command("saVe facts", 6),
    command("clean up Knowledgebase", 41),
    SEPARATOR,
    operation("paGe setup", run_page_setup, page_setup_available),
    operation("Print               ctrl-p", print_top_viewer),
    operation("save Text to file   ctrl-t", save_top_viewer, save_text_available),
    SEPARATOR,
    command("statUs", 24, ITEM_VIEWER_COMMAND),
    SEPARATOR,
    operation("sHell prompt", run_shell, shell_available),
    operation("Quit                ctrl-q", quit_command),
};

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

const MenuItem RULES_ITEMS[] = {
    command("Create", 10),
    SEPARATOR,
    command("Display rules", 7, ITEM_VIEWER_COMMAND),
    SEPARATOR,
    command("Edit   ctrl-r", 11),
    SEPARATOR,
    command("cHeck all", COMMAND_CHECK, ITEM_VIEWER_COMMAND),
};

const MenuItem OBJECTS_ITEMS[] = {
    command("Create", 40),
    SEPARATOR,
    command("Display objects", 8, ITEM_VIEWER_COMMAND),
    SEPARATOR,
    command("Edit           ctrl-o", 39),
    SEPARATOR,
    command("edit Attributes  ", 15),
};

const MenuItem WORDS_ITEMS[] = {
    command("Create", 18),
    SEPARATOR,
    command("Display words", 9, ITEM_VIEWER_COMMAND),
    SEPARATOR,
    command("Edit   ctrl-w", 19),
};

const MenuItem GOALS_ITEMS[] = {
    command("Create", 25),
    SEPARATOR,
    command("Display goals", 29, ITEM_VIEWER_COMMAND),
    SEPARATOR,
    command("Edit      ctrl-g", 26),
    SEPARATOR,
    command("Remove all goals", 30),
};

const MenuItem INFERENCE_ITEMS[] = {
    command("Clear all           ctrl-k", 37), command("Attempt all goals   ctrl-a", 33),
    command("attempt One goal", 42),           SEPARATOR,
    command("Backchain           ctrl-b", 31), command("Forwardchain        ctrl-f", 32),
};

template <size_t N> constexpr int count(const MenuItem (&)[N]) {
    return int(N);
}

} // namespace

const Menu MENUS[MENU_COUNT] = {
    {"File", 3, 2, 30, FILE_ITEMS, count(FILE_ITEMS)},
    {"Edit", 9, 8, 21, EDIT_ITEMS, count(EDIT_ITEMS)},
    {"Rules", 15, 14, 18, RULES_ITEMS, count(RULES_ITEMS)},
    {"Objects", 22, 21, 24, OBJECTS_ITEMS, count(OBJECTS_ITEMS)},
    {"Words", 31, 30, 17, WORDS_ITEMS, count(WORDS_ITEMS)},
    {"Goals", 38, 37, 20, GOALS_ITEMS, count(GOALS_ITEMS)},
    {"Inference", 45, 44, 30, INFERENCE_ITEMS, count(INFERENCE_ITEMS)},
};

char hot_letter(const char* text) {
    for (const char* p = text; p && *p; ++p)
        if (*p >= 'A' && *p <= 'Z') return *p;
    return 0;
}
