#include "ui/dispatch.h"

#include <vector>

#include "core/search_path.h"
#include "engine/certainty.h"
#include "engine/consult_io.h"
#include "engine/forward.h"
#include "engine/goals.h"
#include "kbfile/file_commands.h"
#include "model/dialogs.h"
#include "model/goals.h"
#include "model/kb.h"
#include "platform/services.h"
#include "ui/desk.h"
#include "ui/dialogs.h"
#include "ui/modal.h"

namespace {

int result(bool done) {
    return done ? 1 : 0;
}

bool can_select_file(void*) {
    const KbDialogs* d = kb_dialogs();
    return d && d->select_file;
}
bool can_ask_file_name(void*) {
    const KbDialogs* d = kb_dialogs();
    return d && d->ask_file_name;
}
bool can_pick_attribute(void*) {
    const ConsultationIO* io = consultation_io();
    return io && io->pick_attribute;
}
bool can_pick_goal(void*) {
    const ConsultationIO* io = consultation_io();
    return io && io->pick_goal;
}
// Save without a file of its own becomes Save as.
bool can_save(void* context) {
    return !current_kb_path.empty() || can_ask_file_name(context);
}

// Asked again while it asks (the memory panic during a save), it goes on at
// once: dispatch_command answers 1 for it.
int offer_save(void*) {
    ModalScope modal;
    modal.guard(&desk.quit_guard);
    return result(command_offer_save());
}

int remove_all_goals(void*) {
    if (!confirm(Msg::confirm_remove_all_goals)) return 0;
    std::vector<Goal*> goals;
    for (Goal* g : items<Goal>(kb.goals))
        goals.push_back(g);
    for (Goal* g : goals)
        goal_delete(g);
    show_notice(Msg::goals_removed);
    return 1;
}

int clear_all(void*) {
    clear_all_values();
    show_notice(Msg::values_cleared);
    return 1;
}

bool running[COMMAND_COUNT] = {};

bool valid(int number) {
    return number >= 0 && number < COMMAND_COUNT;
}

// The row of a valid number in the services record in force.
const CommandRow* row_of(int number) {
    if (!valid(number)) return nullptr;
    const CommandTable* table = services_need(services().commands, "commands");
    return table ? &table->rows[number] : nullptr;
}

} // namespace

void desk_commands(CommandTable* table) {
    CommandRow* rows = table->rows;
    rows[COMMAND_STARTUP_OPEN] = {.run = [](void*) { return result(command_startup_open()); }};
    rows[COMMAND_OFFER_SAVE] = {.run = offer_save};
    rows[COMMAND_OPEN] = {.run = [](void*) { return result(command_open()); },
                          .available = can_select_file};
    rows[COMMAND_NEW] = {.run = [](void*) { return result(command_new()); },
                         .available = can_ask_file_name};
    rows[COMMAND_SAVE_AS] = {.run = [](void*) { return result(command_save_as()); },
                             .available = can_ask_file_name};
    rows[COMMAND_READ_FACTS] = {.run = [](void*) { return result(command_read_facts()); },
                                .available = can_select_file};
    rows[COMMAND_SAVE_FACTS] = {.run = [](void*) { return result(command_save_facts()); },
                                .available = can_ask_file_name};
    rows[COMMAND_REMOVE_ALL_GOALS] = {.run = remove_all_goals};
    rows[COMMAND_BACKCHAIN] = {.run = [](void*) { return result(backchain_command()); },
                               .available = can_pick_attribute};
    rows[COMMAND_FORWARDCHAIN] = {.run = [](void*) { return result(forwardchain_command()); }};
    rows[COMMAND_ATTEMPT_ALL_GOALS] = {.run = [](void*) { return result(attempt_all_command()); }};
    rows[COMMAND_CLOSE] = {.run = [](void*) { return result(command_close()); }};
    rows[COMMAND_SAVE] = {.run = [](void*) { return result(command_save()); },
                          .available = can_save};
    rows[COMMAND_REVERT] = {.run = [](void*) { return result(command_revert()); }};
    rows[COMMAND_CLEAR_ALL] = {.run = clear_all};
    rows[COMMAND_CLEAN_UP] = {.run = [](void*) { return command_clean_up(), 1; }};
    rows[COMMAND_ATTEMPT_ONE_GOAL] = {.run = [](void*) { return result(attempt_one_command()); },
                                      .available = can_pick_goal};
}

bool command_available(int number) {
    const CommandRow* row = row_of(number);
    return row && row->run && (!row->available || row->available(services().commands.context));
}

int dispatch_command(int number) {
    close_notice();
    working_tick();
    int outcome = 0;
    const CommandRow* row = row_of(number);
    if (row && row->run && !running[number]) {
        ModalScope scope;
        scope.guard(&running[number]);
        keep_going_restart();
        outcome = row->run(services().commands.context);
    } else if (number == COMMAND_OFFER_SAVE && running[COMMAND_OFFER_SAVE]) {
        outcome = 1;
    }
    working_clear();
    return outcome;
}
