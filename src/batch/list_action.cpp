// --list KIND: a listing or the status report on standard output.
#include <cstdio>
#include <string>

#include "batch/batch.h"
#include "core/msg.h"
#include "model/names.h"
#include "reports/listings.h"
#include "reports/status_report.h"

namespace {

// make_listing_file takes the kind as a parameter, so these wrappers give each listing the
// signature that KINDS holds; make_status_file has it already.
ReportOutcome make_goals(std::string* path) {
    return make_listing_file(LISTING_GOALS, path);
}
ReportOutcome make_objects(std::string* path) {
    return make_listing_file(LISTING_OBJECTS, path);
}
ReportOutcome make_rules(std::string* path) {
    return make_listing_file(LISTING_RULES, path);
}
ReportOutcome make_words(std::string* path) {
    return make_listing_file(LISTING_WORDS, path);
}

struct ListKind {
    const char* name;
    ReportOutcome (*make)(std::string* path);
};

// The menu commands in guest_commands.cpp pass these names to --list, so a name changed here must
// change there and in the help text below.
const ListKind KINDS[] = {
    {"goals", make_goals}, {"objects", make_objects},    {"rules", make_rules},
    {"words", make_words}, {"status", make_status_file},
};

// The report is written to its scratch file as the menu command writes it,
// then copied out without its markers.
int list(const std::string& kind) {
    for (const ListKind& k : KINDS) {
        if (!names_equal(kind.c_str(), k.name)) continue;
        std::string path;
        switch (k.make(&path)) {
        // A stopped report ends with its own status and no message; a failed one is reported under
        // the table's spelling of the kind.
        case REPORT_STOPPED:
            return BATCH_ABORTED;
        case REPORT_FAILED:
            batch_error(msg(2072, k.name));
            return BATCH_OUTPUT;
        case REPORT_WRITTEN:
            break;
        }
        // The result is kept so that the scratch file is removed whether or not the copy worked.
        const bool copied = copy_report(path, stdout);
        std::remove(path.c_str());
        if (copied) return BATCH_OK;
        batch_error(msg(2072, k.name));
        return BATCH_OUTPUT;
    }
    // Reached only when no row matched, as each match returns from inside the loop.
    batch_error(msg(2071, kind));
    return BATCH_USAGE;
}

const BatchAction LIST_ACTIONS[] = {
    {"--list", "KIND",
     "write a listing to standard output: KIND is goals, objects, rules, words or "
     "status (the status report)",
     list},
};

} // namespace

extern const BatchActionTable batch_list_actions = {LIST_ACTIONS,
                                                    sizeof LIST_ACTIONS / sizeof LIST_ACTIONS[0]};
