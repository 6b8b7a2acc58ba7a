/*
 * Checks the cell primitives and the handing over of the terminal. The drawing calls change cells
 * in memory, which cell_at reads back; the headless terminal shows them after screen_flush. Rows
 * run from 1 to 25 and columns from 1 to 80, so column c is offset c - 1 in the strings row_chars
 * returns.
 */
#include <cstring>
#include <string>
#include <vector>

#include "platform/process.h"
#include "platform/services.h"
#include "screen_fixture.h"

namespace {

std::string row_chars(int row) {
    std::string s;
    for (int c = 1; c <= SCREEN_COLS; ++c)
        s += char(cell_at(row, c) & 0xFF);
    return s;
}

} // namespace

TEST_F(ScreenTest, PrimitivesClipToTheScreen) {
    fill_cells(1, 1, 25, 80, 0x07, '.');
    write_text(3, 75, 0x1E, "0123456789");
    EXPECT_EQ(row_chars(3).substr(74), "012345");
    EXPECT_EQ(row_chars(4), std::string(80, '.'));
    // Columns -2, -1 and 0 are off the screen, so a, b and c are lost and d lands in column 1.
    write_text(5, -2, 0x1E, "abcdef");
    EXPECT_EQ(row_chars(5).substr(0, 4), "def.");
    write_text(0, 1, 0x1E, "x");
    write_text(26, 1, 0x1E, "x");
    fill_cells(24, 78, 10, 10, 0x4F, '#');
    EXPECT_EQ(row_chars(25).substr(77), "###");
    EXPECT_EQ(row_chars(23), std::string(80, '.'));
    // 102 rows from -100 end at row 1, and likewise the columns, so the one visible cell is (1,
    // 1).
    fill_cells(-100, -100, 102, 102, 0x4F, '@');
    EXPECT_EQ(cell_at(1, 1), uint16_t(0x4F00 | '@'));
    EXPECT_EQ(cell_at(1, 2), uint16_t(0x0700 | '.'));
    fill_attributes(25, 80, 5, 5, 0x12);
    EXPECT_EQ(cell_at(25, 80), uint16_t(0x1200 | '#'));
    write_centred(7, 1, 80, 0x1E, std::string(300, 'c').c_str());
    EXPECT_EQ(row_chars(7), std::string(80, 'c'));

    // Rectangles partly off the screen: the visible part round-trips.
    std::vector<uint16_t> saved(size_t(6 * 6));
    save_rect(22, 77, 6, 6, saved.data());
    fill_cells(22, 77, 6, 6, 0x00, ' ');
    restore_rect(22, 77, 6, 6, saved.data());
    EXPECT_EQ(row_chars(25).substr(77), "###");
    // Wholly off the screen: the saved cell becomes 0. The element held a visible cell from the
    // save above, so 0 shows that it was written.
    save_rect(30, 90, 2, 2, saved.data());
    EXPECT_EQ(saved[0], 0);
}

TEST_F(ScreenTest, NegativeAttributeWritesCharactersOnly) {
    fill_cells(2, 2, 2, 5, 0x4E, 'x');
    fill_cells(2, 2, 2, 5, -1, 'y');
    write_text(3, 2, -1, "zz");
    EXPECT_EQ(cell_at(2, 2), uint16_t(0x4E00 | 'y'));
    EXPECT_EQ(cell_at(3, 3), uint16_t(0x4E00 | 'z'));
    fill_attributes(2, 2, 1, 1, -1);
    EXPECT_EQ(cell_at(2, 2), uint16_t(0x4E00 | 'y'));
    // The first argument fills the low four bits. The second keeps three bits, 12 & 7 = 4, so the
    // result is 0x4F.
    EXPECT_EQ(make_attr(15, 12), 0x4F);
}

TEST_F(ScreenTest, WriteCentred) {
    fill_cells(1, 1, 1, 80, 0x07, '.');
    write_centred(1, 2, 31, 0x07, std::string(30, 'a').c_str());
    EXPECT_EQ(row_chars(1).substr(0, 32), "." + std::string(30, 'a') + ".");
    write_centred(1, 1, 80, 0x07, "ab");
    EXPECT_EQ(row_chars(1).substr(39, 2), "ab");
}

TEST_F(ScreenTest, FlushShowsTheCellsAndCursor) {
    write_text(4, 10, 0x1F, "Hello");
    set_cursor(4, 12);
    screen_flush();
    EXPECT_EQ(headless_row_text(4).substr(9, 5), "Hello");
    EXPECT_EQ(headless_attr(4, 10), 0x1F);
    EXPECT_EQ(headless_cursor_row(), 4);
    EXPECT_EQ(headless_cursor_col(), 12);
    const int flushes = headless_flush_count();
    screen_flush(); // nothing changed
    EXPECT_EQ(headless_flush_count(), flushes);
    error_tone();
    EXPECT_EQ(headless_bell_count(), 1);
    EXPECT_EQ(current_cursor_shape, HIDDEN_CURSOR_SHAPE);
}

TEST_F(ScreenTest, LeavingForAnotherProgramRepaints) {
    screen_leave();
    // Counted after leaving, so the one extra flush belongs to screen_return, which repaints
    // though no cell was changed.
    const int flushes = headless_flush_count();
    screen_return();
    EXPECT_EQ(headless_flush_count(), flushes + 1);
    EXPECT_EQ(mouse_hidden_count(), 0);
}

TEST_F(ScreenTest, RunProgramHandsTheTerminalOverAndRepaints) {
    screen_shutdown();
    headless_reset();
    ASSERT_TRUE(screen_startup());
    ASSERT_TRUE(init_screen(false));
    const ServicesScope scope(services_with(&Services::program_screen, &SCREEN_PROGRAM_HANDOVER));
    const int flushes = headless_flush_count();
    // The value -1 differs from the expected 0, so the check below proves that run_program stored
    // a status.
    int status = -1;
    EXPECT_EQ(run_program("true", &status), 1);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(headless_flush_count(), flushes + 1);
    EXPECT_TRUE(headless_started());
}
