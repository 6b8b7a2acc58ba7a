/*
 * Checks forward chaining in its two orders, by attribute and by rule, along with its counters,
 * its stop on endless change and the indentation of the trace. The tests build a small knowledge
 * base and either call forward_chain(false), which asks nothing, or run a command, which may ask.
 * Where the starting point matters, the pending changes are cleared and a single attribute is
 * marked before the run. Results are read back as value summaries and recorded lines.
 */
#include <gtest/gtest.h>

#include "core/msg.h"
#include "engine/forward.h"
#include "engine/goals.h"
#include "fixture.h"
#include "model/inherit.h"
#include "model/kb.h"
#include "model/options.h"
#include "model/uses.h"
#include "model/values.h"
#include "model/words.h"

// Having nothing to conclude still counts as a completed run, so the command returns true.
TEST_F(EngineTest, EmptyKnowledgeBaseConcludesNothing) {
    options.record_conclusions = 1;
    EXPECT_TRUE(forwardchain_command());
    EXPECT_EQ(script.lines, (std::vector<std::string>{msg(1107), ""}));
}

TEST_F(EngineTest, ForwardByAttributeFollowsTheChain) {
    Object* o = object("o");
    Attribute* a = attribute(o, "a");
    Attribute* b = attribute(o, "b");
    Attribute* c = attribute(o, "c");
    Rule* r1 = rule();
    premise(r1, a, REL_IS, "yes");
    conclude(r1, b, REL_IS, "yes");
    Rule* r2 = rule();
    premise(r2, b, REL_IS, "yes");
    conclude(r2, c, REL_IS, "yes", 0.8);
    set_value(a, "yes");
    // Drops the marks left by the setup, so that a is the only start and c can be reached only
    // through the change to b. The result 0.80 is the conclusion's certainty under a fully certain
    // premise.
    clear_changed();
    mark_changed(a);
    EXPECT_TRUE(forward_chain(false));
    EXPECT_EQ(values(c), "is yes (0.80)");
}

// p has no value, so the premise is unknown rather than false and the clauses in list 4 apply.
TEST_F(EngineTest, ForwardWithoutPursuitFiresTheUnknownConclusions) {
    Object* o = object("o");
    Attribute* p = attribute(o, "p");
    Attribute* x = attribute(o, "x");
    Rule* r = rule();
    premise(r, p, REL_IS, "a");
    conclude(r, x, REL_IS, "unknown-branch", 1.0, 4);
    clear_changed();
    mark_changed(p);
    EXPECT_TRUE(forward_chain(false));
    EXPECT_EQ(values(x), "is unknown-branch (1.00)");
    EXPECT_TRUE(script.asked.empty());
    // The command pursues: the premise attribute is asked.
    clear_values(x);
    // With p answered "b", the first rule's premise is false instead of unknown, so its unknown
    // branch stays silent and only the new rule concludes. Two rules test p, yet it is asked once.
    answer("o|p", "b");
    Rule* other = rule();
    premise(other, p, REL_IS, "b");
    conclude(other, x, REL_IS, "asked");
    EXPECT_TRUE(forwardchain_command());
    EXPECT_EQ(script.asked, std::vector<std::string>{"o|p"});
    EXPECT_EQ(values(x), "is asked (1.00)");
}

TEST_F(EngineTest, ForwardByRuleSweepsUntilNothingChanges) {
    options.forward_order = 1;
    Object* o = object("o");
    Attribute* a = attribute(o, "a");
    Attribute* b = attribute(o, "b");
    Attribute* c = attribute(o, "c");
    Attribute* count = attribute(o, "count");
    // The rule testing b comes first in the order, so b's value is picked
    // up in the next sweep.
    Rule* late = rule(90);
    premise(late, b, REL_IS, "yes");
    conclude(late, c, REL_IS, "yes");
    Rule* early = rule(10);
    premise(early, a, REL_IS, "yes");
    conclude(early, b, REL_IS, "yes");
    // The counter fires once: it turns its own flag off.
    Attribute* armed = attribute(o, "armed");
    // Being single-valued lets "no" replace "yes". If both values stayed, the premise on armed
    // would still hold and the counter could fire again in a later sweep.
    property_set_flag(armed, PROP_SINGLE_VALUED, true, true);
    // The lowest priority puts the counter last. In the second sweep c is already set when its
    // turn comes, and it reads 3 + 2 = 5 because its own test is not yet included.
    Rule* counter = rule(5);
    premise(counter, c, REL_IS, "yes");
    premise(counter, armed, REL_IS, "yes");
    conclude(counter, count, REL_IS, "InferenceCount()");
    conclude(counter, armed, REL_IS, "no");
    set_value(armed, "yes");
    set_value(a, "yes");
    EXPECT_TRUE(forward_chain(false));
    EXPECT_EQ(values(c), "is yes (1.00)");
    // Counted: three rules of the first sweep, then the first two of the second.
    EXPECT_EQ(values(count), "is 5 (1.00)");
}

// The result is 0, not 1: a is the first attribute taken from the agenda and is not yet counted
// while its own rules fire.
TEST_F(EngineTest, InferenceCountByAttributeCountsAgendaAttributes) {
    Object* o = object("o");
    Attribute* a = attribute(o, "a");
    Attribute* n = attribute(o, "n");
    Rule* r = rule();
    premise(r, a, REL_IS, "yes");
    conclude(r, n, REL_IS, "InferenceCount()");
    set_value(a, "yes");
    clear_changed();
    mark_changed(a);
    EXPECT_TRUE(forward_chain(false));
    EXPECT_EQ(values(n), "is 0 (1.00)");
}

// A value whose certainty flips for ever must not hang forward chaining:
// "a is x" at 0.9 reaches the level 0.5, so the rule stores 0.4 x 0.9 =
// 0.36 (latest combining); below the level the rule is unknown and stores
// 0.9 again.
TEST_F(EngineTest, FlippingCertaintiesStopTheRun) {
    for (int order = 0; order < 2; ++order) {
        SCOPED_TRACE(order);
        // A fresh knowledge base for each order keeps the rule and value of the first pass out of
        // the second. The recorded lines belong to the script, so they are cleared separately.
        ASSERT_TRUE(kb_new());
        options.forward_order = uint16_t(order);
        options.record_conclusions = 1;
        script.lines.clear();
        Object* o = object("o");
        Attribute* a = attribute(o, "a");
        property_set_combining(a, PROP_COMBINING_A, true, COMBINE_LATEST);
        Rule* r = rule();
        premise(r, a, REL_IS, "x", 0.5);
        conclude(r, a, REL_IS, "x", 0.4, 2);
        conclude(r, a, REL_IS, "x", 0.9, 4);
        set_value(a, "x", 0.9);
        bool aborted = false;
        forward_chain(false, &aborted);
        EXPECT_TRUE(aborted);
        const std::string stop =
            msg(2030, int(r->label), (unsigned long long)(FORWARD_ROUNDS_MARGIN + 2));
        EXPECT_TRUE(has_line(stop)) << script.lines.back();
    }
}

// Counters do not wrap at 16 bits: 2 sweeps over 40,000 rules test 80,000.
TEST_F(EngineTest, CountersAreWide) {
    options.show_statistics = 1;
    options.forward_order = 1;
    Attribute* t = attribute(object("t"), "v");
    set_value(t, "yes");
    for (int i = 0; i < 40000; ++i) {
        Rule* r = rule();
        premise(r, t, REL_IS, "yes");
        // Every conclusion goes to an object of its own, so no rule feeds another. The first sweep
        // changes values, which calls for a second one that tests all the rules again. A 16-bit
        // counter would show 80,000 as 14,464.
        conclude(r, attribute(object(("x" + std::to_string(i)).c_str()), "v"), REL_IS, "yes");
    }
    EXPECT_TRUE(forward_chain(false));
    EXPECT_TRUE(has_line(msg(1074, 80000))) << all_lines();
    EXPECT_TRUE(has_line(msg(1081, 40000)));
}

TEST_F(EngineTest, TraceIndentationStartsAtZeroForEveryRun) {
    options.trace_inference = 1;
    Object* o = object("o");
    Attribute* x = attribute(o, "x");
    Attribute* p = attribute(o, "p");
    Rule* r = rule();
    premise(r, p, REL_IS, "a");
    conclude(r, x, REL_IS, "b");
    script.cancel_questions = true; // the run stops deep inside the search
    EXPECT_FALSE(backchain_command(x));
    script.cancel_questions = false;
    // Drops the cancelled run's lines so that the indexes below count from the start of the second
    // run.
    script.lines.clear();
    EXPECT_TRUE(backchain_command(x));
    ASSERT_FALSE(script.lines.empty());
    EXPECT_EQ(script.lines[0], msg(1092));
    EXPECT_EQ(script.lines[1], msg(1089, "o", "x"));
    // Each level of the search indents by four spaces: the goal at 0, the rule at 4, the attribute
    // its premise needs at 8. Depth left over from the cancelled run would shift all of these.
    EXPECT_EQ(script.lines[2], "    " + std::string(msg(1086, int(r->label))) + "'o' ");
    EXPECT_EQ(script.lines[3], "        " + std::string(msg(1089, "o", "p")));
    for (const auto& l : script.lines)
        EXPECT_NE(l.substr(0, 1), "\t");
}
