/*
 * Evaluates small expressions over an object o whose attribute n is 8 and whose attribute r has no
 * value. Most tests pass text through the eval helper, which parses it, runs it on a fresh stack
 * and turns the top entry or the failure into a string to compare. Messages the engine writes
 * arrive in script.lines, through the scripted consultation that the base SetUp installs. The last
 * two tests skip the helper and look at the candidates of a clause and the choices of a question.
 * Where a program is needed, a ServicesScope puts a runner in place until the test ends.
 */
#include <gtest/gtest.h>

#include "core/msg.h"
#include "engine/eval.h"
#include "engine/numeric.h"
#include "engine/questions.h"
#include "expr/keywords.h"
#include "expr/parser.h"
#include "fixture.h"
#include "model/expression.h"
#include "model/kb.h"
#include "model/options.h"
#include "model/words.h"
#include "platform/services.h"

class EvalTest : public EngineTest {
  protected:
    // The base SetUp has to run first: it creates the new knowledge base in which o and its
    // attributes are then made.
    void SetUp() override {
        EngineTest::SetUp();
        Object* o = object("o");
        r = attribute(o, "r"); // never has a value
        n = attribute(o, "n");
        set_value(n, "8");
    }
    // The top of the stack after evaluating the text ("?" for unknown,
    // "FAILED" when the evaluation stopped, "" for an empty stack).
    std::string eval(const char* text, bool no_external = false) {
        List* e = list_create();
        parse_expression(e, text);
        EvalStack stack;
        bool failed = false;
        evaluate_expression(&stack, e, nullptr, &failed, no_external, nullptr);
        // The stack is read only after the expression is released, so its entries must not depend
        // on the list.
        release_expression(e);
        // Entries left behind by a failure give a different string, so a case expecting "FAILED"
        // also checks that the stack was emptied.
        if (failed) return stack.empty() ? "FAILED" : "FAILED, stack not empty";
        if (stack.empty()) return "";
        // Tested before the word, so a range is reported as one whatever its word holds.
        if (stack.back().between) return "BETWEEN";
        return stack.back().word == unknown_word() ? "?" : word_text(stack.back().word);
    }
    Attribute* r = nullptr;
    Attribute* n = nullptr;
};

TEST_F(EvalTest, ArithmeticAndFunctions) {
    // An unknown operand makes a sum or a dividend unknown, but an unknown divisor stops the
    // evaluation just as 0 does. Results out of a double's range, such as 10 ^ 400, are unknown
    // too. Any(red, green) shows green because the helper sees only the top entry, the last one
    // pushed. Between takes exactly two arguments.
    const struct {
        const char* text;
        const char* result;
    } cases[] = {
        {"sqrt(16)", "4"},
        {"10 / 4", "2.5"},
        {"2 ^ 10", "1024"},
        {"-3 + 1", "-2"},
        {"0.5 + 0.25", "0.75"},
        {"<o | n> * 2", "16"},
        {"2 + <o | r>", "?"},
        {"<o | r> / 5", "?"},
        {"5 / <o | r>", "FAILED"},
        {"5 / 0", "FAILED"},
        {"sqrt(-1)", "?"},
        {"log(0)", "?"},
        {"exp(1000)", "?"},
        {"10 ^ 400", "?"},
        {"floor(2.7) + ceil(0.2)", "3"},
        {"abs(-3)", "3"},
        {"Any(red, green)", "green"},
        {"Between(1, 10)", "BETWEEN"},
        {"Between(1, 10, 20)", "?"},
        {"Between(1)", "?"},
        {"ObjectName(<o | n>)", "o"},
        {"AttributeName(<o | n>)", "o | n"},
        {"ObjectValue(o, n)", "8"},
        {"ObjectValue(o, r)", "?"},
        {"ObjectValue(nobody, r)", "?"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(eval(c.text), c.result) << c.text;
}

TEST_F(EvalTest, RandAndSrand) {
    EXPECT_EQ(eval("srand(12)"), "");
    const std::string a = eval("rand()");
    // Seeding with 12 again restarts the sequence, so the next rand() must repeat a.
    eval("srand(12)");
    EXPECT_EQ(eval("rand()"), a);
    const int v = std::stoi(a);
    EXPECT_GE(v, 0);
    EXPECT_LE(v, 32767);
    // An unknown seed leaves an unknown on the stack, while a good one leaves nothing.
    EXPECT_EQ(eval("srand(<o | r>)"), "?");
}

TEST_F(EvalTest, SetValueStoresACertainValue) {
    EXPECT_EQ(eval("SetValue(o, r, blue)"), "");
    EXPECT_EQ(values(r), "is blue (1.00)");
    script.lines.clear();
    // An attribute that does not exist still leaves the stack empty; only message 1150 tells the
    // two outcomes apart.
    EXPECT_EQ(eval("SetValue(o, nothing, blue)"), "");
    EXPECT_TRUE(has_line(msg(1150)));
}

TEST_F(EvalTest, RejectedBuiltinsRunAsExternalFunctions) {
    options.record_conclusions = 1;
    // The builtin takes no argument, so this call is rejected (1153) and then tried as an external
    // function, which nothing here runs (1151).
    EXPECT_EQ(eval("InferenceCount(1)"), "?");
    ASSERT_EQ(script.lines.size(), 2u);
    EXPECT_EQ(script.lines[0], msg(1153));
    EXPECT_EQ(script.lines[1], msg(1151, "InferenceCount"));
    script.lines.clear();
    kb.inference_count = 42;
    EXPECT_EQ(eval("InferenceCount()"), "42");
    EXPECT_TRUE(script.lines.empty());
}

TEST_F(EvalTest, ExternalFunctionsFailUntilGuestsExist) {
    options.record_conclusions = 1;
    EXPECT_EQ(eval("max(1, 2)"), "?");
    EXPECT_EQ(script.lines, std::vector<std::string>{msg(1151, "max")});
    script.lines.clear();
    EXPECT_EQ(eval("max(1, 2)", true), "?");
    EXPECT_TRUE(script.lines.empty()); // forbidden: no message
    options.record_conclusions = 0;
    EXPECT_EQ(eval("max(1, 2)"), "?");
    EXPECT_TRUE(script.lines.empty());
}

TEST_F(EvalTest, ExternalFunctionsGetTheirArgumentsInOrder) {
    // Static, so that the lambda can reach it without a capture.
    static std::vector<std::string> seen;
    const ExternalFunction runner = {.run = [](void*, const std::string& name, int count,
                                               const std::vector<std::string>& args,
                                               std::string* answer) {
        seen = args;
        *answer = name + std::to_string(count);
        return true;
    }};
    const ServicesScope scope(services_with(&Services::external_function, &runner));
    EXPECT_EQ(eval("f(1, two, 3)"), "f3");
    EXPECT_EQ(seen, (std::vector<std::string>{"1", "two", "3"}));
}

TEST_F(EvalTest, CandidatesOfAClause) {
    List* e = list_create();
    parse_expression(e, "<o | n>");
    Candidates c;
    candidate_values(&c, REL_IS, e, nullptr, nullptr);
    EXPECT_FALSE(c.computed); // the attribute's own values
    ASSERT_EQ(c.count, 1u);
    // The same pointer, not an equal value: the item is the attribute's own record.
    EXPECT_EQ(c.items[0], list_first(n->values)->data);
    release_candidates(&c);
    release_expression(e);

    e = list_create();
    parse_expression(e, "Between(1, 10)");
    candidate_values(&c, REL_IS, e, nullptr, nullptr);
    // A range gives three items: a marker without a word, then the upper bound 10, then the lower
    // bound 1.
    ASSERT_EQ(c.count, 3u);
    EXPECT_EQ(c.items[0]->word, nullptr);
    EXPECT_EQ(word_text(c.items[1]->word), "10");
    EXPECT_EQ(word_text(c.items[2]->word), "1");
    release_candidates(&c);
    release_expression(e);

    e = list_create();
    parse_expression(e, "5");
    candidate_values(&c, REL_GT, e, nullptr, nullptr);
    ASSERT_EQ(c.count, 1u);
    // The item of a plain 5 carries REL_EQ, not the REL_GT of the clause that asks.
    EXPECT_EQ(c.items[0]->relation, REL_EQ);
    EXPECT_GT(c.items[0]->certainty, 1.0);
    release_candidates(&c);
    release_expression(e);
}

// The choices come in the order the rules give them; a question sorts them.
TEST_F(EvalTest, ChoicesInDiscoveryOrderSortedForAQuestionAndNeverRunAProgram) {
    static int calls = 0;
    const ExternalFunction runner = {.run = [](void*, const std::string&, int,
                                               const std::vector<std::string>&,
                                               std::string* answer) {
        ++calls;
        *answer = "x";
        return true;
    }};
    const ServicesScope scope(services_with(&Services::external_function, &runner));
    Object* car = object("car");
    Attribute* colour = attribute(car, "colour");
    Attribute* price = attribute(car, "price");
    Rule* r0 = rule();
    // Red comes up under two relations, and both choices are kept because a choice is a relation
    // with its word.
    premise(r0, colour, REL_EQ, "red");
    Rule* r1 = rule();
    premise(r1, colour, REL_IS, "Any(teal, red, blue)");
    Rule* r2 = rule();
    // guest(1) would need a program, so it yields no choice and only pink is taken from this
    // premise.
    premise(r2, colour, REL_IS, "Any(guest(1), pink)");
    premise(r2, price, REL_GT, "5");
    const auto listed = [](const std::vector<Choice>& choices) {
        std::string text;
        for (const Choice& c : choices)
            text +=
                std::string(keyword_name(Relations, c.relation)) + " " + word_text(c.word) + ", ";
        return text;
    };
    std::vector<Choice> choices;
    choice_values(colour, &choices);
    EXPECT_EQ(listed(choices), "= red, is teal, is red, is blue, is pink, ");
    // The vector still holds the first list; the five choices expected below show that it is
    // replaced, not added to. Sorting goes by word, and the tie on red puts = before is.
    question_choices(colour, &choices);
    EXPECT_EQ(listed(choices), "is blue, is pink, = red, is red, is teal, ");
    EXPECT_EQ(calls, 0);
}
