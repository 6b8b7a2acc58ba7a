#include "ui/desk_start.h"

#include "core/pool.h"
#include "core/startup.h"
#include "kbfile/file_commands.h"
#include "screen/setup.h"
#include "screen/window.h"
#include "ui/desk.h"
#include "ui/dialogs.h"
#include "ui/dispatch.h"
#include "ui/event_loop.h"
#include "ui/first_hint.h"
#include "ui/menus.h"
#include "ui/options_dialog.h"
#include "ui/question.h"
#include "ui/screen_dialogs.h"
#include "ui/viewer.h"

namespace {

void close_every_viewer() {
    viewers_close_all(true);
}

// Memory is used up: say so, offer to save, and end.
void screen_memory_panic() {
    show_warning(413);
    dispatch_command(1);
    shutdown(1);
}

} // namespace

void ui_install() {
    draw_menu_bar_install(draw_menu_bar);
    close_notice_install(close_notice);
    close_viewers_install(close_every_viewer);
    // Every window goes before the knowledge base's records do.
    kb_discard_install(close_all_windows);
    screen_dialogs_install();
    question_install(ask_question);
    page_setup_install(page_setup_command);
    command_install(38, {options_command, nullptr});
    memory_panic_install(screen_memory_panic);
}

void desk_main() {
    clear_menus();
    dispatch_command(0);
    set_menus_idle();
    first_hint_show();
    run_event_loop();
    shutdown(0);
}
