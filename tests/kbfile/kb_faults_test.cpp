// Files that no writer of this program makes: each loads as a consistent
// knowledge base with the senseless parts left out, warning 408 tells so,
// and what loaded can be saved and loaded again without complaint.
#include <gtest/gtest.h>

#include <functional>

#include "kb_test_support.h"
#include "kbfile/facts.h"
#include "kbfile/fields.h"
#include "kbfile/kb_file.h"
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

// Counts from one. The cast isn't checked, so T has to be the type that the list really holds.
template <class T> T* nth(const List* list, int n) {
    return static_cast<T*>(node_data(list_find_nth(list, 0, 0, n)));
}
Object* object_no(uint16_t n) {
    return object_find(n);
}
const Clause* clause(const List* list, int n) {
    return nth<Clause>(list, n);
}
// The word of a one-term literal expression.
Word* literal_word(const List* e) {
    // Gives null for an expression of several terms or one whose only term isn't a literal, so a
    // check on the word also proves the shape of the expression.
    const ExprTerm* t = expression_term(list_first(e));
    return list_count(e, 0, 0) == 1 && t && t->term_kind == TERM_LITERAL
               ? static_cast<Word*>(t->target)
               : nullptr;
}

// Reads the raw tags of a saved file without building a knowledge base, so that tags can be seen
// which a load might accept silently. The result is empty if no separator can be detected.
std::vector<int> saved_tags(const std::string& bytes) {
    FieldReader r;
    field_reader_init(&r, bytes);
    std::vector<int> tags;
    if (!field_reader_detect(&r)) return tags;
    int tag;
    std::string_view v;
    while (read_pair(&r, &tag, &v))
        tags.push_back(tag);
    return tags;
}

// One damaged or unusual file and what must hold after it loads. The check runs twice, on the base
// loaded from the fixture and on the one loaded from its saved copy, so it may only state what
// survives a save, unless it looks at first.
struct Fixture {
    const char* file;
    bool damaged;                          // warning 408 expected
    // An ASSERT inside a check leaves only that check; the test goes on with the save and the
    // second load.
    std::function<void(bool first)> check; // first: as loaded from the fixture
};

const Fixture FIXTURES[] = {
    {"object_loop.kb", true,
     [](bool) {
         // An object that is its own ancestor would mean that a loop of parents was left in.
         for (uint16_t n = 1; n <= 3; ++n)
             EXPECT_FALSE(is_ancestor(object_no(n), object_no(n))) << n;
         EXPECT_EQ(list_count(object_no(1)->parents, 0, 0), 1); // its own parent is dropped
         EXPECT_EQ(nth<Object>(object_no(1)->parents, 1), object_no(3));
         EXPECT_EQ(list_count(object_no(2)->parents, 0, 0), 0); // the link closing 1 <- 3 <- 2 <- 1
         // The children lists have to agree with the parents that were kept: 3 still has 2 as its
         // parent, while 1 has only 3.
         EXPECT_TRUE(is_member(object_no(2)->children, object_no(3)));
         EXPECT_FALSE(is_member(object_no(2)->children, object_no(1)));
     }},
    {"inherit_loop.kb", true,
     [](bool) {
         for (uint16_t n = 1; n <= 3; ++n)
             EXPECT_EQ(attribute_find(n)->inherited_from, nullptr) << n;
         // The origins that made no sense are dropped; then "below", which
         // inherits from "top", takes its last local "size" as the copy of
         // top's, as editing would.
         EXPECT_EQ(attribute_find(4)->inherited_from, attribute_find(1));
     }},
    {"where_used.kb", true,
     [](bool) {
         // The lists of users are tested against the real users: one object bears the name "thing"
         // and no clause uses the word, whatever the file says.
         Word* thing = word_find_by_name("thing");
         EXPECT_EQ(list_count(thing->object_names, 0, 0), 1);
         EXPECT_EQ(nth<Object>(thing->object_names, 1), object_no(1));
         EXPECT_EQ(list_count(thing->clause_users, 0, 0), 0);
         // The rule uses the attribute in its premises only, so it is listed once there and not at
         // all among the conclusions.
         Attribute* a = attribute_find(1);
         EXPECT_EQ(list_count(a->premise_rules, 0, 0), 1);
         EXPECT_EQ(nth<Rule>(a->premise_rules, 1), rule_find(1));
         EXPECT_EQ(list_count(a->conclusion_rules, 0, 0), 0);
         EXPECT_TRUE(is_member(word_find_by_name("red")->clause_users, rule_find(1)));
         EXPECT_TRUE(is_member(word_find_by_name("colour")->attribute_names, a));
     }},
    {"duplicates.kb", true,
     [](bool) {
         // The first record read under a number keeps it; a later one with the same number gets
         // another instead of being dropped.
         EXPECT_EQ(word_text(word_find(1)), "first");
         // Each names its own number as its group: each stands alone,
         // whichever keeps the number.
         EXPECT_FALSE(words_match(word_find_by_name("first"), word_find_by_name("second")));
         // One slot more than the counter, because numbers run up to and including it: a counter
         // of 5 needs the indexes 0 to 5.
         std::vector<bool> seen(size_t(kb.word_counter) + 1);
         for (ListNode* n = list_first(kb.words); n; n = node_next(n)) {
             const RecordNumber number = static_cast<Word*>(node_data(n))->number;
             // This has to be an ASSERT, since a larger number would index past the end of seen.
             ASSERT_LE(number, kb.word_counter);
             EXPECT_NE(number, 0);
             EXPECT_FALSE(seen[number]) << number;
             seen[number] = true;
             EXPECT_LE(number, kb.word_counter);
         }
         // All the words are still there, so a clash of numbers costs no record.
         EXPECT_EQ(kb_count_words(), 5u);
         EXPECT_EQ(object_name(object_no(1)), "first");
         EXPECT_EQ(object_name(object_no(2)), "second");
         EXPECT_TRUE(rule_find(4) && rule_find(5));
         EXPECT_GE(kb.rule_counter, 5);
     }},
    {"counters.kb", true,
     [](bool) {
         // Each counter must be at least the highest number in use, whatever the file gives, or
         // the next new record would take a number that is already taken.
         EXPECT_GE(kb.rule_counter, 12);
         EXPECT_GE(kb.object_counter, 7);
         EXPECT_GE(kb.attribute_counter, 9);
         EXPECT_GE(kb.goal_counter, 3);
         EXPECT_GE(kb.word_counter, 5);
         // This adds a rule to the loaded base, and the check runs before the save, so the base
         // that is saved already holds the extra rule.
         EXPECT_GT(rule_new()->number, 12);
     }},
    {"codes.kb", true,
     [](bool) {
         Attribute* a = attribute_find(1);
         // A senseless code affects its own setting alone: the neighbouring properties keep the
         // values read for them.
         EXPECT_FALSE(a->property_set & PROP_NUMERIC_ONLY); // 3 is no yes/no value
         EXPECT_TRUE(a->property_set & PROP_SINGLE_VALUED);
         EXPECT_FALSE(a->property_set & PROP_COMBINING_A); // method 9
         EXPECT_TRUE(a->property_set & PROP_COMBINING_B);
         EXPECT_EQ(nth<Value>(a->values, 1)->relation, REL_IS);
         Rule* r = rule_find(1);
         EXPECT_EQ(r->active, 1);
         EXPECT_EQ(r->label, 0);
         const Clause* p = clause(r->premises, 1);
         EXPECT_EQ(p->connective, CONNECTIVE_AND);
         EXPECT_EQ(p->relation, REL_IS);
         // The expression keeps both of its terms; only the codes in them fall back, to a literal
         // and to operator code 0.
         ASSERT_EQ(list_count(p->value_expression, 0, 0), 2);
         EXPECT_EQ(expression_term(list_first(p->value_expression))->term_kind, TERM_LITERAL);
         EXPECT_EQ(expression_term(list_last(p->value_expression))->operator_code, 0);
         EXPECT_EQ(clause(r->conclusions, 1)->relation, REL_RUN);
         Goal* g = goal_find(1);
         EXPECT_EQ(g->goal_setting_a, 1);
         EXPECT_EQ(g->goal_setting_b, 0);
         // The options belong to the knowledge base file too, so their codes are put right in the
         // same way as those of its records.
         EXPECT_EQ(options.forward_order, 0);
         EXPECT_DOUBLE_EQ(options.certainty_tolerance, 0.01);
         EXPECT_EQ(options.default_combining_a, COMBINE_HIGHEST);
         EXPECT_EQ(options.label_new_rules, 1);
     }},
    {"omitted.kb", true,
     [](bool) {
         Attribute* a = attribute_find(1);
         ASSERT_EQ(list_count(a->values, 0, 0), 1); // the value without a word is dropped
         EXPECT_EQ(nth<Value>(a->values, 1)->relation, REL_IS);
         EXPECT_DOUBLE_EQ(nth<Value>(a->values, 1)->certainty, 1.0);
         Rule* r = rule_find(1);
         ASSERT_EQ(list_count(r->premises, 0, 0), 1); // the clause without an attribute is dropped
         EXPECT_EQ(clause(r->premises, 1)->connective, CONNECTIVE_AND);
         EXPECT_EQ(clause(r->premises, 1)->relation, REL_IS);
         // The default depends on the place: a premise without a certainty takes 0.2, while a
         // conclusion and an attribute's value take 1.0.
         EXPECT_DOUBLE_EQ(clause(r->premises, 1)->certainty, 0.2);
         EXPECT_EQ(clause(r->conclusions, 1)->relation, REL_IS);
         EXPECT_DOUBLE_EQ(clause(r->conclusions, 1)->certainty, 1.0);
     }},
    {"truncated.kb", true,
     [](bool) {
         // The rule survives the cut with one premise and one conclusion, rather than being
         // dropped as a whole.
         Rule* r = rule_find(1);
         ASSERT_TRUE(r);
         EXPECT_EQ(list_count(r->premises, 0, 0), 1);
         EXPECT_EQ(list_count(r->conclusions, 0, 0), 1);
     }},
    {"certainties.kb", true,
     [](bool) {
         // Certainties outside 0 to 1, or not finite, take their defaults.
         const Attribute* a = attribute_find(1);
         ASSERT_EQ(list_count(a->values, 0, 0), 3);
         for (int i = 1; i <= 3; ++i)
             EXPECT_DOUBLE_EQ(nth<Value>(a->values, i)->certainty, 1.0) << i;
         // The same bad certainty turns into 0.2 in a premise and 1.0 in each of the three lists
         // of conclusions; the tolerance among the options has its own default, 0.01.
         Rule* r = rule_find(1);
         EXPECT_DOUBLE_EQ(clause(r->premises, 1)->certainty, 0.2);
         EXPECT_DOUBLE_EQ(clause(r->conclusions, 1)->certainty, 1.0);
         EXPECT_DOUBLE_EQ(clause(r->conclusions_b, 1)->certainty, 1.0);
         EXPECT_DOUBLE_EQ(clause(r->conclusions_c, 1)->certainty, 1.0);
         EXPECT_DOUBLE_EQ(options.certainty_tolerance, 0.01);
     }},
    {"lower_case_header.kb", false, [](bool) { EXPECT_TRUE(word_find_by_name("alone")); }},
    {"rule_name_first.kb", false,
     [](bool first) {
         EXPECT_EQ(rule_name(rule_find(1)), "first rule");
         EXPECT_EQ(rule_name(rule_find(2)), "second rule");
         // This form isn't damage, so no 408 is given, but the first load marks the base as
         // modified. The saved copy is in the current form and loads unmodified.
         EXPECT_EQ(kb.kb_modified, first); // so the file is saved in the current form
     }},
    {"value_word.kb", false,
     [](bool) {
         // In the premise and in the conclusion alike, the value word has to end up as an
         // expression of a single literal term.
         Rule* r = rule_find(1);
         EXPECT_EQ(word_text(literal_word(clause(r->premises, 1)->value_expression)), "v");
         EXPECT_EQ(word_text(literal_word(clause(r->conclusions, 1)->value_expression)), "v");
     }},
    {"unbalanced.kb", true,
     [](bool) {
         const List* e = attribute_expression_a(attribute_find(1));
         // The loop below steps through the five entries of tags once for each node, so any other
         // length has to stop the check here.
         ASSERT_EQ(list_count(e, 0, 0), 5);
         // The tags mirror each other around the untagged term: 705 outside and 706 inside, once
         // on each side.
         const uint16_t tags[] = {705, 706, 0, 706, 705};
         int i = 0;
         for (ListNode* n = list_first(e); n; n = node_next(n))
             EXPECT_EQ(node_tag(n), tags[i++]);
     }},
};

// Takes each fixture through load, check, save, load and check again, then through one more load
// and save. The first load may complain; the second may not, and the third save has to give the
// same bytes as the first.
TEST(DamagedFiles, LoadConsistentlyAndSaveCleanly) {
    for (const Fixture& f : FIXTURES) {
        SCOPED_TRACE(f.file);
        ScriptedDialogs& s = script_dialogs();
        const std::string dir = temp_dir();
        fresh_kb();
        ASSERT_TRUE(kb_load(test_data(std::string("kbfile/") + f.file)));
        // The flag in kb and the warning shown to the user must agree, both for damaged fixtures
        // and for those that are merely unusual.
        EXPECT_EQ(kb.missing_references, f.damaged);
        EXPECT_EQ(warned(408), f.damaged);
        f.check(true);
        ASSERT_TRUE(kb_save(dir + "again.kb"));
        const std::string saved = file_bytes(dir + "again.kb");
        // The loop says nothing if saved_tags finds no pairs, but a file that unreadable would
        // also fail the load that follows.
        for (int tag : saved_tags(saved))
            EXPECT_TRUE(tag != 109 && tag != 115 && tag != 122 && tag != 128);
        s.warnings.clear();
        fresh_kb();
        ASSERT_TRUE(kb_load(dir + "again.kb"));
        // False even for a damaged fixture: the save must write no reference that the loader would
        // have to drop again.
        EXPECT_FALSE(kb.missing_references);
        f.check(false);
        // Saving is stable: loading the saved bytes and saving them once more changes nothing.
        EXPECT_EQ(load_and_save(saved, dir), saved);
    }
}

TEST(DamagedFiles, ASeparatorThatCanStandInATextIsRefused) {
    script_dialogs();
    fresh_kb();
    // With a separator that can occur inside a name there is no telling where a field ends, so the
    // file is refused as a whole instead of being loaded in part.
    EXPECT_FALSE(kb_load(test_data("kbfile/blank_separator.kb")));
    EXPECT_TRUE(warned(420));
    EXPECT_EQ(kb_count_words(), 0u);
}

TEST(DamagedFiles, AnyCutOrChangedByteLoadsIntoAKnowledgeBaseThatSavesCleanly) {
    script_dialogs();
    const std::string dir = temp_dir();
    build_rich_kb();
    // With a separator of one byte, a single changed byte can remove a whole separator or make a
    // new one.
    kb.field_separator = "\n";
    ASSERT_TRUE(kb_save(dir + "rich.kb"));
    const std::string good = file_bytes(dir + "rich.kb");
    std::vector<std::string> variants;
    for (size_t cut = 60; cut < good.size(); cut += 37)
        variants.push_back(good.substr(0, cut));
    for (size_t at = 60; at < good.size(); at += 23) {
        std::string changed = good;
        // A separator turns into '7', which runs two fields together. Any other byte turns into a
        // separator at an odd position, which splits a field, or into '9' at an even one, which
        // can alter a tag or number. As the step is odd, the two take turns: 60 is even, 83 is
        // odd.
        changed[at] = changed[at] == '\n' ? '7' : (at % 2 ? '\n' : '9');
        variants.push_back(changed);
    }
    for (const std::string& bytes : variants) {
        // The variant itself may load with complaints; the demands below are made on what was
        // saved from it.
        const std::string saved = load_and_save(bytes, dir);
        ASSERT_FALSE(saved.empty());
        fresh_kb();
        ASSERT_EQ(kb_load_bytes(saved, nullptr), KB_LOADED);
        ASSERT_FALSE(kb.missing_references) << bytes;
        // The first failing variant ends the test, as the ASSERTs do above; the variant's bytes
        // are printed only for the missing references.
        ASSERT_EQ(load_and_save(saved, dir), saved);
    }
}

// A number above what a record may have is never cut down nor dropped:
// the file is refused, and the warning names the kind, the number and the
// limit. Up to the limit every number loads as it stands.
TEST(DamagedFiles, NumbersAboveTheLimitRefuseTheFile) {
    // The sum is made in 64 bits so that it can't wrap round to 0 if the limit is the largest
    // number of its type.
    const std::string over = std::to_string(uint64_t(RECORD_NUMBER_MAX) + 1);
    const std::string top = std::to_string(RECORD_NUMBER_MAX);
    const std::string head = "2001\nCorvane Thessalmount knowledge base file\n";
    // Each case is a header followed by one block with one number too large: in a record, in an
    // attribute nested in its object, or in a counter. The last number, 99999999999999, is too
    // large even for 32 bits, so it must be caught while its digits are read, not after being cut
    // down.
    const struct {
        std::string blocks;
        const char* kind;
    } cases[] = {
        {"300\n\n301\n" + over + "\n302\nw\n300\n\n", "a word"},
        {"200\n\n201\n" + over + "\n200\n\n", "an object"},
        {"200\n\n201\n1\n203\n\n204\n" + over + "\n203\n\n200\n\n", "an attribute"},
        {"100\n\n101\n" + over + "\n100\n\n", "a rule"},
        {"400\n\n401\n" + over + "\n400\n\n", "a goal"},
        {"0\n\n2\n" + over + "\n0\n\n", "the rule counter"},
        {"0\n\n3\n" + over + "\n0\n\n", "the word counter"},
        {"300\n\n301\n99999999999999\n302\nw\n300\n\n", "a word"},
    };
    const std::string dir = temp_dir();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        fresh_kb();
        ScriptedDialogs& s = script_dialogs();
        write_bytes(dir + "over.kb", head + c.blocks);
        EXPECT_FALSE(kb_load(dir + "over.kb"));
        // Exactly one warning: the refusal must not be followed by a second, general one. The
        // ASSERT also guards the two lookups at index 0.
        ASSERT_EQ(s.warnings.size(), 1u);
        EXPECT_TRUE(s.warnings[0] == 2601);
        const std::string& text = s.warning_texts[0];
        EXPECT_NE(text.find(c.kind), std::string::npos) << text;
        EXPECT_NE(text.find(top), std::string::npos) << text;
        EXPECT_EQ(kb_count_words(), 0u);
        // Read from memory, the same bytes give a result of their own, so a caller can tell this
        // refusal from other failures.
        EXPECT_EQ(kb_load_bytes(head + c.blocks, nullptr), KB_OVER_LIMIT);
    }
    fresh_kb();
    script_dialogs();
    // The limit itself is allowed, and the word must be found under that very number, not under a
    // new one.
    const std::string at_limit = head + "300\n\n301\n" + top + "\n302\nw\n300\n\n";
    ASSERT_EQ(kb_load_bytes(at_limit, nullptr), KB_LOADED);
    EXPECT_EQ(word_text(word_find(RECORD_NUMBER_MAX)), "w");
    EXPECT_FALSE(kb.missing_references);
}

// A byte-order mark that an editor put before the header is passed over,
// in a knowledge base and a fact file; the file is saved without it.
TEST(DamagedFiles, AByteOrderMarkBeforeTheHeaderIsPassedOver) {
    script_dialogs();
    const std::string dir = temp_dir();
    build_rich_kb();
    kb.field_separator = "\n";
    ASSERT_TRUE(kb_save(dir + "plain.kb"));
    const std::string plain = file_bytes(dir + "plain.kb");
    const std::string bom = "\xEF\xBB\xBF";
    // Equal to the file without the mark: the three bytes are dropped and nothing else changes.
    EXPECT_EQ(load_and_save(bom + plain, dir), plain);
    EXPECT_FALSE(kb.missing_references);
    // The separator and the version are read from the start of the file, so a mark taken as part
    // of the first field would spoil both.
    EXPECT_EQ(kb.field_separator, "\n");
    EXPECT_EQ(kb.file_version, 2001);
    ASSERT_TRUE(facts_save(dir + "plain.fct"));
    write_bytes(dir + "bom.fct", bom + file_bytes(dir + "plain.fct"));
    // The facts go back into a base that has their attributes, so a failure here can only come
    // from the mark.
    FactsLoadResult result;
    EXPECT_TRUE(facts_load(dir + "bom.fct", &result));
    EXPECT_GT(result.found, 0);
}

} // namespace
