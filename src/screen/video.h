// The 25 x 80 screen as an array of cells (character byte, attribute byte),
// its cursor, the tone and the mouse. Every primitive clips to the screen:
// whatever a caller passes, nothing is written outside the array.
#pragma once

#include <cstdint>

#include "platform/clock.h"
#include "platform/display.h"

// Character in the low byte, attribute in the high byte; row r, column c
// (1-based) is cell (r - 1) * 80 + (c - 1).
extern uint16_t video_cells[SCREEN_CELLS];

// The backend that shows the cells: none (the headless one) until the
// program chooses the terminal's.
void use_display(const DisplayBackend* backend);
const DisplayBackend* display();
// Whether the display shows colour (the monochrome set is used otherwise).
bool detect_display();

// (background * 16 + foreground), blink bit clear.
inline int make_attr(int foreground, int background) {
    return (background * 16 + foreground) & 0x7F;
}

// A negative attr writes characters only.
void fill_cells(int row, int col, int height, int width, int attr, int ch);
// A negative attr writes nothing.
void fill_attributes(int row, int col, int height, int width, int attr);
// Writes rightwards from (row, col), one cell per byte; stops at the last column.
void write_text(int row, int col, int attr, const char* text);
// Centred between columns left and right: starts at (left + right - length - 1) / 2 + 1.
void write_centred(int row, int left, int right, int attr, const char* text);
// Rectangles as height x width words, row by row; cells off the screen are
// left out (saved as 0).
void save_rect(int row, int col, int height, int width, uint16_t* buffer);
void restore_rect(int row, int col, int height, int width, const uint16_t* buffer);
uint16_t cell_at(int row, int col);
void set_cell(int row, int col, uint16_t value);

// The cursor. Shapes are the PC's: 0x2000 hides it, the normal shape is the
// terminal's normal cursor, any other shape the block cursor.
constexpr uint16_t HIDDEN_CURSOR_SHAPE = 0x2000;
extern uint16_t current_cursor_shape;
void set_cursor(int row, int col);
int cursor_row();
int cursor_column();
// Returns the previous shape; callers record the new one in current_cursor_shape.
uint16_t set_cursor_shape(uint16_t shape);
// The shape that counts as the terminal's normal cursor (chosen with the scheme).
void set_normal_cursor_shape(uint16_t shape);

// Sound: every tone is one bell; the speaker alone does nothing.
void speaker(int frequency);
void tone(int frequency, int ticks);
void error_tone();

// The mouse: the pointer is the terminal's own, hide and show only count.
void mouse_init();
void mouse_hide();
void mouse_show();
int mouse_hidden_count();
// The driver's poll: kind 2, 3, 4, 5 or 0, coordinates 8 units a cell.
int mouse_poll(bool report_release, int* x, int* y);

// Shows what changed: screen_flush before every wait for input (every cell
// when `all`); screen_flush_if_due during long work, at most about 30 times a
// second.
void screen_flush(bool all = false);
void screen_flush_if_due();
// Takes a pending resize of the terminal and repaints; true when there was one.
bool screen_take_resize();
