// End to end: a knowledge base whose rule calls the example function guest,
// consulted with --batch and in a real terminal; the Tools selection
// running the example tool; the shell left and entered again.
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
    for (const char* function : {"average", "pyavg"}) {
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

const std::string PROGRAM = "LC_ALL=C.UTF-8 " + std::string(WYNDRELL_BUILD_DIR) + "/wyndrell";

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
