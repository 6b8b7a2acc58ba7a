// The menu layer: what it takes of each event before the top window, the
// accelerators, and running a chosen item.
#include "platform/display.h"
#include "platform/services.h"
#include "screen/event.h"
#include "screen/window.h"
#include "ui/desk.h"
#include "ui/dialogs.h"
#include "ui/dispatch.h"
#include "ui/menus.h"
#include "ui/viewer.h"

namespace {

// Ties a control code to a place in MENUS. The item is an index that counts separators too: {12,
// MENU_EDIT, 8} reaches Add because Undo is 0 and three separators lie before it. Moving or
// inserting a row in a menu's table therefore means changing the numbers here.
struct Accelerator {
    int code; // the Ctrl key's control code
    int menu, item;
};

// Ctrl-L adds a row because most terminals send Ctrl-I as Tab; Ctrl-I
// still adds where the terminal tells the two apart.
constexpr Accelerator ACCELERATORS[] = {
    {12, MENU_EDIT, 8},      {14, MENU_FILE, 2},     {16, MENU_FILE, 14},
    {17, MENU_FILE, 20},     {19, MENU_FILE, 5},     {20, MENU_FILE, 15},
    {3, MENU_EDIT, 3},       {4, MENU_EDIT, 9},      {5, MENU_EDIT, 12},
    {9, MENU_EDIT, 8},       {21, MENU_EDIT, 11},    {22, MENU_EDIT, 4},
    {24, MENU_EDIT, 2},      {18, MENU_RULES, 4},    {15, MENU_OBJECTS, 4},
    {23, MENU_WORDS, 4},     {7, MENU_GOALS, 4},     {1, MENU_INFERENCE, 1},
    {2, MENU_INFERENCE, 4},  {6, MENU_INFERENCE, 5}, {11, MENU_INFERENCE, 0},
    {25, MENU_INFERENCE, 8},
};

using Operation = void (*MenuOperations::*)(void*);

// Tests one member of the operations record, picked by member pointer. A missing record and a null
// member both give false, so run may be called without a check of its own.
bool has(Operation operation) {
    const MenuOperations* m = services_need(services().menu_operations, "menu_operations");
    return m && m->*operation;
}
void run(Operation operation) {
    if (has(operation))
        (services().menu_operations.ops->*operation)(services().menu_operations.context);
}

constexpr int CTRL_Z = 26;

// The menus open only when nothing forbids it: not while they are locked,
// a confirmation that locks them is up, or the Tools selection is open.
bool menus_usable() {
    return !desk.menu_lock && !desk.confirm_lock && !desk.tools_open && !desk.in_menu;
}

void run_item(const MenuItem& it) {
    switch (it.action) {
    case ITEM_COMMAND:
        dispatch_command(it.number);
        break;
    case ITEM_CLEARED_COMMAND:
        clear_menus();
        dispatch_command(it.number);
        set_menus_idle();
        break;
    case ITEM_VIEWER_COMMAND:
        viewers_close_all(false);
        dispatch_command(it.number);
        break;
    case ITEM_REQUEST: {
        Event request{};
        request.kind = EVENT_REQUEST;
        // The request code travels in the event's modifier field, so it must fit in 16 signed
        // bits.
        request.modifier = int16_t(it.number);
        send_to_top_window(&request);
        break;
    }
    case ITEM_OPERATION:
        if (it.operation) it.operation();
        break;
    case ITEM_SEPARATOR:
        break;
    }
}

} // namespace

// Whether the item is enabled is not tested here; callers must have done that. The depth is one
// lower while the command runs and decides the state left behind: going 0, -1, 0 leaves the menus
// idle, while a choice made inside another command goes -1, -2, -1 and leaves them busy.
void choose_item(int menu, int item) {
    if (desk.menu_lock || desk.confirm_lock) return;
    if (menu < 0 || menu >= MENU_COUNT || item < 0 || item >= MENUS[menu].item_count) return;
    --desk.command_depth;
    set_menus_busy();
    run_item(MENUS[menu].items[item]);
    ++desk.command_depth;
    if (desk.command_depth < 0)
        set_menus_busy();
    else
        set_menus_idle();
}

bool menu_bar_event(Event* e) {
    if (e->kind == EVENT_PRESS && e->row == 1 && e->column >= 3 && e->column <= 54) {
        int menu = 0, item = 0;
        if (menus_usable() && menu_select(e, &menu, &item)) choose_item(menu, item);
        // The press counts as taken even when the menus may not open, so it does not go on to the
        // top window.
        return true;
    }
    if (e->kind != EVENT_KEY) return false;
    if (e->modifier == MOD_ALT) {
        int menu = 0, item = 0;
        if (menus_usable() && menu_select(nullptr, &menu, &item)) choose_item(menu, item);
        return true;
    }
    if (e->modifier == MOD_CTRL) {
        if (e->character == CTRL_Z) {
            run(&MenuOperations::suspend);
            return true;
        }
        for (const Accelerator& a : ACCELERATORS) {
            if (a.code != e->character) continue;
            // The key of a disabled item is still taken; only control codes without a row in the
            // table are passed on.
            if (menu_item_enabled(a.menu, a.item)) choose_item(a.menu, a.item);
            return true;
        }
        return false;
    }
    if (e->scan == SCAN_F10) {
        if (menus_usable() && has(&MenuOperations::tools)) {
            // While the flag is up menus_usable is false, so an event handled during the selection
            // can open neither a menu nor a second selection.
            desk.tools_open = true;
            run(&MenuOperations::tools);
            desk.tools_open = false;
        }
        return true;
    }
    return false;
}

bool page_setup_available() {
    return has(&MenuOperations::page_setup);
}

void page_setup_dialog() {
    if (!has(&MenuOperations::page_setup)) return;
    run(&MenuOperations::page_setup);
    desk.page_setup.dialog_run = true;
}

void run_page_setup() {
    hold_print_setup();
    working_tick();
    page_setup_dialog();
    working_clear();
    release_print_setup();
}

bool shell_available() {
    return has(&MenuOperations::shell);
}

void run_shell() {
    run(&MenuOperations::shell);
}
