/*
 * Turns the global knowledge base into one CLIPS program text, appended piece by piece to a single
 * string. Parent links come first as facts, then a start function asserting the known values and
 * any goals, then the rules in list order. A rule's premises and conclusions are rendered once,
 * and both encodings reuse that text. Object, attribute and word texts pass through symbol(), so a
 * fact and the pattern meant to match it are spelled alike.
 */
#include "kb_to_clips.h"

#include <vector>

#include "engine/backward.h"
#include "model/attributes.h"
#include "model/expression.h"
#include "model/kb.h"
#include "model/objects.h"
#include "model/words.h"

namespace {

// A CLIPS symbol for a name: blanks become underscores.
std::string symbol(std::string s) {
    // Blanks and parentheses would split or close a field, and a bar joins alternatives in a
    // pattern: "fuel pump (old)" becomes fuel_pump__old_.
    for (char& c : s)
        if (c == ' ' || c == '|' || c == '(' || c == ')') c = '_';
    // An empty name must still fill its slot, or the fact would be one field short of its pattern.
    return s.empty() ? "general" : s;
}

bool is_class(const Object* o) {
    return list_first(o->children) != nullptr;
}

// The object slot of a pattern: a variable for a class, else its name.
std::string subject(const Attribute* a) {
    return is_class(a->owner) ? "?x" : symbol(object_name(a->owner));
}

// The clause's value: the generated families use single words.
std::string clause_word(const Clause* c) {
    // Only the first term is read, and its target is cast to Word unchecked, so it must be a word.
    const ExprTerm* t = expression_term(list_first(c->value_expression));
    return symbol(word_text(t ? static_cast<Word*>(t->target) : nullptr));
}

const Clause* clause_of(ListNode* n) {
    return static_cast<const Clause*>(n->data);
}

} // namespace

std::string kb_to_clips(ClipsEncoding encoding, const std::string& goal_object,
                        const std::string& goal_attribute) {
    // The hierarchy is structure, asserted by (reset); the values and goals
    // are what a consultation starts from, asserted by (start).
    std::string out = "(deffacts structure\n";
    for (ListNode* n = list_first(kb.objects); n; n = n->next) {
        Object* o = static_cast<Object*>(n->data);
        // One fact per direct parent: two parents give two facts, a root object gives none.
        for (ListNode* p = list_first(o->parents); p; p = p->next)
            out += "  (instance " + symbol(object_name(o)) + " " +
                   symbol(object_name(static_cast<Object*>(p->data))) + ")\n";
    }
    // In CLIPS (reset) removes the existing facts, so (start) has to be called after it.
    out += ")\n(deffunction start ()\n";
    for (ListNode* n = list_first(kb.attributes); n; n = n->next) {
        Attribute* a = static_cast<Attribute*>(n->data);
        for (ListNode* v = list_first(a->values); v; v = v->next)
            out += "  (assert (value " + symbol(object_name(a->owner)) + " " +
                   symbol(attribute_name(a)) + " " +
                   symbol(word_text(static_cast<Value*>(v->data)->word)) + "))\n";
    }
    if (encoding == CLIPS_GOALS) {
        Object* o = object_find_by_name(goal_object);
        std::vector<Object*> targets;
        leaf_instances(o, &targets);
        for (Object* t : targets)
            out +=
                "  (assert (goal " + symbol(object_name(t)) + " " + symbol(goal_attribute) + "))\n";
    }
    out += ")\n";
    for (ListNode* n = list_first(kb.rules); n; n = n->next) {
        const Rule* r = static_cast<const Rule*>(n->data);
        const std::string name = "r" + std::to_string(r->number);
        std::string patterns;
        bool on_class = false;
        for (ListNode* p = list_first(r->premises); p; p = p->next) {
            const Clause* c = clause_of(p);
            on_class = on_class || is_class(c->attribute->owner);
            patterns += "  (value " + subject(c->attribute) + " " +
                        symbol(attribute_name(c->attribute)) + " " + clause_word(c) + ")\n";
        }
        std::string actions;
        const Clause* first_conclusion = nullptr;
        for (ListNode* p = list_first(r->conclusions); p; p = p->next) {
            const Clause* c = clause_of(p);
            if (!first_conclusion) first_conclusion = c;
            on_class = on_class || is_class(c->attribute->owner);
            actions += "  (assert (value " + subject(c->attribute) + " " +
                       symbol(attribute_name(c->attribute)) + " " + clause_word(c) + "))\n";
        }
        // A rule that concludes nothing is left out; the code below needs a first conclusion to
        // name the class and the goal.
        if (!first_conclusion) continue;
        // One class clause anywhere in the rule is enough to add this pattern. The clauses on
        // classes share ?x, so they all speak of the same instance.
        const std::string kind =
            on_class ? "  (instance ?x " + symbol(object_name(first_conclusion->attribute->owner)) +
                           ")\n"
                     : "";
        if (encoding == CLIPS_FORWARD) {
            out += "(defrule " + name + "\n" + kind + patterns + "  =>\n" + actions + ")\n";
            continue;
        }
        const std::string goal = "  (goal " + subject(first_conclusion->attribute) + " " +
                                 symbol(attribute_name(first_conclusion->attribute)) + ")\n";
        out += "(defrule " + name + "\n" + goal + kind + patterns + "  =>\n" + actions + ")\n";
        // Goals for the premises that have no value yet.
        int k = 0;
        // Goal and instance patterns stand first so that ?x is bound before the negated patterns
        // use it. For a rule numbered 5 from a4 to a5, r5-need1 turns (goal a5 state) into (goal
        // a4 state), unless a4 already has a value or is already sought.
        for (ListNode* p = list_first(r->premises); p; p = p->next) {
            const Clause* c = clause_of(p);
            const std::string who = subject(c->attribute),
                              what = symbol(attribute_name(c->attribute));
            out += "(defrule " + name + "-need" + std::to_string(++k) + "\n" + goal + kind +
                   "  (not (value " + who + " " + what + " ?))\n  (not (goal " + who + " " + what +
                   "))\n  =>\n  (assert (goal " + who + " " + what + ")))\n";
        }
    }
    return out;
}
