/*
 * Checks how a MouseTracker turns terminal mouse reports into press, held, drag and release events
 * for a caller that polls. Reports go in through feed, and poll hands out one event at a time with
 * a pixel position. Its second argument chooses between asking for a release and asking for
 * presses, and the time is passed in, so the repeat intervals can be tested exactly.
 */
#include "platform/mouse.h"

#include <gtest/gtest.h>

namespace {

// The order differs from MouseReport, where the two flags come before the position.
MouseReport at(int button, int col, int row, bool release = false, bool motion = false) {
    return MouseReport{button, release, motion, col, row};
}

} // namespace

TEST(MouseTracker, PressHeldDragRelease) {
    MouseTracker m;
    mouse_tracker_init(&m);
    int x = -1, y = -1;
    EXPECT_EQ(mouse_tracker_poll(&m, false, 0, &x, &y), MOUSE_NONE);
    // With no button down, asking for a release is answered at once.
    EXPECT_EQ(mouse_tracker_poll(&m, true, 0, &x, &y), MOUSE_RELEASE);
    EXPECT_EQ(mouse_tracker_wait_ms(&m, 0), -1);

    mouse_tracker_feed(&m, at(0, 80, 25));
    EXPECT_EQ(mouse_tracker_poll(&m, false, 1000, &x, &y), MOUSE_PRESS);
    // Cells count from 1 and are 8 pixels wide and high: (80 - 1) * 8 = 632 and (25 - 1) * 8 =
    // 192.
    EXPECT_EQ(x, 632);
    EXPECT_EQ(y, 192);
    // Held still: the first event after the delay (a click of 0.1 s has
    // none), then one per repeat interval however often it is polled.
    EXPECT_EQ(mouse_tracker_poll(&m, false, 1001, &x, &y), MOUSE_NONE);
    EXPECT_EQ(mouse_tracker_poll(&m, false, 1100, &x, &y), MOUSE_NONE);
    EXPECT_EQ(mouse_tracker_wait_ms(&m, 1010), int(HELD_DELAY_MS) - 10);
    const uint64_t first = 1000 + HELD_DELAY_MS;
    EXPECT_EQ(mouse_tracker_poll(&m, false, first, &x, &y), MOUSE_HELD);
    EXPECT_EQ(mouse_tracker_wait_ms(&m, first + 10), int(HELD_REPEAT_MS) - 10);
    EXPECT_EQ(mouse_tracker_poll(&m, false, first + 1, &x, &y), MOUSE_NONE);
    EXPECT_EQ(mouse_tracker_poll(&m, false, first + HELD_REPEAT_MS, &x, &y), MOUSE_HELD);
    // Dragged to a new cell.
    mouse_tracker_feed(&m, at(0, 79, 25, false, true));
    // A drag waiting to be polled makes the wait zero, whatever is left of the repeat interval.
    EXPECT_EQ(mouse_tracker_wait_ms(&m, 1400), 0);
    EXPECT_EQ(mouse_tracker_poll(&m, false, 1400, &x, &y), MOUSE_PRESS);
    EXPECT_EQ(x, 624);
    mouse_tracker_feed(&m, at(0, 79, 25, true));
    // A poll for presses does not report the release. It is still there for the next poll that
    // asks for it.
    EXPECT_EQ(mouse_tracker_poll(&m, false, 1401, &x, &y), MOUSE_NONE);
    EXPECT_EQ(mouse_tracker_poll(&m, true, 1402, &x, &y), MOUSE_RELEASE);
}

TEST(MouseTracker, QuickClickIsNotLost) {
    MouseTracker m;
    mouse_tracker_init(&m);
    mouse_tracker_feed(&m, at(0, 5, 6));
    mouse_tracker_feed(&m, at(0, 5, 6, true));
    int x, y;
    // The press is handed out first even though the caller asks for a release and the button is
    // already up.
    EXPECT_EQ(mouse_tracker_poll(&m, true, 0, &x, &y), MOUSE_PRESS);
    EXPECT_EQ(x, 32);
    EXPECT_EQ(y, 40);
    EXPECT_EQ(mouse_tracker_poll(&m, true, 1, &x, &y), MOUSE_RELEASE);
}

TEST(MouseTracker, QuickDragEndsWhereTheButtonWasLetGo) {
    MouseTracker m;
    mouse_tracker_init(&m);
    mouse_tracker_feed(&m, at(0, 5, 6));
    mouse_tracker_feed(&m, at(0, 7, 6, false, true));
    mouse_tracker_feed(&m, at(0, 9, 6, false, true));
    mouse_tracker_feed(&m, at(0, 9, 6, true));
    int x, y;
    EXPECT_EQ(mouse_tracker_poll(&m, true, 0, &x, &y), MOUSE_PRESS);
    EXPECT_EQ(x, 32);
    // The two moves merge into one event at the last cell, (9 - 1) * 8 = 64. Column 7, which would
    // be 48, is never reported.
    EXPECT_EQ(mouse_tracker_poll(&m, true, 1, &x, &y), MOUSE_PRESS);
    EXPECT_EQ(x, 64);
    EXPECT_EQ(mouse_tracker_poll(&m, true, 2, &x, &y), MOUSE_RELEASE);
}

TEST(MouseTracker, RightButtonAndIgnoredReports) {
    MouseTracker m;
    mouse_tracker_init(&m);
    int x, y;
    mouse_tracker_feed(&m, at(1, 3, 3)); // middle
    EXPECT_EQ(mouse_tracker_poll(&m, false, 0, &x, &y), MOUSE_NONE);
    mouse_tracker_feed(&m, at(2, 3, 3));
    EXPECT_EQ(mouse_tracker_poll(&m, false, 0, &x, &y), MOUSE_RIGHT);
    // A drag with the right button repeats MOUSE_RIGHT, not MOUSE_PRESS, and starts the held delay
    // again from time 1.
    mouse_tracker_feed(&m, at(2, 4, 3, false, true));
    EXPECT_EQ(mouse_tracker_poll(&m, false, 1, &x, &y), MOUSE_RIGHT);
    EXPECT_EQ(mouse_tracker_poll(&m, false, 1 + HELD_DELAY_MS, &x, &y), MOUSE_HELD);
}
