// The requests that work with the desk: menu commands (97), the user's
// turn (98 and 99), and what inference shows (108, 109).
#include "engine/guest_run.h"
#include "engine/run.h"
#include "external/guest_requests_screen.h"
#include "kbfile/file_commands.h"
#include "model/inherit.h"
#include "ui/desk.h"
#include "ui/dialogs.h"
#include "ui/dispatch.h"
#include "ui/event_loop.h"
#include "ui/question.h"
#include "ui/viewer.h"

namespace {

// The turn lives in one record: it ends through a flag of its own, never
// through the end of whatever loop is innermost.
struct UserTurn {
    bool active = false;
    bool done = false;
};
UserTurn turn;

// The commands a guest runs at once; any other waits in the queue until
// the top-level loop is idle.
bool runs_at_once(int number) {
    switch (number) {
    case COMMAND_OFFER_SAVE:
    case COMMAND_RULE_LISTING:
    case COMMAND_OBJECT_LISTING:
    case COMMAND_WORD_LISTING:
    case COMMAND_STATUS_REPORT:
    case COMMAND_GOAL_LISTING:
    case COMMAND_SAVE:
    case COMMAND_CLEAR_ALL:
        return true;
    default:
        return false;
    }
}

// 97. The start-up command empties the knowledge base without the offer to save
// changes, so no guest may run or queue it.
uint16_t menu_command(GuestCall* call) {
    const int32_t number = call_number(call, 0);
    if (number <= COMMAND_STARTUP_OPEN || number >= GUEST_COMMAND_COUNT) return GUEST_FAILED;
    if (number == COMMAND_READ_FACTS || number == COMMAND_SAVE_FACTS) {
        if (!call_has(call, 1)) return GUEST_FAILED;
        guest_fact_path = call_text(call, 1);
        const int outcome = dispatch_command(number);
        guest_fact_path.clear();
        return outcome ? GUEST_OK : GUEST_FAILED;
    }
    if (runs_at_once(number)) return dispatch_command(number) ? GUEST_OK : GUEST_FAILED;
    return queue_command(number) ? GUEST_OK : GUEST_FAILED;
}

// 98: the turn comes once this guest has ended.
uint16_t ask_user_turn(GuestCall*) {
    GuestRun* run = guest_current();
    if (turn.active || !run) return GUEST_FAILED;
    run->turn_requested = true;
    return GUEST_OK;
}

// 99
uint16_t end_user_turn(GuestCall*) {
    if (!turn.active) return GUEST_FAILED;
    turn.done = true;
    return GUEST_OK;
}

// 108
uint16_t why(GuestCall*) {
    if (!current_run) return GUEST_FAILED;
    explain_why(current_run->in_progress);
    return GUEST_OK;
}

// 109
uint16_t information(GuestCall*) {
    const Attribute* a = guest_pursued_attribute();
    const std::string name = a ? property_text(a, PROP_INFO_TEXT) : std::string();
    if (name.empty()) return GUEST_FAILED;
    return viewer_open(SLOT_OBJECT_INFORMATION, name) ? GUEST_OK : GUEST_FAILED;
}

const GuestRequestRow ROWS[] = {
    {97, "Nt", menu_command}, {98, "", ask_user_turn}, {99, "", end_user_turn},
    {108, "", why},           {109, "", information},
};

} // namespace

const GuestRequestTable guest_desk_requests = {ROWS, sizeof ROWS / sizeof ROWS[0]};

void guest_after_run(GuestRun* run) {
    if (!run || !run->turn_requested || turn.active) return;
    turn.active = true;
    turn.done = false;
    // A tool's turn too lets the user work with the menus.
    const bool tools_open = desk.tools_open;
    desk.tools_open = false;
    working_clear();
    while (!turn.done)
        run_event_loop(&turn.done);
    working_tick();
    desk.tools_open = tools_open;
    turn.active = false;
}

bool user_turn_active() {
    return turn.active;
}
