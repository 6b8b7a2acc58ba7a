// Text viewer windows: numbered slots, each showing one text file 19 lines
// at a time, with the conclusions viewer fed line by line during inference;
// the top viewer printed or saved as text.
#pragma once

#include <string>

enum ViewerSlot : int {
    SLOT_STATUS = 0,
    SLOT_RULES = 1,
    SLOT_OBJECTS = 2,
    SLOT_WORDS = 3,
    SLOT_GOALS = 4,
    SLOT_WHY = 5,
    SLOT_CONCLUSIONS = 6,
    SLOT_INFORMATION = 7,
    SLOT_TEXT = 8, // a TEXT action's file: the viewer waits until it is closed
    SLOT_OBJECT_INFORMATION = 9,
    SLOT_CHECK = 10,   // the findings of the checks
    SLOT_EXPLAIN = 11, // How? and Why not?
    SLOT_COUNT
};

constexpr int VIEWER_ROWS = 19;
constexpr int VIEWER_WIDTH = 68;
constexpr int VIEWER_OFFSET_MAX = 600;

// Opens the file in the slot's viewer (closing every other viewer but the
// conclusions). Reports are opened by their full path; the user's text
// files of slots 8 and 9 are looked for along the search path. 1 or 0.
int viewer_open(int slot, const std::string& name);
void viewer_close(int slot);
bool viewer_is_open(int slot);
// Appends a line to the conclusions, opening their viewer on a fresh
// scratch file when it is not open.
bool viewer_append(const std::string& text, bool marked);
void viewers_close_all(bool including_conclusions);

// The line of the conclusions picked for How? (Tab, Shift-Tab or a click;
// 0: none), and picking one.
int viewer_picked_line(int slot);
void viewer_pick_line(int slot, int line);

// What a slot's viewer shows, for tests and the guest services.
int viewer_top_line(int slot);
int viewer_line_count(int slot);
int viewer_offset(int slot);
std::string viewer_path(int slot);

// Print settings (desk.page_setup).
struct PageSetup {
    int lines_per_page = 66;
    int columns = 80;
    bool page_numbers = true;
    std::string header;
    bool dialog_run = false; // the page-setup dialog ran since the start
};

// The File menu's Print and save Text: the top window's viewer.
void print_top_viewer();
void save_top_viewer();
bool save_text_available();
// The lines of a printout of the text (for the top viewer, the file it
// shows), as the print command receives them.
std::string print_layout(const std::string& path);
