/*
 * Keeps a stack of overlapping frames on a character screen. open_frame saves the cells it is
 * about to cover, shadow included, and draws over them; close_frame puts them back, so frames
 * normally close in reverse order. To write to or remove a frame beneath others, route_cell passes
 * each cell up through the saved copies of the frames above, so later closings bring back the
 * right picture. Slot 0 stands for the whole screen and is never closed.
 */
#include "screen/frame.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/pool.h"
#include "platform/cleanup.h"
#include "screen/scheme.h"
#include "screen/video.h"

// count is also the index of the top frame, so with 0 the functions that use the top frame work on
// the whole screen.
FrameStack frame_stack = {
    .frames = {{1, 1, SCREEN_ROWS, SCREEN_COLS, 0x07, 0x07, 0, 0, 0, 0, 0, 0, nullptr}},
    .count = 0,
    .text_row = 1,
    .text_col = 1,
    .shadow_mode = SHADOW_NONE,
};

namespace {

// Corners are stored as one-character strings and edges as plain characters, which is why draw_box
// takes element 0 of the corners only.
constexpr BorderStyle border(int tl, int t, int tr, int l, int r, int bl, int b, int br) {
    return {{char(tl), 0}, char(t),       {char(tr), 0}, char(l),
            char(r),       {char(bl), 0}, char(b),       {char(br), 0}};
}

// A border takes one cell on each side, so a bordered frame at row 5, column 10 starts its text at
// 6, 11. A frame of style 0 starts at its own corner.
void to_interior_origin() {
    const Frame& f = frame_stack.frames[frame_stack.count];
    const int inset = f.style == 0 ? 0 : 1;
    frame_stack.text_row = f.top + inset;
    frame_stack.text_col = f.left + inset;
    set_cursor(frame_stack.text_row, frame_stack.text_col);
}

} // namespace

// The index is the style number callers pass, so the order of the entries matters. Entry 0 only
// fills its place: draw_box treats style 0 as borderless before it reads the table.
const BorderStyle BORDER_STYLE_TABLE[BORDER_STYLES] = {
    border(0, 0, 0, 0, 0, 0, 0, 0),
    border(' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '),
    border(0xDA, 0xC4, 0xBF, 0xB3, 0xB3, 0xC0, 0xC4, 0xD9),
    border(0xC9, 0xCD, 0xBB, 0xBA, 0xBA, 0xC8, 0xCD, 0xBC),
    border(0xD5, 0xCD, 0xB8, 0xB3, 0xB3, 0xD4, 0xCD, 0xBE),
    border(0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB),
    border(0xDB, 0xDF, 0xDB, 0xDB, 0xDB, 0xDB, 0xDC, 0xDB),
    border(0xDE, 0xDF, 0xDD, 0xDE, 0xDD, 0xDE, 0xDC, 0xDD),
    border(0xB0, 0xB0, 0xB0, 0xB0, 0xB0, 0xB0, 0xB0, 0xB0),
    border(0xB1, 0xB1, 0xB1, 0xB1, 0xB1, 0xB1, 0xB1, 0xB1),
    border(0xB2, 0xB2, 0xB2, 0xB2, 0xB2, 0xB2, 0xB2, 0xB2),
};

[[noreturn]] void screen_fatal(const char* text, int status) {
    // The display is stopped and the cleanups are run before the message is printed, so the text
    // does not go to a screen still under the program's control.
    display()->stop(display()->context);
    cleanup_run();
    fputs(text, stdout);
    // _exit does not flush stdio buffers, so without this the message could be lost.
    fflush(stdout);
    _exit(status);
}

void draw_box(int top, int left, int height, int width, int inside_attr, int frame_attr,
              int style) {
    // A box needs two rows and two columns for its corners; anything smaller draws nothing, even
    // without a border.
    if (height < 2 || width < 2) return;
    if (style <= 0 || style >= BORDER_STYLES) {
        fill_cells(top, left, height, width, inside_attr, ' ');
        return;
    }
    const BorderStyle& s = BORDER_STYLE_TABLE[style];
    // Both are inclusive: top 3 and height 5 give bottom 7.
    const int right = left + width - 1, bottom = top + height - 1;
    fill_cells(top, left, 1, 1, frame_attr, uint8_t(s.top_left[0]));
    fill_cells(top, left + 1, 1, width - 2, frame_attr, uint8_t(s.top));
    fill_cells(top, right, 1, 1, frame_attr, uint8_t(s.top_right[0]));
    fill_cells(top + 1, left, height - 2, 1, frame_attr, uint8_t(s.left));
    fill_cells(top + 1, right, height - 2, 1, frame_attr, uint8_t(s.right));
    fill_cells(bottom, left, 1, 1, frame_attr, uint8_t(s.bottom_left[0]));
    fill_cells(bottom, left + 1, 1, width - 2, frame_attr, uint8_t(s.bottom));
    fill_cells(bottom, right, 1, 1, frame_attr, uint8_t(s.bottom_right[0]));
    // For a box two cells high or wide the inside is empty and the count passed here is 0.
    fill_cells(top + 1, left + 1, height - 2, width - 2, inside_attr, ' ');
}

namespace {

bool in_box(const Frame& f, int row, int col) {
    return row >= f.top && row < f.top + f.height && col >= f.left && col < f.left + f.width;
}

bool in_saved(const Frame& f, int row, int col) {
    // Frames that saved nothing, being empty or wholly off the screen, never match.
    return f.saved && row >= f.saved_top && row < f.saved_top + f.saved_rows &&
           col >= f.saved_left && col < f.saved_left + f.saved_cols;
}

// The strips open_frame darkened: right of the frame from its second row,
// and below it from its third column.
bool in_shadow(const Frame& f, int row, int col) {
    // Must agree with the fill_attributes calls in open_frame. For top 3, left 10, height 5, width
    // 20 the shadow is columns 30 and 31 of rows 4 to 7, and columns 12 to 31 of row 8.
    if (f.shadow != SHADOW_RIGHT_BELOW || !scheme.colour) return false;
    const int right = f.left + f.width, bottom = f.top + f.height;
    if (col >= right && col < right + 2 && row > f.top && row < bottom) return true;
    return row == bottom && col >= f.left + 2 && col < right + 2;
}

} // namespace

namespace {

// Puts one cell as it lies above frame `below`: into the saved copy of each
// frame above that saved it, and on the screen unless one of them covers it.
void route_cell(int below, int row, int col, uint16_t value) {
    // Goes from the lowest frame above to the top, the order in which they were laid over one
    // another. Slot 0 saves nothing, so the walk starts at 1 at the earliest.
    for (int j = std::max(below + 1, 1); j <= frame_stack.count; ++j) {
        Frame& f = frame_stack.frames[j];
        if (!in_saved(f, row, col)) continue;
        // Stored before the shadow is applied, because closing this frame must bring back the cell
        // as it was without the shadow.
        f.saved[size_t(row - f.saved_top) * size_t(f.saved_cols) + size_t(col - f.saved_left)] =
            value;
        // This frame hides the cell. Frames higher up saved this frame's own content there, so
        // they must not receive the value.
        if (in_box(f, row, col)) return;
        // A shadow changes the colour and keeps the character; the frames above, and the screen,
        // see the darkened cell.
        if (in_shadow(f, row, col)) value = uint16_t(scheme.shadow_attr << 8 | (value & 0xFF));
    }
    set_cell(row, col, value);
}

} // namespace

void frame_put_cells(int index, int row, int col, const uint16_t* cells, int n) {
    if (!cells || row < 1 || row > SCREEN_ROWS || index < 0 || index > frame_stack.count) return;
    // A frame draws inside itself only.
    const Frame& own = frame_stack.frames[index];
    mouse_hide();
    for (int i = 0; i < n; ++i) {
        const int c = col + i;
        // Slot 0 is limited only by the screen, other frames by their own box as well. Cells
        // outside are skipped one by one, so a row that is partly outside still shows its inner
        // part.
        if (c < 1 || c > SCREEN_COLS || (index > 0 && !in_box(own, row, c))) continue;
        route_cell(index, row, c, cells[i]);
    }
    mouse_show();
}

void open_frame(int top, int left, int height, int width, int inside_attr, int frame_attr,
                int style) {
    mouse_hide();
    // The limit is tested before count goes up, so the frame array is not written past it.
    if (frame_stack.count >= MAX_FRAMES) {
        char text[64];
        snprintf(text, sizeof text, "Maximum Window count of [%d] EXCEEDED !\a\a\n", MAX_FRAMES);
        screen_fatal(text, 10);
    }
    // The stored style also decides the inset of the text, so an unknown one is made 0 here to
    // match the borderless box draw_box would draw.
    if (style < 0 || style >= BORDER_STYLES) style = 0;
    const bool shadow = frame_stack.shadow_mode == SHADOW_RIGHT_BELOW;
    Frame& f = frame_stack.frames[++frame_stack.count];
    f = {top, left, height, width, inside_attr, frame_attr, style, frame_stack.shadow_mode,
         0,   0,    0,      0,     nullptr};
    // The covered cells that lie on the screen: only those can change, so a
    // frame larger than the screen saves no more than the screen.
    if (height > 0 && width > 0) {
        const long first_row = std::max(long(top), 1L), first_col = std::max(long(left), 1L);
        // The shadow adds one row below and two columns to the right. On a screen of 25 rows, a
        // frame at row 20 with height 10 would reach row 30 with its shadow; the last row becomes
        // 25 and six rows are saved.
        const long last_row =
            std::min(long(top) + height - 1 + (shadow ? 1 : 0), long(SCREEN_ROWS));
        const long last_col =
            std::min(long(left) + width - 1 + (shadow ? 2 : 0), long(SCREEN_COLS));
        if (first_row <= last_row && first_col <= last_col) {
            f.saved_top = int(first_row);
            f.saved_left = int(first_col);
            f.saved_rows = int(last_row - first_row + 1);
            f.saved_cols = int(last_col - first_col + 1);
            f.saved = static_cast<uint16_t*>(
                block_alloc_n(size_t(f.saved_rows) * size_t(f.saved_cols), sizeof(uint16_t)));
            if (!f.saved) memory_panic();
            // Has to come before draw_box and the shadow, which overwrite these cells. The frame
            // owns the buffer until it is closed or reset_frames drops it.
            save_rect(f.saved_top, f.saved_left, f.saved_rows, f.saved_cols, f.saved);
        }
    }
    draw_box(top, left, height, width, inside_attr, frame_attr, style);
    // The cells were saved even when the scheme has no colour; only the darkening depends on it.
    if (shadow && scheme.colour && height > 0 && width > 0) {
        fill_attributes(top + 1, left + width, height - 1, 2, scheme.shadow_attr);
        fill_attributes(top + height, left + 2, 1, width, scheme.shadow_attr);
    }
    to_interior_origin();
    mouse_show();
}

void close_frame() {
    mouse_hide();
    if (frame_stack.count <= 0) {
        mouse_show();
        // Does not return, so the code below can rely on count being at least 1.
        screen_fatal("FATAL ERROR - No Window To Remove ! \a\a\n", 11);
    }
    Frame& f = frame_stack.frames[frame_stack.count];
    if (f.saved) {
        // Copying straight to the screen is right only for the top frame, since nothing lies over
        // it. close_frame_at handles the others.
        restore_rect(f.saved_top, f.saved_left, f.saved_rows, f.saved_cols, f.saved);
        block_free(f.saved);
        f.saved = nullptr;
    }
    --frame_stack.count;
    // The text position goes to the start of the frame now on top, not to where its text had
    // stopped.
    to_interior_origin();
    mouse_show();
}

void close_frame_at(int index) {
    if (index == frame_stack.count) {
        close_frame();
        return;
    }
    if (index < 1 || index > frame_stack.count) return;
    // A copy, because the shift below overwrites the slot; from here on it holds the only
    // reference to the buffer to be freed.
    const Frame gone = frame_stack.frames[index];
    for (int j = index; j < frame_stack.count; ++j)
        frame_stack.frames[j] = frame_stack.frames[j + 1];
    // After the shift the last two slots point to the same buffer. Clearing the old one leaves a
    // single owner and prevents a second release.
    frame_stack.frames[frame_stack.count].saved = nullptr;
    --frame_stack.count;
    if (gone.saved) {
        mouse_hide();
        for (int r = 0; r < gone.saved_rows; ++r)
            for (int c = 0; c < gone.saved_cols; ++c)
                route_cell(index - 1, gone.saved_top + r, gone.saved_left + c,
                           gone.saved[size_t(r) * size_t(gone.saved_cols) + size_t(c)]);
        mouse_show();
        block_free(gone.saved);
    }
}

void frame_title(int position, const char* text, int attr) {
    if (!text) return;
    const Frame& f = frame_stack.frames[frame_stack.count];
    // Any position other than TITLE_BOTTOM means the top row. The title is written over the
    // border, so it has to follow the drawing of the box.
    const int row = position == TITLE_BOTTOM ? f.top + f.height - 1 : f.top;
    // A title wider than the frame is cut to it: cells outside the frame are
    // not among those it saved, so nothing may be written there.
    const std::string shown(text, std::min(strlen(text), size_t(std::max(f.width, 0))));
    mouse_hide();
    write_centred(row, f.left, f.left + f.width - 1, attr, shown.c_str());
    mouse_show();
}

void scroll_region(int first_row, int last_row, int direction, int first_col, int last_col) {
    const Frame& f = frame_stack.frames[frame_stack.count];
    // Rows and columns are 1-based inside the border and limited to it, so too large a last row or
    // column means up to the edge. An empty region does nothing.
    const int inset = f.style == 0 ? 0 : 1;
    const int inner_rows = f.height - 2 * inset, inner_cols = f.width - 2 * inset;
    if (first_row < 1) first_row = 1;
    if (first_col < 1) first_col = 1;
    if (last_row > inner_rows) last_row = inner_rows;
    if (last_col > inner_cols) last_col = inner_cols;
    if (first_row > last_row || first_col > last_col) return;
    // From frame to screen coordinates: with top 5 and a border, first_row 1 becomes 5 + 1 + 1 - 1
    // = 6.
    const int top = f.top + inset + first_row - 1, bottom = f.top + inset + last_row - 1;
    const int left = f.left + inset + first_col - 1, right = f.left + inset + last_col - 1;
    const int width = right - left + 1;
    mouse_hide();
    uint16_t line[SCREEN_COLS];
    switch (direction) {
    case SCROLL_UP:
        // Goes downwards so that each row is read before it is overwritten; SCROLL_DOWN runs the
        // other way for the same reason. A region of one row skips the loop and is just blanked.
        for (int r = top; r < bottom; ++r) {
            save_rect(r + 1, left, 1, width, line);
            restore_rect(r, left, 1, width, line);
        }
        fill_cells(bottom, left, 1, width, f.inside_attr, ' ');
        break;
    case SCROLL_DOWN:
        for (int r = bottom; r > top; --r) {
            save_rect(r - 1, left, 1, width, line);
            restore_rect(r, left, 1, width, line);
        }
        fill_cells(top, left, 1, width, f.inside_attr, ' ');
        break;
    case SCROLL_LEFT:
        for (int r = top; r <= bottom; ++r) {
            // A single column has nothing to shift and is only blanked.
            if (width > 1) {
                save_rect(r, left + 1, 1, width - 1, line);
                restore_rect(r, left, 1, width - 1, line);
            }
            fill_cells(r, right, 1, 1, f.inside_attr, ' ');
        }
        break;
    case SCROLL_RIGHT:
        for (int r = top; r <= bottom; ++r) {
            if (width > 1) {
                save_rect(r, left, 1, width - 1, line);
                restore_rect(r, left + 1, 1, width - 1, line);
            }
            fill_cells(r, left, 1, 1, f.inside_attr, ' ');
        }
        break;
    default:
        break;
    }
    mouse_show();
}

void reset_frames(int attr, bool clear) {
    detect_display();
    // Frames still open are dropped without restoring what they cover.
    for (int i = 1; i <= frame_stack.count; ++i) {
        // Buffers are released before count is zeroed, since count tells which slots may own one.
        block_free(frame_stack.frames[i].saved);
        frame_stack.frames[i].saved = nullptr;
    }
    frame_stack.count = 0;
    frame_stack.frames[0] = {1,           1, SCREEN_ROWS, SCREEN_COLS, attr, attr,   0,
                             SHADOW_NONE, 0, 0,           0,           0,    nullptr};
    // Without clear the old picture stays on the screen, though the frames that drew it are no
    // longer known.
    if (clear) fill_cells(1, 1, SCREEN_ROWS, SCREEN_COLS, attr, ' ');
}
