/*
 * Checks how certainties are combined and how attributes take, replace, inherit and lose values.
 * add_value scales the value's certainty by its last argument, then either reinforces a value with
 * the same word and relation or puts a new one at the front. Its result tells whether something
 * changed. The helper interns the words, and a word goes away with the last value using it, which
 * the tests check by name.
 */
#include "kb_fixture.h"
#include "model/attributes.h"
#include "model/inherit.h"
#include "model/objects.h"
#include "model/uses.h"
#include "model/values.h"
#include "model/words.h"

TEST(Combine, EveryMethodOnOneList) {
    // Cumulative is 0.4 + 0.6 - 0.4 * 0.6 = 0.76, and the product is 0.24. Methods 6 and -1 are
    // not known and give 0.
    const double xs[] = {0.4, 0.6};
    struct Case {
        int method;
        double result;
    } cases[] = {{COMBINE_LATEST, 0.6},
                 {COMBINE_HIGHEST, 0.6},
                 {COMBINE_LOWEST, 0.4},
                 {COMBINE_AVERAGE, 0.5},
                 {COMBINE_CUMULATIVE, 0.76},
                 {COMBINE_PRODUCT, 0.24},
                 {6, 0},
                 {-1, 0}};
    for (const Case& c : cases)
        EXPECT_NEAR(combine(c.method, xs, 2), c.result, 1e-12) << c.method;
    // No values give 0, although an empty product would be 1 by arithmetic.
    EXPECT_EQ(combine(COMBINE_PRODUCT, xs, 0), 0);
    const double halves[] = {0.5, 0.5};
    EXPECT_DOUBLE_EQ(combine(COMBINE_CUMULATIVE, halves, 2), 0.75);
}

class Values : public KbTest {
  protected:
    Attribute* a = nullptr;
    void SetUp() override {
        KbTest::SetUp();
        Object* o = object_new();
        object_set_name(o, "thing");
        a = attribute_new(o);
        attribute_set_name(a, "colour");
        kb.facts_modified = false;
    }
    Value value(const char* text, double certainty, uint16_t relation = 6) {
        return Value{relation, word_intern(text), certainty};
    }
};

TEST_F(Values, NewestFirstAndReinforcedByTheCombiningMethod) {
    Value red = value("red", 0.6), blue = value("blue", 1);
    EXPECT_TRUE(add_value(a, &red, 1));
    EXPECT_TRUE(add_value(a, &blue, 0.5));
    std::vector<Value*> vs = refs<Value>(a->values);
    ASSERT_EQ(vs.size(), 2u);
    EXPECT_EQ(vs[0]->word, blue.word);
    EXPECT_DOUBLE_EQ(vs[0]->certainty, 0.5);
    EXPECT_TRUE(kb.facts_modified);
    EXPECT_TRUE(is_changed(a));
    Value red8 = value("red", 0.8);
    EXPECT_TRUE(add_value(a, &red8, 1)); // highest: 0.8
    // vs was filled before the call, so seeing 0.8 here shows that the value was changed in place.
    EXPECT_DOUBLE_EQ(vs[1]->certainty, 0.8);
    EXPECT_FALSE(add_value(a, &red, 1)); // 0.6 again changes nothing
    Value not_red = value("red", 0.9, 7);
    EXPECT_TRUE(add_value(a, &not_red, 1)); // another relation is another value
    EXPECT_EQ(list_count(a->values, 0, 0), 3);
}

TEST_F(Values, SingleValuedOnTheOriginReplacesOnTheCopy) {
    Object* sub = object_new();
    object_set_name(sub, "sub");
    object_add_parent(sub, a->owner);
    propagate(sub);
    Attribute* copy = attribute_find_in(object_name(sub).c_str(), "colour");
    ASSERT_TRUE(copy && copy->owner == sub);
    property_set_flag(a, PROP_SINGLE_VALUED, true, true);
    Value red = value("red", 1), blue = value("blue", 1);
    add_value(copy, &red, 1);
    // The flag set on a holds for the copy: blue replaces red, and red, used nowhere else, is
    // deleted with its value.
    add_value(copy, &blue, 1);
    ASSERT_EQ(list_count(copy->values, 0, 0), 1);
    EXPECT_EQ(refs<Value>(copy->values)[0]->word, blue.word);
    EXPECT_EQ(word_find_by_name("red"), nullptr);
    // Replacing a value by itself keeps its word alive.
    Value blue2 = value("blue", 1, 0);
    // The new value has to hold the word before the old one lets go, or the word would be deleted
    // in between.
    add_value(copy, &blue2, 1);
    EXPECT_EQ(word_find_by_name("blue"), blue.word);
}

TEST_F(Values, NumericOnlyRefusesWordsThatAreNoNumbers) {
    property_set_flag(a, PROP_NUMERIC_ONLY, true, true);
    Value red = value("red", 1), five = value("5", 1, 0);
    EXPECT_FALSE(add_value(a, &red, 1));
    EXPECT_FALSE(kb.facts_modified);
    EXPECT_TRUE(add_value(a, &five, 1));
}

TEST_F(Values, RemoveClearAndInherit) {
    Value red = value("red", 1), blue = value("blue", 1);
    add_value(a, &red, 1);
    add_value(a, &blue, 1);
    EXPECT_FALSE(remove_value(a, 3));
    // Positions start at 1 and the newest comes first, so blue is 1 and red is 2.
    EXPECT_TRUE(remove_value(a, 2)); // red
    EXPECT_EQ(word_find_by_name("red"), nullptr);
    Object* sub = object_new();
    object_add_parent(sub, a->owner);
    propagate(sub);
    Attribute* copy = static_cast<Attribute*>(node_data(list_first(sub->attributes_of)));
    Value green = value("green", 0.5);
    add_value(a, &green, 1);
    EXPECT_TRUE(inherit_values(copy));
    std::vector<Value*> got = refs<Value>(copy->values), want = refs<Value>(a->values);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0]->word, want[0]->word);
    EXPECT_EQ(got[1]->word, want[1]->word);
    // A null value clears the attribute, so the clear_values that follows has nothing to do and
    // returns false.
    EXPECT_TRUE(add_value(a, nullptr, 1));
    EXPECT_FALSE(clear_values(a));
    EXPECT_FALSE(inherit_values(a));
}
