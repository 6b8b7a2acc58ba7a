// The SDK's examples, in C and in Python, as the guide describes them: the
// function from an expression, the tool on a knowledge base.
#include "core/msg.h"
#include "engine/eval.h"
#include "expr/parser.h"
#include "guest_fixture.h"
#include "model/attributes.h"
#include "model/expression.h"
#include "model/values.h"
#include "model/words.h"

namespace {

std::string evaluate(const std::string& text) {
    List* e = list_create();
    EXPECT_TRUE(parse_expression(e, text)) << text;
    EvalStack stack;
    evaluate_expression(&stack, e, nullptr, nullptr, false, nullptr);
    release_expression(e);
    return stack.size() == 1 ? word_text(stack[0].word) : "?";
}

TEST_F(GuestTest, TheFunctionExamplesAverageTheirNumbers) {
    for (const char* name : {"average", "pyavg"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(evaluate(std::string(name) + "(3, 4, 8)"), "5");
        EXPECT_EQ(evaluate(std::string(name) + "(2.5, word, 3.5)"), "3");
        // No number: the result is empty, the value unknown.
        EXPECT_EQ(evaluate(std::string(name) + "(word)"), "");
    }
}

TEST_F(GuestTest, TheToolExamplesTakeACensusAndStoreIt) {
    build_garage();
    Attribute* objects = attribute(object("census"), "objects");
    Rule* r = rule(40);
    conclude(r, objects, REL_IS, "many");
    for (const char* name : {"census", "pycensus"}) {
        SCOPED_TRACE(name);
        script.lines.clear();
        std::string result;
        ASSERT_TRUE(run(name, {}, &result));
        EXPECT_EQ(result, "5");
        EXPECT_TRUE(has_line("Census: car has 2 attributes and 2 values")) << all_lines();
        EXPECT_TRUE(has_line("Census: census has 1 attributes and 0 values") ||
                    has_line("Census: census has 1 attributes and 1 values"))
            << all_lines();
        EXPECT_EQ(values(objects), "is 5 (1.00)");
        // The rules, as the listing writes them, through the rule services.
        EXPECT_NE(all_lines().find("Census: " + msg(1019, int(r->label), 40)), std::string::npos)
            << all_lines();
    }
    // Positions count from 1; none beyond the last.
    EXPECT_EQ(probe({"162", "163~n:0~b:8~n:8", "163~n:2~b:8~n:8", "163~n:1~b:9~n:9"}),
              "0 1 ; 1 0 1=[] ; 1 0 1=[] ; 0 " + std::to_string(r->number) + " 1=[" +
                  msg(1019, int(r->label), 40).substr(0, 8) + "]");
}

} // namespace
