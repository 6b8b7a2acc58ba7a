// Rules a consultation of the goals never tries: no goal needs what they
// conclude, through any chain of premises and expressions, and forward
// chaining after the goals never reaches them.
#include <unordered_set>

#include "checks/check_context.h"
#include "core/msg.h"
#include "model/attributes.h"
#include "model/expression.h"
#include "model/kb.h"
#include "model/options.h"
#include "model/rules.h"

namespace {

struct Reach {
    const CheckContext& context;
    std::unordered_set<const Attribute*> sought;
    std::vector<const Attribute*> to_seek;
    std::vector<bool> tried;

    void seek(const Attribute* a) {
        if (a && sought.insert(a).second) to_seek.push_back(a);
    }
    void seek_reads(const List* expression) {
        for (const ListNode* n = list_first(expression); n; n = n->next)
            if (const ExprTerm* t = expression_term(n); t && t->term_kind == TERM_ATTRIBUTE)
                seek(static_cast<const Attribute*>(t->target));
    }
    void try_rule(const Rule* r) {
        auto at = context.rule_index.find(r);
        if (at == context.rule_index.end() || tried[at->second]) return;
        tried[at->second] = true;
        for (const Attribute* a : context.tested[at->second])
            seek(a);
    }
    // Seeking an attribute tries the rules of its chain; a premise on a
    // class may stand for any copy below it once the rule is bound.
    void run() {
        while (!to_seek.empty()) {
            const Attribute* a = to_seek.back();
            to_seek.pop_back();
            for (const Rule* r : items<const Rule>(a->conclusion_rules))
                try_rule(r);
            seek(a->inherited_from);
            for (const Attribute* copy : attribute_copies(a))
                seek(copy);
            seek_reads(attribute_expression_a(a));
            seek_reads(attribute_expression_b(a));
        }
    }
};

// Forward chaining after the goals takes every attribute that changed:
// what was sought or concluded, and what Clear all emptied. A rule on any
// of them may be tried, and what it concludes changes in turn.
void chain_forward(Reach* reach) {
    const CheckContext& c = reach->context;
    std::unordered_set<const Attribute*> changed(reach->sought.begin(), reach->sought.end());
    for (const Attribute* a : c.attributes)
        if (list_first(a->values)) changed.insert(a);
    changed.insert(c.set_by_expressions.begin(), c.set_by_expressions.end());
    std::vector<const Attribute*> agenda(changed.begin(), changed.end());
    auto change = [&](const Attribute* a) {
        if (a && changed.insert(a).second) agenda.push_back(a);
    };
    for (size_t i = 0; i < c.rules.size(); ++i)
        if (reach->tried[i])
            for (int which = CLAUSES_CONCLUSIONS; which <= CLAUSES_CONCLUSIONS_C; ++which)
                for (const Clause* clause :
                     items<const Clause>(rule_clause_list(c.rules[i], which)))
                    change(clause->attribute);
    while (!agenda.empty()) {
        const Attribute* a = agenda.back();
        agenda.pop_back();
        change(a->inherited_from);
        for (const Attribute* copy : attribute_copies(a))
            change(copy);
        for (const Rule* r : items<const Rule>(a->premise_rules)) {
            auto at = c.rule_index.find(r);
            if (at == c.rule_index.end() || reach->tried[at->second]) continue;
            reach->tried[at->second] = true;
            for (int which = CLAUSES_CONCLUSIONS; which <= CLAUSES_CONCLUSIONS_C; ++which)
                for (const Clause* clause :
                     items<const Clause>(rule_clause_list(c.rules[at->second], which)))
                    change(clause->attribute);
        }
    }
}

// An attribute that a consultation never seeks is never asked: when only
// forward chaining after the goals (which asks nothing) tries the rules
// that test it, and nothing concludes or computes it, those premises never
// know it.
void never_known(const Reach& reach, const std::vector<bool>& backward,
                 std::vector<Finding>* findings) {
    const CheckContext& c = reach.context;
    for (const Attribute* a : c.attributes) {
        const FamilyFacts& f = family_facts(c, a);
        if (reach.sought.count(a) || f.concluded || f.computed || f.has_values) continue;
        const Rule* forward_only = nullptr;
        for (const Rule* r : items<const Rule>(a->premise_rules)) {
            auto at = c.rule_index.find(r);
            if (at != c.rule_index.end() && reach.tried[at->second] && !backward[at->second]) {
                forward_only = c.rules[at->second];
                break;
            }
        }
        if (!forward_only) continue;
        add_finding(findings, FINDING_DEFICIENCY, SEVERITY_WARNING,
                    {attribute_record(a), rule_record(forward_only)},
                    msg(2437, attribute_text(a), int(forward_only->number)));
    }
}

} // namespace

void check_reachability(const CheckContext& context, std::vector<Finding>* findings) {
    if (context.rules.empty()) return;
    if (!list_first(kb.goals)) {
        add_finding(findings, FINDING_DEFICIENCY, SEVERITY_NOTE, {}, msg(2433));
        return;
    }
    // Guest programs and SetValue reach attributes no record names; a sweep
    // by rule order tries every rule.
    if (context.dynamic || (options.chain_forward_after_goals && options.forward_order == 1))
        return;
    Reach reach{context, {}, {}, std::vector<bool>(context.rules.size(), false)};
    for (const Goal* g : items<const Goal>(kb.goals))
        reach.seek(g->goal_attribute);
    // An ObjectValue call may seek what it names wherever it is evaluated.
    for (const Attribute* a : context.read_by_expressions)
        reach.seek(a);
    reach.run();
    const std::vector<bool> backward = reach.tried;
    if (options.chain_forward_after_goals) chain_forward(&reach);
    for (size_t i = 0; i < context.rules.size(); ++i)
        if (!reach.tried[i])
            add_finding(findings, FINDING_DEFICIENCY, SEVERITY_WARNING,
                        {rule_record(context.rules[i])}, msg(2432, int(context.rules[i]->number)));
    never_known(reach, backward, findings);
}
