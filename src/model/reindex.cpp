#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "model/attributes.h"
#include "model/expression.h"
#include "model/goals.h"
#include "model/index.h"
#include "model/inherit.h"
#include "model/kb.h"
#include "model/objects.h"
#include "model/rules.h"
#include "model/uses.h"
#include "model/words.h"

// Rebuilding the indexes from records that a reader set up directly, and
// making every derived link agree with the forward links. Each check is a
// repair counted in `repairs`; those that only add what the records imply
// (a missing where-used entry or child, a counter below the numbers in use)
// are counted in `rebuilt` as well, since they lose nothing.

namespace {

size_t repairs, rebuilt;

void count_rebuilt(size_t n) {
    repairs += n;
    rebuilt += n;
}

// The master lists' records, taken once.
struct Records {
    std::vector<Word*> words;
    std::vector<Object*> objects;
    std::vector<Attribute*> attributes;
    std::vector<Rule*> rules;
    std::vector<Goal*> goals;
};
Records all;

template <class T> std::vector<T*> members_of(List* list) {
    std::vector<T*> v;
    for (ListNode* n = list_first(list); n; n = node_next(n))
        v.push_back(static_cast<T*>(node_data(n)));
    return v;
}

// Indexes the nodes of a membership list, dropping duplicates and nodes
// whose record fails `valid`.
template <class Valid> void index_list(List* list, Valid valid) {
    for (ListNode* n = list_first(list); n;) {
        ListNode* next = node_next(n);
        if (node_kind(n) != NODE_REF || !valid(node_data(n)) || !member_index_node(list, n)) {
            list_remove(list, n);
            ++repairs;
        }
        n = next;
    }
}

bool is_object(const void* p) {
    return p && is_member(kb.objects, p);
}
bool is_attribute(const void* p) {
    return p && is_member(kb.attributes, p);
}

// Numbers: counters at least at the highest number in use; a record whose
// number is 0 or taken by an earlier record gets the next free number.
template <class T>
void renumber(const std::vector<T*>& records, uint16_t* counter, NumberIndex<T>& index,
              bool skip_zero = false) {
    uint16_t highest = 0;
    for (T* r : records)
        highest = r->number > highest ? r->number : highest;
    if (*counter < highest) {
        *counter = highest;
        count_rebuilt(1);
    }
    std::vector<bool> taken(RECORD_NUMBER_MAX + 1);
    for (T* r : records) {
        if (skip_zero && r->number == 0) continue;
        if (r->number == 0 || taken[r->number]) {
            uint16_t fresh;
            if (take_number(counter, &fresh)) r->number = fresh;
            ++repairs;
        }
        taken[r->number] = true;
        index.insert(r->number, r);
    }
}

void expect_expression(const List* expression, void* user, bool rule) {
    for (ListNode* n = list_first(expression); n; n = node_next(n)) {
        const ExprTerm* t = expression_term(n);
        if (!t || !t->target) continue;
        if (t->term_kind == TERM_ATTRIBUTE) {
            Attribute* a = static_cast<Attribute*>(t->target);
            if (rule)
                use_expect(a->premise_rules, user, TAG_PREMISE_RULES);
            else
                use_expect(a->expression_users, user, TAG_ATTRIBUTE_EXPRESSION_USERS);
        } else {
            Word* w = static_cast<Word*>(t->target);
            if (rule)
                use_expect(w->clause_users, user, TAG_CLAUSE_USERS);
            else
                use_expect(w->expression_users, user, TAG_WORD_EXPRESSION_USERS);
        }
    }
}

void claim_list(List* list) {
    for (ListNode* n = list_first(list); n;) {
        ListNode* next = node_next(n);
        if (node_kind(n) != NODE_REF || !use_claim(list, n)) {
            list_remove(list, n);
            ++repairs;
        }
        n = next;
    }
}

// Drops the parent links that close a loop of the hierarchy. Objects are
// normally made before their children, so the walk up starts from the
// newest: of a loop it keeps the links of the later objects and drops the
// one that makes an earlier object the child of a later one.
void break_hierarchy_loops() {
    enum : uint8_t { FRESH, OPEN, DONE };
    std::unordered_map<const Object*, uint8_t> state;
    for (auto it = all.objects.rbegin(); it != all.objects.rend(); ++it) {
        Object* start = *it;
        if (state[start] != FRESH) continue;
        std::vector<std::pair<Object*, ListNode*>> stack{{start, list_first(start->parents)}};
        state[start] = OPEN;
        while (!stack.empty()) {
            auto& [o, next] = stack.back();
            if (!next) {
                state[o] = DONE;
                stack.pop_back();
                continue;
            }
            ListNode* edge = next;
            next = node_next(edge);
            Object* p = static_cast<Object*>(node_data(edge));
            uint8_t& s = state[p];
            if (s == OPEN) {
                remove_member(o->parents, p);
                ++repairs;
            } else if (s == FRESH) {
                s = OPEN;
                stack.emplace_back(p, list_first(p->parents));
            }
        }
    }
}

// An inherited_from link must lead to an attribute of an ancestor, and a
// chain must not loop: the offending link is dropped.
void check_origins() {
    for (Attribute* a : all.attributes) {
        Attribute*& origin = a->inherited_from;
        if (!origin) continue;
        if (!is_attribute(origin) || !a->owner || !origin->owner ||
            (!is_member(a->owner->parents, origin->owner) &&
             !is_ancestor(origin->owner, a->owner))) {
            origin = nullptr;
            ++repairs;
        }
    }
    // With every origin in a strict ancestor, no chain can loop; the
    // hierarchy itself has no loops by now.
    for (Attribute* a : all.attributes)
        copies_link(a->inherited_from, a);
}

void check_objects() {
    std::unordered_set<const void*> placed;
    for (Object* o : all.objects) {
        index_list(o->parents, [o](const void* p) { return p != o && is_object(p); });
        index_list(o->attributes_of, [o, &placed](const void* p) {
            if (!is_attribute(p) || !placed.insert(p).second) return false;
            Attribute* a = static_cast<Attribute*>(const_cast<void*>(p));
            if (a->owner != o) {
                a->owner = o;
                ++repairs;
            }
            return true;
        });
    }
    for (Attribute* a : all.attributes) {
        if (a->owner && !is_object(a->owner)) {
            a->owner = nullptr;
            ++repairs;
        }
        if (a->owner && !is_member(a->owner->attributes_of, a)) {
            add_once(a->owner->attributes_of, a, TAG_ATTRIBUTE);
            ++repairs;
        }
    }
    break_hierarchy_loops();
    // children follow parents: right entries keep their order.
    for (Object* o : all.objects) {
        for (ListNode* n = list_first(o->parents); n; n = node_next(n))
            use_expect(static_cast<Object*>(node_data(n))->children, o, TAG_CHILDREN);
    }
    for (Object* o : all.objects)
        claim_list(o->children);
    count_rebuilt(use_append_missing());
}

void check_synonyms() {
    std::unordered_set<const List*> done;
    for (Word* w : all.words) {
        if (!w->synonyms) {
            w->synonyms = list_create();
            ++repairs;
        }
        List* group = w->synonyms;
        if (done.insert(group).second)
            index_list(group, [group](const void* p) {
                return static_cast<const Word*>(p)->synonyms == group;
            });
        if (!is_member(group, w)) {
            add_once(group, w, TAG_WORD);
            ++repairs;
        }
    }
}

void check_uses() {
    for (Object* o : all.objects)
        if (o->name) use_expect(o->name->object_names, o, TAG_OBJECT_NAMES);
    for (Attribute* a : all.attributes) {
        if (a->name) use_expect(a->name->attribute_names, a, TAG_ATTRIBUTE_NAMES);
        for (ListNode* n = list_first(a->values); n; n = node_next(n)) {
            Value* v = static_cast<Value*>(node_data(n));
            if (v->word) use_expect(v->word->value_users, a, TAG_VALUE_USERS);
        }
        if (a->info_text) use_expect(a->info_text->info_users, a, TAG_INFO_USERS);
        if (a->question_text) use_expect(a->question_text->question_users, a, TAG_QUESTION_USERS);
        expect_expression(a->expression_a, a, false);
        expect_expression(a->expression_b, a, false);
    }
    for (Rule* r : all.rules) {
        if (r->rule_name) use_expect(r->rule_name->rule_users, r, TAG_RULE_USERS);
        for (int which = CLAUSES_PREMISES; which <= CLAUSES_CONCLUSIONS_C; ++which)
            for (ListNode* n = list_first(rule_clause_list(r, which)); n; n = node_next(n)) {
                Clause* c = static_cast<Clause*>(node_data(n));
                if (c->attribute) {
                    if (which == CLAUSES_PREMISES)
                        use_expect(c->attribute->premise_rules, r, TAG_PREMISE_RULES);
                    else
                        use_expect(c->attribute->conclusion_rules, r, TAG_CONCLUSION_RULES);
                }
                if (c->value_word) use_expect(c->value_word->clause_users, r, TAG_CLAUSE_USERS);
                expect_expression(c->value_expression, r, true);
            }
    }
    for (Goal* g : all.goals) {
        if (g->goal_attribute) use_expect(g->goal_attribute->goals_on, g, TAG_GOALS_ON);
    }
    for (Word* w : all.words)
        for (List* list : {w->clause_users, w->rule_users, w->attribute_names, w->value_users,
                           w->object_names, w->expression_users, w->info_users, w->question_users})
            claim_list(list);
    for (Attribute* a : all.attributes)
        for (List* list : {a->premise_rules, a->conclusion_rules, a->goals_on, a->expression_users})
            claim_list(list);
    count_rebuilt(use_append_missing());
}

} // namespace

size_t kb_reindex(size_t* rebuilt_links) {
    repairs = rebuilt = 0;
    kb_index_clear();
    index_list(kb.words, [](const void*) { return true; });
    index_list(kb.objects, [](const void*) { return true; });
    index_list(kb.attributes, [](const void*) { return true; });
    index_list(kb.rules, [](const void*) { return true; });
    index_list(kb.goals, [](const void*) { return true; });
    all.words = members_of<Word>(kb.words);
    all.objects = members_of<Object>(kb.objects);
    all.attributes = members_of<Attribute>(kb.attributes);
    all.rules = members_of<Rule>(kb.rules);
    all.goals = members_of<Goal>(kb.goals);
    uint32_t seq = 0;
    for (Word* w : all.words)
        w->seq = seq++;
    for (Object* o : all.objects)
        o->seq = seq++;
    for (Attribute* a : all.attributes)
        a->seq = seq++;
    for (Rule* r : all.rules)
        r->seq = seq++;
    for (Goal* g : all.goals)
        g->seq = seq++;
    kb_index.next_seq = seq;
    renumber(all.words, &kb.word_counter, kb_index.words_by_number);
    renumber(all.objects, &kb.object_counter, kb_index.objects_by_number);
    renumber(all.attributes, &kb.attribute_counter, kb_index.attributes_by_number);
    renumber(all.rules, &kb.rule_counter, kb_index.rules_by_number);
    renumber(all.goals, &kb.goal_counter, kb_index.goals_by_number, true);
    for (Word* w : all.words)
        kb_index.words_by_name.insert(word_key(w), w);
    kb_index.word_count = all.words.size();
    kb_index.object_count = all.objects.size();
    kb_index.attribute_count = all.attributes.size();
    kb_index.rule_count = all.rules.size();
    kb_index.goal_count = all.goals.size();
    check_objects();
    check_origins();
    check_synonyms();
    check_uses();
    if (!kb.pending_words) kb.pending_words = list_create();
    if (!kb.changed_attributes) kb.changed_attributes = list_create();
    index_list(kb.pending_words, [](const void*) { return true; });
    for (Attribute* a : all.attributes)
        a->changed_node = nullptr;
    for (ListNode* n = list_first(kb.changed_attributes); n;) {
        ListNode* next = node_next(n);
        Attribute* a = static_cast<Attribute*>(node_data(n));
        if (node_kind(n) == NODE_REF && is_attribute(a) && !a->changed_node) {
            a->changed_node = n;
        } else {
            list_remove(kb.changed_attributes, n);
            ++repairs;
        }
        n = next;
    }
    all = Records();
    if (rebuilt_links) *rebuilt_links = rebuilt;
    return repairs;
}
