/*
 * Keeps the screen as an array of cells and passes it to a display backend on request. Drawing
 * functions change the array and set the dirty flag; nothing they draw is seen until screen_flush
 * hands the array over and clears the flag. Cursor position and shape go to the backend at once
 * instead. The state is shared by all callers through one Video object, and whichever backend is
 * installed when a call is made receives it.
 */
#include "screen/video.h"

#include <algorithm>
#include <cstring>

#include "platform/headless_backend.h"

uint16_t video_cells[SCREEN_CELLS];
uint16_t current_cursor_shape = HIDDEN_CURSOR_SHAPE;

namespace {

struct Video {
    // Until the program chooses its display, the screen draws nowhere.
    const DisplayBackend* backend = &headless_backend;
    bool mouse_present = false;
    uint16_t normal_shape = 0x0507;
    uint16_t shape_now = HIDDEN_CURSOR_SHAPE;
    int cur_row = 1, cur_col = 1;
    int hide_count = 0;
    bool dirty = true;
    uint64_t last_flush_ms = 0;
};
Video video;
constexpr uint64_t FLUSH_INTERVAL_MS = 33;

// Clips the rectangle to the screen; false when nothing of it is left.
// r0, c0 are the clipped rectangle's offsets inside the original.
struct Clip {
    int row, col, height, width, r0, c0;
};
// Works in long so that a far-off position plus a size cannot overflow where int is narrower. Row
// -1 with height 5 covers rows -1 to 3: the result is row 1, height 3 and r0 = 2, the two rows a
// buffer must skip.
bool clip(int row, int col, int height, int width, Clip* c) {
    if (height <= 0 || width <= 0) return false;
    const long top = std::max(row, 1), left = std::max(col, 1);
    const long bottom = std::min(long(row) + height - 1, long(SCREEN_ROWS));
    const long right = std::min(long(col) + width - 1, long(SCREEN_COLS));
    if (top > bottom || left > right) return false;
    *c = {int(top),       int(left),      int(bottom - top + 1), int(right - left + 1),
          int(top - row), int(left - col)};
    return true;
}

uint16_t* cell(int row, int col) {
    return &video_cells[(row - 1) * SCREEN_COLS + (col - 1)];
}

// The hidden bit is tested first, so a shape carrying it stays hidden even if it equals the normal
// shape.
int visibility_of(uint16_t shape) {
    if (shape & 0x2000) return CURSOR_HIDDEN;
    return shape == video.normal_shape ? CURSOR_NORMAL : CURSOR_BLOCK;
}

} // namespace

void use_display(const DisplayBackend* b) {
    // Null falls back to the headless backend, so the pointer can be used without a check.
    video.backend = b ? b : &headless_backend;
}
const DisplayBackend* display() {
    return video.backend;
}

bool detect_display() {
    return video.backend->has_colour(video.backend->context);
}

void fill_cells(int row, int col, int height, int width, int attr, int ch) {
    Clip c;
    if (!clip(row, col, height, width, &c)) return;
    // Both parts are masked to a byte, so a large character code cannot spill into the attribute.
    // A negative attr does not use this word; the loop keeps the attribute already in the cell.
    const uint16_t word = uint16_t(((attr & 0xFF) << 8) | (ch & 0xFF));
    for (int r = 0; r < c.height; ++r) {
        uint16_t* p = cell(c.row + r, c.col);
        for (int k = 0; k < c.width; ++k)
            p[k] = attr < 0 ? uint16_t((p[k] & 0xFF00) | (ch & 0xFF)) : word;
    }
    video.dirty = true;
}

void fill_attributes(int row, int col, int height, int width, int attr) {
    Clip c;
    if (attr < 0 || !clip(row, col, height, width, &c)) return;
    for (int r = 0; r < c.height; ++r) {
        uint16_t* p = cell(c.row + r, c.col);
        for (int k = 0; k < c.width; ++k)
            p[k] = uint16_t((p[k] & 0x00FF) | ((attr & 0xFF) << 8));
    }
    video.dirty = true;
}

void write_text(int row, int col, int attr, const char* text) {
    if (!text || row < 1 || row > SCREEN_ROWS) return;
    const long len = long(strlen(text));
    for (long i = 0; i < len; ++i) {
        const long c = long(col) + i;
        if (c > SCREEN_COLS) break;
        // Characters left of the screen are skipped one by one, so the rest of the text keeps its
        // columns.
        if (c < 1) continue;
        uint16_t* p = cell(row, int(c));
        const uint8_t ch = uint8_t(text[i]);
        *p = attr < 0 ? uint16_t((*p & 0xFF00) | ch) : uint16_t(((attr & 0xFF) << 8) | ch);
    }
    video.dirty = true;
}

void write_centred(int row, int left, int right, int attr, const char* text) {
    if (!text) return;
    const long len = long(strlen(text));
    // Floor division, as the column may come out left of the screen.
    const long n = long(left) + right - len - 1;
    // Ten characters between columns 1 and 80 give n = 70 and first = 36, filling 36 to 45. For n
    // = -3 plain division would round towards zero to -1; the floor is -2, so first is -1 and two
    // characters are cut off on the left.
    const long first = (n >= 0 ? n / 2 : (n - 1) / 2) + 1;
    if (first < 1) {
        if (1 - first >= len) return;
        write_text(row, 1, attr, text + (1 - first));
        return;
    }
    if (first > SCREEN_COLS) return;
    write_text(row, int(first), attr, text);
}

void save_rect(int row, int col, int height, int width, uint16_t* buffer) {
    if (!buffer || height <= 0 || width <= 0) return;
    Clip c;
    if (!clip(row, col, height, width, &c)) {
        memset(buffer, 0, size_t(height) * size_t(width) * sizeof *buffer);
        return;
    }
    // The buffer is cleared first when part of the rectangle lies off the screen, so no cell of it
    // is left unset. restore_rect clips the same way, so with the same rectangle these zeros are
    // not drawn.
    if (c.width != width || c.height != height)
        memset(buffer, 0, size_t(height) * size_t(width) * sizeof *buffer);
    for (int r = 0; r < c.height; ++r)
        memcpy(buffer + size_t(c.r0 + r) * size_t(width) + size_t(c.c0), cell(c.row + r, c.col),
               size_t(c.width) * sizeof *buffer);
}

void restore_rect(int row, int col, int height, int width, const uint16_t* buffer) {
    Clip c;
    if (!buffer || !clip(row, col, height, width, &c)) return;
    for (int r = 0; r < c.height; ++r)
        memcpy(cell(c.row + r, c.col), buffer + size_t(c.r0 + r) * size_t(width) + size_t(c.c0),
               size_t(c.width) * sizeof *buffer);
    video.dirty = true;
}

void set_cell(int row, int col, uint16_t value) {
    if (row < 1 || row > SCREEN_ROWS || col < 1 || col > SCREEN_COLS) return;
    *cell(row, col) = value;
    video.dirty = true;
}

uint16_t cell_at(int row, int col) {
    if (row < 1 || row > SCREEN_ROWS || col < 1 || col > SCREEN_COLS) return 0;
    return *cell(row, col);
}

void set_cursor(int row, int col) {
    // Out-of-range positions move to the nearest edge rather than being refused, so cursor_row and
    // cursor_column report a cell on the screen.
    video.cur_row = std::clamp(row, 1, SCREEN_ROWS);
    video.cur_col = std::clamp(col, 1, SCREEN_COLS);
    video.backend->place_cursor(video.backend->context, video.cur_row, video.cur_col);
    video.dirty = true;
}

int cursor_row() {
    return video.cur_row;
}
int cursor_column() {
    return video.cur_col;
}

uint16_t set_cursor_shape(uint16_t shape) {
    const uint16_t previous = video.shape_now;
    video.shape_now = shape;
    video.backend->cursor_visibility(video.backend->context, visibility_of(shape));
    return previous;
}

void set_normal_cursor_shape(uint16_t shape) {
    // Does not touch the cursor now shown; the new value counts from the next set_cursor_shape.
    video.normal_shape = shape;
}

void speaker(int) {}

void tone(int, int) {
    video.backend->bell(video.backend->context);
}

void error_tone() {
    tone(400, 3);
}

// Like the driver's reset: the pointer counts as shown again.
void mouse_init() {
    video.mouse_present = video.backend->mouse_available(video.backend->context);
    video.hide_count = 0;
}
void mouse_hide() {
    ++video.hide_count;
}
void mouse_show() {
    // An extra show is ignored; a negative count would cancel a later hide.
    if (video.hide_count > 0) --video.hide_count;
}
int mouse_hidden_count() {
    return video.hide_count;
}

int mouse_poll(bool report_release, int* x, int* y) {
    if (!video.mouse_present) return MOUSE_NONE;
    int px = 0, py = 0;
    const int kind = video.backend->read_mouse(video.backend->context, report_release, &px, &py);
    // The coordinates are written only for an event, so on MOUSE_NONE the caller's variables keep
    // their old values.
    if (kind && x) *x = px;
    if (kind && y) *y = py;
    return kind;
}

void screen_flush(bool all) {
    // A full flush goes out even when nothing was drawn, as needed after something else has
    // disturbed the terminal.
    if (!video.dirty && !all) return;
    video.backend->flush(video.backend->context, video_cells, all);
    video.dirty = false;
    video.last_flush_ms = monotonic_ms();
}

void screen_flush_if_due() {
    // When the interval has not passed, the dirty flag stays set and a later call sends the
    // changes.
    if (video.dirty && monotonic_ms() - video.last_flush_ms >= FLUSH_INTERVAL_MS) screen_flush();
}

bool screen_take_resize() {
    if (!video.backend->take_resize(video.backend->context)) return false;
    screen_flush(true);
    return true;
}
