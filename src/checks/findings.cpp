/*
 * Runs the checks one after another and turns their findings into text. One context is built first
 * and handed read-only to each check along with a shared list, so the order of the table sets the
 * order of the findings. The text functions need only the finished findings: severity and kind are
 * added to the number of a first message, which ties the enums to the order of the messages.
 */
#include <string>

#include "checks/check_context.h"
#include "checks/checks.h"
#include "core/msg.h"

namespace {

using Check = void (*)(const CheckContext& context, std::vector<Finding>* findings);

// In the order the findings are reported.
const Check CHECKS[] = {check_redundancy,   check_conflict, check_circularity, check_deficiency,
                        check_reachability, check_unused,   check_named_files};

// A finding's severity and kind pick their texts by offset from the first.
static_assert(Msg::severity_warning == Msg::severity_error + SEVERITY_WARNING &&
              Msg::severity_note == Msg::severity_error + SEVERITY_NOTE);
static_assert(Msg::finding_kind_conflict == Msg::finding_kind_redundancy + FINDING_CONFLICT &&
              Msg::finding_kind_circularity == Msg::finding_kind_redundancy + FINDING_CIRCULARITY &&
              Msg::finding_kind_deficiency == Msg::finding_kind_redundancy + FINDING_DEFICIENCY);

// A tag other than the four named here is worded as a goal.
int record_kind_message(uint16_t kind) {
    switch (kind) {
    case TAG_RULE:
        return Msg::finding_rule;
    case TAG_ATTRIBUTE:
        return Msg::finding_attribute;
    case TAG_OBJECT:
        return Msg::finding_object;
    case TAG_WORD:
        return Msg::finding_word;
    default:
        return Msg::finding_goal;
    }
}

} // namespace

void check_knowledge_base(std::vector<Finding>* findings) {
    // Findings of an earlier run are dropped, so the caller may reuse its list.
    findings->clear();
    CheckContext context;
    check_context_build(&context);
    for (Check check : CHECKS)
        check(context, findings);
}

size_t count_findings(const std::vector<Finding>& findings, FindingSeverity severity) {
    size_t count = 0;
    for (const Finding& f : findings)
        count += f.severity == severity;
    return count;
}

std::string record_text(const FindingRecord& record) {
    std::string text = msg(record_kind_message(record.kind), int(record.number));
    // A record without a name is shown by kind and number alone, with no trailing space.
    if (!record.name.empty()) text += " " + record.name;
    return text;
}

std::vector<std::string> finding_lines(const Finding& finding) {
    // A cycle's records are its path, each needing the next.
    const char* between = finding.kind == FINDING_CIRCULARITY ? " -> " : ", ";
    std::string line = msg(Msg::finding_heading, msg(Msg::severity_error + finding.severity),
                           msg(Msg::finding_kind_redundancy + finding.kind));
    // The first record follows a space, later ones the separator, so a cycle ends its line like
    // "rule 4 -> attribute 12 -> rule 4".
    for (size_t i = 0; i < finding.records.size(); ++i)
        line += (i ? between : " ") + record_text(finding.records[i]);
    return {line, "    " + finding.advice};
}

std::string findings_summary(const std::vector<Finding>& findings) {
    if (findings.empty()) return msg(Msg::check_no_findings);
    return msg(Msg::check_totals, int(count_findings(findings, SEVERITY_ERROR)),
               int(count_findings(findings, SEVERITY_WARNING)),
               int(count_findings(findings, SEVERITY_NOTE)));
}
