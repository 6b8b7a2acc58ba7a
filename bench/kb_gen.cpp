/*
 * Fills the current knowledge base with a repeatable pseudo-random load whose size follows the
 * scale. Objects come first, then their own attributes, the hierarchy that multiplies these, and
 * filler words; rules, values and goals come last, since they draw on the arrays of attributes and
 * value words gathered before them. The top-up loops count the whole base, so the sizes hold only
 * when it starts empty. The two functions at the end let a benchmark put together a base of its
 * own shape.
 */
#include "kb_gen.h"

#include <algorithm>
#include <string>
#include <vector>

#include "expr/parser.h"
#include "model/attributes.h"
#include "model/expression.h"
#include "model/goals.h"
#include "model/inherit.h"
#include "model/kb.h"
#include "model/objects.h"
#include "model/rules.h"
#include "model/values.h"
#include "model/words.h"

namespace {

// Caps the word target, not the names: at scale 4 the filler stops at 65,000 words instead of
// 80,000.
constexpr size_t WORD_LIMIT = 65000;

struct Random {
    unsigned long long state;
    // The multiplication wraps modulo 2^64. The low bits of such a generator repeat after short
    // periods, so the draw uses the upper 31. n must not be zero.
    size_t below(size_t n) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return size_t((state >> 33) % n);
    }
};

Attribute* named_attribute(Object* o, const std::string& name) {
    Attribute* a = attribute_new(o);
    if (a) attribute_set_name(a, name);
    return a;
}

// Builds the one-term expression directly, without the parser that kb_gen_clause goes through.
List* literal(Word* w) {
    List* e = list_create();
    expression_append_term(e, expr_term_new(TERM_LITERAL, w, 0, -1));
    return e;
}

} // namespace

bool kb_generate(int scale, KbGenFigures* figures) {
    const size_t s = size_t(std::max(scale, 1));
    const size_t roots = 10 * s, middles = 190 * s, leaves = 1800 * s;
    const size_t attribute_target = 10000 * s;
    const size_t word_target = std::min(20000 * s, WORD_LIMIT);
    // The fixed seed gives every run the same base; adding, dropping or reordering a draw changes
    // all that is generated after it.
    Random random{12345};
    kb.propagation_enabled = true;

    std::vector<Object*> objects;
    for (size_t i = 0; i < roots + middles + leaves; ++i) {
        Object* o = object_new();
        if (!o) return false;
        object_set_name(o, "object " + std::to_string(i));
        objects.push_back(o);
    }
    // Own attributes first, then the hierarchy, so propagation makes the copies.
    size_t own = 0;
    auto add_own = [&](Object* o, size_t count) {
        for (size_t k = 0; k < count; ++k)
            named_attribute(o, "attribute " + std::to_string(own++));
    };
    for (size_t i = 0; i < roots; ++i)
        add_own(objects[i], 2);
    for (size_t i = 0; i < middles; ++i)
        add_own(objects[roots + i], 1);
    for (size_t i = 0; i < leaves; ++i)
        add_own(objects[roots + middles + i], 2);
    // Middles are linked before leaves, so that a leaf also inherits what its middle got from a
    // root. With everything copied, scale 1 has 10 x 2 + 190 x 3 + 1,800 x 5 = 9,590 attributes.
    for (size_t i = 0; i < middles; ++i) {
        object_add_parent(objects[roots + i], objects[i % roots]);
        propagate(objects[roots + i]);
    }
    for (size_t i = 0; i < leaves; ++i) {
        object_add_parent(objects[roots + middles + i], objects[roots + i % middles]);
        propagate(objects[roots + middles + i]);
    }
    // Leaves have no children, so each addition counts once: 410 more in that example.
    for (size_t i = 0; kb_count_attributes() < attribute_target; ++i)
        add_own(objects[roots + middles + i % leaves], 1);

    std::vector<Attribute*> attributes;
    for (ListNode* n = list_first(kb.attributes); n; n = node_next(n))
        attributes.push_back(static_cast<Attribute*>(node_data(n)));
    // Interned before the filler so that the target includes them; the spelling must match the
    // rule names set below.
    for (size_t i = 0; i < 10000 * s; i += 10)
        word_intern("rule " + std::to_string(i));
    std::vector<Word*> values;
    for (size_t i = 0; kb_count_words() < word_target; ++i)
        values.push_back(word_intern("value " + std::to_string(i)));
    // Without this, a target already reached would leave nothing to draw from, and below(0)
    // divides by zero.
    if (values.empty()) values.push_back(word_intern("value"));

    for (size_t i = 0; i < 10000 * s; ++i) {
        Rule* r = rule_new();
        if (!r) return false;
        if (i % 10 == 0) rule_set_name(r, ("rule " + std::to_string(i)).c_str());
        for (int k = 0; k < 5; ++k) {
            Clause c{};
            c.attribute = attributes[random.below(attributes.size())];
            // Only the second and third premises draw here, and about one in four becomes an OR.
            c.connective = k > 0 && k < 3 && random.below(4) == 0 ? CONNECTIVE_OR : CONNECTIVE_AND;
            c.relation = k < 3 ? uint16_t(random.below(8)) : uint16_t(REL_IS);
            c.certainty = double(2 + random.below(9)) / 10;
            c.value_expression = literal(values[random.below(values.size())]);
            rule_add_clause(r, k < 3 ? CLAUSES_PREMISES : CLAUSES_CONCLUSIONS, &c);
        }
    }
    for (size_t i = 0; i < 2000 * s; ++i) {
        // Braces evaluate left to right, which fixes the order of the two draws.
        Value v{REL_IS, values[random.below(values.size())], double(1 + random.below(10)) / 10};
        add_value(attributes[random.below(attributes.size())], &v, 1.0);
    }
    for (size_t i = 0; i < 100 * s; ++i) {
        Goal* g = goal_new();
        goal_set_attribute(g, attributes[random.below(attributes.size())]);
    }
    if (figures)
        *figures = {kb_count_words(), kb_count_objects(), kb_count_attributes(), kb_count_rules(),
                    kb_count_goals()};
    return true;
}

Attribute* kb_gen_attribute(Object* o, const std::string& name) {
    Attribute* a = attribute_new(o);
    attribute_set_name(a, name);
    return a;
}

void kb_gen_clause(Rule* r, int which, Attribute* a, uint16_t relation, const std::string& value) {
    Clause c{};
    c.relation = relation;
    c.attribute = a;
    c.value_expression = list_create();
    parse_expression(c.value_expression, value);
    c.certainty = 0.8;
    rule_add_clause(r, which, &c);
}
