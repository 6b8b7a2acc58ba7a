// The running file selector's record and the operations on its list, shared
// by the dialog (file_selector.cpp) and the list (selector_list.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "external/directory_listing.h"
#include "screen/field.h"

constexpr int LIST_ROWS = 14;
constexpr int PAGE_MOVES = 7;

enum SelectorFocus { FOCUS_PATH = 1, FOCUS_LIST = 2 };

struct Selector {
    int kind = 0;
    bool new_offered = false;
    std::vector<FileEntry> entries;
    // The directory listed: what a chosen name is joined to, whatever the
    // path field shows meanwhile.
    std::string good_path;
    EditField path_field{};
    int top = 0;              // the entry in the first list row
    int row = 0;              // the list row of the current entry
    bool highlighted = false; // there is a current entry: top + row
    SelectorFocus focus = FOCUS_PATH;
    int thumb = 0; // the row offset of the scroll-bar thumb last drawn
    int chosen = -1;
    // Letters typed in the list, and when the last one came: a pause
    // starts a new name.
    std::string typed;
    uint64_t typed_at = 0;
    bool new_chosen = false, cancelled = false, done = false;
};

// The current entry's index, or -1 when none is highlighted.
int current_entry(const Selector* s);
void draw_entry(const Selector* s, int row);
void draw_list(const Selector* s);
void draw_thumb(Selector* s);
// The path field's text as the field or as plain text, by the focus; the
// text cursor where the focus is.
void draw_path(const Selector* s);
void place_selector_cursor(const Selector* s);
// The field holds the path with its cursor at the end; false (nothing
// changed) when the path is longer than a field holds.
bool set_path_text(Selector* s, const std::string& path);
// The list takes the focus: the path field shows the directory listed
// again, and the entry at the current row is highlighted.
void list_takes_focus(Selector* s);
// Moves the highlight `count` entries up (negative) or down, scrolling the
// list at its ends.
void move_in_list(Selector* s, int count);
void move_to_end(Selector* s, bool last);
// A press on list row `row`: its entry becomes the current one.
void highlight_row(Selector* s, int row);
// The entry becomes the current one, the list scrolled to show it.
void highlight_entry(Selector* s, int index);
// The first entry whose name begins with the text, letter case aside; -1.
int entry_beginning(const Selector* s, const std::string& typed);
// The down arrow of the scroll bar.
void down_arrow(Selector* s);
