/*
 * Answers "Why?" by walking the list of work in progress in its own order and writing each goal,
 * rule or expression under a heading for its kind, between two copies of the title.
 */
#include "reports/why_report.h"

#include "core/msg.h"
#include "engine/run.h"
#include "expr/render.h"
#include "reports/blocks.h"

namespace {

// ReportSlot does not list this slot, so a new slot there must not take 5.
constexpr int WHY_SLOT = 5;

} // namespace

ReportOutcome make_why_file(const List* in_progress, std::string* path) {
    if (!path) return REPORT_FAILED;
    ReportFile out;
    if (!report_begin(&out, WHY_SLOT, "why.tmp")) return REPORT_FAILED;
    report_line(&out, msg(1067));
    report_line(&out, "");
    for (const ListNode* n = list_first(in_progress); n; n = n->next) {
        switch (n->tag) {
        case PROGRESS_GOAL:
            report_line(&out, msg(1065));
            report_line(&out, goal_line(node_item<const Goal>(n)));
            break;
        case PROGRESS_RULE:
            report_line(&out, msg(1145));
            write_rule_block(&out, node_item<const Rule>(n));
            break;
        case PROGRESS_EXPRESSION:
            report_line(&out, msg(1066));
            report_line(&out, render_expression(node_item<const List>(n)));
            break;
        default:
            // Goes on with the next node of the list, passing over the blank line below, so an
            // entry of another kind leaves no gap in the report.
            continue;
        }
        report_line(&out, "");
    }
    report_line(&out, msg(1067));
    *path = out.path;
    return report_end(&out, true);
}
