#include "screen/window.h"

#include "core/msg.h"
#include "core/pool.h"
#include "screen/frame.h"
#include "screen/scheme.h"
#include "screen/video.h"

List* window_list = nullptr;
namespace {

WindowStep close_notice_hook = nullptr;
WindowStep close_viewers_hook = nullptr;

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

Window* top_window() {
    return static_cast<Window*>(node_data(list_first(window_list)));
}

int create_window(WindowHandler handler, const WindowGeometry* g, void* context, const char* title,
                  int kind) {
    close_notice();
    if (!g) return 0;
    if (!window_list) window_list = list_create();
    // A full frame stack refuses the window instead of ending the program.
    if (!window_list || frame_count >= MAX_FRAMES) return 0;
    Window* w = static_cast<Window*>(pool_alloc(window_pool()));
    if (!w) return 0;
    *w = Window{*g,
                title,
                context,
                handler,
                int16_t(kind),
                int16_t(cursor_column()),
                int16_t(cursor_row()),
                current_cursor_shape};
    if (!list_add(window_list, nullptr, NODE_REF, 0, w)) {
        pool_free(w, window_pool());
        return 0;
    }
    shadow_mode = SHADOW_RIGHT_BELOW;
    open_frame(g->top, g->left, g->height, g->width, g->inside_attr, g->frame_attr, g->style);
    if (title) frame_title(TITLE_TOP, title, g->frame_attr);
    shadow_mode = SHADOW_NONE;
    const uint16_t shape = kind == WINDOW_EDITING ? scheme.normal_cursor : scheme.hidden_cursor;
    set_cursor_shape(shape);
    current_cursor_shape = shape;
    return 1;
}

int remove_window() {
    ListNode* node = list_first(window_list);
    if (!node) return 0;
    Window* w = static_cast<Window*>(node_data(node));
    close_frame();
    set_cursor(w->saved_row, w->saved_col);
    set_cursor_shape(w->saved_shape);
    current_cursor_shape = w->saved_shape;
    list_remove(window_list, node);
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

void collect_contexts(List* list, int kind) {
    if (!list) return;
    list_clear(list);
    for (ListNode* n = list_first(window_list); n; n = node_next(n)) {
        const Window* w = static_cast<const Window*>(node_data(n));
        if (w->kind == kind && w->context) list_append(list, NODE_REF, 0, w->context);
    }
}

void close_all_windows() {
    close_notice();
    if (close_viewers_hook) close_viewers_hook();
    // Windows still open are removed properly, so that their frames do not
    // stay on the stack for good.
    while (remove_window()) {
    }
    list_destroy(window_list);
    window_list = list_create();
    msg_cache_reset();
}
