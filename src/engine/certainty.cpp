/*
 * Weighs known values against rule premises and combines the answers into one truth and certainty
 * for a rule. test_premise turns an attribute's values and a clause's candidates into a
 * TruthCertainty, and a RuleCertainty collects such answers in and-groups joined by "or". The
 * order of calls matters: rule_certainty_begin resets the record, rule_certainty_new_group comes
 * before the first premise of a later group, and rule_certainty_end closes the last group and
 * gives the verdict. Choosing an attribute's current value and clearing values across the
 * knowledge base are done here too.
 */
#include "engine/certainty.h"

#include "engine/explain_record.h"
#include "engine/relation.h"
#include "model/inherit.h"
#include "model/kb.h"
#include "model/values.h"

const Value* current_value(const Attribute* attribute, bool numbers_only) {
    // A chain read from a damaged file may loop; it cannot be longer than
    // the number of attributes.
    size_t steps = kb_count_attributes() + 1;
    for (const Attribute* a = attribute; a && steps--; a = a->inherited_from) {
        ListNode* first = list_first(a->values);
        if (!first) continue;
        if (!numbers_only) return node_item<const Value>(first);
        for (const Value* v : items<const Value>(a->values)) {
            if (v->word && v->word->is_number && (v->relation == REL_IS || v->relation == REL_EQ))
                return v;
        }
        // An attribute with values of its own hides the chain even when none of them is a usable
        // number, so the search ends without climbing.
        return nullptr;
    }
    return nullptr;
}

TruthCertainty test_premise(const List* known_values, uint16_t relation, double level,
                            const Value* const* candidates, size_t count) {
    // A negated relation is tested as its positive counterpart, and the answer is turned round at
    // the end.
    const bool negated = relation == REL_IS_NOT || relation == REL_NE;
    const int asked = relation == REL_IS_NOT ? int(REL_IS)
                      : relation == REL_NE   ? int(REL_EQ)
                                             : int(relation);
    int answer = TRUTH_UNKNOWN;
    double certainty = 1.0;
    bool some_false = false;
    double false_certainty = 1.0;
    // A Between call puts a candidate without a word in front, followed by its second and then its
    // first bound.
    const bool between = count > 0 && candidates[0]->word == nullptr;
    for (const ListNode* n = list_first(known_values); n && answer != TRUTH_TRUE; n = n->next) {
        const Value* known = node_item<const Value>(n);
        if (!reaches_level(level, known->certainty)) continue;
        if (between) {
            // Between needs exactly its two bounds; never read past them.
            answer = count == 3 ? test_between(known, asked, candidates[2], candidates[1])
                                : TRUTH_UNKNOWN;
            certainty = known->certainty;
            if (answer == TRUTH_FALSE) some_false = true, false_certainty = certainty;
            continue;
        }
        for (size_t i = 0; i < count; ++i) {
            const Value* b = candidates[i];
            if (!b->word || !reaches_level(level, b->certainty)) continue;
            answer = test_relation(known, asked, b);
            // A certainty above 1 is the mark of a made candidate and leaves the known value's
            // certainty alone; otherwise the two are averaged, so 0.8 and 0.6 give 0.7.
            certainty =
                b->certainty > 1.0 ? known->certainty : (known->certainty + b->certainty) / 2;
            if (answer == TRUTH_FALSE) some_false = true, false_certainty = certainty;
            if (answer == TRUTH_TRUE) break;
        }
    }
    if (!negated) {
        // One true comparison outweighs any false ones before it; without one, the last false
        // comparison supplies the certainty.
        if (answer != TRUTH_TRUE && some_false) return {TRUTH_FALSE, false_certainty};
        return {answer, answer == TRUTH_UNKNOWN ? 1.0 : certainty};
    }
    if (answer == TRUTH_TRUE) return {TRUTH_FALSE, certainty};
    if (answer == TRUTH_FALSE) return {TRUTH_TRUE, 1.0};
    return {TRUTH_UNKNOWN, 1.0};
}

void rule_certainty_begin(RuleCertainty* r, uint16_t combining_b, uint16_t combining_c, bool pursue,
                          bool shortcut) {
    r->combining_b = combining_b;
    r->combining_c = combining_c;
    r->pursue = pursue;
    r->shortcut = shortcut;
    r->group_certainties.clear();
    r->true_groups.clear();
    r->false_groups.clear();
    r->group_open = r->group_done = r->group_unknown = r->group_false = r->any_unknown = false;
    r->group_false_certainty = 1.0;
}

namespace {

// Closes the open group; true when it was true.
bool close_group(RuleCertainty* r) {
    if (!r->group_open) return false;
    r->group_open = false;
    bool was_true = false;
    // With pursue off an unknown premise does not end its group, so a later false one can still
    // decide it; false is therefore looked at before unknown.
    if (r->group_false) {
        r->false_groups.push_back(r->group_false_certainty);
    } else if (r->group_unknown) {
        r->any_unknown = true;
    } else {
        r->true_groups.push_back(
            combine(r->combining_b, r->group_certainties.data(), r->group_certainties.size()));
        was_true = true;
    }
    r->group_certainties.clear();
    r->group_done = r->group_unknown = r->group_false = false;
    return was_true;
}

} // namespace

bool rule_certainty_new_group(RuleCertainty* r) {
    // close_group stands first in the condition because the old group must be closed even when
    // neither flag lets the testing stop.
    const bool stop = close_group(r) && (r->shortcut || !r->pursue);
    // A group left untested takes no part in the rule's certainty.
    r->group_open = !stop;
    return stop;
}

void rule_certainty_premise(RuleCertainty* r, TruthCertainty premise) {
    r->group_open = true;
    // Premises after the deciding one are ignored, so a false group keeps the certainty of its
    // first false premise.
    if (r->group_done) return;
    if (premise.truth == TRUTH_FALSE) {
        r->group_false = true;
        r->group_false_certainty = premise.certainty;
        r->group_done = true;
    } else if (premise.truth == TRUTH_UNKNOWN) {
        r->group_unknown = true;
        if (r->pursue) r->group_done = true;
    } else {
        r->group_certainties.push_back(premise.certainty);
    }
}

TruthCertainty rule_certainty_end(RuleCertainty* r) {
    const bool had_groups =
        r->group_open || !r->true_groups.empty() || !r->false_groups.empty() || r->any_unknown;
    close_group(r);
    if (!had_groups) return {TRUTH_TRUE, 1.0};
    // One true group settles the rule, and an unknown group outranks false ones: the rule is false
    // only when every group that was closed is false.
    if (!r->true_groups.empty())
        return {TRUTH_TRUE, combine(r->combining_c, r->true_groups.data(), r->true_groups.size())};
    if (r->any_unknown) return {TRUTH_UNKNOWN, 1.0};
    return {TRUTH_FALSE, combine(r->combining_c, r->false_groups.data(), r->false_groups.size())};
}

void clear_all_values() {
    // The values kept are explained as kept from before.
    explain_record_clear();
    for (Attribute* a : items<Attribute>(kb.attributes)) {
        if (property_flag(a, PROP_KEEP_VALUES)) continue;
        if (clear_values(a)) {
            mark_changed(a);
            kb.facts_modified = true;
        }
    }
}
