// A modal dialog's hold on the desk. Each dialog makes one on its stack,
// names what it takes as it takes it (the form it makes current, the
// desk's counters and guards it holds, its windows), runs its nested loop
// through it, and gets everything back in reverse order when the scope
// ends, whichever way the dialog returns: save the state, run the loop,
// restore.
#pragma once

struct Form;

struct ModalScope {
    ModalScope() = default;
    ~ModalScope();
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;

    // The form is the current one until the scope ends (unless it was
    // closed before); the one that was current becomes its outer form.
    void make_current(Form* form);
    // *counter is one higher until the scope ends.
    void count(int* counter);
    // *flag is `value` until the scope ends, then what it was before.
    void guard(bool* flag, bool value = true);
    // The window made with this context goes when the scope ends; a
    // dialog of two windows with one context gives it twice.
    void own_window(const void* context);
    // The "Working" indicator is off from now until the scope ends, and
    // comes back then only if it was on; run does it when it is not done.
    void pause_working();
    // The nested event loop, until *done holds or, given `open`, *open
    // no longer does.
    void run(const bool* done, const bool* open = nullptr);

    // What the scope gives back, in the order it was taken.
    static constexpr int HOLDS_MAX = 4;
    struct Hold {
        int* counter;
        bool* flag;
        bool before;
    };
    Hold holds[HOLDS_MAX] = {};
    int hold_count = 0;
    static constexpr int WINDOWS_MAX = 2;
    const void* windows[WINDOWS_MAX] = {};
    int window_count = 0;
    Form* form = nullptr;
    bool paused = false;
    bool working_was_on = false;
};
