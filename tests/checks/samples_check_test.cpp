// --check on each sample gives the reviewed findings kept beside the tests,
// and the exit status says whether an error was among them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "../support/files.h"
#include "../support/run_program.h"
#include "../support/temp_tree.h"

namespace {

// WYNDRELL_UPDATE_GOLDEN=1 writes the expected output anew; read the diff
// before committing it.
void expect_golden(const std::string& path, const std::string& text) {
    if (std::getenv("WYNDRELL_UPDATE_GOLDEN")) std::ofstream(path, std::ios::binary) << text;
    EXPECT_EQ(text, file_bytes(path)) << path;
}

TEST(CheckSamples, EachSampleGivesItsReviewedFindings) {
    const std::string dir = test_temp_dir("check_samples");
    for (const char* name : {"animals", "car", "credit", "identify", "loan"}) {
        SCOPED_TRACE(name);
        const ProgramOutcome r = run_wyndrell(
            {"--batch", std::string(WYNDRELL_SOURCE_DIR) + "/samples/" + name + ".kb", "--check"},
            dir);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        expect_golden(std::string(WYNDRELL_TEST_DATA) + "/checks/" + name + ".check", r.out);
    }
}

} // namespace

namespace {

TEST(CheckSamples, AnErrorFailsTheActionAndEndsTheRun) {
    const std::string dir = test_temp_dir("check_samples");
    // The lamp of docs/file-format.md, whose first rule asks for the switch
    // to be on and not on.
    const ProgramOutcome r =
        run_wyndrell({"--batch", std::string(WYNDRELL_TEST_DATA) + "/checks/lamp_contradiction.kb",
                      "--check", "--list", "goals"},
                     dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "error: conflict: rule 1\n"
                     "    Premises of rule 1 joined by and can never hold together, so they never "
                     "make it true: correct the premise that is wrong.\n"
                     "\n"
                     "Errors: 1, warnings: 0, notes: 0.\n");
}

} // namespace
