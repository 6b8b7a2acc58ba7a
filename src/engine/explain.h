// How? and Why not?: the explanations of an attribute's values, read from
// the record that inference keeps (explain_record.h), as trees whose every
// node has its line of text and the facts a program needs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/records.h"

enum ExplainKind : uint8_t {
    EXPLAIN_HOW,       // the root of How?: the attribute
    EXPLAIN_WHY_NOT,   // the root of Why not?: the attribute
    EXPLAIN_VALUE,     // a value of an attribute
    EXPLAIN_COMBINED,  // several contributions joined into one value
    EXPLAIN_RULE,      // a rule's conclusion list gave the value
    EXPLAIN_PREMISE,   // a premise of a rule as it was evaluated
    EXPLAIN_ANSWER,    // the user's answer to a question
    EXPLAIN_FACTS,     // a fact file
    EXPLAIN_FORMULA,   // the attribute's formula
    EXPLAIN_FOLLOW_UP, // a follow-up expression
    EXPLAIN_GUEST,     // a guest program
    EXPLAIN_INHERITED, // the parent's values
    EXPLAIN_KEPT,      // no record: there before recording, or typed in
    EXPLAIN_SEEN,      // explained above
    EXPLAIN_UNTOLD,    // contributions past the record's bound
    EXPLAIN_NO_RULES,  // no rule concludes the attribute
    EXPLAIN_NOT_TRIED, // a rule that was never tried, and why
    EXPLAIN_TESTED,    // a rule that was tested and gave no value
    EXPLAIN_INACTIVE,  // a rule that is not active
    EXPLAIN_FIRED,     // the list a tested rule fired
    EXPLAIN_REASON,    // why a premise was unknown
    EXPLAIN_OFF,       // nothing is recorded
};

// The names of the kinds, as programs read them ("rule", "premise").
const char* explain_kind_name(uint8_t kind);

struct ExplainNode {
    uint8_t kind = EXPLAIN_HOW;
    std::string text; // the line as the report shows it
    const Attribute* attribute = nullptr;
    int relation = -1; // of a value or a premise
    std::string value; // a value's word, a premise's value text
    double certainty = -1;
    double before = -1; // a contribution joined to an older certainty
    double rule_certainty = -1;
    int rule_label = -1;
    std::vector<std::string> binding; // the objects a rule was bound to
    int truth = -1;                   // TruthValues code of a premise or a rule
    std::string list;                 // the conclusion list fired: THEN, ELSE, IF UNKNOWN
    std::string detail; // the question, the file, the formula, the method, a reason's code
    std::vector<ExplainNode> children;
};

// How? for each value of the attribute.
ExplainNode explain_how(const Attribute* attribute);
// Why not?: the rules that could have concluded the attribute and how
// each fared (for an attribute with values too, whose rules it lists).
ExplainNode explain_why_not(const Attribute* attribute);
// How? when the attribute has values, Why not? when it has none.
ExplainNode explain_attribute(const Attribute* attribute);

// The tree as indented lines, two blanks a level.
void explain_lines(const ExplainNode& node, std::vector<std::string>* lines, int level = 0);

// The name of a rule's conclusion list for a truth ("THEN", "ELSE", "IF
// UNKNOWN"), as the rule listing heads it.
std::string conclusion_list_name(int truth);

// The attribute a line of the conclusions speaks of: a conclusion ("OBJECT
// ATTRIBUTE is VALUE  (certainty C)"), a heading of the goal report
// ("OBJECT ATTRIBUTE:") or a value line under one; `above` holds the lines
// before it, nearest last. Null when it names none.
const Attribute* attribute_on_line(const std::string& line, const std::vector<std::string>& above);
