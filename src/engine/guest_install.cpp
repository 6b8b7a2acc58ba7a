#include "engine/eval.h"
#include "engine/guest_requests.h"
#include "engine/guest_run.h"
#include "engine/guest_tables.h"

namespace {

// A function the tables do not know runs the guest program of its name;
// its result text is the function's value.
bool external_function(const std::string& name, int, const std::vector<std::string>& arguments,
                       std::string* answer) {
    return run_guest(name, arguments, nullptr, answer);
}

} // namespace

void guest_channel_install() {
    for (const GuestRequestTable* table :
         {&guest_run_requests, &guest_kb_requests, &guest_property_requests, &guest_text_requests,
          &guest_file_requests})
        guest_requests_install(*table);
    external_function_install(external_function);
}
