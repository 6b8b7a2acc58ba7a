// The modal scope: what a dialog takes from the desk comes back when the
// scope ends, whether the dialog ran its loop or returned early, and the
// "Working" indicator comes back only where it was on.
#include "desk_fixture.h"
#include "screen/event.h"
#include "screen/window.h"
#include "ui/desk.h"
#include "ui/dialogs.h"
#include "ui/event_loop.h"
#include "ui/form.h"
#include "ui/modal.h"

namespace {

const WindowGeometry SMALL = {10, 5, 30, 6, 2, 0x1E, 0x1F};

struct Dialog {
    bool done = false;
    bool open = true;
    int confirm_lock_seen = -1;
    bool quit_guard_seen = false;
};

void ends_on_a_key(Event* e, void* context) {
    auto* d = static_cast<Dialog*>(context);
    if (e->kind != EVENT_KEY) return;
    d->confirm_lock_seen = desk.confirm_lock;
    d->quit_guard_seen = desk.quit_guard;
    d->done = true;
    end_event_loop();
}

// A dialog holding everything a scope can hold; `runs` says whether it
// runs its loop or returns before.
void dialog(Dialog* d, Form* form, bool runs) {
    ModalScope modal;
    modal.make_current(form);
    if (!create_window(ends_on_a_key, &SMALL, d, nullptr, WINDOW_PLAIN)) return;
    modal.own_window(d);
    modal.count(&desk.confirm_lock);
    modal.guard(&desk.quit_guard);
    modal.guard(&desk.tools_open, false);
    if (runs) modal.run(&d->done, &d->open);
}

} // namespace

TEST_F(DeskTest, AModalScopeGivesBackWhatTheDialogTookHoweverItEnds) {
    for (const bool runs : {true, false}) {
        Form outer, inner;
        desk.current_form = &outer;
        desk.confirm_lock = 1;
        desk.quit_guard = false;
        desk.tools_open = true;
        const int windows = window_count();
        key(K_ENTER);
        Dialog d;
        dialog(&d, &inner, runs);
        EXPECT_EQ(desk.current_form, &outer) << runs;
        EXPECT_EQ(inner.outer, nullptr) << runs;
        EXPECT_EQ(desk.confirm_lock, 1) << runs;
        EXPECT_FALSE(desk.quit_guard) << runs;
        EXPECT_TRUE(desk.tools_open) << runs;
        EXPECT_EQ(window_count(), windows) << runs;
        EXPECT_EQ(d.done, runs);
        if (runs) {
            // While it ran, the dialog held them.
            EXPECT_EQ(d.confirm_lock_seen, 2);
            EXPECT_TRUE(d.quit_guard_seen);
        }
        run();
        desk.current_form = nullptr;
    }
}

TEST_F(DeskTest, AModalLoopEndsWhenWhatItShowsIsNoLongerOpen) {
    Dialog d;
    ASSERT_TRUE(create_window(ends_on_a_key, &SMALL, &d, nullptr, WINDOW_PLAIN));
    d.open = false;
    key(K_ENTER);
    {
        ModalScope modal;
        modal.own_window(&d);
        modal.run(&d.done, &d.open);
    }
    // The key was never read: the loop did not start.
    EXPECT_FALSE(d.done);
    run();
}

TEST_F(DeskTest, TheWorkingIndicatorComesBackAfterADialogOnlyIfItWasOn) {
    struct Case {
        bool on_before, runs;
        const char* after; // the indicator's cells afterwards
    };
    // A scope that never ran its loop leaves the indicator as it was, in
    // the same phase.
    for (const Case c : {Case{true, true, "Working   "}, Case{false, true, "          "},
                         Case{true, false, "Working.  "}, Case{false, false, "          "}}) {
        working_clear();
        if (c.on_before) {
            working_tick();
            working_tick();
        }
        Dialog d;
        key(K_ENTER);
        {
            ModalScope modal;
            ASSERT_TRUE(create_window(ends_on_a_key, &SMALL, &d, nullptr, WINDOW_PLAIN));
            modal.own_window(&d);
            if (c.runs) {
                modal.run(&d.done);
                EXPECT_EQ(text_at(1, 67, 10), "          ");
            }
        }
        EXPECT_EQ(text_at(1, 67, 10), c.after) << c.on_before << c.runs;
        EXPECT_EQ(desk.working_shown, c.on_before) << c.on_before << c.runs;
        run();
    }
}
