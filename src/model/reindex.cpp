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
// repair counted in `repairs`.

namespace {

size_t repairs, rebuilt;

// A repair that only adds what the records imply (a missing where-used
// entry or child, a counter below the numbers in use) loses nothing.
void count_rebuilt() {
    ++repairs;
    ++rebuilt;
}

// The master lists' records, taken once; each record's seq is its place in
// creation order, kind after kind, so that `base` + index is its seq.
template <class T> struct Kind {
    std::vector<T*> records;
    uint32_t base = 0;
    // The record at p when p is one of this kind's (p must point at a record
    // of some kind, as every member and forward link does).
    bool holds(const void* p) const {
        if (!p) return false;
        const uint32_t i = static_cast<const T*>(p)->seq - base;
        return i < records.size() && records[i] == p;
    }
    uint32_t index_of(const T* r) const { return r->seq - base; }
};
struct Records {
    Kind<Word> words;
    Kind<Object> objects;
    Kind<Attribute> attributes;
    Kind<Rule> rules;
    Kind<Goal> goals;
};
Records all;

// A master list's records, each once and in list order, numbered from *seq.
// A record met again already holds a place that names it.
template <class T> void take_master(List* list, Kind<T>* kind, uint32_t* seq) {
    kind->base = *seq;
    kind->records.clear();
    for (ListNode* n = list_first(list); n;) {
        ListNode* next = node_next(n);
        T* r = static_cast<T*>(node_data(n));
        if (node_kind(n) != NODE_REF || !r || kind->holds(r)) {
            list_remove(list, n);
            ++repairs;
        } else {
            r->seq = (*seq)++;
            kind->records.push_back(r);
        }
        n = next;
    }
}

// Keeps the nodes of a list whose record `valid` accepts, each once: a
// node is a duplicate when its record's mark already names this list.
template <class T, class Valid>
void keep_members(List* list, const Kind<T>& kind, std::vector<const List*>& mark, Valid valid) {
    for (ListNode* n = list_first(list); n;) {
        ListNode* next = node_next(n);
        const void* p = node_data(n);
        bool keep = node_kind(n) == NODE_REF && kind.holds(p) && valid(static_cast<const T*>(p));
        if (keep) {
            const List*& seen = mark[kind.index_of(static_cast<const T*>(p))];
            keep = seen != list;
            seen = list;
        }
        if (!keep) {
            list_remove(list, n);
            ++repairs;
        }
        n = next;
    }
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
        count_rebuilt();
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

// Drops the parent links that close a loop of the hierarchy. Objects are
// normally made before their children, so the walk up starts from the
// newest: of a loop it keeps the links of the later objects and drops the
// one that makes an earlier object the child of a later one.
void break_hierarchy_loops() {
    enum : uint8_t { FRESH, OPEN, DONE };
    const Kind<Object>& objects = all.objects;
    std::vector<uint8_t> state(objects.records.size(), FRESH);
    std::vector<std::pair<Object*, ListNode*>> stack;
    for (auto it = objects.records.rbegin(); it != objects.records.rend(); ++it) {
        Object* start = *it;
        if (state[objects.index_of(start)] != FRESH) continue;
        stack.assign(1, {start, list_first(start->parents)});
        state[objects.index_of(start)] = OPEN;
        while (!stack.empty()) {
            auto& [o, next] = stack.back();
            if (!next) {
                state[objects.index_of(o)] = DONE;
                stack.pop_back();
                continue;
            }
            ListNode* edge = next;
            next = node_next(edge);
            Object* p = static_cast<Object*>(node_data(edge));
            uint8_t& s = state[objects.index_of(p)];
            if (s == OPEN) {
                list_remove(o->parents, edge);
                ++repairs;
            } else if (s == FRESH) {
                s = OPEN;
                stack.emplace_back(p, list_first(p->parents));
            }
        }
    }
}

// The where-used lists (and `children`) that the forward links imply,
// checked list by list: every list is numbered, each expected link (list,
// user) is gathered under its list's number in the order the users give
// them, and each list's nodes are then matched against them through a mark
// on the user. Right nodes keep their order, missing ones are appended in
// expected order, the rest go.
enum WordList : uint32_t {
    W_CLAUSE,
    W_RULE,
    W_ATTRIBUTE_NAMES,
    W_VALUE,
    W_OBJECT_NAMES,
    W_EXPRESSION,
    W_INFO,
    W_QUESTION,
    WORD_LISTS
};
enum AttributeList : uint32_t { A_PREMISE, A_CONCLUSION, A_GOALS, A_EXPRESSION, ATTRIBUTE_LISTS };

List* Word::*const WORD_LIST_FIELDS[WORD_LISTS] = {
    &Word::clause_users, &Word::rule_users,       &Word::attribute_names, &Word::value_users,
    &Word::object_names, &Word::expression_users, &Word::info_users,      &Word::question_users};
const uint16_t WORD_LIST_TAGS[WORD_LISTS] = {TAG_CLAUSE_USERS,    TAG_RULE_USERS,
                                             TAG_ATTRIBUTE_NAMES, TAG_VALUE_USERS,
                                             TAG_OBJECT_NAMES,    TAG_WORD_EXPRESSION_USERS,
                                             TAG_INFO_USERS,      TAG_QUESTION_USERS};
List* Attribute::*const ATTRIBUTE_LIST_FIELDS[ATTRIBUTE_LISTS] = {
    &Attribute::premise_rules, &Attribute::conclusion_rules, &Attribute::goals_on,
    &Attribute::expression_users};
const uint16_t ATTRIBUTE_LIST_TAGS[ATTRIBUTE_LISTS] = {
    TAG_PREMISE_RULES, TAG_CONCLUSION_RULES, TAG_GOALS_ON, TAG_ATTRIBUTE_EXPRESSION_USERS};

// The users a list holds are of one kind; a user is known by its place
// among the records of its kind, so that its mark is found without a lookup.
enum UserKind : uint8_t { USER_OBJECT, USER_ATTRIBUTE, USER_RULE, USER_GOAL };

// The kind of user each list holds.
UserKind word_list_users(uint32_t which) {
    return which == W_CLAUSE || which == W_RULE ? USER_RULE
           : which == W_OBJECT_NAMES            ? USER_OBJECT
                                                : USER_ATTRIBUTE;
}
UserKind attribute_list_users(uint32_t which) {
    return which == A_PREMISE || which == A_CONCLUSION ? USER_RULE
           : which == A_GOALS                          ? USER_GOAL
                                                       : USER_ATTRIBUTE;
}

// One expected link: the number of its list and the place of its user.
struct Link {
    uint32_t list;
    uint32_t user;
};

struct Uses {
    uint32_t word_lists = 0, attribute_lists = 0, lists = 0;
    std::vector<Link> links; // in the order the users give them

    Uses() {
        word_lists = uint32_t(all.words.records.size()) * WORD_LISTS;
        attribute_lists = uint32_t(all.attributes.records.size()) * ATTRIBUTE_LISTS;
        lists = word_lists + attribute_lists + uint32_t(all.objects.records.size());
    }
    void word(const Word* w, WordList which, uint32_t user) {
        if (all.words.holds(w)) links.push_back({all.words.index_of(w) * WORD_LISTS + which, user});
    }
    void attribute(const Attribute* a, AttributeList which, uint32_t user) {
        if (all.attributes.holds(a))
            links.push_back(
                {word_lists + all.attributes.index_of(a) * ATTRIBUTE_LISTS + which, user});
    }
    void child(const Object* parent, uint32_t child) {
        links.push_back({word_lists + attribute_lists + all.objects.index_of(parent), child});
    }
};

void expect_expression(Uses& u, const List* expression, uint32_t user, bool rule) {
    for (ListNode* n = list_first(expression); n; n = node_next(n)) {
        const ExprTerm* t = expression_term(n);
        if (!t || !t->target) continue;
        if (t->term_kind == TERM_ATTRIBUTE)
            u.attribute(static_cast<Attribute*>(t->target), rule ? A_PREMISE : A_EXPRESSION, user);
        else
            u.word(static_cast<Word*>(t->target), rule ? W_CLAUSE : W_EXPRESSION, user);
    }
}

// Every link the forward links imply, in the order of the users.
void expect_all(Uses& u) {
    uint32_t i = 0;
    for (Object* o : all.objects.records) {
        for (ListNode* n = list_first(o->parents); n; n = node_next(n))
            u.child(static_cast<Object*>(node_data(n)), i);
        if (o->name) u.word(o->name, W_OBJECT_NAMES, i);
        ++i;
    }
    i = 0;
    for (Attribute* a : all.attributes.records) {
        if (a->name) u.word(a->name, W_ATTRIBUTE_NAMES, i);
        for (ListNode* n = list_first(a->values); n; n = node_next(n)) {
            Value* v = static_cast<Value*>(node_data(n));
            if (v->word) u.word(v->word, W_VALUE, i);
        }
        if (a->info_text) u.word(a->info_text, W_INFO, i);
        if (a->question_text) u.word(a->question_text, W_QUESTION, i);
        expect_expression(u, a->expression_a, i, false);
        expect_expression(u, a->expression_b, i, false);
        ++i;
    }
    i = 0;
    for (Rule* r : all.rules.records) {
        // What the clauses name lies anywhere in memory: it is fetched ahead.
        for (int which = CLAUSES_PREMISES; which <= CLAUSES_CONCLUSIONS_C; ++which)
            for (ListNode* n = list_first(rule_clause_list(r, which)); n; n = node_next(n)) {
                const Clause* c = static_cast<const Clause*>(node_data(n));
                __builtin_prefetch(c->attribute);
                for (ListNode* t = list_first(c->value_expression); t; t = node_next(t))
                    if (const ExprTerm* term = expression_term(t)) __builtin_prefetch(term->target);
            }
        if (r->rule_name) u.word(r->rule_name, W_RULE, i);
        for (int which = CLAUSES_PREMISES; which <= CLAUSES_CONCLUSIONS_C; ++which)
            for (ListNode* n = list_first(rule_clause_list(r, which)); n; n = node_next(n)) {
                Clause* c = static_cast<Clause*>(node_data(n));
                if (c->attribute)
                    u.attribute(c->attribute, which == CLAUSES_PREMISES ? A_PREMISE : A_CONCLUSION,
                                i);
                if (c->value_word) u.word(c->value_word, W_CLAUSE, i);
                expect_expression(u, c->value_expression, i, true);
            }
        ++i;
    }
    i = 0;
    for (Goal* g : all.goals.records) {
        if (g->goal_attribute) u.attribute(g->goal_attribute, A_GOALS, i);
        ++i;
    }
}

// What matching knows of a user while its list is checked.
struct Mark {
    const List* list;
    ListNode* node; // the user's node once claimed
    uint32_t count; // expected links of the user in the list
};

struct Marks {
    std::vector<Mark> by_kind[4];
    Marks() {
        by_kind[USER_OBJECT].assign(all.objects.records.size(), Mark{});
        by_kind[USER_ATTRIBUTE].assign(all.attributes.records.size(), Mark{});
        by_kind[USER_RULE].assign(all.rules.records.size(), Mark{});
        by_kind[USER_GOAL].assign(all.goals.records.size(), Mark{});
    }
    void* record(UserKind kind, uint32_t user) const {
        switch (kind) {
        case USER_OBJECT:
            return all.objects.records[user];
        case USER_ATTRIBUTE:
            return all.attributes.records[user];
        case USER_RULE:
            return all.rules.records[user];
        default:
            return all.goals.records[user];
        }
    }
    // The mark of a node's record when it is a record of the kind.
    Mark* of_node(const ListNode* n, UserKind kind) {
        const void* p = node_data(n);
        if (node_kind(n) != NODE_REF) return nullptr;
        switch (kind) {
        case USER_OBJECT:
            return all.objects.holds(p)
                       ? &by_kind[kind][all.objects.index_of(static_cast<const Object*>(p))]
                       : nullptr;
        case USER_ATTRIBUTE:
            return all.attributes.holds(p)
                       ? &by_kind[kind][all.attributes.index_of(static_cast<const Attribute*>(p))]
                       : nullptr;
        case USER_RULE:
            return all.rules.holds(p)
                       ? &by_kind[kind][all.rules.index_of(static_cast<const Rule*>(p))]
                       : nullptr;
        default:
            return all.goals.holds(p)
                       ? &by_kind[kind][all.goals.index_of(static_cast<const Goal*>(p))]
                       : nullptr;
        }
    }
};

void match_list(List* list, UserKind kind, uint16_t tag, const uint32_t* first, const uint32_t* end,
                Marks& marks) {
    std::vector<Mark>& by_user = marks.by_kind[kind];
    for (const uint32_t* u = first; u != end; ++u) {
        Mark& m = by_user[*u];
        if (m.list == list)
            ++m.count;
        else
            m = {list, nullptr, 1};
    }
    for (ListNode* n = list_first(list); n; n = node_next(n))
        __builtin_prefetch(node_data(n));
    for (ListNode* n = list_first(list); n;) {
        ListNode* next = node_next(n);
        Mark* m = marks.of_node(n, kind);
        if (m && m->list == list && !m->node) {
            m->node = n;
            n->count = m->count;
        } else {
            list_remove(list, n);
            ++repairs;
        }
        n = next;
    }
    for (const uint32_t* u = first; u != end; ++u) {
        Mark& m = by_user[*u];
        if (m.list != list || m.node) continue;
        m.node = list_append(list, NODE_REF, tag, marks.record(kind, *u));
        if (m.node) m.node->count = m.count;
        count_rebuilt();
    }
}

// The links gathered under each list's number, kept in their order: the
// users of list k lie from start[k] to start[k + 1].
void check_uses() {
    Uses u;
    expect_all(u);
    std::vector<uint32_t> start(size_t(u.lists) + 1, 0);
    for (const Link& l : u.links)
        ++start[l.list + 1];
    for (uint32_t k = 0; k < u.lists; ++k)
        start[k + 1] += start[k];
    std::vector<uint32_t> users(u.links.size());
    {
        std::vector<uint32_t> at(start.begin(), start.end() - 1);
        for (const Link& l : u.links)
            users[at[l.list]++] = l.user;
    }
    std::vector<Link>().swap(u.links);
    Marks marks;
    uint32_t list = 0;
    auto stretch = [&](List* l, UserKind kind, uint16_t tag) {
        match_list(l, kind, tag, users.data() + start[list], users.data() + start[list + 1], marks);
        ++list;
    };
    for (Word* w : all.words.records)
        for (uint32_t k = 0; k < WORD_LISTS; ++k)
            stretch(w->*WORD_LIST_FIELDS[k], word_list_users(k), WORD_LIST_TAGS[k]);
    for (Attribute* a : all.attributes.records)
        for (uint32_t k = 0; k < ATTRIBUTE_LISTS; ++k)
            stretch(a->*ATTRIBUTE_LIST_FIELDS[k], attribute_list_users(k), ATTRIBUTE_LIST_TAGS[k]);
    for (Object* o : all.objects.records)
        stretch(o->children, USER_OBJECT, TAG_CHILDREN);
}

void check_objects() {
    std::vector<const List*> seen_object(all.objects.records.size(), nullptr);
    std::vector<const List*> placed(all.attributes.records.size(), nullptr);
    for (Object* o : all.objects.records) {
        keep_members(o->parents, all.objects, seen_object, [o](const Object* p) { return p != o; });
        // An attribute is placed in one object's list only.
        keep_members(o->attributes_of, all.attributes, placed, [&placed, o](const Attribute* a) {
            if (placed[all.attributes.index_of(a)]) return false;
            if (a->owner != o) {
                const_cast<Attribute*>(a)->owner = o;
                ++repairs;
            }
            return true;
        });
    }
    for (Attribute* a : all.attributes.records) {
        if (a->owner && !all.objects.holds(a->owner)) {
            a->owner = nullptr;
            ++repairs;
        }
        if (a->owner && !placed[all.attributes.index_of(a)]) {
            list_append(a->owner->attributes_of, NODE_REF, TAG_ATTRIBUTE, a);
            placed[all.attributes.index_of(a)] = a->owner->attributes_of;
            ++repairs;
        }
    }
    break_hierarchy_loops();
}

// An inherited_from link must lead to an attribute of an ancestor, and a
// chain must not loop: the offending link is dropped.
void check_origins() {
    for (Attribute* a : all.attributes.records) {
        Attribute*& origin = a->inherited_from;
        if (!origin) continue;
        if (!all.attributes.holds(origin) || !a->owner || !origin->owner ||
            (!is_member(a->owner->parents, origin->owner) &&
             !is_ancestor(origin->owner, a->owner))) {
            origin = nullptr;
            ++repairs;
        }
    }
    // With every origin in a strict ancestor, no chain can loop; the
    // hierarchy itself has no loops by now.
    for (Attribute* a : all.attributes.records)
        copies_link(a->inherited_from, a);
}

// A group keeps the words that take it as theirs, each once; a word is in
// its own group. A member's mark names its group once the group was
// checked, so a group whose first member is so marked was checked already.
void check_synonyms() {
    std::vector<const List*> seen(all.words.records.size(), nullptr);
    for (Word* w : all.words.records) {
        if (!w->synonyms) {
            w->synonyms = list_create();
            ++repairs;
        }
        List* group = w->synonyms;
        const ListNode* first = list_first(group);
        const bool checked =
            first && node_kind(first) == NODE_REF && all.words.holds(node_data(first)) &&
            seen[all.words.index_of(static_cast<Word*>(node_data(first)))] == group;
        if (!checked)
            keep_members(group, all.words, seen,
                         [group](const Word* member) { return member->synonyms == group; });
        if (seen[all.words.index_of(w)] != group) {
            list_append(group, NODE_REF, TAG_WORD, w);
            seen[all.words.index_of(w)] = group;
            ++repairs;
        }
    }
}

// A list of records of a kind, each once, as pending_words and
// changed_attributes hold them.
template <class T> void check_plain(List* list, const Kind<T>& kind) {
    std::vector<const List*> seen(kind.records.size(), nullptr);
    keep_members(list, kind, seen, [](const T*) { return true; });
}

} // namespace

size_t kb_reindex(size_t* rebuilt_links) {
    repairs = rebuilt = 0;
    kb_index_clear();
    uint32_t seq = 0;
    take_master(kb.words, &all.words, &seq);
    take_master(kb.objects, &all.objects, &seq);
    take_master(kb.attributes, &all.attributes, &seq);
    take_master(kb.rules, &all.rules, &seq);
    take_master(kb.goals, &all.goals, &seq);
    kb_index.next_seq = seq;
    renumber(all.words.records, &kb.word_counter, kb_index.words_by_number);
    renumber(all.objects.records, &kb.object_counter, kb_index.objects_by_number);
    renumber(all.attributes.records, &kb.attribute_counter, kb_index.attributes_by_number);
    renumber(all.rules.records, &kb.rule_counter, kb_index.rules_by_number);
    renumber(all.goals.records, &kb.goal_counter, kb_index.goals_by_number, true);
    for (Word* w : all.words.records)
        kb_index.words_by_name.insert(word_key(w), w);
    kb_index.word_count = all.words.records.size();
    kb_index.object_count = all.objects.records.size();
    kb_index.attribute_count = all.attributes.records.size();
    kb_index.rule_count = all.rules.records.size();
    kb_index.goal_count = all.goals.records.size();
    check_objects();
    check_origins();
    check_synonyms();
    check_uses();
    if (!kb.pending_words) kb.pending_words = list_create();
    if (!kb.changed_attributes) kb.changed_attributes = list_create();
    check_plain(kb.pending_words, all.words);
    for (Attribute* a : all.attributes.records)
        a->changed_node = nullptr;
    for (ListNode* n = list_first(kb.changed_attributes); n;) {
        ListNode* next = node_next(n);
        Attribute* a = static_cast<Attribute*>(node_data(n));
        if (node_kind(n) == NODE_REF && all.attributes.holds(a) && !a->changed_node) {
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
