/*
 * Runs the backward search against small knowledge bases and a scripted user, then checks what was
 * stored, asked and traced. The fixture's helpers build objects, attributes, rules and goals;
 * backchain_command seeks one attribute and attempt_all_command seeks the registered goals.
 * Options, answers and the script's switches must be set before the command, since they steer that
 * run. Afterwards values() gives the stored values, script.asked the questions in order and
 * script.lines the text written. Both command results and last_run_aborted tell a run that was
 * stopped from one that came to its end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/msg.h"
#include "engine/backward.h"
#include "engine/certainty.h"
#include "engine/goals.h"
#include "engine/relation.h"
#include "expr/parser.h"
#include "fixture.h"
#include "model/inherit.h"
#include "model/kb.h"
#include "model/options.h"
#include "model/words.h"

namespace {

// Gives the index of the first line that contains the text, or lines.size() when there is none. A
// result below the size therefore means "found", and in a comparison of positions a missing line
// counts as coming after all the others.
size_t line_index(const std::vector<std::string>& lines, const std::string& text) {
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find(text) != std::string::npos) return i;
    return lines.size();
}

} // namespace

TEST_F(EngineTest, HigherPriorityFirstThenLowerLabel) {
    options.trace_inference = 1;
    Object* o = object("o");
    Attribute* x = attribute(o, "x");
    Rule* low = rule(50);
    conclude(low, x, REL_IS, "low");
    Rule* high = rule(80);
    conclude(high, x, REL_IS, "high");
    // Made after low with the same priority, so it carries the higher label and has to come second
    // of the two.
    Rule* same = rule(50);
    conclude(same, x, REL_IS, "same");
    // A priority is signed: below 0 comes after 0.
    Rule* negative = rule(-5);
    conclude(negative, x, REL_IS, "negative");
    Rule* zero = rule(0);
    conclude(zero, x, REL_IS, "zero");
    ASSERT_TRUE(backchain_command(x));
    const size_t h = line_index(script.lines, msg(1086, int(high->label)));
    const size_t l = line_index(script.lines, msg(1086, int(low->label)));
    const size_t s = line_index(script.lines, msg(1086, int(same->label)));
    const size_t z = line_index(script.lines, msg(1086, int(zero->label)));
    const size_t n = line_index(script.lines, msg(1086, int(negative->label)));
    EXPECT_LT(h, l);
    EXPECT_LT(l, s);
    EXPECT_LT(s, z);
    EXPECT_LT(z, n);
    // Needed to close the chain: if the line of the negative rule were missing, its index would be
    // lines.size() and the comparison before would still hold.
    EXPECT_LT(n, script.lines.size());
}

// Many rules are ordered as a few are: priority highest first, label lowest
// first, and rules equal in both in the reverse of the order given.
TEST_F(EngineTest, CompetingRulesOfEverySizeComeInOneOrder) {
    // The fixed seed gives the same rules on each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (size_t n : {2u, 5u, 64u, 65u, 300u, 5000u}) {
        SCOPED_TRACE(n);
        // The vector gets its full size at once and never grows, so the pointers to its records
        // stay valid.
        std::vector<Rule> records(n);
        std::vector<Rule*> rules, expected;
        for (size_t i = 0; i < n; ++i) {
            // Every third rule gets 50, the others one of -80, -40, 0, 40 and 80, so many rules
            // tie on priority and fall through to the label.
            records[i].priority = int16_t(i % 3 == 0 ? 50 : int(random() % 5) * 40 - 80);
            // Every fifth label is 0, which makes ties in both keys likely. Other multiples of 7
            // start from 65000, beyond what a signed 16-bit number holds; a sum such as 65540
            // wraps to 4 in uint16_t.
            records[i].label = uint16_t(i % 5 == 0 ? 0 : random() % 600 + (i % 7 == 0) * 65000);
            rules.push_back(&records[i]);
        }
        // A stable sort keeps equal elements in their present order. Starting from the reversed
        // list therefore yields the reverse of the given order for rules equal in both keys.
        expected.assign(rules.rbegin(), rules.rend());
        std::stable_sort(expected.begin(), expected.end(), [](const Rule* x, const Rule* y) {
            return x->priority != y->priority ? x->priority > y->priority : x->label < y->label;
        });
        // Only the rules from the given position on are ordered.
        Rule before{};
        rules.insert(rules.begin(), &before);
        expected.insert(expected.begin(), &before);
        order_competing_rules(&rules, 1);
        EXPECT_EQ(rules, expected);
    }
}

TEST_F(EngineTest, CycleIsRefusedAndPremiseSeesPresentValues) {
    options.show_statistics = 1;
    Object* o = object("o");
    Attribute* x = attribute(o, "x");
    Attribute* y = attribute(o, "y");
    Rule* r1 = rule();
    premise(r1, y, REL_IS, "on");
    conclude(r1, x, REL_IS, "on");
    Rule* r2 = rule();
    premise(r2, x, REL_IS, "on");
    conclude(r2, y, REL_IS, "on");
    // Seeking x tries r1, which needs y; seeking y tries r2, which needs x again. As x is already
    // being sought, its search is not entered a second time, and y is left to the question.
    ASSERT_TRUE(backchain_command(x));
    EXPECT_TRUE(has_line(msg(1079, 1))) << all_lines();
    // The question about y has no scripted answer, so y stays unknown and r1 cannot conclude.
    EXPECT_EQ(values(x), "");
    // y was asked once (the goal x never is).
    EXPECT_EQ(script.asked, std::vector<std::string>{"o|y"});
}

TEST_F(EngineTest, KnownValuesAreCheckedFirstUnlessSwitchedOff) {
    Object* o = object("o");
    Attribute* x = attribute(o, "x");
    Attribute* y = attribute(o, "y");
    Rule* r = rule();
    premise(r, y, REL_IS, "a");
    conclude(r, x, REL_IS, "ruled");
    // Without this the command would clear the values set just below, and there would be nothing
    // known to check.
    options.clear_before_goals = 0;
    set_value(x, "known");
    set_value(y, "a");
    ASSERT_TRUE(backchain_command(x));
    // The value already there settles the goal, so the rule is not used although its premise
    // holds.
    EXPECT_EQ(values(x), "is known (1.00)");
    options.default_check_known_first = 0;
    ASSERT_TRUE(backchain_command(x));
    // The known value no longer ends the search. The rule's value joins it instead of replacing
    // it, and is listed ahead of the older one.
    EXPECT_EQ(values(x), "is ruled (1.00), is known (1.00)");
}

TEST_F(EngineTest, QuestionsOncePerRunAndNeverForGoals) {
    Object* o = object("o");
    Attribute* g = attribute(o, "g");
    Attribute* p = attribute(o, "p");
    Rule* r1 = rule(60);
    premise(r1, p, REL_IS, "a");
    conclude(r1, g, REL_IS, "one");
    Rule* r2 = rule(50);
    premise(r2, p, REL_IS, "b");
    conclude(r2, g, REL_IS, "two");
    goal(g);
    // Both rules need p, but the unanswered question is not put again for the second rule. The
    // goal g stays without a value and is still not asked about.
    ASSERT_TRUE(attempt_all_command());
    EXPECT_EQ(script.asked, std::vector<std::string>{"o|p"});
    EXPECT_EQ(values(g), "");
    // A new command may ask again.
    ASSERT_TRUE(attempt_all_command());
    // The list of questions runs on over both commands: one question from each makes two.
    EXPECT_EQ(script.asked.size(), 2u);
}

TEST_F(EngineTest, RulesAreBoundToInstancesOfTheirClasses) {
    options.trace_inference = 1;
    Object* k = object("k");
    Attribute* kx = attribute(k, "x");
    Object* b = object("b", k);
    object("c", k);
    Object* d = object("d");
    Attribute* dy = attribute(d, "y");
    Object* d1 = object("d1", d);
    Object* d2 = object("d2", d);
    set_value(find("d1", "y"), "yes");
    set_value(find("d2", "y"), "no");
    // The rule names two classes, k and d. Sought for b, k is bound to b alone, while d is tried
    // with each of its instances, d1 and d2; only d1 meets the premise.
    Rule* r = rule();
    premise(r, dy, REL_IS, "yes");
    conclude(r, kx, REL_IS, "found");
    // This rule reads the same attribute it concludes. While b's x is being sought the premise
    // takes the values present, so it can succeed because the rule before it has stored "found".
    Rule* only_k = rule();
    premise(only_k, kx, REL_IS, "found");
    conclude(only_k, kx, REL_IS, "again");
    Attribute* bx = find("b", "x");
    ASSERT_NE(bx, nullptr);
    // The values of y for d1 and d2 were set by hand and have to survive the start of the command.
    options.clear_before_goals = 0;
    ASSERT_TRUE(backchain_command(bx));
    const std::string label = msg(1086, int(r->label));
    EXPECT_LT(line_index(script.lines, label + "'b' 'd1' "), script.lines.size()) << all_lines();
    EXPECT_LT(line_index(script.lines, label + "'b' 'd2' "), script.lines.size());
    EXPECT_LT(line_index(script.lines, std::string(msg(1086, int(only_k->label))) + "'b' "),
              script.lines.size());
    // The second rule then sees b's value and concludes again.
    EXPECT_EQ(values(bx), "is again (1.00), is found (1.00)");
    (void)b, (void)d1, (void)d2;
}

// Sought in a class, a rule is bound over the other classes it names, but
// never over the seed, a class above it or a class below it.
TEST_F(EngineTest, ARuleSoughtInAClassIsNotBoundOverItsRelatives) {
    options.trace_inference = 1;
    Object* t = object("t");
    Attribute* tp = attribute(t, "p");
    // The sought class m sits between t above and m2 below. Both relatives appear in premises and
    // m2 has an instance of its own, so binding over either would add names to the trace line.
    Object* m = object("m", t);
    Attribute* mx = attribute(m, "x");
    object("m1", m);
    Object* m2 = object("m2", m);
    Attribute* m2z = attribute(m2, "z");
    object("m2a", m2);
    Rule* r = rule();
    premise(r, tp, REL_IS, "yes");
    premise(r, m2z, REL_IS, "yes");
    // Three other classes: the binding outgrows what it holds in place.
    for (const char* name : {"u", "v", "w"}) {
        Object* c = object(name);
        premise(r, attribute(c, "y"), REL_IS, "yes");
        object((std::string(name) + "1").c_str(), c);
    }
    conclude(r, mx, REL_IS, "found");
    ASSERT_TRUE(backchain_command(mx));
    const std::string label = msg(1086, int(r->label));
    std::vector<std::string> tested;
    // Cutting the line at the label drops whatever comes before it, so whole strings can be
    // compared.
    for (const std::string& line : script.lines)
        if (line.find(label) != std::string::npos) tested.push_back(line.substr(line.find(label)));
    // Exactly one binding is expected: the seed m stands for itself, and each other class gives
    // its single instance. Comparing the whole list also rules out a second test of the rule.
    EXPECT_EQ(tested, std::vector<std::string>{label + "'m' 'u1' 'v1' 'w1' "}) << all_lines();
}

TEST_F(EngineTest, PremiseShortcutSkipsTheSecondGroup) {
    Object* o = object("o");
    Attribute* x = attribute(o, "x");
    Attribute* p = attribute(o, "p");
    Attribute* q = attribute(o, "q");
    Rule* r = rule();
    premise(r, p, REL_IS, "a");
    // The OR starts a second group of premises. Once p is "a" the first group holds, and the
    // shortcut can leave q unasked.
    premise(r, q, REL_IS, "b", 0.2, CONNECTIVE_OR);
    conclude(r, x, REL_IS, "done");
    answer("o|p", "a");
    answer("o|q", "b");
    options.default_premise_shortcut = 1;
    ASSERT_TRUE(backchain_command(x));
    EXPECT_EQ(script.asked, std::vector<std::string>{"o|p"});
    options.default_premise_shortcut = 0;
    ASSERT_TRUE(backchain_command(x));
    // The first entry is left from the run before. Without the shortcut the second run asks for p
    // and then also for q.
    EXPECT_EQ(script.asked, (std::vector<std::string>{"o|p", "o|p", "o|q"}));
}

TEST_F(EngineTest, EscapeStopsAfterTheRuleBeingTested) {
    Object* o = object("o");
    Attribute* x = attribute(o, "x");
    Rule* first = rule(90);
    conclude(first, x, REL_IS, "first");
    Rule* second = rule(10);
    conclude(second, x, REL_IS, "second");
    script.keep_going_after = 0; // the first Esc check answers stop
    EXPECT_FALSE(backchain_command(x));
    EXPECT_TRUE(last_run_aborted());
    // Neither conclusion was stored, not even that of the rule with the higher priority.
    EXPECT_EQ(values(x), "");
}

TEST_F(EngineTest, CancelledQuestionAbortsTheRun) {
    Object* o = object("o");
    Attribute* x = attribute(o, "x");
    Attribute* p = attribute(o, "p");
    Rule* r = rule();
    premise(r, p, REL_IS, "a");
    conclude(r, x, REL_IS, "y");
    // The report is switched on so that its absence below comes from the abort and not from the
    // option.
    options.report_goals = 1;
    script.cancel_questions = true;
    EXPECT_FALSE(backchain_command(x));
    EXPECT_FALSE(has_line(msg(1036))); // no report after an aborted run
}

TEST_F(EngineTest, FormulaAndFollowUp) {
    Object* loan = object("loan");
    attribute(loan, "amount");
    attribute(loan, "years");
    Attribute* yearly = attribute(loan, "yearly");
    Attribute* note = attribute(loan, "note");
    List* f = list_create();
    // Both operands are unknown at first, so working out the formula makes the search ask for
    // them, in the order they stand: 12000 / 4 gives 3000.
    ASSERT_TRUE(parse_expression(f, "<loan | amount> / <loan | years>"));
    property_set_expression(yearly, PROP_FORMULA, true, f);
    List* follow = list_create();
    // The follow-up belongs to yearly but writes to another attribute, so a value in note shows
    // that it ran after yearly was found.
    ASSERT_TRUE(parse_expression(follow, "SetValue(loan, note, computed)"));
    property_set_expression(yearly, PROP_FOLLOW_UP, true, follow);
    answer("loan|amount", "12000");
    answer("loan|years", "4");
    ASSERT_TRUE(backchain_command(yearly));
    EXPECT_EQ(values(yearly), "is 3000 (1.00)");
    EXPECT_EQ(values(note), "is computed (1.00)");
    EXPECT_EQ(script.asked, (std::vector<std::string>{"loan|amount", "loan|years"}));
}

TEST_F(EngineTest, ActionsRunOnceSomethingWasStored) {
    options.record_conclusions = 1;
    Object* o = object("o");
    Attribute* x = attribute(o, "x");
    Rule* r = rule();
    conclude(r, x, REL_TEXT, "missing.txt");
    conclude(r, x, REL_RUN, "echo hello");
    conclude(r, x, REL_SHOW, "car.pic");
    ASSERT_TRUE(backchain_command(x));
    // The actions run in the order of the conclusions. Their texts are also stored as values of x,
    // which are listed in the reverse order.
    EXPECT_EQ(script.actions,
              (std::vector<std::string>{"TEXT missing.txt", "RUN echo hello", "SHOW car.pic"}));
    EXPECT_TRUE(has_line(msg(1032, "missing.txt"))) << all_lines();
    EXPECT_EQ(values(x), "is car.pic (1.00), is echo hello (1.00), is missing.txt (1.00)");
}

// A chain far deeper than the stack allows: the search must end with the
// low-memory confirmation, never with a crash.
TEST_F(EngineTest, DeepChainEndsWithTheLowMemoryConfirmation) {
    // As deep as 16-bit record numbers allow: 65,000 rules.
    const int depth = 65000;
    std::vector<Attribute*> a;
    a.reserve(depth + 1);
    for (int i = 0; i <= depth; ++i)
        a.push_back(attribute(object(("a" + std::to_string(i)).c_str()), "v"));
    // Rule i concludes a[i] from a[i - 1], so seeking the last attribute leads through all 65,000
    // rules before a0 could be asked about.
    for (int i = 1; i <= depth; ++i) {
        Rule* r = rule();
        premise(r, a[size_t(i - 1)], REL_IS, "yes");
        conclude(r, a[size_t(i)], REL_IS, "yes");
    }
    answer("a0|v", "yes");
    // The script declines to go on, so the run stops at the first confirmation. The question about
    // a0 is never reached, although an answer is waiting for it.
    EXPECT_FALSE(backchain_command(a[depth]));
    EXPECT_EQ(script.low_memory_asked, 1);
    EXPECT_TRUE(last_run_aborted());
    EXPECT_TRUE(script.asked.empty());

    // Going on without the attribute skips it: the chain stays unknown.
    script.low_memory_answer = true;
    script.low_memory_asked = 0;
    EXPECT_TRUE(backchain_command(a[depth]));
    // The search goes on after each agreement and may run low again, so the number of
    // confirmations is not fixed.
    EXPECT_GE(script.low_memory_asked, 1);
    EXPECT_EQ(values(a[depth]), "");
}

// The trace names the bound objects as such and the conclusion list that
// fires; the statistics count every failed evaluation the conclusions
// window reported, in conclusions, formulas and follow-ups alike.
TEST_F(EngineTest, TraceWordingAndTheFailedEvaluationsReported) {
    options.trace_inference = 1;
    options.show_statistics = 1;
    options.report_goals = 1;
    options.record_conclusions = 1;
    options.clear_before_goals = 0;
    Object* o = object("o");
    Attribute* p = attribute(o, "p");
    Attribute* x = attribute(o, "x");
    Attribute* y = attribute(o, "y");
    Attribute* n = attribute(o, "n");
    attribute(o, "unknown"); // nothing tells its value
    set_value(p, "b");
    set_value(n, "6");
    // The premise wants "a" but p is "b", so the rule comes out false and its ELSE list fires.
    Rule* r = rule();
    premise(r, p, REL_IS, "a");
    conclude(r, x, REL_IS, "yes");
    // The last argument, 3, puts this conclusion in the ELSE list; the one above goes to the THEN
    // list and is not used. Its divisor has no value, so the evaluation fails.
    conclude(r, x, REL_IS, "<o|n> / <o|unknown>", 1.0, 3);
    List* formula = list_create();
    // Here the operand is known, 6, and the division by 0 makes the evaluation fail.
    ASSERT_TRUE(parse_expression(formula, "<o|n> / 0"));
    property_set_expression(y, PROP_FORMULA, true, formula);
    List* follow_up = list_create();
    ASSERT_TRUE(parse_expression(follow_up, "<o|unknown> * 2"));
    property_set_expression(x, PROP_FOLLOW_UP, true, follow_up);
    goal(x);
    goal(y);
    ASSERT_TRUE(attempt_all_command());
    EXPECT_NE(line_index(script.lines, "Testing rule " + std::to_string(r->label) + " for 'o' "),
              script.lines.size())
        << all_lines();
    EXPECT_NE(line_index(script.lines, "Premises false: rule " + std::to_string(r->label) +
                                           " fires its ELSE list"),
              script.lines.size())
        << all_lines();
    const long failures = std::count(script.lines.begin(), script.lines.end(), msg(1096));
    EXPECT_GE(failures, 2) << all_lines();
    // The number in the statistics is compared with the lines actually counted, so the two must
    // agree whatever the exact count is.
    EXPECT_NE(line_index(script.lines, msg(1058, int(failures))), script.lines.size())
        << all_lines();
}

// A rule whose premises come out unknown, or false, names the list it fires
// only when it has one; otherwise the trace says it has none.
TEST_F(EngineTest, TheTraceSaysWhenTheListThatWouldFireIsMissing) {
    options.trace_inference = 1;
    // The value given to z must last into the run, or the second rule would come out unknown
    // instead of false.
    options.clear_before_goals = 0;
    Object* o = object("o");
    Attribute* p = attribute(o, "p");
    Attribute* x = attribute(o, "x");
    Attribute* z = attribute(o, "z");
    set_value(z, "b");
    Rule* unknown = rule(60); // p is never told: unknown, and no IF UNKNOWN list
    premise(unknown, p, REL_IS, "a");
    conclude(unknown, x, REL_IS, "yes");
    Rule* otherwise = rule(50); // z is b, not a: false, with an ELSE list
    premise(otherwise, z, REL_IS, "a");
    conclude(otherwise, x, REL_IS, "no", 1.0, 3);
    goal(x);
    ASSERT_TRUE(attempt_all_command());
    const std::string u = std::to_string(unknown->label), e = std::to_string(otherwise->label);
    // Hides the fixture's has_line in this test. The added line end means the text must close its
    // line, so a longer wording that merely begins the same does not pass.
    const auto has_line = [this](const std::string& text) {
        return all_lines().find(text + "\n") != std::string::npos;
    };
    EXPECT_TRUE(has_line("Premises unknown: rule " + u + " has no IF UNKNOWN list")) << all_lines();
    // The two wordings exclude each other: a rule without the list must not be reported as firing
    // it.
    EXPECT_FALSE(has_line("Premises unknown: rule " + u + " fires its IF UNKNOWN list"))
        << all_lines();
    EXPECT_TRUE(has_line("Premises false: rule " + e + " fires its ELSE list")) << all_lines();
}

// A run the user stops, by Esc or by cancelling a question, leaves a line
// in the conclusions; one that ends by itself does not.
TEST_F(EngineTest, AStopByTheUserIsRecordedInTheConclusions) {
    Object* o = object("o");
    Attribute* p = attribute(o, "p");
    Attribute* x = attribute(o, "x");
    Rule* r = rule();
    premise(r, p, REL_IS, "a");
    conclude(r, x, REL_IS, "yes");
    goal(x);
    const struct {
        const char* what;
        // A value of 0 makes the first Esc check answer stop; -1 is used where Esc plays no part.
        int keep_going_after;
        bool cancel;
        bool stopped;
    } cases[] = {
        {"Esc answered stop", 0, false, true},
        {"the question cancelled", -1, true, true},
        {"a run to its end", -1, false, false},
    };
    for (const auto& c : cases) {
        script.lines.clear();
        script.keep_going_after = c.keep_going_after;
        // The count of checks belongs to one run. It is reset along with the lines and the values
        // so that no case depends on the one before.
        script.keep_going_calls = 0;
        script.cancel_questions = c.cancel;
        clear_all_values();
        // The result is not checked, because the first two runs are meant to be stopped; what
        // counts is the line left behind.
        attempt_all_command();
        EXPECT_EQ(has_line(msg(1136)), c.stopped) << c.what << "\n" << all_lines();
    }
}
