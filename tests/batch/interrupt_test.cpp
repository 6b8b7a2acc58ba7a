// SIGINT is the Esc of the non-interactive mode: whatever the run is doing
// (loading, reading a file that is still being written, waiting for a FIFO
// to open, waiting for an answer on standard input) it stops at once with
// status 1 and says what was interrupted.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "../support/child_program.h"
#include "../support/run_program.h"
#include "../support/temp_tree.h"

namespace {

using namespace std::chrono_literals;

// The mode has no keys to press: its messages never name them.
bool names_keys(const std::string& text) {
    return text.find("F1-") != std::string::npos || text.find("F3-") != std::string::npos;
}

const std::string SAMPLES = std::string(WYNDRELL_SOURCE_DIR) + "/samples/";
const std::string FACTS = std::string(WYNDRELL_TEST_DATA) + "/batch/loan.fct";

TEST(Interrupt, WhileWaitingForAnAnswerOnStandardInput) {
    TempTree tree;
    Child c({"--batch", SAMPLES + "car.kb", "--goals", "--save-facts", tree.root + "never.fct"});
    // The first question is out, and the program waits for its answer.
    ASSERT_TRUE(c.wait_for(c.err, "or ? for unknown")) << c.err_text;
    std::this_thread::sleep_for(50ms);
    kill(c.pid, SIGINT);
    EXPECT_EQ(c.status(), 1) << "stopped at once, not at the next line of input";
    EXPECT_FALSE(names_keys(c.err_text)) << c.err_text;
    EXPECT_NE(c.err_text.find("wyndrell: --goals was interrupted (SIGINT), so the run stops."),
              std::string::npos)
        << c.err_text;
    EXPECT_NE(access((tree.root + "never.fct").c_str(), F_OK), 0);
}

TEST(Interrupt, WhileOpeningAFifoThatNobodyWrites) {
    TempTree tree;
    for (const char* action : {"--answers", "--facts"}) {
        SCOPED_TRACE(action);
        const std::string fifo = tree.root + (action + 2);
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        // The listing comes first: once it is out, the program goes on to open the FIFO.
        Child c({"--batch", SAMPLES + "car.kb", "--list", "goals", action, fifo, "--goals"});
        ASSERT_TRUE(c.wait_for(c.out, "Goals of the knowledge base")) << c.err_text;
        std::this_thread::sleep_for(100ms);
        kill(c.pid, SIGINT);
        EXPECT_EQ(c.status(), 1);
        EXPECT_NE(c.err_text.find(std::string("wyndrell: ") + action +
                                  " was interrupted (SIGINT), so the run stops."),
                  std::string::npos)
            << c.err_text;
    }
}

// A file still being written when SIGINT comes: its reading stops, and so
// does the run.
TEST(Interrupt, WhileReadingAFileStillBeingWritten) {
    TempTree tree;
    const std::string kb = SAMPLES + "loan.kb";
    struct Case {
        std::string fifo;
        std::vector<std::string> arguments;
        std::string contents, said;
    } cases[] = {
        {tree.root + "facts.fct",
         {"--batch", kb, "--facts", tree.root + "facts.fct", "--save-kb", tree.root + "never.kb"},
         file_bytes(FACTS),
         "wyndrell: --facts was interrupted (SIGINT), so the run stops."},
        {tree.root + "base.kb",
         {"--batch", tree.root + "base.kb", "--save-kb", tree.root + "never.kb"},
         file_bytes(kb),
         "wyndrell: Loading " + tree.root + "base.kb was interrupted (SIGINT), so the run stops."},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.fifo);
        ASSERT_EQ(mkfifo(k.fifo.c_str(), 0600), 0);
        Child c(k.arguments);
        // The program has installed its handler once it opens the file.
        const int w = open(k.fifo.c_str(), O_WRONLY);
        ASSERT_GE(w, 0);
        const size_t half = k.contents.size() / 2;
        ASSERT_EQ(write(w, k.contents.data(), half), ssize_t(half));
        kill(c.pid, SIGINT);
        std::this_thread::sleep_for(20ms);
        // The program may have stopped reading already.
        std::signal(SIGPIPE, SIG_IGN);
        (void)!write(w, k.contents.data() + half, k.contents.size() - half);
        close(w);
        EXPECT_EQ(c.status(), 1);
        EXPECT_NE(c.err_text.find(k.said), std::string::npos) << c.err_text;
        EXPECT_FALSE(names_keys(c.err_text)) << c.err_text;
        EXPECT_NE(access((tree.root + "never.kb").c_str(), F_OK), 0);
    }
}

} // namespace
