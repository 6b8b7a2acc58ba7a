/*
 * Saves the character cells, releases the display to another program and later rebuilds the screen
 * from the saved copy, so take_back needs an earlier leave on the same object.
 */
#include "external/terminal_hand_over.h"

#include "platform/headless_backend.h"
#include "platform/terminal_program.h"
#include "screen/scheme.h"
#include "screen/setup.h"
#include "screen/video.h"

bool screen_on_terminal() {
    return display() != &headless_backend;
}

void ScreenHandOver::leave(const std::string& banner) {
    mouse_hide();
    // save_rect writes through a bare pointer, so the buffer must already hold the whole screen.
    saved.assign(SCREEN_CELLS, 0);
    save_rect(1, 1, SCREEN_ROWS, SCREEN_COLS, saved.data());
    screen_leave();
    if (!banner.empty() && screen_on_terminal()) terminal_write_line(banner);
}

void ScreenHandOver::take_back() {
    screen_return();
    restore_rect(1, 1, SCREEN_ROWS, SCREEN_COLS, saved.data());
    set_cursor_shape(scheme.hidden_cursor);
    current_cursor_shape = scheme.hidden_cursor;
    mouse_init();
    mouse_show();
    screen_flush(true);
}
