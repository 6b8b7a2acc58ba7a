/*
 * Tests the counted membership lists behind the where-used links, first on bare lists of int
 * pointers and then through rules, attributes and words. link_use adds a member or raises its
 * count, and unlink_use lowers the count and takes the member out when it reaches zero. Members
 * keep the order in which they were added, which the comparisons with plain vectors rely on. The
 * tests on model records also check that kb_reindex finds nothing to repair or that list headers
 * go back to their pool.
 */
#include <algorithm>

#include "kb_fixture.h"
#include "model/attributes.h"
#include "model/objects.h"
#include "model/rules.h"
#include "model/uses.h"
#include "model/values.h"
#include "model/words.h"

class Uses : public KbTest {};

// Lists of a few members are walked and longer ones get a table; every size
// about the change must give the same answers.
TEST_F(Uses, MembershipHoldsAtEverySizeAsListsGrowAndShrink) {
    for (int size : {3, 8, 9, 10, 40}) {
        SCOPED_TRACE(size);
        // The list links pointers into records, so the vector gets its full size here and is not
        // resized afterwards.
        std::vector<int> records(size_t(size) * 2);
        std::vector<int*> all, evens, odds;
        for (int& r : records) {
            all.push_back(&r);
            (all.size() % 2 ? odds : evens).push_back(&r);
        }
        List* l = list_create();
        for (int* r : all)
            link_use(nullptr, l, r, 7);
        // A second link of the same record adds no node; it returns the existing one and makes the
        // count 2.
        for (int* r : evens)
            EXPECT_EQ(link_use(nullptr, l, r, 7), member_node(l, r));
        EXPECT_EQ(refs<int>(l), all);
        EXPECT_EQ(use_count(l, evens.front()), 2u);
        EXPECT_EQ(use_count(l, odds.front()), 1u);
        // One unlink apiece takes the odds from 1 to 0 and out of the list, while the evens fall
        // from 2 to 1 and stay. With size 8 the list shrinks from 16 members to 8.
        for (int* r : all)
            unlink_use(l, r);
        EXPECT_EQ(refs<int>(l), evens);
        for (size_t i = 0; i < evens.size(); ++i) {
            EXPECT_FALSE(is_member(l, odds[i]));
            EXPECT_EQ(use_count(l, evens[i]), 1u);
        }
        // Taking members from the front passes every size down to empty.
        for (size_t i = 0; i < evens.size(); ++i) {
            EXPECT_TRUE(remove_member(l, evens[i]));
            EXPECT_FALSE(remove_member(l, evens[i]));
            // A removal must leave the remaining members reachable at their own nodes; a missing
            // node compares as null instead of being read.
            for (size_t j = i + 1; j < evens.size(); ++j)
                EXPECT_EQ(member_node(l, evens[j]) ? node_data(member_node(l, evens[j])) : nullptr,
                          evens[j]);
        }
        EXPECT_EQ(list_first(l), nullptr);
        // The emptied list is filled again, so anything a table kept from removed members would
        // show here.
        for (int* r : odds)
            add_once(l, r, 7);
        EXPECT_EQ(refs<int>(l), odds);
        EXPECT_EQ(use_count(l, odds.back()), 1u);
        // clear_members empties the list but leaves it ready for use, as the add_once after it
        // shows; after destroy_members it is not touched.
        clear_members(l);
        EXPECT_FALSE(is_member(l, odds.back()));
        add_once(l, odds.back(), 7);
        EXPECT_EQ(refs<int>(l), (std::vector<int*>{odds.back()}));
        destroy_members(l);
    }
}

TEST_F(Uses, LongListsSurviveReindexAndSynonymGroupsMerging) {
    Word* shared = word_intern("shared");
    std::vector<Rule*> rules;
    for (int i = 0; i < 30; ++i) {
        Rule* r = rule_new();
        rule_set_name(r, "shared");
        rules.push_back(r);
    }
    std::vector<Word*> left, right;
    for (int i = 0; i < 12; ++i) {
        left.push_back(word_intern(("l" + std::to_string(i)).c_str()));
        right.push_back(word_intern(("r" + std::to_string(i)).c_str()));
        // Index 0 is skipped because the group's first word would be joined to itself.
        if (i) word_join_synonyms(left[0], left.back());
        if (i) word_join_synonyms(right[0], right.back());
    }
    word_join_synonyms(left[0], right[0]);
    EXPECT_EQ(kb_reindex(), 0u);
    EXPECT_EQ(refs<Rule>(word_list(shared, TAG_RULE_USERS)), rules);
    for (Word* w : right)
        EXPECT_TRUE(is_member(word_synonyms(left[0]), w));
    // The last rule keeps its name: with its last user gone the word would be deleted, and shared
    // would point at a word that no longer exists.
    for (size_t i = 0; i + 1 < rules.size(); ++i)
        rule_set_name(rules[i], nullptr);
    EXPECT_EQ(refs<Rule>(word_list(shared, TAG_RULE_USERS)), (std::vector<Rule*>{rules.back()}));
    EXPECT_EQ(kb_reindex(), 0u);
}

// Users appended without a lookup are taken into a long list's table when it
// is next searched, whether the list had a table already or none yet.
TEST_F(Uses, UsersAppendedWithoutALookupAreFoundAndRemoved) {
    for (int before : {0, 3, 20}) {
        SCOPED_TRACE(before);
        std::vector<int> records(size_t(before) + 30);
        std::vector<int*> expected;
        List* l = list_create();
        for (int i = 0; i < before; ++i) {
            link_use(nullptr, l, &records[size_t(i)], 7);
            expected.push_back(&records[size_t(i)]);
        }
        // link_new_use does no lookup, so the caller must know that the record is not in the list
        // yet; here an index is used once.
        for (size_t i = size_t(before); i < records.size(); ++i) {
            link_new_use(nullptr, l, &records[i], 7);
            expected.push_back(&records[i]);
        }
        // The newest member, then one in the middle, then the oldest go.
        for (int* r : {expected.back(), expected[expected.size() / 2], expected.front()}) {
            EXPECT_EQ(use_count(l, r), 1u);
            unlink_use(l, r);
            EXPECT_FALSE(is_member(l, r));
            expected.erase(std::find(expected.begin(), expected.end(), r));
        }
        link_new_use(nullptr, l, &records.back(), 7);
        expected.push_back(&records.back());
        EXPECT_EQ(link_use(nullptr, l, &records.back(), 7), member_node(l, &records.back()));
        EXPECT_EQ(use_count(l, &records.back()), 2u);
        EXPECT_EQ(refs<int>(l), expected);
        for (int* r : expected)
            EXPECT_EQ(use_count(l, r), r == &records.back() ? 2u : 1u);
        destroy_members(l);
    }
}

// A value's word lists the attribute once for all its values with the word.
TEST_F(Uses, AValuesWordListsEachAttributeOnce) {
    Object* o = object_new();
    std::vector<Attribute*> attributes;
    for (int i = 0; i < 20; ++i)
        attributes.push_back(attribute_new(o));
    Word* yes = word_intern("yes");
    for (Attribute* a : attributes) {
        Value v{REL_IS, yes, 1.0};
        add_value(a, &v, 1.0);
    }
    for (size_t i = 0; i < attributes.size(); i += 2) {
        Value v{REL_GT, yes, 1.0};
        add_value(attributes[i], &v, 1.0);
    }
    EXPECT_EQ(refs<Attribute>(yes->value_users), attributes);
    for (size_t i = 0; i < attributes.size(); ++i)
        EXPECT_EQ(use_count(yes->value_users, attributes[i]), i % 2 ? 1u : 2u);
    for (size_t i = 0; i < 6; ++i)
        clear_values(attributes[i]);
    EXPECT_EQ(refs<Attribute>(yes->value_users),
              std::vector<Attribute*>(attributes.begin() + 6, attributes.end()));
    Value v{REL_IS, yes, 1.0};
    add_value(attributes[0], &v, 1.0);
    // The count starts over at 1 although attributes[0] had 2 before its values were cleared.
    EXPECT_EQ(use_count(yes->value_users, attributes[0]), 1u);
    EXPECT_EQ(kb_reindex(), 0u);
}

// A record's lists are made with their first entry: a rule and the
// attributes it names hold headers only for the lists in use, and deleting
// the records gives every header back.
TEST_F(Uses, ListsAreMadeWithTheirFirstEntryAndGoWithTheirRecord) {
    // Taken after the fixture's setup, so lists made there do not enter the comparison.
    const uint32_t before = pool_in_use(pools[POOL_LIST_HEADERS]);
    Attribute* colour = attribute_make("car", "colour");
    Attribute* speed = attribute_make("car", "speed");
    Rule* r = rule_new();
    Clause c{};
    c.relation = REL_IS;
    c.attribute = colour;
    c.value_word = word_intern("red");
    c.certainty = 1;
    rule_add_clause(r, CLAUSES_PREMISES, &c);
    c.attribute = speed;
    c.value_word = word_intern("fast");
    rule_add_clause(r, CLAUSES_CONCLUSIONS, &c);
    Word* red = word_find_by_name("red");
    EXPECT_EQ(refs<Rule>(colour->premise_rules), (std::vector<Rule*>{r}));
    EXPECT_EQ(refs<Rule>(red->clause_users), (std::vector<Rule*>{r}));
    for (const List* unused :
         {colour->conclusion_rules, attribute_goals_on(colour), colour->values,
          attribute_expression_users(colour), speed->premise_rules, r->conclusions_b,
          r->conclusions_c, word_list(red, TAG_RULE_USERS), red->attribute_names, red->value_users,
          red->object_names, colour->owner->parents, colour->owner->children})
        EXPECT_EQ(unused, nullptr);
    Value v{REL_IS, red, 1.0};
    ASSERT_TRUE(add_value(speed, &v, 1.0));
    EXPECT_EQ(refs<Attribute>(red->value_users), (std::vector<Attribute*>{speed}));
    clear_values(speed);
    rule_delete(r);
    object_delete(object_find_by_name("car"));
    discard_pending_words();
    // The header count can match only if the words are gone too, since red and fast had lists of
    // their own.
    EXPECT_EQ(kb_count_words(), 0u);
    EXPECT_EQ(pool_in_use(pools[POOL_LIST_HEADERS]), before);
}
