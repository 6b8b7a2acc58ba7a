// --no-programs: a consultation that may start no program, neither the
// guest programs of the functions a rule calls nor the RUN actions of its
// conclusions (the web server's sessions run so unless told otherwise).
#include "batch/batch.h"
#include "engine/eval.h"
#include "platform/services.h"

namespace {

bool programs_allowed = true;

int no_programs(const std::string&) {
    programs_allowed = false;
    // A function no table knows is then no function at all, for the rest of
    // the run.
    Services without = services();
    without.external_function = {&NO_EXTERNAL_FUNCTION};
    services_use(without);
    return BATCH_OK;
}

const BatchAction PROGRAM_ACTIONS[] = {
    {"--no-programs", nullptr,
     "start no program: neither a guest program for a function a rule calls nor a rule's RUN "
     "action",
     no_programs},
};

} // namespace

bool batch_programs_allowed() {
    return programs_allowed;
}

extern const BatchActionTable batch_program_actions = {
    PROGRAM_ACTIONS, sizeof PROGRAM_ACTIONS / sizeof PROGRAM_ACTIONS[0]};
