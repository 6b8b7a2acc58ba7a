// Certainty: which value of an attribute is its current value, how a
// premise, an and-group and a rule get their truth and certainty, and the
// Clear all command.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/small_list.h"
#include "model/records.h"

struct TruthCertainty {
    int truth; // TruthValues code
    double certainty;
};

// The attribute's first value, else the first value up its inherited_from
// chain. With numbers_only, the first value whose word is a number and
// whose relation is "is" or "="; then the chain is climbed only past
// attributes that have no values at all.
const Value* current_value(const Attribute* attribute, bool numbers_only);

// Tests one premise against the known values: relation as the clause has
// it (0-7), level the clause's certainty, candidates those of its value
// expression.
TruthCertainty test_premise(const List* known_values, uint16_t relation, double level,
                            const Value* const* candidates, size_t count);

// Certainties to be combined; a few are held in place.
using Certainties = SmallList<double, 2>;

// The running result of the or-groups of one rule: feed it each premise's
// answer in order; it says when the current group or the whole rule is
// decided.
struct RuleCertainty {
    uint16_t combining_b, combining_c;
    bool pursue;                   // an unknown premise ends its group
    bool shortcut;                 // stop after the first true group
    Certainties group_certainties; // the premises of the open group
    Certainties true_groups, false_groups;
    bool group_open, group_done, group_unknown, group_false, any_unknown;
    double group_false_certainty;
};
void rule_certainty_begin(RuleCertainty* r, uint16_t combining_b, uint16_t combining_c, bool pursue,
                          bool shortcut);
// A premise whose connective is "or" (after the first) starts a new group;
// true when the rule's testing may stop here (the group just closed was
// true and no later group is needed).
bool rule_certainty_new_group(RuleCertainty* r);
// Adds a premise's answer to the open group; afterwards group_done says
// that the rest of the group need not be tested.
void rule_certainty_premise(RuleCertainty* r, TruthCertainty premise);
// The rule's truth and certainty once every needed premise is in.
TruthCertainty rule_certainty_end(RuleCertainty* r);

// The Clear all command: every attribute that does not keep its values
// loses them.
void clear_all_values();
