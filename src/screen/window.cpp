/*
 * Keeps the list of open windows in step with the frame stack and routes events to the newest
 * window. Creating a window stores the cursor it found and opens a frame; removing it closes the
 * frame and puts that cursor back. Window records live in pool memory, so they are built and
 * destroyed by hand around pool_alloc and pool_free. Each window holds its frame's index, which
 * must be corrected whenever a frame below it is taken out.
 */
#include "screen/window.h"

#include <algorithm>
#include <new>

#include "core/msg.h"
#include "core/pool.h"
#include "screen/frame.h"
#include "screen/scheme.h"
#include "screen/video.h"

namespace {

WindowStep close_notice_hook = nullptr;
WindowStep close_viewers_hook = nullptr;

// Newest last. At most MAX_FRAMES windows can be open, so the vector never
// grows past that once it has reached it.
std::vector<Window*> windows;

void close_notice() {
    if (close_notice_hook) close_notice_hook();
}

Pool* window_pool() {
    return pool_ensure(POOL_WINDOWS, sizeof(Window));
}

} // namespace

WindowStep close_notice_install(WindowStep step) {
    const WindowStep previous = close_notice_hook;
    close_notice_hook = step;
    return previous;
}

WindowStep close_viewers_install(WindowStep step) {
    const WindowStep previous = close_viewers_hook;
    close_viewers_hook = step;
    return previous;
}

int window_count() {
    return int(windows.size());
}

Window* window_at(int n) {
    if (n < 0 || n >= int(windows.size())) return nullptr;
    // The list is stored oldest first but counted from the top: with three windows, 0 gives
    // element 2 and 2 gives element 0.
    return windows[windows.size() - 1 - size_t(n)];
}

Window* top_window() {
    return window_at(0);
}

int create_window(WindowHandler handler, const WindowGeometry* g, void* context, const char* title,
                  int kind) {
    close_notice();
    if (!g) return 0;
    // A full frame stack refuses the window instead of ending the program.
    if (frame_stack.count >= MAX_FRAMES) return 0;
    // Reserving before the record is allocated means push_back below does not have to grow the
    // list, which could fail with the record already made.
    windows.reserve(MAX_FRAMES);
    void* element = pool_alloc(window_pool());
    if (!element) return 0;
    // The cursor's place and shape are captured here, before the frame is opened and the shape
    // changed; remove_window needs the earlier values.
    Window* w = new (element) Window{*g,
                                     title ? title : "",
                                     context,
                                     handler,
                                     int16_t(kind),
                                     int16_t(cursor_column()),
                                     int16_t(cursor_row()),
                                     current_cursor_shape,
                                     0};
    windows.push_back(w);
    // The shadow mode is read by open_frame, so it is set just for this one and put back to none
    // afterwards.
    frame_stack.shadow_mode = SHADOW_RIGHT_BELOW;
    open_frame(g->top, g->left, g->height, g->width, g->inside_attr, g->frame_attr, g->style);
    // Taken after open_frame, when count is the index of the new frame.
    w->frame = int16_t(frame_stack.count);
    if (title) frame_title(TITLE_TOP, w->title.c_str(), g->frame_attr);
    frame_stack.shadow_mode = SHADOW_NONE;
    const uint16_t shape = kind == WINDOW_EDITING ? scheme.normal_cursor : scheme.hidden_cursor;
    set_cursor_shape(shape);
    current_cursor_shape = shape;
    return 1;
}

int remove_window() {
    if (windows.empty()) return 0;
    Window* w = windows.back();
    windows.pop_back();
    // Closes whichever frame is on top, so frames opened over this window must be closed before it
    // is removed.
    close_frame();
    set_cursor(w->saved_row, w->saved_col);
    set_cursor_shape(w->saved_shape);
    current_cursor_shape = w->saved_shape;
    // The title owns memory of its own, which giving the record back to the pool would not
    // release.
    w->~Window();
    pool_free(w, window_pool());
    return 1;
}

int remove_window_of(const Window* window) {
    if (!window) return 0;
    if (window == top_window()) return remove_window();
    auto at = std::find(windows.begin(), windows.end(), window);
    if (at == windows.end()) return 0;
    Window* w = *at;
    // The top window was handled above, so there is a next element. It inherits the saved cursor
    // because its own describes the window now going; closing it later returns to the state from
    // before both.
    Window* above = *(at + 1);
    above->saved_col = w->saved_col;
    above->saved_row = w->saved_row;
    above->saved_shape = w->saved_shape;
    const int frame = w->frame;
    windows.erase(at);
    // Removing frame 2 of 1, 2, 3 leaves the window that had frame 3 with frame 2, matching the
    // shift in close_frame_at.
    for (Window* other : windows)
        if (other->frame > frame) --other->frame;
    close_frame_at(frame);
    w->~Window();
    pool_free(w, window_pool());
    return 1;
}

Window* find_window(const void* context) {
    for (int i = 0; i < window_count(); ++i)
        if (window_at(i)->context == context) return window_at(i);
    return nullptr;
}

int deliver_event(Event* event) {
    close_notice();
    Window* w = top_window();
    if (!w || !w->handler) return 0;
    // The window is not used after this call, so a handler may remove its own window.
    w->handler(event, w->context);
    return 1;
}

void send_to_top_window(Event* event) {
    Window* w = top_window();
    if (w && w->handler) w->handler(event, w->context);
}

void window_write(const Window* w, int row, int col, int attr, const char* text, int length) {
    if (!w || !text || length <= 0) return;
    // One row's worth of cells is the most a call can pass on; longer text is cut at SCREEN_COLS.
    uint16_t cells[SCREEN_COLS];
    int n = 0;
    for (; n < length && n < SCREEN_COLS && text[n]; ++n)
        cells[n] = uint16_t((attr & 0xFF) << 8 | uint8_t(text[n]));
    frame_put_cells(w->frame, row, col, cells, n);
}

void window_fill(const Window* w, int row, int col, int width, int attr, int ch) {
    if (!w || width <= 0) return;
    uint16_t cells[SCREEN_COLS];
    const int n = width < SCREEN_COLS ? width : SCREEN_COLS;
    for (int i = 0; i < n; ++i)
        cells[i] = uint16_t((attr & 0xFF) << 8 | (ch & 0xFF));
    frame_put_cells(w->frame, row, col, cells, n);
}

void* top_window_context() {
    Window* w = top_window();
    return w ? w->context : nullptr;
}

bool top_window_kind_is(int kind) {
    Window* w = top_window();
    return w && w->kind == kind;
}

void collect_contexts(std::vector<void*>* out, int kind) {
    if (!out) return;
    out->clear();
    for (int i = 0; i < window_count(); ++i) {
        const Window* w = window_at(i);
        // Windows without a context are left out, so the list holds no null entries.
        if (w->kind == kind && w->context) out->push_back(w->context);
    }
}

void close_all_windows() {
    close_notice();
    if (close_viewers_hook) close_viewers_hook();
    // Windows still open are removed properly, so that their frames do not
    // stay on the stack for good.
    while (remove_window()) {
    }
    msg_cache_reset();
}
