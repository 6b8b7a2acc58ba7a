// How? and Why not? on small bases: each case builds a base, runs a
// consultation with its answers and compares the explanation, line by line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/msg.h"
#include "engine/explain.h"
#include "engine/explain_record.h"
#include "engine/forward.h"
#include "engine/goals.h"
#include "engine/relation.h"
#include "expr/parser.h"
#include "fixture.h"
#include "kbfile/facts.h"
#include "model/inherit.h"
#include "model/kb.h"
#include "model/options.h"
#include "model/rules.h"
#include "model/value_sources.h"
#include "model/values.h"

#include "../support/temp_tree.h"

namespace {

// The using lines make the protected helpers of EngineTest public, because the lambdas in CASES
// are not members and reach them through a plain pointer.
class ExplainTest : public EngineTest {
  public:
    using EngineTest::answer;
    using EngineTest::attribute;
    using EngineTest::conclude;
    using EngineTest::object;
    using EngineTest::premise;
    using EngineTest::rule;
    using EngineTest::set_value;
    // The directory for files a case writes. A case appends the file name to it without adding a
    // separator.
    std::string scratch;
};

std::vector<std::string> lines_of(const ExplainNode& n) {
    std::vector<std::string> lines;
    explain_lines(n, &lines);
    return lines;
}

// Ends each line with a newline, so two explanations compare as one text and a missing, extra or
// misplaced line shows as a difference.
std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines)
        s += l + "\n";
    return s;
}

struct Case {
    const char* name;
    // Builds the base, consults it and gives the attribute to explain.
    Attribute* (*consult)(ExplainTest* t);
    // Needed where an attribute did get a value but the fate of its rules is the point;
    // explain_attribute would then explain the value instead.
    bool why_not; // Why not? even when the attribute has values
    std::vector<std::string> expected;
};

// Each case starts from an empty base, so "rule 1" in the expected lines is the first rule that
// case makes. Certainties are printed with two decimals, and the indentation shows how deep a line
// lies in the tree.
const Case CASES[] = {
    {"a value from two rules, combined by the value combining",
     [](ExplainTest* t) {
         Object* o = t->object("o");
         Attribute* q = t->attribute(o, "q");
         Attribute* x = t->attribute(o, "x");
         Rule* r1 = t->rule();
         t->premise(r1, q, REL_IS, "yes");
         // The premise holds with 0.90, the certainty of the answer, so this conclusion
         // contributes 0.90 * 0.8 = 0.72.
         t->conclude(r1, x, REL_IS, "good", 0.8);
         Rule* r2 = t->rule();
         t->premise(r2, q, REL_IS, "yes");
         // Contributes 0.90 * 0.5 = 0.45. Combining by highest leaves the 0.72 as it was, which is
         // why the expected line gives 0.72 both before and after. The answer about q is already
         // explained under rule 1, so here it is only referred to.
         t->conclude(r2, x, REL_IS, "good", 0.5);
         // Scripted before the consultation starts, since a question without an entry is answered
         // Unknown.
         t->answer("o|q", "yes", 0.9);
         backchain_command(x);
         return x;
     },
     false,
     {"How o x got its values:", "  o x is good  (certainty 0.72)",
      "    combined by highest from 2 contributions:",
      "      rule 1 fired its THEN list with certainty 0.90 and gave 0.72",
      "        premise o q is yes: true (certainty 0.90)", "          o q is yes  (certainty 0.90)",
      "            the answer to the question \"What is the value of o q?\", certainty 0.90",
      "      rule 2 fired its THEN list with certainty 0.90 and gave 0.45 (joined by highest to "
      "0.72 before, 0.72 after)",
      "        premise o q is yes: true (certainty 0.90)", "          o q is yes  (certainty 0.90)",
      "            (explained above)"}},
    {"a value from a formula, down to the answers it rests on",
     [](ExplainTest* t) {
         Object* o = t->object("o");
         t->attribute(o, "a");
         t->attribute(o, "b");
         Attribute* total = t->attribute(o, "total");
         List* f = list_create();
         // a and b are made before this, as the formula refers to them by name.
         EXPECT_TRUE(parse_expression(f, "<o | a> + <o | b>"));
         property_set_expression(total, PROP_FORMULA, true, f);
         t->answer("o|a", "3");
         t->answer("o|b", "4");
         // The formula needs a and b, so both are asked: 3 + 4 gives the 7 expected below.
         backchain_command(total);
         return total;
     },
     false,
     {"How o total got its values:", "  o total is 7  (certainty 1.00)",
      "    computed by the formula <o | a> + <o | b>, certainty 1.00",
      "      o a is 3  (certainty 1.00)",
      "        the answer to the question \"What is the value of o a?\", certainty 1.00",
      "      o b is 4  (certainty 1.00)",
      "        the answer to the question \"What is the value of o b?\", certainty 1.00"}},
    {"a value read from a fact file",
     [](ExplainTest* t) {
         Object* o = t->object("o");
         Attribute* x = t->attribute(o, "x");
         t->set_value(x, "red", 0.7);
         const std::string path = t->scratch + "o.fct";
         EXPECT_TRUE(facts_save(path));
         // Without this the value set by hand would still be there, and its source would not be
         // the file alone.
         clear_values(x);
         EXPECT_TRUE(facts_load(path));
         return x;
     },
     false,
     {"How o x got its values:", "  o x is red  (certainty 0.70)",
      "    read from the fact file {scratch}o.fct, certainty 0.70"}},
    {"an unknown premise, because the user answered Unknown",
     [](ExplainTest* t) {
         Object* o = t->object("o");
         Attribute* q = t->attribute(o, "q");
         Attribute* x = t->attribute(o, "x");
         Rule* r = t->rule();
         t->premise(r, q, REL_IS, "yes");
         t->conclude(r, x, REL_IS, "good");
         // No answer is scripted for q, so the question comes back Unknown and the premise with
         // it. The rule has only a THEN list, so x stays empty and explain_attribute gives the Why
         // not? form.
         backchain_command(x);
         return x;
     },
     false,
     {"Why o x has no value:",
      "  unknown: it was sought as a goal, and a goal is found by rules, its formula or its "
      "parent only, never asked",
      "  rule 1 was tested and was unknown", "    premise o q is yes: unknown (certainty 1.00)",
      "      unknown because the user answered Unknown"}},
    {"a rule never tried, because stop when known holds",
     [](ExplainTest* t) {
         Object* o = t->object("o");
         Attribute* x = t->attribute(o, "x");
         // Backward chaining may now end as soon as x has a value.
         property_set_flag(x, PROP_STOP_WHEN_KNOWN, true, true);
         // Priority 80 puts this rule before the one with 50. It has no premises, so it is true at
         // once and gives x its value, and the second rule is left untried.
         Rule* first = t->rule(80);
         t->conclude(first, x, REL_IS, "first");
         Rule* second = t->rule(50);
         t->conclude(second, x, REL_IS, "second");
         backchain_command(x);
         return x;
     },
     true,
     {"The rules that could conclude o x, and how each fared:", "  rule 1 was tested and was true",
      "    it fired its THEN list",
      "  rule 2 was never tried: rule 1 gave it a value first, and stop when known holds for it"}},
    {"a false rule firing its ELSE list",
     [](ExplainTest* t) {
         Object* o = t->object("o");
         Attribute* q = t->attribute(o, "q");
         Attribute* x = t->attribute(o, "x");
         Rule* r = t->rule();
         t->premise(r, q, REL_IS, "yes");
         t->conclude(r, x, REL_IS, "good");
         // Goes to the ELSE list; the conclusion above it went to the THEN list by default.
         t->conclude(r, x, REL_IS, "bad", 0.9, CLAUSES_CONCLUSIONS_B);
         // "no" makes the premise false with certainty 1.00, so the ELSE list fires and gives 1.00
         // * 0.9 = 0.90.
         t->answer("o|q", "no");
         backchain_command(x);
         return x;
     },
     false,
     {"How o x got its values:", "  o x is bad  (certainty 0.90)",
      "    rule 1 fired its ELSE list with certainty 1.00 and gave 0.90",
      "      premise o q is yes: false (certainty 1.00)", "        o q is no  (certainty 1.00)",
      "          the answer to the question \"What is the value of o q?\", certainty 1.00"}},
    {"forward chaining without pursuit leaves a premise unknown",
     [](ExplainTest* t) {
         Object* o = t->object("o");
         Attribute* p = t->attribute(o, "p");
         Attribute* q = t->attribute(o, "q");
         Attribute* x = t->attribute(o, "x");
         Rule* r = t->rule();
         t->premise(r, p, REL_IS, "yes");
         t->premise(r, q, REL_IS, "yes");
         t->conclude(r, x, REL_IS, "good");
         // Only p is known. The rule is unknown because of q alone, so the expected lines name
         // just that premise, with the "and" that joins it to the first.
         t->set_value(p, "yes");
         // The false turns pursuit off: q is neither sought nor asked, only tested against what is
         // known.
         forward_chain(false, nullptr);
         return x;
     },
     false,
     {"Why o x has no value:", "  rule 1 was tested and was unknown",
      "    premise and o q is yes: unknown (certainty 1.00)",
      "      unknown: premises were only tested against what was known (forward chaining "
      "without pursuit)"}},
};

// Works on its own copy of the line and replaces the first mark only; a line without a mark comes
// back unchanged.
std::string substituted(std::string line, const std::string& scratch) {
    const std::string mark = "{scratch}";
    if (size_t at = line.find(mark); at != std::string::npos)
        line.replace(at, mark.size(), scratch);
    return line;
}

} // namespace

TEST_F(ExplainTest, HowAndWhyNotGiveTheTreeOfEachCase) {
    const std::string scratch = test_temp_dir("explain");
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(kb_new());
        // Forward chaining after the goals would try rules again and could change what there is to
        // explain.
        options.chain_forward_after_goals = 0;
        // Answers of an earlier case must not leak: the "yes" for o|q in the first case would
        // answer the question that a later case needs left Unknown. Assigning to the member keeps
        // its address, which the installed services hold as their context.
        script = Script{};
        this->scratch = scratch;
        Attribute* a = c.consult(this);
        ASSERT_NE(a, nullptr);
        std::vector<std::string> expected;
        for (const std::string& line : c.expected)
            expected.push_back(substituted(line, scratch));
        const ExplainNode n = c.why_not ? explain_why_not(a) : explain_attribute(a);
        EXPECT_EQ(joined(expected), joined(lines_of(n)));
    }
}

// A value's contributions go with it: a value dropped and stored again is
// explained by its new source only; Clear all and a new knowledge base
// start the record afresh.
TEST_F(ExplainTest, RecordForgetsWhatIsGone) {
    Object* o = object("o");
    Attribute* x = attribute(o, "x");
    {
        // Values stored inside this block are recorded as coming from a guest program; the ones
        // stored after it are not.
        ValueSourceScope source({SOURCE_GUEST, nullptr, nullptr, 0});
        set_value(x, "red", 0.5);
        // The same word again joins the value already there instead of adding a second: the
        // highest of 0.50 and 0.70 is 0.70, from two contributions.
        set_value(x, "red", 0.7);
    }
    EXPECT_EQ(joined(lines_of(explain_how(x))),
              "How o x got its values:\n  o x is red  (certainty 0.70)\n"
              "    combined by highest from 2 contributions:\n"
              "      added by a guest program, certainty 0.50\n"
              "      added by a guest program, certainty 0.70 (joined by highest to 0.50 before, "
              "0.70 after)\n");
    // Drops the value together with its two guest contributions, so the next explanation must not
    // mention them.
    clear_values(x);
    set_value(x, "red");
    const std::string kept =
        "How o x got its values:\n  o x is red  (certainty 1.00)\n    " + msg(2112) + "\n";
    EXPECT_EQ(joined(lines_of(explain_how(x))), kept);

    Rule* r = rule();
    conclude(r, x, REL_IS, "blue");
    // Keeps red in place while the goal is sought, so the rule's blue is added beside it.
    options.clear_before_goals = 0;
    // Turned off so that the rule is tried although x already has a value.
    property_set_flag(x, PROP_CHECK_KNOWN_FIRST, true, false);
    backchain_command(x);
    EXPECT_NE(joined(lines_of(explain_how(x))).find("rule 1 fired its THEN list"),
              std::string::npos);
    clear_all_values();
    set_value(x, "red");
    EXPECT_EQ(joined(lines_of(explain_how(x))), kept);
    // The backward chaining had recorded a test of rule 1; clearing all values has to drop that as
    // well, not only the contributions.
    EXPECT_TRUE(explain_record->tests.empty());
    ASSERT_TRUE(kb_new());
    EXPECT_TRUE(explain_record->contributions.empty());
}

TEST_F(ExplainTest, RecordingOffKeepsNothingAndSaysSo) {
    Object* o = object("o");
    Attribute* x = attribute(o, "x");
    Rule* r = rule();
    conclude(r, x, REL_IS, "good");
    // Turning recording off removes the record itself, so explain_how has to work with a null
    // explain_record.
    explain_recording_set(false);
    // The rule still fires; only the account of it is not kept.
    backchain_command(x);
    EXPECT_EQ(explain_record, nullptr);
    EXPECT_EQ(joined(lines_of(explain_how(x))), "How o x got its values:\n  " + msg(2137) + "\n");
    // Starts a record again. The rule has no premises, so the explanation of the next run has
    // three lines: the heading, the value and the rule that fired.
    explain_recording_set(true);
    backchain_command(x);
    EXPECT_EQ(lines_of(explain_how(x)).size(), 3u);
}

// A full record takes no more and says so; what it holds still explains.
TEST_F(ExplainTest, AFullRecordStopsRecordingAndSaysSo) {
    Object* o = object("o");
    std::vector<Attribute*> chain;
    for (int i = 0; i < 20; ++i)
        chain.push_back(attribute(o, ("a" + std::to_string(i)).c_str()));
    // Rule i concludes a(i) from a(i-1), so seeking a19 goes back through 19 rules to a0, the one
    // attribute that is asked.
    for (int i = 1; i < 20; ++i) {
        Rule* r = rule();
        premise(r, chain[size_t(i - 1)], REL_IS, "yes");
        conclude(r, chain[size_t(i)], REL_IS, "yes");
    }
    answer("o|a0", "yes");
    // Lowered before the run: 19 rules cannot fit in 10 entries, so the record fills partway.
    explain_record->limit = 10;
    ASSERT_TRUE(backchain_command(chain.back()));
    EXPECT_TRUE(explain_record->full);
    EXPECT_LE(explain_record->tests.size(), 10u);
    EXPECT_LE(explain_record->premises.size(), 10u);
    EXPECT_LE(explain_record->contributions.size(), 10u);
    // The start, a middle link and the end of the chain: wherever recording stopped, the notice
    // comes right under the heading.
    for (Attribute* a : {chain.front(), chain[5], chain.back()}) {
        const std::vector<std::string> lines = lines_of(explain_attribute(a));
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[1], "  " + msg(2114));
    }
    // A full record limits the explanation, not the consultation: the conclusion still reaches the
    // end of the chain.
    EXPECT_EQ(values(chain.back()), "is yes (1.00)");
    explain_record->limit = RECORD_LOG_MAX;
    // Clearing the values empties the record, which also takes back the full mark.
    clear_all_values();
    EXPECT_FALSE(explain_record->full);
}
