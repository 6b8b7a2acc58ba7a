// The desk in a real terminal: a sample opened, its rules displayed,
// scrolled and printed, its goals attempted, the conclusions read, Quit.
#include <sys/stat.h>

#include "../support/files.h"
#include "tmux_support.h"

using namespace tmux_support;

namespace {

const std::string PROGRAM = "LC_ALL=C.UTF-8 " + std::string(WYNDRELL_BUILD_DIR) + "/wyndrell";
const std::string SAMPLE = std::string(WYNDRELL_SOURCE_DIR) + "/samples/car.kb";

std::string row_text(const Grid& g, int row, int from, int to) {
    std::string s;
    for (int c = from; c <= to; ++c)
        s += cell(g, row, c).ch;
    return s;
}

} // namespace

TEST(DeskEndToEnd, DisplayScrollPrintConsultAndQuit) {
    if (run("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
    Tmux t;
    const std::string printed = t.file("printed");
    unlink(printed.c_str());
    ASSERT_TRUE(t.start_ok("WYNDRELL_PRINT='tee " + printed + "' " + PROGRAM + " " + SAMPLE +
                           "\necho EXIT=$?\n" + STTY + "sleep 30\n"));
    ASSERT_TRUE(t.wait_for("Inference")) << t.capture(false);

    // Alt-R, then D: Display rules.
    t.keys("M-r");
    ASSERT_TRUE(t.wait_for("Display rules")) << t.capture(false);
    t.keys("d");
    ASSERT_TRUE(t.wait_for(" RULES ")) << t.capture(false);
    Grid g = parse(t.settled_capture());
    EXPECT_NE(row_text(g, 4, 6, 73).find("Rules of the knowledge base"), std::string::npos);
    // The viewer's frame and scroll bar as the PC drew them; the terminal is
    // larger than the desk, which stays at the top left.
    EXPECT_EQ(cell(g, 3, 5).ch, "\u263c");
    EXPECT_EQ(cell(g, 4, 74).ch, "\u2191");
    EXPECT_EQ(cell(g, 22, 74).ch, "\u2193");
    EXPECT_EQ(cell(g, 3, 74).ch, "\u2555");
    EXPECT_EQ(cell(g, 26, 1).ch, " ");
    EXPECT_EQ(cell(g, 10, 90).bg, -1) << "nothing right of column 80";

    // Scrolling: PgDn shows line 20 on top, Up goes back one.
    t.keys("PageDown");
    t.keys("Up");
    std::string before = t.capture(false);
    t.keys("End");
    for (int i = 0; i < 40 && t.capture(false) == before; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    g = parse(t.settled_capture());
    EXPECT_NE(row_text(g, 22, 6, 73).find("Rules of the knowledge base"), std::string::npos)
        << "the last line (the heading again) is on the last row";
    // A click on the up arrow scrolls by one line.
    t.keys("-H " + hex("\033[<0;74;4M\033[<0;74;4m"));
    t.keys("Home");

    // Ctrl-P prints through the print command; the first print asks for the
    // page set-up, whose F3 keeps it. The printout is whole pages.
    t.keys("C-p");
    ASSERT_TRUE(t.wait_for("Modify Page Setup")) << t.capture(false);
    t.keys("F3");
    for (int i = 0; i < 200 && file_bytes(printed).find("- 1 -") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(t.wait_for("Printing finished")) << t.capture(false);
    const std::string out = file_bytes(printed);
    EXPECT_NE(out.find("Rules of the knowledge base " + SAMPLE), std::string::npos) << out;
    EXPECT_NE(out.find("RULE 1"), std::string::npos);
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n') % 66, 0) << "66-line pages";

    // Ctrl-A: the goals are attempted; every question is answered Unknown
    // (F4); the conclusions show the report.
    t.keys("C-a");
    for (int i = 0; i < 100 && t.capture(false).find("Report of goals") == std::string::npos; ++i) {
        if (t.capture(false).find("F4-Unknown") != std::string::npos) t.keys("F4");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(t.wait_for(" CONCLUSIONS ")) << t.capture(false);
    ASSERT_TRUE(t.wait_for("Report of goals")) << t.capture(false);
    EXPECT_TRUE(t.wait_for("car advice")) << t.capture(false);

    // Quit offers to save the facts found; F1 discards them.
    t.keys("C-q");
    ASSERT_TRUE(t.wait_for("Please Confirm")) << t.capture(false);
    t.keys("F1");
    ASSERT_TRUE(t.wait_for("DONE")) << t.capture(false);
    const std::string after = t.capture(false);
    EXPECT_NE(after.find("EXIT=0"), std::string::npos) << after;
    EXPECT_NE(after.find("\necho\n"), std::string::npos) << after;
    EXPECT_NE(after.find("\nicanon\n"), std::string::npos) << after;
    EXPECT_NE(after.find("\nicrnl\n"), std::string::npos) << after;
    EXPECT_EQ(t.display("#{alternate_on} #{cursor_flag} #{mouse_any_flag}"), "0 1 0\n");
}
