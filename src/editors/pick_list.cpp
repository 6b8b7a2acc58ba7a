/*
 * Opens a modal window over a list of texts and hands back the one the user settles on. pick_list
 * keeps the state on its own stack and passes its address as the window's context, so the handler,
 * the drawing and the modal loop share that one object. Keys and clicks end in move, which keeps
 * the highlight inside the rows shown, or in finish, which records the outcome and stops the loop.
 * The result is read from the state after the loop has returned.
 */
#include "editors/pick_list.h"

#include <algorithm>

#include "screen/event.h"
#include "screen/scheme.h"
#include "screen/window.h"
#include "ui/dialogs.h"
#include "ui/dispatch.h"
#include "ui/event_loop.h"
#include "ui/modal.h"

namespace {

constexpr WindowGeometry PICK_GEOMETRY = {30, 7, 20, 16, 3, 0, 0};
// Screen coordinates, with 30 and 7 repeated from PICK_GEOMETRY, so moving the window means
// changing both. The texts fill rows 8 to 21 and columns 31 to 46; the bar has its arrows on rows
// 8 and 21 and its track on rows 9 to 20.
constexpr int TOP = 7, LEFT = 30, FIRST_ROW = 8, ROWS = 14, TEXT_COL = 31, TEXT_WIDTH = 16,
              BAR_COL = 48, TRACK_FIRST = FIRST_ROW + 1, TRACK_LAST = FIRST_ROW + ROWS - 2,
              PAGE = 7;
constexpr uint8_t ARROW_UP = 24, ARROW_DOWN = 25, TRACK = 176, THUMB = 178;

struct PickState {
    // Borrowed from the caller of pick_list, which stays blocked while the list is open.
    const std::vector<std::string>* texts;
    int top = 0;     // the first text shown
    int current = 0; // the highlighted one
    bool done = false;
    bool chosen = false;
};

int count(const PickState& s) {
    return int(s.texts->size());
}

int thumb_row(const PickState& s) {
    // With 34 texts 20 are hidden: top 10 gives 9 + 10 * 11 / 20 = 14, and top 20 gives 20, the
    // end of the track. When all texts fit, the thumb rests on row 9 and the division by zero is
    // avoided.
    const int hidden = count(s) - ROWS;
    return TRACK_FIRST + (hidden > 0 ? s.top * (TRACK_LAST - TRACK_FIRST) / hidden : 0);
}

void put(const Window* w, int row, int col, int attr, uint8_t ch) {
    const char text[2] = {char(ch), 0};
    window_write(w, row, col, attr, text, 1);
}

void draw(const PickState& s) {
    const Window* w = find_window(&s);
    if (!w) return;
    for (int r = 0; r < ROWS; ++r) {
        const int i = s.top + r;
        std::string cell(TEXT_WIDTH + 1, ' ');
        // A short text shrinks the cell, as "red" leaves 3 + 1 characters, so the resize below
        // pads it again before 16 characters are written.
        if (i < count(s)) cell.replace(0, TEXT_WIDTH, (*s.texts)[size_t(i)].substr(0, TEXT_WIDTH));
        cell.resize(TEXT_WIDTH + 1, ' ');
        const int attr =
            i == s.current && i < count(s) ? scheme.list_select_attr : scheme.list_attr;
        window_write(w, FIRST_ROW + r, TEXT_COL, attr, cell.c_str(), TEXT_WIDTH);
        window_write(w, FIRST_ROW + r, TEXT_COL + TEXT_WIDTH, scheme.list_attr, " ", 1);
    }
    put(w, FIRST_ROW, BAR_COL, scheme.list_attr, ARROW_UP);
    put(w, FIRST_ROW + ROWS - 1, BAR_COL, scheme.list_attr, ARROW_DOWN);
    for (int r = TRACK_FIRST; r <= TRACK_LAST; ++r)
        put(w, r, BAR_COL, scheme.desktop_attr, TRACK);
    put(w, thumb_row(s), BAR_COL, scheme.select_attr, THUMB);
}

// Moves the highlight by `step` texts, scrolling when it leaves the rows.
void move(PickState* s, int step) {
    // With no texts the upper bound of the clamp would be -1, below its lower bound, which
    // std::clamp does not allow.
    if (count(*s) == 0) return;
    s->current = std::clamp(s->current + step, 0, count(*s) - 1);
    if (s->current < s->top) s->top = s->current;
    // From top 0 and highlight 13, a page down gives highlight 20 and top 7, so the rows show
    // texts 7 to 20.
    if (s->current >= s->top + ROWS) s->top = s->current - ROWS + 1;
}

void finish(PickState* s, bool chosen) {
    // Enter on an empty list counts as cancelled, so pick_list does not index an empty vector.
    s->chosen = chosen && count(*s) > 0;
    s->done = true;
    end_event_loop();
}

void press(PickState* s, const Event* e) {
    if (e->row == TOP && e->column == LEFT) {
        finish(s, false);
        return;
    }
    // Clicks on the bar move the highlight, not the view: by one on an arrow, by seven on the
    // track towards the click. The rows scroll once the highlight would leave them, and a click on
    // the thumb does nothing.
    if (e->column == BAR_COL) {
        if (e->row == FIRST_ROW)
            move(s, -1);
        else if (e->row == FIRST_ROW + ROWS - 1)
            move(s, 1);
        else if (e->row >= TRACK_FIRST && e->row <= TRACK_LAST && e->row != thumb_row(*s))
            move(s, e->row < thumb_row(*s) ? -PAGE : PAGE);
        return;
    }
    if (e->row < FIRST_ROW || e->row >= FIRST_ROW + ROWS || e->column < TEXT_COL ||
        e->column >= TEXT_COL + TEXT_WIDTH)
        return;
    // With top 7, a click on row 10 means text 7 + 10 - 8 = 9. Rows past the last text are
    // ignored.
    const int i = s->top + e->row - FIRST_ROW;
    if (i >= count(*s)) return;
    if (i == s->current)
        finish(s, true);
    else
        s->current = i;
}

void key(PickState* s, const Event* e) {
    switch (e->scan) {
    case SCAN_UP:
        move(s, -1);
        break;
    case SCAN_DOWN:
        move(s, 1);
        break;
    case SCAN_PGUP:
        move(s, -PAGE);
        break;
    case SCAN_PGDN:
        move(s, PAGE);
        break;
    case SCAN_ENTER:
        finish(s, true);
        break;
    case SCAN_ESC:
        finish(s, false);
        break;
    default:
        break;
    }
}

void pick_handler(Event* e, void* context) {
    auto* s = static_cast<PickState*>(context);
    switch (e->kind) {
    case EVENT_KEY:
        key(s, e);
        break;
    case EVENT_PRESS:
        press(s, e);
        break;
    case EVENT_REQUEST:
        // Quit takes nothing from the list: it ends as cancelled.
        if (e->modifier == REQUEST_QUIT) finish(s, false);
        break;
    default:
        break;
    }
    if (!s->done) draw(*s);
}

} // namespace

bool pick_list(const std::vector<std::string>& texts, std::string* chosen) {
    PickState s;
    s.texts = &texts;
    WindowGeometry g = PICK_GEOMETRY;
    // The colours are taken from the scheme at each opening, hence the copy of the constant
    // geometry.
    g.inside_attr = scheme.list_attr;
    g.frame_attr = scheme.list_attr;
    if (!create_window(pick_handler, &g, &s, "Select", WINDOW_PLAIN)) return false;
    ModalScope modal;
    modal.own_window(&s);
    draw(s);
    modal.run(&s.done);
    if (s.chosen && chosen) *chosen = texts[size_t(s.current)];
    return s.chosen;
}
