/*
 * Generates a knowledge base of a given shape and size, then runs one inference command on it and
 * checks that a value arrived at the far end. Both steps work on the global knowledge base and
 * options, so run_family() must follow build_family() for the same family and size, with no other
 * build between them. The forward and instance families find their result by generated name, the
 * backward one through the pointer in Built.
 */
#include "engine_families.h"

#include <cstdio>

#include "engine/forward.h"
#include "engine/goals.h"
#include "expr/parser.h"
#include "model/attributes.h"
#include "model/goals.h"
#include "model/inherit.h"
#include "model/kb.h"
#include "model/objects.h"
#include "model/options.h"
#include "model/rules.h"
#include "model/values.h"
#include "model/words.h"

namespace {

Attribute* named_attribute(Object* o, const std::string& name) {
    Attribute* a = attribute_new(o);
    attribute_set_name(a, name);
    return a;
}

// Each link of a chain or fan is an object of its own with one attribute,
// "state", as a knowledge base about many things would have it.
Attribute* state_of(const std::string& object) {
    Object* o = object_new();
    object_set_name(o, object);
    return named_attribute(o, "state");
}

void add_clause(Rule* r, int which, Attribute* a, const char* word, double certainty) {
    Clause c{};
    c.connective = 0;
    c.relation = REL_IS;
    c.attribute = a;
    // The word goes through the expression parser, so the clause holds a parsed expression in a
    // list of its own, not a bare word.
    c.value_expression = list_create();
    parse_expression(c.value_expression, word);
    c.certainty = certainty;
    rule_add_clause(r, which, &c);
}

void rule_between(Attribute* premise, Attribute* conclusion) {
    Rule* r = rule_new();
    add_clause(r, CLAUSES_PREMISES, premise, "yes", 0.2);
    add_clause(r, CLAUSES_CONCLUSIONS, conclusion, "yes", 1.0);
}

void set_yes(Attribute* a) {
    Value v{REL_IS, word_intern("yes"), 1.0};
    add_value(a, &v, 1.0);
}

// What a benchmark measures is inference, not the log of it.
void quiet_options(int forward_order) {
    // These options are global and stay set after the build; only the forward order differs
    // between families.
    options.record_conclusions = 0;
    options.report_goals = 0;
    options.chain_forward_after_goals = 0;
    options.clear_before_goals = 0;
    options.forward_order = uint16_t(forward_order);
}

} // namespace

Built build_family(const Family& f) {
    kb_new();
    quiet_options(f.forward_order);
    Built built;
    switch (f.kind) {
    case FAMILY_CHAIN:
    case FAMILY_BACKWARD: {
        std::vector<Attribute*> a;
        // A chain of n rules needs n + 1 attributes, hence the inclusive bound: size 3 makes a0 to
        // a3 and the rules a0 to a1, a1 to a2 and a2 to a3. Only a0 gets a value.
        for (int i = 0; i <= f.size; ++i)
            a.push_back(state_of("a" + std::to_string(i)));
        for (int i = 1; i <= f.size; ++i)
            rule_between(a[size_t(i - 1)], a[size_t(i)]);
        set_yes(a[0]);
        built.sought = a.back();
        break;
    }
    case FAMILY_FAN: {
        Attribute* t = state_of("t");
        // The rules all share the premise t, so its single value satisfies every one of them at
        // once.
        for (int i = 1; i <= f.size; ++i)
            rule_between(t, state_of("x" + std::to_string(i)));
        set_yes(t);
        break;
    }
    case FAMILY_INSTANCES: {
        Object* o = object_new();
        object_set_name(o, "thing");
        // Ten rules link p0 to p10. run_family() looks for "p10" by name, so the two must change
        // together.
        const int rules = 10;
        std::vector<Attribute*> p;
        for (int i = 0; i <= rules; ++i)
            p.push_back(named_attribute(o, "p" + std::to_string(i)));
        for (int i = 1; i <= rules; ++i)
            rule_between(p[size_t(i - 1)], p[size_t(i)]);
        for (int i = 1; i <= f.size; ++i) {
            Object* instance = object_new();
            object_set_name(instance, "i" + std::to_string(i));
            object_add_parent(instance, o);
            // The instance is given no attributes directly here, yet its p0 is looked up by name
            // just below, so the parent link and this call have to come first.
            propagate(instance);
            set_yes(attribute_find_in(("i" + std::to_string(i)).c_str(), "p0"));
        }
        built.goal = goal_new();
        goal_set_attribute(built.goal, p.back());
        goal_set_setting_b(built.goal, 1);
        break;
    }
    }
    return built;
}

bool run_family(const Family& f, const Built& built) {
    switch (f.kind) {
    case FAMILY_CHAIN:
    case FAMILY_FAN: {
        if (!forwardchain_command()) return false;
        // For a chain of 3 this is a3, which the rules reach only through every earlier link; for
        // a fan it is x3, one conclusion among equals.
        const std::string last_name = (f.kind == FAMILY_CHAIN ? "a" : "x") + std::to_string(f.size);
        Attribute* last = attribute_find_in(last_name.c_str(), "state");
        return last && list_first(last->values);
    }
    case FAMILY_BACKWARD:
        return backchain_command(built.sought) && list_first(built.sought->values);
    case FAMILY_INSTANCES: {
        if (!attempt_one_command(built.goal)) return false;
        // The goal was set on the class's attribute, but the result is checked on the last
        // instance made.
        Attribute* last = attribute_find_in(("i" + std::to_string(f.size)).c_str(), "p10");
        return last && list_first(last->values);
    }
    }
    return false;
}
