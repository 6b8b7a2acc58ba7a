// --explain in the non-interactive mode, on the samples: How? down to the
// answers, Why not? for what has no value, and --recording.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_program.h"
#include "temp_tree.h"

namespace {

const std::string SAMPLES = std::string(WYNDRELL_SOURCE_DIR) + "/samples/";

// Cuts off what the program prints before the explanation, such as the report on the goals. When
// the heading is missing the result is empty, so the comparison fails instead of reading past the
// text.
std::string tail_from(const std::string& out, const std::string& first) {
    const size_t at = out.find(first);
    return at == std::string::npos ? "" : out.substr(at);
}

// Each line gets a line end, the last one too, to match the program's output to its final
// character.
std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines)
        s += l + "\n";
    return s;
}

} // namespace

// The car's fault: one value from a rule's ELSE list, one combined from two
// rules; the fuel smell was answered Unknown and no rule concludes it.
TEST(BatchExplain, CarSampleHowAndWhyNot) {
    TempTree tree;
    // Each --explain asks for one attribute, and the explanations come in the order of the
    // arguments. They follow --goals because a value can be explained only after it has been
    // sought.
    ProgramOutcome o =
        run_wyndrell({"--batch", SAMPLES + "car.kb", "--answers", SAMPLES + "car.answers",
                      "--goals", "--explain", "car|fault", "--explain", "car|fuel smell"},
                     tree.root);
    ASSERT_EQ(o.status, 0) << o.err;
    // The engine's value is traced to its answer once; where rule 1 uses it again, "(explained
    // above)" stands in its place. Joined by highest, rule 2's 0.50 leaves the 0.63 of rule 1 as
    // it is.
    const std::vector<std::string> expected = {
        "How car fault got its values:",
        "  car fault is not no fuel  (certainty 0.64)",
        "    rule 3 fired its ELSE list with certainty 0.80 and gave 0.64",
        "      premise car engine cranks is yes: false (certainty 0.80)",
        "        car engine cranks is no  (certainty 0.80)",
        "          the answer to the question \"Does the engine turn over when you turn the "
        "key?\", certainty 0.80",
        "  car fault is flat battery  (certainty 0.63)",
        "    combined by highest from 2 contributions:",
        "      rule 1 fired its THEN list with certainty 0.70 and gave 0.63",
        "        premise car engine cranks is no: true (certainty 0.80)",
        "          car engine cranks is no  (certainty 0.80)",
        "            (explained above)",
        "        premise and car lights is dim: true (certainty 0.60)",
        "          car lights is dim  (certainty 0.60)",
        "            the answer to the question \"How bright are the headlights?\", certainty 0.60",
        "      rule 2 fired its THEN list with certainty 1.00 and gave 0.50 (joined by highest to "
        "0.63 before, 0.63 after)",
        "        premise car radio is silent: true (certainty 1.00)",
        "          car radio is silent  (certainty 1.00)",
        "            the answer to the question \"Does the radio play?\", certainty 1.00",
        "Why car fuel smell has no value:",
        "  unknown because the user answered Unknown",
        "  No rule concludes it."};
    // The whole rest of the output is compared, so an additional line after the last explanation
    // fails the test as well.
    EXPECT_EQ(tail_from(o.out, "How car fault"), joined(expected));
}

// A class rule bound to each instance names the instance it was bound to,
// and a value inherited from the class says so.
TEST(BatchExplain, IdentifySampleNamesTheInstances) {
    TempTree tree;
    ProgramOutcome o =
        run_wyndrell({"--batch", SAMPLES + "identify.kb", "--answers", SAMPLES + "identify.answers",
                      "--goals", "--explain", "specimen A|identity"},
                     tree.root);
    ASSERT_EQ(o.status, 0) << o.err;
    const std::string how = tail_from(o.out, "How specimen A identity");
    // The leading blanks are part of the text sought, so the depth at which the line is nested is
    // checked too.
    EXPECT_NE(how.find("    rule 3 for 'specimen A' fired its THEN list"), std::string::npos)
        << how;
    EXPECT_NE(how.find("          inherited from animal legs, certainty 1.00"), std::string::npos)
        << how;
}

TEST(BatchExplain, RecordingAndBadNames) {
    TempTree tree;
    // The arguments that every row shares; the actions of the row are added behind them.
    const std::vector<std::string> consult = {"--batch", SAMPLES + "car.kb", "--answers",
                                              SAMPLES + "car.answers"};
    // The actions are carried out in the order given. A later --recording overrides an earlier
    // one, so "no" followed by "yes" records. In the last row --goals is missing: nothing was
    // sought, and the explanation says that rule 1 was never tried. A wrong value for --recording
    // or an unknown attribute ends the program with status 2.
    struct Row {
        std::vector<std::string> actions;
        int status;
        const char* out; // a line standard output holds
        const char* err; // a text standard error holds
    } rows[] = {
        {{"--recording", "no", "--goals", "--explain", "car|fault"},
         0,
         "  Explanations are not being recorded, so none can be given.",
         ""},
        {{"--recording", "no", "--recording", "yes", "--goals", "--explain", "car|fault"},
         0,
         "    rule 3 fired its ELSE list with certainty 0.80 and gave 0.64",
         ""},
        {{"--recording", "maybe", "--goals"}, 2, "", "--recording takes yes or no"},
        {{"--goals", "--explain", "car|colour"}, 2, "", "No attribute is named car|colour."},
        {{"--explain", "car|fault"},
         0,
         "  rule 1 was never tried: nothing sought this attribute",
         ""},
    };
    for (const Row& r : rows) {
        // A fresh copy for each row keeps the actions of one row from piling up in the next.
        std::vector<std::string> args = consult;
        args.insert(args.end(), r.actions.begin(), r.actions.end());
        SCOPED_TRACE(args.back());
        ProgramOutcome o = run_wyndrell(args, tree.root);
        EXPECT_EQ(o.status, r.status) << o.err;
        // These are searches for a part of the text, unlike the full comparison in the first test,
        // since the rows differ in a single telling line.
        EXPECT_NE(o.out.find(r.out), std::string::npos) << o.out;
        EXPECT_NE(o.err.find(r.err), std::string::npos) << o.err;
    }
}
