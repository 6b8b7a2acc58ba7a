// Signals from outside while the screen holds a real terminal (tmux): the
// terminal is given back whole, the scratch directory goes, and nothing is
// left running on the terminal.
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <dirent.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tmux_support.h"

using namespace tmux_support;

namespace {

const std::string PROGRAM = "LC_ALL=C.UTF-8 " + std::string(WYNDRELL_BUILD_DIR) + "/wyndrell";
const std::string SAMPLE = std::string(WYNDRELL_SOURCE_DIR) + "/samples/car.kb";

// The program in the foreground of the script's shell, its process id in
// the file: a shell's background jobs would ignore SIGQUIT from the start.
std::string foreground(const std::string& pid_file, const std::string& environment = "") {
    return "sh -c 'echo $$ > " + pid_file + "; exec env " + environment + " " + PROGRAM + " " +
           SAMPLE + "'\n";
}

pid_t read_pid(const std::string& file) {
    pid_t pid = 0;
    for (int i = 0; i < 200 && pid <= 0; ++i) {
        std::ifstream(file) >> pid;
        if (pid <= 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return pid;
}

bool directory_empty(const std::string& path) {
    DIR* d = opendir(path.c_str());
    if (!d) return false;
    int entries = 0;
    while (dirent* e = readdir(d))
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") ++entries;
    closedir(d);
    return entries == 0;
}

// A child of the process, from /proc (0: none yet).
pid_t child_of(pid_t parent) {
    DIR* d = opendir("/proc");
    if (!d) return 0;
    pid_t found = 0;
    while (dirent* e = readdir(d)) {
        const pid_t pid = pid_t(std::atoi(e->d_name));
        if (pid <= 0) continue;
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        const size_t close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 2));
        std::string state;
        pid_t ppid = 0;
        if (rest >> state >> ppid && ppid == parent) {
            found = pid;
            break;
        }
    }
    closedir(d);
    return found;
}

// Gone, or a zombie that nobody reaped yet.
bool process_ended(pid_t pid) {
    for (int i = 0; i < 100; ++i) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        if (!std::getline(stat, line)) return true;
        const size_t close = line.rfind(')');
        if (close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z')
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

} // namespace

// A fatal signal sent from outside ends the program with that signal, after
// the terminal came back (line mode, no mouse reports, the shell's screen)
// and the scratch directory went.
TEST(SignalsEndToEnd, FatalSignalsGiveTheTerminalBackAndRemoveTheScratchDirectory) {
    if (run("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
    const struct {
        int signal;
        const char* name;
    } signals[] = {
        {SIGSEGV, "SEGV"}, {SIGBUS, "BUS"}, {SIGFPE, "FPE"}, {SIGILL, "ILL"}, {SIGQUIT, "QUIT"}};
    constexpr size_t COUNT = sizeof signals / sizeof signals[0];
    // One terminal for each, all at once.
    Tmux terminals[COUNT];
    for (size_t i = 0; i < COUNT; ++i) {
        Tmux& t = terminals[i];
        mkdir(t.file("scratch").c_str(), 0700);
        unlink(t.file("pid").c_str());
        ASSERT_TRUE(t.start_ok(foreground(t.file("pid"), "TMPDIR=" + t.file("scratch")) +
                               "echo EXIT=$?\n" + STTY + "sleep 30\n"));
    }
    for (size_t i = 0; i < COUNT; ++i) {
        SCOPED_TRACE(signals[i].name);
        Tmux& t = terminals[i];
        const pid_t pid = read_pid(t.file("pid"));
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(t.wait_for("Inference")) << t.capture(false);
        EXPECT_FALSE(directory_empty(t.file("scratch"))) << "the scratch directory is made";
        EXPECT_EQ(t.display("#{alternate_on} #{mouse_any_flag}"), "1 1\n");
        ASSERT_EQ(kill(pid, signals[i].signal), 0);
    }
    for (size_t i = 0; i < COUNT; ++i) {
        SCOPED_TRACE(signals[i].name);
        Tmux& t = terminals[i];
        ASSERT_TRUE(t.wait_for("DONE")) << t.capture(false);
        const std::string after = t.capture(false);
        EXPECT_NE(after.find("EXIT=" + std::to_string(128 + signals[i].signal)), std::string::npos)
            << after;
        EXPECT_NE(after.find("\necho\n"), std::string::npos) << after;
        EXPECT_NE(after.find("\nicanon\n"), std::string::npos) << after;
        EXPECT_EQ(t.display("#{alternate_on} #{cursor_flag} #{mouse_any_flag}"), "0 1 0\n");
        EXPECT_TRUE(directory_empty(t.file("scratch"))) << t.file("scratch");
        rmdir(t.file("scratch").c_str());
    }
}

// kill -TSTP stops the program as the suspend key of a terminal program
// does: the terminal comes back as Quit leaves it (mouse and modified-key
// reporting off), and on fg the screen comes back exactly.
TEST(SignalsEndToEnd, AStopSignalGivesTheTerminalBackAndFgTheScreen) {
    if (run("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
    Tmux t;
    t.config_lines = "set -g extended-keys on\n";
    const std::string pid_file = t.file("pid"), typed = t.file("typed");
    unlink(pid_file.c_str());
    unlink(typed.c_str());
    // At the prompt after the stop, the first two bytes that keys send.
    ASSERT_TRUE(t.start_ok("set -m\n" + foreground(pid_file) + "echo STOPPED=$?\n" + STTY +
                           "stty raw -echo; dd bs=1 count=2 2>/dev/null | od -An -c > " + typed +
                           "; stty sane\necho TYPED\nread next\nfg\necho EXIT=$?\n" + STTY +
                           "sleep 30\n"));
    const pid_t pid = read_pid(pid_file);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(t.wait_for("loaded")) << t.capture(false);
    t.keys("F1");
    t.keys("M-f");
    ASSERT_TRUE(t.wait_for("Quit")) << t.capture(false);
    const std::string before = t.settled_capture();
    ASSERT_EQ(t.display("#{alternate_on} #{mouse_any_flag}"), "1 1\n");

    ASSERT_EQ(kill(pid, SIGTSTP), 0);
    ASSERT_TRUE(t.wait_for("DONE")) << t.capture(false);
    std::string shown = t.capture(false);
    EXPECT_NE(shown.find("STOPPED=" + std::to_string(128 + SIGTSTP)), std::string::npos) << shown;
    EXPECT_NE(shown.find("\necho\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("\nicanon\n"), std::string::npos) << shown;
    EXPECT_EQ(t.display("#{alternate_on} #{cursor_flag} #{mouse_any_flag}"), "0 1 0\n");
    // Without modified-key reporting Ctrl-Tab sends nothing; with it, a
    // sequence that begins with Esc.
    t.keys("C-Tab a b");
    ASSERT_TRUE(t.wait_for("TYPED")) << t.capture(false);
    std::string bytes;
    std::getline(std::ifstream(typed), bytes);
    EXPECT_EQ(bytes, "   a   b");

    t.keys("Enter"); // fg
    for (int i = 0; i < 100 && t.settled_capture() != before; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(t.settled_capture(), before);
    EXPECT_EQ(t.display("#{alternate_on} #{mouse_any_flag}"), "1 1\n");
    t.keys("Escape");
    // Apart from the Esc, which a key within 25 ms would make Alt.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    t.keys("C-q");
    ASSERT_TRUE(t.wait_for("EXIT=")) << t.capture(false);
}

// SIGTERM while File sHell runs: the shell goes with the program instead
// of keeping the terminal.
TEST(SignalsEndToEnd, TerminationDuringTheShellEndsTheShell) {
    if (run("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
    Tmux t;
    const std::string pid_file = t.file("pid");
    unlink(pid_file.c_str());
    ASSERT_TRUE(
        t.start_ok(foreground(pid_file, "SHELL=/bin/sh") + "echo EXIT=$?\n" + STTY + "sleep 30\n"));
    const pid_t pid = read_pid(pid_file);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(t.wait_for("loaded")) << t.capture(false);
    t.keys("F1");
    t.keys("M-f");
    ASSERT_TRUE(t.wait_for("Quit")) << t.capture(false);
    t.keys("h");
    ASSERT_TRUE(t.wait_for("Type exit")) << t.capture(false);
    pid_t shell = 0;
    for (int i = 0; i < 100 && shell <= 0; ++i) {
        shell = child_of(pid);
        if (shell <= 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_GT(shell, 0);
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    ASSERT_TRUE(t.wait_for("DONE")) << t.capture(false);
    EXPECT_NE(t.capture(false).find("EXIT=143"), std::string::npos) << t.capture(false);
    EXPECT_TRUE(process_ended(shell));
}
