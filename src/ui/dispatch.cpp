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
    if (!confirm(303)) return 0;
    std::vector<Goal*> goals;
    for (Goal* g : items<Goal>(kb.goals))
        goals.push_back(g);
    for (Goal* g : goals)
        goal_delete(g);
    show_notice(513);
    return 1;
}

int clear_all(void*) {
    clear_all_values();
    show_notice(514);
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
    rows[0] = {.run = [](void*) { return result(command_startup_open()); }};
    rows[1] = {.run = offer_save};
    rows[2] = {.run = [](void*) { return result(command_open()); }, .available = can_select_file};
    rows[3] = {.run = [](void*) { return result(command_new()); }, .available = can_ask_file_name};
    rows[4] = {.run = [](void*) { return result(command_save_as()); },
               .available = can_ask_file_name};
    rows[5] = {.run = [](void*) { return result(command_read_facts()); },
               .available = can_select_file};
    rows[6] = {.run = [](void*) { return result(command_save_facts()); },
               .available = can_ask_file_name};
    rows[30] = {.run = remove_all_goals};
    rows[31] = {.run = [](void*) { return result(backchain_command()); },
                .available = can_pick_attribute};
    rows[32] = {.run = [](void*) { return result(forwardchain_command()); }};
    rows[33] = {.run = [](void*) { return result(attempt_all_command()); }};
    rows[34] = {.run = [](void*) { return result(command_close()); }};
    rows[35] = {.run = [](void*) { return result(command_save()); }, .available = can_save};
    rows[36] = {.run = [](void*) { return result(command_revert()); }};
    rows[37] = {.run = clear_all};
    rows[41] = {.run = [](void*) { return command_clean_up(), 1; }};
    rows[42] = {.run = [](void*) { return result(attempt_one_command()); },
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
    } else if (number == 1 && running[1]) {
        outcome = 1;
    }
    working_clear();
    return outcome;
}
