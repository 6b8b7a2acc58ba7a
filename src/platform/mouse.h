// The mouse driver's view of the terminal's mouse reports: press, drag,
// release and "held still", in driver coordinates of 8 units a cell.
#pragma once

#include <cstdint>

#include "platform/key_decoder.h"

// While a button stays down and the pointer does not move, a "held still"
// event comes this often, however fast the caller polls.
constexpr uint64_t HELD_REPEAT_MS = 55;
// The first "held still" waits longer, as a key's repeat does: a short click
// on a scroll arrow moves one line.
constexpr uint64_t HELD_DELAY_MS = 300;

struct MouseTracker {
    bool left, right;   // buttons down now
    int x, y;           // the pointer
    bool press_pending; // a press not reported yet (it may be over already)
    int press_kind, press_x, press_y;
    bool drag_pending; // where a button was let go before its drag was reported
    int drag_kind, drag_x, drag_y;
    int last_x, last_y; // where the last event was reported; (1, 1) after a release
    uint64_t last_report_ms;
    bool repeating; // a "held still" came since the last press or move
};

void mouse_tracker_init(MouseTracker* m);
void mouse_tracker_feed(MouseTracker* m, const MouseReport& r);
// The driver's poll: kind 2 (left down at a new place), 5 (right down at a
// new place), 4 (held still: HELD_DELAY_MS after the press, then at most once per
// HELD_REPEAT_MS), 3 (no button
// down, only with report_release) or 0 (nothing).
int mouse_tracker_poll(MouseTracker* m, bool report_release, uint64_t now_ms, int* x, int* y);
// Milliseconds until the poll has something new without further input, or -1.
int mouse_tracker_wait_ms(const MouseTracker* m, uint64_t now_ms);
