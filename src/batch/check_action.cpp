// --check: the findings of the checks on standard output; an error among
// them fails the action.
#include <cstdio>
#include <string>

#include "batch/batch.h"
#include "core/msg.h"
#include "reports/check_listing.h"

namespace {

int check(const std::string&) {
    std::string path;
    size_t errors = 0;
    // The report is made as a file first and its name comes back in path. Only REPORT_WRITTEN
    // leads on to the copying; the other two outcomes return before path is used.
    switch (make_check_file(false, &path, &errors)) {
    case REPORT_STOPPED:
        return BATCH_ABORTED;
    case REPORT_FAILED:
        batch_error(msg(Msg::report_not_written, "check"));
        return BATCH_OUTPUT;
    case REPORT_WRITTEN:
        break;
    }
    const bool copied = copy_report(path, stdout);
    // The file is removed before the copy's outcome is looked at, so a failed copy does not leave
    // it behind.
    std::remove(path.c_str());
    if (!copied) {
        batch_error(msg(Msg::report_not_written, "check"));
        return BATCH_OUTPUT;
    }
    // Findings without an error among them still give BATCH_OK.
    return errors ? BATCH_FINDINGS : BATCH_OK;
}

const BatchAction CHECK_ACTIONS[] = {
    {"--check", nullptr,
     "check the knowledge base for redundant, conflicting, circular and missing knowledge; "
     "status 1 when an error is found",
     check},
};

} // namespace

extern const BatchActionTable batch_check_actions = {CHECK_ACTIONS, sizeof CHECK_ACTIONS /
                                                                        sizeof CHECK_ACTIONS[0]};
