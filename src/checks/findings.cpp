#include <string>

#include "checks/check_context.h"
#include "checks/checks.h"
#include "core/msg.h"

namespace {

using Check = void (*)(const CheckContext& context, std::vector<Finding>* findings);

// In the order the findings are reported.
const Check CHECKS[] = {check_redundancy,   check_conflict, check_circularity, check_deficiency,
                        check_reachability, check_unused,   check_named_files};

// Catalogue numbers of the severities, the kinds and the record kinds.
constexpr int MSG_SEVERITY = 2400; // error, warning, note
constexpr int MSG_KIND = 2403;     // redundancy, conflict, circularity, deficiency

int record_kind_message(uint16_t kind) {
    switch (kind) {
    case TAG_RULE:
        return 2407;
    case TAG_ATTRIBUTE:
        return 2408;
    case TAG_OBJECT:
        return 2409;
    case TAG_WORD:
        return 2410;
    default:
        return 2411;
    }
}

} // namespace

void check_knowledge_base(std::vector<Finding>* findings) {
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
    if (!record.name.empty()) text += " " + record.name;
    return text;
}

std::vector<std::string> finding_lines(const Finding& finding) {
    // A cycle's records are its path, each needing the next.
    const char* between = finding.kind == FINDING_CIRCULARITY ? " -> " : ", ";
    std::string line =
        msg(2412, msg(MSG_SEVERITY + finding.severity), msg(MSG_KIND + finding.kind));
    for (size_t i = 0; i < finding.records.size(); ++i)
        line += (i ? between : " ") + record_text(finding.records[i]);
    return {line, "    " + finding.advice};
}

std::string findings_summary(const std::vector<Finding>& findings) {
    if (findings.empty()) return msg(2414);
    return msg(2413, int(count_findings(findings, SEVERITY_ERROR)),
               int(count_findings(findings, SEVERITY_WARNING)),
               int(count_findings(findings, SEVERITY_NOTE)));
}
