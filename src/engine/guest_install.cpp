#include "core/msg.h"
#include "engine/eval.h"
#include "engine/guest_requests.h"
#include "engine/guest_run.h"
#include "engine/guest_tables.h"
#include "engine/run.h"

namespace {

// A function the tables do not know runs the guest program of its name;
// its result text is the function's value.
// A run that fails says why in the conclusions.
bool external_function(void*, const std::string& name, int,
                       const std::vector<std::string>& arguments, std::string* answer) {
    GuestFailure failure;
    if (run_guest(name, arguments, nullptr, answer, &failure)) return true;
    conclusion_message(msg(failure.started ? Msg::external_function_failed
                                           : Msg::external_function_not_run_because,
                           name, failure.reason));
    return false;
}

} // namespace

void guest_channel_requests() {
    for (const GuestRequestTable* table :
         {&guest_run_requests, &guest_kb_requests, &guest_property_requests, &guest_text_requests,
          &guest_file_requests})
        guest_requests_put(*table);
}

const ExternalFunction GUEST_EXTERNAL_FUNCTION = {.run = external_function};
