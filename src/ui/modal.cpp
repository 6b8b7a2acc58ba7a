/*
 * Records what a dialog takes and undoes it in the destructor: the working indicator first, then
 * counters and flags, then windows, and the form last.
 */
#include "ui/modal.h"

#include <cassert>

#include "screen/window.h"
#include "ui/dialogs.h"
#include "ui/event_loop.h"
#include "ui/form.h"

ModalScope::~ModalScope() {
    if (paused) working_resume(working_was_on);
    // Going backwards matters when one flag is guarded twice: the later hold saved the earlier
    // one's value, so it must be undone first.
    for (int i = hold_count - 1; i >= 0; --i) {
        const Hold& h = holds[i];
        if (h.counter) --*h.counter;
        if (h.flag) *h.flag = h.before;
    }
    for (int i = window_count - 1; i >= 0; --i)
        remove_window_of(find_window(windows[i]));
    if (form) release_current_form(form);
}

void ModalScope::make_current(Form* f) {
    assert(!form);
    form = f;
    take_current_form(f);
}

void ModalScope::count(int* counter) {
    assert(hold_count < HOLDS_MAX);
    if (hold_count == HOLDS_MAX) return;
    ++*counter;
    holds[hold_count++] = {counter, nullptr, false};
}

void ModalScope::guard(bool* flag, bool value) {
    assert(hold_count < HOLDS_MAX);
    if (hold_count == HOLDS_MAX) return;
    holds[hold_count++] = {nullptr, flag, *flag};
    *flag = value;
}

void ModalScope::own_window(const void* context) {
    assert(window_count < WINDOWS_MAX);
    if (window_count < WINDOWS_MAX) windows[window_count++] = context;
}

void ModalScope::pause_working() {
    if (paused) return;
    paused = true;
    working_was_on = working_pause();
}

void ModalScope::run(const bool* done, const bool* open) {
    pause_working();
    // The event loop is entered again if it returns before either condition ends the dialog.
    while (!*done && (!open || *open))
        run_event_loop(done);
}
