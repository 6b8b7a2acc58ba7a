// Notices, warnings, confirmations, the "Working" indicator and the Esc
// check of long work.
#include "core/msg.h"
#include "desk_fixture.h"
#include "engine/progress.h"
#include "platform/clock.h"
#include "platform/headless_backend.h"
#include "screen/frame.h"
#include "screen/scheme.h"
#include "screen/window.h"
#include "ui/desk.h"
#include "ui/dialogs.h"
#include "ui/event_loop.h"

namespace {

// One scripted confirmation. The script queues its input before the dialog opens, and cancelled is
// compared only when three_way is set, because a two-way confirmation is given no flag to write.
struct Answer {
    const char* what;
    bool three_way;
    void (*script)();
    bool answer, cancelled;
};

// The labels sit at other columns in the two layouts: column 21 of row 11 hits F1-No, column 26
// hits F1-Discard. Clicks at columns 30 and 44 miss, so a key follows them to end the dialog. The
// empty script of the last case leaves the ending to the fixture.
const Answer ANSWERS[] = {
    {"F3 says Yes", false, [] { DeskTest::key(K_F3); }, true, false},
    {"F1 says No", false, [] { DeskTest::key(K_F1); }, false, false},
    {"Enter, Esc and F2 do not answer", false,
     [] {
         // F3 comes last so that the dialog still has a way to end once the three keys before it
         // have been ignored.
         DeskTest::key(K_ENTER, 13), DeskTest::key(K_ESC), DeskTest::key(K_F2), DeskTest::key(K_F3);
     },
     true, false},
    {"a click on F3-Yes", false, [] { DeskTest::press(11, 55); }, true, false},
    {"a click on F1-No", false, [] { DeskTest::press(11, 21); }, false, false},
    {"a click beside the labels", false, [] { DeskTest::press(11, 30), DeskTest::key(K_F1); },
     false, false},
    {"F3 saves", true, [] { DeskTest::key(K_F3); }, true, false},
    {"F1 discards", true, [] { DeskTest::key(K_F1); }, false, false},
    {"F2 cancels", true, [] { DeskTest::key(K_F2); }, false, true},
    {"a click on F2-Cancel", true, [] { DeskTest::press(11, 40); }, false, true},
    {"a click on F1-Discard", true, [] { DeskTest::press(11, 26); }, false, false},
    {"a click just past F2-Cancel, then F3", true,
     [] { DeskTest::press(11, 44), DeskTest::key(K_F3); }, true, false},
    {"Quit's request discards", true, [] {}, false, false},
};

} // namespace

TEST_F(DeskTest, ConfirmationKeys) {
    for (const Answer& a : ANSWERS) {
        a.script();
        // Starts as the opposite of what is expected, so a confirmation that forgets to write the
        // flag fails. For "F2 cancels" it starts false and must become true.
        bool cancelled = !a.cancelled;
        // The pointer picks the layout: null gives the two-way question, a flag the three-way one
        // with Cancel.
        const bool answer = confirm_text(302, "Sure?", a.three_way ? &cancelled : nullptr);
        EXPECT_EQ(answer, a.answer) << a.what;
        if (a.three_way) {
            EXPECT_EQ(cancelled, a.cancelled) << a.what;
        }
        EXPECT_EQ(window_count(), 0) << a.what;
        // Input left by a case that ended early must not answer the next one.
        headless_clear_script();
    }
}

TEST_F(DeskTest, TheDialogsAreDrawnExactly) {
    bool cancelled = false;
    // With F1 already queued the first confirmation ends before the script runs out, so it leaves
    // no snapshot.
    key(K_F1);
    confirm_text(302, msg(302), &cancelled);
    ASSERT_EQ(snapshots.size(), 0u);
    // Up while the script is empty: the snapshot is taken, then it is answered.
    confirm_text(302, msg(302), &cancelled);
    ASSERT_EQ(snapshots.size(), 1u);
    EXPECT_TRUE(golden_matches("confirm_three_way", snapshots[0], 5, 15, 9, 52));
    snapshots.clear();
    headless_clear_script();
    show_warning(425);
    ASSERT_EQ(snapshots.size(), 1u);
    EXPECT_TRUE(golden_matches("warning", snapshots[0], 5, 15, 12, 52));
    snapshots.clear();
    // A notice returns while its window is still up, unlike the warning above, so the live screen
    // is compared and no snapshot is needed.
    ASSERT_TRUE(show_notice(509));
    EXPECT_TRUE(golden_matches("notice", screen(), 8, 20, 6, 42));
    close_notice();
    EXPECT_EQ(window_count(), 0);
}

TEST_F(DeskTest, ANoticeStaysAQuarterSecondAndGoesAtTheNextStep) {
    ASSERT_TRUE(show_notice(510));
    const uint32_t shown = read_ticks();
    EXPECT_EQ(window_count(), 1);
    // The next key to reach a window closes it, but not before five ticks.
    type("x");
    run();
    // The unsigned difference stays right even if the tick counter wraps between the two readings.
    EXPECT_GE(read_ticks() - shown, 5u);
    EXPECT_EQ(window_count(), 0);
    // The window count alone would not show that the cells under the notice were put back.
    EXPECT_EQ(row(10).find("saved"), std::string::npos);
    // A window made over it closes it too; a second notice replaces the first.
    ASSERT_TRUE(show_notice(509));
    ASSERT_TRUE(show_notice(510));
    EXPECT_EQ(window_count(), 1);
    close_notice();
}

TEST_F(DeskTest, AWarningThatCannotBeBuiltWholeTakesAwayOnlyItsOwnPart) {
    const WindowGeometry g{2, 2, 10, 4, 2, 0x1E, 0x1F};
    // Only its address matters: as the context of each filler window it tells them from the
    // windows of a dialog.
    char mine = 0;
    // Leave room for the warning's first part only.
    while (frame_stack.count < MAX_FRAMES - 1)
        ASSERT_TRUE(create_window(nullptr, &g, &mine, nullptr, WINDOW_PLAIN));
    const int before = window_count();
    show_warning(425);
    EXPECT_EQ(window_count(), before);
    // An equal count could also come from removing a filler and leaving half a warning; the
    // context on top rules that out.
    EXPECT_EQ(top_window_context(), &mine);
    // A three-way confirmation that cannot be shown answers Cancel.
    while (frame_stack.count < MAX_FRAMES)
        ASSERT_TRUE(create_window(nullptr, &g, &mine, nullptr, WINDOW_PLAIN));
    // False beforehand, so the true below must have been written by the confirmation that found no
    // free frame.
    bool cancelled = false;
    EXPECT_FALSE(confirm_text(302, "x", &cancelled));
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(confirm(303));
}

namespace {

std::string typed;
// Collects printable characters only. Keys without a character, such as Esc and F3 as scripted
// here, add nothing to the text.
void typing_window(Event* e, void*) {
    if (e->kind == EVENT_KEY && e->character > ' ') typed += char(e->character);
}

} // namespace

// During a long run the bar names the goal sought and the bindings tried,
// in the cells before the indicator; the count keeps its digits and the
// goal's name gives way.
TEST_F(DeskTest, TheWorkingIndicatorNamesTheGoalAndTheCount) {
    // Installing returns the display that was there before, so taking it out and putting it back
    // is a way to read it.
    const ProgressDisplay* display = progress_install(nullptr);
    progress_install(display);
    ASSERT_TRUE(display && display->show && display->clear);
    working_tick();
    const std::string bar_before = text_at(1, 1, 55);
    // Ten cells hold the name, a space and the count. With 42 there are 10 - 2 - 1 = 7 cells for
    // the name, hence "car adv"; eight digits leave one, nine leave none, and ten fill the field.
    const struct {
        const char* goal;
        uint64_t bindings;
        const char* shown;
    } cases[] = {
        {"car advice", 42, "car adv 42"},
        {"x", 7, "       x 7"},
        {"", 5, "         5"},
        {"battery state", 123456789, "123456789"},
        {"battery state", 12345678, "b 12345678"},
        {"battery state", 1234567890, "1234567890"},
    };
    for (const auto& c : cases) {
        display->show(Progress{c.goal, 0, 1, c.bindings, 2.0});
        EXPECT_EQ(text_at(1, 56, 10), std::string(10 - std::string(c.shown).size(), ' ') + c.shown)
            << c.goal;
        // Showing progress does not advance the dots: after every case the indicator still stands
        // as the single tick left it.
        EXPECT_EQ(text_at(1, 66, 11), " Working   ");
        EXPECT_EQ(text_at(1, 1, 55), bar_before);
    }
    display->clear();
    EXPECT_EQ(text_at(1, 56, 10), std::string(10, ' '));
    working_clear();
}

TEST_F(DeskTest, KeepGoingAsksOnEscAndKeepsWhatElseWasTyped) {
    EXPECT_TRUE(keep_going());
    EXPECT_EQ(text_at(1, 67, 10), "Working   ");
    EXPECT_TRUE(keep_going());
    EXPECT_EQ(text_at(1, 67, 10), "Working.  ");
    type("ab");
    EXPECT_TRUE(keep_going());
    EXPECT_TRUE(keep_going());
    // The Esc lies between two letters and F3 answers the question it raises. Both the letter
    // before it and the one behind the answer have to be kept.
    type("c");
    key(K_ESC);
    key(K_F3);
    type("d");
    EXPECT_TRUE(keep_going()) << "F3 goes on";
    key(K_ESC);
    key(K_F1);
    EXPECT_FALSE(keep_going()) << "F1 stops";
    // What was typed during the work arrives afterwards, in order.
    char context = 0;
    const WindowGeometry g{10, 5, 30, 6, 2, 0x1E, 0x1F};
    ASSERT_TRUE(create_window(typing_window, &g, &context, nullptr, WINDOW_PLAIN));
    typed.clear();
    run();
    EXPECT_EQ(typed, "abcd");
    remove_window();
    working_clear();
    EXPECT_EQ(text_at(1, 67, 10), "          ");
    // The colour is checked as well as the text, since blanks in the highlighted colour would
    // still show as a bar.
    EXPECT_EQ(attr(1, 67), scheme.menu_attr);
    working_tick();
    EXPECT_EQ(text_at(1, 67, 10), "Working   ");
    EXPECT_EQ(attr(1, 67), scheme.select_attr);
}

TEST_F(DeskTest, OneAboutBoxAtATimeClosedByTheNextEvent) {
    alt('f');
    type("w"); // about Wyndrell
    // The second Alt-F is the event that closes the first box, and its "w" then opens another; two
    // boxes at once would give a count of 2.
    alt('f');
    type("w");
    run();
    ASSERT_EQ(snapshots.size(), 1u);
    EXPECT_TRUE(golden_matches("about", snapshots[0], 8, 16, 13, 42));
    EXPECT_EQ(window_count(), 1);
    headless_clear_script();
    type("x");
    run();
    EXPECT_EQ(window_count(), 0) << "the next key closed it";
}
