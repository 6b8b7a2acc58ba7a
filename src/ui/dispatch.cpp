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

namespace {

int result(bool done) {
    return done ? 1 : 0;
}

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
    desk.quit_guard = true;
    const bool go_on = command_offer_save();
    desk.quit_guard = false;
    return result(go_on);
}

int remove_all_goals() {
    if (!confirm(Msg::confirm_remove_all_goals)) return 0;
    std::vector<Goal*> goals;
    for (ListNode* n = list_first(kb.goals); n; n = node_next(n))
        goals.push_back(static_cast<Goal*>(node_data(n)));
    for (Goal* g : goals)
        goal_delete(g);
    show_notice(Msg::goals_removed);
    return 1;
}

int clear_all() {
    clear_all_values();
    show_notice(Msg::values_cleared);
    return 1;
}

// The commands whose work lies below the desk; the others are installed by
// the parts that do them.
struct Table {
    CommandRow rows[COMMAND_COUNT] = {};
    Table() {
        rows[COMMAND_STARTUP_OPEN] = {[] { return result(command_startup_open()); }, nullptr};
        rows[COMMAND_OFFER_SAVE] = {offer_save, nullptr};
        rows[COMMAND_OPEN] = {[] { return result(command_open()); }, can_select_file};
        rows[COMMAND_NEW] = {[] { return result(command_new()); }, can_ask_file_name};
        rows[COMMAND_SAVE_AS] = {[] { return result(command_save_as()); }, can_ask_file_name};
        rows[COMMAND_READ_FACTS] = {[] { return result(command_read_facts()); }, can_select_file};
        rows[COMMAND_SAVE_FACTS] = {[] { return result(command_save_facts()); }, can_ask_file_name};
        rows[COMMAND_REMOVE_ALL_GOALS] = {remove_all_goals, nullptr};
        rows[COMMAND_BACKCHAIN] = {[] { return result(backchain_command()); }, can_pick_attribute};
        rows[COMMAND_FORWARDCHAIN] = {[] { return result(forwardchain_command()); }, nullptr};
        rows[COMMAND_ATTEMPT_ALL_GOALS] = {[] { return result(attempt_all_command()); }, nullptr};
        rows[COMMAND_CLOSE] = {[] { return result(command_close()); }, nullptr};
        rows[COMMAND_SAVE] = {[] { return result(command_save()); }, can_save};
        rows[COMMAND_REVERT] = {[] { return result(command_revert()); }, nullptr};
        rows[COMMAND_CLEAR_ALL] = {clear_all, nullptr};
        rows[COMMAND_CLEAN_UP] = {[] { return command_clean_up(), 1; }, nullptr};
        rows[COMMAND_ATTEMPT_ONE_GOAL] = {[] { return result(attempt_one_command()); },
                                          can_pick_goal};
    }
};
Table table;
CommandRow* const rows = table.rows;

bool running[COMMAND_COUNT] = {};

bool valid(int number) {
    return number >= 0 && number < COMMAND_COUNT;
}

} // namespace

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

int dispatch_command(int number) {
    close_notice();
    working_tick();
    int outcome = 0;
    if (valid(number) && rows[number].run && !running[number]) {
        running[number] = true;
        keep_going_restart();
        outcome = rows[number].run();
        running[number] = false;
    } else if (number == COMMAND_OFFER_SAVE && running[COMMAND_OFFER_SAVE]) {
        outcome = 1;
    }
    working_clear();
    return outcome;
}
