/*
 * Carries the terminal through start-up, loan to another program and shutdown. screen_startup
 * opens it and registers the later steps, and init_screen then picks the scheme and draws the
 * empty desktop. Two flags guard the order: is_open makes a second open succeed without effect and
 * a shutdown of a closed screen do nothing, while left_for_program pairs screen_leave with
 * screen_return.
 */
#include "screen/setup.h"

#include "core/msg.h"
#include "core/pool.h"
#include "core/startup.h"
#include "platform/process.h"
#include "screen/frame.h"
#include "screen/scheme.h"
#include "screen/video.h"
#include "screen/window.h"

namespace {

DrawMenuBar draw_menu_bar_hook = nullptr;

bool is_open = false;
bool left_for_program = false;

} // namespace

DrawMenuBar draw_menu_bar_install(DrawMenuBar draw) {
    const DrawMenuBar previous = draw_menu_bar_hook;
    draw_menu_bar_hook = draw;
    return previous;
}

bool screen_is_open() {
    return is_open;
}

bool screen_open(bool mouse) {
    if (is_open) return true;
    if (!display()->start(display()->context, mouse)) return false;
    is_open = true;
    mouse_init();
    return true;
}

bool screen_startup() {
    if (!screen_open(!startup_choices.no_mouse)) return false;
    // Shutdown runs its steps newest first: the windows go before the screen.
    static bool steps_added = false;
    // A second start-up must not add the steps again, or shutdown would run them twice.
    if (!steps_added) {
        steps_added = true;
        shutdown_add_step(screen_shutdown);
        shutdown_add_step(close_all_windows);
    }
    static const ProgramScreen PROGRAM_SCREEN = {screen_leave, screen_return};
    program_screen_install(&PROGRAM_SCREEN);
    return true;
}

bool init_screen(bool mono) {
    // After screen_startup this returns at once, so an earlier choice of no mouse stands.
    if (!screen_open(true)) return false;
    const bool colour = detect_display() && !mono;
    scheme = colour ? COLOUR_SCHEME : MONO_SCHEME;
    display()->set_monochrome(display()->context, !colour);
    // Recorded before windows set their cursors: set_cursor_shape compares with it at the time of
    // the call.
    set_normal_cursor_shape(scheme.normal_cursor);
    const std::string request = msg(MSG_TERMINAL_TOO_SMALL);
    if (!request.empty()) display()->set_too_small_text(display()->context, request.c_str());
    reset_frames(scheme.desktop_attr, true);
    set_cursor_shape(scheme.hidden_cursor);
    current_cursor_shape = scheme.hidden_cursor;
    if (draw_menu_bar_hook) draw_menu_bar_hook();
    pool_ensure(POOL_WINDOWS, sizeof(Window));
    screen_flush(true);
    return true;
}

void reset_screen() {
    reset_frames(make_attr(15, 0), true);
    set_cursor_shape(scheme.normal_cursor);
    current_cursor_shape = scheme.normal_cursor;
}

void screen_shutdown() {
    if (!is_open) return;
    mouse_hide();
    reset_screen();
    // The reset picture has to go out while the display still runs.
    screen_flush(true);
    display()->stop(display()->context);
    is_open = false;
}

void screen_leave() {
    if (!is_open || left_for_program) return;
    mouse_hide();
    screen_flush();
    display()->leave(display()->context);
    left_for_program = true;
}

void screen_return() {
    if (!is_open || !left_for_program) return;
    left_for_program = false;
    display()->resume(display()->context);
    mouse_init();
    // Leaving did not change current_cursor_shape, so this brings back the cursor the top window
    // had.
    set_cursor_shape(current_cursor_shape);
    screen_flush(true);
    mouse_show();
}
