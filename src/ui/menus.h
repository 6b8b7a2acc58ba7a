// The menu bar on row 1, its seven pull-downs, the accelerators and the
// table of enabled items.
#pragma once

#include "ui/desk.h"

struct Event;

enum MenuId : int {
    MENU_FILE,
    MENU_EDIT,
    MENU_RULES,
    MENU_OBJECTS,
    MENU_WORDS,
    MENU_GOALS,
    MENU_INFERENCE
};

// What choosing an item does.
enum ItemAction : int {
    ITEM_SEPARATOR,
    ITEM_COMMAND,         // dispatch the command
    ITEM_CLEARED_COMMAND, // the same, with every item disabled while it runs
    ITEM_VIEWER_COMMAND,  // close the viewers but the conclusions, then the command
    ITEM_REQUEST,         // send the request event to the top window
    ITEM_OPERATION,       // run the operation
};

struct MenuItem {
    const char* text; // null for a separator (drawn as wide as the box)
    ItemAction action;
    int number; // command number or request code
    void (*operation)();
    // Whether the work behind the item is there at all; null: always.
    bool (*available)();
};

struct Menu {
    const char* title;
    int title_col; // on row 1
    int box_left, box_width;
    const MenuItem* items;
    int item_count;
};

extern const Menu MENUS[MENU_COUNT];

// The hot letter of a text: its first character from A to Z, or 0.
char hot_letter(const char* text);

// Row 1: the titles in the menu attribute with their hot letters.
void draw_menu_bar();

// Whether the item may be chosen: its bit in the table, and its work there.
bool menu_item_enabled(int menu, int item);
void set_menu_item(int menu, int item, bool enabled);

void clear_menus();
void set_menus_idle();
void set_menus_busy();

void enable_cut_copy_clear();
void disable_cut_copy_clear();
void enable_paste();
void disable_paste();
void enable_undo();
void disable_undo();
void enable_add_remove();
void disable_add_remove();
void enable_value();
void disable_value();
void enable_edit();
void disable_edit();
void enable_print();
void disable_print();
void hold_display_items();
void release_display_items();
void hold_print_setup();
void release_print_setup();

// The menu layer's look at an event before the top window's; true when it
// took the event.
bool menu_bar_event(Event* event);
// The pull-downs from the bar; true with the chosen item. `start` is the
// press on row 1 that began it, or null when the keyboard did.
bool menu_select(const Event* start, int* menu, int* item);
// Runs the item as the menu does (nothing while the menus are locked).
void choose_item(int menu, int item);

// Operations of the File and Edit menus that other parts provide, through
// the services record: the page-setup dialog, the shell, the Tools
// selection (F10), and Ctrl-Z, whatever is open (the program is
// suspended). A null one leaves its items disabled.
struct MenuOperations {
    void (*page_setup)(void* context) = nullptr;
    void (*shell)(void* context) = nullptr;
    void (*tools)(void* context) = nullptr;
    void (*suspend)(void* context) = nullptr;
};
bool page_setup_available();
// The File item: the dialog with the print settings held.
void run_page_setup();
// The dialog alone (printing runs it the first time); it counts as run.
void page_setup_dialog();
bool shell_available();
void run_shell();
