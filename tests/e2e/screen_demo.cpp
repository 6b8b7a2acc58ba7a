// A small program for the end-to-end test: a framed window with one field on
// the real terminal. Typing edits the field; Enter or Esc ends it, and the
// text typed is printed once the terminal is back to normal.
#include <cstdio>
#include <string>

#include "core/msg.h"
#include "platform/cleanup.h"
#include "screen/event.h"
#include "screen/field.h"
#include "screen/scheme.h"
#include "screen/setup.h"
#include "screen/video.h"
#include "screen/window.h"

int main() {
    cleanup_install_signals(false);
    msg_path = WYNDRELL_BUILD_DIR "/wyndrell.msg";
    if (!screen_open(true) || !init_screen(false)) {
        fputs("screen_demo: no terminal\n", stderr);
        return 2;
    }
    const WindowGeometry g{10, 5, 40, 8, 3, scheme.form_attr, scheme.form_frame_attr};
    if (!create_window(nullptr, &g, nullptr, " Demo ", WINDOW_EDITING)) return 3;
    write_text(7, 12, scheme.form_attr, "Name:");
    EditField field;
    field_init(&field, 7, 18, 1, 20, "");
    remember_undo(field.text);
    draw_field(&field);
    Event e{};
    for (;;) {
        if (!read_event(&e, false)) {
            wait_input(-1);
            continue;
        }
        if (e.kind == EVENT_KEY && e.modifier != MOD_ALT && (e.character == 13 || e.character == 27)) break;
        if (e.kind == EVENT_KEY) {
            edit_key(&e, &field);
        } else if (e.kind == EVENT_PRESS && e.row == field.area_row && e.column >= field.area_col &&
                   e.column < field.area_col + field.area_cols) {
            edit_mouse(&e, &field);
        }
    }
    const std::string typed = field.text;
    close_all_windows();
    screen_shutdown();
    printf("typed: %s\n", typed.c_str());
    return 0;
}
