#include "external/suspend.h"

#include <signal.h>
#include <unistd.h>

#include "external/terminal_hand_over.h"
#include "screen/video.h"

namespace {

// A shell with job control runs each job in a process group of its own; a
// program in its session leader's group has no shell that could `fg` it.
bool job_control() {
    return getpgrp() != getsid(0);
}

} // namespace

void suspend_program() {
    if (!screen_on_terminal() || !job_control()) {
        error_tone();
        return;
    }
    ScreenHandOver hand_over;
    hand_over.leave();
    // The whole job stops, as the terminal's own Ctrl-Z would stop it: a
    // script that started the program waits no longer than the program
    // does. `fg` (SIGCONT) goes on from here.
    kill(0, SIGTSTP);
    hand_over.take_back();
}
