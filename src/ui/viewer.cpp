/*
 * Shows text files and reports in a framed window that scrolls both ways. Each slot has one Viewer
 * in desk.viewers, and the address of that Viewer is the context that ties it to its window.
 * viewer_open opens the file, closes other viewers, creates the window, indexes the lines and
 * draws them; viewer_handler then turns keys and mouse events into changes of the top line, the
 * column offset or the picked line. Reports are deleted when their viewer closes, while a user's
 * text is shown through a wrapped scratch copy. The conclusions also grow line by line through
 * viewer_append, which opens their viewer when needed.
 */
#include "ui/viewer.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/line_file.h"
#include "core/search_path.h"
#include "engine/explain.h"
#include "platform/cp437.h"
#include "platform/display.h"
#include "screen/event.h"
#include "screen/scheme.h"
#include "screen/video.h"
#include "screen/window.h"
#include "ui/desk.h"
#include "ui/dialogs.h"
#include "ui/event_loop.h"
#include "ui/explain_view.h"
#include "ui/menus.h"
#include "ui/modal.h"
#include "ui/viewer_state.h"
#include "ui/viewer_wrap.h"

namespace {

constexpr WindowGeometry VIEWER_GEOMETRY = {5, 3, 70, 21, 4, 0, 0};
// The frame's edges in screen coordinates, which have to agree with VIEWER_GEOMETRY: 5 + 70 - 1 =
// 74 and 3 + 21 - 1 = 23. Drawing and mouse hits both use them, so a change of the geometry has to
// be made here too.
constexpr int TOP = 3, LEFT = 5, RIGHT = 74, BOTTOM = 23;
constexpr int FIRST_ROW = TOP + 1, LAST_ROW = TOP + VIEWER_ROWS, TEXT_COL = LEFT + 1;
constexpr int TRACK_FIRST_ROW = FIRST_ROW + 1, TRACK_LAST_ROW = LAST_ROW - 1;
constexpr int TRACK_FIRST_COL = LEFT + 2, TRACK_LAST_COL = RIGHT - 2;
constexpr uint8_t CLOSE_BOX = 15, ARROW_UP = 24, ARROW_DOWN = 25, ARROW_RIGHT = 26, ARROW_LEFT = 27,
                  TRACK = 176, THUMB = 178;

// Indexed by slot number, so the order has to follow the slot constants.
const char* const TITLES[SLOT_COUNT] = {" STATUS ",
                                        " RULES ",
                                        " OBJECTS ",
                                        " WORDS ",
                                        " GOALS ",
                                        " WHY ",
                                        " CONCLUSIONS   Tab-pick a value  F2-How? ",
                                        " INFORMATION ",
                                        " INFORMATION  (close window to proceed) ",
                                        " OBJECT INFORMATION ",
                                        " CHECK ",
                                        " HOW? / WHY NOT? "};

// The user's own text files stay; reports are scratch files.
bool keeps_file(int slot) {
    return slot == SLOT_TEXT || slot == SLOT_OBJECT_INFORMATION;
}

const Window* window_of(const Viewer& v) {
    return find_window(&v);
}

uint32_t last_top(const Viewer& v) {
    return v.file.line_count > uint32_t(VIEWER_ROWS) ? v.file.line_count - VIEWER_ROWS + 1 : 1;
}

// The line as the viewer shows it, in code page 437.
std::string shown_text(const Viewer& v, const char* raw) {
    std::string text = raw;
    if (v.utf8) {
        std::string converted;
        // A line that does not convert is shown with its raw bytes.
        if (utf8_text_to_cp437(text, converted)) text = converted;
    }
    return text;
}

void draw_row(const Viewer& v, int row) {
    const std::string& text = v.shown[size_t(row)];
    std::string cells(VIEWER_WIDTH, ' ');
    // A line that ends left of the offset leaves the row blank; without the test, replace would
    // throw for an offset beyond the text's end.
    if (size_t(v.offset) < text.size())
        cells.replace(0, std::min(text.size() - size_t(v.offset), size_t(VIEWER_WIDTH)), text,
                      size_t(v.offset), VIEWER_WIDTH);
    // Line numbers start at 1, so a picked value of 0 means that no line is picked.
    const bool picked = v.picked && v.picked == v.top + uint32_t(row);
    window_write(window_of(v), FIRST_ROW + row, TEXT_COL,
                 picked ? scheme.select_attr : scheme.viewer_attr, cells.c_str(), VIEWER_WIDTH);
}

void read_rows(Viewer* v) {
    char buffer[LINE_READ_MAX + 1];
    // One seek serves the whole page, as the reads that follow run on from line to line. Rows past
    // the end of the file become empty strings, which wipes what the previous page left there.
    const bool found = seek_line(&v->file, v->top);
    for (int r = 0; r < VIEWER_ROWS; ++r) {
        const bool got = found && read_line(buffer, sizeof buffer, &v->file);
        v->shown[size_t(r)] = got ? shown_text(*v, buffer) : std::string();
        if (!got) buffer[0] = 0;
    }
}

void draw_rows(const Viewer& v) {
    for (int r = 0; r < VIEWER_ROWS; ++r)
        draw_row(v, r);
}

int vertical_thumb(const Viewer& v) {
    const uint32_t last = last_top(v);
    const int span = TRACK_LAST_ROW - TRACK_FIRST_ROW;
    return TRACK_FIRST_ROW +
           (last > 1 ? int(uint64_t(v.top - 1) * uint64_t(span) / (last - 1)) : 0);
}

int horizontal_thumb(const Viewer& v) {
    return TRACK_FIRST_COL + v.offset * (TRACK_LAST_COL - TRACK_FIRST_COL) / VIEWER_OFFSET_MAX;
}

void put(const Viewer& v, int row, int col, int attr, uint8_t ch) {
    const char text[2] = {char(ch), 0};
    window_write(window_of(v), row, col, attr, text, 1);
}

void draw_scroll_bars(const Viewer& v) {
    const Window* w = window_of(v);
    put(v, TOP, LEFT, scheme.viewer_frame_attr, CLOSE_BOX);
    put(v, FIRST_ROW, RIGHT, scheme.viewer_frame_attr, ARROW_UP);
    put(v, LAST_ROW, RIGHT, scheme.viewer_frame_attr, ARROW_DOWN);
    for (int r = TRACK_FIRST_ROW; r <= TRACK_LAST_ROW; ++r)
        window_fill(w, r, RIGHT, 1, scheme.desktop_attr, TRACK);
    put(v, vertical_thumb(v), RIGHT, scheme.select_attr, THUMB);
    put(v, BOTTOM, LEFT + 1, scheme.viewer_frame_attr, ARROW_LEFT);
    put(v, BOTTOM, RIGHT - 1, scheme.viewer_frame_attr, ARROW_RIGHT);
    window_fill(w, BOTTOM, TRACK_FIRST_COL, TRACK_LAST_COL - TRACK_FIRST_COL + 1,
                scheme.desktop_attr, TRACK);
    put(v, BOTTOM, horizontal_thumb(v), scheme.select_attr, THUMB);
}

void show(Viewer* v) {
    read_rows(v);
    draw_rows(*v);
    draw_scroll_bars(*v);
}

void go_to(Viewer* v, uint32_t top) {
    // Callers may pass a line out of range; it is brought back to 1..last_top. When the top line
    // stays the same nothing is drawn, so a caller that changed something else has to redraw the
    // rows itself.
    top = std::clamp<uint32_t>(top, 1, last_top(*v));
    if (top == v->top) return;
    v->top = top;
    show(v);
}

void shift(Viewer* v, int offset) {
    offset = std::clamp(offset, 0, VIEWER_OFFSET_MAX);
    if (offset == v->offset) return;
    v->offset = offset;
    // The rows are not read again: v->shown holds the lines in full and draw_row cuts out the
    // visible columns.
    draw_rows(*v);
    draw_scroll_bars(*v);
}

// The file's line n (from 1), or "" past its end.
std::string line_at(Viewer* v, uint32_t n) {
    char buffer[LINE_READ_MAX + 1];
    if (!seek_line(&v->file, n) || !read_line(buffer, sizeof buffer, &v->file)) return "";
    return shown_text(*v, buffer);
}

// How far back a value line of the goal report may lie below its heading,
// and how far Tab looks for the next value line.
constexpr uint32_t HEADING_REACH = 200, PICK_REACH = 5000;

// The lines above line n, nearest last, back to the first empty one: the
// block of the goal report that the line may belong to.
std::vector<std::string> lines_above(Viewer* v, uint32_t n) {
    std::vector<std::string> above;
    // n has to be at least 1, since n - 1 would wrap around for 0. For n = 1 the loop does not
    // run. The empty line that ends the block is included and comes first after the reversal.
    for (uint32_t k = n - 1; k >= 1 && n - k <= HEADING_REACH; --k) {
        above.push_back(line_at(v, k));
        if (above.back().find_first_not_of(' ') == std::string::npos) break;
    }
    std::reverse(above.begin(), above.end());
    return above;
}

const Attribute* attribute_of_line(Viewer* v, uint32_t n) {
    const std::string line = line_at(v, n);
    if (line.find_first_not_of(' ') == std::string::npos) return nullptr;
    // The line is tried alone first; only if that names no attribute are up to HEADING_REACH lines
    // read back for its heading.
    if (const Attribute* a = attribute_on_line(line, {})) return a;
    return attribute_on_line(line, lines_above(v, n));
}

bool names_a_value(Viewer* v, uint32_t n) {
    return attribute_of_line(v, n) != nullptr;
}

void pick(Viewer* v, uint32_t line) {
    v->picked = line;
    if (line && (line < v->top || line >= v->top + VIEWER_ROWS))
        go_to(v, line > uint32_t(VIEWER_ROWS) / 2 ? line - VIEWER_ROWS / 2 : 1);
    // Needed even after go_to, which draws nothing when the top line stays the same, because the
    // highlight has moved.
    draw_rows(*v);
}

// Picks the next (or previous) line that names a value, from the line
// picked or else from the view's first line.
void pick_next(Viewer* v, int direction) {
    // The start lies one line outside the view, as the loop steps before it tests: forwards the
    // first line tried is the top one, backwards the one on the bottom row.
    uint32_t n = v->picked ? v->picked : (direction > 0 ? v->top - 1 : v->top + VIEWER_ROWS);
    for (uint32_t steps = 0; steps < PICK_REACH; ++steps) {
        // Reaching either end of the file, or running out of steps, leaves the old pick in place;
        // the search does not wrap around.
        if (direction > 0 ? n >= v->file.line_count : n <= 1) return;
        n = direction > 0 ? n + 1 : n - 1;
        if (names_a_value(v, n)) {
            pick(v, n);
            return;
        }
    }
}

void explain_picked(Viewer* v) {
    if (v->picked) show_explanation(attribute_of_line(v, v->picked), false);
}

enum Action {
    ACT_NONE,
    ACT_CLOSE,
    ACT_HOME,
    ACT_END,
    ACT_UP,
    ACT_DOWN,
    ACT_PAGE_UP,
    ACT_PAGE_DOWN,
    ACT_LEFT,
    ACT_RIGHT,
    ACT_PAGE_LEFT,
    ACT_PAGE_RIGHT
};

void act(Viewer* v, Action a) {
    switch (a) {
    case ACT_CLOSE:
        viewer_close(v->slot);
        break;
    case ACT_HOME:
        go_to(v, 1);
        break;
    case ACT_END:
        go_to(v, last_top(*v));
        break;
    case ACT_UP:
        if (v->top > 1) go_to(v, v->top - 1);
        break;
    case ACT_DOWN:
        if (v->top + VIEWER_ROWS - 1 < v->file.line_count) go_to(v, v->top + 1);
        break;
    case ACT_PAGE_UP:
        go_to(v, v->top > uint32_t(VIEWER_ROWS) ? v->top - VIEWER_ROWS : 1);
        break;
    case ACT_PAGE_DOWN:
        go_to(v, std::min(v->top + VIEWER_ROWS, last_top(*v)));
        break;
    case ACT_LEFT:
        shift(v, v->offset - 1);
        break;
    case ACT_RIGHT:
        shift(v, v->offset + 1);
        break;
    case ACT_PAGE_LEFT:
        // A step that would leave fewer than 4 columns hidden goes all the way to the left edge:
        // an offset of VIEWER_WIDTH + 3 becomes 0, while VIEWER_WIDTH + 4 becomes 4.
        shift(v, v->offset < VIEWER_WIDTH + 4 ? 0 : v->offset - VIEWER_WIDTH);
        break;
    case ACT_PAGE_RIGHT:
        shift(v, v->offset + VIEWER_WIDTH);
        break;
    case ACT_NONE:
        break;
    }
}

Action key_action(const Event& e) {
    switch (e.scan) {
    case SCAN_ESC:
        return ACT_CLOSE;
    case SCAN_HOME:
    case SCAN_CTRL_HOME:
        return ACT_HOME;
    case SCAN_END:
    case SCAN_CTRL_END:
        return ACT_END;
    case SCAN_UP:
        return ACT_UP;
    case SCAN_DOWN:
        return ACT_DOWN;
    case SCAN_PGUP:
        return ACT_PAGE_UP;
    case SCAN_PGDN:
        return ACT_PAGE_DOWN;
    case SCAN_LEFT:
        return ACT_LEFT;
    case SCAN_RIGHT:
        return ACT_RIGHT;
    case SCAN_CTRL_PGUP:
        return ACT_PAGE_LEFT;
    case SCAN_CTRL_PGDN:
        return ACT_PAGE_RIGHT;
    default:
        return ACT_NONE;
    }
}

// The close box and the arrows act on a press and on every "held still"
// while the button stays there; the tracks on presses only.
Action mouse_action(const Viewer& v, const Event& e) {
    const bool press = e.kind == EVENT_PRESS;
    if (!press && e.kind != EVENT_HELD) return ACT_NONE;
    const int r = e.row, c = e.column;
    if (r == TOP && c == LEFT) return ACT_CLOSE;
    if (c == RIGHT && r == FIRST_ROW) return ACT_UP;
    if (c == RIGHT && r == LAST_ROW) return ACT_DOWN;
    if (r == BOTTOM && c == LEFT + 1) return ACT_LEFT;
    if (r == BOTTOM && c == RIGHT - 1) return ACT_RIGHT;
    if (!press) return ACT_NONE;
    if (c == RIGHT && r >= TRACK_FIRST_ROW && r <= TRACK_LAST_ROW) {
        // A press on the track pages towards the pointer; one on the thumb itself does nothing,
        // and the thumb cannot be dragged.
        const int thumb = vertical_thumb(v);
        return r < thumb ? ACT_PAGE_UP : r > thumb ? ACT_PAGE_DOWN : ACT_NONE;
    }
    if (r == BOTTOM && c >= TRACK_FIRST_COL && c <= TRACK_LAST_COL) {
        const int thumb = horizontal_thumb(v);
        return c < thumb ? ACT_PAGE_LEFT : c > thumb ? ACT_PAGE_RIGHT : ACT_NONE;
    }
    return ACT_NONE;
}

// The conclusions pick a line for How?: Tab, Shift-Tab, a click on it;
// F2 or Enter explains it.
bool picking_event(Viewer* v, const Event& e) {
    if (v->slot != SLOT_CONCLUSIONS) return false;
    if (e.kind == EVENT_KEY && e.scan == SCAN_TAB) {
        pick_next(v, e.modifier == MOD_SHIFT ? -1 : 1);
        return true;
    }
    if (e.kind == EVENT_KEY && (e.scan == SCAN_F2 || e.scan == SCAN_ENTER)) {
        explain_picked(v);
        return true;
    }
    if (e.kind == EVENT_PRESS && e.row >= FIRST_ROW && e.row <= LAST_ROW && e.column >= TEXT_COL &&
        e.column < TEXT_COL + VIEWER_WIDTH) {
        const uint32_t line = v->top + uint32_t(e.row - FIRST_ROW);
        if (line <= v->file.line_count && names_a_value(v, line)) pick(v, line);
        // A click inside the text area is used up even when its line names no value; the old pick
        // then stays.
        return true;
    }
    return false;
}

void viewer_handler(Event* e, void* context) {
    auto* v = static_cast<Viewer*>(context);
    // Picking comes first, and an event it takes never reaches the scrolling actions. Arrows, page
    // keys, Esc and the frame's mouse spots fall through to act.
    if (picking_event(v, *e)) return;
    act(v, e->kind == EVENT_KEY ? key_action(*e) : mouse_action(*v, *e));
}

bool valid_slot(int slot) {
    return slot >= 0 && slot < SLOT_COUNT;
}

// A user's text file in UTF-8 is shown in code page 437.
bool is_utf8_text(FILE* f) {
    std::string all;
    char buffer[8192];
    size_t n;
    bool high = false;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        // The whole text is gathered before it is converted, so a character split between two
        // reads is not mistaken for bad UTF-8.
        all.append(buffer, n);
        high = high || std::any_of(buffer, buffer + n, [](char c) { return c & 0x80; });
    }
    // The same stream is read again for wrapping or display, so it has to go back to the start.
    std::rewind(f);
    std::string converted;
    // Plain ASCII gives false, as it needs no conversion. One sequence that fails to convert makes
    // the whole file count as not UTF-8.
    return high && utf8_text_to_cp437(all, converted);
}

// A user's text is shown wrapped at the viewer's width, through a scratch
// copy; when none can be written it is shown as it stands.
FILE* wrapped(Viewer* v, FILE* stream) {
    std::string copy = "text" + std::to_string(v->slot) + ".tmp";
    // Until the copy has been written and opened again, the caller's stream stays open and is
    // handed back on failure. On success that stream is closed here and the returned one takes its
    // place.
    if (!scratch_file_path(&copy) || !write_wrapped_copy(stream, v->utf8, VIEWER_WIDTH, copy))
        return stream;
    FILE* shown = std::fopen(copy.c_str(), "re");
    if (!shown) {
        std::remove(copy.c_str());
        return stream;
    }
    std::fclose(stream);
    // A source that is not empty tells viewer_close that path is now the scratch copy, which it
    // may delete, and not the user's file. v->path must therefore be set before this function is
    // called.
    v->source = v->path;
    v->path = copy;
    return shown;
}

} // namespace

int viewer_open(int slot, const std::string& name) {
    if (!valid_slot(slot)) return 0;
    std::string path = name;
    FILE* stream = nullptr;
    // Only user texts are looked for on the search path, which may change path to where the file
    // was found. The conclusions are opened for reading and writing because viewer_append adds to
    // them; this mode does not create the file, so it must exist already.
    if (keeps_file(slot))
        stream = open_on_search_path_or_synonyms(&path, "r");
    else
        stream = std::fopen(path.c_str(), slot == SLOT_CONCLUSIONS ? "r+e" : "re");
    // The file is opened before any viewer is closed, so a name that cannot be opened leaves the
    // screen as it was.
    if (!stream) return 0;
    // A slot shown again on the same file keeps that file.
    if (desk.viewers[slot].open && desk.viewers[slot].path == path) desk.viewers[slot].path.clear();
    // The conclusions stay open beneath another viewer, but opening the conclusions closes every
    // slot.
    for (int s = 0; s < SLOT_COUNT; ++s)
        if (s != SLOT_CONCLUSIONS || s == slot) viewer_close(s);
    // Has to follow the loop above, since closing the last open viewer turns Print off.
    enable_print();
    Viewer& v = desk.viewers[slot];
    // viewer_close leaves the offset and the picked line behind, so the slot starts afresh here.
    // It is assigned in place because its address is the window's context.
    v = Viewer{};
    v.slot = slot;
    v.modal = slot == SLOT_TEXT;
    WindowGeometry g = VIEWER_GEOMETRY;
    g.inside_attr = scheme.viewer_attr;
    g.frame_attr = scheme.viewer_frame_attr;
    if (!create_window(viewer_handler, &g, &v, TITLES[slot], WINDOW_PLAIN)) {
        std::fclose(stream);
        return 0;
    }
    v.open = true;
    v.path = path;
    v.utf8 = keeps_file(slot) && is_utf8_text(stream);
    // Must come after path and utf8 are set, as wrapped uses both. From here on the stream belongs
    // to v.file, and viewer_close closes it.
    if (keeps_file(slot)) stream = wrapped(&v, stream);
    line_file_init(&v.file, stream);
    index_lines(&v.file);
    show(&v);
    // A modal viewer runs its own event loop here until viewer_close sets closed and ends that
    // loop, so viewer_open returns 1 only after the window has gone.
    if (v.modal) {
        ModalScope modal;
        modal.run(&v.closed, &v.open);
    }
    return 1;
}

void viewer_close(int slot) {
    if (!valid_slot(slot) || !desk.viewers[slot].open) return;
    Viewer& v = desk.viewers[slot];
    // The window is found by the viewer's address. Closing a slot that is not open has already
    // returned above, so repeated calls do no harm.
    remove_window_of(window_of(v));
    if (v.file.stream) std::fclose(v.file.stream);
    v.file.stream = nullptr;
    // Reports and wrapped copies are deleted; a user's file shown directly has an empty source and
    // is kept. An empty path deletes nothing, which is how viewer_open saves a file it is about to
    // show again in the same slot.
    if ((!keeps_file(slot) || !v.source.empty()) && !v.path.empty()) std::remove(v.path.c_str());
    v.path.clear();
    v.source.clear();
    v.top = 1;
    v.open = false;
    v.closed = true;
    // Print stays on while another viewer (the conclusions) is still there.
    if (std::none_of(std::begin(desk.viewers), std::end(desk.viewers),
                     [](const Viewer& o) { return o.open; }))
        disable_print();
    if (v.modal) end_event_loop();
}

// The uppermost viewer, also when a dialog lies over it: Print and save
// Text act on the conclusions under a question.
Viewer* top_viewer() {
    std::vector<void*> contexts;
    collect_contexts(&contexts, WINDOW_PLAIN);
    // The contexts are bare pointers, so one counts as a viewer only if it is the address of an
    // open entry in desk.viewers.
    for (void* context : contexts)
        for (Viewer& v : desk.viewers)
            if (&v == context && v.open) return &v;
    return nullptr;
}

bool viewer_is_open(int slot) {
    return valid_slot(slot) && desk.viewers[slot].open;
}

namespace {

// Said once for each conclusions file: a full disk would ask on every line.
void tell_conclusions_failure(const std::string& path, int error) {
    if (desk.conclusions_failure_told) return;
    desk.conclusions_failure_told = true;
    show_warning(Msg::scratch_not_written, path, std::string(std::strerror(error ? error : EIO)));
}

} // namespace

bool viewer_append(const std::string& text, bool marked) {
    Viewer& v = desk.viewers[SLOT_CONCLUSIONS];
    if (!v.open) {
        std::string path = "conclud.tmp";
        // Cleared so that a failure is not reported with an error left over from an earlier call;
        // a value still 0 is told as EIO.
        errno = 0;
        if (!scratch_file_path(&path) || !viewer_open(SLOT_CONCLUSIONS, path)) {
            tell_conclusions_failure(path, errno);
            return false;
        }
        desk.conclusions_failure_told = false;
    }
    const uint32_t before = v.file.line_count;
    // Worked out before the line is added: true when the file's last line is in view. A user who
    // has scrolled up keeps the view, and only the scroll bars change.
    const bool following = v.top + VIEWER_ROWS - 1 >= before;
    errno = 0;
    if (!append_line(&v.file, marked, text.c_str())) return false;
    // Each line's seek to the end writes out the one before it, so a full
    // disk shows here, a line late.
    if (std::ferror(v.file.stream)) tell_conclusions_failure(v.path, errno);
    const uint32_t count = v.file.line_count;
    // As top never exceeds last_top, a following view of a full page moves by exactly one row.
    // With 19 rows and 19 lines, the 20th line makes top 2. The new text goes straight into
    // v.shown without a read from the file, which fits because the conclusions are never converted
    // from UTF-8.
    if (following && count > uint32_t(VIEWER_ROWS)) {
        // The view follows the end: everything moves up by one row.
        std::rotate(v.shown.begin(), v.shown.begin() + 1, v.shown.end());
        v.shown.back() = text;
        v.top = count - VIEWER_ROWS + 1;
        draw_rows(v);
    } else if (count >= v.top && count < v.top + VIEWER_ROWS) {
        const int row = int(count - v.top);
        v.shown[size_t(row)] = text;
        draw_row(v, row);
    }
    draw_scroll_bars(v);
    return true;
}

void viewers_close_all(bool including_conclusions) {
    for (int s = 0; s < SLOT_COUNT; ++s)
        if (including_conclusions || s != SLOT_CONCLUSIONS) viewer_close(s);
}

int viewer_top_line(int slot) {
    // Also answers for a closed viewer, whose top line viewer_close sets back to 1.
    return valid_slot(slot) ? int(desk.viewers[slot].top) : 0;
}
int viewer_line_count(int slot) {
    return valid_slot(slot) && desk.viewers[slot].open ? int(desk.viewers[slot].file.line_count)
                                                       : 0;
}
int viewer_offset(int slot) {
    return valid_slot(slot) ? desk.viewers[slot].offset : 0;
}
int viewer_picked_line(int slot) {
    return valid_slot(slot) && desk.viewers[slot].open ? int(desk.viewers[slot].picked) : 0;
}

void viewer_pick_line(int slot, int line) {
    if (!valid_slot(slot) || !desk.viewers[slot].open || line < 0) return;
    // A line past the end of the file clears the pick, as 0 does; a negative one is ignored.
    pick(&desk.viewers[slot],
         uint32_t(line) <= desk.viewers[slot].file.line_count ? uint32_t(line) : 0);
}

std::string viewer_path(int slot) {
    // For a wrapped user text this is the scratch copy, not the file that was asked for. It is
    // empty after the viewer has closed.
    return valid_slot(slot) ? desk.viewers[slot].path : std::string();
}
