// Guests that stay running: one process serves call after call on its
// channel, until the knowledge base is closed, it misbehaves or it says its
// result is the last; a nested call of the same program gets a process of
// its own.
#include <signal.h>

#include <sstream>
#include <thread>

#include "core/msg.h"
#include "core/search_path.h"
#include "engine/guest_run.h"
#include "expr/parser.h"
#include "guest_fixture.h"
#include "model/expression.h"
#include "model/inherit.h"
#include "model/kb.h"

namespace {

struct Served {
    int calls = 0;
    long pid = 0;
    std::string rest;
};

Served call_stayer(const std::vector<std::string>& arguments) {
    std::string result;
    GuestFailure failure;
    EXPECT_TRUE(run_guest("stayer", arguments, nullptr, &result, &failure)) << failure.reason;
    Served s;
    std::istringstream in(result);
    in >> s.calls >> s.pid;
    std::getline(in, s.rest);
    return s;
}

bool alive(long pid) {
    return kill(pid_t(pid), 0) == 0;
}

class StayingTest : public GuestTest {
  protected:
    void TearDown() override {
        guests_end_staying();
        GuestTest::TearDown();
    }
    // A new knowledge base, as the file commands make one.
    void close_kb() {
        kb_new();
        current_kb_path = guests_dir() + "garage.kb";
    }
};

TEST_F(StayingTest, OneProcessServesCallAfterCall) {
    const Served first = call_stayer({"a"});
    const Served second = call_stayer({"b", "c"});
    const Served third = call_stayer({});
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 2);
    EXPECT_EQ(third.calls, 3);
    EXPECT_EQ(second.pid, first.pid);
    EXPECT_EQ(third.pid, first.pid);
    EXPECT_EQ(second.rest, " b c") << "each call has its own arguments";
    EXPECT_EQ(third.rest, "");
    EXPECT_EQ(guests_staying_count(), 1);
}

TEST_F(StayingTest, ItEndsWithTheKnowledgeBaseAndWhenItMisbehaves) {
    const Served before = call_stayer({});
    close_kb();
    EXPECT_EQ(guests_staying_count(), 0);
    EXPECT_FALSE(alive(before.pid));
    const Served after = call_stayer({});
    EXPECT_EQ(after.calls, 1);
    EXPECT_NE(after.pid, before.pid);

    // A call in which it ends fails and says why; the next call starts it anew.
    std::string result;
    GuestFailure failure;
    EXPECT_FALSE(run_guest("stayer", {"exit"}, nullptr, &result, &failure));
    EXPECT_EQ(failure.reason, msg(2023, 3));
    EXPECT_EQ(guests_staying_count(), 0);
    EXPECT_EQ(call_stayer({}).calls, 1);

    // A result the guest makes its last ends it as an ordinary run ends.
    const Served last = call_stayer({"last"});
    EXPECT_EQ(last.calls, 2);
    EXPECT_EQ(guests_staying_count(), 0);
    EXPECT_FALSE(alive(last.pid));
    guests_end_staying();
}

TEST_F(StayingTest, ANestedCallOfTheSameProgramGetsAProcessOfItsOwn) {
    Attribute* inner = attribute(object("basket"), "inner");
    List* formula = list_create();
    ASSERT_TRUE(parse_expression(formula, "stayer(\"inner\")"));
    property_set_expression(inner, PROP_FORMULA, true, formula);
    const Served outer = call_stayer({"nested:basket|inner"});
    // The inner call's result became the attribute's value: its first
    // number is 1 (a fresh process), its process another.
    std::istringstream in(outer.rest);
    std::string argument, bracket;
    int inner_calls = 0;
    long inner_pid = 0;
    in >> argument >> bracket >> inner_calls >> inner_pid;
    EXPECT_EQ(bracket, "[0") << outer.rest;
    EXPECT_EQ(inner_calls, 1) << outer.rest;
    EXPECT_NE(inner_pid, outer.pid) << outer.rest;
    EXPECT_FALSE(alive(inner_pid)) << "the nested process ends after its call";
    EXPECT_EQ(call_stayer({}).pid, outer.pid);
}

TEST_F(StayingTest, TheExamplesStayInCAndPython) {
    for (const char* example : {"median", "pymedian"}) {
        SCOPED_TRACE(example);
        const struct {
            std::vector<std::string> arguments;
            std::string median;
        } cases[] = {
            {{"3", "1", "2"}, "2"},
            {{"4", "x", "1", "3", "2"}, "2.5"},
            {{"none"}, ""},
        };
        for (const auto& c : cases) {
            std::string result;
            GuestFailure failure;
            EXPECT_TRUE(run_guest(example, c.arguments, nullptr, &result, &failure))
                << failure.reason;
            EXPECT_EQ(result, c.median);
        }
        EXPECT_EQ(guests_staying_count(), 1);
        guests_end_staying();
        EXPECT_EQ(guests_staying_count(), 0);
    }
}

} // namespace
