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

// The program with its three standard streams on pipes held by the test.
struct Child {
    pid_t pid = -1;
    int in = -1, out = -1, err = -1;
    std::string out_text, err_text;

    explicit Child(const std::vector<std::string>& arguments) {
        int i[2], o[2], e[2];
        if (pipe(i) != 0 || pipe(o) != 0 || pipe(e) != 0) return;
        const std::string program = std::string(WYNDRELL_BUILD_DIR) + "/wyndrell";
        pid = fork();
        if (pid == 0) {
            dup2(i[0], 0);
            dup2(o[1], 1);
            dup2(e[1], 2);
            for (int fd : {i[0], i[1], o[0], o[1], e[0], e[1]})
                close(fd);
            exec_program(program, arguments);
        }
        close(i[0]);
        close(o[1]);
        close(e[1]);
        in = i[1];
        out = o[0];
        err = e[0];
    }
    ~Child() {
        if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        for (int fd : {in, out, err})
            if (fd >= 0) close(fd);
    }

    // Reads both streams for up to `limit`, until `marker` has come on the
    // stream `fd` (or the streams end).
    bool wait_for(int fd, const std::string& marker, std::chrono::milliseconds limit = 5000ms) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if ((fd == out ? out_text : err_text).find(marker) != std::string::npos) return true;
            pollfd p[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
            if (poll(p, 2, 50) <= 0) continue;
            bool open = false;
            for (const pollfd& q : p) {
                if (!(q.revents & (POLLIN | POLLHUP))) continue;
                char buffer[4096];
                const ssize_t n = read(q.fd, buffer, sizeof buffer);
                if (n > 0) (q.fd == out ? out_text : err_text).append(buffer, size_t(n));
                open = open || n > 0;
            }
            if (!open && (p[0].revents & POLLHUP) && (p[1].revents & POLLHUP)) break;
        }
        return (fd == out ? out_text : err_text).find(marker) != std::string::npos;
    }

    // The exit status, or -1 when the program did not end within the limit
    // (it is killed then).
    int status(std::chrono::milliseconds limit = 5000ms) {
        const auto end = std::chrono::steady_clock::now() + limit;
        int raw = 0;
        while (std::chrono::steady_clock::now() < end) {
            wait_for(out, "\x01\x02", 20ms); // keep the pipes drained
            if (waitpid(pid, &raw, WNOHANG) == pid) {
                pid = -1;
                wait_for(err, "\x01\x02", 100ms);
                return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
            }
        }
        return -1;
    }
};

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
