// A small program for the end-to-end test: a framed window with one field on
// the real terminal, in monochrome after --mono. Typing edits the field; F2
// runs the command line given as the other arguments (the terminal is handed over and taken back);
// Enter or Esc ends it, and the text typed is printed once the terminal is back to normal.
#include <cstdio>
#include <string>

#include "core/msg.h"
#include "platform/cleanup.h"
#include "platform/process.h"
#include "platform/services.h"
#include "platform/terminal_backend.h"
#include "screen/event.h"
#include "screen/field.h"
#include "screen/scheme.h"
#include "screen/setup.h"
#include "screen/video.h"
#include "screen/window.h"

int main(int argc, char** argv) {
    cleanup_install_signals(false);
    use_display(&terminal_backend);
    // The screen hands the terminal over to the program it runs.
    services_use(services_with(&Services::program_screen, &SCREEN_PROGRAM_HANDOVER));
    msg_path = WYNDRELL_BUILD_DIR "/wyndrell.msg";
    int first = 1;
    const bool mono = argc > 1 && std::string(argv[1]) == "--mono";
    if (mono) ++first;
    std::string command;
    for (int i = first; i < argc; ++i)
        command += std::string(i > first ? " " : "") + argv[i];
    if (!screen_startup() || !init_screen(mono)) {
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
        if (e.kind == EVENT_KEY && e.modifier != MOD_ALT &&
            (e.character == 13 || e.character == 27))
            break;
        if (e.kind == EVENT_KEY && e.scan == SCAN_F2 && e.character == 0) {
            if (!command.empty()) run_program(command);
        } else if (e.kind == EVENT_KEY) {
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
