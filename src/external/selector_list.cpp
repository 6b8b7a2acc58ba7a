// The selector's list of entries, its highlight and its scroll bar, and the
// path field above them.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "external/path_text.h"
#include "external/selector_state.h"
#include "platform/cp437.h"
#include "screen/scheme.h"
#include "screen/video.h"
#include "screen/window.h"

namespace {

constexpr int FIRST_ROW = 8, NAME_COL = 33, NAME_WIDTH = 13;
constexpr int PATH_ROW = 5, PATH_COL = 25, PATH_WIDTH = 29;
constexpr int BAR_COL = 47, TRACK_FIRST_ROW = 9, TRACK_ROWS = 12;
constexpr uint8_t TRACK = 176, THUMB = 178;

const Window* window_of(const Selector* s) {
    return find_window(s);
}

// As much of the name as a row holds, in the screen's characters when it is
// UTF-8; a directory ends in '/', as a terminal's listing marks it, so that
// the kinds differ in monochrome too.
std::string shown_name(const FileEntry& e) {
    std::string text = e.directory ? e.name + "/" : e.name;
    std::string cp437;
    if (utf8_text_to_cp437(text, cp437)) text = cp437;
    text.resize(NAME_WIDTH, ' ');
    return text;
}

int last_entry(const Selector* s) {
    return int(s->entries.size()) - 1;
}

// The path field shows the directory listed again, whatever was typed.
void leave_path_field(Selector* s) {
    s->focus = FOCUS_LIST;
    if (s->path_field.text != s->good_path) set_path_text(s, s->good_path);
    draw_path(s);
}

// After the highlight moved: the whole list when it scrolled, else the two
// rows; then the thumb.
void show_move(Selector* s, int old_top, int old_row) {
    if (s->top != old_top) {
        draw_list(s);
    } else if (s->row != old_row) {
        draw_entry(s, old_row);
        draw_entry(s, s->row);
    }
    draw_thumb(s);
    draw_path(s);
}

} // namespace

int current_entry(const Selector* s) {
    return s->highlighted ? s->top + s->row : -1;
}

void draw_entry(const Selector* s, int row) {
    const int index = s->top + row;
    std::string text(NAME_WIDTH, ' ');
    int attr = scheme.picker_attr;
    if (index <= last_entry(s)) {
        const FileEntry& e = s->entries[size_t(index)];
        text = shown_name(e);
        attr = index == current_entry(s) ? scheme.bright_attr
               : e.directory             ? scheme.picker_frame_attr
                                         : scheme.picker_attr;
    }
    window_write(window_of(s), FIRST_ROW + row, NAME_COL, attr, text.c_str(), NAME_WIDTH);
}

void draw_list(const Selector* s) {
    for (int r = 0; r < LIST_ROWS; ++r)
        draw_entry(s, r);
}

// Where the thumb stands follows the current entry's number out of the
// count, as a fraction of the track.
void draw_thumb(Selector* s) {
    const int n = std::max(int(s->entries.size()), 1);
    const int p = std::max(s->top + 1 + s->row, 1);
    int offset = int(double(TRACK_ROWS) / double(n) * double(p));
    if (n <= p) offset = TRACK_ROWS - 1;
    if (p <= 1) offset = 0;
    offset = std::clamp(offset, 0, TRACK_ROWS - 1);
    const Window* w = window_of(s);
    window_fill(w, TRACK_FIRST_ROW + s->thumb, BAR_COL, 1, scheme.desktop_attr, TRACK);
    window_fill(w, TRACK_FIRST_ROW + offset, BAR_COL, 1, scheme.select_attr, THUMB);
    s->thumb = offset;
}

// While the list has the focus the field shows the highlighted entry's
// path, its end in view: a name longer than a list row is read there whole.
void draw_path(const Selector* s) {
    const EditField& f = s->path_field;
    if (s->focus == FOCUS_PATH) {
        draw_field(&f);
    } else {
        const int index = current_entry(s);
        std::string path(f.text, size_t(std::max<int>(f.length, 0)));
        if (index >= 0 && s->entries[size_t(index)].name != "..")
            path = joined_path(s->good_path, s->entries[size_t(index)].name);
        std::string cp437;
        if (utf8_text_to_cp437(path, cp437)) path = cp437;
        if (path.size() >= size_t(PATH_WIDTH)) path = path.substr(path.size() - (PATH_WIDTH - 1));
        path.resize(PATH_WIDTH, ' ');
        window_write(window_of(s), PATH_ROW, PATH_COL, scheme.picker_attr, path.c_str(),
                     PATH_WIDTH);
    }
    place_selector_cursor(s);
}

void place_selector_cursor(const Selector* s) {
    if (s->focus == FOCUS_PATH)
        place_cursor(&s->path_field);
    else
        set_cursor(FIRST_ROW + s->row, NAME_COL);
}

bool set_path_text(Selector* s, const std::string& path) {
    if (path.size() > size_t(FIELD_MAX)) return false;
    EditField& f = s->path_field;
    field_init(&f, PATH_ROW, PATH_COL, 1, PATH_WIDTH, path.c_str());
    // The end of a long path names the directory; the field shows it.
    f.cursor = f.length;
    f.first_shown = int16_t(f.length >= PATH_WIDTH ? f.length - PATH_WIDTH + 1 : 0);
    return true;
}

void list_takes_focus(Selector* s) {
    if (s->focus == FOCUS_PATH) leave_path_field(s);
    if (!s->highlighted && !s->entries.empty())
        highlight_row(s, std::min(s->row, last_entry(s) - s->top));
}

void move_in_list(Selector* s, int count) {
    if (!s->highlighted) return;
    const int old_top = s->top, old_row = s->row;
    for (int i = 0; i < std::abs(count); ++i) {
        if (count < 0) {
            if (s->row > 0)
                --s->row;
            else if (s->top > 0)
                --s->top;
        } else if (current_entry(s) < last_entry(s)) {
            if (s->row == LIST_ROWS - 1)
                ++s->top;
            else
                ++s->row;
        }
    }
    show_move(s, old_top, old_row);
}

void move_to_end(Selector* s, bool last) {
    if (!s->highlighted) return;
    const int old_top = s->top, old_row = s->row;
    s->top = last ? std::max(0, last_entry(s) - (LIST_ROWS - 1)) : 0;
    s->row = last ? last_entry(s) - s->top : 0;
    show_move(s, old_top, old_row);
}

void highlight_row(Selector* s, int row) {
    if (row < 0 || s->top + row > last_entry(s)) return;
    if (s->focus == FOCUS_PATH) leave_path_field(s);
    const int old_row = s->row;
    const bool was_highlighted = s->highlighted;
    s->row = row;
    s->highlighted = true;
    if (was_highlighted) draw_entry(s, old_row);
    draw_entry(s, row);
    draw_thumb(s);
    draw_path(s);
}

void highlight_entry(Selector* s, int index) {
    if (index < 0 || index > last_entry(s)) return;
    list_takes_focus(s);
    const int old_top = s->top, old_row = s->row;
    if (index < s->top || index >= s->top + LIST_ROWS)
        s->top = std::clamp(index, 0, std::max(0, last_entry(s) - (LIST_ROWS - 1)));
    s->row = index - s->top;
    s->highlighted = true;
    show_move(s, old_top, old_row);
}

int entry_beginning(const Selector* s, const std::string& typed) {
    for (size_t i = 0; i < s->entries.size(); ++i) {
        const std::string& name = s->entries[i].name;
        if (name.size() < typed.size()) continue;
        bool same = true;
        for (size_t k = 0; k < typed.size() && same; ++k)
            same = std::tolower(static_cast<unsigned char>(name[k])) ==
                   std::tolower(static_cast<unsigned char>(typed[k]));
        if (same) return int(i);
    }
    return -1;
}

// With more entries than rows the first press goes to the last row, and
// the next ones scroll; a shorter list moves by one.
void down_arrow(Selector* s) {
    list_takes_focus(s);
    if (!s->highlighted || current_entry(s) == last_entry(s)) return;
    const int old_top = s->top, old_row = s->row;
    if (s->row == LIST_ROWS - 1)
        ++s->top;
    else
        s->row = int(s->entries.size()) >= LIST_ROWS ? LIST_ROWS - 1 : s->row + 1;
    show_move(s, old_top, old_row);
}
