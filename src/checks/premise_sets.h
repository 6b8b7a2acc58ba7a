// Whether premises joined by "and" can hold together: the conflict checks
// judge one rule's and-groups, and two rules' groups taken together.
#pragma once

#include <unordered_set>
#include <vector>

#include "model/records.h"

enum PremiseVerdict : int {
    PREMISES_NEVER_HOLD, // certainly never all true at once
    PREMISES_CAN_HOLD,   // some values of their attributes make all of them true
    PREMISES_UNSURE,     // an expression, or a form the checks do not reason about
};

// Attributes that hold one value only wherever a rule bound to instances
// may find them: the attribute and every copy below it is single-valued.
struct SingleValued {
    std::unordered_set<const Attribute*> not_everywhere; // single, but some copy below is not
};
void single_valued_build(SingleValued* single, const std::vector<Attribute*>& attributes);
bool holds_one_value(const SingleValued& single, const Attribute* attribute);

PremiseVerdict judge_premises(const SingleValued& single,
                              const std::vector<const Clause*>& premises);

// The and-groups of a rule's premises: an "or" starts a new group.
std::vector<std::vector<const Clause*>> premise_groups(const Rule* rule);
