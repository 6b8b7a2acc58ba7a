#include "ui/desk_start.h"

#include "core/pool.h"
#include "core/startup.h"
#include "engine/progress.h"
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
void show_progress(const Progress& progress) {
    working_progress(progress.goal, progress.bindings);
}

const ProgressDisplay WORKING_PROGRESS = {show_progress, working_progress_clear};

void screen_memory_panic() {
    show_warning(Msg::memory_used_up);
    dispatch_command(COMMAND_OFFER_SAVE);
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
    command_install(COMMAND_OPTIONS, {options_command, nullptr});
    memory_panic_install(screen_memory_panic);
    progress_install(&WORKING_PROGRESS);
}

void desk_main() {
    clear_menus();
    dispatch_command(COMMAND_STARTUP_OPEN);
    set_menus_idle();
    first_hint_show();
    run_event_loop();
    shutdown(0);
}
