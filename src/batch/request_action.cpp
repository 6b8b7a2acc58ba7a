// --requests: after the actions before it, the program of a JSON dialogue
// may ask How? and Why not? until it closes the dialogue (a web page's
// explanations of the goal report come so).
#include "batch/batch.h"
#include "batch/dialog.h"
#include "core/msg.h"

namespace {

int take_requests(const std::string&) {
    if (!dialog_json()) {
        batch_error(msg(Msg::requests_need_dialog));
        return BATCH_USAGE;
    }
    dialog_take_requests();
    return BATCH_OK;
}

const BatchAction REQUEST_ACTIONS[] = {
    {"--requests", nullptr,
     "with --dialog json: after the actions before it, answer How? and Why not? requests until "
     "the end of input",
     take_requests},
};

} // namespace

extern const BatchActionTable batch_request_actions = {
    REQUEST_ACTIONS, sizeof REQUEST_ACTIONS / sizeof REQUEST_ACTIONS[0]};
