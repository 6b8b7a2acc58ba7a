// The non-interactive mode as a user runs it: the program itself, its
// standard streams and its exit status.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <csignal>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../support/run_program.h"
#include "../support/temp_tree.h"

namespace {

using Outcome = ProgramOutcome;

std::string temp_dir() {
    return test_temp_dir("batch");
}

Outcome run(const std::vector<std::string>& arguments, const std::string& dir) {
    return run_wyndrell(arguments, dir);
}

const std::string SAMPLE = std::string(WYNDRELL_SOURCE_DIR) + "/samples/loan.kb";
const std::string FACTS = std::string(WYNDRELL_TEST_DATA) + "/batch/loan.fct";
const std::string DATA = std::string(WYNDRELL_TEST_DATA);

TEST(Batch, ReadsFactsAndSavesFactsAndTheKnowledgeBase) {
    const std::string dir = temp_dir();
    const Outcome r = run({"--batch", SAMPLE, "--facts", FACTS, "--option", "trace_inference=yes",
                           "--save-facts", dir + "out.fct", "--save-kb", dir + "out.kb"},
                          dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::string kb = file_bytes(dir + "out.kb"), facts = file_bytes(dir + "out.fct");
    EXPECT_NE(kb.find("Corvane Thessalmount knowledge base file"), std::string::npos);
    // Reading the fact file made its separator (line feed) the one for saving.
    EXPECT_EQ(kb.find('\r'), std::string::npos);
    EXPECT_NE(kb.find("\n601\n1\n"), std::string::npos); // the option set
    EXPECT_NE(kb.find("\n30000\n"), std::string::npos);  // the fact read
    EXPECT_NE(facts.find("Corvane Thessalmount fact file"), std::string::npos);
    EXPECT_NE(facts.find("\n9000\n"), std::string::npos);
    // The knowledge base saved reads back and saves the same again.
    const Outcome again = run({dir + "out.kb", "--save-kb", dir + "again.kb"}, dir);
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(file_bytes(dir + "again.kb"), kb);
}

TEST(Batch, ExitStatusesAndMessages) {
    const std::string dir = temp_dir();
    const struct {
        std::vector<std::string> arguments;
        int status;
        const char* err; // what standard error begins with ("" for nothing)
    } cases[] = {
        {{"--batch"}, 2, "wyndrell: Name a knowledge base"},
        {{"--batch", SAMPLE, "--bogus"}, 2, "wyndrell: Unknown option --bogus"},
        {{"--batch", SAMPLE, "--facts"}, 2, "wyndrell: The option --facts needs a value"},
        {{"--batch", SAMPLE, SAMPLE}, 2, "wyndrell: Only one knowledge base"},
        {{"--batch", SAMPLE, "--option", "no_such_option=1"},
         2,
         "wyndrell: no_such_option=1 is not"},
        {{"--batch", SAMPLE, "--option", "604=maybe"}, 2, "wyndrell: 604=maybe is not"},
        {{"--batch", SAMPLE, "--option", "604"}, 2, "wyndrell: 604 is not"},
        {{"--batch", dir + "missing.kb"}, 3, "wyndrell: The knowledge base"},
        {{"--batch", FACTS}, 3, "wyndrell: This file is not a knowledge-base file."},
        {{"--batch", DATA + "/kbfile/blank_separator.kb"},
         3,
         "wyndrell: This file is not a knowledge-base file."},
        {{"--batch", SAMPLE, "--facts", dir + "missing.fct"}, 3, "wyndrell: The file"},
        {{"--batch", SAMPLE, "--facts", SAMPLE}, 3, "wyndrell: This file is not a fact file."},
        {{"--batch", SAMPLE, "--save-kb", dir + "no/such/dir.kb"},
         4,
         "wyndrell: The knowledge base could not be saved."},
        {{"--batch", SAMPLE, "--save-facts", dir + "no/such/dir.fct"},
         4,
         "wyndrell: The fact file could not be written."},
        // Facts for attributes this knowledge base lacks are reported; the run goes on.
        {{"--batch", SAMPLE, "--facts", DATA + "/batch/stranger.fct", "--save-kb", dir + "s.kb"},
         0,
         "wyndrell: Some facts name objects"},
        // A damaged file loads with its warning.
        {{"--batch", DATA + "/kbfile/codes.kb"}, 0, "wyndrell: The file refers to records"},
        // The first failing action ends the run.
        {{"--batch", SAMPLE, "--option", "x=1", "--save-kb", dir + "never.kb"}, 2, "wyndrell: x=1"},
    };
    for (const auto& c : cases) {
        const Outcome r = run(c.arguments, dir);
        SCOPED_TRACE(c.arguments.back());
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
        EXPECT_EQ(r.out, "");
    }
    EXPECT_TRUE(file_bytes(dir + "s.kb").size() > 0);
    EXPECT_EQ(access((dir + "never.kb").c_str(), F_OK), -1);
}

// SIGINT is the mode's Esc: the work it stops ends the run with status 1.
TEST(Batch, AnInterruptStopsTheRun) {
    const std::string dir = temp_dir();
    const std::string fifo = dir + "facts.fct";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string program = std::string(WYNDRELL_BUILD_DIR) + "/wyndrell";
    const pid_t pid = fork();
    if (pid == 0) {
        const int e = open((dir + "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(e, 2);
        execl(program.c_str(), program.c_str(), "--batch", SAMPLE.c_str(), "--facts", fifo.c_str(),
              "--save-kb", (dir + "never.kb").c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // The program has installed its handler once it opens the fact file.
    const int w = open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(w, 0);
    kill(pid, SIGINT);
    const std::string facts = file_bytes(FACTS);
    ASSERT_EQ(write(w, facts.data(), facts.size()), ssize_t(facts.size()));
    close(w);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(file_bytes(dir + "stderr").find("wyndrell: Reading the fact file was stopped."),
              std::string::npos);
    EXPECT_EQ(access((dir + "never.kb").c_str(), F_OK), -1);
}

TEST(Batch, HelpAndVersion) {
    const std::string dir = temp_dir();
    const Outcome help = run({"--help"}, dir);
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    for (const char* option :
         {"-B, -b, --mono", "--no-mouse", "--batch", "--facts FILE", "--option NAME=VALUE",
          "--save-facts FILE", "--save-kb FILE", "--answers FILE", "--goal OBJECT|ATTRIBUTE",
          "--list KIND", "--help", "--version", "Exit status:"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    EXPECT_EQ(help.out.rfind("Usage: wyndrell", 0), 0u);
    // Every line fits 80 columns, and the help names no menu command.
    std::istringstream lines(help.out);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_LE(line.size(), 80u) << line;
        EXPECT_EQ(line.find(" does"), std::string::npos) << line;
    }
    const Outcome version = run({SAMPLE, "--version"}, dir);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("wyndrell ", 0), 0u);
}

} // namespace
