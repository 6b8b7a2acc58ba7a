#include <initializer_list>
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
// repair counted in `all.repairs`.

namespace {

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
    // The repairs of this reindexing, and how many of them were rebuilt.
    size_t repairs = 0, rebuilt = 0;
};
Records all;

// A repair that only adds what the records imply (a missing where-used
// entry or child, a counter below the numbers in use) loses nothing.
void count_rebuilt() {
    ++all.repairs;
    ++all.rebuilt;
}

// A master list's records, each once and in list order, numbered from *seq.
// A record met again already holds a place that names it.
template <class T> void take_master(List* list, Kind<T>* kind, uint32_t* seq) {
    kind->base = *seq;
    kind->records.clear();
    for (auto [n, r] : entries<T>(list)) {
        if (node_kind(n) != NODE_REF || !r || kind->holds(r)) {
            list_remove(list, n);
            ++all.repairs;
        } else {
            r->seq = (*seq)++;
            kind->records.push_back(r);
        }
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
            ++all.repairs;
        }
        n = next;
    }
}

// Numbers: counters at least at the highest number in use; a record whose
// number is 0 or taken by an earlier record gets the next free number.
template <class T>
void renumber(const std::vector<T*>& records, RecordNumber* counter, bool skip_zero = false) {
    RecordNumber highest = 0;
    for (T* r : records)
        highest = r->number > highest ? r->number : highest;
    if (*counter < highest) {
        *counter = highest;
        count_rebuilt();
    }
    // No number taken lies above the counter once every record has one.
    std::vector<bool> taken(std::min(size_t(RECORD_NUMBER_MAX), size_t(*counter) + records.size()) +
                            1);
    for (T* r : records) {
        if (skip_zero && r->number == 0) continue;
        if (r->number == 0 || taken[r->number]) {
            RecordNumber fresh;
            if (take_number(counter, &fresh)) r->number = fresh;
            ++all.repairs;
        }
        taken[r->number] = true;
    }
}

// The records of a checked master list by number.
template <class T>
void index_numbers(const List* master, NumberIndex<T>& index, bool skip_zero = false) {
    for (T* r : items<T>(master)) {
        if (!skip_zero || r->number != 0) index.insert(r->number, r);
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
            Object* p = node_item<Object>(edge);
            uint8_t& s = state[objects.index_of(p)];
            if (s == OPEN) {
                list_remove(o->parents, edge);
                ++all.repairs;
            } else if (s == FRESH) {
                s = OPEN;
                stack.emplace_back(p, list_first(p->parents));
            }
        }
    }
}

// The where-used lists (and `children`) that the forward links imply,
// checked family by family: a family is one list field of one kind of
// record (every word's clause_users, every object's children), whose users
// are of one kind. The records of a kind of user are walked once, giving
// the links (target, user) of each of their families in the order of the
// users; then each family's links are grouped by target, and each target's
// list is matched against them through a mark on the user. Right nodes keep
// their order, missing ones are appended in expected order, the rest go.
// Only the links of one kind of user are held at a time.
enum UserKind : uint8_t { USER_OBJECT, USER_ATTRIBUTE, USER_RULE, USER_GOAL };

enum FamilyId : uint8_t {
    F_CHILDREN,
    F_OBJECT_NAMES,
    F_ATTRIBUTE_NAMES,
    F_VALUES,
    F_INFO,
    F_QUESTION,
    F_WORD_EXPRESSION,
    F_ATTRIBUTE_EXPRESSION,
    F_RULE_NAMES,
    F_CLAUSE_WORDS,
    F_PREMISES,
    F_CONCLUSIONS,
    F_GOALS,
    FAMILY_COUNT
};

// The list of a family lies in a word, an attribute (its list of the
// family's tag) or an object.
enum ListOwner : uint8_t { OF_WORD, OF_ATTRIBUTE, OF_OBJECT };
struct Family {
    UserKind users;
    uint16_t tag;
    ListOwner owner; // a word's or an attribute's list is the one of the tag
};
const Family FAMILIES[FAMILY_COUNT] = {
    {USER_OBJECT, TAG_CHILDREN, OF_OBJECT},
    {USER_OBJECT, TAG_OBJECT_NAMES, OF_WORD},
    {USER_ATTRIBUTE, TAG_ATTRIBUTE_NAMES, OF_WORD},
    {USER_ATTRIBUTE, TAG_VALUE_USERS, OF_WORD},
    {USER_ATTRIBUTE, TAG_INFO_USERS, OF_WORD},
    {USER_ATTRIBUTE, TAG_QUESTION_USERS, OF_WORD},
    {USER_ATTRIBUTE, TAG_WORD_EXPRESSION_USERS, OF_WORD},
    {USER_ATTRIBUTE, TAG_ATTRIBUTE_EXPRESSION_USERS, OF_ATTRIBUTE},
    {USER_RULE, TAG_RULE_USERS, OF_WORD},
    {USER_RULE, TAG_CLAUSE_USERS, OF_WORD},
    {USER_RULE, TAG_PREMISE_RULES, OF_ATTRIBUTE},
    {USER_RULE, TAG_CONCLUSION_RULES, OF_ATTRIBUTE},
    {USER_GOAL, TAG_GOALS_ON, OF_ATTRIBUTE},
};

// One expected link: the place of the list's record among its kind and the
// place of its user among its own.
struct Link {
    uint32_t target;
    uint32_t user;
};

// The links of the families a walk gathers (bit f of `families`).
struct Gather {
    uint32_t families;
    std::vector<Link> links[FAMILY_COUNT];

    void word(FamilyId f, const Word* w, uint32_t user) {
        if ((families >> f & 1) && all.words.holds(w))
            links[f].push_back({all.words.index_of(w), user});
    }
    void attribute(FamilyId f, const Attribute* a, uint32_t user) {
        if ((families >> f & 1) && all.attributes.holds(a))
            links[f].push_back({all.attributes.index_of(a), user});
    }
    void object(FamilyId f, const Object* o, uint32_t user) {
        if ((families >> f & 1) && all.objects.holds(o))
            links[f].push_back({all.objects.index_of(o), user});
    }
    void expression(const List* expression, uint32_t user, FamilyId words, FamilyId attributes) {
        for (ListNode* n = list_first(expression); n; n = node_next(n)) {
            const ExprTerm* t = expression_term(n);
            if (!t || !t->target) continue;
            if (t->term_kind == TERM_ATTRIBUTE)
                attribute(attributes, static_cast<Attribute*>(t->target), user);
            else
                word(words, static_cast<Word*>(t->target), user);
        }
    }
};

void gather_objects(Gather& g) {
    uint32_t i = 0;
    for (Object* o : all.objects.records) {
        for (Object* parent : items<Object>(o->parents))
            g.object(F_CHILDREN, parent, i);
        if (o->name) g.word(F_OBJECT_NAMES, o->name, i);
        ++i;
    }
}

void gather_attributes(Gather& g) {
    uint32_t i = 0;
    for (Attribute* a : all.attributes.records) {
        if (a->name) g.word(F_ATTRIBUTE_NAMES, a->name, i);
        for (Value* v : items<Value>(a->values)) {
            if (v->word) g.word(F_VALUES, v->word, i);
        }
        if (const AttributeExtras* x = a->extras) {
            if (x->info_text) g.word(F_INFO, x->info_text, i);
            if (x->question_text) g.word(F_QUESTION, x->question_text, i);
            g.expression(x->expression_a, i, F_WORD_EXPRESSION, F_ATTRIBUTE_EXPRESSION);
            g.expression(x->expression_b, i, F_WORD_EXPRESSION, F_ATTRIBUTE_EXPRESSION);
        }
        ++i;
    }
}

void gather_rules(Gather& g) {
    uint32_t i = 0;
    for (Rule* r : all.rules.records) {
        // What the clauses name lies anywhere in memory: it is fetched ahead.
        for (int which = CLAUSES_PREMISES; which <= CLAUSES_CONCLUSIONS_C; ++which)
            for (const Clause* c : items<const Clause>(rule_clause_list(r, which))) {
                __builtin_prefetch(c->attribute);
                for (ListNode* t = list_first(c->value_expression); t; t = node_next(t))
                    if (const ExprTerm* term = expression_term(t)) __builtin_prefetch(term->target);
            }
        if (r->rule_name) g.word(F_RULE_NAMES, r->rule_name, i);
        for (int which = CLAUSES_PREMISES; which <= CLAUSES_CONCLUSIONS_C; ++which)
            for (Clause* c : items<Clause>(rule_clause_list(r, which))) {
                if (c->attribute)
                    g.attribute(which == CLAUSES_PREMISES ? F_PREMISES : F_CONCLUSIONS,
                                c->attribute, i);
                if (c->value_word) g.word(F_CLAUSE_WORDS, c->value_word, i);
                g.expression(c->value_expression, i, F_CLAUSE_WORDS, F_PREMISES);
            }
        ++i;
    }
}

void gather_goals(Gather& g) {
    uint32_t i = 0;
    for (Goal* goal : all.goals.records) {
        if (goal->goal_attribute) g.attribute(F_GOALS, goal->goal_attribute, i);
        ++i;
    }
}

// What matching knows of a user while one list is checked: the list's
// serial, the links expected of the user in it, and whether its node was
// found (or made).
struct Mark {
    uint32_t list;
    uint32_t count : 31;
    uint32_t claimed : 1;
};

struct Marks {
    std::vector<Mark> of_user; // of the kind of user being matched
    uint32_t serial = 0;
    // The mark of a node's record when it is a record of the kind.
    Mark* of_node(const ListNode* n, UserKind kind) {
        const void* p = node_data(n);
        if (node_kind(n) != NODE_REF) return nullptr;
        switch (kind) {
        case USER_OBJECT:
            return all.objects.holds(p)
                       ? &of_user[all.objects.index_of(static_cast<const Object*>(p))]
                       : nullptr;
        case USER_ATTRIBUTE:
            return all.attributes.holds(p)
                       ? &of_user[all.attributes.index_of(static_cast<const Attribute*>(p))]
                       : nullptr;
        case USER_RULE:
            return all.rules.holds(p) ? &of_user[all.rules.index_of(static_cast<const Rule*>(p))]
                                      : nullptr;
        default:
            return all.goals.holds(p) ? &of_user[all.goals.index_of(static_cast<const Goal*>(p))]
                                      : nullptr;
        }
    }
};

void* user_record(UserKind kind, uint32_t user) {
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

void match_list(List** slot, UserKind kind, uint16_t tag, const uint32_t* first,
                const uint32_t* end, Marks& marks) {
    if (!*slot && first == end) return;
    List* list = list_ensure(slot);
    const uint32_t serial = ++marks.serial;
    for (const uint32_t* u = first; u != end; ++u) {
        Mark& m = marks.of_user[*u];
        if (m.list == serial)
            ++m.count;
        else
            m = {serial, 1, 0};
    }
    for (ListNode* n = list_first(list); n; n = node_next(n))
        __builtin_prefetch(node_data(n));
    for (ListNode* n = list_first(list); n;) {
        ListNode* next = node_next(n);
        Mark* m = marks.of_node(n, kind);
        if (m && m->list == serial && !m->claimed) {
            m->claimed = 1;
            n->count = m->count;
        } else {
            list_remove(list, n);
            ++all.repairs;
        }
        n = next;
    }
    for (const uint32_t* u = first; u != end; ++u) {
        Mark& m = marks.of_user[*u];
        if (m.list != serial || m.claimed) continue;
        m.claimed = 1;
        if (ListNode* node = list_append(list, NODE_REF, tag, user_record(kind, *u)))
            node->count = m.count;
        count_rebuilt();
    }
}

// Groups a family's links by target, keeping their order, and matches every
// target's list against its users; the links go.
void match_family(FamilyId f, std::vector<Link>& links, Marks& marks) {
    const Family& family = FAMILIES[f];
    const size_t targets = family.owner == OF_WORD        ? all.words.records.size()
                           : family.owner == OF_ATTRIBUTE ? all.attributes.records.size()
                                                          : all.objects.records.size();
    // start[t] ends as the first of target t's users, start[t + 1] as the
    // end of them.
    std::vector<uint32_t> start(targets + 1, 0);
    for (const Link& l : links)
        ++start[l.target];
    uint32_t sum = 0;
    for (size_t t = 0; t < targets; ++t) {
        sum += start[t];
        start[t] = sum;
    }
    start[targets] = sum;
    std::vector<uint32_t> users(links.size());
    for (size_t i = links.size(); i-- > 0;)
        users[--start[links[i].target]] = links[i].user;
    std::vector<Link>().swap(links);
    for (size_t t = 0; t < targets; ++t) {
        const uint32_t* first = users.data() + start[t];
        const uint32_t* end = users.data() + start[t + 1];
        // A record that holds no such list and needs none keeps its extras
        // unmade.
        List** slot;
        if (family.owner == OF_WORD) {
            Word* w = all.words.records[t];
            if (!word_list(w, family.tag) && first == end) continue;
            slot = word_list_slot(w, family.tag);
        } else if (family.owner == OF_ATTRIBUTE) {
            Attribute* a = all.attributes.records[t];
            if (!attribute_list(a, family.tag) && first == end) continue;
            slot = attribute_list_slot(a, family.tag);
        } else {
            slot = &all.objects.records[t]->children;
        }
        match_list(slot, family.users, family.tag, first, end, marks);
    }
}

constexpr uint32_t family_bits(std::initializer_list<FamilyId> families) {
    uint32_t bits = 0;
    for (FamilyId f : families)
        bits |= uint32_t(1) << f;
    return bits;
}

void check_uses() {
    Marks marks;
    // The rules give most links: their words' and their attributes' are
    // gathered in two walks, so that half of them are held at a time.
    const struct {
        void (*gather)(Gather&);
        size_t users;
        uint32_t families;
    } walks[] = {
        {gather_objects, all.objects.records.size(), family_bits({F_CHILDREN, F_OBJECT_NAMES})},
        {gather_attributes, all.attributes.records.size(),
         family_bits({F_ATTRIBUTE_NAMES, F_VALUES, F_INFO, F_QUESTION, F_WORD_EXPRESSION,
                      F_ATTRIBUTE_EXPRESSION})},
        {gather_rules, all.rules.records.size(), family_bits({F_RULE_NAMES, F_CLAUSE_WORDS})},
        {gather_rules, all.rules.records.size(), family_bits({F_PREMISES, F_CONCLUSIONS})},
        {gather_goals, all.goals.records.size(), family_bits({F_GOALS})},
    };
    for (const auto& walk : walks) {
        Gather g{walk.families, {}};
        walk.gather(g);
        marks.of_user.assign(walk.users, Mark{0, 0, 0});
        for (int f = 0; f < FAMILY_COUNT; ++f)
            if (walk.families >> f & 1) match_family(FamilyId(f), g.links[f], marks);
    }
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
                ++all.repairs;
            }
            return true;
        });
    }
    for (Attribute* a : all.attributes.records) {
        if (a->owner && !all.objects.holds(a->owner)) {
            a->owner = nullptr;
            ++all.repairs;
        }
        if (a->owner && !placed[all.attributes.index_of(a)]) {
            list_append(list_ensure(&a->owner->attributes_of), NODE_REF, TAG_ATTRIBUTE, a);
            placed[all.attributes.index_of(a)] = a->owner->attributes_of;
            ++all.repairs;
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
            ++all.repairs;
        }
    }
    // With every origin in a strict ancestor, no chain can loop; the
    // hierarchy itself has no loops by now.
    for (Attribute* a : all.attributes.records)
        copies_link(a->inherited_from, a);
}

// A group keeps the words that take it as theirs, each once; a word is in
// its own group, and a word alone has none. A member's mark names its group
// once the group was checked, so a group whose first member is so marked
// was checked already.
void check_synonyms() {
    std::vector<const List*> seen(all.words.records.size(), nullptr);
    for (Word* w : all.words.records) {
        List* group = word_synonyms(w);
        if (!group) continue;
        const ListNode* first = list_first(group);
        const bool checked = first && node_kind(first) == NODE_REF &&
                             all.words.holds(node_data(first)) &&
                             seen[all.words.index_of(node_item<Word>(first))] == group;
        if (!checked)
            keep_members(group, all.words, seen,
                         [group](const Word* member) { return word_synonyms(member) == group; });
        if (seen[all.words.index_of(w)] != group) {
            list_append(group, NODE_REF, TAG_WORD, w);
            seen[all.words.index_of(w)] = group;
            ++all.repairs;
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
    all.repairs = all.rebuilt = 0;
    kb_index_clear();
    uint32_t seq = 0;
    take_master(kb.words, &all.words, &seq);
    take_master(kb.objects, &all.objects, &seq);
    take_master(kb.attributes, &all.attributes, &seq);
    take_master(kb.rules, &all.rules, &seq);
    take_master(kb.goals, &all.goals, &seq);
    kb_index.next_seq = seq;
    renumber(all.words.records, &kb.word_counter);
    renumber(all.objects.records, &kb.object_counter);
    renumber(all.attributes.records, &kb.attribute_counter);
    renumber(all.rules.records, &kb.rule_counter);
    renumber(all.goals.records, &kb.goal_counter, true);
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
    for (auto [n, a] : entries<Attribute>(kb.changed_attributes)) {
        if (node_kind(n) == NODE_REF && all.attributes.holds(a) && !a->changed_node) {
            a->changed_node = n;
        } else {
            list_remove(kb.changed_attributes, n);
            ++all.repairs;
        }
    }
    // The indexes are made last, from the master lists, once the checks have
    // given back what they held.
    const size_t repairs = all.repairs, rebuilt = all.rebuilt;
    all = Records();
    index_numbers(kb.words, kb_index.words_by_number);
    index_numbers(kb.objects, kb_index.objects_by_number);
    index_numbers(kb.attributes, kb_index.attributes_by_number);
    index_numbers(kb.rules, kb_index.rules_by_number);
    index_numbers(kb.goals, kb_index.goals_by_number, true);
    kb_index.words_by_name.reserve(kb_index.word_count);
    for (Word* w : items<Word>(kb.words)) {
        kb_index.words_by_name.insert(word_key(w), w);
    }
    if (rebuilt_links) *rebuilt_links = rebuilt;
    return repairs;
}
