/*
 * Edits a text shown in a rectangle of the screen, the view starting at first_shown and running on
 * from row to row. edit_key works on a copy of the field, applies one key through the KeyEdit
 * helpers, settles cursor, scroll and selection, then stores and draws the result. edit_mouse
 * follows a drag and borrows edit_key to scroll past the sides. The clipboard functions change the
 * field directly and share field_clipboard, so text cut in one field can be pasted in another.
 */
#include "screen/field.h"

#include <algorithm>
#include <cstring>

#include "screen/scheme.h"
#include "screen/video.h"

// Static storage starts zeroed, so both texts are empty until edit_copy or remember_undo fills
// them.
FieldClipboard field_clipboard;

namespace {

// The full-field tone differs from the error tone of menus and lists.
void full_tone() {
    tone(450, 4);
}

// The anchor goes with the selection; a leftover one would make the next Shift+arrow extend from
// an old place.
void drop_selection(EditField* f) {
    f->selection_start = 0;
    f->selection_length = 0;
    f->anchor = -1;
}

// Removes up to n characters at a position. A count running past the end is cut, and a position at
// or beyond the end changes nothing, which is why Delete at the end of the text is harmless.
void erase(EditField* f, int at, int n) {
    if (at < 0 || n <= 0 || at >= f->length) return;
    n = std::min(n, f->length - at);
    // The extra 1 moves the terminating zero along with the tail.
    memmove(f->text + at, f->text + at + n, size_t(f->length - at - n + 1));
    f->length = int16_t(f->length - n);
}

// All or nothing: when the result would pass FIELD_MAX the text stays as it was, without a tone.
// Callers that want to tell the user test the room first.
void insert(EditField* f, int at, const char* s, int n) {
    if (n <= 0 || f->length + n > FIELD_MAX) return;
    memmove(f->text + at + n, f->text + at, size_t(f->length - at + 1));
    memcpy(f->text + at, s, size_t(n));
    f->length = int16_t(f->length + n);
}

// After a deletion: the text scrolls with the cursor while it overflows the area.
void scroll_rule(EditField* f, int old_cursor) {
    // With first_shown 10 and the cursor going from 30 to 29, the view moves to 9 and the cursor
    // keeps its screen cell. Once the text fits the area again, the view returns to the start.
    if (f->length > f->capacity)
        f->first_shown = int16_t(std::max(0, f->first_shown + f->cursor - old_cursor));
    else
        f->first_shown = 0;
    drop_selection(f);
}

void delete_selection(EditField* f) {
    // Uses the selection's start twice, so drop_selection, which zeroes it, has to come last.
    erase(f, f->selection_start, f->selection_length);
    f->cursor = std::min(f->selection_start, f->length);
    drop_selection(f);
}

// The selection from the anchor (or the selection so far) to cursor p; the
// character under the cursor is never selected, the one at the anchor is.
void update_selection(EditField* f, int p) {
    // s and e are the first and last selected positions, both inclusive. From anchor 5, moving to
    // 8 gives s = 5, e = 7: three characters with the cursor just after them. Moving to 4 instead
    // gives s = e = 5.
    int s, e;
    if (f->selection_length > 0) {
        s = f->selection_start;
        e = f->selection_start + f->selection_length - 1;
    } else if (f->anchor >= 0) {
        // Back on the anchor with nothing selected yet: the selection has not
        // begun, so the anchor stays (a mouse press lands on its own anchor).
        if (p == f->anchor) {
            f->cursor = int16_t(p);
            return;
        }
        s = e = f->anchor;
    } else {
        // Without an anchor or a selection there is nothing to extend; only the cursor moves.
        f->cursor = int16_t(std::clamp(p, 0, int(f->length)));
        return;
    }
    if (p < 0) {
        p = 0;
        s = 0;
    } else if (p >= f->length) {
        p = f->length;
        e = f->length - 1;
    } else if (p < s || (p >= s && p <= e && p - s < e - p)) {
        s = p + 1;
    } else {
        e = p - 1;
    }
    f->cursor = int16_t(p);
    // The ends have crossed, so no character is left between them; the anchor is forgotten too.
    if (e < s) {
        drop_selection(f);
    } else {
        f->selection_start = int16_t(s);
        f->selection_length = int16_t(e - s + 1);
    }
}

// The text position under a screen cell, -1 when none is shown there.
int position_at(const EditField* f, int row, int col) {
    if (row < f->area_row || row >= f->area_row + f->area_rows) return -1;
    if (col < f->area_col || col >= f->area_col + f->area_cols) return -1;
    return f->first_shown + (row - f->area_row) * f->area_cols + (col - f->area_col);
}

void draw_selection(const EditField* f) {
    fill_attributes(f->area_row, f->area_col, f->area_rows, f->area_cols, scheme.bright_attr);
    const int w = f->area_cols;
    // Selected characters scrolled out of the area are skipped; the others are coloured one cell
    // at a time because a selection may run over several rows.
    for (int i = f->selection_start; i < f->selection_start + f->selection_length; ++i) {
        const int k = i - f->first_shown;
        if (k < 0 || k >= f->capacity) continue;
        fill_attributes(f->area_row + k / w, f->area_col + k % w, 1, 1, scheme.selection_attr);
    }
}

} // namespace

void field_init(EditField* f, int row, int col, int rows, int cols, const char* text) {
    memset(f, 0, sizeof *f);
    f->area_row = int16_t(row);
    f->area_col = int16_t(col);
    // Limiting both sides to the screen bounds capacity, the number of cells field_cells writes
    // into draw_field's fixed array.
    f->area_rows = int16_t(std::clamp(rows, 1, SCREEN_ROWS));
    f->area_cols = int16_t(std::clamp(cols, 1, SCREEN_COLS));
    f->capacity = int16_t(f->area_rows * f->area_cols);
    // The zeros from memset would mean an anchor on the first character.
    f->anchor = -1;
    const size_t n = text ? std::min(strlen(text), size_t(FIELD_MAX)) : 0;
    memcpy(f->text, text ? text : "", n);
    f->text[n] = 0;
    f->length = int16_t(n);
}

namespace {

// One key's work on a copy of the field: the cursor and the first character
// shown move as the key says; length, capacity and width are the field's
// before the key.
struct KeyEdit {
    EditField f;
    int p, first;
    int length, capacity, width;
    bool multi; // Up and Down move between the rows
};

bool moves_cursor(const KeyEdit& k, int scan) {
    const bool vertical = scan == SCAN_UP || scan == SCAN_DOWN;
    return scan == SCAN_HOME || scan == SCAN_END || scan == SCAN_LEFT || scan == SCAN_RIGHT ||
           (vertical && k.multi);
}

// Home, End and the arrows. While selecting, the cursor may go to -1 (before
// the first character), so that the selection takes that character in.
void move_cursor(KeyEdit* k, int scan, bool selecting) {
    int& p = k->p;
    int& first = k->first;
    const int L = k->length, K = k->capacity, W = k->width;
    switch (scan) {
    case SCAN_HOME:
        p = 0;
        first = 0;
        break;
    case SCAN_END:
        p = L;
        // Leaves room for the cursor after the last character: with 30 characters in 20 cells,
        // first becomes 11 and position 30 falls in the last cell.
        first = L >= K ? L - K + 1 : 0;
        break;
    case SCAN_LEFT:
        if (p >= 1) {
            // On the first cell shown, the view has to step back together with the cursor.
            if (first == p && first > 0) --first;
            --p;
        } else if (selecting) {
            p = -1;
        }
        break;
    case SCAN_RIGHT:
        if (p < L) {
            // The cursor is in the last cell shown, so the view moves on by one to keep it
            // visible.
            if (p == K + first - 1) ++first;
            ++p;
        }
        break;
    case SCAN_UP:
        p -= W;
        if (p < 0) p = selecting ? -1 : 0;
        if (p < first) first = std::max(0, first - W);
        break;
    case SCAN_DOWN:
        p = std::min(p + W, L);
        // Scrolls by a row, but no further than End would. With two rows of 10 and 35 characters,
        // going from 15 to 25 gives first = min(10, 16) = 10.
        if (p >= K + first) first = std::min(first + W, L - K + 1);
        break;
    default:
        break;
    }
}

// Delete: the selection, or the character under the cursor.
void delete_forward(KeyEdit* k) {
    EditField& f = k->f;
    const int old = k->p;
    if (f.selection_length > 0) {
        delete_selection(&f);
    } else {
        erase(&f, k->p, 1);
        f.cursor = int16_t(std::min(k->p, int(f.length)));
    }
    k->p = f.cursor;
    // scroll_rule reads and writes the field copy, so the working scroll position is put in before
    // the call and taken out after it.
    f.first_shown = int16_t(k->first);
    scroll_rule(&f, old);
    k->first = f.first_shown;
}

// Backspace, whichever code the terminal sends, is never inserted.
void delete_back(KeyEdit* k) {
    EditField& f = k->f;
    const int old = k->p;
    // At the start of the text nothing is erased, but scroll_rule still drops the selection.
    if (k->p > 0) {
        erase(&f, k->p - 1, 1);
        --k->p;
    }
    f.cursor = int16_t(k->p);
    f.first_shown = int16_t(k->first);
    scroll_rule(&f, old);
    k->first = f.first_shown;
}

// A printable character replaces the selection; a full field only sounds.
void type_character(KeyEdit* k, char c) {
    EditField& f = k->f;
    if (k->length >= FIELD_MAX) {
        full_tone();
        return;
    }
    if (f.selection_length > 0) {
        f.cursor = int16_t(k->p);
        delete_selection(&f);
        k->p = f.cursor;
        // The selection may have begun left of the view; without this the cursor would end up
        // before the first cell shown.
        k->first = std::min(k->first, k->p);
    }
    insert(&f, k->p, &c, 1);
    // Cursor and view advance together here, so the cursor stays in its cell: with 20 cells,
    // typing at position 19 gives first 1 and cursor 20, again the last cell.
    if (k->p >= k->capacity - 1) ++k->first;
    ++k->p;
}

} // namespace

// Character codes outside 32 to 126, other than the two backspace codes, change no text, but the
// field is still redrawn.
void edit_key(const Event* event, EditField* field) {
    if (!event || !field || event->kind != EVENT_KEY) return;
    KeyEdit k{*field,
              field->cursor,
              field->first_shown,
              field->length,
              std::max<int>(field->capacity, 1),
              std::max<int>(field->area_cols, 1),
              field->area_rows >= 2};
    const int ch = event->character & 0xFF, scan = event->scan;
    // Cursor keys carry character 0; a nonzero character is never taken for a movement, whatever
    // its scan code.
    const bool cursor_key = event->character == 0 && moves_cursor(k, scan);
    const bool selecting = cursor_key && event->modifier == MOD_SHIFT;
    // At the end of the text no character lies under the cursor, so the one before it becomes the
    // anchor: length 5 and cursor 5 give 4. In an empty field this yields -1, which means no
    // anchor.
    if (selecting && k.f.anchor < 0) k.f.anchor = int16_t(k.p == k.length ? k.p - 1 : k.p);

    if (cursor_key)
        move_cursor(&k, scan, selecting);
    else if (event->character == 0 && scan == SCAN_DELETE)
        delete_forward(&k);
    else if (event->character != 0 && (ch == 8 || ch == 127))
        delete_back(&k);
    else if (event->character != 0 && ch >= 32 && ch < 127)
        type_character(&k, char(ch));

    EditField& f = k.f;
    f.cursor = int16_t(std::clamp(k.p, -1, int(f.length)));
    f.first_shown = int16_t(std::max(0, k.first));
    // Moving without Shift ends the selection. The other keys deal with it in their own helpers.
    if (cursor_key) {
        if (selecting)
            update_selection(&f, k.p);
        else
            drop_selection(&f);
    }
    if (f.cursor < 0) f.cursor = 0;
    *field = f;
    draw_field(field);
}

void field_cells(const EditField* f, uint16_t* cells) {
    if (!f || !cells) return;
    for (int k = 0; k < f->capacity; ++k) {
        const int i = f->first_shown + k;
        const bool selected =
            i >= f->selection_start && i < f->selection_start + f->selection_length;
        const uint8_t ch = i < f->length ? uint8_t(f->text[i]) : ' ';
        // A screen cell holds the attribute in its high byte and the character in the low one:
        // attribute 0x70 with 'A' makes 0x7041. Past the end of the text the cells are blanks.
        cells[k] = uint16_t((selected ? scheme.selection_attr : scheme.bright_attr) << 8 | ch);
    }
}

void draw_field(const EditField* f) {
    if (!f) return;
    uint16_t cells[SCREEN_CELLS];
    field_cells(f, cells);
    mouse_hide();
    restore_rect(f->area_row, f->area_col, f->area_rows, f->area_cols, cells);
    place_cursor(f);
    mouse_show();
}

void place_cursor(const EditField* f) {
    if (!f) return;
    const int k = f->cursor - f->first_shown;
    // A cursor scrolled out of the area leaves the screen cursor where it was.
    if (k < 0 || k >= f->capacity) return;
    const int w = std::max<int>(f->area_cols, 1);
    set_cursor(f->area_row + k / w, f->area_col + k % w);
}

void edit_copy(EditField* f) {
    if (!f) return;
    // With nothing selected n is 0, and the copy empties the clipboard.
    const int n = std::min<int>(f->selection_length, FIELD_MAX);
    memcpy(field_clipboard.text, f->text + f->selection_start, size_t(std::max(n, 0)));
    field_clipboard.text[std::max(n, 0)] = 0;
}

void edit_cut(EditField* f) {
    if (!f) return;
    edit_copy(f);
    if (f->selection_length <= 0) return;
    // Taken before delete_selection moves the cursor, as scroll_rule needs the distance it
    // travelled.
    const int old = f->cursor;
    delete_selection(f);
    scroll_rule(f, old);
    draw_field(f);
}

void edit_paste(EditField* f) {
    if (!f) return;
    const int n = int(strlen(field_clipboard.text));
    // The selection about to be replaced counts as free room: 510 characters, 5 of them selected,
    // accept a paste of 7. Testing before deleting keeps the selection when the paste is refused.
    if (f->length + n - f->selection_length > FIELD_MAX) {
        full_tone();
        return;
    }
    if (f->selection_length > 0) delete_selection(f);
    // insert leaves the cursor alone, so it stays in front of the pasted text.
    insert(f, f->cursor, field_clipboard.text, n);
    drop_selection(f);
    draw_field(f);
}

void edit_clear(EditField* f) {
    if (!f) return;
    f->text[0] = 0;
    f->length = 0;
    f->cursor = f->first_shown = 0;
    drop_selection(f);
    draw_field(f);
}

void edit_undo(EditField* f) {
    if (!f) return;
    const size_t n = strlen(field_clipboard.undo);
    // The undo copy is not exchanged with the current text, so a second undo brings back the same
    // text. remember_undo limits it to FIELD_MAX, which fits the field.
    memcpy(f->text, field_clipboard.undo, n + 1);
    f->length = int16_t(n);
    f->cursor = f->first_shown = 0;
    drop_selection(f);
    draw_field(f);
}

void remember_undo(const char* text) {
    const size_t n = text ? std::min(strlen(text), size_t(FIELD_MAX)) : 0;
    memcpy(field_clipboard.undo, text ? text : "", n);
    field_clipboard.undo[n] = 0;
}

bool clipboard_filled() {
    return field_clipboard.text[0] != 0;
}
bool undo_filled() {
    return field_clipboard.undo[0] != 0;
}

Event edit_mouse(const Event* event, EditField* f) {
    Event ev = event ? *event : Event{};
    if (!f) return ev;
    // The loop ends when the mouse falls silent this long: the button's
    // release was lost, or the driver went away.
    constexpr int SILENCE_MS = 500;
    drop_selection(f);
    f->anchor = int16_t(position_at(f, ev.row, ev.column));
    // A press beyond the text sets no anchor, so a drag from there moves the cursor without
    // selecting through update_selection.
    if (f->anchor > f->length) f->anchor = -1;
    mouse_hide();
    draw_selection(f);
    mouse_show();
    const int w = f->area_cols;
    while (ev.kind == EVENT_PRESS || ev.kind == EVENT_HELD || ev.kind == EVENT_NONE) {
        const bool on_rows = ev.row >= f->area_row && ev.row < f->area_row + f->area_rows;
        if ((ev.kind == EVENT_PRESS || ev.kind == EVENT_HELD) && on_rows) {
            if (ev.column >= f->area_col - 1 && ev.column <= f->area_col + w) {
                const int p = position_at(f, ev.row, ev.column);
                if (p <= f->length) {
                    const int16_t start = f->selection_start, length = f->selection_length;
                    update_selection(f, p);
                    // Redraws only on a change; a button held still would otherwise repaint the
                    // area at each report.
                    if (start != f->selection_start || length != f->selection_length) {
                        mouse_hide();
                        draw_selection(f);
                        mouse_show();
                    }
                }
            } else if (ev.column > f->area_col + w && f->cursor < f->length) {
                // Dragging past the right side puts the cursor in the last cell shown, then a
                // made-up Shift+Right scrolls one character and extends the selection. Further
                // held reports repeat this. The left side works the same way from the first cell.
                f->cursor = int16_t(std::min(f->first_shown + f->capacity - 1, int(f->length)));
                const Event right{EVENT_KEY, 0, 0, 0, SCAN_RIGHT, MOD_SHIFT, 0};
                edit_key(&right, f);
            } else if (ev.column < f->area_col - 1 && f->first_shown > 0) {
                f->cursor = f->first_shown;
                const Event left{EVENT_KEY, 0, 0, 0, SCAN_LEFT, MOD_SHIFT, 0};
                edit_key(&left, f);
            }
        }
        // Releases are asked for because a release is the normal end of the loop. After a silence
        // ev has been reset, so the caller gets EVENT_NONE; a key that ends the drag is returned
        // unhandled.
        if (!wait_event(&ev, true, SILENCE_MS)) break;
    }
    place_cursor(f);
    return ev;
}
