// The window list: the stack of interactive windows, newest first. Each has
// a frame, a handler for the events the menu layer does not consume, a
// context for the handler, an optional title and a kind.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

// Windows live as long as the screen, not as long as a knowledge base: they
// come from the window pool, which a knowledge base's reset leaves alone,
// and they own their titles.
struct Window {
    WindowGeometry geometry;
    std::string title;
    void* context;
    WindowHandler handler;
    int16_t kind;
    int16_t saved_col, saved_row;
    uint16_t saved_shape;
    int16_t frame; // its frame's place on the frame stack
};

// How many windows are open, and the n-th from the top (0 is the top one).
int window_count();
Window* window_at(int n);

// Steps the desk above gives through the services record: drawing the menu
// bar, closing the transient notice, and closing every text viewer (null:
// nothing to do).
struct ScreenSteps {
    void (*draw_menu_bar)(void* context) = nullptr;
    void (*close_notice)(void* context) = nullptr;
    void (*close_viewers)(void* context) = nullptr;
};

// 1, or 0 (nothing drawn) when no record can be had or the frame stack is
// full. The title is copied (null: none).
int create_window(WindowHandler handler, const WindowGeometry* geometry, void* context,
                  const char* title, int kind);
// Removes the top window; 0 when there is none.
int remove_window();
// Removes the window wherever it lies in the stack (a viewer closed under a
// dialog): what it covered shows again, and the window above it takes over
// the cursor it had saved. 0 when it is not open.
int remove_window_of(const Window* window);
// The topmost window whose context is `context`, or null.
Window* find_window(const void* context);
// Offers the event to the top window only (closing the notice first); 1 when
// a handler was called.
int deliver_event(Event* event);
void send_to_top_window(Event* event);
// Writes cells of the window's own picture, row by row from (row, col), as
// write_text does; parts that windows above it cover go into their saved
// copies, so the window can be drawn while it is not on top.
void window_write(const Window* window, int row, int col, int attr, const char* text, int length);
void window_fill(const Window* window, int row, int col, int width, int attr, int ch);
void* top_window_context();
Window* top_window();
bool top_window_kind_is(int kind);
// Empties `out`, then appends the context of every window of that kind, top first.
void collect_contexts(std::vector<void*>* out, int kind);
// Closes the notice and the viewers, removes every window still open;
// the cached messages are forgotten.
void close_all_windows();
