/*
 * Drives the edit field, with one row or two, by keys, clipboard calls and mouse drags, largely
 * from tables. A table row gives the text and the first shown position; setup loads them into the
 * shared field f, the steps are applied, and cursor, scroll position and selection are compared.
 * Positions count from 0 within the text, while rows and columns are screen cells counted from 1.
 * A selection may be empty, and then its start is not compared.
 */
#include "screen/field.h"

#include <string>
#include <vector>

#include "screen/scheme.h"
#include "screen_fixture.h"

namespace {

Event key(int character, int scan = 0, int modifier = 0) {
    Event e{};
    e.kind = EVENT_KEY;
    e.character = int16_t(character);
    e.scan = int16_t(scan);
    e.modifier = int16_t(modifier);
    return e;
}
Event k(int scan) {
    return key(0, scan);
}
Event shift(int scan) {
    return key(0, scan, MOD_SHIFT);
}
std::vector<Event> typed(const std::string& s) {
    std::vector<Event> v;
    for (char c : s)
        v.push_back(key(c, 0));
    return v;
}
// Joins two key sequences. The table needs it to mix cursor keys with typed text, and since a
// braced list cannot itself stand before a +, the left side there is an explicit vector.
std::vector<Event> operator+(std::vector<Event> a, const std::vector<Event>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Must stay above CASES: objects of one file are initialised in order of definition, and the table
// copies this string while it is built. It is twice as long as a ten-column field is wide, so
// reaching its end means scrolling.
const std::string ALPHABET = "abcdefghijklmnopqrst"; // 20 characters

// first is the text position in the top left cell. With 10 columns the last visible cursor place
// is first + 9, so End in 20 characters needs first = 11.
struct Case {
    const char* name;
    int rows, cols;
    std::string text;
    int cursor, first;
    std::vector<Event> keys;
    std::string want_text;
    // A forward selection begins at the anchor and stops before the cursor. A backward one begins
    // after the cursor and includes the anchor's character: Shift+Home from 4 gives start 1 and
    // length 4. One more Shift+Left at position 0 takes in character 0 as well.
    int want_cursor, want_first, want_sel_start, want_sel_length;
};

// Typing 12 characters into 10 cells leaves first at 12 - 9 = 3. Once the text is scrolled, typing
// and backspace move first along with the cursor, which so keeps its cell: typing at 12 with first
// 10 gives 13 and 11, and backspace at 10 with first 5 gives 9 and 4. In two rows of 5, Down adds
// 5 to the cursor, and where that leaves the area first goes up by 5 too.
const std::vector<Case> CASES = {
    {"type into an empty field", 1, 10, "", 0, 0, typed("abc"), "abc", 3, 0, 0, 0},
    {"typing past the area scrolls", 1, 10, "", 0, 0, typed("abcdefghijkl"), "abcdefghijkl", 12, 3,
     0, 0},
    {"typing into a scrolled text keeps the cursor's cell", 1, 10, ALPHABET, 12, 10, typed("Z"),
     "abcdefghijklZmnopqrst", 13, 11, 0, 0},
    {"home", 1, 10, ALPHABET, 15, 6, {k(SCAN_HOME)}, ALPHABET, 0, 0, 0, 0},
    {"end", 1, 10, ALPHABET, 0, 0, {k(SCAN_END)}, ALPHABET, 20, 11, 0, 0},
    {"end of a short text", 1, 10, "abc", 0, 0, {k(SCAN_END)}, "abc", 3, 0, 0, 0},
    {"left at the first shown position scrolls",
     1,
     10,
     ALPHABET,
     5,
     5,
     {k(SCAN_LEFT)},
     ALPHABET,
     4,
     4,
     0,
     0},
    {"left at 0 does nothing", 1, 10, "abc", 0, 0, {k(SCAN_LEFT)}, "abc", 0, 0, 0, 0},
    {"right at the last shown position scrolls",
     1,
     10,
     ALPHABET,
     9,
     0,
     {k(SCAN_RIGHT)},
     ALPHABET,
     10,
     1,
     0,
     0},
    {"right at the end does nothing", 1, 10, "abc", 3, 0, {k(SCAN_RIGHT)}, "abc", 3, 0, 0, 0},
    {"del", 1, 10, "abcdef", 2, 0, {k(SCAN_DELETE)}, "abdef", 2, 0, 0, 0},
    {"del at the end", 1, 10, "abc", 3, 0, {k(SCAN_DELETE)}, "abc", 3, 0, 0, 0},
    {"del deletes exactly the selection",
     1,
     10,
     "abcdef",
     2,
     0,
     {shift(SCAN_RIGHT), shift(SCAN_RIGHT), k(SCAN_DELETE)},
     "abef",
     2,
     0,
     0,
     0},
    {"del in a long text scrolls with the cursor",
     1,
     10,
     ALPHABET,
     10,
     5,
     {k(SCAN_DELETE)},
     "abcdefghijlmnopqrst",
     10,
     5,
     0,
     0},
    {"backspace", 1, 10, "abc", 3, 0, {key(8, 14)}, "ab", 2, 0, 0, 0},
    {"backspace as 127 is never inserted", 1, 10, "abc", 3, 0, {key(127, 14)}, "ab", 2, 0, 0, 0},
    {"backspace at 0", 1, 10, "abc", 0, 0, {key(8, 14)}, "abc", 0, 0, 0, 0},
    {"backspace ignores the selection",
     1,
     10,
     "abcdef",
     3,
     0,
     {shift(SCAN_RIGHT), key(8, 14)},
     "abcef",
     3,
     0,
     0,
     0},
    {"backspace in a long text scrolls",
     1,
     10,
     ALPHABET,
     10,
     5,
     {key(8, 14)},
     "abcdefghikl"
     "mnopqrst",
     9,
     4,
     0,
     0},
    {"shift+right selects the character left behind",
     1,
     10,
     "abcdefgh",
     5,
     0,
     {shift(SCAN_RIGHT)},
     "abcdefgh",
     6,
     0,
     5,
     1},
    {"shift+left selects the anchor's character",
     1,
     10,
     "abcdefgh",
     5,
     0,
     {shift(SCAN_LEFT)},
     "abcdefgh",
     4,
     0,
     5,
     1},
    {"selection shrinks back",
     1,
     10,
     "abcdefgh",
     5,
     0,
     {shift(SCAN_RIGHT), shift(SCAN_RIGHT), shift(SCAN_LEFT)},
     "abcdefgh",
     6,
     0,
     5,
     1},
    {"selection back past the anchor empties",
     1,
     10,
     "abcdefgh",
     5,
     0,
     {shift(SCAN_RIGHT), shift(SCAN_LEFT)},
     "abcdefgh",
     5,
     0,
     0,
     0},
    {"shift+end", 1, 10, "abcdef", 2, 0, {shift(SCAN_END)}, "abcdef", 6, 0, 2, 4},
    {"shift+home", 1, 10, "abcdef", 4, 0, {shift(SCAN_HOME)}, "abcdef", 0, 0, 1, 4},
    {"shift+left twice from 1 reaches 0",
     1,
     10,
     "abcdef",
     2,
     0,
     {shift(SCAN_LEFT), shift(SCAN_LEFT), shift(SCAN_LEFT)},
     "abcdef",
     0,
     0,
     0,
     3},
    {"a plain cursor key drops the selection",
     1,
     10,
     "abcdef",
     2,
     0,
     {shift(SCAN_RIGHT), k(SCAN_RIGHT)},
     "abcdef",
     4,
     0,
     0,
     0},
    {"typing replaces the selection", 1, 10, "abcdef", 1, 0,
     std::vector<Event>{shift(SCAN_RIGHT), shift(SCAN_RIGHT)} + typed("X"), "aXdef", 2, 0, 0, 0},
    {"single row ignores up and down",
     1,
     10,
     "abcdef",
     3,
     0,
     {k(SCAN_UP), k(SCAN_DOWN), shift(SCAN_UP)},
     "abcdef",
     3,
     0,
     0,
     0},
    {"down in two rows", 2, 5, "abcdefghij", 2, 0, {k(SCAN_DOWN)}, "abcdefghij", 7, 0, 0, 0},
    {"up in two rows", 2, 5, "abcdefghij", 7, 0, {k(SCAN_UP)}, "abcdefghij", 2, 0, 0, 0},
    {"down scrolls a row", 2, 5, ALPHABET, 7, 0, {k(SCAN_DOWN)}, ALPHABET, 12, 5, 0, 0},
    {"up scrolls back", 2, 5, ALPHABET, 7, 5, {k(SCAN_UP)}, ALPHABET, 2, 0, 0, 0},
    {"shift+down selects a row",
     2,
     5,
     "abcdefghij",
     2,
     0,
     {shift(SCAN_DOWN)},
     "abcdefghij",
     7,
     0,
     2,
     5},
    {"shift+up to the start selects it",
     2,
     5,
     "abcdefghij",
     3,
     0,
     {shift(SCAN_UP)},
     "abcdefghij",
     0,
     0,
     0,
     4},
    {"enter and ctrl-letters change nothing",
     1,
     10,
     "abc",
     1,
     0,
     {key(13, 28), key(1, 30, MOD_CTRL), key(-126)},
     "abc",
     1,
     0,
     0,
     0},
    {"full field refuses a character", 1, 10, std::string(FIELD_MAX, 'q'), 0, 0, typed("x"),
     std::string(FIELD_MAX, 'q'), 0, 0, 0, 0},
};

class FieldTest : public ScreenTest {
  protected:
    EditField f;
    // Places the field at screen row 5, column 10, which the cell positions in the tests rely on.
    // Cursor and scroll position are written straight into the field after field_init.
    void setup(int rows, int cols, const std::string& text, int cursor = 0, int first = 0) {
        field_init(&f, 5, 10, rows, cols, text.c_str());
        f.cursor = int16_t(cursor);
        f.first_shown = int16_t(first);
    }
    std::string shown_row(int row, int cols) {
        std::string s;
        for (int c = 0; c < cols; ++c)
            s += char(cell_at(row, 10 + c) & 0xFF);
        return s;
    }
};

} // namespace

TEST_F(FieldTest, Keys) {
    for (const Case& c : CASES) {
        setup(c.rows, c.cols, c.text, c.cursor, c.first);
        for (const Event& e : c.keys)
            edit_key(&e, &f);
        EXPECT_EQ(std::string(f.text), c.want_text) << c.name;
        // The stored length is checked apart from the text, because the text is read here up to
        // its terminator and the two must agree.
        EXPECT_EQ(f.length, int(c.want_text.size())) << c.name;
        EXPECT_EQ(f.cursor, c.want_cursor) << c.name;
        EXPECT_EQ(f.first_shown, c.want_first) << c.name;
        EXPECT_EQ(f.selection_length, c.want_sel_length) << c.name;
        if (c.want_sel_length) {
            EXPECT_EQ(f.selection_start, c.want_sel_start) << c.name;
        }
    }
}

TEST_F(FieldTest, FullFieldSoundsTheFieldTone) {
    setup(1, 10, std::string(FIELD_MAX, 'q'));
    const Event e = key('x');
    edit_key(&e, &f);
    EXPECT_EQ(headless_bell_count(), 1);
}

TEST_F(FieldTest, DrawingShowsTheTextSelectionAndCursor) {
    setup(2, 5, "abcdefg", 1);
    // Two steps from 1 select positions 1 and 2, the cells in columns 11 and 12, and leave the
    // cursor at 3, column 13. The unused cells of the second row are blank but carry the field's
    // attribute.
    const Event s = shift(SCAN_RIGHT);
    edit_key(&s, &f);
    edit_key(&s, &f);
    EXPECT_EQ(shown_row(5, 5), "abcde");
    EXPECT_EQ(shown_row(6, 5), "fg   ");
    EXPECT_EQ(cell_at(5, 10) >> 8, scheme.bright_attr);
    EXPECT_EQ(cell_at(5, 11) >> 8, scheme.selection_attr);
    EXPECT_EQ(cell_at(5, 12) >> 8, scheme.selection_attr);
    EXPECT_EQ(cell_at(5, 13) >> 8, scheme.bright_attr);
    EXPECT_EQ(cell_at(6, 14) >> 8, scheme.bright_attr);
    EXPECT_EQ(cursor_row(), 5);
    EXPECT_EQ(cursor_column(), 13);
    // A cursor past the last shown cell leaves the hardware cursor alone.
    setup(1, 5, "abcdefg", 6, 0);
    // Moved away first, so that an unchanged row 1 shows place_cursor did nothing: position 6 lies
    // beyond the five cells.
    set_cursor(1, 1);
    place_cursor(&f);
    EXPECT_EQ(cursor_row(), 1);
}

TEST_F(FieldTest, ClipboardAndUndo) {
    const Event s = shift(SCAN_RIGHT);
    setup(1, 10, "hello world", 6);
    for (int i = 0; i < 5; ++i)
        edit_key(&s, &f);
    edit_copy(&f);
    EXPECT_STREQ(field_clipboard.text, "world");
    EXPECT_TRUE(clipboard_filled());
    // Cutting closes the gap and leaves the cursor at 6, where the selection began. The clipboard
    // is kept outside the field, so its text outlasts the next setup.
    edit_cut(&f);
    EXPECT_STREQ(f.text, "hello ");
    EXPECT_EQ(f.cursor, 6);
    EXPECT_EQ(f.selection_length, 0);

    // Into an empty field: the clipboard's text, the cursor at 0.
    setup(1, 10, "");
    edit_paste(&f);
    EXPECT_STREQ(f.text, "world");
    EXPECT_EQ(f.cursor, 0);

    // Over a selection.
    setup(1, 10, "abcdef", 1);
    edit_key(&s, &f);
    edit_key(&s, &f);
    edit_paste(&f);
    EXPECT_STREQ(f.text, "aworlddef");
    EXPECT_EQ(f.cursor, 1);

    // More than fits: the tone, nothing changes.
    setup(1, 10, std::string(FIELD_MAX - 2, 'q'));
    edit_paste(&f);
    EXPECT_EQ(f.length, FIELD_MAX - 2);
    EXPECT_EQ(headless_bell_count(), 1);

    // Copy without a selection empties the clipboard.
    setup(1, 10, "abc");
    edit_copy(&f);
    EXPECT_FALSE(clipboard_filled());

    remember_undo("before");
    EXPECT_TRUE(undo_filled());
    setup(1, 10, "after", 5, 0);
    edit_undo(&f);
    EXPECT_STREQ(f.text, "before");
    EXPECT_EQ(f.cursor, 0);
    edit_clear(&f);
    EXPECT_STREQ(f.text, "");
    EXPECT_EQ(f.length, 0);
}

namespace {

struct MouseStep {
    int kind, row, col;
};
// One drag. press is handed to edit_mouse directly, and then holds the events it will read while
// the button is down. The headless mouse reports a release once they are used up, which ends the
// drag.
struct MouseCase {
    const char* name;
    std::string text;
    int first;
    MouseStep press;
    std::vector<MouseStep> then;
    int want_cursor, want_first, want_sel_start, want_sel_length;
};

// The field lies at row 5, columns 10 to 19.
const std::vector<MouseCase> MOUSE_CASES = {
    {"drag within the field",
     ALPHABET,
     0,
     {EVENT_PRESS, 5, 12},
     {{EVENT_PRESS, 5, 15}},
     5,
     0,
     2,
     3},
    {"drag back before the anchor",
     ALPHABET,
     0,
     {EVENT_PRESS, 5, 15},
     {{EVENT_PRESS, 5, 12}},
     2,
     0,
     3,
     3},
    {"click without moving places the cursor", ALPHABET, 0, {EVENT_PRESS, 5, 12}, {}, 2, 0, 0, 0},
    {"held past the right edge scrolls while selecting",
     ALPHABET,
     0,
     {EVENT_PRESS, 5, 12},
     {{EVENT_HELD, 5, 25}, {EVENT_HELD, 5, 25}, {EVENT_HELD, 5, 25}},
     12,
     3,
     2,
     10},
    {"held past the left edge scrolls back",
     ALPHABET,
     5,
     {EVENT_PRESS, 5, 15},
     {{EVENT_HELD, 5, 2}, {EVENT_HELD, 5, 2}},
     3,
     3,
     4,
     7},
    {"one column left of the field selects to the start",
     ALPHABET,
     0,
     {EVENT_PRESS, 5, 14},
     {{EVENT_PRESS, 5, 9}},
     0,
     0,
     0,
     5},
    {"off the field's rows nothing changes",
     ALPHABET,
     0,
     {EVENT_PRESS, 5, 12},
     {{EVENT_PRESS, 8, 15}},
     2,
     0,
     0,
     0},
};

} // namespace

TEST_F(FieldTest, MouseSelection) {
    for (const MouseCase& c : MOUSE_CASES) {
        setup(1, 10, c.text, 0, c.first);
        // Queued before the call, because edit_mouse reads events itself until the drag is over.
        for (const MouseStep& s : c.then)
            headless_push_mouse(s.kind, s.row, s.col);
        Event press{};
        press.kind = int16_t(c.press.kind);
        press.row = int16_t(c.press.row);
        press.column = int16_t(c.press.col);
        const Event last = edit_mouse(&press, &f);
        EXPECT_EQ(last.kind, EVENT_RELEASE) << c.name;
        EXPECT_EQ(f.first_shown, c.want_first) << c.name;
        EXPECT_EQ(f.selection_length, c.want_sel_length) << c.name;
        if (c.want_sel_length) {
            EXPECT_EQ(f.selection_start, c.want_sel_start) << c.name;
        }
        EXPECT_EQ(f.cursor, c.want_cursor) << c.name;
        EXPECT_TRUE(headless_script_empty()) << c.name;
    }
}

TEST_F(FieldTest, MouseSelectionEndsOnAKeyOrSilence) {
    setup(1, 10, ALPHABET);
    headless_push_mouse(EVENT_PRESS, 5, 14);
    // The key breaks off the drag and is handed back as the last event, so the caller can still
    // act on it. Columns 12 and 14 are positions 2 and 4, hence a length of 2.
    headless_type("q");
    Event press{};
    press.kind = EVENT_PRESS;
    press.row = 5;
    press.column = 12;
    Event last = edit_mouse(&press, &f);
    EXPECT_EQ(last.kind, EVENT_KEY);
    EXPECT_EQ(last.character, 'q');
    EXPECT_EQ(f.selection_length, 2);

    // A driver that stops answering ends the loop after a short silence.
    headless_set_mouse(false);
    mouse_init();
    last = edit_mouse(&press, &f);
    EXPECT_EQ(last.kind, EVENT_NONE);
}
