// End to end: a knowledge base whose rule calls the example function guest,
// consulted with --batch and in a real terminal; the Tools selection
// running the example tool; the shell left and entered again.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "../e2e/tmux_support.h"
#include "../support/run_program.h"
#include "../support/temp_tree.h"
#include "basket_kb.h"

using namespace tmux_support;

std::string guests_dir() {
    return WYNDRELL_GUESTS_DIR "/";
}

namespace {

TEST(GuestsEndToEnd, ARuleCallsTheFunctionGuestInTheNonInteractiveMode) {
    for (const char* function : {"average", "pyavg", "median", "pymedian"}) {
        SCOPED_TRACE(function);
        TempTree tree;
        const std::string kb = write_basket_kb(tree.root, function);
        ASSERT_FALSE(kb.empty());
        const ProgramOutcome o = run_wyndrell({"--batch", kb, "--goals"}, tree.root);
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_NE(o.out.find("basket mean price is 15"), std::string::npos) << o.out << o.err;
    }
    // Without the guest the value is unknown and the conclusions say why.
    TempTree tree;
    const std::string kb = write_basket_kb(tree.root, "missing");
    const ProgramOutcome o = run_wyndrell({"--batch", kb, "--goals"}, tree.root);
    EXPECT_EQ(o.status, 0);
    EXPECT_NE(o.out.find("The external function missing could not be run"), std::string::npos)
        << o.out;
    // Loading said so before: the call names no program and no declaration.
    EXPECT_NE(o.err.find("wyndrell: The knowledge base calls the function missing, which is "
                         "neither built in nor declared in wfunctions"),
              std::string::npos)
        << o.err;
    // A declaration whose count differs is said too.
    std::ofstream(tree.root + "wfunctions") << "missing 3 Not written yet\n";
    const ProgramOutcome declared = run_wyndrell({"--batch", kb, "--goals"}, tree.root);
    EXPECT_NE(declared.err.find("calls the function missing with 2 arguments, but wfunctions "
                                "declares 3."),
              std::string::npos)
        << declared.err;
}

TEST(GuestsEndToEnd, MenuCommandsOfAGuestInTheNonInteractiveMode) {
    // The listing is written as --list writes it; a command that the screen
    // would queue, and the screen's requests, fail.
    TempTree tree;
    const std::string kb =
        write_basket_kb(tree.root, "probe", "\"97~n:7\", \"97~n:2\", \"94~n:1~n:1~n:7~t:x\"");
    const ProgramOutcome o = run_wyndrell({"--batch", kb, "--goals"}, tree.root);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("Rules of the knowledge base"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("basket mean price is 0 0 ; 1 0 ; 1 0"), std::string::npos) << o.out;
}

// A guest that stays serves the consultations of one run in one process,
// which ends with the program.
TEST(GuestsEndToEnd, AStayingGuestServesEveryConsultationOfTheRun) {
    TempTree tree;
    const std::string kb = write_basket_kb(tree.root, "stayer", "\"x\"");
    ASSERT_FALSE(kb.empty());
    const ProgramOutcome o =
        run_wyndrell({"--batch", kb, "--goals", "--clear", "--goals"}, tree.root);
    EXPECT_EQ(o.status, 0) << o.err;
    const size_t first = o.out.find("basket mean price is 1 ");
    const size_t second = o.out.find("basket mean price is 2 ");
    ASSERT_NE(first, std::string::npos) << o.out;
    ASSERT_NE(second, std::string::npos) << o.out;
    const long pid = std::stol(o.out.substr(first + 23));
    EXPECT_EQ(std::stol(o.out.substr(second + 23)), pid) << o.out;
    bool gone = false;
    for (int i = 0; i < 50 && !(gone = kill(pid_t(pid), 0) != 0); ++i)
        usleep(20000);
    EXPECT_TRUE(gone) << "the staying guest outlived the program";
}

// Workers of --jobs are forked after the actions before --cases: a guest
// that stays for those is the parent's, and each worker starts its own.
TEST(GuestsEndToEnd, CaseWorkersStartTheirOwnStayingGuests) {
    TempTree tree;
    const std::string kb = write_basket_kb(tree.root, "stayer", "\"x\"");
    ASSERT_FALSE(kb.empty());
    std::ofstream(tree.root + "cases.jsonl") << "{\"id\": \"a\"}\n{\"id\": \"b\"}\n";
    const ProgramOutcome o = run_wyndrell(
        {"--batch", kb, "--goals", "--cases", tree.root + "cases.jsonl", "--jobs", "2", "--goals"},
        tree.root);
    EXPECT_EQ(o.status, 0) << o.out << o.err;
    const size_t parent = o.out.find("basket mean price is 1 ");
    ASSERT_NE(parent, std::string::npos) << o.out;
    const std::string parent_pid =
        o.out.substr(parent + 23, o.out.find(' ', parent + 23) - parent - 23);
    // Each case's values come from a guest of its worker, never the parent's.
    const size_t results = o.out.find("{\"id\"");
    ASSERT_NE(results, std::string::npos) << o.out;
    const std::string after = o.out.substr(results);
    EXPECT_NE(after.find("\"1 "), std::string::npos) << after;
    EXPECT_EQ(after.find(" " + parent_pid + " x"), std::string::npos) << o.out;
}

// In the non-interactive mode a guest's standard error reaches the
// program's, each line after the guest's name; its standard output does not
// mix with the report.
TEST(GuestsEndToEnd, AGuestsErrorsGoToStandardErrorWithItsName) {
    TempTree tree;
    const std::string kb = write_basket_kb(tree.root, "probe", "\"mode:say\"");
    ASSERT_FALSE(kb.empty());
    const ProgramOutcome o = run_wyndrell({"--batch", kb, "--goals"}, tree.root);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.err.find("probe: said on standard error\n"), std::string::npos) << o.err;
    EXPECT_EQ(o.out.find("said on standard output"), std::string::npos) << o.out;
}

// A Python guest that fails: its traceback reaches standard error after its
// name, and the conclusions say how it ended.
TEST(GuestsEndToEnd, APythonGuestThatFailsSaysWhyAndItsErrorsAreKept) {
    TempTree tree;
    const std::string kb = write_basket_kb(tree.root, "pyfail");
    ASSERT_FALSE(kb.empty());
    const std::string script = tree.root + "pyfail";
    std::ofstream(script) << "#!/usr/bin/env python3\n"
                             "import sys\n"
                             "sys.path.insert(0, \""
                          << guests_dir()
                          << "\")\n"
                             "import wyndrell_guest as wg\n"
                             "guest = wg.start()\n"
                             "raise RuntimeError('no prices for ' + guest.arguments[0])\n";
    chmod(script.c_str(), 0755);
    const ProgramOutcome o = run_wyndrell({"--batch", kb, "--goals"}, tree.root);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("The external function pyfail failed: it ended with exit status 1 before "
                         "it sent its result; its value is unknown."),
              std::string::npos)
        << o.out;
    EXPECT_NE(o.err.find("pyfail: Traceback (most recent call last):\n"), std::string::npos)
        << o.err;
    EXPECT_NE(o.err.find("pyfail: RuntimeError: no prices for 10\n"), std::string::npos) << o.err;
}

// --guest-timeout stops a call that takes longer; the call fails and says
// so, and the run goes on. A value that is no number of seconds is refused.
TEST(GuestsEndToEnd, AGuestCallThatOutlastsTheTimeoutIsStopped) {
    TempTree tree;
    const std::string kb = write_basket_kb(tree.root, "probe", "\"mode:hang\"");
    ASSERT_FALSE(kb.empty());
    const ProgramOutcome o =
        run_wyndrell({"--batch", kb, "--guest-timeout", "0.3", "--goals"}, tree.root);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("The external function probe failed: it was stopped after 0.3 seconds "
                         "without its result (--guest-timeout)"),
              std::string::npos)
        << o.out;
    EXPECT_NE(o.out.find("basket mean price:"), std::string::npos) << o.out;
    for (const char* bad : {"0", "-1", "soon", "1e99", ""}) {
        SCOPED_TRACE(bad);
        const ProgramOutcome r = run_wyndrell({"--batch", kb, "--guest-timeout", bad}, tree.root);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("--guest-timeout takes a number of seconds"), std::string::npos)
            << r.err;
    }
}

// SIGINT while a guest runs stops the guest and the whole run, not that
// guest alone: the rule's two other calls are never made.
TEST(GuestsEndToEnd, SigintWhileAGuestRunsStopsTheRun) {
    TempTree tree;
    const std::string kb = write_basket_kb(
        tree.root, "probe", "\"mode:hang\") + probe(\"mode:hang\") + probe(\"mode:hang\"");
    ASSERT_FALSE(kb.empty());
    // In the child: a helper that interrupts the program once, and kills it
    // when it has not ended some seconds later.
    const auto interrupt_once = [] {
        if (fork() != 0) return;
        const pid_t program = getppid();
        usleep(500000);
        kill(program, SIGINT);
        for (int i = 0; i < 60 && getppid() == program; ++i)
            usleep(100000);
        if (getppid() == program) kill(program, SIGKILL);
        _exit(0);
    };
    const ProgramOutcome o =
        run_wyndrell({"--batch", kb, "--goals"}, tree.root, "", interrupt_once);
    EXPECT_EQ(o.signal, 0) << "one SIGINT did not end the run";
    EXPECT_EQ(o.status, 1) << o.err;
    EXPECT_NE(o.err.find("--goals was interrupted (SIGINT), so the run stops."), std::string::npos)
        << o.err;
}

const std::string PROGRAM = "LC_ALL=C.UTF-8 " + std::string(WYNDRELL_BUILD_DIR) + "/wyndrell";

// A guest gets its standard input, output and error and the channel, and
// none of the descriptors the shell holds (the catalogue, the terminal, the
// conclusions' scratch file), on the screen as in the non-interactive mode.
const char* const GUEST_DESCRIPTORS = "basket mean price is 0 1 2 3 end";

TEST(GuestsEndToEnd, AGuestGetsOnlyItsStreamsAndTheChannel) {
    TempTree tree;
    const std::string kb = write_basket_kb(tree.root, "probe", "\"mode:fds\"");
    ASSERT_FALSE(kb.empty());
    const ProgramOutcome o = run_wyndrell({"--batch", kb, "--goals"}, tree.root);
    EXPECT_NE(o.out.find(GUEST_DESCRIPTORS), std::string::npos) << o.out << o.err;

    if (run("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
    Tmux t;
    ASSERT_TRUE(t.start_ok("cd " + tree.root + " && " + PROGRAM + " " + kb + "\n"));
    ASSERT_TRUE(t.wait_for("Inference")) << t.capture(false);
    t.keys("C-a");
    ASSERT_TRUE(t.wait_for("basket mean price is")) << t.capture(false);
    EXPECT_TRUE(t.wait_for(GUEST_DESCRIPTORS)) << t.capture(false);
}

// On the screen a staying guest lives as long as the knowledge base:
// running while the desk is up, ended when the program quits.
TEST(GuestsEndToEnd, AStayingGuestOnTheScreenEndsWithTheProgram) {
    if (run("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
    TempTree tree;
    const std::string kb = write_basket_kb(tree.root, "stayer", "\"x\"");
    ASSERT_FALSE(kb.empty());
    Tmux t;
    ASSERT_TRUE(
        t.start_ok("cd " + tree.root + " && " + PROGRAM + " " + kb + "\necho EXIT=$?\nsleep 30\n"));
    ASSERT_TRUE(t.wait_for("Inference")) << t.capture(false);
    t.keys("C-a");
    ASSERT_TRUE(t.wait_for("basket mean price is 1 ")) << t.capture(false);
    const std::string screen = t.capture(false);
    const size_t at = screen.find("basket mean price is 1 ") + 23;
    const long pid = std::stol(screen.substr(at));
    EXPECT_EQ(kill(pid_t(pid), 0), 0) << "the guest stays while the desk is up";
    t.keys("C-q");
    for (int i = 0; i < 100 && t.capture(false).find("EXIT=") == std::string::npos; ++i) {
        if (t.capture(false).find("F1-Discard") != std::string::npos) t.keys("F1");
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(t.wait_for("EXIT=0")) << t.capture(false);
    bool gone = false;
    for (int i = 0; i < 50 && !(gone = kill(pid_t(pid), 0) != 0); ++i)
        usleep(20000);
    EXPECT_TRUE(gone) << "the staying guest outlived the program";
}

TEST(GuestsEndToEnd, ConsultToolsAndTheShellInATerminal) {
    if (run("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
    TempTree tree;
    const std::string kb = write_basket_kb(tree.root, "average");
    ASSERT_FALSE(kb.empty());
    std::ofstream(tree.root + "wtools") << "census   Census of the knowledge base\n";
    Tmux t;
    ASSERT_TRUE(t.start_ok("cd " + tree.root + " && SHELL=/bin/sh " + PROGRAM + " " + kb +
                           "\necho EXIT=$?\n" + STTY + "sleep 30\n"));
    ASSERT_TRUE(t.wait_for("Inference")) << t.capture(false);

    // Ctrl-A attempts the goals: the rule's function guest gives the mean.
    t.keys("C-a");
    ASSERT_TRUE(t.wait_for("basket mean price is 15")) << t.capture(false);

    // F10: the Tools selection; Enter runs the census tool.
    t.keys("F10");
    ASSERT_TRUE(t.wait_for("Select a TOOL")) << t.capture(false);
    ASSERT_TRUE(t.wait_for("Census of the kn")) << t.capture(false);
    t.keys("Enter");
    ASSERT_TRUE(t.wait_for("Census: basket has 3 attributes")) << t.capture(false);

    // File, sHell: the shell's banner, exit, and the desk again as it was.
    const std::string before = t.settled_capture();
    t.keys("M-f");
    ASSERT_TRUE(t.wait_for("sHell prompt")) << t.capture(false);
    t.keys("h");
    ASSERT_TRUE(t.wait_for("Type exit and press Enter to return to Wyndrell")) << t.capture(false);
    t.keys("'echo in the shell' Enter");
    ASSERT_TRUE(t.wait_for("in the shell")) << t.capture(false);
    t.keys("exit Enter");
    ASSERT_TRUE(t.wait_for("Census: basket has 3 attributes")) << t.capture(false);
    EXPECT_EQ(t.settled_capture(), before);

    // Quit: the terminal is as it was.
    t.keys("C-q");
    for (int i = 0; i < 100 && t.capture(false).find("EXIT=") == std::string::npos; ++i) {
        if (t.capture(false).find("F1-Discard") != std::string::npos) t.keys("F1");
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(t.wait_for("DONE")) << t.capture(false);
    const std::string after = t.capture(false);
    EXPECT_NE(after.find("EXIT=0"), std::string::npos) << after;
    EXPECT_NE(after.find("echo"), std::string::npos) << after;
    EXPECT_NE(after.find("icanon"), std::string::npos) << after;
}

} // namespace
