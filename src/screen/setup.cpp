#include "screen/setup.h"

#include "core/msg.h"
#include "core/pool.h"
#include "core/startup.h"
#include "platform/process.h"
#include "platform/services.h"
#include "screen/frame.h"
#include "screen/scheme.h"
#include "screen/video.h"
#include "screen/window.h"

namespace {

// Whether the display is taken, whether another program has the terminal,
// and whether the shutdown steps were added.
struct ScreenState {
    bool is_open = false;
    bool left_for_program = false;
    bool steps_added = false;
};
ScreenState screen;

} // namespace

const ProgramScreen SCREEN_PROGRAM_HANDOVER = {
    .leave = [](void*) { screen_leave(); },
    .resume = [](void*) { screen_return(); },
};

bool screen_is_open() {
    return screen.is_open;
}

bool screen_open(bool mouse) {
    if (screen.is_open) return true;
    if (!display()->start(display()->context, mouse)) return false;
    screen.is_open = true;
    mouse_init();
    return true;
}

bool screen_startup() {
    if (!screen_open(!startup_choices.no_mouse)) return false;
    // Shutdown runs its steps newest first: the windows go before the screen.
    if (!screen.steps_added) {
        screen.steps_added = true;
        shutdown_add_step(screen_shutdown);
        shutdown_add_step(close_all_windows);
    }
    return true;
}

bool init_screen(bool mono) {
    if (!screen_open(true)) return false;
    const bool colour = detect_display() && !mono;
    scheme = colour ? COLOUR_SCHEME : MONO_SCHEME;
    display()->set_monochrome(display()->context, !colour);
    set_normal_cursor_shape(scheme.normal_cursor);
    const std::string request = msg(Msg::terminal_too_small);
    if (!request.empty()) display()->set_too_small_text(display()->context, request.c_str());
    reset_frames(scheme.desktop_attr, true);
    set_cursor_shape(scheme.hidden_cursor);
    current_cursor_shape = scheme.hidden_cursor;
    const Seam<ScreenSteps>& seam = services().screen_steps;
    if (const ScreenSteps* steps = services_need(seam, "screen_steps");
        steps && steps->draw_menu_bar)
        steps->draw_menu_bar(seam.context);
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
    if (!screen.is_open) return;
    mouse_hide();
    reset_screen();
    screen_flush(true);
    display()->stop(display()->context);
    screen.is_open = false;
}

void screen_leave() {
    if (!screen.is_open || screen.left_for_program) return;
    mouse_hide();
    screen_flush();
    display()->leave(display()->context);
    screen.left_for_program = true;
}

void screen_return() {
    if (!screen.is_open || !screen.left_for_program) return;
    screen.left_for_program = false;
    display()->resume(display()->context);
    mouse_init();
    set_cursor_shape(current_cursor_shape);
    screen_flush(true);
    mouse_show();
}
