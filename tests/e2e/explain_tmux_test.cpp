// How? and Why not? in a real terminal: the car's goals attempted with every
// question answered Unknown, How? on a value of the goal report picked with
// the mouse, and Why not? for the fault from the Inference menu's Ctrl key.
#include <sstream>

#include "tmux_support.h"

using namespace tmux_support;

namespace {

const std::string PROGRAM = "LC_ALL=C.UTF-8 " + std::string(WYNDRELL_BUILD_DIR) + "/wyndrell";
const std::string SAMPLE = std::string(WYNDRELL_SOURCE_DIR) + "/samples/car.kb";

// The screen row (from 1) whose text holds the words, or 0.
int row_holding(const std::string& screen, const std::string& words) {
    std::istringstream in(screen);
    std::string line;
    for (int row = 1; std::getline(in, line); ++row)
        if (line.find(words) != std::string::npos) return row;
    return 0;
}

// Esc alone closes the viewer, once the terminal's wait for a longer
// sequence is over.
void close_explanation(const Tmux& t) {
    t.keys("Escape");
    for (int i = 0; i < 50 && t.capture(false).find(" HOW? / WHY NOT? ") != std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_EQ(t.capture(false).find(" HOW? / WHY NOT? "), std::string::npos) << t.capture(false);
}

} // namespace

TEST(ExplainEndToEnd, HowOnTheGoalReportAndWhyNotFromTheMenu) {
    if (run("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
    Tmux t;
    ASSERT_TRUE(t.start_ok(PROGRAM + " " + SAMPLE + "\necho EXIT=$?\n" + STTY + "sleep 30\n"));
    ASSERT_TRUE(t.wait_for("Inference")) << t.capture(false);

    t.keys("C-a");
    for (int i = 0; i < 100 && t.capture(false).find("Report of goals") == std::string::npos; ++i) {
        if (t.capture(false).find("F4-Unknown") != std::string::npos) t.keys("F4");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(t.wait_for("Tab-pick a value  F2-How?")) << t.capture(false);
    ASSERT_TRUE(t.wait_for("is test the battery with a meter")) << t.capture(false);

    // A click on the report's value line picks it; F2 explains it.
    const std::string screen = t.settled_capture();
    const int row = row_holding(screen, "is test the battery with a meter");
    ASSERT_GT(row, 0) << screen;
    const std::string at = std::to_string(row);
    t.keys("-H " + hex("\033[<0;10;" + at + "M\033[<0;10;" + at + "m"));
    t.keys("F2");
    ASSERT_TRUE(t.wait_for(" HOW? / WHY NOT? ")) << t.capture(false);
    ASSERT_TRUE(t.wait_for("How car advice got its values:")) << t.capture(false);
    EXPECT_TRUE(t.wait_for("rule 1 fired its IF UNKNOWN list")) << t.capture(false);
    EXPECT_TRUE(t.wait_for("unknown because the user answered Unknown")) << t.capture(false);
    close_explanation(t);

    // Ctrl-Y: Why not?, for the attribute picked in the selection: the
    // fault, third by name.
    t.keys("C-y");
    ASSERT_TRUE(t.wait_for("Selection")) << t.capture(false);
    t.keys("F5");
    t.keys("F5");
    t.keys("F5");
    t.keys("F6");
    ASSERT_TRUE(t.wait_for("Why car fault has no value:")) << t.capture(false);
    EXPECT_TRUE(t.wait_for("rule 1 was tested and was unknown")) << t.capture(false);
    EXPECT_TRUE(t.wait_for("premise car engine cranks is yes: unknown")) << t.capture(false);
    close_explanation(t);

    t.keys("C-q");
    ASSERT_TRUE(t.wait_for("Please Confirm")) << t.capture(false);
    t.keys("F1");
    ASSERT_TRUE(t.wait_for("EXIT=0")) << t.capture(false);
}
