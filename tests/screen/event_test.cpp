/*
 * Feeds keys, mouse reports and a resize to the headless terminal and reads them back through
 * read_event and wait_event. Pushed input is queued and comes out in order, one event per read
 * that returns 1. A return of 0 means there was no event, though the read may still have sounded
 * the tone or repainted the screen.
 */
#include "screen/event.h"

#include "platform/clock.h"
#include "screen_fixture.h"

TEST_F(ScreenTest, KeyEvents) {
    headless_push_key({130, 0, 0});
    // Alt alone arrives as an event with scan code 0 and sets alt_latch, which is back at 0 with
    // the next key.
    headless_push_key({0, 0, MOD_ALT});
    headless_type("f");
    Event e{};
    ASSERT_EQ(read_event(&e, false), 1);
    EXPECT_EQ(e.kind, EVENT_KEY);
    EXPECT_EQ(e.character, -126); // sign-extended from its byte
    ASSERT_EQ(read_event(&e, false), 1);
    EXPECT_EQ(e.modifier, MOD_ALT);
    EXPECT_EQ(e.scan, 0);
    EXPECT_EQ(e.alt_latch, 1);
    ASSERT_EQ(read_event(&e, false), 1);
    EXPECT_EQ(e.character, 'f');
    EXPECT_EQ(e.scan, 33);
    EXPECT_EQ(e.alt_latch, 0);
}

TEST_F(ScreenTest, MouseEventsInCells) {
    headless_push_mouse(EVENT_PRESS, 1, 1);
    headless_push_mouse(EVENT_HELD, 25, 80);
    Event e{};
    ASSERT_EQ(read_event(&e, false), 1);
    EXPECT_EQ(e.kind, EVENT_PRESS);
    EXPECT_EQ(e.row, 1);
    EXPECT_EQ(e.column, 1);
    ASSERT_EQ(read_event(&e, false), 1);
    EXPECT_EQ(e.kind, EVENT_HELD);
    EXPECT_EQ(e.row, 25);
    EXPECT_EQ(e.column, 80);
    EXPECT_EQ(read_event(&e, false), 0);
    // The script is used up. Passing true makes the read report the mouse's state even so, here a
    // release, where false gave nothing.
    ASSERT_EQ(read_event(&e, true), 1);
    EXPECT_EQ(e.kind, EVENT_RELEASE);
}

TEST_F(ScreenTest, UntypableCharacterSoundsTheTone) {
    headless_push_unmappable();
    Event e{};
    EXPECT_EQ(read_event(&e, false), 0);
    EXPECT_EQ(headless_bell_count(), 1);
}

TEST_F(ScreenTest, WaitingGivesUpAfterTheTimeout) {
    screen_shutdown();
    headless_reset();
    // The mouse goes off because a read with true would otherwise report a release at once and the
    // wait would not time out.
    headless_set_mouse(false);
    ASSERT_TRUE(init_screen(false));
    Event e{};
    const uint64_t start = monotonic_ms();
    EXPECT_EQ(wait_event(&e, true, 30), 0);
    EXPECT_GE(monotonic_ms() - start, 30u);
    headless_type("x");
    EXPECT_EQ(wait_event(&e, true, 1000), 1);
    EXPECT_EQ(e.character, 'x');
}

TEST_F(ScreenTest, ResizeRepaintsEveryCell) {
    headless_push_resize();
    const int flushes = headless_flush_count();
    Event e{};
    EXPECT_EQ(read_event(&e, false), 0);
    EXPECT_EQ(headless_flush_count(), flushes + 1);
}

// Events given back are read again first, in order; the store of them holds
// exactly EVENTS_KEPT, and one more is refused, not kept.
TEST_F(ScreenTest, EventsGivenBackAreKeptUpToTheirLimit) {
    Event e{};
    for (size_t i = 0; i < EVENTS_KEPT; ++i) {
        e.kind = EVENT_KEY;
        e.character = int16_t('a' + int(i % 26));
        e.scan = int16_t(i);
        ASSERT_TRUE(unread_event(e)) << i;
    }
    // Its own scan value would show up in the reads below if the refused event had been stored.
    e.scan = int16_t(EVENTS_KEPT);
    EXPECT_FALSE(unread_event(e)) << "one past the limit";
    for (size_t i = 0; i < EVENTS_KEPT; ++i) {
        Event back{};
        ASSERT_EQ(read_event(&back, false), 1);
        EXPECT_EQ(back.scan, int16_t(i));
    }
    EXPECT_EQ(read_event(&e, false), 0);
}
