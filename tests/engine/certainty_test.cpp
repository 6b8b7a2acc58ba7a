#include <gtest/gtest.h>

#include "engine/certainty.h"
#include "engine/goals.h"
#include "engine/relation.h"
#include "fixture.h"
#include "model/inherit.h"
#include "model/kb.h"
#include "model/options.h"
#include "model/uses.h"
#include "model/values.h"
#include "model/words.h"

namespace {

TruthCertainty premise_against(Attribute* a, uint16_t relation, const char* word,
                               double level = 0.2) {
    Value candidate{REL_IS, word_intern(word), 9999.0};
    const Value* items[] = {&candidate};
    return test_premise(a->values, relation, level, items, 1);
}

} // namespace

TEST_F(EngineTest, PremiseCertainty) {
    Object* car = object("car");
    Attribute* colour = attribute(car, "colour");
    set_value(colour, "red", 0.9);
    TruthCertainty t = premise_against(colour, REL_IS_NOT, "red");
    EXPECT_EQ(t.truth, TRUTH_FALSE);
    EXPECT_DOUBLE_EQ(t.certainty, 0.9);
    t = premise_against(colour, REL_IS, "red");
    EXPECT_EQ(t.truth, TRUTH_TRUE);
    EXPECT_DOUBLE_EQ(t.certainty, 0.9);

    clear_values(colour);
    set_value(colour, "green", 0.8);
    t = premise_against(colour, REL_IS_NOT, "red");
    EXPECT_EQ(t.truth, TRUTH_TRUE);
    EXPECT_DOUBLE_EQ(t.certainty, 1.0);
    t = premise_against(colour, REL_IS, "red");
    EXPECT_EQ(t.truth, TRUTH_FALSE);
    EXPECT_DOUBLE_EQ(t.certainty, 0.8);

    // Levels: 0.15 is below 0.2, 0.195 within the tolerance.
    clear_values(colour);
    set_value(colour, "red", 0.15);
    EXPECT_EQ(premise_against(colour, REL_IS, "red").truth, TRUTH_UNKNOWN);
    clear_values(colour);
    set_value(colour, "red", 0.195);
    EXPECT_EQ(premise_against(colour, REL_IS, "red").truth, TRUTH_TRUE);

    // A candidate with a certainty of its own averages with the known one,
    // a certainty of exactly 1 included; only the mark above 1 says it has
    // none.
    for (const double own : {0.5, 1.0}) {
        Value candidate{REL_IS, word_intern("red"), own};
        const Value* items[] = {&candidate};
        t = test_premise(colour->values, REL_IS, 0.1, items, 1);
        EXPECT_DOUBLE_EQ(t.certainty, (0.195 + own) / 2) << own;
    }
}

TEST_F(EngineTest, BetweenWithOtherThanTwoBoundsIsUnknown) {
    Object* o = object("o");
    Attribute* n = attribute(o, "n");
    set_value(n, "5");
    Value marker{REL_IS, nullptr, 9999.0}, ten{REL_IS, word_intern("10"), 9999.0},
        one{REL_IS, word_intern("1"), 9999.0};
    const Value* items[] = {&marker, &ten, &one, &ten};
    EXPECT_EQ(test_premise(n->values, REL_IS, 0.2, items, 3).truth, TRUTH_TRUE);
    EXPECT_EQ(test_premise(n->values, REL_IS, 0.2, items, 2).truth, TRUTH_UNKNOWN);
    EXPECT_EQ(test_premise(n->values, REL_IS, 0.2, items, 1).truth, TRUTH_UNKNOWN);
    EXPECT_EQ(test_premise(n->values, REL_IS, 0.2, items, 4).truth, TRUTH_UNKNOWN);
}

TEST_F(EngineTest, GroupsAndRules) {
    // (true 0.8 and true 0.6) or (false 0.3): average, then cumulative.
    RuleCertainty r;
    rule_certainty_begin(&r, COMBINE_AVERAGE, COMBINE_CUMULATIVE, true, false);
    rule_certainty_premise(&r, {TRUTH_TRUE, 0.8});
    rule_certainty_premise(&r, {TRUTH_TRUE, 0.6});
    EXPECT_FALSE(rule_certainty_new_group(&r));
    rule_certainty_premise(&r, {TRUTH_FALSE, 0.3});
    TruthCertainty t = rule_certainty_end(&r);
    EXPECT_EQ(t.truth, TRUTH_TRUE);
    EXPECT_DOUBLE_EQ(t.certainty, 0.7);

    // Without pursuit an unknown premise does not end its group: a later
    // false one still makes it false.
    rule_certainty_begin(&r, COMBINE_AVERAGE, COMBINE_CUMULATIVE, false, false);
    rule_certainty_premise(&r, {TRUTH_UNKNOWN, 1.0});
    EXPECT_FALSE(r.group_done);
    rule_certainty_premise(&r, {TRUTH_FALSE, 0.4});
    t = rule_certainty_end(&r);
    EXPECT_EQ(t.truth, TRUTH_FALSE);
    EXPECT_DOUBLE_EQ(t.certainty, 0.4);

    // With pursuit it ends the group; the rule is unknown with 1.0.
    rule_certainty_begin(&r, COMBINE_AVERAGE, COMBINE_CUMULATIVE, true, false);
    rule_certainty_premise(&r, {TRUTH_UNKNOWN, 1.0});
    EXPECT_TRUE(r.group_done);
    t = rule_certainty_end(&r);
    EXPECT_EQ(t.truth, TRUTH_UNKNOWN);
    EXPECT_DOUBLE_EQ(t.certainty, 1.0);

    // The shortcut stops after the first true group.
    rule_certainty_begin(&r, COMBINE_AVERAGE, COMBINE_CUMULATIVE, true, true);
    rule_certainty_premise(&r, {TRUTH_TRUE, 0.5});
    EXPECT_TRUE(rule_certainty_new_group(&r));

    // A group of more premises than are held in place; then the record is
    // used again for a rule of one premise.
    rule_certainty_begin(&r, COMBINE_AVERAGE, COMBINE_CUMULATIVE, true, false);
    for (double c : {0.2, 0.4, 0.6, 0.8, 1.0})
        rule_certainty_premise(&r, {TRUTH_TRUE, c});
    EXPECT_DOUBLE_EQ(rule_certainty_end(&r).certainty, 0.6);
    rule_certainty_begin(&r, COMBINE_AVERAGE, COMBINE_CUMULATIVE, true, false);
    rule_certainty_premise(&r, {TRUTH_TRUE, 0.3});
    EXPECT_DOUBLE_EQ(rule_certainty_end(&r).certainty, 0.3);

    // No premises: true with 1.0.
    rule_certainty_begin(&r, COMBINE_AVERAGE, COMBINE_CUMULATIVE, true, false);
    t = rule_certainty_end(&r);
    EXPECT_EQ(t.truth, TRUTH_TRUE);
    EXPECT_DOUBLE_EQ(t.certainty, 1.0);
}

TEST_F(EngineTest, CurrentValueClimbsTheChainAndPicksNumbers) {
    Object* vehicle = object("vehicle");
    Attribute* wheels = attribute(vehicle, "wheels");
    Object* car = object("car", vehicle);
    Attribute* car_wheels = find("car", "wheels");
    ASSERT_NE(car_wheels, nullptr);
    ASSERT_EQ(car_wheels->inherited_from, wheels);
    set_value(wheels, "4");
    EXPECT_EQ(word_text(current_value(car_wheels, false)->word), "4");
    set_value(car_wheels, "many");
    EXPECT_EQ(word_text(current_value(car_wheels, false)->word), "many");
    // Numbers only: the copy has values but none is a number, so the chain
    // is not climbed.
    EXPECT_EQ(current_value(car_wheels, true), nullptr);
    set_value(car_wheels, "6", 1.0, REL_GT);
    EXPECT_EQ(current_value(car_wheels, true), nullptr);
    set_value(car_wheels, "3", 1.0, REL_EQ);
    EXPECT_EQ(word_text(current_value(car_wheels, true)->word), "3");
    (void)car;
}

TEST_F(EngineTest, ClearAllKeepsWhatMustBeKept) {
    Object* o = object("o");
    Attribute* kept = attribute(o, "kept");
    Attribute* lost = attribute(o, "lost");
    property_set_flag(kept, PROP_KEEP_VALUES, true, true);
    set_value(kept, "a");
    set_value(lost, "b");
    clear_changed();
    kb.facts_modified = false;
    clear_all_values();
    EXPECT_EQ(values(kept), "is a (1.00)");
    EXPECT_EQ(values(lost), "");
    EXPECT_TRUE(kb.facts_modified);
    EXPECT_TRUE(is_changed(lost));
    EXPECT_FALSE(is_changed(kept));
}

// The worked example: premises 0.8 and 0.6 give 0.7 (average), the rule
// 0.7 (cumulative over one group); the conclusion of 0.9 stores 0.63; a
// second rule concluding the same value with 0.5 leaves 0.63 (highest).
TEST_F(EngineTest, WorkedExampleOfCertainties) {
    Object* o = object("patient");
    Attribute* a = attribute(o, "a");
    Attribute* b = attribute(o, "b");
    Attribute* c = attribute(o, "c");
    Rule* r1 = rule(60);
    premise(r1, a, REL_IS, "yes");
    premise(r1, b, REL_IS, "yes");
    conclude(r1, c, REL_IS, "likely", 0.9);
    Rule* r2 = rule(40);
    conclude(r2, c, REL_IS, "likely", 0.5);
    answer("patient|a", "yes", 0.8);
    answer("patient|b", "yes", 0.6);
    options.clear_before_goals = 1;
    ASSERT_TRUE(backchain_command(c));
    EXPECT_EQ(values(c), "is likely (0.63)");
    EXPECT_FALSE(last_run_aborted());
}

// Three or-groups of one premise each; the groups before `first_true` are
// false, the others true. With the shortcut only the first true group
// counts, whatever the conclusion combining method; without it every true
// group does. A group the shortcut leaves untested never counts as 0.
TEST_F(EngineTest, ShortcutCombinesOnlyTheGroupsTested) {
    Object* o = object("o");
    Attribute* x = attribute(o, "x");
    Attribute* groups[3] = {attribute(o, "p"), attribute(o, "q"), attribute(o, "r")};
    const double certainty[3] = {0.5, 0.8, 0.4};
    Rule* r = rule();
    for (int g = 0; g < 3; ++g)
        premise(r, groups[g], REL_IS, "yes", 0.2, g ? CONNECTIVE_OR : CONNECTIVE_AND);
    conclude(r, x, REL_IS, "done");
    options.clear_before_goals = 0;
    struct Case {
        uint16_t method;
        double off[3]; // by first_true, without the shortcut
    };
    const Case cases[] = {
        {COMBINE_LATEST, {0.4, 0.4, 0.4}},
        {COMBINE_HIGHEST, {0.8, 0.8, 0.4}},
        {COMBINE_LOWEST, {0.4, 0.4, 0.4}},
        {COMBINE_AVERAGE, {1.7 / 3, 0.6, 0.4}},
        {COMBINE_CUMULATIVE, {1 - 0.5 * 0.2 * 0.6, 1 - 0.2 * 0.6, 0.4}},
        {COMBINE_PRODUCT, {0.5 * 0.8 * 0.4, 0.8 * 0.4, 0.4}},
    };
    for (const Case& c : cases)
        for (bool shortcut : {true, false})
            for (int first_true = 0; first_true < 3; ++first_true) {
                SCOPED_TRACE(testing::Message() << "method " << c.method << " shortcut " << shortcut
                                                << " first true " << first_true);
                property_set_combining(x, PROP_COMBINING_C, true, c.method);
                property_set_flag(x, PROP_PREMISE_SHORTCUT, true, shortcut);
                clear_values(x);
                for (int g = 0; g < 3; ++g) {
                    clear_values(groups[g]);
                    set_value(groups[g], g < first_true ? "no" : "yes", certainty[g]);
                }
                ASSERT_TRUE(backchain_command(x));
                ASSERT_TRUE(list_first(x->values));
                const Value* v = static_cast<const Value*>(list_first(x->values)->data);
                EXPECT_NEAR(v->certainty, shortcut ? certainty[first_true] : c.off[first_true],
                            1e-9);
            }
}

// A false rule combines its false groups, the shortcut notwithstanding.
TEST_F(EngineTest, FalseRuleCombinesItsFalseGroups) {
    Object* o = object("o");
    Attribute* x = attribute(o, "x");
    Attribute* p = attribute(o, "p");
    Attribute* q = attribute(o, "q");
    Rule* r = rule();
    premise(r, p, REL_IS, "yes");
    premise(r, q, REL_IS, "yes", 0.2, CONNECTIVE_OR);
    conclude(r, x, REL_IS, "refuted", 1.0, 3);
    property_set_combining(x, PROP_COMBINING_C, true, COMBINE_AVERAGE);
    property_set_flag(x, PROP_PREMISE_SHORTCUT, true, true);
    set_value(p, "no", 0.6);
    set_value(q, "no", 0.4);
    options.clear_before_goals = 0;
    ASSERT_TRUE(backchain_command(x));
    ASSERT_TRUE(list_first(x->values));
    EXPECT_NEAR(static_cast<const Value*>(list_first(x->values)->data)->certainty, 0.5, 1e-9);
}
