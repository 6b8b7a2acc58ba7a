// The --list action end to end: a knowledge base saved to a file, loaded by
// the program in the non-interactive mode, each report on standard output.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "fixture.h"
#include "kbfile/kb_file.h"
#include "platform/paths.h"
#include "reports/status_report.h"

namespace {

struct ProgramRun {
    int status;
    std::string out;
};

ProgramRun run_program(const std::string& arguments) {
    const std::string command =
        std::string("'" WYNDRELL_BUILD_DIR "/wyndrell' ") + arguments + " 2>/dev/null";
    ProgramRun run{-1, {}};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.out.append(buffer, n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The expected text as the program prints it: no markers, and the heading
// naming the file the program loaded.
std::string printed(const std::string& expected, const std::string& kb_path) {
    std::string out;
    bool line_start = true;
    for (char c : expected) {
        if (!(line_start && c == '@')) out += c;
        line_start = c == '\n';
    }
    for (size_t at; (at = out.find("/kb/zoo.kb")) != std::string::npos;)
        out.replace(at, 10, kb_path);
    return out;
}

TEST(ListAction, EachListingOfTheSavedZooIsPrintedWithoutMarkers) {
    fresh_kb("");
    Zoo zoo;
    build_zoo(&zoo);
    const std::string kb_path = scratch_dir() + "zoo.kb";
    const std::string unsaved = "The knowledge base has unsaved changes.";
    std::string report;
    ASSERT_TRUE(make_status_file(&report) == REPORT_WRITTEN &&
                file_bytes(report).find(unsaved) != std::string::npos);
    ASSERT_TRUE(kb_save(kb_path));
    // Saving leaves nothing unsaved, and the report says so.
    ASSERT_EQ(make_status_file(&report), REPORT_WRITTEN);
    EXPECT_EQ(file_bytes(report).find(unsaved), std::string::npos);
    const struct {
        const char* kind;
        const char* expected;
    } cases[] = {{"goals", "goals.txt"},
                 {"objects", "objects.txt"},
                 {"rules", "rules.txt"},
                 {"words", "words.txt"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const ProgramRun run = run_program("--batch '" + kb_path + "' --list " + c.kind);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(
            run.out,
            printed(file_bytes(std::string(WYNDRELL_TEST_DATA "/reports/") + c.expected), kb_path));
    }
    const ProgramRun status = run_program("--batch '" + kb_path + "' --list status");
    EXPECT_EQ(status.status, 0);
    EXPECT_EQ(status.out.rfind("Status of the knowledge base " + kb_path + "\n", 0), 0u);
    EXPECT_NE(status.out.find("\nRules:       3\n"), std::string::npos);
    EXPECT_NE(status.out.find("K of stack memory available\n"), std::string::npos);
}

TEST(ListAction, AnUnknownKindIsAUsageError) {
    fresh_kb("");
    const std::string kb_path = scratch_dir() + "empty.kb";
    ASSERT_TRUE(kb_save(kb_path));
    const ProgramRun run = run_program("--batch '" + kb_path + "' --list nonsense");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    // Kinds compare as names do, letter case ignored.
    EXPECT_EQ(run_program("--batch '" + kb_path + "' --list Rules").status, 0);
}

} // namespace
