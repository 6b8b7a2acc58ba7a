/*
 * Works out what to ask about an attribute and stores the answer. The choices come from the active
 * rules that test the attribute or one it inherits from: each matching premise is turned into the
 * values it could compare with, and these are gathered without duplicates, then sorted by text. An
 * accepted answer replaces the attribute's values.
 */
#include "engine/questions.h"

#include <algorithm>

#include "core/msg.h"
#include "engine/backward.h"
#include "engine/consult_io.h"
#include "engine/eval.h"
#include "expr/helpers.h"
#include "model/attributes.h"
#include "model/inherit.h"
#include "model/kb.h"
#include "model/names.h"
#include "model/objects.h"
#include "model/values.h"
#include "model/words.h"

namespace {

// A duplicate is the same word under the same relation, so one word may stand twice under two
// relations. The null word and the unknown value are dropped here, which lets callers pass words
// unchecked.
void add_choice(std::vector<Choice>* choices, uint16_t relation, Word* word) {
    if (!word || word == unknown_word()) return;
    for (const Choice& c : *choices)
        if (c.relation == relation && c.word == word) return;
    choices->push_back(Choice{relation, word});
}

void add_values_of(std::vector<Choice>* choices, const Attribute* a) {
    for (const Value* v : items<const Value>(a->values)) {
        add_choice(choices, v->relation, v->word);
    }
}

// The values of a referenced attribute (or of the nearest attribute up its
// chain that has some), then those of every copy below it.
void add_reference_choices(std::vector<Choice>* choices, const Attribute* reference) {
    // Bounds the climb to one more step than there are attributes, so it ends even if the chain
    // loops.
    size_t steps = kb_count_attributes() + 1;
    for (const Attribute* a = reference; a && steps--; a = a->inherited_from)
        if (list_first(a->values)) {
            add_values_of(choices, a);
            break;
        }
    std::vector<const Attribute*> pending{reference};
    // The reference starts as seen because the climb above has dealt with its values; the list
    // also keeps a copy reached twice from being walked again.
    std::vector<const Attribute*> seen{reference};
    while (!pending.empty()) {
        const Attribute* a = pending.back();
        pending.pop_back();
        for (Attribute* copy : attribute_copies(a)) {
            if (std::find(seen.begin(), seen.end(), copy) != seen.end()) continue;
            seen.push_back(copy);
            add_values_of(choices, copy);
            pending.push_back(copy);
        }
    }
}

// The first form that fits decides. A literal keeps the clause's relation, while instances and the
// results of an any call are offered under REL_IS, whatever relation the clause has.
void clause_choices(std::vector<Choice>* choices, const Clause* clause) {
    const List* e = clause->value_expression;
    if (Word* w = clause->value_word ? clause->value_word : single_literal(e)) {
        add_choice(choices, clause->relation, w);
    } else if (const Attribute* ref = single_attribute(e)) {
        add_reference_choices(choices, ref);
    } else if (Object* owner = object_name_target(e)) {
        std::vector<Object*> leaves;
        leaf_instances(owner, &leaves);
        for (Object* o : leaves)
            add_choice(choices, REL_IS, o->name);
    } else if (is_any_call(e)) {
        EvalStack stack;
        bool failed = false;
        evaluate_expression(&stack, e, nullptr, &failed, true, nullptr);
        for (size_t i = 0; i < stack.size(); ++i)
            if (!stack[i].between) add_choice(choices, REL_IS, stack[i].word);
    }
}

} // namespace

std::string question_text(const Attribute* attribute) {
    std::string text = property_text(attribute, PROP_QUESTION_TEXT);
    if (!text.empty()) return text;
    return msg(1144, object_name(attribute ? attribute->owner : nullptr),
               attribute_name(attribute));
}

void choice_values(const Attribute* attribute, std::vector<Choice>* choices, bool all) {
    // Cleared before the early return, so a caller never sees choices left from an earlier
    // question.
    choices->clear();
    if (!attribute || (!all && !property_flag(attribute, PROP_OFFER_CHOICES))) return;
    std::vector<const Attribute*> chain;
    size_t steps = kb_count_attributes() + 1;
    for (const Attribute* a = attribute; a && steps--; a = a->inherited_from)
        chain.push_back(a);
    for (const Attribute* a : chain)
        for (const Rule* rule : items<const Rule>(a->premise_rules)) {
            if (!rule->active) continue;
            for (const Clause* c : items<const Clause>(rule->premises)) {
                // A rule's premises may also test other attributes, whose values would be no
                // answer here.
                if (std::find(chain.begin(), chain.end(), c->attribute) != chain.end())
                    clause_choices(choices, c);
            }
        }
}

// The sort is stable, so choices with equal text, such as one word under two relations, stay in
// the order the rules gave them.
void question_choices(const Attribute* attribute, std::vector<Choice>* choices, bool all) {
    choice_values(attribute, choices, all);
    // sorts_before(a, b) says that b comes before a.
    std::stable_sort(choices->begin(), choices->end(), [](const Choice& x, const Choice& y) {
        return sorts_before(word_text(y.word).c_str(), word_text(x.word).c_str());
    });
}

// False only when the user cancels; with no attribute, or any other outcome but acceptance, it
// returns true and leaves the values alone.
bool ask_user(Goal* goal, const List* in_progress) {
    Attribute* a = goal ? goal->goal_attribute : nullptr;
    if (!a) return true;
    std::vector<AnswerRow> rows;
    const int outcome = io_ask(goal, in_progress, &rows);
    if (outcome == ASK_CANCELLED) return false;
    if (outcome != ASK_ACCEPTED) return true;
    // Old values go even if every row turns out empty, which leaves the attribute with none.
    clear_values(a);
    // Rows are added last to first: three rows go in as 2, 1, 0. The test comes before the
    // decrement, so the unsigned index stops properly at zero rows.
    for (size_t i = rows.size(); i-- > 0;) {
        const AnswerRow& row = rows[i];
        if (row.value.empty()) continue;
        Word* w = word_intern(row.value);
        if (!w) continue;
        Value v{row.relation <= REL_IS_NOT ? row.relation : uint16_t(REL_IS), w, row.certainty};
        add_value(a, &v, 1.0);
    }
    return true;
}
