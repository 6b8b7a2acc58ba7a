// --list KIND: a listing or the status report on standard output.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "batch/batch.h"
#include "batch/json_events.h"
#include "batch/json_listings.h"
#include "core/line_file.h"
#include "core/msg.h"
#include "model/names.h"
#include "reports/listings.h"
#include "reports/status_report.h"

namespace {

// This wrapper and the three after it fix the listing's constant, so that each has the
// one-argument form that ListKind::make calls, as make_status_file already has.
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
    // Also the name used in error messages and passed on as the JSON "kind", so changing it
    // changes the output.
    const char* name;
    ReportOutcome (*make)(std::string* path);
};

const ListKind KINDS[] = {
    {"goals", make_goals}, {"objects", make_objects},    {"rules", make_rules},
    {"words", make_words}, {"status", make_status_file},
};

// Under --format json: the listing's records, or the status report's facts
// with its lines.
bool json_report(const std::string& kind, const std::string& path) {
    // For a listing the records come from the model and the scratch file is not read. Of the kinds
    // in KINDS only "status" goes on to read its file.
    if (json_listing(kind)) return true;
    std::ifstream in(path);
    if (!in) return false;
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        // Only a marker in the first column is dropped; the same character further on in a line is
        // kept.
        if (!line.empty() && line[0] == LINE_MARKER) line.erase(0, 1);
        lines.push_back(line);
    }
    json_status(lines);
    return true;
}

// The report is written to its scratch file as the menu command writes it,
// then copied out without its markers.
int list(const std::string& kind) {
    for (const ListKind& k : KINDS) {
        if (!names_equal(kind.c_str(), k.name)) continue;
        std::string path;
        switch (k.make(&path)) {
        case REPORT_STOPPED:
            return BATCH_ABORTED;
        case REPORT_FAILED:
            batch_error(msg(Msg::report_not_written, k.name));
            return BATCH_OUTPUT;
        case REPORT_WRITTEN:
            break;
        }
        const bool copied = json_format() ? json_report(k.name, path) : copy_report(path, stdout);
        // Removed before the result is tested, so the scratch file goes away whether or not the
        // copy succeeded.
        std::remove(path.c_str());
        if (copied) return BATCH_OK;
        batch_error(msg(Msg::report_not_written, k.name));
        return BATCH_OUTPUT;
    }
    batch_error(msg(Msg::listing_kind_unknown, kind));
    return BATCH_USAGE;
}

const BatchAction LIST_ACTIONS[] = {
    {"--list", "KIND",
     "write a listing to standard output: KIND is goals, objects, rules, words or "
     "status (the status report)",
     list},
};

} // namespace

// A const at namespace scope is otherwise local to its file; extern lets the table be linked from
// elsewhere. The count follows the array, so a new action needs only its entry.
extern const BatchActionTable batch_list_actions = {LIST_ACTIONS,
                                                    sizeof LIST_ACTIONS / sizeof LIST_ACTIONS[0]};
