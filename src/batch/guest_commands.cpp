#include "batch/guest_commands.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "batch/batch.h"
#include "core/msg.h"
#include "core/search_path.h"
#include "engine/guest_requests.h"
#include "engine/guest_run.h"
#include "reports/rule_requests.h"

namespace {

// A command and the action that does its work here; a file name comes
// from the request, or for Save from the knowledge base.
enum ValueFrom { VALUE_NONE, VALUE_GIVEN, VALUE_FIXED, VALUE_KB_PATH };

struct CommandAction {
    int command;
    const char* action; // null: nothing to do without a screen
    ValueFrom from;
    const char* value;
};

const CommandAction COMMANDS[] = {
    {1, nullptr, VALUE_NONE, nullptr}, // the mode never saves what nobody named
    {5, "--facts", VALUE_GIVEN, nullptr}, {6, "--save-facts", VALUE_GIVEN, nullptr},
    {7, "--list", VALUE_FIXED, "rules"},  {8, "--list", VALUE_FIXED, "objects"},
    {9, "--list", VALUE_FIXED, "words"},  {24, "--list", VALUE_FIXED, "status"},
    {29, "--list", VALUE_FIXED, "goals"}, {35, "--save-kb", VALUE_KB_PATH, nullptr},
    {37, "--clear", VALUE_NONE, nullptr},
};

// 97: the commands that the screen runs at once; the others wait for an
// idle top-level loop, which this mode does not have, and fail.
uint16_t menu_command(GuestCall* call) {
    const int32_t number = call_number(call, 0);
    for (const CommandAction& c : COMMANDS) {
        if (c.command != number) continue;
        if (!c.action) return GUEST_OK;
        const BatchAction* action = batch_find_action(c.action);
        std::string value;
        if (c.from == VALUE_GIVEN) {
            if (!call_has(call, 1)) return GUEST_FAILED;
            value = call_text(call, 1);
        } else if (c.from == VALUE_FIXED) {
            value = c.value;
        } else if (c.from == VALUE_KB_PATH) {
            if (current_kb_path.empty()) return GUEST_FAILED;
            value = current_kb_path;
        }
        return action && action->run(value) == BATCH_OK ? GUEST_OK : GUEST_FAILED;
    }
    return GUEST_FAILED;
}

const GuestRequestRow COMMAND_ROW = {97, "Nt", menu_command};

// A guest's standard error, line by line, as the mode's own lines are.
void error_line(void*, const std::string& program, const std::string& line) {
    batch_error_detail(program + ": " + line);
}

// The most a timeout may be: what the milliseconds of an int hold.
constexpr double TIMEOUT_MAX_SECONDS = 2e6;

int guest_timeout(const std::string& value) {
    char* end = nullptr;
    const double seconds = std::strtod(value.c_str(), &end);
    if (value.empty() || *end || !(seconds > 0) || seconds > TIMEOUT_MAX_SECONDS) {
        batch_error(msg(Msg::guest_timeout_invalid, value));
        return BATCH_USAGE;
    }
    guest_settings.timeout_ms = std::max(1, int(seconds * 1000));
    return BATCH_OK;
}

const BatchAction GUEST_ACTIONS[] = {
    {"--guest-timeout", "SECONDS",
     "stop a guest program's call that takes longer (for the actions after it)", guest_timeout},
};

} // namespace

extern const BatchActionTable batch_guest_actions = {GUEST_ACTIONS, sizeof GUEST_ACTIONS /
                                                                        sizeof GUEST_ACTIONS[0]};

const GuestHooks BATCH_GUEST_HOOKS = {.error_line = error_line};

void batch_guest_requests() {
    guest_channel_requests();
    guest_request_put(COMMAND_ROW);
    guest_requests_put(guest_rule_requests);
}
