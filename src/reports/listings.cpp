/*
 * Makes the four listings along one path. A command names a kind, whose table row gives the file
 * name, viewer slot, heading, record list and block writer. make_listing_file writes the sorted
 * records below the heading, and the command shows the file once it is complete. The user may stop
 * after each record; report_end then removes the file and no warning is given.
 */
#include "reports/listings.h"

#include "core/msg.h"
#include "core/search_path.h"
#include "model/dialogs.h"
#include "model/kb.h"
#include "model/orders.h"
#include "reports/blocks.h"
#include "reports/report_file.h"

namespace {

// Writes every record's block in listing order, each followed by a blank
// line and the Esc check; false when the user stopped.
using WriteBlocks = bool (*)(ReportFile* out, const List* records);

template <class Record, NodeOrder Order, void (*Write)(ReportFile*, const Record*)>
bool write_blocks(ReportFile* out, const List* records) {
    List* sorted = list_create();
    bool going = list_sorted_copy(sorted, records, Order);
    for (const Record* r : items<const Record>(sorted)) {
        if (!going) break;
        Write(out, r);
        report_line(out, "");
        // A stop after the last record still counts: the loop is over, but the result is false and
        // the file is removed.
        going = dialog_keep_going();
    }
    list_destroy(sorted);
    return going;
}

// The goal listing takes the lowest priority first.
bool goals_ascending(const ListNode* n, const ListNode* e) {
    // True when e belongs before n: with n at priority 5 and e at 3, 3 < 5 holds. Equal priorities
    // give false whichever way round they come.
    return node_item<const Goal>(e)->priority < node_item<const Goal>(n)->priority;
}

struct Listing {
    const char* file_name;
    int slot;
    int heading;
    // A pointer to member, so the constant table holds no list; the list is read from kb when the
    // listing is made.
    List* KbState::*records;
    WriteBlocks write_blocks;
};

// Indexed by ListingKind, so the rows must keep its order: LISTING_RULES is 2 and finds "rule.tmp"
// in the third row.
const Listing LISTINGS[LISTING_KINDS] = {
    {"goal.tmp", VIEWER_GOALS, 1006, &KbState::goals,
     write_blocks<Goal, goals_ascending, write_goal_block>},
    {"obj.tmp", VIEWER_OBJECTS, 1018, &KbState::objects,
     write_blocks<Object, order_objects, write_object_block>},
    {"rule.tmp", VIEWER_RULES, 1028, &KbState::rules,
     write_blocks<Rule, order_rules_by_label, write_rule_block>},
    {"word.tmp", VIEWER_WORDS, 1034, &KbState::words,
     write_blocks<Word, order_words, write_word_block>},
};

int listing_command(ListingKind kind) {
    std::string path;
    const ReportOutcome made = make_listing_file(kind, &path);
    if (made == REPORT_FAILED) report_failure_warning();
    if (made != REPORT_WRITTEN) return 0;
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

int goal_listing() {
    return listing_command(LISTING_GOALS);
}
int object_listing() {
    return listing_command(LISTING_OBJECTS);
}
int rule_listing() {
    return listing_command(LISTING_RULES);
}
int word_listing() {
    return listing_command(LISTING_WORDS);
}
