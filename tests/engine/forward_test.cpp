#include <gtest/gtest.h>

#include "core/msg.h"
#include "engine/forward.h"
#include "engine/goals.h"
#include "fixture.h"
#include "model/kb.h"
#include "model/options.h"
#include "model/uses.h"
#include "model/words.h"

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
    clear_members(kb.changed_attributes);
    mark_changed(a);
    EXPECT_TRUE(forward_chain(false));
    EXPECT_EQ(values(c), "is yes (0.80)");
}

TEST_F(EngineTest, ForwardWithoutPursuitFiresTheUnknownConclusions) {
    Object* o = object("o");
    Attribute* p = attribute(o, "p");
    Attribute* x = attribute(o, "x");
    Rule* r = rule();
    premise(r, p, REL_IS, "a");
    conclude(r, x, REL_IS, "unknown-branch", 1.0, 4);
    clear_members(kb.changed_attributes);
    mark_changed(p);
    EXPECT_TRUE(forward_chain(false));
    EXPECT_EQ(values(x), "is unknown-branch (1.00)");
    EXPECT_TRUE(script.asked.empty());
    // The command pursues: the premise attribute is asked.
    clear_values(x);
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
    Rule* counter = rule(5);
    premise(counter, c, REL_IS, "yes");
    conclude(counter, count, REL_IS, "InferenceCount()");
    set_value(a, "yes");
    EXPECT_TRUE(forward_chain(false));
    EXPECT_EQ(values(c), "is yes (1.00)");
    // Counted: three rules of the first sweep, then the first two of the second.
    EXPECT_EQ(values(count), "is 5 (1.00)");
}

TEST_F(EngineTest, InferenceCountByAttributeCountsAgendaAttributes) {
    Object* o = object("o");
    Attribute* a = attribute(o, "a");
    Attribute* n = attribute(o, "n");
    Rule* r = rule();
    premise(r, a, REL_IS, "yes");
    conclude(r, n, REL_IS, "InferenceCount()");
    set_value(a, "yes");
    clear_members(kb.changed_attributes);
    mark_changed(a);
    EXPECT_TRUE(forward_chain(false));
    EXPECT_EQ(values(n), "is 0 (1.00)");
}

// A value that keeps changing its certainty (cumulative combining fed back
// through two rules) must not hang forward chaining.
TEST_F(EngineTest, FlippingCertaintiesStopTheRun) {
    options.record_conclusions = 1;
    for (int order = 0; order < 2; ++order) {
        SCOPED_TRACE(order);
        options.forward_order = uint16_t(order);
        ASSERT_TRUE(kb_new());
        options.forward_order = uint16_t(order);
        options.record_conclusions = 1;
        script.lines.clear();
        Object* o = object("o");
        Attribute* a = attribute(o, "a");
        Attribute* b = attribute(o, "b");
        Rule* r1 = rule();
        premise(r1, a, REL_IS, "x");
        conclude(r1, b, REL_IS, "up", 1.0, 2);
        conclude(r1, a, REL_IS, "y", 1.0, 2);
        Rule* r2 = rule();
        premise(r2, a, REL_IS, "y");
        conclude(r2, a, REL_IS, "x", 1.0, 2);
        // Latest combining: certainties alternate between two values.
        property_set_combining(a, PROP_COMBINING_A, true, COMBINE_LATEST);
        property_set_combining(b, PROP_COMBINING_A, true, COMBINE_CUMULATIVE);
        set_value(a, "x", 0.5);
        // Every firing raises b a little: cumulative never quite settles
        // while the two rules keep feeding each other through a.
        Rule* r3 = rule();
        premise(r3, b, REL_IS, "up");
        conclude(r3, a, REL_IS, "x", 0.3, 2);
        conclude(r3, a, REL_IS, "y", 0.6, 2);
        bool aborted = false;
        forward_chain(false, &aborted);
        EXPECT_TRUE(aborted);
        bool said = false;
        for (const auto& l : script.lines)
            if (l.find(msg(2030, 0, 0u).substr(0, 20)) == 0) said = true;
        EXPECT_TRUE(said) << all_lines();
    }
}
