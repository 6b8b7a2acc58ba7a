/*
 * Connects the interactive desk to the services record and runs it. desk_services fills tables the
 * caller owns and points the record at them and at constants, so the tables must outlive the
 * record. desk_main then runs the start-up command, enables the menus and stays in the event loop
 * until the process ends.
 */
#include "ui/desk_start.h"

#include "core/pool.h"
#include "core/startup.h"
#include "engine/eval.h"
#include "engine/guest_run.h"
#include "engine/progress.h"
#include "kbfile/file_commands.h"
#include "model/words.h"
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

const ProgressDisplay WORKING_PROGRESS = {
    .show = [](void*,
               const Progress& progress) { working_progress(progress.goal, progress.bindings); },
    .clear = [](void*) { working_progress_clear(); },
};

// Memory is used up: say so, offer to save, and end.
const MemoryPanic SCREEN_MEMORY_PANIC = {
    .panic =
        [](void*) {
            // The offer goes through dispatch_command, so a panic during an offer to save does not
            // open a second one: the command already running gives 1 at once, and the process
            // ends.
            show_warning(Msg::memory_used_up);
            dispatch_command(COMMAND_OFFER_SAVE);
            shutdown(1);
        },
};

const ScreenSteps DESK_STEPS = {
    .draw_menu_bar = [](void*) { draw_menu_bar(); },
    .close_notice = [](void*) { close_notice(); },
    .close_viewers = [](void*) { viewers_close_all(true); },
};

const KbClosing NOTHING_TO_CLOSE = {.close = nullptr};

} // namespace

void desk_services(ScreenTables* tables, Services* record) {
    tables->dialogs = screen_kb_dialogs();
    tables->consultation = screen_consultation_io();
    // Replaces one member of the table assigned just above, so it must stay after that assignment,
    // which would overwrite it.
    tables->consultation.ask = [](void*, Goal* goal, const List* in_progress,
                                  std::vector<AnswerRow>* rows) {
        return ask_question(goal, in_progress, rows);
    };
    // Emptied first so that no row is left from an earlier fill; desk_commands then sets its rows,
    // and row 38, COMMAND_OPTIONS, is added after it.
    tables->commands = {};
    desk_commands(&tables->commands);
    tables->commands.rows[38] = {.run = [](void*) { return options_command(); }};
    tables->menus = {.page_setup = [](void*) { page_setup_command(); }};
    tables->writers = {};
    // Every window goes before the knowledge base's records do.
    tables->kb_file = {.discard = [](void*) { close_all_windows(); }};
    *record = {
        .memory_panic = {&SCREEN_MEMORY_PANIC},
        .synonyms = {&WORD_SYNONYMS},
        .program_screen = {&SCREEN_PROGRAM_HANDOVER},
        .kb_closing = {&NOTHING_TO_CLOSE},
        .dialogs = {&tables->dialogs},
        .consultation = {&tables->consultation},
        .external_function = {&NO_EXTERNAL_FUNCTION},
        .progress = {&WORKING_PROGRESS},
        .guest_hooks = {&NO_GUEST_HOOKS},
        .kb_file = {&tables->kb_file},
        .screen_steps = {&DESK_STEPS},
        .report_writers = {&tables->writers},
        .commands = {&tables->commands},
        .menu_operations = {&tables->menus},
    };
}

void desk_main() {
    clear_menus();
    dispatch_command(COMMAND_STARTUP_OPEN);
    set_menus_idle();
    first_hint_show();
    run_event_loop();
    // The function is declared noreturn, so the process must end here if the loop returns.
    shutdown(0);
}
