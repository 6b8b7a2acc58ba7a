#include "reports/listings.h"

#include "core/msg.h"
#include "core/search_path.h"
#include "model/dialogs.h"
#include "model/kb.h"
#include "reports/blocks.h"
#include "reports/listing_order.h"
#include "reports/report_file.h"

namespace {

// Writes every record's block in listing order, each followed by a blank
// line and the Esc check; false when the user stopped.
using WriteBlocks = bool (*)(ReportFile* out, const List* records);

template <class Record, std::vector<Record*> (*Order)(const List*), void (*Write)(ReportFile*, const Record*)>
bool write_blocks(ReportFile* out, const List* records) {
    for (const Record* r : Order(records)) {
        Write(out, r);
        report_line(out, "");
        if (!dialog_keep_going()) return false;
    }
    return true;
}

struct Listing {
    const char* file_name;
    int slot;
    int heading;
    List* KbState::*records;
    WriteBlocks write_blocks;
};

const Listing LISTINGS[LISTING_KINDS] = {
    {"goal.tmp", VIEWER_GOALS, 1006, &KbState::goals, write_blocks<Goal, goals_by_priority, write_goal_block>},
    {"obj.tmp", VIEWER_OBJECTS, 1018, &KbState::objects, write_blocks<Object, objects_by_name, write_object_block>},
    {"rule.tmp", VIEWER_RULES, 1028, &KbState::rules, write_blocks<Rule, rules_by_label, write_rule_block>},
    {"word.tmp", VIEWER_WORDS, 1034, &KbState::words, write_blocks<Word, words_by_text, write_word_block>},
};

int listing_command(ListingKind kind) {
    std::string path;
    if (make_listing_file(kind, &path) != REPORT_WRITTEN) return 0;
    return report_show(LISTINGS[kind].slot, path) ? 1 : 0;
}

} // namespace

ReportOutcome make_listing_file(ListingKind kind, std::string* path) {
    if (kind < 0 || kind >= LISTING_KINDS || !path) return REPORT_FAILED;
    const Listing& listing = LISTINGS[kind];
    ReportFile out;
    if (!report_begin(&out, listing.slot, listing.file_name)) return REPORT_FAILED;
    report_line(&out, msg(listing.heading, current_kb_path));
    report_line(&out, "");
    const bool complete = listing.write_blocks(&out, kb.*listing.records);
    if (complete) report_line(&out, msg(listing.heading, current_kb_path));
    *path = out.path;
    return report_end(&out, complete);
}

int goal_listing() { return listing_command(LISTING_GOALS); }
int object_listing() { return listing_command(LISTING_OBJECTS); }
int rule_listing() { return listing_command(LISTING_RULES); }
int word_listing() { return listing_command(LISTING_WORDS); }
