/*
 * Saves the knowledge base in memory as a stream of tag and value pairs, the form kb_stream_read
 * takes back. Words, objects, rules and goals each become a block that opens and closes with the
 * same tag; options, counters and closing comments follow. Links are written as record numbers, so
 * the order of the record blocks is free: kb_resolve makes the links once all are read.
 * kb_write_stream sends the pairs to a given stream, while kb_save goes through a SaveFile that is
 * committed only when no stop cut the writing short.
 */
#include "kbfile/comments.h"
#include "kbfile/fields.h"
#include "kbfile/kb_file.h"
#include "kbfile/kb_tags.h"
#include "kbfile/kbs_file.h"
#include "kbfile/kbs_syntax.h"
#include "kbfile/save_file.h"
#include "model/attributes.h"
#include "model/dialogs.h"
#include "model/expression.h"
#include "model/inherit.h"
#include "model/kb.h"
#include "model/options.h"
#include "model/words.h"

namespace {

// A missing record is written as 0. The reader holds a link as number + 1, so 0 comes back as 1:
// an optional link takes that as none, a required one as damage.
template <class T> long number_of(const T* record) {
    return record ? long(record->number) : 0;
}

// The records a block names lie anywhere in memory: they are fetched ahead,
// all of a list at once, so that their numbers are not read one miss after
// another.
void fetch_members(const List* list) {
    for (const ListNode* n = list_first(list); n; n = node_next(n))
        __builtin_prefetch(node_data(n));
}

// Every member of a where-used or hierarchy list as a pair of the tag.
template <class T> void write_members(FieldWriter* w, int tag, const List* list) {
    for (const ListNode* n = list_first(list); n; n = node_next(n))
        if (node_kind(n) == NODE_REF) write_pair_int(w, tag, number_of(node_item<T>(n)));
}

// The record's comments as tag-1 pairs, which every reader skips; a line
// that would not read back as one field is left out.
void write_comments(FieldWriter* w, uint16_t kind, uint32_t number) {
    // Spares every record the lookup when there are no comments at all.
    if (kb.comments.empty()) return;
    for (const std::string& text : comment_texts(kind, number))
        if (field_text_fits(text, w->separator)) write_pair_text(w, 1, text);
}

// Each node gets its own 700 block, in list order, which build_expression keeps when it appends
// them again. A term on attribute 12 gives 700, 701 with its kind, 702 with 12, then 700 to close.
void write_expression_terms(FieldWriter* w, const List* expression) {
    for (const ListNode* n = list_first(expression); n; n = node_next(n)) {
        write_block_tag(w, 700);
        if (const ExprTerm* t = expression_term(n)) {
            write_pair_int(w, 701, t->term_kind);
            // The kind decides which numbering 702 counts in: 12 is attribute 12 for
            // TERM_ATTRIBUTE and word 12 for the other kinds. An operator has no target, so it
            // writes no 702.
            if (t->term_kind == TERM_ATTRIBUTE)
                write_pair_int(w, 702, number_of(static_cast<const Attribute*>(t->target)));
            else if (t->term_kind != TERM_OPERATOR)
                write_pair_int(w, 702, number_of(static_cast<const Word*>(t->target)));
            // Other kinds need neither pair: the reader gives them 0 arguments and operator -1
            // without counting damage.
            if (t->term_kind == TERM_OPERATOR || t->term_kind == TERM_FUNCTION) {
                write_pair_int(w, 703, t->arg_count);
                write_pair_int(w, 704, t->operator_code);
            }
        } else {
            // A group mark writes its own tag, with 0 to open and 1 to close. The reader matches
            // each closer against the latest open group of the same tag.
            write_pair_int(w, node_tag(n), expression_mark_closes(n) ? 1 : 0);
        }
        write_block_tag(w, 700);
    }
}

// The number (301) must come before the 303 pairs: read_word compares each 303 with the number
// read so far to pass over the word's link to itself.
void write_word(FieldWriter* w, const Word* word) {
    for (uint16_t tag : WORD_USE_TAGS)
        fetch_members(word_list(word, tag));
    write_comments(w, TAG_WORD, word->number);
    write_block_tag(w, 300);
    write_pair_int(w, 301, word->number);
    write_pair_text(w, 302, word_text(word));
    // A word alone is its own group.
    const List* group = word_synonyms(word);
    // Only the first word of a group lists it. For words 3, 7 and 9, word 3 writes all three
    // numbers and the others write no 303; on reading, 7 and 9 are joined to 3.
    if (!group)
        write_pair_int(w, 303, number_of(word));
    else if (node_item<Word>(list_first(group)) == word)
        write_members<Word>(w, 303, group);
    write_members<Rule>(w, 304, word->clause_users);
    write_members<Rule>(w, 309, word_list(word, TAG_RULE_USERS));
    write_members<Attribute>(w, 305, word->attribute_names);
    write_members<Attribute>(w, 306, word->value_users);
    write_members<Object>(w, 307, word->object_names);
    write_members<Attribute>(w, 310, word_list(word, TAG_WORD_EXPRESSION_USERS));
    write_members<Attribute>(w, 311, word_list(word, TAG_INFO_USERS));
    write_members<Attribute>(w, 308, word_list(word, TAG_QUESTION_USERS));
    write_block_tag(w, 300);
}

// Runs parallel to PROPERTY_FLAG_WRITE_ORDER: entry k is the bit of the tag at k there, so the
// first pairs 223 with PROP_NUMERIC_ONLY. Reordering one table alone would save properties under
// the wrong tags.
const uint16_t FLAG_BIT_OF_TAG[8] = {
    PROP_NUMERIC_ONLY, PROP_SINGLE_VALUED,    PROP_FORMULA_FIRST,   PROP_OFFER_CHOICES,
    PROP_KEEP_VALUES,  PROP_PREMISE_SHORTCUT, PROP_STOP_WHEN_KNOWN, PROP_CHECK_KNOWN_FIRST};

// property_set tells which properties the attribute holds itself, and only those are written.
// Writing the others too would make them its own on the next load.
void write_attribute(FieldWriter* w, const Attribute* a) {
    for (const List* list : {attribute_expression_users(a), a->premise_rules, a->conclusion_rules,
                             attribute_goals_on(a)})
        fetch_members(list);
    for (const ListNode* n = list_first(a->values); n; n = node_next(n))
        if (const Value* v = node_item<Value>(n)) __builtin_prefetch(v->word);
    const uint16_t held = a->property_set;
    write_comments(w, TAG_ATTRIBUTE, a->number);
    write_block_tag(w, 203);
    write_pair_int(w, 204, a->number);
    write_pair_int(w, 205, number_of(a->name));
    if (a->inherited_from) write_pair_int(w, 219, a->inherited_from->number);
    // A flag held as "no" is written as 0, which differs from a flag not held, which writes
    // nothing.
    for (int k = 0; k < 8; ++k)
        if (held & FLAG_BIT_OF_TAG[k])
            write_pair_int(w, PROPERTY_FLAG_WRITE_ORDER[k],
                           (a->property_bits & FLAG_BIT_OF_TAG[k]) ? 1 : 0);
    if (held & PROP_COMBINING_A) write_pair_int(w, 238, a->combining_a);
    if (held & PROP_COMBINING_B) write_pair_int(w, 239, a->combining_b);
    if (held & PROP_COMBINING_C) write_pair_int(w, 240, a->combining_c);
    if (held & PROP_INFO_TEXT) write_pair_int(w, 210, number_of(attribute_info_text(a)));
    if (held & PROP_QUESTION_TEXT) write_pair_int(w, 229, number_of(attribute_question_text(a)));
    // The block is written even around an empty expression, because the 211 tag itself sets
    // PROP_FORMULA again on reading; 228 does the same for PROP_FOLLOW_UP.
    if (held & PROP_FORMULA) {
        write_block_tag(w, 211);
        write_expression_terms(w, attribute_expression_a(a));
        write_block_tag(w, 211);
    }
    if (held & PROP_FOLLOW_UP) {
        write_block_tag(w, 228);
        write_expression_terms(w, attribute_expression_b(a));
        write_block_tag(w, 228);
    }
    write_members<Attribute>(w, 227, attribute_expression_users(a));
    write_members<Rule>(w, 214, a->premise_rules);
    write_members<Rule>(w, 215, a->conclusion_rules);
    for (const ListNode* n = list_first(attribute_goals_on(a)); n; n = node_next(n)) {
        const Goal* g = node_item<Goal>(n);
        // A temporary goal gets no block of its own, so a 216 naming it would find no record on
        // loading and count the file as damaged.
        if (g && !g->temporary) write_pair_int(w, 216, g->number);
    }
    for (const ListNode* n = list_first(a->values); n; n = node_next(n)) {
        const Value* v = node_item<Value>(n);
        if (!v) continue;
        write_block_tag(w, 206);
        write_pair_certainty(w, 207, v->certainty);
        write_pair_int(w, 208, number_of(v->word));
        write_pair_int(w, 209, v->relation);
        write_block_tag(w, 206);
    }
    write_block_tag(w, 203);
}

void write_object(FieldWriter* w, const Object* o) {
    write_comments(w, TAG_OBJECT, o->number);
    write_block_tag(w, 200);
    write_pair_int(w, 201, o->number);
    write_pair_int(w, 202, number_of(o->name));
    write_members<Object>(w, 218, o->parents);
    write_members<Object>(w, 222, o->children);
    // Attribute blocks lie inside their object's block: the nesting alone tells the reader the
    // owner, as no pair names it.
    for (const ListNode* n = list_first(o->attributes_of); n; n = node_next(n))
        if (const Attribute* a = node_item<Attribute>(n)) write_attribute(w, a);
    write_block_tag(w, 200);
}

void write_rule(FieldWriter* w, const Rule* r) {
    for (const List* list : {r->premises, r->conclusions, r->conclusions_b, r->conclusions_c})
        for (const ListNode* n = list_first(list); n; n = node_next(n))
            if (const Clause* c = node_item<Clause>(n)) {
                // These are only hints to the processor, so a null address does no harm here.
                __builtin_prefetch(c->attribute);
                for (const ListNode* t = list_first(c->value_expression); t; t = node_next(t))
                    if (const ExprTerm* term = expression_term(t)) __builtin_prefetch(term->target);
            }
    write_comments(w, TAG_RULE, r->number);
    write_block_tag(w, 100);
    write_pair_int(w, 101, r->number);
    write_pair_int(w, 117, r->active);
    write_pair_int(w, 130, r->priority);
    write_pair_int(w, 102, r->label);
    if (r->rule_name) write_pair_int(w, 131, r->rule_name->number);
    const List* lists[4] = {r->premises, r->conclusions, r->conclusions_b, r->conclusions_c};
    for (int k = 0; k < 4; ++k) {
        // Row k of CLAUSE_TAGS belongs to list k, so both must keep the same order. Only premises
        // have a connective tag; the 0 in the other rows leaves that pair out.
        const ClauseTags& t = CLAUSE_TAGS[k];
        for (const ListNode* n = list_first(lists[k]); n; n = node_next(n)) {
            const Clause* c = node_item<Clause>(n);
            if (!c) continue;
            write_block_tag(w, t.block);
            if (t.connective) write_pair_int(w, t.connective, c->connective);
            write_pair_int(w, t.attribute, number_of(c->attribute));
            write_pair_int(w, t.relation, c->relation);
            write_pair_certainty(w, t.certainty, c->certainty);
            // The value goes out as terms only, never under the value word tag, which the reader
            // still takes from older files.
            write_expression_terms(w, c->value_expression);
            write_block_tag(w, t.block);
        }
    }
    write_block_tag(w, 100);
}

void write_goal(FieldWriter* w, const Goal* g) {
    write_comments(w, TAG_GOAL, g->number);
    write_block_tag(w, 400);
    write_pair_int(w, 401, g->number);
    write_pair_int(w, 403, number_of(g->goal_attribute));
    write_pair_int(w, 407, g->priority);
    write_pair_int(w, 409, g->goal_setting_a);
    write_pair_int(w, 410, g->goal_setting_b);
    write_block_tag(w, 400);
}

void write_options(FieldWriter* w) {
    write_block_tag(w, 600);
    for (int tag : OPTION_WRITE_ORDER) {
        double value = 0;
        option_get(uint16_t(tag), &value);
        // Whole-number options must go out without a fraction, since read_options reads them as
        // 16-bit integers.
        if (option_info(uint16_t(tag))->kind == OPTION_REAL)
            write_pair_real(w, tag, value);
        else
            write_pair_int(w, tag, long(value));
    }
    write_block_tag(w, 600);
}

// On loading, a counter below the highest number in use is raised to it and counts as damage; one
// above it stays, so 12 with a highest number of 9 remains 12.
void write_counters(FieldWriter* w) {
    write_block_tag(w, 0);
    write_pair_int(w, 2, kb.rule_counter);
    write_pair_int(w, 4, kb.object_counter);
    write_pair_int(w, 5, kb.attribute_counter);
    write_pair_int(w, 6, kb.goal_counter);
    write_pair_int(w, 3, kb.word_counter);
    write_block_tag(w, 0);
}

// Writes every block of one master list; false when the user stopped.
template <class T>
bool write_all(FieldWriter* w, const List* list, void (*write)(FieldWriter*, const T*)) {
    for (const ListNode* n = list_first(list); n; n = node_next(n)) {
        // Asked before every record, so a stop falls between blocks; what was already written is
        // left to the caller.
        if (!save_file_keep_going()) return false;
        if (const T* record = node_item<T>(n)) write(w, record);
    }
    return true;
}

void write_goal_if_saved(FieldWriter* w, const Goal* g) {
    if (!g->temporary) write_goal(w, g);
}

// Every pair of the file; false when the user stopped.
bool write_kb(FieldWriter* w) {
    // This pair must come first: the reader takes its tag as the file version and refuses the file
    // unless the text matches.
    write_pair_text(w, TAG_HEADER, KB_HEADER_TEXT);
    if (!write_all<Word>(w, kb.words, write_word) ||
        !write_all<Object>(w, kb.objects, write_object) ||
        !write_all<Rule>(w, kb.rules, write_rule) ||
        !write_all<Goal>(w, kb.goals, write_goal_if_saved))
        return false;
    write_options(w);
    write_counters(w);
    // These belong to no record, so they are filed under number 0 and follow the last block.
    write_comments(w, KBS_COMMENT_END, 0);
    return true;
}

} // namespace

bool kb_write_stream(FILE* stream) {
    FieldWriter w;
    field_writer_init(&w, stream, kb.field_separator);
    // The flush runs only after a complete write, and its failure also gives false. The modified
    // flags stay as they are.
    return write_kb(&w) && field_writer_flush(&w);
}

bool kb_save(const std::string& path) {
    if (kb_path_is_text(path)) return kbs_save(path);
    SaveFile save;
    if (!save_file_begin(&save, path)) return false;
    // A stopped save is aborted rather than committed.
    if (!write_kb(&save.writer)) {
        save_file_abort(&save);
        return false;
    }
    if (!save_file_commit(&save)) return false;
    // Cleared only after the commit, so a stopped or failed save leaves the changes marked as
    // unsaved.
    kb.kb_modified = false;
    kb.facts_modified = false;
    return true;
}
