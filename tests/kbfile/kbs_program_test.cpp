// The text language through the program: a file with errors is refused with
// exit status 3 and its errors on standard error; --save-kb converts either
// way by the suffix; the hand-written sample loads, consults and lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/run_program.h"
#include "../support/temp_tree.h"

namespace {

const std::string SAMPLES = std::string(WYNDRELL_SOURCE_DIR) + "/samples/";

TEST(KbsProgram, AFileWithErrorsIsRefusedWithItsErrorsOnStandardError) {
    TempTree tree;
    const std::string kbs = tree.file("bad.kbs", "object lamp\n"
                                                 "  attribute switch\n"
                                                 "rule 1\n"
                                                 "  IF lamp|swich is on\n"
                                                 "  THEN lamp|switch is \"stuck\n");
    const ProgramOutcome o = run_wyndrell({"--batch", kbs, "--goals"}, tree.root);
    EXPECT_EQ(o.status, 3);
    // Although --goals was asked for, nothing may reach standard output: the refusal comes before
    // any consulting.
    EXPECT_EQ(o.out, "");
    EXPECT_NE(o.err.find("The knowledge base was not loaded: it holds errors."), std::string::npos)
        << o.err;
    EXPECT_NE(o.err.find(kbs + ":5:23: rule 1: found a quote that is not closed on its line"),
              std::string::npos)
        << o.err;
    // Both errors, though the first stops nothing.
    EXPECT_NE(o.err.find(kbs + ":4:11: rule 1: found \"swich\""), std::string::npos) << o.err;
}

// Each direction is a separate run of the program, so only the file written carries anything over.
// Both results are compared byte for byte with the sample pair, so car.kb and car.kbs must be
// changed together.
TEST(KbsProgram, SaveKbConvertsEitherWayBySuffix) {
    TempTree tree;
    const std::string text = tree.root + "car.kbs", back = tree.root + "car.kb";
    ProgramOutcome o = run_wyndrell({"--batch", SAMPLES + "car.kb", "--save-kb", text}, tree.root);
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(file_bytes(text), file_bytes(SAMPLES + "car.kbs"));
    o = run_wyndrell({"--batch", text, "--save-kb", back}, tree.root);
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(file_bytes(back), file_bytes(SAMPLES + "car.kb"));
}

TEST(KbsProgram, TheHandWrittenSampleConsultsAndLists) {
    TempTree tree;
    const ProgramOutcome o =
        run_wyndrell({"--batch", SAMPLES + "plants.kbs", "--answers", SAMPLES + "plants.answers",
                      "--goals", "--list", "rules"},
                     tree.root);
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("fern problem:\nis overwatering  (certainty 0.76)\nis root rot  "
                         "(certainty 0.85)\n"),
              std::string::npos)
        << o.out;
    // The three blanks after the priority are part of the listing's layout, and the line end right
    // after them shows that nothing else follows on this line.
    EXPECT_NE(o.out.find("RULE 23   priority 30   \n"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("  ELSE\n      1.      plant advice is \"see the problem found\"  "
                         "(certainty 0.50)\n"),
              std::string::npos)
        << o.out;
}

} // namespace
