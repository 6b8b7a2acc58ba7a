// Writing a knowledge base as text, in one layout, so that a file written
// here and read back writes again byte for byte: synonym groups, words that
// nothing else holds, objects with their attributes, rules, goals, the
// options that differ from their defaults; each record after its comments.
#include <cstdio>
#include <unordered_map>

#include "expr/keywords.h"
#include "kbfile/comments.h"
#include "kbfile/kbs_expr.h"
#include "kbfile/kbs_file.h"
#include "kbfile/kbs_syntax.h"
#include "kbfile/kbs_text.h"
#include "model/attributes.h"
#include "model/inherit.h"
#include "model/kb.h"
#include "model/names.h"
#include "model/objects.h"
#include "model/options.h"
#include "model/rules.h"
#include "model/words.h"
#include "platform/safe_save.h"

namespace {

// Collects the whole output in one string that the write functions append to in turn. The record
// flag is shared by all of them, so the blank line between records comes out right whichever kind
// of record is written first.
struct Writer {
    std::string out;
    bool first_record = true;

    // Comments are found by record kind, record number and line within the record, 0 being the
    // place before the record itself. A line number that differs from the one the comment was
    // stored under would lose or misplace it.
    void comments(uint16_t kind, uint32_t number, uint32_t line) {
        if (kb.comments.empty()) return;
        auto found = kb.comments.find({kind, number, line});
        if (found == kb.comments.end()) return;
        const char* indent = comment_indent(kind, line);
        const std::string& lines = found->second;
        // The stored text separates lines with \n and has none after the last. "a\nb" gives two
        // lines, with at going 0, 2, 4; the <= makes an empty text still give one line.
        for (size_t at = 0; at <= lines.size();) {
            size_t end = lines.find('\n', at);
            if (end == std::string::npos) end = lines.size();
            out += indent;
            out.append(lines, at, end - at);
            out += '\n';
            at = end + 1;
        }
    }
    // A record of the top level: a blank line between records.
    void record(uint16_t kind, uint32_t number) {
        // The blank line goes before the comments, so they stay next to the record they belong to.
        if (!first_record) out += '\n';
        first_record = false;
        comments(kind, number, 0);
    }
    void name(const std::string& text) { kbs_append_name(&out, text); }
    void certainty(double c) {
        char text[32];
        // Two decimals, so 0.5 is written " @ 0.50" and finer differences are rounded away.
        std::snprintf(text, sizeof text, " @ %.2f", c);
        out += text;
    }
    // Written as object|attribute; an attribute without a name is written as its object alone,
    // with no bar.
    void target(const Attribute* a) {
        name(object_name(a ? a->owner : nullptr));
        if (a && a->name) {
            out += '|';
            name(word_text(a->name));
        }
    }
};

// True when no list of users or synonyms holds the word. Such a word appears in no other record,
// so without a line of its own it would be missing after reading. Missing extras count as five
// empty lists.
bool unused(const Word* w) {
    if (list_first(w->clause_users) || list_first(w->attribute_names) ||
        list_first(w->value_users) || list_first(w->object_names))
        return false;
    if (const WordExtras* x = w->extras)
        if (list_first(x->rule_users) || list_first(x->expression_users) ||
            list_first(x->info_users) || list_first(x->question_users) || list_first(x->synonyms))
            return false;
    return true;
}

// Two passes over the words: first the synonym groups, then the words that need a line of their
// own. A word in a group is not unused, so it gets a second line only when the order of its value
// users must be stated.
void write_words(Writer& w) {
    for (const ListNode* n = list_first(kb.words); n; n = node_next(n)) {
        const Word* word = node_item<const Word>(n);
        const List* group = word_synonyms(word);
        // Each group is written once, at its first member: for A, B, C the words B and C are
        // skipped here. A group of one word says nothing and is left out.
        if (!group || !list_first(group) || !node_next(list_first(group)) ||
            node_item<const Word>(list_first(group)) != word)
            continue;
        w.record(TAG_SYNONYM, word->number);
        w.out += "synonyms: ";
        for (const ListNode* m = list_first(group); m; m = node_next(m)) {
            if (m != list_first(group)) w.out += ", ";
            w.name(word_text(node_item<const Word>(m)));
        }
        w.out += '\n';
    }
    // Where reading gives a word's value users in another order (that of
    // the objects and their attributes), the word says its order.
    std::unordered_map<const Attribute*, size_t> rank;
    for (const ListNode* o = list_first(kb.objects); o; o = node_next(o))
        for (const ListNode* a = list_first(node_item<const Object>(o)->attributes_of); a;
             a = node_next(a))
            rank.emplace(node_item<const Attribute>(a), rank.size());
    // Ranks number the attributes 0, 1, 2 and so on through the objects in list order, the order
    // in which reading meets them. Users ranked 0, 4, 7 need no note; 4, 2 do.
    for (const ListNode* n = list_first(kb.words); n; n = node_next(n)) {
        const Word* word = node_item<const Word>(n);
        bool ordered = true;
        size_t last = 0;
        for (const ListNode* u = list_first(word->value_users); u && ordered; u = node_next(u)) {
            const size_t at = rank[node_item<const Attribute>(u)];
            // The first user passes whatever its rank, since rank 0 would fail the test against
            // last = 0. Later ones must rise strictly, so a repeated attribute also counts as out
            // of order.
            ordered = u == list_first(word->value_users) || at > last;
            last = at;
        }
        if (!unused(word) && ordered) continue;
        w.record(TAG_WORD, word->number);
        w.out += "word: ";
        w.name(word_text(word));
        // An unused word has no value users and counts as ordered, so its line is just the word.
        if (!ordered) {
            w.out += ", value of: ";
            for (const ListNode* u = list_first(word->value_users); u; u = node_next(u)) {
                if (u != list_first(word->value_users)) w.out += ", ";
                w.target(node_item<const Attribute>(u));
            }
        }
        w.out += '\n';
    }
}

// A copy with another name than its source is not empty, since reading could not guess the new
// name.
bool empty_copy(const Attribute* a) {
    return a->inherited_from && a->property_set == 0 && !list_first(a->values) &&
           a->name == a->inherited_from->name;
}

// How many of the object's attributes are written: the copies at the end
// that hold nothing of their own, in the order the reader makes them, are
// left out.
size_t written_count(const Object* o, const std::vector<const Attribute*>& attributes) {
    // Steps back over the empty copies at the end, then raises k until the copies the reader would
    // add match the rest exactly. With parent attributes p, q and empty copies in that order, k =
    // 0 fits and nothing is written. With copies q, p, k = 0 fails, but at k = 1 the reader adds
    // just p, so one line is enough.
    size_t k = attributes.size();
    while (k > 0 && empty_copy(attributes[k - 1]))
        --k;
    for (; k < attributes.size(); ++k) {
        // What the reader would make after the first k.
        std::vector<const Attribute*> made;
        for (const ListNode* p = list_first(o->parents); p; p = node_next(p))
            for (const ListNode* m = list_first(node_item<const Object>(p)->attributes_of); m;
                 m = node_next(m)) {
                const Attribute* pa = node_item<const Attribute>(m);
                bool copied = false;
                // A parent's attribute that already has a written copy is not copied again; the
                // made list does the same for one reached through a parent listed twice.
                for (size_t i = 0; i < k && !copied; ++i)
                    copied = attributes[i]->inherited_from == pa;
                for (const Attribute* x : made)
                    copied = copied || x == pa;
                if (!copied) made.push_back(pa);
            }
        // The counts must agree as well: a parent's attribute that this object has no copy of
        // would otherwise appear on reading.
        bool same = made.size() == attributes.size() - k;
        for (size_t i = 0; same && i < made.size(); ++i)
            same = attributes[k + i]->inherited_from == made[i];
        if (same) return k;
    }
    // No shorter prefix gives the same result, so every attribute is written out.
    return attributes.size();
}

// A local attribute whose name a parent's attribute has would be taken for
// that one's copy on reading; it says it is local.
bool says_local(const Attribute* a) {
    if (a->inherited_from || !a->name) return false;
    // Compares name keys, not word pointers, so two words whose names share a key count as the
    // same name.
    const std::string key = name_key(word_text(a->name).c_str());
    for (const ListNode* p = list_first(a->owner->parents); p; p = node_next(p))
        for (const ListNode* m = list_first(node_item<const Object>(p)->attributes_of); m;
             m = node_next(m)) {
            const Attribute* pa = node_item<const Attribute>(m);
            if (pa->name && name_key(word_text(pa->name).c_str()) == key) return true;
        }
    return false;
}

// Writes the heading, then one line per held property in table order. The line count rises just
// before each line written, values included, and ties comments to their places; skipped properties
// do not count.
void write_attribute(Writer& w, const Attribute* a) {
    w.comments(TAG_ATTRIBUTE, a->number, 0);
    w.out += "  attribute ";
    if (a->name)
        w.name(word_text(a->name));
    else
        w.out += "(general)";
    if (a->inherited_from) {
        w.out += " (inherited from ";
        w.name(object_name(a->inherited_from->owner));
        w.out += ')';
    } else if (says_local(a)) {
        w.out += " (local)";
    }
    w.out += '\n';
    uint32_t line = 0;
    // Tells which properties the attribute holds itself; property_bits gives the setting of the
    // flags. An unheld property gets no line.
    const uint16_t held = a->property_set;
    for (size_t k = 0; k < KBS_PROPERTY_COUNT; ++k) {
        const KbsProperty& p = KBS_PROPERTIES[k];
        // Handled before the bit test, which a bit of 0 would always fail. One table row gives as
        // many lines as there are values.
        if (p.kind == PROPERTY_VALUE) {
            for (const ListNode* n = list_first(a->values); n; n = node_next(n)) {
                const Value* v = node_item<const Value>(n);
                w.comments(TAG_ATTRIBUTE, a->number, ++line);
                w.out += "    value: ";
                w.out += keyword_name(Relations, v->relation);
                w.out += ' ';
                w.name(word_text(v->word));
                w.certainty(v->certainty);
                w.out += '\n';
            }
            continue;
        }
        if (!(held & p.bit)) continue;
        w.comments(TAG_ATTRIBUTE, a->number, ++line);
        w.out += "    ";
        w.out += p.phrase;
        w.out += ": ";
        switch (p.kind) {
        case PROPERTY_FLAG:
            // A held flag that is off is written as "no", which keeps it apart from a flag that is
            // not held at all.
            w.out += (a->property_bits & p.bit) ? "yes" : "no";
            break;
        case PROPERTY_COMBINING: {
            // The order must match the index column of the property table, 0 to 2.
            const uint16_t methods[3] = {a->combining_a, a->combining_b, a->combining_c};
            w.out += combining_name(methods[p.index], true);
            break;
        }
        case PROPERTY_TEXT: {
            const Word* text =
                p.bit == PROP_INFO_TEXT ? attribute_info_text(a) : attribute_question_text(a);
            // A question is quoted even when it is a single word; an information text is written
            // bare where it can be, unless there is none.
            if (p.bit == PROP_QUESTION_TEXT || !text)
                kbs_append_quoted(&w.out, word_text(text));
            else
                w.name(word_text(text));
            break;
        }
        case PROPERTY_EXPRESSION:
            kbs_write_expression(&w.out, p.bit == PROP_FORMULA ? attribute_expression_a(a)
                                                               : attribute_expression_b(a));
            break;
        // Never reached, as values were written above; it is here to cover every kind in the
        // switch.
        case PROPERTY_VALUE:
            break;
        }
        w.out += '\n';
    }
}

void write_object(Writer& w, const Object* o) {
    w.record(TAG_OBJECT, o->number);
    w.out += "object ";
    w.name(object_name(o));
    w.out += '\n';
    if (list_first(o->parents)) {
        w.comments(TAG_OBJECT, o->number, 1);
        w.out += "  parents: ";
        for (const ListNode* p = list_first(o->parents); p; p = node_next(p)) {
            if (p != list_first(o->parents)) w.out += ", ";
            w.name(object_name(node_item<const Object>(p)));
        }
        w.out += '\n';
    }
    std::vector<const Attribute*> attributes;
    for (const ListNode* n = list_first(o->attributes_of); n; n = node_next(n))
        attributes.push_back(node_item<const Attribute>(n));
    // The trailing empty copies are left to the reader, which can make them again from the parents
    // written above.
    const size_t written = written_count(o, attributes);
    for (size_t i = 0; i < written; ++i)
        write_attribute(w, attributes[i]);
}

// Indexed by the clause list's number less 1, so the entries must keep the order of those numbers.
const char* const LIST_WORDS[4] = {"IF", "THEN", "ELSE", "IF UNKNOWN"};

void write_rule(Writer& w, const Rule* r) {
    w.record(TAG_RULE, r->number);
    w.out += "rule ";
    w.out += std::to_string(r->label);
    w.out += " priority ";
    w.out += std::to_string(r->priority);
    if (r->rule_name) {
        w.out += ' ';
        w.name(word_text(r->rule_name));
    }
    if (!r->active) w.out += " (inactive)";
    w.out += '\n';
    uint32_t line = 0;
    for (int list = CLAUSES_PREMISES; list <= CLAUSES_CONCLUSIONS_C; ++list) {
        // The first clause of a list carries the list's own word, whatever its connective. Later
        // ones say AND, or OR where a premise asks for it.
        bool first = true;
        for (const ListNode* n = list_first(rule_clause_list(r, list)); n; n = node_next(n)) {
            const Clause* c = node_item<const Clause>(n);
            w.comments(TAG_RULE, r->number, ++line);
            w.out += "  ";
            if (first)
                w.out += LIST_WORDS[list - 1];
            else
                w.out += list == CLAUSES_PREMISES && c->connective == CONNECTIVE_OR ? "OR" : "AND";
            first = false;
            w.out += ' ';
            w.target(c->attribute);
            w.out += ' ';
            w.out += keyword_name(Relations, c->relation);
            w.out += ' ';
            // A plain word is written as a name, so one spelt like a reserved word gets its
            // quotes. An expression takes precedence when the clause has both.
            if (!c->value_expression && c->value_word)
                w.name(word_text(c->value_word));
            else
                kbs_write_expression(&w.out, c->value_expression);
            w.certainty(c->certainty);
            w.out += '\n';
        }
    }
}

// The notes after the priority mark departures in opposite senses: the first appears when its
// setting is off, the second when its setting is on.
void write_goal(Writer& w, const Goal* g) {
    w.record(TAG_GOAL, g->number);
    w.out += "goal ";
    w.target(g->goal_attribute);
    w.out += " priority ";
    w.out += std::to_string(g->priority);
    if (!g->goal_setting_a) w.out += ", not in the report";
    if (g->goal_setting_b) w.out += ", sought in every instance";
    w.out += '\n';
}

} // namespace

std::string kbs_text() {
    Writer w;
    write_words(w);
    for (const ListNode* n = list_first(kb.objects); n; n = node_next(n))
        write_object(w, node_item<const Object>(n));
    for (const ListNode* n = list_first(kb.rules); n; n = node_next(n))
        write_rule(w, node_item<const Rule>(n));
    // Temporary goals and goals without an attribute are left out, so neither survives a save and
    // a reload.
    for (const ListNode* n = list_first(kb.goals); n; n = node_next(n))
        if (const Goal* g = node_item<const Goal>(n); !g->temporary && g->goal_attribute)
            write_goal(w, g);
    for (const OptionInfo& info : OPTION_TABLE) {
        double value = 0;
        option_get(info.tag, &value);
        // An option at its default gets no line, and any comments stored under its tag are not
        // written either.
        if (value == info.default_value) continue;
        w.record(KBS_COMMENT_OPTION, info.tag);
        w.out += "option ";
        w.out += info.name;
        w.out += ": ";
        w.out += kbs_option_text(info.tag);
        w.out += '\n';
    }
    // Comments after the last record have no record to hang on. The check comes first so that the
    // separating blank line is added only when they exist.
    if (kb.comments.count({KBS_COMMENT_END, 0, 0})) {
        if (!w.first_record) w.out += '\n';
        w.comments(KBS_COMMENT_END, 0, 0);
    }
    return w.out;
}

// Writes through a SafeSave that is committed after the whole text has gone out and aborted on a
// short write. Binary mode keeps each \n a single byte on Windows too.
bool kbs_save(const std::string& path) {
    SafeSave save;
    if (!safe_save_begin(&save, path, "wb")) return false;
    const std::string text = kbs_text();
    if (std::fwrite(text.data(), 1, text.size(), save.stream) != text.size()) {
        safe_save_abort(&save);
        return false;
    }
    if (!safe_save_commit(&save)) return false;
    // Cleared only after the commit, so a failed save leaves the knowledge base marked as
    // modified.
    kb.kb_modified = false;
    kb.facts_modified = false;
    return true;
}
