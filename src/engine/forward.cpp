#include "engine/forward.h"

#include <algorithm>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/msg.h"
#include "engine/backward.h"
#include "engine/consult_io.h"
#include "engine/pointer_counts.h"
#include "engine/run.h"
#include "model/attributes.h"
#include "model/kb.h"
#include "model/objects.h"
#include "model/options.h"
#include "model/uses.h"
#include "model/values.h"
#include "model/words.h"

namespace {

// The copies of inherited attributes that Forwardchain put on the agenda
// without a change: the rules of the attributes they inherit from are
// tried for every binding already, through those attributes.
using FilledCopies = std::unordered_set<const Attribute*>;

// Stops the run of a rule caught in a loop of changing values.
void stop_looping(InferenceRun* run, const Rule* rule, uint64_t rounds) {
    conclusion_message(msg(2030, int(rule->label), (unsigned long long)rounds));
    run->aborted = true;
}

uint64_t round_limit() {
    return FORWARD_ROUNDS_MARGIN + kb_count_rules();
}

// The rounds of a rule tried for one instance: a rule written on a class is
// taken up once for each instance whose copy changed, which is no loop.
struct SeededRounds {
    struct Key {
        const Rule* rule;
        const Object* seed;
        bool operator==(const Key&) const = default;
    };
    struct Hash {
        size_t operator()(const Key& k) const {
            return std::hash<const void*>()(k.rule) * 31 + std::hash<const void*>()(k.seed);
        }
    };
    std::unordered_map<Key, uint32_t, Hash> counts;
};

// How many times the rule was taken up, counting this one.
uint32_t count_round(const Rule* rule, const Object* seed, RecordCounts* rounds,
                     SeededRounds* seeded) {
    if (!seed) return ++rounds->at(rule, rule->number);
    return ++seeded->counts[{rule, seed}];
}

// Tries the rules that test the attribute, bound with the seed (null: every
// binding of their classes); true when one stored a value.
bool try_premise_rules(const Attribute* a, Object* seed, RecordCounts* rounds, SeededRounds* seeded,
                       uint64_t limit, InferenceRun* run) {
    bool fired = false;
    // Nothing that inference does changes which rules test an attribute,
    // so the list is walked as it stands. Each next node is read before
    // the rule is tried, so that fetching it overlaps the rule's work.
    for (auto [n, rule] : entries<Rule>(a->premise_rules)) {
        if (run->aborted) break;
        if (!rule->active) continue;
        if (const uint32_t taken = count_round(rule, seed, rounds, seeded); taken > limit) {
            stop_looping(run, rule, taken);
            break;
        }
        if (try_rule(rule, seed, nullptr, run->forward_pursue, run)) fired = true;
    }
    return fired;
}

bool by_attribute(InferenceRun* run, FilledCopies* filled_copies) {
    bool fired = false;
    RecordCounts rounds;
    SeededRounds seeded;
    const uint64_t limit = round_limit();
    while (!run->aborted) {
        Attribute* a = first_item<Attribute>(kb.changed_attributes);
        if (!a) break;
        unmark_changed(a);
        if (trace_on() && !run->aborted)
            trace_line(msg(1094, object_name(a->owner), attribute_name(a)));
        if (try_premise_rules(a, nullptr, &rounds, &seeded, limit, run)) fired = true;
        // Rules written on a class test the attribute an instance's copy
        // inherits from: a changed copy tries them for its own instance.
        size_t steps = filled_copies->erase(a) ? 0 : kb_count_attributes();
        for (Attribute* from = a->inherited_from; from && steps && !run->aborted;
             from = from->inherited_from, --steps)
            if (try_premise_rules(from, a->owner, &rounds, &seeded, limit, run)) fired = true;
        ++kb.inference_count;
    }
    return fired;
}

bool by_rule(InferenceRun* run) {
    std::vector<Rule*> rules;
    for (Rule* r : items<Rule>(kb.rules))
        rules.push_back(r);
    order_competing_rules(&rules);
    bool fired = false;
    const uint64_t limit = round_limit();
    uint64_t sweeps = 0;
    const Rule* changer = nullptr; // the last rule that changed a value
    do {
        clear_changed();
        if (++sweeps > limit && changer) {
            stop_looping(run, changer, sweeps);
            break;
        }
        for (Rule* rule : rules) {
            if (run->aborted) break;
            if (!rule->active) continue;
            if (try_rule(rule, nullptr, nullptr, run->forward_pursue, run)) {
                fired = true;
                changer = rule;
            }
            ++kb.inference_count;
        }
    } while (!run->aborted && list_first(kb.changed_attributes));
    return fired;
}

bool chain(bool pursue, bool* aborted, FilledCopies* filled_copies) {
    InferenceRun run;
    run_begin(&run, pursue);
    run.forward_pursue = pursue;
    trace_start(1093);
    kb.inference_count = 0;
    const bool fired =
        options.forward_order == 1 ? by_rule(&run) : by_attribute(&run, filled_copies);
    run_statistics(&run);
    if (aborted) *aborted = run.aborted;
    run_end(&run);
    return fired;
}

} // namespace

bool forward_chain(bool pursue, bool* aborted) {
    FilledCopies none;
    return chain(pursue, aborted, &none);
}

bool forwardchain_command() {
    io_conclusions_close();
    clear_changed();
    // Every attribute goes on the agenda, so that every rule with a premise
    // is considered. Sweeping by rule empties the agenda before it starts
    // and considers every rule anyway, so there the filling is left out.
    FilledCopies filled_copies;
    if (options.forward_order != 1)
        for (Attribute* a : items<Attribute>(kb.attributes)) {
            mark_changed(a);
            if (a->inherited_from) filled_copies.insert(a);
        }
    bool aborted = false;
    const bool fired = chain(true, &aborted, &filled_copies);
    if (!fired) io_conclusion_line(msg(1107));
    if (options.record_conclusions) io_conclusion_line("");
    discard_pending_words();
    return !aborted;
}
