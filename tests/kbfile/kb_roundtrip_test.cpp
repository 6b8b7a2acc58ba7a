/*
 * Checks that nothing is lost between memory and file. The tests build the rich base, save it,
 * empty the global base and load the file again, then compare either the bytes of a second save or
 * the records, links and options themselves. Byte equality shows that the form is stable but not
 * that it is complete, since a field dropped by the first save would be missing from both files,
 * so the tests that look at single records are needed as well.
 */
#include <gtest/gtest.h>

#include "kb_test_support.h"
#include "kbfile/kb_file.h"
#include "model/attributes.h"
#include "model/goals.h"
#include "model/inherit.h"
#include "model/kb.h"
#include "model/objects.h"
#include "model/options.h"
#include "model/rules.h"
#include "model/uses.h"
#include "model/words.h"

namespace {

// The parameter is the field separator, so the same round trip runs once for each way of splitting
// fields.
class RoundTrip : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        script_dialogs();
        dir = temp_dir();
    }
    std::string dir;
};

TEST_P(RoundTrip, LoadSaveLoadSaveIsByteIdentical) {
    build_rich_kb();
    kb.field_separator = GetParam();
    ASSERT_TRUE(kb_save(dir + "a.kb"));
    // Saving clears the flag. It is checked again after loading, because filling in records must
    // not count as a change by the user.
    EXPECT_FALSE(kb.kb_modified);
    const std::string first = file_bytes(dir + "a.kb");
    fresh_kb();
    ASSERT_TRUE(kb_load(dir + "a.kb"));
    EXPECT_FALSE(kb.missing_references);
    EXPECT_FALSE(kb.kb_modified);
    EXPECT_FALSE(warned(408));
    // The base takes over the separator found in the file, so the next save uses the same one.
    // Otherwise the two files could not be equal.
    EXPECT_EQ(kb.field_separator, GetParam());
    ASSERT_TRUE(kb_save(dir + "b.kb"));
    EXPECT_EQ(file_bytes(dir + "b.kb"), first);
    EXPECT_EQ(load_and_save(first, dir), first);
}

// The control character shows that fields need not be lines: the reader has to take the separator
// from the file and not assume a line break.
INSTANTIATE_TEST_SUITE_P(Separators, RoundTrip, ::testing::Values("\r\n", "\n", "\x01"));

TEST(Loaded, KeepsRecordsLinksValuesPropertiesExpressionsAndOptions) {
    script_dialogs();
    const std::string dir = temp_dir();
    build_rich_kb();
    // Counted before the save, as afterwards the base is replaced and only these numbers are left
    // to compare with.
    const size_t words = kb_count_words(), objects = kb_count_objects(),
                 attributes = kb_count_attributes(), rules = kb_count_rules();
    ASSERT_TRUE(kb_save(dir + "a.kb"));
    fresh_kb();
    ASSERT_TRUE(kb_load(dir + "a.kb"));
    EXPECT_EQ(kb_count_words(), words);
    EXPECT_EQ(kb_count_objects(), objects);
    EXPECT_EQ(kb_count_attributes(), attributes);
    EXPECT_EQ(kb_count_rules(), rules);
    EXPECT_EQ(kb_count_goals(), 2u); // the temporary goal is not saved

    EXPECT_EQ(options.trace_inference, 1);
    EXPECT_DOUBLE_EQ(options.certainty_tolerance, 0.05);
    EXPECT_EQ(options.default_combining_b, COMBINE_LOWEST);

    EXPECT_TRUE(words_match(word_find_by_name("big"), word_find_by_name("huge")));
    // "big", "huge" and "large" form one group of three, and asking through any member has to give
    // the whole size.
    EXPECT_EQ(word_group_size(word_find_by_name("large")), 3u);

    Object* dog = object_find_by_name("dog");
    Object* mammal = object_find_by_name("mammal");
    ASSERT_TRUE(dog && mammal);
    EXPECT_TRUE(is_ancestor(object_find_by_name("animal"), dog));
    Attribute* legs = attribute_find_in("dog", "legs");
    ASSERT_TRUE(legs);
    // The origin is tested before its owner is read. "legs" comes to "dog" from "mammal", so this
    // link has to be found again from the numbers in the file.
    ASSERT_TRUE(legs->inherited_from);
    EXPECT_EQ(legs->inherited_from->owner, mammal);
    // The flag is read through the inheriting attribute, which shows that the lookup follows
    // inherited_from.
    EXPECT_TRUE(property_flag(legs, PROP_NUMERIC_ONLY)); // held by the origin
    EXPECT_FALSE(property_flag(legs, PROP_OFFER_CHOICES));
    EXPECT_EQ(property_combining(legs, PROP_COMBINING_C), COMBINE_PRODUCT);
    EXPECT_EQ(property_text(legs, PROP_INFO_TEXT), "legs.txt");
    EXPECT_EQ(property_text(attribute_find_in("dog", "size"), PROP_QUESTION_TEXT),
              "How big is it?");
    EXPECT_EQ(list_count(legs->values, 0, 0), 2);
    Attribute* size = attribute_find_in("dog", "size");
    const Value* v = static_cast<const Value*>(node_data(list_first(size->values)));
    ASSERT_TRUE(v);
    EXPECT_EQ(word_text(v->word), "big");
    EXPECT_DOUBLE_EQ(v->certainty, 0.33); // written with two decimals

    Attribute* weight = attribute_find_in("dog", "weight");
    ASSERT_TRUE(weight && attribute_expression_a(weight) && attribute_expression_b(weight));
    EXPECT_EQ(list_count(attribute_expression_a(weight), 0, 0), 7);
    // The reverse of the expression: "legs" has to know that "weight" uses it, or its removal
    // would leave a term pointing at nothing.
    EXPECT_TRUE(is_member(attribute_expression_users(legs), weight));

    Rule* r1 = nullptr;
    // Finds the rule by name, so the test does not depend on the number it was given.
    for (ListNode* n = list_first(kb.rules); n; n = node_next(n))
        if (rule_name(static_cast<Rule*>(node_data(n))) == "big dogs")
            r1 = static_cast<Rule*>(node_data(n));
    ASSERT_TRUE(r1);
    EXPECT_EQ(r1->priority, 70);
    EXPECT_EQ(list_count(r1->premises, 0, 0), 2);
    const Clause* second = static_cast<const Clause*>(node_data(list_last(r1->premises)));
    EXPECT_EQ(second->connective, CONNECTIVE_OR);
    EXPECT_EQ(second->relation, REL_GE);
    // The attributes have to list the rule in turn, "legs" through a premise and "size" through a
    // conclusion.
    EXPECT_TRUE(is_member(legs->premise_rules, r1));
    EXPECT_TRUE(is_member(size->conclusion_rules, r1));
    EXPECT_EQ(list_count(r1->conclusions_c, 0, 0), 1);
}

// What few records hold lies apart from them; loading makes that room for
// the records that hold something there and for no other.
TEST(Loaded, OnlyRecordsThatHoldRareLinksGetRoomForThem) {
    script_dialogs();
    const std::string dir = temp_dir();
    build_rich_kb();
    ASSERT_TRUE(kb_save(dir + "a.kb"));
    fresh_kb();
    ASSERT_TRUE(kb_load(dir + "a.kb"));
    size_t with = 0, without = 0;
    for (ListNode* n = list_first(kb.attributes); n; n = node_next(n)) {
        const Attribute* a = static_cast<const Attribute*>(node_data(n));
        // The goals and users are tested by their first node and not by the list, since an empty
        // list holds nothing and needs no room.
        const bool holds = attribute_info_text(a) || attribute_question_text(a) ||
                           attribute_expression_a(a) || attribute_expression_b(a) ||
                           list_first(attribute_goals_on(a)) ||
                           list_first(attribute_expression_users(a));
        // Equality fails in both directions: for a record that holds something without having
        // room, and for one given room it does not use.
        EXPECT_EQ(a->extras != nullptr, holds) << attribute_name(a);
        // The conditional yields one of the two counters itself, and that one is incremented.
        ++(a->extras ? with : without);
    }
    for (ListNode* n = list_first(kb.words); n; n = node_next(n)) {
        const Word* w = static_cast<const Word*>(node_data(n));
        bool holds = word_synonyms(w) != nullptr;
        // Synonyms or a single entry in any of these four lists is enough to need the room. Use as
        // an object or attribute name is not among them.
        for (uint16_t tag :
             {TAG_RULE_USERS, TAG_WORD_EXPRESSION_USERS, TAG_INFO_USERS, TAG_QUESTION_USERS})
            holds = holds || list_first(word_list(w, tag));
        EXPECT_EQ(w->extras != nullptr, holds) << word_text(w);
        ++(w->extras ? with : without);
    }
    // The base has records of both sorts, so both sides were looked at.
    EXPECT_GT(with, 3u);
    EXPECT_GT(without, 3u);
    // "dog" has no synonyms, so the question has to be answered with null even where the word has
    // no extra room at all.
    EXPECT_EQ(word_synonyms(word_find_by_name("dog")), nullptr);
    EXPECT_EQ(word_group_size(word_find_by_name("large")), 3u);
}

TEST(Loaded, TextsOfAnyLengthAreKeptWhole) {
    script_dialogs();
    const std::string dir = temp_dir();
    fresh_kb();
    // Longer than 65,535, so a length kept in 16 bits anywhere on the way would cut the text.
    const std::string text(100000, 'x');
    ASSERT_TRUE(word_intern(text));
    ASSERT_TRUE(kb_save(dir + "a.kb"));
    fresh_kb();
    ASSERT_TRUE(kb_load(dir + "a.kb"));
    EXPECT_TRUE(word_find_by_name(text));
}

} // namespace
