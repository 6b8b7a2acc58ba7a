/*
 * Checks the comparison functions that list_sorted_copy sorts with. The records are made in an
 * order that differs from the expected one, so a copy left unsorted fails. The expected results
 * also cover ties and names that begin alike.
 */
#include "kb_fixture.h"
#include "model/attributes.h"
#include "model/goals.h"
#include "model/objects.h"
#include "model/orders.h"
#include "model/rules.h"
#include "model/words.h"

class Orders : public KbTest {};

TEST_F(Orders, NamesSortCaseBlindWithBeginningsFirst) {
    // The deciding x is the thirtieth character, the last that fits the first chunk, and tail lies
    // in the second.
    const std::string long_name = std::string(29, 'b') + "x" + "tail"; // crosses a chunk
    for (const std::string& text :
         {std::string("beta"), std::string("Alpha"), long_name, std::string("alp"),
          std::string(29, 'b') + "a", std::string("")})
        word_intern(text);
    List* sorted = list_create();
    list_sorted_copy(sorted, kb.words, order_words);
    std::vector<std::string> names;
    for (Word* w : refs<Word>(sorted))
        names.push_back(word_text(w));
    EXPECT_EQ(names, (std::vector<std::string>{"", "alp", "Alpha", std::string(29, 'b') + "a",
                                               long_name, "beta"}));
}

TEST_F(Orders, RulesGoalsAndAttributesOfSeveralObjects) {
    Rule* a = rule_new();
    Rule* b = rule_new();
    Rule* c = rule_new();
    rule_set_label(a, 30);
    rule_set_label(b, 10);
    rule_set_label(c, 20);
    rule_set_priority(c, 90);
    List* sorted = list_create();
    list_sorted_copy(sorted, kb.rules, order_rules_by_label);
    EXPECT_EQ(refs<Rule>(sorted), (std::vector<Rule*>{b, c, a}));
    // Priority goes first, so c with 90 leads; a and b share the default priority, and label 10
    // then comes before 30. The copy also replaces what sorted held from the call before.
    list_sorted_copy(sorted, kb.rules, order_rules_competing);
    EXPECT_EQ(refs<Rule>(sorted), (std::vector<Rule*>{c, b, a}));

    Goal* low = goal_new();
    Goal* high = goal_new();
    goal_set_priority(high, 80);
    list_sorted_copy(sorted, kb.goals, order_goals);
    EXPECT_EQ(refs<Goal>(sorted), (std::vector<Goal*>{high, low}));

    options.confirm_creation = 0;
    Attribute* cat_a = ensure_attribute("cat", "a"); // "cata" before "catz"
    Attribute* ca_tz = ensure_attribute("ca", "tz");
    Attribute* ant_a = ensure_attribute("ant", "a");
    // Object and attribute names are compared as one run of text; going by the object first would
    // put ca before cat.
    list_sorted_copy(sorted, kb.attributes, order_attributes_with_objects);
    EXPECT_EQ(refs<Attribute>(sorted), (std::vector<Attribute*>{ant_a, cat_a, ca_tz}));
    list_sorted_copy(sorted, kb.attributes, order_attributes);
    EXPECT_EQ(refs<Attribute>(sorted),
              (std::vector<Attribute*>{ant_a, cat_a, ca_tz})); // equal names: the later first
    list_sorted_copy(sorted, kb.objects, order_objects);
    std::vector<std::string> names;
    for (Object* o : refs<Object>(sorted))
        names.push_back(object_name(o));
    EXPECT_EQ(names, (std::vector<std::string>{"ant", "ca", "cat"}));
}
