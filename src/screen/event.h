// One stream of events from the keyboard and the mouse.
#pragma once

#include <cstddef>
#include <cstdint>

enum : int16_t {
    EVENT_NONE = 0,
    EVENT_KEY = 1,
    EVENT_PRESS = 2,   // left button pressed, or dragged to a new cell
    EVENT_RELEASE = 3, // only when releases are asked for
    EVENT_HELD = 4,    // a button held still
    EVENT_RIGHT = 5,   // right button pressed at a new place
    EVENT_REQUEST = 8,
};

// Scan codes the program acts on.
enum : int16_t {
    SCAN_ESC = 1,
    SCAN_BACKSPACE = 14,
    SCAN_TAB = 15,
    SCAN_ENTER = 28,
    SCAN_SPACE = 57,
    SCAN_F1 = 59,
    SCAN_F2,
    SCAN_F3,
    SCAN_F4,
    SCAN_F5,
    SCAN_F6,
    SCAN_F7,
    SCAN_F8,
    SCAN_F9,
    SCAN_F10,
    SCAN_HOME = 71,
    SCAN_UP = 72,
    SCAN_PGUP = 73,
    SCAN_LEFT = 75,
    SCAN_RIGHT = 77,
    SCAN_END = 79,
    SCAN_DOWN = 80,
    SCAN_PGDN = 81,
    SCAN_INSERT = 82,
    SCAN_DELETE = 83,
    SCAN_CTRL_END = 117,
    SCAN_CTRL_PGDN = 118,
    SCAN_CTRL_HOME = 119,
    SCAN_CTRL_PGUP = 132,
};

struct Event {
    int16_t kind;
    int16_t column, row; // mouse events, 1-based
    int16_t character;   // key events: the character, sign-extended from its byte
    int16_t scan;
    int16_t modifier;  // 2 Ctrl, 3 Shift, 1 the Alt event; requests: the request code
    int16_t alt_latch; // kept between calls on the same record
};

// Stores the next event and returns 1, or returns 0 when there is none.
// Never waits; flushes the screen at most about 30 times a second.
int read_event(Event* event, bool report_release);
// Keeps events for the next reads, in order, ahead of new input: long work
// that looks for Esc gives back what else was typed meanwhile. At most
// EVENTS_KEPT are kept; false (the event dropped) beyond that.
constexpr size_t EVENTS_KEPT = 64;
bool unread_event(const Event& event);
// Waits, without using the processor, until input may be there or timeout_ms
// (negative: no limit) passed; shows what changed on the screen first.
// Polling loops call it when read_event finds nothing.
void wait_input(int timeout_ms);
// read_event, waiting up to timeout_ms (negative: no limit) for an event.
int wait_event(Event* event, bool report_release, int timeout_ms);
