// Deficiency: goals that are never found, attributes asked with the
// generic text, and premises that ask for values that cannot come.
#include <algorithm>

#include "checks/check_context.h"
#include "core/msg.h"
#include "engine/questions.h"
#include "expr/keywords.h"
#include "model/attributes.h"
#include "model/inherit.h"
#include "model/kb.h"
#include "model/rules.h"
#include "model/words.h"

namespace {

bool has_source(const FamilyFacts& f) {
    return f.concluded || f.computed || f.has_values;
}

void goals_never_found(const CheckContext& context, std::vector<Finding>* findings) {
    if (context.dynamic) return;
    for (const Goal* g : by_number<Goal>(kb.goals)) {
        if (!g->goal_attribute) continue;
        const FamilyFacts& f = family_facts(context, g->goal_attribute);
        // A goal is never asked; it can be asked only where a premise or an
        // expression seeks it.
        if (has_source(f) || f.sought) continue;
        add_finding(findings, FINDING_DEFICIENCY, SEVERITY_ERROR,
                    {goal_record(g), attribute_record(g->goal_attribute)},
                    msg(2427, int(g->number), attribute_text(g->goal_attribute)));
    }
}

const Rule* first_active_user(const CheckContext& context, const Attribute* a) {
    const Rule* first = nullptr;
    for (const Rule* r : items<const Rule>(a->premise_rules)) {
        if (context.rule_index.count(r) && (!first || r->number < first->number)) first = r;
    }
    return first;
}

void asked_with_generic_text(const CheckContext& context, std::vector<Finding>* findings) {
    if (context.dynamic) return;
    for (const Attribute* a : context.attributes) {
        const Rule* user = first_active_user(context, a);
        if (!user) continue;
        const FamilyFacts& f = family_facts(context, a);
        if (has_source(f) || f.question) continue;
        add_finding(findings, FINDING_DEFICIENCY, SEVERITY_WARNING,
                    {attribute_record(a), rule_record(user)},
                    msg(2428, attribute_text(a), int(user->number)));
    }
}

// The yes/no property holds (or, with `held` false, does not) for the
// attribute and every copy below it: wherever a rule bound to instances may
// find it.
bool everywhere_below(const Attribute* a, uint16_t property, bool held) {
    std::vector<const Attribute*> below{a};
    size_t steps = kb_count_attributes() + 1;
    while (!below.empty() && steps--) {
        const Attribute* x = below.back();
        below.pop_back();
        if (property_flag(x, property) != held) return false;
        for (const Attribute* copy : attribute_copies(x))
            below.push_back(copy);
    }
    return true;
}

// The words an attribute's question offers, gathered once per attribute:
// an attribute many rules test would otherwise gather them for each.
using ChoiceWords = std::unordered_map<const Attribute*, std::unordered_set<const void*>>;

bool among_choices(ChoiceWords* cache, const Attribute* a, const Word* w) {
    auto [at, fresh] = cache->try_emplace(a);
    if (fresh) {
        std::vector<Choice> choices;
        choice_values(a, &choices);
        for (const Choice& c : choices)
            at->second.insert(word_key(c.word));
    }
    return at->second.count(word_key(w)) > 0;
}

void premise_values(const CheckContext& context, const Rule* r, ChoiceWords* choices,
                    std::vector<Finding>* findings) {
    int i = 0;
    for (const Clause* c : items<const Clause>(r->premises)) {
        ++i;
        if (!simple_premise(c)) continue;
        const Word* w = clause_word(c);
        const Attribute* a = c->attribute;
        const bool word_test = c->relation == REL_IS || c->relation == REL_IS_NOT;
        const std::vector<FindingRecord> records{rule_record(r), attribute_record(a)};
        if (!word_test && !w->is_number) {
            // Every comparison but "is" and "is not" holds between numbers only.
            add_finding(findings, FINDING_DEFICIENCY, SEVERITY_ERROR, records,
                        msg(2430, i, int(r->number), attribute_text(a),
                            keyword_name(Relations, c->relation), word_text(w)));
            continue;
        }
        if (!word_test) continue;
        if (!w->is_number && everywhere_below(a, PROP_NUMERIC_ONLY, true)) {
            add_finding(findings, FINDING_DEFICIENCY, SEVERITY_ERROR, records,
                        msg(2429, i, int(r->number), attribute_text(a), word_text(w)));
            continue;
        }
        const FamilyFacts& f = family_facts(context, a);
        // A question that offers choices offers this premise's word.
        if (context.dynamic || f.computed || f.has_values || f.any_value ||
            f.concluded_words.count(word_key(w)) ||
            !everywhere_below(a, PROP_OFFER_CHOICES, false) || among_choices(choices, a, w))
            continue;
        add_finding(findings, FINDING_DEFICIENCY, SEVERITY_NOTE, records,
                    msg(2431, i, int(r->number), word_text(w), attribute_text(a)));
    }
}

} // namespace

void check_deficiency(const CheckContext& context, std::vector<Finding>* findings) {
    goals_never_found(context, findings);
    asked_with_generic_text(context, findings);
    ChoiceWords choices;
    for (const Rule* r : context.rules)
        premise_values(context, r, &choices, findings);
}
