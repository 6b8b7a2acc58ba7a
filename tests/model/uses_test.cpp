#include "kb_fixture.h"
#include "model/rules.h"
#include "model/uses.h"
#include "model/words.h"

class Uses : public KbTest {};

// Lists of a few members are walked and longer ones get a table; every size
// about the change must give the same answers.
TEST_F(Uses, MembershipHoldsAtEverySizeAsListsGrowAndShrink) {
    for (int size : {3, 8, 9, 10, 40}) {
        SCOPED_TRACE(size);
        std::vector<int> records(size_t(size) * 2);
        std::vector<int*> all, evens, odds;
        for (int& r : records) {
            all.push_back(&r);
            (all.size() % 2 ? odds : evens).push_back(&r);
        }
        List* l = list_create();
        for (int* r : all)
            link_use(nullptr, l, r, 7);
        for (int* r : evens)
            EXPECT_EQ(link_use(nullptr, l, r, 7), member_node(l, r));
        EXPECT_EQ(refs<int>(l), all);
        EXPECT_EQ(use_count(l, evens.front()), 2u);
        EXPECT_EQ(use_count(l, odds.front()), 1u);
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
            for (size_t j = i + 1; j < evens.size(); ++j)
                EXPECT_EQ(member_node(l, evens[j]) ? node_data(member_node(l, evens[j])) : nullptr,
                          evens[j]);
        }
        EXPECT_EQ(list_first(l), nullptr);
        for (int* r : odds)
            add_once(l, r, 7);
        EXPECT_EQ(refs<int>(l), odds);
        EXPECT_EQ(use_count(l, odds.back()), 1u);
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
        if (i) word_join_synonyms(left[0], left.back());
        if (i) word_join_synonyms(right[0], right.back());
    }
    word_join_synonyms(left[0], right[0]);
    EXPECT_EQ(kb_reindex(), 0u);
    EXPECT_EQ(refs<Rule>(shared->rule_users), rules);
    for (Word* w : right)
        EXPECT_TRUE(is_member(left[0]->synonyms, w));
    for (size_t i = 0; i + 1 < rules.size(); ++i)
        rule_set_name(rules[i], nullptr);
    EXPECT_EQ(refs<Rule>(shared->rule_users), (std::vector<Rule*>{rules.back()}));
    EXPECT_EQ(kb_reindex(), 0u);
}
