/*
 * Runs an interactive shell on the handed-over terminal, then restores the screen.
 */
#include "external/shell.h"

#include <cstdlib>
#include <vector>

#include "external/terminal_hand_over.h"
#include "platform/terminal_program.h"
#include "screen/scheme.h"
#include "screen/video.h"
#include "ui/dialogs.h"

std::string shell_program() {
    const char* shell = std::getenv("SHELL");
    // An empty SHELL counts as unset.
    return shell && *shell ? shell : "/bin/sh";
}

int shell_to_dos() {
    ScreenHandOver hand_over;
    set_cursor_shape(scheme.normal_cursor);
    current_cursor_shape = scheme.normal_cursor;
    hand_over.leave(msg(Msg::shell_return_hint));
    const bool started = run_on_terminal({shell_program()}, nullptr);
    hand_over.take_back();
    // Only now can a warning be shown: until take_back the terminal was not the program's to draw
    // on.
    if (!started) {
        working_tick();
        show_warning(Msg::shell_not_started);
        working_clear();
    }
    return 1;
}
