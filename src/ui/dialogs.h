// The boxes that tell and ask: the transient notice, the Warning box, the
// Please Confirm dialog, the "Working" indicator on the menu bar, and the
// Esc check of long work.
#pragma once

#include <cstdint>
#include <string>

#include "core/msg.h"

// A notice stays up until the next window, event or command; 1 when shown.
int show_notice_text(const std::string& text);
template <class... Args> int show_notice(int number, const Args&... args) {
    return show_notice_text(msg(number, args...));
}
void close_notice();

// Shows the box and returns once a key or a click acknowledged it.
void show_warning_text(const std::string& text);
template <class... Args> void show_warning(int number, const Args&... args) {
    show_warning_text(msg(number, args...));
}

// Yes/No when cancelled is null (true for Yes); Save/Cancel/Discard
// otherwise (true for Save, *cancelled set for Cancel). The number tells
// which question it is: while "stop saving?" or "go on after Esc?" is up
// the menus do nothing, so no command can start inside the work that asked.
bool confirm_text(int number, const std::string& text, bool* cancelled);
template <class... Args> bool confirm(int number, const Args&... args) {
    return confirm_text(number, msg(number, args...), nullptr);
}

void working_tick();
void working_clear();
// Beside the indicator, what a long run is doing: the goal it seeks and the
// bindings it tried, in the PROGRESS_CELLS before the indicator; the
// goal's name gives way to the count where both do not fit.
constexpr int PROGRESS_CELLS = 10;
void working_progress(const std::string& goal, uint64_t bindings);
void working_progress_clear();
// Around a dialog's loop: the indicator is off while the user is asked, and
// comes back afterwards only if it was on before.
bool working_pause();
void working_resume(bool was_on);

// Long work calls this between steps: Esc asks whether to go on with the
// current work; false when the user chose to stop.
bool keep_going();
// keep_going at most every KEEP_GOING_LOOK_US, for work that asks at every
// step: between looks it answers "go on" without reading the terminal.
constexpr uint64_t KEEP_GOING_LOOK_US = 5000;
bool keep_going_paced();
// Work starting afresh: its first keep_going_paced looks, so that an Esc
// typed ahead is answered at once.
void keep_going_restart();
