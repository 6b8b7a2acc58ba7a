// Reading a knowledge-base file's blocks straight into records (which
// kb_resolve enters in the master lists). Each block
// makes its record as it opens, with the defaults of a new one; its pairs
// set the fields, each code checked as it comes (a field that cannot be
// keeps the default and the file counts as damaged); every link holds the
// number read until kb_resolve. Blocks nest only as deep as the format's
// fixed layout, so the reading never recurses further.
#include <algorithm>
#include <iterator>
#include <vector>

#include "core/pool.h"
#include "kbfile/kb_loader.h"
#include "kbfile/kb_tags.h"
#include "model/attributes.h"
#include "model/expression.h"
#include "model/inherit.h"
#include "model/kb.h"
#include "model/names.h"
#include "model/options.h"
#include "model/rules.h"
#include "model/words.h"

const int PROPERTY_FLAG_TAGS[8] = {213, 223, 224, 226, 234, 235, 236, 237};
const int PROPERTY_FLAG_WRITE_ORDER[8] = {223, 224, 226, 237, 213, 234, 235, 236};
const int ATTRIBUTE_USER_TAGS[4] = {227, 214, 215, 216};
const ClauseTags CLAUSE_TAGS[4] = {
    {104, 105, 107, 108, 109, 110},
    {111, 0, 113, 114, 115, 116},
    {118, 0, 120, 121, 122, 123},
    {124, 0, 126, 127, 128, 129},
};
const int OPTION_WRITE_ORDER[16] = {601, 602, 603, 604, 605, 606, 607, 609,
                                    608, 611, 612, 616, 610, 613, 614, 615};
const int COUNTER_TAGS[5] = {2, 4, 5, 6, 3};

RecordLink link_of(std::string_view text) {
    const ReadNumber n = record_number_read(text);
    return n.readable ? RecordLink(n.value) + 1 : LINK_UNREADABLE;
}

ReadNumber number_read(std::string_view text) {
    ReadNumber n;
    n.present = true;
    uint16_t value = 0;
    n.readable = parse_field16(text, &value);
    n.value = value;
    return n;
}

ReadNumber record_number_read(std::string_view text) {
    ReadNumber n;
    n.present = true;
    n.readable = parse_record_number(text, &n.value, &n.over);
    return n;
}

const char* const COUNTER_KINDS[5] = {"the rule counter", "the object counter",
                                      "the attribute counter", "the goal counter",
                                      "the word counter"};

namespace {

constexpr double PREMISE_CERTAINTY = 0.2;
constexpr double CONCLUSION_CERTAINTY = 1.0;

const uint16_t PROPERTY_FLAG_BITS[8] = {
    PROP_KEEP_VALUES,      PROP_NUMERIC_ONLY,    PROP_SINGLE_VALUED,     PROP_FORMULA_FIRST,
    PROP_PREMISE_SHORTCUT, PROP_STOP_WHEN_KNOWN, PROP_CHECK_KNOWN_FIRST, PROP_OFFER_CHOICES};
const uint16_t COMBINING_BITS[3] = {PROP_COMBINING_A, PROP_COMBINING_B, PROP_COMBINING_C};

int index_of(const int* tags, int count, int tag) {
    for (int i = 0; i < count; ++i)
        if (tags[i] == tag) return i;
    return -1;
}

// One term block as read.
struct ReadTerm {
    int mark = 0; // 705, 706 or 707 for a group mark
    ReadNumber mark_value, kind, arg_count, operator_code;
    RecordLink target = 0;
};

struct Reader {
    FieldReader* f;
    KbLoad* load;
    int block_tag = -1; // the block being read (-1 at the top level)
    // The terms of the expression being read (no expression holds another).
    std::vector<ReadTerm> terms;

    // A code read from the file: the value when it lies in [low, high], else
    // the fallback, and the file counts as damaged (a code that is absent
    // too, except where the caller gives its default for that).
    uint16_t code(const ReadNumber& n, uint16_t low, uint16_t high, uint16_t fallback) {
        if (n.present && n.readable && n.value >= low && n.value <= high) return uint16_t(n.value);
        repair(n.present ? "a value out of its range, set to its default"
                         : "a value left out, set to its default");
        return fallback;
    }
    // The file counts as damaged; what was repaired and where is kept.
    void repair(const char* what, size_t field = 0) {
        load->damaged = true;
        kb_load_repair(load, field ? field : f->fields, block_tag, what);
    }
    uint16_t code(std::string_view text, uint16_t low, uint16_t high, uint16_t fallback) {
        return code(number_read(text), low, high, fallback);
    }
    // A certainty from 0 to 1, else the fallback (absent included).
    double certainty(bool present, std::string_view text, double fallback) {
        double value;
        if (present && parse_real(text, &value) && certainty_in_range(value)) return value;
        repair(present ? "a certainty that is not a number from 0 to 1, set to its default"
                       : "a certainty left out, set to its default");
        return fallback;
    }
    // A record's number; 0 (unreadable included) is renumbered by
    // kb_resolve. One above what a record may have is noted.
    RecordNumber number(std::string_view text, const char* kind) {
        const ReadNumber n = record_number_read(text);
        if (n.over) over(kind, text);
        return n.readable ? n.value : 0;
    }
    void over(const char* kind, std::string_view text) {
        if (load->over.kind) return;
        load->over.kind = kind;
        load->over.number.assign(text);
    }
    void mark(List** list, uint16_t tag, std::string_view text) {
        hold_member(list, tag, link_of(text));
    }

    // Reads pairs up to the one that closes the block, handing every other
    // pair to on_pair; false when the file ends first.
    template <class F> bool block(int closing, F&& on_pair) {
        int tag;
        std::string_view value;
        const int outer = block_tag;
        const size_t opened = f->fields - 1;
        block_tag = closing;
        size_t skipped = 0;
        while (read_pair_in_step(f, &tag, &value, &skipped)) {
            if (skipped) {
                repair("a field where a tag belongs that is no number, passed over (is a line "
                       "missing before it?)",
                       skipped);
                skipped = 0;
            }
            if (tag == closing) {
                block_tag = outer;
                return true;
            }
            on_pair(tag, value);
        }
        load->truncated = true;
        repair("the file ends inside this block", opened);
        block_tag = outer;
        return false;
    }
};

// The comments read so far stand before this record.
void attach_comments(KbLoad* load, uint16_t kind, const void* record) {
    for (std::string& text : load->pending_comments)
        load->comments.push_back({kind, record, std::move(text)});
    load->pending_comments.clear();
}

void read_term(Reader& r, std::vector<ReadTerm>* terms) {
    ReadTerm t;
    r.block(700, [&](int tag, std::string_view v) {
        if (t.mark) return; // a group mark takes no term fields
        switch (tag) {
        case 701:
            t.kind = number_read(v);
            break;
        case 702:
            t.target = link_of(v);
            break;
        case 703:
            t.arg_count = number_read(v);
            break;
        case 704:
            t.operator_code = number_read(v);
            break;
        case 705:
        case 706:
        case 707:
            t.mark = tag;
            t.mark_value = number_read(v);
            break;
        default:
            break;
        }
    });
    terms->push_back(t);
}

// The terms as a stored expression with its group marks balanced: a closer
// that closes no open group of its code is dropped, groups still open at
// the end are closed. Targets stay held; a term whose codes cannot be takes
// the defaults.
List* build_expression(Reader& r, const std::vector<ReadTerm>& terms, List* list) {
    if (!list) list = list_create();
    std::vector<uint16_t> open;
    for (const ReadTerm& t : terms) {
        if (t.mark) {
            const uint16_t group = uint16_t(t.mark);
            const ReadNumber& v = t.mark_value;
            if (!v.readable || v.value > 1) {
                r.repair("a group mark that is neither 0 nor 1, left out");
            } else if (v.value == 0) {
                open.push_back(group);
                expression_append_mark(list, group, false);
            } else if (!open.empty() && open.back() == group) {
                open.pop_back();
                expression_append_mark(list, group, true);
            } else {
                r.repair("a group mark that closes no open group, left out");
            }
            continue;
        }
        const int16_t kind = int16_t(r.code(t.kind, TERM_LITERAL, TERM_ATTRIBUTE, TERM_LITERAL));
        int16_t arg_count = 0, op = -1;
        if (kind == TERM_OPERATOR) op = int16_t(r.code(t.operator_code, 0, 5, 0));
        if (kind == TERM_FUNCTION) arg_count = int16_t(r.code(t.arg_count, 0, 32767, 0));
        // A term whose target finds no record is left out when it is resolved.
        append_held_term(list, kind, t.target, arg_count, op);
    }
    if (!open.empty()) r.repair("groups left open, closed at the expression's end");
    while (!open.empty()) {
        expression_append_mark(list, open.back(), true);
        open.pop_back();
    }
    return list;
}

void read_expression(Reader& r, int tag, List** expression) {
    r.terms.clear();
    r.block(tag, [&](int inner, std::string_view) {
        if (inner == 700) read_term(r, &r.terms);
    });
    *expression = build_expression(r, r.terms, *expression);
}

void read_word(Reader& r) {
    Word* w = pool_record<Word>(POOL_WORDS);
    if (!w) return;
    *w = Word{};
    r.load->words.push_back(w);
    r.block(300, [&](int tag, std::string_view v) {
        if (tag == 301) {
            w->number = r.number(v, "a word");
        } else if (tag == 302) {
            if (!word_read_text(w, v)) r.repair("a text that cannot be stored, left out");
        } else if (tag == 303) {
            const RecordLink link = link_of(v);
            if (link != RecordLink(w->number) + 1 || !w->number)
                r.load->synonyms.emplace_back(w, link);
        } else if (std::find(std::begin(WORD_USE_TAGS), std::end(WORD_USE_TAGS), tag) !=
                   std::end(WORD_USE_TAGS)) {
            r.mark(word_list_slot(w, uint16_t(tag)), uint16_t(tag), v);
        }
    });
}

void hold_text(RecordLink* text, std::string_view v) {
    if (const RecordLink link = link_of(v); link > 1) *text = link;
}

// A value block that leaves out its relation, word or certainty counts as
// damaged; one without a word is left out when it is resolved.
void read_value(Reader& r, Attribute* a) {
    ReadNumber relation;
    bool have_certainty = false;
    std::string certainty;
    RecordLink word = 0;
    r.block(206, [&](int tag, std::string_view v) {
        if (tag == 207) {
            have_certainty = true;
            certainty.assign(v);
        } else if (tag == 208) {
            word = link_of(v);
        } else if (tag == 209) {
            relation = number_read(v);
        }
    });
    Value* value = pool_record<Value>(POOL_VALUES);
    if (!value) return;
    const int outer = r.block_tag;
    r.block_tag = TAG_VALUE;
    value->relation = r.code(relation, REL_EQ, RELATION_CODES - 1, REL_IS);
    value->certainty = r.certainty(have_certainty, certainty, CONCLUSION_CERTAINTY);
    r.block_tag = outer;
    value->word = nullptr;
    hold_in_node(list_append(list_ensure(&a->values), NODE_REF, TAG_VALUE, value), word);
}

void read_attribute(Reader& r, Object* o) {
    Attribute* a = pool_record<Attribute>(POOL_ATTRIBUTES);
    if (!a) return;
    *a = Attribute{};
    a->owner = o;
    ListNode* node = list_append(list_ensure(&o->attributes_of), NODE_REF, TAG_ATTRIBUTE, a);
    r.load->attributes.push_back(a);
    // The last of each link field's pairs counts; a text held with no word
    // (number 0) needs no extras.
    RecordLink name = 0, origin = 0, info = 0, question = 0;
    r.block(203, [&](int tag, std::string_view v) {
        switch (tag) {
        case 204:
            a->number = r.number(v, "an attribute");
            return;
        case 205:
            name = link_of(v);
            return;
        case 219:
            origin = link_of(v);
            return;
        case 210:
            a->property_set |= PROP_INFO_TEXT;
            hold_text(&info, v);
            return;
        case 229:
            a->property_set |= PROP_QUESTION_TEXT;
            hold_text(&question, v);
            return;
        case 211:
            a->property_set |= PROP_FORMULA;
            read_expression(r, 211, &attribute_extras(a)->expression_a);
            return;
        case 228:
            a->property_set |= PROP_FOLLOW_UP;
            read_expression(r, 228, &attribute_extras(a)->expression_b);
            return;
        case 206:
            read_value(r, a);
            return;
        default:
            break;
        }
        if (tag >= 238 && tag <= 240) {
            const ReadNumber n = number_read(v);
            if (n.readable && n.value <= COMBINE_PRODUCT)
                property_set_combining(a, COMBINING_BITS[tag - 238], true, n.value);
            else
                r.repair("a combining method out of its range, left out");
        } else if (int bit = index_of(PROPERTY_FLAG_TAGS, 8, tag); bit >= 0) {
            const ReadNumber n = number_read(v);
            if (n.readable && n.value <= 1)
                property_set_flag(a, PROPERTY_FLAG_BITS[bit], true, n.value == 1);
            else
                r.repair("a yes/no property that is neither 0 nor 1, left out");
        } else if (index_of(ATTRIBUTE_USER_TAGS, 4, tag) >= 0) {
            r.mark(attribute_list_slot(a, uint16_t(tag)), uint16_t(tag), v);
        }
    });
    hold_in_node(node, name);
    hold_link(r.load, &a->inherited_from, origin);
    if (info) hold_link(r.load, &attribute_extras(a)->info_text, info);
    if (question) hold_link(r.load, &attribute_extras(a)->question_text, question);
}

void read_object(Reader& r) {
    Object* o = pool_record<Object>(POOL_OBJECTS);
    if (!o) return;
    *o = Object{};
    r.load->objects.push_back(o);
    RecordLink name = 0;
    r.block(200, [&](int tag, std::string_view v) {
        switch (tag) {
        case 201:
            o->number = r.number(v, "an object");
            break;
        case 202:
            name = link_of(v);
            break;
        case 218:
            r.mark(&o->parents, TAG_PARENTS, v);
            break;
        case 222:
            r.mark(&o->children, TAG_CHILDREN, v);
            break;
        case 203: {
            const size_t before = r.load->attributes.size();
            read_attribute(r, o);
            if (r.load->attributes.size() > before)
                attach_comments(r.load, TAG_ATTRIBUTE, r.load->attributes.back());
            break;
        }
        case 1:
            r.load->pending_comments.emplace_back(v);
            break;
        default:
            break;
        }
    });
    r.load->object_names.push_back(name);
    attach_comments(r.load, TAG_OBJECT, o);
}

// Any of the sixteen clause field tags sets its field in any clause block.
void read_clause(Reader& r, Rule* rule, int list) {
    ReadNumber connective, relation;
    bool have_certainty = false;
    std::string certainty;
    RecordLink attribute = 0, value_word = 0;
    std::vector<ReadTerm>& terms = r.terms;
    terms.clear();
    r.block(CLAUSE_TAGS[list - 1].block, [&](int tag, std::string_view v) {
        if (tag == 700) {
            read_term(r, &terms);
            return;
        }
        if (tag == 105) {
            connective = number_read(v);
            return;
        }
        for (const ClauseTags& t : CLAUSE_TAGS) {
            if (tag == t.attribute) {
                attribute = link_of(v);
            } else if (tag == t.relation) {
                relation = number_read(v);
            } else if (tag == t.value_word) {
                value_word = link_of(v);
            } else if (tag == t.certainty) {
                have_certainty = true;
                certainty.assign(v);
            }
        }
    });
    const bool premise = list == CLAUSES_PREMISES;
    Clause* c = pool_record<Clause>(POOL_CLAUSES);
    if (!c) return;
    // Its fields are judged once the block is read; a repair names it.
    const int outer = r.block_tag;
    r.block_tag = CLAUSE_TAGS[list - 1].block;
    *c = Clause{};
    // The first premise and every conclusion join with "and" (the first is
    // settled once the clauses that stay are known).
    c->connective = premise ? r.code(connective, CONNECTIVE_AND, CONNECTIVE_OR, CONNECTIVE_AND)
                            : uint16_t(CONNECTIVE_AND);
    c->relation = r.code(relation, REL_EQ, premise ? REL_IS_NOT : RELATION_CODES - 1, REL_IS);
    c->certainty =
        r.certainty(have_certainty, certainty, premise ? PREMISE_CERTAINTY : CONCLUSION_CERTAINTY);
    // Terms give the value; without them, a value word of older files
    // stands for a one-word value.
    if (!terms.empty())
        c->value_expression = build_expression(r, terms, nullptr);
    else
        hold_link(r.load, &c->value_word, value_word);
    r.block_tag = outer;
    hold_in_node(list_append(list_ensure(rule_clause_slot(rule, list)), NODE_REF,
                             uint16_t(CLAUSE_TAGS[list - 1].block), c),
                 attribute);
}

void read_rule(Reader& r) {
    Rule* rule = pool_record<Rule>(POOL_RULES);
    if (!rule) return;
    *rule = Rule{};
    rule->active = 1;
    rule->priority = 50;
    r.load->rules.push_back(rule);
    RecordLink name = 0;
    r.block(100, [&](int tag, std::string_view v) {
        switch (tag) {
        case 101:
            rule->number = r.number(v, "a rule");
            break;
        case 117:
            rule->active = r.code(v, 0, 1, 1);
            break;
        case 130:
            rule->priority = int16_t(r.code(v, 0, 65535, 50));
            break;
        case 102:
            rule->label = r.code(v, 0, 65535, 0);
            break;
        case 131:
            name = link_of(v);
            break;
        case 103:
            r.load->rule_names.emplace_back(rule, std::string(v));
            break;
        case 104:
            read_clause(r, rule, CLAUSES_PREMISES);
            break;
        case 111:
            read_clause(r, rule, CLAUSES_CONCLUSIONS);
            break;
        case 118:
            read_clause(r, rule, CLAUSES_CONCLUSIONS_B);
            break;
        case 124:
            read_clause(r, rule, CLAUSES_CONCLUSIONS_C);
            break;
        default:
            break;
        }
    });
    hold_link(r.load, &rule->rule_name, name);
}

void read_goal(Reader& r) {
    Goal* g = pool_record<Goal>(POOL_GOALS);
    if (!g) return;
    *g = Goal{};
    g->priority = 50;
    g->goal_setting_a = 1;
    r.load->goals.push_back(g);
    RecordLink attribute = 0;
    r.block(400, [&](int tag, std::string_view v) {
        switch (tag) {
        case 401:
            g->number = r.number(v, "a goal");
            break;
        case 403:
            attribute = link_of(v);
            break;
        case 407:
            g->priority = int16_t(r.code(v, 0, 65535, 50));
            break;
        case 409:
            g->goal_setting_a = r.code(v, 0, 1, 1);
            break;
        case 410:
            g->goal_setting_b = r.code(v, 0, 1, 0);
            break;
        default:
            break;
        }
    });
    hold_link(r.load, &g->goal_attribute, attribute, true);
}

// A value an option cannot take leaves its default.
void read_options(Reader& r) {
    r.block(600, [&](int tag, std::string_view v) {
        if (tag < 601 || tag > 616) return;
        const OptionInfo* info = option_info(uint16_t(tag));
        double value = 0;
        bool readable;
        if (info->kind == OPTION_REAL) {
            readable = parse_real(v, &value);
        } else {
            uint16_t number = 0;
            readable = parse_field16(v, &number);
            value = double(int16_t(number));
        }
        if (!readable || !option_set(info->tag, value))
            r.repair("an option's value it cannot take, left at its default");
    });
}

void read_counters(Reader& r) {
    r.block(0, [&](int tag, std::string_view v) {
        if (int i = index_of(COUNTER_TAGS, 5, tag); i >= 0) {
            r.load->counters[i] = record_number_read(v);
            if (r.load->counters[i].over) r.over(COUNTER_KINDS[i], v);
        }
    });
}

// Reads one block; true when it made its record.
template <class T>
bool read_block(Reader& r, const std::vector<T*>& records, void (*read)(Reader&)) {
    const size_t before = records.size();
    read(r);
    return records.size() > before;
}

} // namespace

void kb_load_repair(KbLoad* load, size_t field, int tag, const char* what) {
    ++load->repairs_found;
    if (load->repairs.size() < KB_REPAIRS_KEPT) load->repairs.push_back({field, tag, what});
}

StreamResult kb_stream_read(FieldReader* f, KbLoad* load, bool (*keep_going)()) {
    if (!f || !load) return STREAM_NOT_KB;
    Reader r{f, load, -1, {}};
    std::string_view field;
    if (!read_field(f, &field)) return STREAM_NOT_KB;
    load->file_version = number_read(field);
    if (!read_field(f, &field) || !names_equal(std::string(field).c_str(), KB_HEADER_TEXT))
        return STREAM_NOT_KB;
    int tag;
    std::string_view value;
    size_t skipped = 0;
    while (read_pair_in_step(f, &tag, &value, &skipped)) {
        if (skipped) {
            r.repair("a field where a tag belongs that is no number, passed over", skipped);
            skipped = 0;
        }
        switch (tag) {
        case 1:
            load->pending_comments.emplace_back(value);
            break;
        case 300:
            if (read_block(r, load->words, read_word))
                attach_comments(load, TAG_WORD, load->words.back());
            break;
        case 200: {
            // An object's own comments stand before it, not before its first
            // attribute.
            std::vector<std::string> own;
            own.swap(load->pending_comments);
            if (read_block(r, load->objects, read_object))
                for (std::string& text : own)
                    load->comments.push_back({TAG_OBJECT, load->objects.back(), std::move(text)});
            break;
        }
        case 100:
            if (read_block(r, load->rules, read_rule))
                attach_comments(load, TAG_RULE, load->rules.back());
            break;
        case 400:
            if (read_block(r, load->goals, read_goal))
                attach_comments(load, TAG_GOAL, load->goals.back());
            break;
        case 600:
            read_options(r);
            break;
        case 0:
            read_counters(r);
            break;
        default:
            break;
        }
        if (keep_going && !keep_going()) return STREAM_STOPPED;
    }
    return STREAM_READ;
}
