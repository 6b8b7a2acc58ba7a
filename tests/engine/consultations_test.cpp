// The sample consultations end to end: a consultation through the
// non-interactive mode with its answers file ends with exactly its expected
// facts, from the knowledge base's text and from the .kb made of it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kbfile/facts.h"
#include "kbfile/kb_file.h"
#include "model/kb.h"
#include "run_program.h"
#include "temp_tree.h"

namespace {

const std::string SAMPLES = std::string(WYNDRELL_SOURCE_DIR) + "/samples/";

// The samples that come with an answers file and the facts it gives.
const char* const CONSULTATION_NAMES[] = {"identify", "car", "credit", "plants", nullptr};

bool updating() {
    const char* update = std::getenv("WYNDRELL_UPDATE_SAMPLES");
    return update && *update;
}

TEST(Consultations, AnswersGiveTheExpectedFacts) {
    TempTree tree;
    const std::string& dir = tree.root;
    for (const char* const* name = CONSULTATION_NAMES; *name; ++name) {
        SCOPED_TRACE(*name);
        const std::string base = SAMPLES + *name;
        for (const char* suffix : {".kb", ".kbs"}) {
            SCOPED_TRACE(suffix);
            const std::string facts =
                updating() && suffix[3] == 0 ? base + ".fct" : dir + *name + ".fct";
            ProgramOutcome o = run_wyndrell({"--batch", base + suffix, "--answers",
                                             base + ".answers", "--goals", "--save-facts", facts},
                                            dir);
            EXPECT_EQ(o.status, 0) << o.err;
            EXPECT_EQ(o.err, ""); // every question was answered from the file
            EXPECT_EQ(file_bytes(base + ".fct"), file_bytes(facts)) << o.out;
        }
    }
}

// The worked example of the certainty arithmetic, in the car: premises
// answered with 0.8 and 0.6 average to 0.7, the conclusion of 0.9 stores
// 0.63, and the weaker rule's 0.5 for the same value leaves it at 0.63.
TEST(Consultations, WorkedExampleOfCertainties) {
    TempTree tree;
    const std::string& dir = tree.root;
    ProgramOutcome o =
        run_wyndrell({"--batch", SAMPLES + "car.kb", "--answers", SAMPLES + "car.answers", "--goal",
                      "car|fault", "--save-facts", dir + "car.fct"},
                     dir);
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_NE(file_bytes(dir + "car.fct").find("fault\r\n504\r\nflat battery\r\n505\r\n0.63\r\n"),
              std::string::npos);
    size_t logged = 0;
    for (size_t at = 0; (at = o.out.find("car fault is flat battery", at)) != std::string::npos;
         ++at)
        ++logged;
    EXPECT_EQ(logged, 1u) << o.out; // the 0.5 conclusion changed nothing, so it is not logged
    EXPECT_NE(o.out.find("car fault is flat battery  (certainty 0.63)"), std::string::npos)
        << o.out;
}

} // namespace
