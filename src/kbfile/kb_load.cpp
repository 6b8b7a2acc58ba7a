// Building the knowledge base from the image of its file. Every record is
// made first, then numbered, then linked; each link is checked before it is
// made, so a damaged file gives a usable knowledge base with the senseless
// links left out (and missing_references set) instead of a broken one.
// Links go straight into the records and lists, in the file's order;
// kb_reindex then indexes them all at once and makes every where-used list
// agree with the forward links.
#include <algorithm>
#include <vector>

#include "core/pool.h"
#include "kbfile/kb_image.h"
#include "model/attributes.h"
#include "model/expression.h"
#include "model/goals.h"
#include "model/inherit.h"
#include "model/kb.h"
#include "model/objects.h"
#include "model/options.h"
#include "model/rules.h"
#include "model/uses.h"
#include "model/words.h"

namespace {

constexpr size_t NUMBERS = RECORD_NUMBER_MAX + 1;
constexpr double PREMISE_CERTAINTY = 0.2;
constexpr double CONCLUSION_CERTAINTY = 1.0;

bool is_zero_or_absent(const ImageNumber& n) {
    return !n.present || (n.readable && n.value == 0);
}

// Records of one kind by their number, for resolving the file's links.
template <class T> struct Numbering {
    std::vector<T*> by_number; // as long as the numbers in use need
    uint16_t highest = 0;
};

struct Builder {
    const KbImage& image;
    bool damaged = false;
    std::vector<Word*> words; // parallel to image.words (null: not made)
    std::vector<Object*> objects;
    std::vector<std::vector<Attribute*>> attributes; // per object, parallel
    std::vector<Rule*> rules;
    std::vector<Goal*> goals;
    Numbering<Word> word_numbers;
    Numbering<Object> object_numbers;
    Numbering<Attribute> attribute_numbers;
    Numbering<Rule> rule_numbers;
    Numbering<Goal> goal_numbers;

    explicit Builder(const KbImage& i) : image(i) {}

    template <class T> T* find(const Numbering<T>& n, const ImageNumber& number) {
        if (!number.present || !number.readable || number.value < 1 ||
            size_t(number.value) >= n.by_number.size())
            return nullptr;
        return n.by_number[size_t(number.value)];
    }
    // A link that must find its record: one that does not is left out.
    template <class T> T* need(const Numbering<T>& n, const ImageNumber& number) {
        T* record = find(n, number);
        if (!record) damaged = true;
        return record;
    }
    // An optional link, where 0 (or nothing) means none.
    template <class T> T* optional(const Numbering<T>& n, const ImageNumber& number) {
        return is_zero_or_absent(number) ? nullptr : need(n, number);
    }
};

// A small code read from the file: the value when it lies in [low, high],
// else the default (and the file counts as damaged).
uint16_t code_or(Builder& b, const ImageNumber& n, uint16_t low, uint16_t high, uint16_t fallback) {
    if (n.present && n.readable && n.value >= low && n.value <= high) return n.value;
    b.damaged = true;
    return fallback;
}

// A plain 16-bit field (a label, a priority); an absent one takes the
// fallback quietly.
uint16_t field16_or(Builder& b, const ImageNumber& n, uint16_t fallback) {
    if (!n.present) return fallback;
    return code_or(b, n, 0, 65535, fallback);
}

// A certainty from 0 to 1; anything else takes the fallback.
double certainty_or(Builder& b, const ImageReal& r, double fallback) {
    if (r.present && r.readable && certainty_in_range(r.value)) return r.value;
    b.damaged = true;
    return fallback;
}

// Gives the records of one kind their numbers: the first record of each
// number keeps it; a duplicate, a 0 or an unreadable number is renumbered
// above the highest number in use (or into a gap when none is left above).
template <class T>
void number_records(Builder& b, Numbering<T>& n, const std::vector<T*>& records,
                    const std::vector<const ImageNumber*>& numbers,
                    void (*set_number)(T*, uint16_t)) {
    // Room for every number read and every number a renumbering may give.
    size_t largest = 0;
    for (const ImageNumber* number : numbers)
        if (number->readable) largest = std::max(largest, size_t(number->value));
    n.by_number.assign(std::min(NUMBERS, largest + records.size() + 1), nullptr);
    std::vector<T*> renumber;
    for (size_t i = 0; i < records.size(); ++i) {
        T* record = records[i];
        if (!record) continue;
        const ImageNumber& number = *numbers[i];
        if (number.present && number.readable && number.value >= 1 && !n.by_number[number.value]) {
            set_number(record, number.value);
            n.by_number[number.value] = record;
            n.highest = std::max(n.highest, number.value);
        } else {
            renumber.push_back(record);
        }
    }
    if (renumber.empty()) return;
    b.damaged = true;
    uint32_t next = uint32_t(n.highest) + 1, gap = 1;
    for (T* record : renumber) {
        uint32_t number;
        if (next <= RECORD_NUMBER_MAX) {
            number = next++;
        } else {
            while (gap <= RECORD_NUMBER_MAX && n.by_number[gap])
                ++gap;
            number = gap; // there are never more records than numbers
        }
        set_number(record, uint16_t(number));
        n.by_number[number] = record;
        n.highest = std::max(n.highest, uint16_t(number));
    }
}

void make_records(Builder& b) {
    const KbImage& im = b.image;
    for (const ImageWord& iw : im.words) {
        Word* w = word_new();
        if (w && iw.has_name && !word_set_name(w, iw.name)) b.damaged = true;
        if (!w) b.damaged = true;
        b.words.push_back(w);
    }
    for (const ImageObject& io : im.objects) {
        Object* o = object_new();
        if (!o) b.damaged = true;
        b.objects.push_back(o);
        std::vector<Attribute*> made;
        for (size_t i = 0; i < io.attributes.size(); ++i) {
            Attribute* a = o ? attribute_new(o) : nullptr;
            if (!a) b.damaged = true;
            made.push_back(a);
        }
        b.attributes.push_back(std::move(made));
    }
    for (size_t i = 0; i < im.rules.size(); ++i) {
        Rule* r = rule_new();
        if (!r) b.damaged = true;
        b.rules.push_back(r);
    }
    for (size_t i = 0; i < im.goals.size(); ++i) {
        Goal* g = goal_new();
        if (!g) b.damaged = true;
        b.goals.push_back(g);
    }
}

void number_all(Builder& b) {
    const KbImage& im = b.image;
    std::vector<const ImageNumber*> numbers;
    for (const ImageWord& w : im.words)
        numbers.push_back(&w.number);
    number_records(b, b.word_numbers, b.words, numbers, word_set_number);
    numbers.clear();
    for (const ImageObject& o : im.objects)
        numbers.push_back(&o.number);
    number_records(b, b.object_numbers, b.objects, numbers, object_set_number);
    numbers.clear();
    std::vector<Attribute*> attributes;
    for (size_t i = 0; i < im.objects.size(); ++i)
        for (size_t k = 0; k < im.objects[i].attributes.size(); ++k) {
            numbers.push_back(&im.objects[i].attributes[k].number);
            attributes.push_back(b.attributes[i][k]);
        }
    number_records(b, b.attribute_numbers, attributes, numbers, attribute_set_number);
    numbers.clear();
    for (const ImageRule& r : im.rules)
        numbers.push_back(&r.number);
    number_records(b, b.rule_numbers, b.rules, numbers, rule_set_number);
    numbers.clear();
    for (const ImageGoal& g : im.goals)
        numbers.push_back(&g.number);
    number_records(b, b.goal_numbers, b.goals, numbers, goal_set_number);
}

void apply_options(Builder& b) {
    for (const ImageOption& o : b.image.options) {
        const OptionInfo* info = option_info(uint16_t(o.tag));
        if (!info) continue;
        double value = 0;
        bool readable;
        if (info->kind == OPTION_REAL) {
            readable = parse_real(o.text, &value);
        } else {
            uint16_t number = 0;
            readable = parse_field16(o.text, &number);
            value = double(int16_t(number));
        }
        // A value the option cannot take leaves its default.
        if (!readable || !option_set(info->tag, value)) b.damaged = true;
    }
}

// The where-used lists as the file orders them; kb_reindex keeps the
// entries that agree with the forward links, in this order.
template <class T>
void prefill(Builder& b, List* list, const std::vector<ImageNumber>& numbers, const Numbering<T>& n,
             uint16_t tag) {
    for (const ImageNumber& number : numbers)
        if (T* record = b.need(n, number)) list_append(list, NODE_REF, tag, record);
}

void prefill_uses(Builder& b) {
    const KbImage& im = b.image;
    for (size_t i = 0; i < im.words.size(); ++i) {
        Word* w = b.words[i];
        if (!w) continue;
        const auto& u = im.words[i].users;
        prefill(b, w->clause_users, u[0], b.rule_numbers, TAG_CLAUSE_USERS);
        prefill(b, w->rule_users, u[1], b.rule_numbers, TAG_RULE_USERS);
        prefill(b, w->attribute_names, u[2], b.attribute_numbers, TAG_ATTRIBUTE_NAMES);
        prefill(b, w->value_users, u[3], b.attribute_numbers, TAG_VALUE_USERS);
        prefill(b, w->object_names, u[4], b.object_numbers, TAG_OBJECT_NAMES);
        prefill(b, w->expression_users, u[5], b.attribute_numbers, TAG_WORD_EXPRESSION_USERS);
        prefill(b, w->info_users, u[6], b.attribute_numbers, TAG_INFO_USERS);
        prefill(b, w->question_users, u[7], b.attribute_numbers, TAG_QUESTION_USERS);
    }
    for (size_t i = 0; i < im.objects.size(); ++i) {
        Object* o = b.objects[i];
        if (!o) continue;
        prefill(b, o->children, im.objects[i].children, b.object_numbers, TAG_CHILDREN);
        for (size_t k = 0; k < im.objects[i].attributes.size(); ++k) {
            Attribute* a = b.attributes[i][k];
            if (!a) continue;
            const auto& u = im.objects[i].attributes[k].users;
            prefill(b, a->expression_users, u[0], b.attribute_numbers,
                    TAG_ATTRIBUTE_EXPRESSION_USERS);
            prefill(b, a->premise_rules, u[1], b.rule_numbers, TAG_PREMISE_RULES);
            prefill(b, a->conclusion_rules, u[2], b.rule_numbers, TAG_CONCLUSION_RULES);
            prefill(b, a->goals_on, u[3], b.goal_numbers, TAG_GOALS_ON);
        }
    }
}

// The parent links, less every link that would close a loop (an object
// among its own ancestors): a depth-first walk up the parents, without
// recursion, drops each link that leads back to an object on its path.
void link_hierarchy(Builder& b) {
    const KbImage& im = b.image;
    const size_t count = im.objects.size();
    std::vector<std::vector<size_t>> parents(count);
    std::vector<size_t> index_of(size_t(b.object_numbers.highest) + 1, SIZE_MAX);
    for (size_t i = 0; i < count; ++i)
        if (b.objects[i]) index_of[b.objects[i]->number] = i;
    for (size_t i = 0; i < count; ++i) {
        if (!b.objects[i]) continue;
        for (const ImageNumber& n : im.objects[i].parents) {
            Object* p = b.need(b.object_numbers, n);
            if (!p) continue;
            const size_t k = index_of[p->number];
            if (std::find(parents[i].begin(), parents[i].end(), k) == parents[i].end())
                parents[i].push_back(k);
        }
    }
    enum : uint8_t { UNSEEN, ON_PATH, DONE };
    std::vector<uint8_t> state(count, UNSEEN);
    std::vector<std::vector<bool>> keep(count);
    for (size_t i = 0; i < count; ++i)
        keep[i].assign(parents[i].size(), true);
    std::vector<std::pair<size_t, size_t>> path; // (object, next parent to visit)
    for (size_t start = 0; start < count; ++start) {
        if (state[start] != UNSEEN) continue;
        path.push_back({start, 0});
        state[start] = ON_PATH;
        while (!path.empty()) {
            auto& [object, next] = path.back();
            if (next == parents[object].size()) {
                state[object] = DONE;
                path.pop_back();
                continue;
            }
            const size_t k = next++;
            const size_t parent = parents[object][k];
            if (state[parent] == ON_PATH) {
                keep[object][k] = false;
                b.damaged = true;
            } else if (state[parent] == UNSEEN) {
                state[parent] = ON_PATH;
                path.push_back({parent, 0});
            }
        }
    }
    for (size_t i = 0; i < count; ++i)
        for (size_t k = 0; k < parents[i].size(); ++k) {
            if (!keep[i][k]) continue;
            list_append(b.objects[i]->parents, NODE_REF, TAG_PARENTS, b.objects[parents[i][k]]);
        }
}

bool has_parent(const Object* object, const Object* parent) {
    for (const ListNode* n = list_first(object->parents); n; n = node_next(n))
        if (node_data(n) == parent) return true;
    return false;
}

// A stored expression with its group marks balanced: a closer that closes no
// open group of its code is dropped, groups still open at the end are closed.
List* build_expression(Builder& b, const std::vector<ImageTerm>& terms) {
    List* list = list_create();
    if (!list) return nullptr;
    std::vector<uint16_t> open;
    for (const ImageTerm& t : terms) {
        if (t.mark) {
            const uint16_t group = uint16_t(t.mark);
            const ImageNumber& v = t.mark_value;
            if (!v.readable || (v.value != 0 && v.value != 1)) {
                b.damaged = true;
                continue;
            }
            if (v.value == 0) {
                open.push_back(group);
                expression_append_mark(list, group, false);
            } else if (!open.empty() && open.back() == group) {
                open.pop_back();
                expression_append_mark(list, group, true);
            } else {
                b.damaged = true;
            }
            continue;
        }
        const int16_t kind =
            int16_t(code_or(b, t.kind, TERM_LITERAL, TERM_ATTRIBUTE, TERM_LITERAL));
        void* target = nullptr;
        int16_t arg_count = 0, op = -1;
        if (kind == TERM_OPERATOR) {
            op = int16_t(code_or(b, t.operator_code, 0, 5, 0));
        } else if (kind == TERM_ATTRIBUTE) {
            target = b.need(b.attribute_numbers, t.target);
        } else {
            target = b.need(b.word_numbers, t.target);
        }
        if (kind == TERM_FUNCTION) arg_count = int16_t(code_or(b, t.arg_count, 0, 32767, 0));
        if (kind != TERM_OPERATOR && !target) continue;
        ExprTerm* term = expr_term_new(kind, target, arg_count, op);
        if (!term) {
            b.damaged = true;
            continue;
        }
        expression_append_term(list, term);
    }
    if (!open.empty()) b.damaged = true;
    while (!open.empty()) {
        expression_append_mark(list, open.back(), true);
        open.pop_back();
    }
    return list;
}

// A record of a kind the model makes in a pool of its own.
template <class T> T* pool_record(PoolId id) {
    Pool* pool = pools[id];
    if (!pool || pool->element_size < sizeof(T)) return nullptr;
    return static_cast<T*>(pool_alloc(pool));
}

const uint16_t PROPERTY_FLAG_BITS[8] = {
    PROP_KEEP_VALUES,      PROP_NUMERIC_ONLY,    PROP_SINGLE_VALUED,     PROP_FORMULA_FIRST,
    PROP_PREMISE_SHORTCUT, PROP_STOP_WHEN_KNOWN, PROP_CHECK_KNOWN_FIRST, PROP_OFFER_CHOICES};
const uint16_t COMBINING_BITS[3] = {PROP_COMBINING_A, PROP_COMBINING_B, PROP_COMBINING_C};

void link_attribute(Builder& b, Attribute* a, const ImageAttribute& ia) {
    a->name = b.optional(b.word_numbers, ia.name);
    // An origin must belong to an ancestor of the owner; any other (itself,
    // a loop, a stranger) is dropped and the attribute is local.
    if (Attribute* origin = b.optional(b.attribute_numbers, ia.inherited_from)) {
        if (origin->owner &&
            (has_parent(a->owner, origin->owner) || is_ancestor(origin->owner, a->owner)))
            a->inherited_from = origin;
        else
            b.damaged = true;
    }
    for (int bit = 0; bit < 8; ++bit)
        if (ia.flags_held & (1u << bit)) {
            const ImageNumber& v = ia.flags[bit];
            if (v.readable && (v.value == 0 || v.value == 1))
                property_set_flag(a, PROPERTY_FLAG_BITS[bit], true, v.value == 1);
            else
                b.damaged = true;
        }
    for (int k = 0; k < 3; ++k) {
        const ImageNumber& v = ia.combining[k];
        if (!v.present) continue;
        if (v.readable && v.value >= COMBINE_LATEST && v.value <= COMBINE_PRODUCT)
            property_set_combining(a, COMBINING_BITS[k], true, uint16_t(v.value));
        else
            b.damaged = true;
    }
    if (ia.info_text.present) {
        a->property_set |= PROP_INFO_TEXT;
        a->info_text = b.optional(b.word_numbers, ia.info_text);
    }
    if (ia.question_text.present) {
        a->property_set |= PROP_QUESTION_TEXT;
        a->question_text = b.optional(b.word_numbers, ia.question_text);
    }
    if (ia.formula.present) {
        a->property_set |= PROP_FORMULA;
        a->expression_a = build_expression(b, ia.formula.terms);
    }
    if (ia.follow_up.present) {
        a->property_set |= PROP_FOLLOW_UP;
        a->expression_b = build_expression(b, ia.follow_up.terms);
    }
    for (const ImageValue& iv : ia.values) {
        Word* w = b.need(b.word_numbers, iv.word);
        if (!w) continue;
        Value* v = pool_record<Value>(POOL_VALUES);
        if (!v) {
            b.damaged = true;
            continue;
        }
        v->relation = code_or(b, iv.relation, REL_EQ, RELATION_CODES - 1, REL_IS);
        v->word = w;
        v->certainty = certainty_or(b, iv.certainty, CONCLUSION_CERTAINTY);
        list_append(a->values, NODE_REF, TAG_VALUE, v);
    }
}

void link_objects(Builder& b) {
    const KbImage& im = b.image;
    for (size_t i = 0; i < im.objects.size(); ++i) {
        Object* o = b.objects[i];
        if (!o) continue;
        o->name = b.optional(b.word_numbers, im.objects[i].name);
        for (size_t k = 0; k < im.objects[i].attributes.size(); ++k)
            if (Attribute* a = b.attributes[i][k])
                link_attribute(b, a, im.objects[i].attributes[k]);
    }
}

void link_rules(Builder& b) {
    const KbImage& im = b.image;
    for (size_t i = 0; i < im.rules.size(); ++i) {
        Rule* r = b.rules[i];
        if (!r) continue;
        const ImageRule& ir = im.rules[i];
        r->active = ir.active.present ? code_or(b, ir.active, 0, 1, 1) : 1;
        r->priority = int16_t(field16_or(b, ir.priority, 50));
        r->label = field16_or(b, ir.label, 0);
        r->rule_name = b.optional(b.word_numbers, ir.name);
        for (const ImageClause& ic : ir.clauses) {
            const bool premise = ic.list == CLAUSES_PREMISES;
            Attribute* attribute = b.need(b.attribute_numbers, ic.attribute);
            if (!attribute) continue; // a clause is nothing without its attribute
            Clause* clause = pool_record<Clause>(POOL_CLAUSES);
            if (!clause) {
                b.damaged = true;
                continue;
            }
            Clause& c = *clause;
            c = Clause{};
            c.attribute = attribute;
            // The first premise and every conclusion join with "and".
            List* list = rule_clause_list(r, ic.list);
            c.connective =
                premise ? code_or(b, ic.connective, CONNECTIVE_AND, CONNECTIVE_OR, CONNECTIVE_AND)
                        : uint16_t(CONNECTIVE_AND);
            if (!list_first(list)) c.connective = CONNECTIVE_AND;
            c.relation =
                code_or(b, ic.relation, REL_EQ, premise ? REL_IS_NOT : RELATION_CODES - 1, REL_IS);
            c.certainty =
                certainty_or(b, ic.certainty, premise ? PREMISE_CERTAINTY : CONCLUSION_CERTAINTY);
            if (!ic.terms.empty()) {
                c.value_expression = build_expression(b, ic.terms);
            } else if (!is_zero_or_absent(ic.value_word)) {
                // A value word of older files stands for a one-word value.
                if (Word* w = b.need(b.word_numbers, ic.value_word)) {
                    c.value_word = w;
                    c.value_expression = list_create();
                    if (ExprTerm* t = expr_term_new(TERM_LITERAL, w, 0, -1))
                        expression_append_term(c.value_expression, t);
                }
            }
            list_append(list, NODE_REF, CLAUSE_TAGS[ic.list - 1].block, clause);
        }
    }
}

void link_goals(Builder& b) {
    const KbImage& im = b.image;
    for (size_t i = 0; i < im.goals.size(); ++i) {
        Goal* g = b.goals[i];
        if (!g) continue;
        const ImageGoal& ig = im.goals[i];
        Attribute* a = b.need(b.attribute_numbers, ig.attribute);
        if (!a) {
            // A goal on nothing cannot be pursued.
            goal_delete(g);
            b.goals[i] = nullptr;
            continue;
        }
        g->goal_attribute = a;
        g->priority = int16_t(field16_or(b, ig.priority, 50));
        g->goal_setting_a = ig.setting_a.present ? code_or(b, ig.setting_a, 0, 1, 1) : 1;
        g->goal_setting_b = ig.setting_b.present ? code_or(b, ig.setting_b, 0, 1, 0) : 0;
    }
}

void link_synonyms(Builder& b) {
    const KbImage& im = b.image;
    for (size_t i = 0; i < im.words.size(); ++i) {
        Word* w = b.words[i];
        if (!w) continue;
        for (const ImageNumber& n : im.words[i].synonyms) {
            Word* other = b.need(b.word_numbers, n);
            if (other && other != w) word_join_synonyms(w, other);
        }
    }
}

// Each counter ends at least at the highest number in use, so that a record
// made later (a rule's name given as text) never takes a number in use.
void settle_counters(Builder& b) {
    uint16_t* counters[5] = {&kb.rule_counter, &kb.object_counter, &kb.attribute_counter,
                             &kb.goal_counter, &kb.word_counter};
    const uint16_t highest[5] = {b.rule_numbers.highest, b.object_numbers.highest,
                                 b.attribute_numbers.highest, b.goal_numbers.highest,
                                 b.word_numbers.highest};
    for (int k = 0; k < 5; ++k) {
        uint16_t saved = 0;
        const ImageNumber& n = b.image.counters[k];
        if (n.present && n.readable)
            saved = n.value;
        else if (n.present)
            b.damaged = true;
        if (n.present && saved < highest[k]) b.damaged = true;
        *counters[k] = std::max(saved, highest[k]);
    }
}

} // namespace

// Builds the knowledge base; gives true when some rule's name came as text.
bool kb_build(const KbImage& image) {
    Builder b(image);
    kb.propagation_enabled = false;
    if (image.file_version.readable) kb.file_version = image.file_version.value;
    make_records(b);
    number_all(b);
    settle_counters(b);
    apply_options(b);
    prefill_uses(b);
    link_hierarchy(b);
    link_objects(b);
    link_rules(b);
    link_goals(b);
    link_synonyms(b);
    // What the records imply and the file left out (a hand-written file
    // need not list where each record is used) is no damage.
    size_t rebuilt = 0;
    if (kb_reindex(&rebuilt) > rebuilt) b.damaged = true;
    // Names given as text are set on the consistent knowledge base.
    bool named_by_text = false;
    for (size_t i = 0; i < image.rules.size(); ++i)
        if (image.rules[i].has_name_text && b.rules[i]) {
            if (!rule_set_name(b.rules[i], image.rules[i].name_text.c_str())) b.damaged = true;
            named_by_text = true;
        }
    if (image.truncated) b.damaged = true;
    clear_members(kb.pending_words);
    kb.missing_references = kb.missing_references || b.damaged;
    kb.kb_modified = named_by_text;
    kb.facts_modified = false;
    kb.propagation_enabled = true;
    return named_by_text;
}
