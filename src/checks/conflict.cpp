// Conflict: premises of one rule that can never hold together, and rules
// that can hold together and conclude contradictory values.
#include <algorithm>
#include <set>
#include <unordered_map>

#include "checks/check_context.h"
#include "checks/premise_sets.h"
#include "core/msg.h"
#include "model/rules.h"
#include "model/words.h"

namespace {

// An attribute concluded by many rules is compared pair by pair up to this
// many pairs, so that the check stays fast; conflicts past it go unreported.
constexpr size_t PAIRS_PER_ATTRIBUTE = 4096;

struct Concluded {
    size_t rule; // index in the context's rules
    const Word* word;
    bool negated; // "is not" / "<>"
};

// A rule without premises always holds: its one group is empty.
std::vector<std::vector<const Clause*>> groups_of(const Rule* r) {
    std::vector<std::vector<const Clause*>> groups = premise_groups(r);
    if (groups.empty()) groups.emplace_back();
    return groups;
}

// The groups of a rule are alternatives, so two rules can hold together if one group of each can.
// With 2 groups in one and 3 in the other, up to 6 joined lists are judged. An undecided verdict
// counts as no, so that only sure conflicts are reported.
bool can_hold_together(const SingleValued& single, const Rule* a, const Rule* b) {
    for (const auto& ga : groups_of(a))
        for (const auto& gb : groups_of(b)) {
            std::vector<const Clause*> both = ga;
            both.insert(both.end(), gb.begin(), gb.end());
            if (judge_premises(single, both) == PREMISES_CAN_HOLD) return true;
        }
    return false;
}

// A word and its own negation contradict however many values the attribute holds. Two different
// words, say red and blue, contradict only where it holds one value; two negations never do.
bool contradict(const SingleValued& single, const Attribute* a, const Concluded& x,
                const Concluded& y) {
    if (x.negated != y.negated) return words_match(x.word, y.word);
    return !x.negated && !words_match(x.word, y.word) && holds_one_value(single, a);
}

void self_contradictions(const CheckContext& context, const SingleValued& single,
                         std::vector<Finding>* findings) {
    for (const Rule* r : context.rules)
        for (const auto& group : premise_groups(r)) {
            if (judge_premises(single, group) != PREMISES_NEVER_HOLD) continue;
            // One impossible group is enough for a finding, even if another alternative of the
            // rule could hold, and the break keeps it to one finding per rule.
            add_finding(findings, FINDING_CONFLICT, SEVERITY_ERROR, {rule_record(r)},
                        msg(2423, int(r->number)));
            break;
        }
}

} // namespace

void check_conflict(const CheckContext& context, std::vector<Finding>* findings) {
    SingleValued single;
    // Must come before the checks below, which ask through it whether an attribute holds one
    // value.
    single_valued_build(&single, context.attributes);
    self_contradictions(context, single, findings);
    std::unordered_map<const Attribute*, std::vector<Concluded>> concluded;
    std::vector<const Attribute*> order;
    for (size_t i = 0; i < context.rules.size(); ++i)
        for (const Clause* c : items<const Clause>(context.rules[i]->conclusions)) {
            const Word* w = clause_word(c);
            if (!w || !c->attribute) continue;
            const bool is = c->relation == REL_IS || c->relation == REL_EQ;
            const bool is_not = c->relation == REL_IS_NOT || c->relation == REL_NE;
            if (!is && !is_not) continue;
            auto [at, fresh] = concluded.try_emplace(c->attribute);
            // Walking the map would give no dependable order, so the attributes are listed apart
            // and sorted by number, which keeps the findings in a stable order.
            if (fresh) order.push_back(c->attribute);
            at->second.push_back({i, w, is_not});
        }
    std::sort(order.begin(), order.end(),
              [](const Attribute* a, const Attribute* b) { return a->number < b->number; });
    // Kept across attributes: two rules that contradict each other on several are reported once,
    // under the lowest-numbered attribute that shows it.
    std::set<std::pair<size_t, size_t>> reported;
    for (const Attribute* a : order) {
        const std::vector<Concluded>& list = concluded[a];
        size_t pairs = 0;
        for (size_t i = 0; i < list.size() && pairs < PAIRS_PER_ATTRIBUTE; ++i)
            for (size_t k = i + 1; k < list.size() && pairs < PAIRS_PER_ATTRIBUTE; ++k) {
                const Concluded &x = list[i], &y = list[k];
                if (!contradict(single, a, x, y)) continue;
                // Counts contradictory pairs only, including those already reported or unable to
                // hold together, so the limit bounds the costly calls to can_hold_together.
                ++pairs;
                const Rule *rx = context.rules[x.rule], *ry = context.rules[y.rule];
                // A rule that concludes both sides needs no test of two sets of premises. Its key
                // holds the same index twice and so cannot clash with that of two rules.
                if (x.rule == y.rule) {
                    if (reported.insert({x.rule, x.rule}).second)
                        add_finding(findings, FINDING_CONFLICT, SEVERITY_WARNING,
                                    {rule_record(rx), attribute_record(a)},
                                    msg(2425, int(rx->number), attribute_text(a)));
                    continue;
                }
                const auto key = std::minmax(x.rule, y.rule);
                // The lookup comes first to spare the costly judgement of a pair already reported.
                if (reported.count(key) || !can_hold_together(single, rx, ry)) continue;
                reported.insert(key);
                const Rule* first = context.rules[key.first];
                const Rule* second = context.rules[key.second];
                add_finding(findings, FINDING_CONFLICT, SEVERITY_WARNING,
                            {rule_record(first), rule_record(second), attribute_record(a)},
                            msg(2424, int(first->number), int(second->number), attribute_text(a)));
            }
    }
}
