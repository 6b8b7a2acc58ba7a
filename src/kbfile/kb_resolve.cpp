// Resolving the numbers a knowledge-base file gives into links, once every
// record exists: each link is checked before it is made, and one that finds
// no record or makes no sense is left out (and the file counts as damaged).
// Links go straight into the records and lists, in the file's order;
// kb_reindex then indexes them all at once and makes every where-used list
// agree with the forward links.
#include <algorithm>
#include <vector>

#include "core/pool.h"
#include "kbfile/kb_loader.h"
#include "model/attributes.h"
#include "model/expression.h"
#include "model/inherit.h"
#include "model/kb.h"
#include "model/rules.h"
#include "model/uses.h"
#include "model/words.h"

namespace {

constexpr size_t NUMBERS = RECORD_NUMBER_MAX + 1;

// Records of one kind by their number.
template <class T> struct Numbering {
    std::vector<T*> by_number; // as long as the numbers in use need
    RecordNumber highest = 0;
};

struct Resolver {
    KbLoad* load;
    Numbering<Word> words;
    Numbering<Object> objects;
    Numbering<Attribute> attributes;
    Numbering<Rule> rules;
    Numbering<Goal> goals;

    template <class T> T* find(const Numbering<T>& n, RecordLink link) const {
        if (link == 0 || link >= LINK_UNREADABLE) return nullptr;
        const size_t number = link - 1;
        return number >= 1 && number < n.by_number.size() ? n.by_number[number] : nullptr;
    }
    // A link that must find its record: one that does not is left out.
    template <class T> T* need(const Numbering<T>& n, RecordLink link) {
        T* record = find(n, link);
        if (!record) load->damaged = true;
        return record;
    }
    // An optional link, where 0 (or nothing) means none.
    template <class T> T* optional(const Numbering<T>& n, RecordLink link) {
        return link <= 1 ? nullptr : need(n, link);
    }
};

// Gives the records of one kind their numbers: the first record of each
// number keeps it; a duplicate or a 0 (unreadable included) is renumbered
// above the highest number in use (or into a gap when none is left above;
// the reader refused a file with more records of a kind than numbers).
template <class T>
void number_records(Resolver& z, Numbering<T>& n, const std::vector<T*>& records) {
    size_t largest = 0;
    for (const T* r : records)
        largest = std::max(largest, size_t(r->number));
    // Room for the numbers in use; renumbering adds what it takes.
    n.by_number.assign(std::min(NUMBERS, largest + 1), nullptr);
    std::vector<T*> renumber;
    for (T* r : records) {
        if (r->number >= 1 && !n.by_number[r->number]) {
            n.by_number[r->number] = r;
            n.highest = std::max(n.highest, r->number);
        } else {
            renumber.push_back(r);
        }
    }
    if (renumber.empty()) return;
    z.load->damaged = true;
    uint32_t next = uint32_t(n.highest) + 1, gap = 1;
    for (T* r : renumber) {
        uint32_t number;
        if (next <= RECORD_NUMBER_MAX) {
            number = next++;
            if (number >= n.by_number.size()) n.by_number.resize(size_t(number) + 1, nullptr);
        } else {
            while (gap <= RECORD_NUMBER_MAX && n.by_number[gap])
                ++gap;
            if (gap > RECORD_NUMBER_MAX) {
                r->number = 0;
                continue;
            }
            number = gap;
        }
        r->number = number;
        n.by_number[number] = r;
        n.highest = std::max(n.highest, number);
    }
}

// The NODE_MARK members of a list become links to their records, or go.
template <class T> void resolve_members(Resolver& z, List* list, const Numbering<T>& n) {
    for (ListNode* node = list_first(list); node;) {
        ListNode* next = node_next(node);
        if (node_kind(node) == NODE_MARK) {
            if (T* record = z.need(n, node->count)) {
                node->data = record;
                node->kind = NODE_REF;
                node->count = 0;
            } else {
                list_remove(list, node);
            }
        }
        node = next;
    }
}

void free_term(ExprTerm* t) {
    pool_free(t, pools[POOL_EXPRESSIONS]);
}

// An expression's terms refer to their records; a term whose record is not
// there goes.
void resolve_terms(Resolver& z, List* expression) {
    for (ListNode* node = list_first(expression); node;) {
        ListNode* next = node_next(node);
        ExprTerm* t = expression_term(node);
        if (t && t->term_kind != TERM_OPERATOR) {
            const RecordLink link = node->count;
            node->count = 0;
            void* target = t->term_kind == TERM_ATTRIBUTE
                               ? static_cast<void*>(z.need(z.attributes, link))
                               : static_cast<void*>(z.need(z.words, link));
            if (target) {
                t->target = target;
            } else {
                list_remove(expression, node);
                free_term(t);
            }
        }
        node = next;
    }
}

// Every link the load holds for a field goes into it: the record, or null.
void resolve_fields(Resolver& z) {
    for (const HeldLink& h : z.load->links) {
        switch (h.kind) {
        case HeldLink::WORD:
            *static_cast<Word**>(h.field) =
                h.required ? z.need(z.words, h.link) : z.optional(z.words, h.link);
            break;
        case HeldLink::ATTRIBUTE:
            *static_cast<Attribute**>(h.field) =
                h.required ? z.need(z.attributes, h.link) : z.optional(z.attributes, h.link);
            break;
        }
    }
    std::vector<HeldLink>().swap(z.load->links);
}

// An expression dropped before anything links to it.
void drop_expression(List* expression) {
    for (ListNode* node = list_first(expression); node; node = node_next(node))
        if (ExprTerm* t = expression_term(node)) free_term(t);
    list_destroy(expression);
}

void resolve_words(Resolver& z) {
    for (Word* w : z.load->words) {
        resolve_members(z, w->clause_users, z.rules);
        resolve_members(z, w->attribute_names, z.attributes);
        resolve_members(z, w->value_users, z.attributes);
        resolve_members(z, w->object_names, z.objects);
        if (WordExtras* x = w->extras) {
            resolve_members(z, x->rule_users, z.rules);
            resolve_members(z, x->expression_users, z.attributes);
            resolve_members(z, x->info_users, z.attributes);
            resolve_members(z, x->question_users, z.attributes);
        }
    }
}

// A word that read 303 pairs shares one group with every word they name.
void resolve_synonyms(Resolver& z) {
    for (const auto& [w, link] : z.load->synonyms) {
        Word* other = z.need(z.words, link);
        if (other && other != w) word_join_synonyms(w, other);
    }
    std::vector<std::pair<Word*, RecordLink>>().swap(z.load->synonyms);
}

// Each object's parents, each once, less every link that would close a
// loop (an object among its own ancestors): a depth-first walk up the
// parents, without recursion, drops each link that leads back to an object
// on its path.
void resolve_hierarchy(Resolver& z) {
    const std::vector<Object*>& objects = z.load->objects;
    std::vector<uint32_t> place(size_t(z.objects.highest) + 1, 0);
    for (size_t i = 0; i < objects.size(); ++i) {
        place[objects[i]->number] = uint32_t(i);
        if (i < z.load->object_names.size())
            objects[i]->name = z.optional(z.words, z.load->object_names[i]);
    }
    std::vector<const List*> seen(objects.size(), nullptr);
    for (Object* o : objects) {
        // Each attribute's name waits in its node of its owner's list.
        for (auto [n, a] : entries<Attribute>(o->attributes_of)) {
            a->name = z.optional(z.words, n->count);
            n->count = 0;
        }
        resolve_members(z, o->parents, z.objects);
        resolve_members(z, o->children, z.objects);
        for (auto [n, parent] : entries<Object>(o->parents)) {
            const List*& mark = seen[place[parent->number]];
            if (mark == o->parents)
                list_remove(o->parents, n);
            else
                mark = o->parents;
        }
    }
    enum : uint8_t { UNSEEN, ON_PATH, DONE };
    std::vector<uint8_t> state(objects.size(), UNSEEN);
    std::vector<std::pair<Object*, ListNode*>> path; // (object, next parent to visit)
    for (Object* start : objects) {
        if (state[place[start->number]] != UNSEEN) continue;
        path.assign(1, {start, list_first(start->parents)});
        state[place[start->number]] = ON_PATH;
        while (!path.empty()) {
            Object* o = path.back().first;
            ListNode* edge = path.back().second;
            if (!edge) {
                state[place[o->number]] = DONE;
                path.pop_back();
                continue;
            }
            path.back().second = node_next(edge);
            Object* parent = node_item<Object>(edge);
            uint8_t& s = state[place[parent->number]];
            if (s == ON_PATH) {
                list_remove(o->parents, edge);
                z.load->damaged = true;
            } else if (s == UNSEEN) {
                s = ON_PATH;
                path.push_back({parent, list_first(parent->parents)});
            }
        }
    }
}

bool has_parent(const Object* object, const Object* parent) {
    for (const ListNode* n = list_first(object->parents); n; n = node_next(n))
        if (node_data(n) == parent) return true;
    return false;
}

void resolve_attribute(Resolver& z, Attribute* a) {
    // An origin must belong to an ancestor of the owner; any other (itself,
    // a loop, a stranger) is dropped and the attribute is local.
    Attribute* origin = a->inherited_from;
    a->inherited_from = nullptr;
    if (origin) {
        if (origin->owner &&
            (has_parent(a->owner, origin->owner) || is_ancestor(origin->owner, a->owner)))
            a->inherited_from = origin;
        else
            z.load->damaged = true;
    }
    if (AttributeExtras* x = a->extras) {
        resolve_terms(z, x->expression_a);
        resolve_terms(z, x->expression_b);
        resolve_members(z, x->expression_users, z.attributes);
        resolve_members(z, x->goals_on, z.goals);
    }
    for (ListNode* n = list_first(a->values); n;) {
        ListNode* next = node_next(n);
        Value* v = node_item<Value>(n);
        v->word = z.need(z.words, n->count);
        n->count = 0;
        if (!v->word) {
            list_remove(a->values, n);
            pool_free(v, pools[POOL_VALUES]);
        }
        n = next;
    }
    resolve_members(z, a->premise_rules, z.rules);
    resolve_members(z, a->conclusion_rules, z.rules);
}

void resolve_rule(Resolver& z, Rule* r) {
    for (int which = CLAUSES_PREMISES; which <= CLAUSES_CONCLUSIONS_C; ++which) {
        List* list = rule_clause_list(r, which);
        for (ListNode* n = list_first(list); n;) {
            ListNode* next = node_next(n);
            Clause* c = node_item<Clause>(n);
            // A clause is nothing without its attribute.
            c->attribute = z.need(z.attributes, n->count);
            n->count = 0;
            if (!c->attribute) {
                drop_expression(c->value_expression);
                list_remove(list, n);
                pool_free(c, pools[POOL_CLAUSES]);
                n = next;
                continue;
            }
            Word* w = c->value_word;
            c->value_word = nullptr;
            if (c->value_expression) {
                resolve_terms(z, c->value_expression);
            } else if (w) {
                c->value_word = w;
                c->value_expression = list_create();
                if (ExprTerm* t = expr_term_new(TERM_LITERAL, w, 0, -1))
                    expression_append_term(c->value_expression, t);
            }
            n = next;
        }
        // The first clause that stays joins with "and".
        if (ListNode* first = list_first(list))
            node_item<Clause>(first)->connective = CONNECTIVE_AND;
    }
}

// A goal on nothing cannot be pursued: it goes.
void resolve_goals(Resolver& z) {
    for (ListNode* n = list_first(kb.goals); n;) {
        ListNode* next = node_next(n);
        Goal* g = node_item<Goal>(n);
        if (!g->goal_attribute) {
            z.goals.by_number[g->number] = nullptr; // links to it find nothing
            list_remove(kb.goals, n);
            pool_free(g, pools[POOL_GOALS]);
        }
        n = next;
    }
}

// Each counter ends at least at the highest number in use, so that a record
// made later (a rule's name given as text) never takes a number in use.
void settle_counters(Resolver& z) {
    RecordNumber* counters[5] = {&kb.rule_counter, &kb.object_counter, &kb.attribute_counter,
                                 &kb.goal_counter, &kb.word_counter};
    const RecordNumber highest[5] = {z.rules.highest, z.objects.highest, z.attributes.highest,
                                     z.goals.highest, z.words.highest};
    for (int k = 0; k < 5; ++k) {
        RecordNumber saved = 0;
        const ReadNumber& n = z.load->counters[k];
        if (n.present && n.readable)
            saved = n.value;
        else if (n.present)
            z.load->damaged = true;
        if (n.present && saved < highest[k]) z.load->damaged = true;
        *counters[k] = std::max(saved, highest[k]);
    }
}

} // namespace

// Enters the records in their master lists, all at once, so that each
// list's nodes lie together and every walk over a list reads on.
template <class T> void enter_all(List* master, uint16_t tag, const std::vector<T*>& records) {
    for (T* r : records)
        list_append(master, NODE_REF, tag, r);
}

bool kb_resolve(KbLoad* load) {
    enter_all(kb.words, TAG_WORD, load->words);
    enter_all(kb.objects, TAG_OBJECT, load->objects);
    enter_all(kb.attributes, TAG_ATTRIBUTE, load->attributes);
    enter_all(kb.rules, TAG_RULE, load->rules);
    enter_all(kb.goals, TAG_GOAL, load->goals);
    Resolver z{load, {}, {}, {}, {}, {}};
    if (load->file_version.readable) kb.file_version = load->file_version.value;
    number_records(z, z.words, load->words);
    number_records(z, z.objects, load->objects);
    number_records(z, z.attributes, load->attributes);
    number_records(z, z.rules, load->rules);
    number_records(z, z.goals, load->goals);
    settle_counters(z);
    resolve_fields(z);
    resolve_goals(z);
    resolve_words(z);
    resolve_hierarchy(z);
    for (Attribute* a : load->attributes)
        resolve_attribute(z, a);
    for (Rule* r : load->rules)
        resolve_rule(z, r);
    resolve_synonyms(z);
    // Nothing the resolving kept is needed any more.
    z = Resolver{load, {}, {}, {}, {}, {}};
    // Assigning a fresh vector, not {}, which would keep the room.
    load->words = std::vector<Word*>();
    load->objects = std::vector<Object*>();
    load->object_names = std::vector<RecordLink>();
    load->attributes = std::vector<Attribute*>();
    load->rules = std::vector<Rule*>();
    load->goals = std::vector<Goal*>();
    // What the records imply and the file left out (a hand-written file
    // need not list where each record is used) is no damage.
    size_t rebuilt = 0;
    if (kb_reindex(&rebuilt) > rebuilt) load->damaged = true;
    // Names given as text are set on the consistent knowledge base.
    bool named_by_text = false;
    for (const auto& [rule, text] : load->rule_names) {
        if (!rule_set_name(rule, text.c_str())) load->damaged = true;
        named_by_text = true;
    }
    if (load->truncated) load->damaged = true;
    clear_members(kb.pending_words);
    kb.missing_references = kb.missing_references || load->damaged;
    kb.kb_modified = named_by_text;
    kb.facts_modified = false;
    kb.propagation_enabled = true;
    return named_by_text;
}
