// Which menu items are enabled: the three whole-table states and the
// toggles that forms and viewers switch.
#include "core/search_path.h"
#include "model/kb.h"
#include "ui/dispatch.h"
#include "ui/menus.h"

namespace {

// Items by menu and number.
enum : int {
    // These are indexes into MENUS[menu].items and the flags alike, so they must follow any change
    // in the order of the items there.
    FILE_ABOUT = 0,
    FILE_NEW = 2,
    FILE_OPEN = 3,
    FILE_CLOSE = 4,
    FILE_SAVE = 5,
    FILE_SAVE_AS = 6,
    FILE_REVERT = 7,
    FILE_READ_FACTS = 9,
    FILE_SAVE_FACTS = 10,
    FILE_CLEAN_UP = 11,
    FILE_PAGE_SETUP = 13,
    FILE_PRINT = 14,
    FILE_SAVE_TEXT = 15,
    FILE_STATUS = 17,
    FILE_SHELL = 19,
    FILE_QUIT = 20,
    EDIT_UNDO = 0,
    EDIT_CUT = 2,
    EDIT_COPY = 3,
    EDIT_PASTE = 4,
    EDIT_CLEAR = 6,
    EDIT_ADD = 8,
    EDIT_REMOVE = 9,
    EDIT_VALUE = 11,
    EDIT_EDIT = 12,
    EDIT_OPTIONS = 14,
    DISPLAY_ITEM = 2, // in each of the four entity menus
};

void set(int menu, int item, bool on) {
    set_menu_item(menu, item, on);
}

bool something_changed() {
    return kb.kb_modified || kb.facts_modified;
}

// A path of blanks alone counts as no file.
bool kb_has_file() {
    return current_kb_path.find_first_not_of(' ') != std::string::npos;
}

void set_entity_menus(bool all) {
    // Relies on the entity menus being numbered in a row from MENU_RULES to MENU_GOALS. With all
    // false only item 2 of each stays on.
    for (int m = MENU_RULES; m <= MENU_GOALS; ++m)
        for (int i = 0; i < MENUS[m].item_count; ++i)
            if (MENUS[m].items[i].action != ITEM_SEPARATOR) set(m, i, all || i == DISPLAY_ITEM);
}

void set_display_items(bool on) {
    set(MENU_FILE, FILE_STATUS, on);
    for (int m = MENU_RULES; m <= MENU_GOALS; ++m)
        set(m, DISPLAY_ITEM, on);
}

} // namespace

// An item must pass each test in turn: its flag, its own available function if it has one, and
// command_available if it runs a command. A set flag alone is therefore not enough, and a
// separator stays disabled even when a loop over a whole menu has set its flag.
bool menu_item_enabled(int menu, int item) {
    if (menu < 0 || menu >= MENU_COUNT || item < 0 || item >= MENUS[menu].item_count) return false;
    const MenuItem& it = MENUS[menu].items[item];
    if (it.action == ITEM_SEPARATOR || !(desk.menu_item_flags[menu][item] & 1)) return false;
    if (it.available && !it.available()) return false;
    const bool runs_command = it.action == ITEM_COMMAND || it.action == ITEM_CLEARED_COMMAND ||
                              it.action == ITEM_VIEWER_COMMAND;
    return !runs_command || command_available(it.number);
}

// Changes bit 0 only and keeps the others: flags of 3 become 2 when disabled. An item out of range
// is ignored.
void set_menu_item(int menu, int item, bool enabled) {
    if (menu < 0 || menu >= MENU_COUNT || item < 0 || item >= MENU_ITEMS_MAX) return;
    uint8_t& flags = desk.menu_item_flags[menu][item];
    flags = uint8_t(enabled ? flags | 1 : flags & ~1);
}

// Clears the whole bytes, not just bit 0, and locks the menus until set_menus_idle or
// set_menus_busy is called.
void clear_menus() {
    for (auto& row : desk.menu_item_flags)
        for (uint8_t& f : row)
            f = 0;
    desk.menu_lock = true;
}

void set_menus_idle() {
    desk.menu_lock = false;
    desk.page_setup_busy = false;
    // Print and Save Text are not in the list, so they keep what enable_print or disable_print
    // gave them.
    for (int item :
         {FILE_ABOUT, FILE_NEW, FILE_OPEN, FILE_SAVE_AS, FILE_READ_FACTS, FILE_SAVE_FACTS,
          FILE_CLEAN_UP, FILE_PAGE_SETUP, FILE_STATUS, FILE_SHELL, FILE_QUIT})
        set(MENU_FILE, item, true);
    set(MENU_FILE, FILE_CLOSE, kb_has_file());
    set(MENU_FILE, FILE_SAVE, something_changed());
    set(MENU_FILE, FILE_REVERT, something_changed() && kb_has_file());
    set(MENU_EDIT, EDIT_OPTIONS, true);
    // These start disabled and wait for the enable functions below. EDIT_VALUE and EDIT_EDIT are
    // not touched.
    for (int item : {EDIT_UNDO, EDIT_CUT, EDIT_COPY, EDIT_PASTE, EDIT_CLEAR, EDIT_ADD, EDIT_REMOVE})
        set(MENU_EDIT, item, false);
    set_entity_menus(true);
    for (int i = 0; i < MENUS[MENU_INFERENCE].item_count; ++i)
        set(MENU_INFERENCE, i, true);
}

// The state while a command runs: saving, status and quitting stay possible, but what would
// replace or reread the knowledge base is off. The Edit menu is left as it is.
void set_menus_busy() {
    const bool held = desk.page_setup_busy;
    desk.menu_lock = false;
    for (int item : {FILE_SAVE_AS, FILE_SAVE_FACTS, FILE_STATUS, FILE_QUIT})
        set(MENU_FILE, item, true);
    set(MENU_FILE, FILE_SAVE, something_changed());
    for (int item :
         {FILE_NEW, FILE_OPEN, FILE_CLOSE, FILE_REVERT, FILE_READ_FACTS, FILE_CLEAN_UP, FILE_SHELL})
        set(MENU_FILE, item, false);
    set_entity_menus(false);
    for (int i = 0; i < MENUS[MENU_INFERENCE].item_count; ++i)
        set(MENU_INFERENCE, i, false);
    // The steps above have turned Status and the display items on again, so a hold in force has to
    // be applied once more, and last.
    if (held) hold_display_items();
}

void enable_cut_copy_clear() {
    for (int item : {EDIT_CUT, EDIT_COPY, EDIT_CLEAR})
        set(MENU_EDIT, item, true);
}
// close_form_window calls this with the other disable functions, so the editing items go off
// together with the form.
void disable_cut_copy_clear() {
    for (int item : {EDIT_CUT, EDIT_COPY, EDIT_CLEAR})
        set(MENU_EDIT, item, false);
}
void enable_paste() {
    set(MENU_EDIT, EDIT_PASTE, true);
}
void disable_paste() {
    set(MENU_EDIT, EDIT_PASTE, false);
}
void enable_undo() {
    set(MENU_EDIT, EDIT_UNDO, true);
}
void disable_undo() {
    set(MENU_EDIT, EDIT_UNDO, false);
}
void enable_add_remove() {
    set(MENU_EDIT, EDIT_ADD, true);
    set(MENU_EDIT, EDIT_REMOVE, true);
}
void disable_add_remove() {
    set(MENU_EDIT, EDIT_ADD, false);
    set(MENU_EDIT, EDIT_REMOVE, false);
}
void enable_value() {
    set(MENU_EDIT, EDIT_VALUE, true);
}
void disable_value() {
    set(MENU_EDIT, EDIT_VALUE, false);
}
void enable_edit() {
    set(MENU_EDIT, EDIT_EDIT, true);
}
void disable_edit() {
    set(MENU_EDIT, EDIT_EDIT, false);
}

void enable_print() {
    set(MENU_FILE, FILE_PRINT, true);
    set(MENU_FILE, FILE_SAVE_TEXT, true);
    // Remembers that printing is possible, because hold_print_setup clears the item flags and
    // release_print_setup must know whether to set them again.
    desk.viewers_printable = true;
}
void disable_print() {
    set(MENU_FILE, FILE_PRINT, false);
    set(MENU_FILE, FILE_SAVE_TEXT, false);
    // Called during a hold, this makes the release leave both items off.
    desk.viewers_printable = false;
}

// The busy flag lets set_menus_busy renew the hold if it runs before the release; set_menus_idle
// ends the hold.
void hold_display_items() {
    set_display_items(false);
    desk.page_setup_busy = true;
}
// Turns the items on whatever their state was before the hold.
void release_display_items() {
    set_display_items(true);
    desk.page_setup_busy = false;
}

void hold_print_setup() {
    hold_display_items();
    set(MENU_EDIT, EDIT_OPTIONS, false);
    set(MENU_FILE, FILE_PAGE_SETUP, false);
    // The flag itself must stay unchanged here, since the release reads it. When it is false there
    // is nothing to switch off or bring back.
    if (desk.viewers_printable) {
        set(MENU_FILE, FILE_PRINT, false);
        set(MENU_FILE, FILE_SAVE_TEXT, false);
    }
}
// Undoes hold_print_setup step by step, so an item added to one belongs in the other as well.
void release_print_setup() {
    release_display_items();
    set(MENU_EDIT, EDIT_OPTIONS, true);
    set(MENU_FILE, FILE_PAGE_SETUP, true);
    if (desk.viewers_printable) {
        set(MENU_FILE, FILE_PRINT, true);
        set(MENU_FILE, FILE_SAVE_TEXT, true);
    }
}
