/*
 * Checks the keyword tables from name to code and back, the combining methods, and the setting of
 * options from text. Lookups ignore case, and each table has its own fallback for a name it does
 * not hold. The keyword tests need no fixture, while the option test changes shared options and so
 * runs on KbTest.
 */
#include <gtest/gtest.h>

#include <string>

#include "../model/kb_fixture.h"
#include "expr/keywords.h"
#include "expr/option_words.h"
#include "model/options.h"

// Fallbacks differ by table: "maybe" as a truth value gives 2, "%" as an operator gives -1, and
// "rule" as a yes or no gives 0. Callers cannot treat -1 as the general sign of a miss.
TEST(Keywords, LookupsBothWaysWithEachTablesDefaults) {
    struct Case {
        const KeywordTable* table;
        const char* name;
        int code;
    } by_name[] = {
        {&Relations, "ISNOT", 7},
        {&Relations, "Is Not", 7},
        {&Relations, "\xB2", 4},
        {&Relations, "\xB3", 3},
        {&Relations, "\xAD", 5},
        {&Relations, "like", 6},
        {&Relations, "run", 10},
        {&ArithOps, "-", 1},
        {&ArithOps, "%", -1},
        {&Connectives, "OR", 1},
        {&Connectives, "yes", 0},
        {&YesNo, "Yes", 1},
        {&YesNo, "rule", 0},
        {&TruthValues, "maybe", 2},
        {&ForwardOrder, "Rule", 1},
        {&InheritLocal, "local", 1},
        {&MathFunctions, "log10", 10},
        {&MathFunctions, "max", -1},
        {&CombiningMethods, "product", 5},
    };
    for (const Case& c : by_name)
        EXPECT_EQ(lookup_keyword(*c.table, c.name), c.code) << c.name;
    // Printing also falls back instead of failing: relation 11 prints as "is" and truth value -1
    // as "unknown".
    struct Printed {
        const KeywordTable* table;
        int code;
        const char* name;
    } by_code[] = {
        {&Relations, 4, "<="},
        {&Relations, 3, ">="},
        {&Relations, 5, "<>"},
        {&Relations, 11, "is"},
        {&ArithOps, 4, "-"},
        {&ArithOps, 9, "+"},
        {&Connectives, 2, "and"},
        {&YesNo, 7, "no"},
        {&TruthValues, -1, "unknown"},
        {&ForwardOrder, 3, "attribute"},
        {&InheritLocal, 5, "inherited"},
    };
    for (const Printed& p : by_code)
        EXPECT_STREQ(keyword_name(*p.table, p.code), p.name) << p.code;
}

TEST(Keywords, CombiningMethodsReadAsAMethodAndALocalFlag) {
    struct Case {
        const char* name;
        uint16_t method;
        bool local;
    } cases[] = {{"latest", 0, true},
                 {"Cumulative", 4, true},
                 {"inherited", 1, false},
                 {"sideways", 1, false}};
    for (const Case& c : cases) {
        // Both outputs start with wrong values, 99 and the opposite flag, so a lookup that leaves
        // either unwritten is caught.
        uint16_t m = 99;
        bool local = !c.local;
        lookup_combining(c.name, &m, &local);
        EXPECT_EQ(m, c.method) << c.name;
        EXPECT_EQ(local, c.local) << c.name;
    }
    // The method number matters only when the flag is local; otherwise the name is "inherited". An
    // out-of-range 9 prints as "latest".
    EXPECT_STREQ(combining_name(3, true), "average");
    EXPECT_STREQ(combining_name(3, false), "inherited");
    EXPECT_STREQ(combining_name(9, true), "latest");
    EXPECT_TRUE(relation_valid_for_premise("is not"));
    // SHOW is accepted as a relation but not in a premise.
    EXPECT_FALSE(relation_valid_for_premise("SHOW"));
    EXPECT_TRUE(relation_valid("SHOW"));
    EXPECT_FALSE(relation_valid("resembles"));
}

class OptionWords : public KbTest {};

// The rows share one set of options and run in order, so the checks at the end see the last
// accepted value of each. For 606 that is "rule", because the later "2" is refused and must leave
// the setting alone. Reordering the rows can change what those checks expect.
TEST_F(OptionWords, SetByNameOrTagFromTheWordsTheOptionsTake) {
    struct Case {
        const char* option;
        const char* value;
        bool ok;
    } cases[] = {
        {"record_conclusions", "no", true},
        {"604", "yes", true},
        {"604", "maybe", false},
        // As the status report shows the order ("by attribute").
        {"forward_order", "by attribute", true},
        {"606", "by", false},
        {"606", "By Rule", true},
        {"606", "rule", true},
        {"forward_order", "2", false},
        {"610", "0.05", true},
        {"610", "", false},
        {"610", "-1", false},
        {"610", "x", false},
        {"611", "product", true},
        {"612", "inherited", false},
        {"616", "2", true},
        {"999", "yes", false},
        {"no_such_option", "yes", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(option_set_from_text(c.option, c.value), c.ok) << c.option << "=" << c.value;
    EXPECT_EQ(options.record_conclusions, 1);
    EXPECT_EQ(option_value_text(604), "yes");
    EXPECT_EQ(option_value_text(606), "rule");
    // The text read back need not match the text given: "0.05" returns with four decimals and "2"
    // for 616 returns as "lowest". An unknown tag gives an empty string.
    EXPECT_EQ(option_value_text(610), "0.0500");
    EXPECT_EQ(option_value_text(611), "product");
    EXPECT_EQ(option_value_text(616), "lowest");
    EXPECT_EQ(option_value_text(1), "");
}
