// Checks of a knowledge base: anomalies that load and run but answer wrongly
// (redundant, conflicting and circular rules, missing or unreachable
// knowledge). A finding is reported only when it holds for the records as
// they stand, whatever the user answers; what depends on the answers or on
// guest programs is left out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum FindingKind : int {
    FINDING_REDUNDANCY,
    FINDING_CONFLICT,
    FINDING_CIRCULARITY,
    FINDING_DEFICIENCY,
};

enum FindingSeverity : int {
    SEVERITY_ERROR,
    SEVERITY_WARNING,
    SEVERITY_NOTE,
};

// A record a finding is about: its kind (the master list's tag: TAG_RULE,
// TAG_OBJECT, TAG_ATTRIBUTE, TAG_WORD, TAG_GOAL), number and name.
struct FindingRecord {
    uint16_t kind;
    uint16_t number;
    std::string name;
};

struct Finding {
    FindingKind kind;
    FindingSeverity severity;
    std::vector<FindingRecord> records;
    std::string advice; // one sentence: what is wrong and what to do
};

// Runs every check on the open knowledge base; the findings come kind by
// kind, each kind's in the order of the records.
void check_knowledge_base(std::vector<Finding>* findings);

size_t count_findings(const std::vector<Finding>& findings, FindingSeverity severity);

// The text of a finding: a line with its severity, kind and records, then
// its advice indented on the next line.
std::vector<std::string> finding_lines(const Finding& finding);
// "rule 4 battery", "attribute 12 car|lights", ...
std::string record_text(const FindingRecord& record);
// The closing line: the number of findings of each severity.
std::string findings_summary(const std::vector<Finding>& findings);
