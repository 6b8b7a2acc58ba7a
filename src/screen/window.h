// The window list: the stack of interactive windows, newest first. Each has
// a frame, a handler for the events the menu layer does not consume, a
// context for the handler, an optional title and a kind.
#pragma once

#include <cstdint>

#include "model/list.h"
#include "screen/event.h"

enum WindowKind : int16_t {
    WINDOW_PLAIN = 0,   // also the Tools selection and the pick lists
    WINDOW_EDITING = 1, // the text cursor is shown
    WINDOW_CONFIRM = 2,
    WINDOW_GUEST = 3,
};

using WindowHandler = void (*)(Event* event, void* context);

// What callers fill in (often as a constant) and pass to create_window.
struct WindowGeometry {
    int16_t left, top, width, height;
    int16_t style;
    int16_t inside_attr, frame_attr;
};

struct Window {
    WindowGeometry geometry;
    const char* title;
    void* context;
    WindowHandler handler;
    int16_t kind;
    int16_t saved_col, saved_row;
    uint16_t saved_shape;
};

// NODE_REF nodes to Window records; null until the first window.
extern List* window_list;

// Steps other parts of the program add: closing the transient notice, and
// closing every text viewer. Each install gives the previous one.
using WindowStep = void (*)();
WindowStep close_notice_install(WindowStep step);
WindowStep close_viewers_install(WindowStep step);

// 1, or 0 (nothing drawn) when no record can be had or the frame stack is full.
int create_window(WindowHandler handler, const WindowGeometry* geometry, void* context,
                  const char* title, int kind);
// Removes the top window; 0 when there is none.
int remove_window();
// Offers the event to the top window only (closing the notice first); 1 when
// a handler was called.
int deliver_event(Event* event);
void send_to_top_window(Event* event);
void* top_window_context();
Window* top_window();
bool top_window_kind_is(int kind);
// Empties `list`, then appends the context of every window of that kind, top first.
void collect_contexts(List* list, int kind);
// Closes the notice and the viewers, removes every window still open and
// starts an empty list; the cached messages are forgotten.
void close_all_windows();
