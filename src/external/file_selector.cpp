#include "external/file_selector.h"

#include "external/path_text.h"
#include "external/selector_state.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/paths.h"
#include "screen/event.h"
#include "screen/frame.h"
#include "screen/scheme.h"
#include "screen/video.h"
#include "screen/window.h"
#include "ui/dialogs.h"
#include "ui/dispatch.h"
#include "ui/event_loop.h"
#include "ui/modal.h"

std::string picker_start_dir;

namespace {

constexpr WindowGeometry SELECTOR_GEOMETRY = {21, 3, 38, 22, 3, 0, 0};
constexpr int PATH_ROW = 5, PATH_FIRST_COL = 25, PATH_LAST_COL = 54;
constexpr int LIST_FIRST_ROW = 8, LIST_FIRST_COL = 32, LIST_LAST_COL = 45;
constexpr int BAR_COL = 47, UP_ROW = 8, DOWN_ROW = 21, TRACK_FIRST_ROW = 9, TRACK_LAST_ROW = 20;
constexpr int KEY_ROW = 23;
constexpr uint8_t ARROW_UP = 24, ARROW_DOWN = 25, TRACK = 176, BAR_TOP = 209, BAR_BOTTOM = 207;

// A label and the columns a press on it takes.
struct Label {
    const char* text;
    int col, last_col;
};
constexpr Label OK_LABEL = {"F1-OK", 24, 29}, NEW_LABEL = {"F2-New", 36, 42},
                CANCEL_LABEL = {"F3-Cancel", 47, 56};

bool on(const Event& e, const Label& l) {
    return e.row == KEY_ROW && e.column >= l.col && e.column <= l.last_col;
}

void draw_frame(const Selector* s) {
    const int inside = scheme.picker_attr, frame = scheme.picker_frame_attr;
    draw_box(4, 24, 3, 32, inside, frame, 2);
    draw_box(7, 31, 16, 17, inside, frame, 3);
    draw_box(7, 46, 16, 3, inside, frame, 4);
    fill_cells(7, 46, 1, 1, frame, BAR_TOP);
    fill_cells(22, 46, 1, 1, frame, BAR_BOTTOM);
    fill_cells(UP_ROW, BAR_COL, 1, 1, scheme.menu_attr, ARROW_UP);
    fill_cells(DOWN_ROW, BAR_COL, 1, 1, scheme.menu_attr, ARROW_DOWN);
    fill_cells(TRACK_FIRST_ROW, BAR_COL, TRACK_LAST_ROW - TRACK_FIRST_ROW + 1, 1,
               scheme.desktop_attr, TRACK);
    write_text(KEY_ROW, OK_LABEL.col, inside, OK_LABEL.text);
    write_text(KEY_ROW, NEW_LABEL.col, s->new_offered ? inside : make_attr(7, 1), NEW_LABEL.text);
    write_text(KEY_ROW, CANCEL_LABEL.col, inside, CANCEL_LABEL.text);
}

void finish(Selector* s) {
    s->done = true;
    end_event_loop();
}

void cancel(Selector* s) {
    s->cancelled = true;
    finish(s);
}

void choose_new(Selector* s) {
    s->new_chosen = true;
    finish(s);
}

// The entries of a directory for the list. One that is there but cannot be
// read, or whose path is longer than the field holds, is reported; one that
// is not there is not (a typed path brings the last good one back).
DirectoryStatus read_entries(const Selector* s, const std::string& directory,
                             std::vector<FileEntry>* out) {
    if (directory.size() > size_t(FIELD_MAX)) {
        show_warning(Msg::path_too_long);
        return DIRECTORY_MISSING;
    }
    const DirectoryStatus status = list_directory(directory, s->kind, out);
    if (status == DIRECTORY_DENIED || status == DIRECTORY_FAILED)
        show_warning(Msg::directory_unreadable, directory);
    return status;
}

// Lists the directory in place of the one shown, the list taking the focus
// with its first entry highlighted. A directory that cannot be listed
// leaves the list as it was, and the path field shows the directory listed
// again.
void change_directory(Selector* s, const std::string& directory) {
    std::vector<FileEntry> entries;
    if (read_entries(s, directory, &entries) != DIRECTORY_READ) {
        list_takes_focus(s);
        return;
    }
    s->entries = std::move(entries);
    s->good_path = directory;
    set_path_text(s, directory);
    s->focus = FOCUS_LIST;
    s->top = s->row = 0;
    s->highlighted = !s->entries.empty();
    draw_path(s);
    draw_list(s);
    draw_thumb(s);
    place_selector_cursor(s);
}

// What the path field holds, taken from the directory listed when it does
// not begin with '/'; blanks at its end count only when they are part of a
// directory's name.
std::string typed_directory(const Selector* s) {
    const std::string typed = s->path_field.text;
    const std::string as_typed = normal_path(s->good_path, typed);
    if (is_directory(as_typed)) return as_typed;
    return normal_path(s->good_path, without_trailing_blanks(typed));
}

void accept_path(Selector* s) {
    change_directory(s, typed_directory(s));
}

// A file is chosen; a directory is entered; with no entry there is nothing
// to choose.
void open_entry(Selector* s, int index) {
    if (index < 0 || index >= int(s->entries.size())) {
        error_tone();
        return;
    }
    const FileEntry& e = s->entries[size_t(index)];
    if (!e.directory) {
        s->chosen = index;
        finish(s);
    } else if (e.name == "..") {
        change_directory(s, parent_path(s->good_path));
    } else {
        change_directory(s, joined_path(s->good_path, e.name));
    }
}

// F1 in the path field: a path typed there is listed; otherwise the first
// entry is opened.
void ok_from_path(Selector* s) {
    if (typed_directory(s) != s->good_path)
        accept_path(s);
    else
        open_entry(s, 0);
}

void path_takes_focus(Selector* s) {
    if (s->highlighted) {
        s->highlighted = false;
        draw_entry(s, s->row);
    }
    s->focus = FOCUS_PATH;
    draw_path(s);
}

void path_key(Selector* s, const Event& e) {
    switch (e.scan) {
    case SCAN_TAB:
    case SCAN_ENTER:
        accept_path(s);
        break;
    case SCAN_F1:
        ok_from_path(s);
        break;
    case SCAN_UP:
    case SCAN_DOWN:
        list_takes_focus(s);
        break;
    default:
        edit_key(&e, &s->path_field);
        break;
    }
}

constexpr uint64_t TYPING_PAUSE_MS = 1000;

// Letters typed in the list go to the first entry that begins with them,
// as file dialogs do; a letter that continues no name starts a new one.
void type_in_list(Selector* s, char c) {
    const uint64_t now = monotonic_ms();
    if (now - s->typed_at > TYPING_PAUSE_MS) s->typed.clear();
    s->typed_at = now;
    s->typed += c;
    int index = entry_beginning(s, s->typed);
    if (index < 0) {
        s->typed = std::string(1, c);
        index = entry_beginning(s, s->typed);
    }
    if (index < 0)
        error_tone();
    else
        highlight_entry(s, index);
}

void list_key(Selector* s, const Event& e) {
    if (e.character >= ' ' && e.character != 127 && e.modifier != MOD_CTRL &&
        e.modifier != MOD_ALT && e.scan != SCAN_ENTER && e.scan != SCAN_TAB) {
        type_in_list(s, char(e.character));
        return;
    }
    switch (e.scan) {
    case SCAN_TAB:
        path_takes_focus(s);
        break;
    case SCAN_ENTER:
    case SCAN_F1:
        open_entry(s, current_entry(s));
        break;
    case SCAN_UP:
        move_in_list(s, -1);
        break;
    case SCAN_DOWN:
        move_in_list(s, 1);
        break;
    case SCAN_HOME:
        move_to_end(s, false);
        break;
    case SCAN_END:
        move_to_end(s, true);
        break;
    default:
        break;
    }
}

void selector_key(Selector* s, const Event& e) {
    if (e.scan == SCAN_F3 || e.scan == SCAN_ESC) {
        cancel(s);
    } else if (e.scan == SCAN_F2 && s->new_offered) {
        choose_new(s);
    } else if (e.scan == SCAN_PGUP || e.scan == SCAN_PGDN) {
        list_takes_focus(s);
        move_in_list(s, e.scan == SCAN_PGUP ? -PAGE_MOVES : PAGE_MOVES);
    } else if (s->focus == FOCUS_PATH) {
        path_key(s, e);
    } else {
        list_key(s, e);
    }
}

// A first press on an entry makes it the current one, a press on the
// current one opens it.
void list_press(Selector* s, int row) {
    const int index = s->top + row;
    if (index >= int(s->entries.size())) return;
    if (index == current_entry(s))
        open_entry(s, index);
    else
        highlight_row(s, row);
}

void path_press(Selector* s, const Event& e) {
    path_takes_focus(s);
    // A key that ended the selection is not lost.
    const Event last = edit_mouse(&e, &s->path_field);
    if (last.kind == EVENT_KEY) unread_event(last);
}

void track_press(Selector* s, int row) {
    const int thumb = TRACK_FIRST_ROW + s->thumb;
    if (row == thumb) return;
    list_takes_focus(s);
    move_in_list(s, row < thumb ? -PAGE_MOVES : PAGE_MOVES);
}

// New and the arrows act on a press and while the button is held there;
// everything else on a press only.
void selector_mouse(Selector* s, const Event& e) {
    const bool press = e.kind == EVENT_PRESS;
    const int r = e.row, c = e.column;
    if (on(e, NEW_LABEL) && s->new_offered) {
        choose_new(s);
    } else if (r == UP_ROW && c == BAR_COL) {
        list_takes_focus(s);
        move_in_list(s, -1);
    } else if (r == DOWN_ROW && c == BAR_COL) {
        down_arrow(s);
    } else if (!press) {
        return;
    } else if (on(e, CANCEL_LABEL)) {
        cancel(s);
    } else if (on(e, OK_LABEL)) {
        if (s->focus == FOCUS_PATH)
            ok_from_path(s);
        else
            open_entry(s, current_entry(s));
    } else if (r == PATH_ROW && c >= PATH_FIRST_COL && c <= PATH_LAST_COL) {
        path_press(s, e);
    } else if (r >= LIST_FIRST_ROW && r < LIST_FIRST_ROW + LIST_ROWS && c >= LIST_FIRST_COL &&
               c <= LIST_LAST_COL) {
        list_press(s, r - LIST_FIRST_ROW);
    } else if (c == BAR_COL && r >= TRACK_FIRST_ROW && r <= TRACK_LAST_ROW) {
        track_press(s, r);
    }
}

void selector_handler(Event* e, void* context) {
    auto* s = static_cast<Selector*>(context);
    if (e->kind == EVENT_KEY)
        selector_key(s, *e);
    else if (e->kind == EVENT_PRESS || e->kind == EVENT_HELD)
        selector_mouse(s, *e);
    else if (e->kind == EVENT_REQUEST && e->modifier == REQUEST_QUIT)
        cancel(s);
}

std::string start_directory() {
    if (picker_start_dir.empty()) {
        const std::string working = working_directory();
        picker_start_dir = working.empty() ? "/" : normal_path("/", working);
    }
    if (picker_start_dir.size() <= size_t(FIELD_MAX)) return picker_start_dir;
    show_warning(Msg::path_too_long);
    return "/";
}

// The start directory, listed with no entry highlighted and the focus in
// the path field.
void show_start(Selector* s, const std::string& directory) {
    s->good_path = directory;
    set_path_text(s, directory);
    draw_frame(s);
    draw_path(s);
    read_entries(s, directory, &s->entries);
    draw_list(s);
    draw_thumb(s);
    place_selector_cursor(s);
}

} // namespace

bool select_file(const std::string& title, int kind, bool offer_new, std::string* path,
                 bool* is_new) {
    if (is_new) *is_new = false;
    const std::string start = start_directory();
    Selector s;
    s.kind = kind;
    s.new_offered = offer_new;
    WindowGeometry g = SELECTOR_GEOMETRY;
    g.inside_attr = scheme.picker_attr;
    g.frame_attr = scheme.picker_frame_attr;
    if (!create_window(selector_handler, &g, &s, title.c_str(), WINDOW_EDITING)) return false;
    ModalScope modal;
    modal.own_window(&s);
    modal.pause_working();
    show_start(&s, start);
    modal.run(&s.done);
    if (s.cancelled) return false;
    if (s.new_chosen) {
        if (is_new) *is_new = true;
    } else if (path) {
        *path = joined_path(s.good_path, s.entries[size_t(s.chosen)].name);
    }
    return true;
}
