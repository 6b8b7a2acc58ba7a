/*
 * Opens, nests, covers and removes windows and checks that the screen ends up cell for cell as it
 * should. Opening a window saves what it and its shadow will cover and adds a frame to
 * frame_stack; removing it puts back the cells, the cursor position and the cursor shape.
 * frame_stack also holds the text position that wrap_text and write_line start from and move down.
 * Many tests take a snapshot, act, and compare, so a single wrong cell fails them. WindowGeometry
 * starts with the column, while draw_box, open_frame and the cell functions take the row first.
 */
#include <unistd.h>

#include <cstring>
#include <vector>

#include "screen/frame.h"
#include "screen/scheme.h"
#include "screen/text.h"
#include "screen_fixture.h"

namespace {

// Every cell different, so that any cell restored wrongly shows.
void fill_pattern() {
    for (int i = 0; i < SCREEN_CELLS; ++i)
        video_cells[i] = uint16_t(((i * 7) & 0x7F) << 8 | (i * 13 & 0xFF));
}

std::vector<uint16_t> snapshot() {
    return std::vector<uint16_t>(video_cells, video_cells + SCREEN_CELLS);
}

uint8_t attr_at(int row, int col) {
    return uint8_t(cell_at(row, col) >> 8);
}
uint8_t char_at(int row, int col) {
    return uint8_t(cell_at(row, col) & 0xFF);
}

struct Geometry {
    const char* name;
    WindowGeometry g;
};
// Each geometry is column, row, width, height, border style, inner attribute and border attribute.
// The bottom right corner one ends exactly at row 25 and column 80 (22 + 4 - 1 and 70 + 11 - 1),
// which leaves its shadow off the screen; others start or end outside it.
const Geometry GEOMETRIES[] = {
    {"middle", {20, 5, 30, 10, 2, 0x1E, 0x1F}},
    {"right edge", {75, 3, 6, 4, 3, 0x1E, 0x1F}},
    {"bottom right corner", {70, 22, 11, 4, 4, 0x1E, 0x1F}},
    {"beyond the screen", {78, 24, 20, 10, 1, 0x1E, 0x1F}},
    {"no border", {1, 1, 80, 25, 0, 0x30, 0x30}},
    {"negative corner", {-5, -3, 10, 6, 2, 0x1E, 0x1F}},
    {"far larger than the screen", {-30000, -30000, 32000, 32000, 3, 0x1E, 0x1F}},
};

class WindowTest : public ScreenTest, public ::testing::WithParamInterface<bool> {
  protected:
    // Replaces the SetUp of ScreenTest, so this class opens the screen itself, in the mode the
    // parameter gives: true is monochrome.
    void SetUp() override { open_screen(GetParam()); }
};

} // namespace

TEST_P(WindowTest, ScreenUnderAWindowIsRestoredExactly) {
    const bool mono = GetParam();
    for (const Geometry& c : GEOMETRIES) {
        fill_pattern();
        const auto before = snapshot();
        ASSERT_EQ(create_window(nullptr, &c.g, nullptr, nullptr, WINDOW_PLAIN), 1) << c.name;
        ASSERT_EQ(remove_window(), 1) << c.name;
        EXPECT_EQ(snapshot(), before) << c.name;
    }
    // Nested, removed in reverse order.
    fill_pattern();
    const auto before = snapshot();
    for (const Geometry& c : GEOMETRIES)
        ASSERT_EQ(create_window(nullptr, &c.g, nullptr, "T", 0), 1);
    // remove_window returns 0 once no window is left, which ends the loop.
    while (remove_window()) {
    }
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(frame_stack.count, 0);
    (void)mono;
}

TEST_P(WindowTest, ShadowOnlyInColourAndItKeepsTheCharacters) {
    const bool mono = GetParam();
    fill_pattern();
    const auto before = snapshot();
    const WindowGeometry g{20, 5, 30, 10, 2, 0x1E, 0x1F};
    ASSERT_EQ(create_window(nullptr, &g, nullptr, nullptr, 0), 1);
    // Right strip: columns 50 and 51, rows 6 to 14; bottom strip: row 15,
    // columns 22 to 51.
    for (int r = 5; r <= 15; ++r)
        for (int c = 20; c <= 52; ++c) {
            // The frame fills rows 5 to 14 and columns 20 to 49. The loops run on to row 15 and
            // column 52, one column past the shadow, so cells just beside the shadow are checked
            // as unchanged too.
            const bool in_frame = r <= 14 && c <= 49;
            const bool in_shadow = !in_frame && ((c >= 50 && c <= 51 && r >= 6 && r <= 14) ||
                                                 (r == 15 && c >= 22 && c <= 51));
            if (in_frame) continue;
            const uint16_t was = before[(r - 1) * 80 + c - 1];
            EXPECT_EQ(char_at(r, c), uint8_t(was & 0xFF)) << r << "," << c;
            const uint8_t expected = in_shadow && !mono ? scheme.shadow_attr : uint8_t(was >> 8);
            EXPECT_EQ(attr_at(r, c), expected) << r << "," << c;
        }
    // The box itself.
    EXPECT_EQ(char_at(5, 20), 0xDA);
    EXPECT_EQ(char_at(5, 49), 0xBF);
    EXPECT_EQ(char_at(14, 20), 0xC0);
    EXPECT_EQ(char_at(14, 49), 0xD9);
    EXPECT_EQ(char_at(5, 30), 0xC4);
    EXPECT_EQ(char_at(9, 20), 0xB3);
    EXPECT_EQ(attr_at(5, 20), 0x1F);
    EXPECT_EQ(cell_at(9, 30), uint16_t(0x1E20));
    EXPECT_EQ(frame_stack.text_row, 6);
    EXPECT_EQ(frame_stack.text_col, 21);
    screen_flush();
    EXPECT_EQ(headless_monochrome(), mono);
    EXPECT_EQ(headless_char(5, 20), 0xDA);
}

// The returned word becomes part of the test's name, so it must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(ColourAndMono, WindowTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "mono" : "colour"; });

TEST_F(ScreenTest, SchemeFollowsTheDisplayAndTheOption) {
    EXPECT_EQ(scheme.desktop_attr, 0x70);
    EXPECT_EQ(cell_at(12, 40), uint16_t(0x7020));
    screen_shutdown();
    headless_reset();
    // The option passed below stays false, so the monochrome scheme comes from the display alone.
    // The display has to be set before init_screen, which chooses the scheme.
    headless_set_colour(false);
    ASSERT_TRUE(init_screen(false));
    EXPECT_EQ(scheme.desktop_attr, 0x07);
    EXPECT_EQ(scheme.normal_cursor, 0x000D);
}

TEST_F(ScreenTest, CursorPerWindowKind) {
    const WindowGeometry g{10, 5, 20, 6, 2, 0x1E, 0x1F};
    set_cursor(3, 4);
    const uint16_t start_shape = current_cursor_shape;
    const struct {
        int kind;
        int visibility;
    } kinds[] = {{WINDOW_PLAIN, CURSOR_HIDDEN},
                 {WINDOW_EDITING, CURSOR_NORMAL},
                 {WINDOW_CONFIRM, CURSOR_HIDDEN},
                 {WINDOW_GUEST, CURSOR_HIDDEN}};
    for (const auto& k : kinds) {
        ASSERT_EQ(create_window(nullptr, &g, nullptr, nullptr, k.kind), 1);
        EXPECT_EQ(headless_cursor_visibility(), k.visibility) << k.kind;
        // Moved while the window is open, so that the checks after removal show the position
        // restored and not merely untouched.
        set_cursor(7, 12);
        ASSERT_EQ(remove_window(), 1);
        EXPECT_EQ(cursor_row(), 3);
        EXPECT_EQ(cursor_column(), 4);
        EXPECT_EQ(current_cursor_shape, start_shape);
        EXPECT_EQ(headless_cursor_visibility(), CURSOR_HIDDEN);
    }
    // Nested: removing the inner window gives back the outer one's shape.
    ASSERT_EQ(create_window(nullptr, &g, nullptr, nullptr, WINDOW_EDITING), 1);
    ASSERT_EQ(create_window(nullptr, &g, nullptr, nullptr, WINDOW_PLAIN), 1);
    EXPECT_EQ(headless_cursor_visibility(), CURSOR_HIDDEN);
    ASSERT_EQ(remove_window(), 1);
    EXPECT_EQ(headless_cursor_visibility(), CURSOR_NORMAL);
    ASSERT_EQ(remove_window(), 1);
    EXPECT_EQ(remove_window(), 0);
}

TEST_F(ScreenTest, FullFrameStackRefusesAWindow) {
    const WindowGeometry g{10, 5, 20, 6, 2, 0x1E, 0x1F};
    for (int i = 0; i < MAX_FRAMES; ++i)
        ASSERT_EQ(create_window(nullptr, &g, nullptr, nullptr, 0), 1) << i;
    // Taken with the stack full: a refused window must change neither a cell nor the counts.
    const auto before = snapshot();
    EXPECT_EQ(create_window(nullptr, &g, nullptr, nullptr, 0), 0);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(frame_stack.count, MAX_FRAMES);
    EXPECT_EQ(window_count(), MAX_FRAMES);
}

TEST_F(ScreenTest, MisusedFrameStackEndsTheProgram) {
    // open_frame ends the process where create_window would return 0. The statement runs in a
    // child process whose error output is matched, and dup2 sends standard output there as well.
    // The loop opens one frame more than MAX_FRAMES, and the expected message ties that limit to
    // 30.
    EXPECT_EXIT(
        {
            dup2(2, 1);
            for (int i = 0; i <= MAX_FRAMES; ++i)
                open_frame(2, 2, 5, 5, 0x1E, 0x1F, 2);
        },
        ::testing::ExitedWithCode(10), "Maximum Window count of \\[30\\] EXCEEDED !");
    EXPECT_EXIT(
        {
            dup2(2, 1);
            close_frame();
        },
        ::testing::ExitedWithCode(11), "FATAL ERROR - No Window To Remove !");
}

TEST_F(ScreenTest, TitleIsCentredOverTheBorder) {
    const WindowGeometry g{11, 5, 20, 6, 3, 0x1E, 0x1F};
    ASSERT_EQ(create_window(nullptr, &g, nullptr, "Title", 0), 1);
    // Columns 11 to 30: "Title" starts at (11 + 30 - 5 - 1) / 2 + 1 = 18.
    EXPECT_EQ(char_at(5, 17), 0xCD);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(char_at(5, 18 + i), uint8_t("Title"[i]));
    EXPECT_EQ(char_at(5, 23), 0xCD);
    EXPECT_EQ(attr_at(5, 18), 0x1F);
    // A title wider than the frame is cut to the frame.
    const std::string wide(200, 'W');
    // The window's bottom border is row 5 + 6 - 1 = 10, columns 11 to 30. The W's fill exactly
    // those, and the cells on either side stay blank.
    frame_title(TITLE_BOTTOM, wide.c_str(), -1);
    EXPECT_EQ(char_at(10, 10), ' ');
    EXPECT_EQ(char_at(10, 11), 'W');
    EXPECT_EQ(char_at(10, 30), 'W');
    EXPECT_EQ(char_at(10, 31), ' ');
    fill_pattern();
    const auto before = snapshot();
    ASSERT_EQ(create_window(nullptr, &g, nullptr, wide.c_str(), 0), 1);
    ASSERT_EQ(remove_window(), 1);
    EXPECT_EQ(snapshot(), before);
}

namespace {

int handled = 0;
void* handled_context = nullptr;
void count_handler(Event*, void* context) {
    ++handled;
    handled_context = context;
}
int notices_closed = 0, viewers_closed = 0;

} // namespace

TEST_F(ScreenTest, EventsGoToTheTopWindowOnly) {
    const WindowGeometry g{10, 5, 20, 6, 2, 0x1E, 0x1F};
    int below = 0, above = 0;
    handled = 0;
    close_notice_install([] { ++notices_closed; });
    // Reset after installing, so the count begins here. Two openings and two deliveries follow,
    // which matches the 4 expected below.
    notices_closed = 0;
    ASSERT_EQ(create_window(count_handler, &g, &below, nullptr, WINDOW_EDITING), 1);
    Event e{};
    EXPECT_EQ(deliver_event(&e), 1);
    EXPECT_EQ(handled_context, &below);
    ASSERT_EQ(create_window(nullptr, &g, &above, nullptr, WINDOW_PLAIN), 1);
    // The top window has no handler. The event is dropped with a 0 and does not fall through to
    // the window below, whose count stays at 1.
    EXPECT_EQ(deliver_event(&e), 0);
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(top_window_context(), &above);
    EXPECT_TRUE(top_window_kind_is(WINDOW_PLAIN));
    EXPECT_FALSE(top_window_kind_is(WINDOW_EDITING));
    EXPECT_EQ(notices_closed, 4);

    std::vector<void*> contexts;
    ASSERT_EQ(create_window(nullptr, &g, nullptr, nullptr, WINDOW_EDITING), 1);
    ASSERT_EQ(create_window(count_handler, &g, &above, nullptr, WINDOW_EDITING), 1);
    collect_contexts(&contexts, WINDOW_EDITING);
    // From the top down. The editing window without a context is left out, and so is the plain
    // one, whose context is &above as well and would otherwise make it appear twice.
    EXPECT_EQ(contexts, (std::vector<void*>{&above, &below}));
    send_to_top_window(&e);
    EXPECT_EQ(handled, 2);
    close_notice_install(nullptr);
}

TEST_F(ScreenTest, CloseAllWindowsRestoresTheScreen) {
    fill_pattern();
    const auto before = snapshot();
    const WindowGeometry g{10, 5, 20, 6, 2, 0x1E, 0x1F};
    viewers_closed = 0;
    close_viewers_install([] { ++viewers_closed; });
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(create_window(nullptr, &g, nullptr, nullptr, 0), 1);
    close_all_windows();
    // Once for the whole closing, not once per window.
    EXPECT_EQ(viewers_closed, 1);
    EXPECT_EQ(frame_stack.count, 0);
    EXPECT_EQ(top_window(), nullptr);
    EXPECT_EQ(snapshot(), before);
    ASSERT_EQ(create_window(nullptr, &g, nullptr, nullptr, 0), 1);
    close_viewers_install(nullptr);
}

TEST_F(ScreenTest, BorderStyles) {
    const struct {
        int style;
        uint8_t tl, top, tr, side, bl, bottom, br;
    } styles[] = {
        {1, ' ', ' ', ' ', ' ', ' ', ' ', ' '},
        {2, 0xDA, 0xC4, 0xBF, 0xB3, 0xC0, 0xC4, 0xD9},
        {3, 0xC9, 0xCD, 0xBB, 0xBA, 0xC8, 0xCD, 0xBC},
        {4, 0xD5, 0xCD, 0xB8, 0xB3, 0xD4, 0xCD, 0xBE},
        {5, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB},
        {6, 0xDB, 0xDF, 0xDB, 0xDB, 0xDB, 0xDC, 0xDB},
        {7, 0xDE, 0xDF, 0xDD, 0xDE, 0xDE, 0xDC, 0xDD},
        {8, 0xB0, 0xB0, 0xB0, 0xB0, 0xB0, 0xB0, 0xB0},
        {9, 0xB1, 0xB1, 0xB1, 0xB1, 0xB1, 0xB1, 0xB1},
        {10, 0xB2, 0xB2, 0xB2, 0xB2, 0xB2, 0xB2, 0xB2},
    };
    for (const auto& s : styles) {
        draw_box(3, 3, 5, 8, 0x1E, 0x1F, s.style);
        EXPECT_EQ(char_at(3, 3), s.tl) << s.style;
        EXPECT_EQ(char_at(3, 5), s.top) << s.style;
        EXPECT_EQ(char_at(3, 10), s.tr) << s.style;
        EXPECT_EQ(char_at(5, 3), s.side) << s.style;
        EXPECT_EQ(char_at(7, 3), s.bl) << s.style;
        EXPECT_EQ(char_at(7, 6), s.bottom) << s.style;
        EXPECT_EQ(char_at(7, 10), s.br) << s.style;
        EXPECT_EQ(cell_at(5, 6), uint16_t(0x1E20)) << s.style;
    }
    draw_box(3, 3, 5, 8, 0x1E, 0x1F, 0);
    EXPECT_EQ(cell_at(3, 3), uint16_t(0x1E20));
}

TEST_F(ScreenTest, ScrollRegion) {
    open_frame(2, 2, 6, 6, 0x1E, 0x1F, 2); // interior rows 3-6, columns 3-6
    auto put = [] {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                fill_cells(3 + r, 3 + c, 1, 1, 0x1E, 'a' + r * 4 + c);
    };
    auto row_text = [](int r) {
        std::string s;
        for (int c = 3; c <= 6; ++c)
            s += char(char_at(r, c));
        return s;
    };
    put();
    scroll_region(1, 4, SCROLL_UP, 1, 4);
    EXPECT_EQ(row_text(3), "efgh");
    EXPECT_EQ(row_text(6), "    ");
    put();
    // Rows and columns of the region count from 1 inside the frame, so rows 2 to 4 are screen rows
    // 4 to 6. Screen row 3 stays, row 4 is blanked and efgh moves to row 5.
    scroll_region(2, 4, SCROLL_DOWN, 1, 4);
    EXPECT_EQ(row_text(3), "abcd");
    EXPECT_EQ(row_text(4), "    ");
    EXPECT_EQ(row_text(5), "efgh");
    put();
    scroll_region(1, 1, SCROLL_LEFT, 1, 4);
    EXPECT_EQ(row_text(3), "bcd ");
    put();
    // From column 2 on: b and c move right, d falls off, and a lies outside the region.
    scroll_region(1, 1, SCROLL_RIGHT, 2, 4);
    EXPECT_EQ(row_text(3), "a bc");
    // Outside the interior nothing moves.
    EXPECT_EQ(char_at(2, 2), 0xDA);
    close_frame();
}

TEST_F(ScreenTest, WrapText) {
    const WindowGeometry g{10, 5, 20, 10, 2, 0x1E, 0x1F};
    ASSERT_EQ(create_window(nullptr, &g, nullptr, nullptr, 0), 1);
    // Lines of at most 17 characters, each breaking before a break character.
    wrap_text(0x1E, "The quick brown fox jumps over the lazy dog.", 20, false);
    auto line = [](int r) {
        std::string s;
        for (int c = 11; c <= 28; ++c)
            s += char(char_at(r, c));
        return s;
    };
    // Fifteen characters fit; adding the space and fox would make 19. The break comes before the
    // space, so the next line begins with it.
    EXPECT_EQ(line(6), "The quick brown   ");
    EXPECT_EQ(line(7), " fox jumps over   ");
    EXPECT_EQ(line(8), " the lazy dog.    ");
    EXPECT_EQ(frame_stack.text_row, 9);
    // No break character: cut at the limit; never more than five lines.
    frame_stack.text_row = 6;
    wrap_text(0x1E, std::string(200, 'x').c_str(), 20, false);
    // 200 characters would need 12 lines of 17. Five are written, rows 6 to 10, and the text row
    // moves on to 11.
    EXPECT_EQ(frame_stack.text_row, 11);
    EXPECT_EQ(line(10), "xxxxxxxxxxxxxxxxx ");
    // A path breaks at its slashes, and a dot inside a name is no break.
    fill_cells(6, 11, 5, 18, 0x1E, ' ');
    frame_stack.text_row = 6;
    wrap_text(0x1E, "Saved /home/ann/kb/car.kb. Done", 20, false);
    // The break before /kb leaves the first line at 15 characters, since with it the line would
    // have 18.
    EXPECT_EQ(line(6), "Saved /home/ann   ");
    EXPECT_EQ(line(7), "/kb/car.kb. Done  ");
    // Centred on column (20 - 2) / 2 + 11 = 20.
    frame_stack.text_row = 6;
    wrap_text(0x2F, "ab", 20, true);
    EXPECT_EQ(char_at(6, 20), 'a');
    EXPECT_EQ(char_at(6, 21), 'b');
}

TEST_F(ScreenTest, WriteLine) {
    // length caps the characters shown and skip drops leading ones. A skip of -1 counts as 0, and
    // skipping the whole text still writes two blanks.
    const struct {
        const char* text;
        int length, skip;
        const char* shown;
    } cases[] = {
        {"abcdef", 10, 0, "abcdef"}, {"abcdef", 3, 0, "abc"},      {"abcdef", 10, 2, "cdef"},
        {"abcdef", 10, 6, "  "},     {"abcdef", 10, -1, "abcdef"},
    };
    for (const auto& c : cases) {
        fill_cells(1, 1, 1, 80, 0x07, '.');
        frame_stack.text_row = 1;
        frame_stack.text_col = 1;
        write_line(0x07, c.text, c.length, c.skip);
        EXPECT_EQ(frame_stack.text_row, 2);
        std::string got;
        for (int col = 1; col <= 80 && char_at(1, col) != '.'; ++col)
            got += char(char_at(1, col));
        EXPECT_EQ(got, c.shown) << c.text << " " << c.length << " " << c.skip;
    }
}

namespace {

// Only the addresses of these serve, as contexts that tell the windows apart for find_window.
char ctx_a, ctx_b, ctx_c;
// A covers columns 5 to 34 and rows 3 to 12, B columns 15 to 44 and rows 6 to 15, C columns 25 to
// 54 and rows 9 to 18. B thus lies partly over A, and C partly over both.
const WindowGeometry A{5, 3, 30, 10, 2, 0x1E, 0x1F};
const WindowGeometry B{15, 6, 30, 10, 3, 0x2E, 0x2F};
const WindowGeometry C{25, 9, 30, 10, 4, 0x4E, 0x4F};

// The screen with the three windows opened in turn, each one's interior
// marked so that a wrong restore shows.
void open_three(bool with_b) {
    // A failed ASSERT here leaves this helper alone, and the calling test goes on.
    ASSERT_TRUE(create_window(nullptr, &A, &ctx_a, " A ", WINDOW_PLAIN));
    fill_cells(5, 7, 3, 20, 0x1E, 'a');
    if (with_b) {
        ASSERT_TRUE(create_window(nullptr, &B, &ctx_b, " B ", WINDOW_EDITING));
        fill_cells(8, 17, 3, 20, 0x2E, 'b');
    }
    ASSERT_TRUE(create_window(nullptr, &C, &ctx_c, " C ", WINDOW_PLAIN));
    fill_cells(11, 27, 3, 20, 0x4E, 'c');
}

} // namespace

// For each of the three, in colour (shadows) and monochrome.
TEST_F(ScreenTest, AWindowRemovedFromUnderOthersLeavesTheScreenAsIfItNeverWas) {
    for (bool mono : {false, true}) {
        open_screen(mono);
        fill_pattern();
        const auto empty = snapshot();
        // A and C without B give the picture that removing B later has to produce.
        open_three(false);
        const auto without_b = snapshot();
        close_all_windows();
        ASSERT_EQ(snapshot(), empty);

        open_three(true);
        // B lies between A and C, so the cells C saved when it opened include parts of B and have
        // to be corrected along with the screen.
        ASSERT_EQ(remove_window_of(find_window(&ctx_b)), 1);
        EXPECT_EQ(snapshot(), without_b) << (mono ? "mono" : "colour");
        EXPECT_EQ(window_count(), 2);
        EXPECT_EQ(frame_stack.count, 2);
        // C now restores what A showed when B was made, and the cursor
        // shape in force before B.
        ASSERT_EQ(remove_window(), 1);
        EXPECT_EQ(headless_cursor_visibility(), CURSOR_HIDDEN);
        ASSERT_EQ(remove_window(), 1);
        EXPECT_EQ(snapshot(), empty);
        EXPECT_EQ(remove_window_of(find_window(&ctx_b)), 0);
    }
}

TEST_F(ScreenTest, AWindowUnderOthersIsDrawnWhereItShows) {
    fill_pattern();
    const auto empty = snapshot();
    ASSERT_TRUE(create_window(nullptr, &A, &ctx_a, nullptr, WINDOW_PLAIN));
    const Window* a = find_window(&ctx_a);
    ASSERT_TRUE(create_window(nullptr, &B, &ctx_b, nullptr, WINDOW_PLAIN));
    // Row 7 of A: columns 6-14 show, 15 on lie under B. Under B's shadow
    // (row 16, columns 17-46) the character shows in the shadow's colour.
    window_write(a, 7, 6, 0x1E, "0123456789ABCDEFGHIJ", 20);
    EXPECT_EQ(char_at(7, 6), '0');
    EXPECT_EQ(char_at(7, 14), '8');
    EXPECT_EQ(char_at(7, 15), 0xBA) << "B's border";
    ASSERT_TRUE(create_window(nullptr, &C, &ctx_c, nullptr, WINDOW_PLAIN));
    // Row 12 is A's last row. Columns 6 to 34 are filled, of which 6 to 14 show; the rest lies
    // under B, and from column 25 under C too.
    window_fill(a, 12, 6, 29, 0x1E, 'z');
    EXPECT_EQ(char_at(12, 14), 'z');
    // Nothing is written outside the window's own frame.
    const auto inside = snapshot();
    // Row 17 is below B, which ends at row 15, and row 2 is above A, which starts at row 3.
    window_fill(find_window(&ctx_b), 17, 16, 30, 0x2E, 'y');
    window_write(a, 2, 1, 0x1E, "outside", 7);
    EXPECT_EQ(snapshot(), inside);
    remove_window();
    remove_window();
    // With the windows above gone, A shows everything written to it.
    EXPECT_EQ(char_at(7, 20), 'E');
    // This cell lay under both B and C. The write had to reach the cells B puts back, since C puts
    // back those of B.
    EXPECT_EQ(char_at(12, 30), 'z');
    EXPECT_EQ(attr_at(12, 30), 0x1E);
    remove_window();
    EXPECT_EQ(snapshot(), empty);
}
