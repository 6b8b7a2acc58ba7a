// Random operations of the model, as the editors and the engine make them,
// driven by any source of choices: a seeded generator in the tests, the
// fuzzer's bytes in fuzz/model.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "model/attributes.h"
#include "model/expression.h"
#include "model/goals.h"
#include "model/inherit.h"
#include "model/kb.h"
#include "model/objects.h"
#include "model/options.h"
#include "model/rules.h"
#include "model/uses.h"
#include "model/values.h"
#include "model/words.h"

namespace model_ops {

// Choices from a seeded generator, or from a run of bytes (0 once used up).
struct Choices {
    std::mt19937 engine;
    const uint8_t* bytes = nullptr;
    size_t left = 0;
    bool from_bytes = false;

    explicit Choices(unsigned seed) : engine(seed) {}
    // The bytes are borrowed and must outlive this object. The engine gets a fixed seed but is not
    // drawn from in this mode.
    Choices(const uint8_t* data, size_t size)
        : engine(0), bytes(data), left(size), from_bytes(true) {}
    bool done() const { return from_bytes && left == 0; }
    // Gives a number from 0 to n - 1, or 0 when n is 0. In byte mode a choice uses one byte, so
    // with n above 256 the results stop at 255. A byte of 130 with n = 100 gives 30.
    size_t below(size_t n) {
        if (!n) return 0;
        if (!from_bytes) return engine() % n;
        if (!left) return 0;
        --left;
        return *bytes++ % n;
    }
    // Once the bytes have run out below gives 0, so any percentage above 0 then comes out true.
    bool chance(int percent) { return below(100) < static_cast<size_t>(percent); }
    // Forty names are few enough that records often meet the same word, which brings about shared
    // words, refused names and duplicates.
    std::string name() { return "n" + std::to_string(below(40)); }
    // Returns null for an empty list without using up a choice. T must match the record type of
    // the list, as the cast is unchecked.
    template <class T> T* pick(const List* list) {
        std::vector<T*> all;
        for (ListNode* n = list_first(list); n; n = node_next(n))
            all.push_back(static_cast<T*>(node_data(n)));
        return all.empty() ? nullptr : all[below(all.size())];
    }
};

// Builds one to three terms. An attribute is used 40 percent of the time when one exists;
// otherwise the term is a word, as a function in 20 percent of those cases and as a literal in the
// rest.
inline List* random_expression(Choices& r) {
    List* e = list_create();
    const size_t terms = 1 + r.below(3);
    for (size_t i = 0; i < terms; ++i) {
        Attribute* a = r.pick<Attribute>(kb.attributes);
        if (a && r.chance(40))
            expression_append_term(e, expr_term_new(TERM_ATTRIBUTE, a, 0, -1));
        else
            expression_append_term(e, expr_term_new(r.chance(20) ? TERM_FUNCTION : TERM_LITERAL,
                                                    word_intern(r.name()), 0, -1));
    }
    return e;
}

// Guards object_delete in step: an object with children, or with an attribute that something still
// uses, is left alone.
inline bool deletable(const Object* o) {
    if (list_first(o->children)) return false;
    for (ListNode* n = list_first(o->attributes_of); n; n = node_next(n))
        if (!attribute_unused(static_cast<const Attribute*>(node_data(n)))) return false;
    return true;
}

// Performs one random operation. The candidates are picked before the operation is chosen, and any
// of them may be null while its list is empty. The run depends on the order of draws, so adding or
// moving one changes what a given seed or byte run does from there on.
inline void step(Choices& r) {
    Object* o = r.pick<Object>(kb.objects);
    Attribute* a = r.pick<Attribute>(kb.attributes);
    Rule* rule = r.pick<Rule>(kb.rules);
    switch (r.below(20)) {
    case 0:
        object_set_name(object_new(), r.name());
        break;
    case 1:
        // The parent may be o itself or one of its descendants; such a link is refused and
        // propagate is skipped. The pick cannot be null here, as the list holds at least o, so
        // this case never turns into the removal below.
        if (o && object_add_parent(o, r.pick<Object>(kb.objects))) propagate(o);
        break;
    case 2:
        if (o) {
            object_add_parent(o, nullptr);
            propagate(o);
        }
        break;
    case 3:
        if (o) attribute_set_name(attribute_new(o), r.chance(20) ? "(general)" : r.name());
        break;
    case 4:
        if (a && attribute_unused(a)) attribute_delete(a);
        break;
    case 5:
        if (o && deletable(o)) object_delete(o);
        break;
    case 6:
        rule_set_name(rule_new(), r.chance(50) ? r.name().c_str() : "");
        break;
    case 7:
        if (rule && a) {
            // The word and the expression are each left out 30 percent of the time, so clauses
            // with one, both or neither occur.
            Clause c{0,
                     REL_IS,
                     a,
                     r.chance(70) ? word_intern(r.name()) : nullptr,
                     r.chance(70) ? random_expression(r) : nullptr,
                     1.0};
            rule_add_clause(rule, 1 + static_cast<int>(r.below(4)), &c);
        }
        break;
    case 8:
        if (rule) rule_clear_clauses(rule, 1 + static_cast<int>(r.below(4)));
        break;
    case 9:
        if (rule) rule_delete(rule);
        break;
    case 10:
        if (r.chance(50))
            goal_set_attribute(goal_new(), a);
        else if (Goal* g = r.pick<Goal>(kb.goals))
            goal_delete(g);
        break;
    case 11:
        if (a) {
            Value v{static_cast<uint16_t>(r.below(8)), word_intern(r.name()), 0.5};
            if (r.chance(70))
                add_value(a, &v, 1.0);
            else if (r.chance(50))
                remove_value(a, 1 + static_cast<int>(r.below(3)));
            else
                clear_values(a);
        }
        break;
    case 12:
        if (a) {
            property_set_text(a, r.chance(50) ? PROP_INFO_TEXT : PROP_QUESTION_TEXT, r.chance(70),
                              r.name().c_str());
            property_set_flag(a, PROP_SINGLE_VALUED, r.chance(50), r.chance(50));
        }
        break;
    case 13:
        if (a)
            property_set_expression(a, r.chance(50) ? PROP_FORMULA : PROP_FOLLOW_UP, r.chance(70),
                                    random_expression(r));
        break;
    case 14: {
        Word* w = r.pick<Word>(kb.words);
        // Both words come from the same list, so a word can also be joined with itself.
        if (w) word_join_synonyms(w, r.chance(70) ? r.pick<Word>(kb.words) : nullptr);
        break;
    }
    case 15:
        if (a) attribute_set_name(a, r.name()); // refused for a copy
        if (o) object_set_name(o, r.name());    // refused for a name in use
        break;
    case 16:
        if (a) {
            inherit_values(a);
            property_set_combining(a, PROP_COMBINING_A, r.chance(50),
                                   static_cast<uint16_t>(r.below(7)));
        }
        break;
    case 17:
        if (Goal* t = goal_new_temporary(static_cast<int>(r.below(2)))) {
            goal_set_attribute(t, a);
            // The other half of the temporary goals stay behind, so later steps run with them
            // present.
            if (r.chance(50)) goal_delete(t);
        }
        break;
    case 18:
        // This may ask for confirmation through the dialogs, so a caller that wants no questions
        // clears options.confirm_creation first, as the consistency test does.
        ensure_attribute(r.name().c_str(), r.chance(30) ? "" : r.name().c_str());
        break;
    default:
        discard_pending_words();
        break;
    }
}

} // namespace model_ops
