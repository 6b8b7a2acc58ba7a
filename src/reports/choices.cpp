/*
 * Gathers the values that rules test an attribute for. choice_values climbs the attribute's
 * inherited_from chain, goes through the premises of the active rules found there and hands the
 * matching ones to a Gatherer. The Gatherer decides by the form of the clause whether to take a
 * word directly, the values of another attribute or the names of objects. These finds go through
 * add, whose seen set is shared by the whole run, so the first discovery fixes a pair's place in
 * the list.
 */
#include "reports/choices.h"

#include <unordered_set>

#include "expr/helpers.h"
#include "model/inherit.h"

namespace {

// Hash and equality go by the word's address, not its text: two Word records with the same
// spelling count as two choices. Both must use the same two fields, or the set would miss repeats.
struct PairHash {
    size_t operator()(const ChoiceValue& c) const {
        return std::hash<const void*>()(c.word) ^ (size_t(c.relation) << 1);
    }
};
struct PairEqual {
    bool operator()(const ChoiceValue& a, const ChoiceValue& b) const {
        return a.relation == b.relation && a.word == b.word;
    }
};

struct Gatherer {
    std::vector<ChoiceValue>* list;
    std::vector<Word*>* made;
    std::unordered_set<ChoiceValue, PairHash, PairEqual> seen;

    // A null word is dropped here, so callers may pass on a record's word unchecked.
    void add(uint16_t relation, Word* word) {
        if (!word) return;
        const ChoiceValue pair{relation, word};
        if (seen.insert(pair).second) list->push_back(pair);
    }

    void add_values(const Attribute* attribute) {
        for (const ListNode* n = list_first(attribute->values); n; n = n->next) {
            const Value* v = static_cast<const Value*>(n->data);
            add(v->relation, v->word);
        }
    }

    // The referenced attribute's values (from the nearest attribute up its
    // chain that has some), then those of its copies below its owner.
    void add_reference(const Attribute* reference) {
        // The set ends the climb should the inherited_from links form a loop.
        std::unordered_set<const Attribute*> chain;
        for (const Attribute* a = reference; a && chain.insert(a).second; a = a->inherited_from)
            if (list_first(a->values)) {
                add_values(a);
                break;
            }
        std::vector<const Attribute*> stack{reference};
        // Starting with the reference itself keeps it from being pushed again; the set also stops
        // loops among the copies.
        std::unordered_set<const Attribute*> visited{reference};
        while (!stack.empty()) {
            const Attribute* origin = stack.back();
            stack.pop_back();
            if (!origin->owner) continue;
            // Children in reverse so that the walk takes them in list order.
            std::vector<const Attribute*> found;
            for (const ListNode* c = list_first(origin->owner->children); c; c = c->next) {
                const Object* child = static_cast<const Object*>(c->data);
                for (const ListNode* n = list_first(child->attributes_of); n; n = n->next) {
                    const Attribute* copy = static_cast<const Attribute*>(n->data);
                    if (copy->inherited_from == origin && visited.insert(copy).second)
                        found.push_back(copy);
                }
            }
            // The stack gives back the last entry first: copies found as A, B are pushed as B, A,
            // so A and everything below it come before B.
            for (auto it = found.rbegin(); it != found.rend(); ++it) stack.push_back(*it);
            // The reference's own values were settled by the climb above; here only the copies add
            // theirs.
            if (origin != reference) add_values(origin);
        }
    }

    // The names of the objects without children below the object.
    void add_leaves(const Object* top) {
        std::vector<const Object*> stack;
        // An object reachable through two parents is taken once, at its first place. The top is
        // marked too but never tested as a leaf, so a top without children adds nothing.
        std::unordered_set<const Object*> visited{top};
        auto push_children = [&](const Object* o) {
            std::vector<const Object*> kids;
            for (const ListNode* c = list_first(o->children); c; c = c->next) {
                const Object* child = static_cast<const Object*>(c->data);
                if (visited.insert(child).second) kids.push_back(child);
            }
            for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
        };
        push_children(top);
        while (!stack.empty()) {
            const Object* o = stack.back();
            stack.pop_back();
            if (!list_first(o->children)) add(REL_IS, o->name);
            else push_children(o);
        }
    }

    void add_clause(const Clause* clause) {
        // The first form that fits decides, so a value word wins over an expression. A clause that
        // fits none of the forms adds nothing.
        if (clause->value_word) {
            add(clause->relation, clause->value_word);
        } else if (Word* literal = single_literal(clause->value_expression)) {
            add(clause->relation, literal);
        } else if (const Attribute* reference = single_attribute(clause->value_expression)) {
            add_reference(reference);
        } else if (const Object* target = object_name_target(clause->value_expression)) {
            add_leaves(target);
        } else if (is_any_call(clause->value_expression)) {
            add_any_call(clause->value_expression);
        }
    }

    void add_any_call(const List* expression);
};

} // namespace

void choice_values(std::vector<ChoiceValue>* list, const Attribute* attribute, bool all,
                   std::vector<Word*>* made) {
    if (!list) return;
    // Emptied before the other checks, so a null attribute or one that offers no choices leaves an
    // empty list, not the previous contents.
    list->clear();
    if (!attribute) return;
    if (!all && !property_flag(attribute, PROP_OFFER_CHOICES)) return;
    Gatherer g{list, made, {}};
    std::unordered_set<const Attribute*> chain;
    for (const Attribute* a = attribute; a && chain.insert(a).second; a = a->inherited_from)
        for (const ListNode* r = list_first(a->premise_rules); r; r = r->next) {
            const Rule* rule = static_cast<const Rule*>(r->data);
            if (rule->active != 1) continue;
            for (const ListNode* c = list_first(rule->premises); c; c = c->next) {
                const Clause* clause = static_cast<const Clause*>(c->data);
                // A rule may also have premises on other attributes, which are passed over here. A
                // rule met at two levels of the chain is gathered twice, but add drops the
                // repeats.
                if (in_chain(clause->attribute, attribute)) g.add_clause(clause);
            }
        }
}
