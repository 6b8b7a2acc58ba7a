// Drawing a form: its fields, the scroll bar and the key bar. Everything
// is drawn into the form's own window, so that a viewer opened over the
// form (Why?, Info) is never painted over.
#include <algorithm>

#include "core/resource.h"
#include "screen/scheme.h"
#include "screen/video.h"
#include "screen/window.h"
#include "ui/form.h"
#include "ui/form_engine.h"
#include "ui/form_geometry.h"

namespace {

void put(const Window* w, int row, int col, int attr, uint8_t ch) {
    const char text[2] = {char(ch), 0};
    window_write(w, row, col, attr, text, 1);
}

void write(const Window* w, int row, int col, int attr, const std::string& text) {
    window_write(w, row, col, attr, text.c_str(), int(text.size()));
}

// The column where a text of this length starts when centred between left and right, both
// included. For 2, 77 and length 10, n is 68 and the start is 35, which leaves 33 cells on each
// side. The negative branch rounds down, where plain division would round towards zero.
int centred_start(int left, int right, int length) {
    const int n = left + right - length - 1;
    return (n >= 0 ? n / 2 : (n - 1) / 2) + 1;
}

// Lines of at most `width` characters, broken at blanks.
std::vector<std::string> wrap(const std::string& text, size_t width) {
    std::vector<std::string> lines;
    // With no width each piece would be empty and the loop below would never advance.
    if (width == 0) return lines;
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && text[at] == ' ')
            ++at;
        if (at >= text.size()) break;
        size_t n = std::min(width, text.size() - at);
        // The cut falls inside a word, so it moves back to the last blank. "red apple" at width 5
        // gives "red", then "apple". A word longer than the width has no such blank and is cut at
        // the width.
        if (at + n < text.size() && text[at + n] != ' ') {
            const size_t blank = text.rfind(' ', at + n);
            if (blank != std::string::npos && blank > at) n = blank - at;
        }
        lines.push_back(text.substr(at, n));
        at += n;
    }
    return lines;
}

bool in_area(int row) {
    return row >= FORM_FIRST_ROW && row <= FORM_LAST_ROW;
}

// Rows outside the form's area are skipped one by one, so a box that reaches below the last row is
// drawn without its bottom edge instead of over the key bar.
void draw_box_in(const Window* w, int top, int left, int height, int width, int inside, int frame) {
    if (height < 2 || width < 2) return;
    const int right = left + width - 1, bottom = top + height - 1;
    for (int r = top; r <= bottom; ++r) {
        if (!in_area(r)) continue;
        if (r == top || r == bottom) {
            put(w, r, left, frame, r == top ? 0xD5 : 0xD4);
            window_fill(w, r, left + 1, width - 2, frame, 0xCD);
            put(w, r, right, frame, r == top ? 0xB8 : 0xBE);
        } else {
            put(w, r, left, frame, 0xB3);
            window_fill(w, r, left + 1, width - 2, inside, ' ');
            put(w, r, right, frame, 0xB3);
        }
    }
}

void draw_field_at(const Form* form, const Window* w, int i) {
    const FormField& f = form->fields[size_t(i)];
    if (!f.shown) return;
    const int row = f.row - form->scroll;
    // A field is drawn only while its first row is in the area; field_under applies the same test
    // to clicks.
    if (!in_area(row)) return;
    const bool focused = i == form->current;
    // Cuts a tall field at the last row: height 5 at row 18 fills rows 18 to 20.
    const int rows = std::min(f.height, FORM_LAST_ROW - row + 1);
    // -1 means no fill: labels and value buttons without the focus keep the background that
    // redraw_form laid.
    int fill = -1;
    if (focused)
        fill = scheme.bright_attr;
    else if (f.type == FIELD_TEXT && f.number)
        fill = scheme.text_field_attr;
    else if (f.type == FIELD_CHOICE)
        fill = scheme.choice_attr;
    if (fill >= 0)
        for (int r = 0; r < rows; ++r)
            window_fill(w, row + r, f.column, f.width, fill, ' ');
    // The field being edited is drawn from the editor, since the values get the typed text only
    // when it is stored. Each cell holds the attribute in its high byte and the character in its
    // low byte.
    if (focused && form->editing) {
        uint16_t cells[SCREEN_CELLS];
        field_cells(&form->editor, cells);
        const EditField& e = form->editor;
        for (int r = 0; r < e.area_rows; ++r) {
            if (!in_area(e.area_row + r)) continue;
            for (int c = 0; c < e.area_cols; ++c) {
                const uint16_t cell = cells[r * e.area_cols + c];
                put(w, e.area_row + r, e.area_col + c, cell >> 8, uint8_t(cell & 0xFF));
            }
        }
        return;
    }
    // A value button's number does not make it a value: it shows its own text.
    const bool value = f.number && f.type != FIELD_BUTTON;
    const std::string text = value ? field_value(form, i) : f.text;
    if (text.empty() && f.layout != FIELD_LAYOUT_BOX) return;
    if (f.layout == FIELD_LAYOUT_BOX) {
        draw_box_in(w, row, f.column, f.height, f.width, scheme.menu_attr, scheme.menu_frame_attr);
        // centre and centre + 1 are the middle pair of columns. A box at column 10, 20 wide, gives
        // 19 and 20, so a line of 4 starts at 18 and ends at 21.
        const int centre = f.column + (f.width - 2) / 2;
        const std::vector<std::string> lines = wrap(text, size_t(std::max(f.width - 2, 0)));
        // Only inside the box, and only on the rows the form shows.
        for (size_t k = 0; k < lines.size() && int(k) < f.height - 2; ++k) {
            const int r = row + 1 + int(k);
            if (!in_area(r)) break;
            write(w, r, centred_start(centre, centre + 1, int(lines[k].size())), scheme.menu_attr,
                  lines[k]);
        }
        return;
    }
    int attr = scheme.label_attr;
    if (f.type == FIELD_TEXT) attr = focused ? scheme.bright_attr : scheme.text_value_attr;
    if (f.type == FIELD_CHOICE)
        attr = focused ? scheme.choice_focus_value_attr : scheme.choice_value_attr;
    // A choice value is turned into its readable text before the cut, because the stored form
    // carries control bytes and all the options.
    const std::string shown =
        (value ? choice_text(text) : text).substr(0, size_t(std::max(f.width, 0)));
    write(w, row, f.column, attr, shown);
}

// The thumb stands at the top of the track while the form shows its first
// line, at the bottom once it shows its last, and in proportion between.
int thumb_offset(const Form* form) {
    const int track = FORM_TRACK_LAST - FORM_TRACK_FIRST + 1;
    const int last = last_scroll(form);
    if (last <= 0 || form->scroll <= 0) return 0;
    if (form->scroll >= last) return track - 1;
    // Rounds to the nearest step and keeps both ends of the track for the first and last page. The
    // track has 15 rows, so scroll 10 of 40 gives 160 / 40 = 4, while scroll 1 gives 0 and is
    // raised to 1.
    return std::clamp((form->scroll * (track - 1) + last / 2) / last, 1, track - 2);
}

void draw_scroll_bar(Form* form, const Window* w) {
    const int col = FORM_SCROLL_COL;
    put(w, FORM_TOP, col - 1, scheme.form_frame_attr, 0xD1);
    for (int r = FORM_FIRST_ROW; r <= FORM_LAST_ROW; ++r)
        put(w, r, col - 1, scheme.viewer_frame_attr, 0xB3);
    put(w, FORM_FIRST_ROW, col, scheme.menu_attr, 24);
    put(w, FORM_LAST_ROW, col, scheme.menu_attr, 25);
    for (int r = FORM_TRACK_FIRST; r <= FORM_TRACK_LAST; ++r)
        put(w, r, col, scheme.desktop_attr, 0xB0);
    // Kept in the form because press() compares a click with the thumb as it was last drawn.
    form->thumb = thumb_offset(form);
    put(w, FORM_TRACK_FIRST + form->thumb, col, scheme.select_attr, 0xB2);
}

void draw_key_bar(const Form* form, const Window* w) {
    const int row = FORM_KEY_ROW;
    put(w, row - 1, FORM_LEFT, scheme.form_frame_attr, 0xC6);
    window_fill(w, row - 1, FORM_LEFT + 1, FORM_WIDTH - 2, scheme.form_frame_attr, 0xCD);
    put(w, row - 1, FORM_SCROLL_COL - 1, scheme.form_frame_attr, 0xCF);
    put(w, row - 1, FORM_LEFT + FORM_WIDTH - 1, scheme.form_frame_attr, 0xB5);
    window_fill(w, row, FORM_LEFT + 1, FORM_WIDTH - 2, scheme.menu_attr, ' ');
    // The legend goes first and the key labels over it, so that each key can show its own enabled
    // or disabled colour.
    write(w, row, FORM_LEFT + 1, form->legend_attr, form->legend);
    const bool framed = form->bar == BAR_MODIFY || form->bar == BAR_THREE_KEY;
    for (const FormKey& k : form->keys) {
        const int attr = !k.enabled ? scheme.key_disabled_attr
                         : framed   ? scheme.menu_frame_attr
                                    : scheme.menu_attr;
        write(w, k.row, k.column, attr, k.label);
    }
}

void draw_title(const Form* form, const Window* w) {
    if (form->bar_title.empty()) return;
    const int left = FORM_LEFT, right = FORM_LEFT + FORM_WIDTH - 1;
    // Clears the middle of the top border before the title is written, so that a longer title
    // drawn earlier leaves no ends standing beside a shorter one.
    const std::string erase(size_t(form->title_erase), char(0xCD));
    write(w, FORM_TOP, centred_start(left, right, int(erase.size())), scheme.form_frame_attr,
          erase);
    write(w, FORM_TOP, centred_start(left, right, int(form->bar_title.size())),
          scheme.form_frame_attr, form->bar_title);
}

} // namespace

// Does nothing for a null form or one without a window. The order counts: the background wipes the
// area, then the fields go on it, then the scroll bar, key bar and title. The whole form is drawn
// each time, whatever full_redraw says.
void redraw_form(Form* form) {
    const Window* w = form ? find_window(form) : nullptr;
    if (!w) return;
    put(w, FORM_TOP, FORM_LEFT, scheme.form_frame_attr, 15);
    for (int r = FORM_FIRST_ROW; r <= FORM_LAST_ROW; ++r)
        window_fill(w, r, FORM_LEFT + 1, FORM_AREA_WIDTH, scheme.form_attr, ' ');
    for (size_t i = 0; i < form->fields.size(); ++i)
        draw_field_at(form, w, int(i));
    draw_scroll_bar(form, w);
    draw_key_bar(form, w);
    draw_title(form, w);
    // The cursor stands in the field being edited, when the form is on top.
    if (form->editing && top_window() == w) place_cursor(&form->editor);
    form->full_redraw = false;
}
