// Long random sequences of the model's operations, as the editors and the
// engine would make them; after each stretch kb_reindex must find nothing to
// repair, so every where-used list, index and copy agrees with the forward
// links.
#include <random>

#include "kb_fixture.h"
#include "model/attributes.h"
#include "model/expression.h"
#include "model/goals.h"
#include "model/inherit.h"
#include "model/objects.h"
#include "model/rules.h"
#include "model/uses.h"
#include "model/values.h"
#include "model/words.h"

namespace {

struct Random {
    std::mt19937 engine;
    explicit Random(unsigned seed) : engine(seed) {}
    size_t below(size_t n) { return n ? engine() % n : 0; }
    bool chance(int percent) { return below(100) < static_cast<size_t>(percent); }
    std::string name() { return "n" + std::to_string(below(40)); }
    template <class T> T* pick(const List* list) {
        std::vector<T*> all = refs<T>(list);
        return all.empty() ? nullptr : all[below(all.size())];
    }
};

List* random_expression(Random& r) {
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

bool deletable(const Object* o) {
    if (list_first(o->children)) return false;
    for (Attribute* a : refs<Attribute>(o->attributes_of))
        if (!attribute_unused(a)) return false;
    return true;
}

void step(Random& r) {
    Object* o = r.pick<Object>(kb.objects);
    Attribute* a = r.pick<Attribute>(kb.attributes);
    Rule* rule = r.pick<Rule>(kb.rules);
    switch (r.below(16)) {
    case 0:
        object_set_name(object_new(), r.name());
        break;
    case 1:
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
        if (w) word_join_synonyms(w, r.chance(70) ? r.pick<Word>(kb.words) : nullptr);
        break;
    }
    default:
        discard_pending_words();
        break;
    }
}

} // namespace

class Consistency : public KbTest {};

TEST_F(Consistency, RandomOperationsKeepEveryLinkInStep) {
    options.confirm_creation = 0;
    for (unsigned seed = 1; seed <= 20; ++seed) {
        pools_reset();
        kb_new();
        Random r(seed);
        for (int i = 0; i < 600; ++i) {
            step(r);
            if (i % 50 == 49) {
                ASSERT_EQ(kb_reindex(), 0u) << "seed " << seed << " step " << i;
            }
        }
        ASSERT_EQ(kb_reindex(), 0u) << "seed " << seed;
    }
}
