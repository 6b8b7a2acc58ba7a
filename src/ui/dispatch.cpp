/*
 * Runs commands by number through a table of rows, each an operation with an optional test of
 * whether it can be used. The table starts with the commands whose work lies below the desk, and
 * command_install replaces a row later. dispatch_command surrounds each run with the closing of
 * the notice and the Working indicator, and a flag for each number stops a command from starting
 * inside itself while leaving it free to start a different one.
 */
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
#include "ui/desk.h"
#include "ui/dialogs.h"
#include "ui/modal.h"

namespace {

int result(bool done) {
    return done ? 1 : 0;
}

// The table is looked up at each call and not kept, so the answer follows what is installed at
// that moment; a missing table and a null entry both mean no.
bool can_select_file() {
    const KbDialogs* d = kb_dialogs();
    return d && d->select_file;
}
bool can_ask_file_name() {
    const KbDialogs* d = kb_dialogs();
    return d && d->ask_file_name;
}
bool can_pick_attribute() {
    const ConsultationIO* io = consultation_io();
    return io && io->pick_attribute;
}
bool can_pick_goal() {
    const ConsultationIO* io = consultation_io();
    return io && io->pick_goal;
}
// Save without a file of its own becomes Save as.
bool can_save() {
    return !current_kb_path.empty() || can_ask_file_name();
}

// Asked again while it asks (the memory panic during a save), it goes on at
// once: dispatch_command answers 1 for it.
int offer_save() {
    ModalScope modal;
    modal.guard(&desk.quit_guard);
    return result(command_offer_save());
}

int remove_all_goals() {
    if (!confirm(303)) return 0;
    // The goals are gathered first so that goal_delete does not change kb.goals while it is being
    // walked.
    std::vector<Goal*> goals;
    for (Goal* g : items<Goal>(kb.goals))
        goals.push_back(g);
    for (Goal* g : goals)
        goal_delete(g);
    show_notice(513);
    return 1;
}

int clear_all() {
    clear_all_values();
    show_notice(514);
    return 1;
}

// The commands whose work lies below the desk; the others are installed by
// the parts that do them.
struct Table {
    CommandRow rows[COMMAND_COUNT] = {};
    Table() {
        rows[0] = {[] { return result(command_startup_open()); }, nullptr};
        rows[1] = {offer_save, nullptr};
        rows[2] = {[] { return result(command_open()); }, can_select_file};
        rows[3] = {[] { return result(command_new()); }, can_ask_file_name};
        rows[4] = {[] { return result(command_save_as()); }, can_ask_file_name};
        rows[5] = {[] { return result(command_read_facts()); }, can_select_file};
        rows[6] = {[] { return result(command_save_facts()); }, can_ask_file_name};
        rows[30] = {remove_all_goals, nullptr};
        rows[31] = {[] { return result(backchain_command()); }, can_pick_attribute};
        rows[32] = {[] { return result(forwardchain_command()); }, nullptr};
        rows[33] = {[] { return result(attempt_all_command()); }, nullptr};
        rows[34] = {[] { return result(command_close()); }, nullptr};
        rows[35] = {[] { return result(command_save()); }, can_save};
        rows[36] = {[] { return result(command_revert()); }, nullptr};
        rows[37] = {clear_all, nullptr};
        // The comma drops whatever command_clean_up gives and yields 1, so this command counts as
        // done whenever it ran.
        rows[41] = {[] { return command_clean_up(), 1; }, nullptr};
        rows[42] = {[] { return result(attempt_one_command()); }, can_pick_goal};
    }
};
Table table;
CommandRow* const rows = table.rows;

bool running[COMMAND_COUNT] = {};

bool valid(int number) {
    return number >= 0 && number < COMMAND_COUNT;
}

} // namespace

// Gives back the row it replaces, so that a caller can restore it later; a number out of range
// changes nothing and gives an empty row.
CommandRow command_install(int number, CommandRow row) {
    if (!valid(number)) return {};
    const CommandRow previous = rows[number];
    rows[number] = row;
    return previous;
}

bool command_available(int number) {
    return valid(number) && rows[number].run &&
           (!rows[number].available || rows[number].available());
}

// The notice is closed before the run, so one that the command itself shows, as clear_all does, is
// not closed by this call. Availability is not tested here: a caller that depends on it asks
// command_available first.
int dispatch_command(int number) {
    close_notice();
    working_tick();
    int outcome = 0;
    // The range test must come first, since the number indexes both arrays.
    if (valid(number) && rows[number].run && !running[number]) {
        ModalScope scope;
        scope.guard(&running[number]);
        keep_going_restart();
        outcome = rows[number].run();
    } else if (number == 1 && running[1]) {
        outcome = 1;
    }
    working_clear();
    return outcome;
}
