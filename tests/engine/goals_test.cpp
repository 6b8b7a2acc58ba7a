#include <gtest/gtest.h>

#include "core/msg.h"
#include "engine/certainty.h"
#include "engine/forward.h"
#include "engine/goals.h"
#include "fixture.h"
#include "model/goals.h"
#include "model/inherit.h"
#include "model/kb.h"
#include "model/options.h"

namespace {

// The report puts two messages on one line, the value and then its certainty, so they are joined
// here to match it whole.
std::string value_line(const char* relation, const char* word, double certainty) {
    std::string line = msg(1040, relation, word);
    return line + msg(1041, certainty);
}

} // namespace

TEST_F(EngineTest, ReportListsReportedGoalsOnly) {
    options.report_goals = 1;
    Object* o = object("o");
    Attribute* shown = attribute(o, "shown");
    Attribute* hidden = attribute(o, "hidden");
    // Without premises the rule has nothing to wait for and concludes as soon as it is tried.
    Rule* r = rule();
    conclude(r, shown, REL_IS, "yes", 0.9);
    conclude(r, hidden, REL_IS, "no");
    goal(shown);
    Goal* h = goal(hidden);
    goal_set_setting_a(h, 0);
    ASSERT_TRUE(attempt_all_command());
    const std::vector<std::string> expected = {
        "", msg(1036), "", msg(1037, "o", "shown"), value_line("is", "yes", 0.9), "", msg(1036),
    };
    // Guards the subtraction below, which would step before the first line if the output were
    // shorter. Only the tail is compared, since the run may write other lines before the report.
    ASSERT_GE(script.lines.size(), expected.size());
    EXPECT_EQ(
        std::vector<std::string>(script.lines.end() - long(expected.size()), script.lines.end()),
        expected)
        << all_lines();
}

TEST_F(EngineTest, GoalForEveryInstance) {
    options.report_goals = 1;
    Object* k = object("k");
    Attribute* x = attribute(k, "x");
    object("a", k);
    object("b", k);
    Rule* r = rule();
    // The value is an expression evaluated for each instance, so the copy in a yields "a" and the
    // one in b yields "b".
    conclude(r, x, REL_IS, "ObjectName(<k | x>)");
    Goal* g = goal(x);
    goal_set_setting_b(g, 1);
    ASSERT_TRUE(attempt_one_command(g));
    EXPECT_EQ(values(find("a", "x")), "is a (1.00)");
    EXPECT_EQ(values(find("b", "x")), "is b (1.00)");
    EXPECT_EQ(values(x), "");
    EXPECT_TRUE(has_line(msg(1037, "a", "x")));
    EXPECT_TRUE(has_line(msg(1037, "b", "x")));
    EXPECT_FALSE(has_line(msg(1037, "k", "x")));

    // Setting 0: the class attribute itself, reported before the copies.
    goal_set_setting_b(g, 0);
    ASSERT_TRUE(attempt_one_command(g));
    // The last match wins. If the line for k is missing, at_k stays at the size and the comparison
    // fails.
    size_t at_k = script.lines.size(), at_a = script.lines.size();
    for (size_t i = 0; i < script.lines.size(); ++i) {
        if (script.lines[i] == msg(1037, "k", "x")) at_k = i;
        if (script.lines[i] == msg(1037, "a", "x")) at_a = i;
    }
    EXPECT_LT(at_k, at_a);
    EXPECT_TRUE(has_line(msg(1109))); // the copies have no value now
}

TEST_F(EngineTest, ForwardChainingAfterGoalsIsReported) {
    options.report_goals = 1;
    options.chain_forward_after_goals = 1;
    options.default_stop_when_known = 1; // backward chaining stops at "found"
    Object* o = object("o");
    Attribute* g = attribute(o, "g");
    Rule* r = rule(90);
    conclude(r, g, REL_IS, "found");
    // Backward chaining stops at "found" before reaching this rule, so "confirmed" can come only
    // from the forward pass, and the report must be written after it.
    Rule* f = rule(10);
    premise(f, g, REL_IS, "found");
    conclude(f, g, REL_IS, "confirmed");
    goal(g);
    ASSERT_TRUE(attempt_all_command());
    EXPECT_EQ(values(g), "is confirmed (1.00), is found (1.00)");
    EXPECT_TRUE(has_line(value_line("is", "confirmed", 1.0))) << all_lines();
}

// Esc during the report asks whether to go on (confirmation 308): "No"
// stops the report.
TEST_F(EngineTest, EscapeEndsTheReport) {
    options.report_goals = 1;
    Object* o = object("o");
    Attribute* g = attribute(o, "g");
    Rule* r = rule();
    conclude(r, g, REL_IS, "one");
    conclude(r, g, REL_IS, "two");
    Goal* goal_g = goal(g);
    ASSERT_TRUE(attempt_one_command(goal_g));
    script.lines.clear();
    script.keep_going_calls = 0;
    script.keep_going_after = 1; // the second line's check answers "stop"
    EXPECT_FALSE(report_goal(goal_g));
    EXPECT_EQ(script.lines.size(), 2u);
}

// A rule written on a class tests the class attribute; when the goals give
// an instance's copy of it a value, the forward chaining after the goals
// tries that rule for the instance, as Forwardchain does, and for no other.
TEST_F(EngineTest, ForwardChainingAfterGoalsTriesClassRulesForTheChangedCopy) {
    options.chain_forward_after_goals = 1;
    Object* patient = object("patient");
    Attribute* diagnosis = attribute(patient, "diagnosis");
    Attribute* treatment = attribute(patient, "treatment");
    object("ann", patient);
    object("bob", patient);
    Rule* finding = rule();
    conclude(finding, diagnosis, REL_IS, "flu");
    Rule* cure = rule();
    premise(cure, diagnosis, REL_IS, "flu");
    conclude(cure, treatment, REL_IS, "rest", 0.5);
    property_set_combining(treatment, PROP_COMBINING_A, true, COMBINE_CUMULATIVE);
    ASSERT_TRUE(backchain_command(find("ann", "diagnosis")));
    EXPECT_EQ(values(find("ann", "diagnosis")), "is flu (1.00)");
    EXPECT_EQ(values(find("ann", "treatment")), "is rest (0.50)") << all_lines();
    EXPECT_EQ(values(find("bob", "treatment")), "");
    EXPECT_EQ(values(treatment), "");

    // Forwardchain fires the same rule for the instance, once: the copies
    // it puts on the agenda unchanged add no second try of the class rule,
    // which cumulative combining would show in the certainty.
    clear_all_values();
    set_value(find("ann", "diagnosis"), "flu");
    ASSERT_TRUE(forwardchain_command());
    EXPECT_EQ(values(find("ann", "treatment")), "is rest (0.50)") << all_lines();
}

// Each instance's changed copy tries the class rule once: more instances
// than the forward run's bound on one rule's rounds is no loop.
TEST_F(EngineTest, ManyInstancesAfterGoalsAreNoLoopOfAClassRule) {
    options.chain_forward_after_goals = 1;
    Object* patient = object("patient");
    Attribute* diagnosis = attribute(patient, "diagnosis");
    Attribute* treatment = attribute(patient, "treatment");
    const int count = int(FORWARD_ROUNDS_MARGIN) + 100;
    for (int i = 0; i < count; ++i)
        object(("p" + std::to_string(i)).c_str(), patient);
    Rule* finding = rule();
    conclude(finding, diagnosis, REL_IS, "flu");
    Rule* cure = rule();
    premise(cure, diagnosis, REL_IS, "flu");
    conclude(cure, treatment, REL_IS, "rest");
    Goal* g = goal(diagnosis);
    goal_set_setting_b(g, 1);
    ASSERT_TRUE(attempt_one_command(g));
    EXPECT_FALSE(last_run_aborted());
    const std::string last = "p" + std::to_string(count - 1);
    EXPECT_EQ(values(find(last.c_str(), "treatment")), "is rest (1.00)");
}
