#include "screen/window.h"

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
    if (frame_count >= MAX_FRAMES) return 0;
    windows.reserve(MAX_FRAMES);
    void* element = pool_alloc(window_pool());
    if (!element) return 0;
    Window* w = new (element) Window{*g,
                                     title ? title : "",
                                     context,
                                     handler,
                                     int16_t(kind),
                                     int16_t(cursor_column()),
                                     int16_t(cursor_row()),
                                     current_cursor_shape};
    windows.push_back(w);
    shadow_mode = SHADOW_RIGHT_BELOW;
    open_frame(g->top, g->left, g->height, g->width, g->inside_attr, g->frame_attr, g->style);
    if (title) frame_title(TITLE_TOP, w->title.c_str(), g->frame_attr);
    shadow_mode = SHADOW_NONE;
    const uint16_t shape = kind == WINDOW_EDITING ? scheme.normal_cursor : scheme.hidden_cursor;
    set_cursor_shape(shape);
    current_cursor_shape = shape;
    return 1;
}

int remove_window() {
    if (windows.empty()) return 0;
    Window* w = windows.back();
    windows.pop_back();
    close_frame();
    set_cursor(w->saved_row, w->saved_col);
    set_cursor_shape(w->saved_shape);
    current_cursor_shape = w->saved_shape;
    w->~Window();
    pool_free(w, window_pool());
    return 1;
}

int deliver_event(Event* event) {
    close_notice();
    Window* w = top_window();
    if (!w || !w->handler) return 0;
    w->handler(event, w->context);
    return 1;
}

void send_to_top_window(Event* event) {
    Window* w = top_window();
    if (w && w->handler) w->handler(event, w->context);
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
