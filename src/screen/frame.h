// The frame stack: rectangles opened over the screen and closed in reverse
// order, each keeping the cells it covers (its shadow included).
#pragma once

#include <cstdint>

constexpr int MAX_FRAMES = 30;
constexpr int BORDER_STYLES = 11;
constexpr int SHADOW_NONE = 0;
constexpr int SHADOW_RIGHT_BELOW = 11;
constexpr int TITLE_TOP = 9;
constexpr int TITLE_BOTTOM = 12;
// scroll_region directions
constexpr int SCROLL_UP = 1, SCROLL_DOWN = 2, SCROLL_LEFT = 15, SCROLL_RIGHT = 16;

struct Frame {
    int top, left, height, width;
    int inside_attr, frame_attr;
    int style;
    int shadow;
    // The covered cells as saved (height + 1 by width + 2 with a shadow),
    // as far as they lie on the screen.
    int saved_top, saved_left, saved_rows, saved_cols;
    uint16_t* saved;
};

// The border characters of a style: corners as one-character strings,
// edges as characters.
struct BorderStyle {
    char top_left[2];
    char top;
    char top_right[2];
    char left;
    char right;
    char bottom_left[2];
    char bottom;
    char bottom_right[2];
};
extern const BorderStyle BORDER_STYLE_TABLE[BORDER_STYLES];

struct FrameStack {
    // frames[0] is the whole screen; frames[count] is on top.
    Frame frames[MAX_FRAMES + 1];
    int count;
    // Where the text operations of the top window write next.
    int text_row, text_col;
    // The shadow mode the next open_frame records.
    int shadow_mode;
};
extern FrameStack frame_stack;

// Ends the program when 30 frames are open already (exit status 10).
void open_frame(int top, int left, int height, int width, int inside_attr, int frame_attr,
                int style);
// Ends the program when no frame is open (exit status 11).
void close_frame();
// Takes frame `index` out of the stack wherever it lies: what it covered
// shows again through the frames above it, which move down by one.
void close_frame_at(int index);
void draw_box(int top, int left, int height, int width, int inside_attr, int frame_attr, int style);
// Puts n cells in a row from (row, col) as frame `index` shows them: where a
// frame above covers a cell, the cell goes into that frame's saved copy (and
// on to the screen where only a shadow or the saved margin lies over it), so
// closing the frames above shows it; elsewhere onto the screen. Cells outside
// the frame itself are left out.
void frame_put_cells(int index, int row, int col, const uint16_t* cells, int n);
// Centred in the top frame's top (TITLE_TOP) or bottom (TITLE_BOTTOM) border.
void frame_title(int position, const char* text, int attr);
void scroll_region(int first_row, int last_row, int direction, int first_col, int last_col);
// No frame open; frame 0 is the whole screen in attr; clears it when asked.
void reset_frames(int attr, bool clear);
// Ends the program with a message on standard output, the terminal given
// back first.
[[noreturn]] void screen_fatal(const char* text, int status);
