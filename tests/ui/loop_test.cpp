// The event loop's end flag with nested loops, queued commands, and Quit
// against whatever window is on top.
#include <cstdio>

#include "desk_fixture.h"
#include "model/dialogs.h"
#include "model/kb.h"
#include "platform/headless_backend.h"
#include "platform/services.h"
#include "screen/event.h"
#include "screen/window.h"
#include "ui/desk.h"
#include "ui/dialogs.h"
#include "ui/dispatch.h"
#include "ui/event_loop.h"

namespace {

struct Outer {
    bool done = false;
    bool asked = false;
};

// Ends its own loop, then asks something before it returns.
void ends_then_asks(Event* e, void* context) {
    auto* o = static_cast<Outer*>(context);
    if (e->kind != EVENT_KEY) return;
    o->done = true;
    end_event_loop();
    o->asked = confirm(303);
}

const WindowGeometry SMALL = {10, 5, 30, 6, 2, 0x1E, 0x1F};

} // namespace

TEST_F(DeskTest, AnEndMeantForTheOuterLoopSurvivesANestedOne) {
    Outer o;
    ASSERT_TRUE(create_window(ends_then_asks, &SMALL, &o, nullptr, WINDOW_PLAIN));
    type("x");
    key(K_F3);
    while (!o.done)
        run_event_loop(&o.done);
    EXPECT_TRUE(o.asked);
    // Neither loop had to wait for the script to run out.
    EXPECT_TRUE(snapshots.empty());
    EXPECT_EQ(desk.loop_depth, 0);
    remove_window();
}

TEST_F(DeskTest, TheLoopSleepsWhenThereIsNothingToDo) {
    const int waits = headless_wait_count();
    type("abc");
    run();
    // Three keys handled without a wait, then one wait when they ran out.
    EXPECT_EQ(headless_wait_count() - waits, 1);
}

namespace {

int depth_seen = 99, command_depth_seen = 99;
int note_depths(void*) {
    depth_seen = desk.loop_depth;
    command_depth_seen = desk.command_depth;
    return 1;
}

// Queues a command and opens a warning over itself.
void queues_then_warns(Event* e, void*) {
    if (e->kind != EVENT_KEY) return;
    EXPECT_EQ(queue_command(20), 1);
    EXPECT_EQ(queue_command(21), 0) << "the first one stays queued";
    show_warning(425);
}

} // namespace

TEST_F(DeskTest, AQueuedCommandRunsOnlyWhenTheTopLevelIsIdle) {
    tables.commands.rows[20] = {.run = note_depths};
    char context = 0;
    ASSERT_TRUE(create_window(queues_then_warns, &SMALL, &context, nullptr, WINDOW_PLAIN));
    // The warning's own loop finds no input (the snapshot) before F1 comes.
    type("x");
    run();
    EXPECT_EQ(depth_seen, 1);
    EXPECT_EQ(command_depth_seen, 0);
    EXPECT_EQ(desk.pending_command, NO_COMMAND);
    remove_window();
}

namespace {

int inner = -1;
// The offer to save, asked again from inside itself (as the memory panic
// during a save would), then cancelled.
bool offer_again(void*, int, const std::string&, bool* cancelled) {
    inner = dispatch_command(1);
    *cancelled = true;
    return false;
}

} // namespace

TEST_F(DeskTest, NoCommandRunsInsideItself) {
    tables.commands.rows[20] = {.run = [](void*) {
        inner = dispatch_command(20);
        return 1;
    }};
    EXPECT_EQ(dispatch_command(20), 1);
    EXPECT_EQ(inner, 0);
    // Command 1 asked inside itself goes on at once.
    KbDialogs d = *kb_dialogs();
    d.confirm_save = offer_again;
    {
        const ServicesScope scope(services_with(&Services::dialogs, &d));
        kb.kb_modified = true;
        EXPECT_EQ(dispatch_command(1), 0);
        EXPECT_EQ(inner, 1);
    }
    kb.kb_modified = false;
}

namespace {

void log_request(Event* e, void*) {
    if (e->kind == EVENT_REQUEST) std::fprintf(stderr, "request %d\n", e->modifier);
}
int log_command_one(void*) {
    std::fprintf(stderr, "command 1\n");
    return 1;
}

} // namespace

TEST_F(DeskTest, QuitOffersToSaveBeforeClosingWhatIsOnTop) {
    // Nothing on top is told to close before the offer is answered: a
    // Cancel there must find it as it was.
    const struct {
        int kind;
        const char* expected;
    } cases[] = {
        {WINDOW_EDITING, "^command 1\n$"},
        {WINDOW_CONFIRM, "^command 1\n$"},
        {WINDOW_PLAIN, "^command 1\n$"},
    };
    // The child runs the test afresh, with a scratch directory of its own
    // for its shutdown to remove.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const auto& c : cases) {
        EXPECT_EXIT(
            {
                tables.commands.rows[1] = {.run = log_command_one};
                char context = 0;
                create_window(log_request, &SMALL, &context, nullptr, c.kind);
                ctrl('q');
                run();
                std::exit(3); // Quit did not end the program
            },
            ::testing::ExitedWithCode(0), c.expected)
            << "kind " << c.kind;
    }
}

TEST_F(DeskTest, QuitWaitsForTheOfferToSaveToBeAnswered) {
    kb.kb_modified = true;
    // Close asks 302; Quit pressed while it is up does nothing, and the
    // offer is answered by the user (F2, Cancel): nothing is thrown away.
    ctrl('q');
    key(K_F2);
    EXPECT_EQ(dispatch_command(34), 0);
    EXPECT_TRUE(kb.kb_modified);
    // Quit itself asks; Cancel keeps the program going.
    ctrl('q');
    key(K_F2);
    run();
    EXPECT_TRUE(kb.kb_modified);
    kb.kb_modified = false;
}
