// Runs the screen demo in a real terminal (tmux, on a private server) and
// reads back what it shows.
#include <signal.h>

#include "tmux_support.h"

using namespace tmux_support;

namespace {

const std::string DEMO = "LC_ALL=C.UTF-8 " + std::string(WYNDRELL_BUILD_DIR) + "/tests/screen_demo";

} // namespace

TEST(TmuxEndToEnd, FramedWindowWithATypedField) {
    if (run("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
    Tmux t;
    ASSERT_TRUE(
        t.start_ok(DEMO + " touch " + t.file("ran") + "\necho EXIT=$?\n" + STTY + "sleep 30\n"));
    ASSERT_TRUE(t.wait_for("Name:")) << t.capture(false);
    t.keys("-l hello");
    ASSERT_TRUE(t.wait_for("hello")) << t.capture(false);

    const Grid g = parse(t.settled_capture());
    ASSERT_GE(g.size(), 13u);
    auto at = [&](int row, int col) -> const Cell& { return cell(g, row, col); };
    // The frame (rows 5 to 12, columns 10 to 49) in double lines, its title
    // centred in the top border.
    EXPECT_EQ(at(5, 10).ch, "\u2554");
    EXPECT_EQ(at(5, 11).ch, "\u2550");
    EXPECT_EQ(at(5, 49).ch, "\u2557");
    EXPECT_EQ(at(8, 10).ch, "\u2551");
    EXPECT_EQ(at(12, 10).ch, "\u255a");
    EXPECT_EQ(at(12, 49).ch, "\u255d");
    std::string title;
    for (int c = 27; c <= 32; ++c)
        title += at(5, c).ch;
    EXPECT_EQ(title, " Demo ");
    std::string typed;
    for (int c = 18; c <= 22; ++c)
        typed += at(7, c).ch;
    EXPECT_EQ(typed, "hello");
    // The desktop is black on light grey; the shadow, right of and below the
    // frame, is on black.
    EXPECT_EQ(at(20, 40).bg, 7);
    EXPECT_EQ(at(13, 11).bg, 7);
    EXPECT_EQ(at(6, 52).bg, 7);
    for (int c = 12; c <= 51; ++c)
        EXPECT_LE(at(13, c).bg, 0) << "row 13, column " << c;
    for (int r = 6; r <= 12; ++r) {
        EXPECT_LE(at(r, 50).bg, 0) << "row " << r;
        EXPECT_LE(at(r, 51).bg, 0) << "row " << r;
    }
    EXPECT_EQ(at(5, 50).bg, 7);
    // The frame's own colours: yellow on blue inside, bright white border.
    EXPECT_EQ(at(8, 30).bg, 4);
    EXPECT_EQ(at(5, 10).fg, 15);

    // Too small a terminal shows the request to enlarge it; a large enough
    // one shows the screen again.
    t.resize(70, 20);
    EXPECT_TRUE(t.wait_for("too small")) << t.capture(false);
    t.resize(100, 30);
    EXPECT_TRUE(t.wait_for("Name: hello")) << t.capture(false);

    // Ctrl-C, Ctrl-Z, Ctrl-S and Ctrl-Q are keys, not signals or flow control.
    t.keys("C-c C-z C-s C-q");
    t.keys("-l !");
    EXPECT_TRUE(t.wait_for("Name: hello!")) << t.capture(false);
    // A drag over "hel" with the mouse (SGR reports) selects it; typing
    // replaces the selection.
    t.keys("-H " + hex("\033[<0;18;7M\033[<32;20;7M\033[<32;21;7M\033[<0;21;7m"));
    t.keys("-l X");
    EXPECT_TRUE(t.wait_for("Name: Xlo!")) << t.capture(false);

    // F2 runs a program with the terminal handed over; coming back repaints
    // every cell on the program's own screen.
    const std::string ran = t.file("ran");
    unlink(ran.c_str());
    t.keys("F2");
    for (int i = 0; i < 200 && access(ran.c_str(), F_OK) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(access(ran.c_str(), F_OK), 0);
    unlink(ran.c_str());
    EXPECT_TRUE(t.wait_for("Name: Xlo!")) << t.capture(false);
    EXPECT_EQ(t.display("#{alternate_on}"), "1\n");
    t.keys("-l ?");
    EXPECT_TRUE(t.wait_for("Name: X?lo!")) << t.capture(false);

    t.keys("Enter");
    ASSERT_TRUE(t.wait_for("DONE")) << t.capture(false);
    const std::string after = t.capture(false);
    EXPECT_NE(after.find("typed: X?lo!"), std::string::npos) << after;
    EXPECT_NE(after.find("EXIT=0"), std::string::npos) << after;
    // The terminal is back to normal: echo, canonical input, the main screen,
    // the cursor shown, no mouse reports.
    EXPECT_NE(after.find("\necho\n"), std::string::npos) << after;
    EXPECT_NE(after.find("\nicanon\n"), std::string::npos) << after;
    EXPECT_NE(after.find("\nicrnl\n"), std::string::npos) << after;
    EXPECT_EQ(t.display("#{alternate_on} #{cursor_flag} #{mouse_any_flag}"), "0 1 0\n");
}

TEST(TmuxEndToEnd, MonochromeWhenAsked) {
    if (run("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
    // NO_COLOR in the environment, and the monochrome option on a colour terminal.
    for (const std::string& way : {"NO_COLOR=1 " + DEMO, DEMO + " --mono"}) {
        Tmux t;
        ASSERT_TRUE(t.start_ok(way + "\necho EXIT=$?\nsleep 30\n"));
        ASSERT_TRUE(t.wait_for("Name:")) << way << t.capture(false);
        const Grid g = parse(t.settled_capture());
        // The frame in reverse video, the desktop plain; no colours, no shadow.
        EXPECT_TRUE(cell(g, 8, 31).reverse) << way;
        EXPECT_TRUE(cell(g, 5, 10).reverse) << way;
        EXPECT_EQ(cell(g, 5, 10).ch, "\u2554") << way;
        EXPECT_FALSE(cell(g, 20, 40).reverse) << way;
        EXPECT_FALSE(cell(g, 13, 21).reverse) << way;
        EXPECT_FALSE(cell(g, 8, 51).reverse) << way;
        int coloured = 0;
        for (const auto& row : g)
            for (const Cell& c : row)
                coloured += c.fg != -1 || c.bg != -1;
        EXPECT_EQ(coloured, 0) << way;
        // A lone Esc is the Esc key: the demo ends.
        t.keys("Escape");
        EXPECT_TRUE(t.wait_for("EXIT=0")) << way << t.capture(false);
    }
}

TEST(TmuxEndToEnd, LineDrawingSetWithoutUtf8) {
    if (run("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
    Tmux t;
    ASSERT_TRUE(t.start_ok("LC_ALL=C " + std::string(WYNDRELL_BUILD_DIR) +
                           "/tests/screen_demo\nsleep 30\n"));
    ASSERT_TRUE(t.wait_for("Name:")) << t.capture(false);
    // The double-line box becomes the terminal's line-drawing set (shifted
    // out): "l" and "k" are its corners, "q" its horizontal line.
    const std::string shown = t.settled_capture();
    EXPECT_NE(shown.find("\016lqqqq"), std::string::npos) << shown;
    EXPECT_NE(shown.find("qqqqk"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("\xe2\x95"), std::string::npos) << shown;
}

TEST(TmuxEndToEnd, TerminationRestoresTheTerminal) {
    if (run("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
    Tmux t;
    const std::string pid_file = t.file("pid");
    ASSERT_TRUE(t.start_ok(DEMO + " &\necho $! > " + pid_file + "\nwait $!\necho EXIT=$?\n" + STTY +
                           "sleep 30\n"));
    ASSERT_TRUE(t.wait_for("Name:")) << t.capture(false);
    pid_t pid = 0;
    std::ifstream(pid_file) >> pid;
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    ASSERT_TRUE(t.wait_for("DONE")) << t.capture(false);
    const std::string after = t.capture(false);
    EXPECT_NE(after.find("EXIT=143"), std::string::npos) << after;
    EXPECT_NE(after.find("\necho\n"), std::string::npos) << after;
    EXPECT_NE(after.find("\nicanon\n"), std::string::npos) << after;
    EXPECT_EQ(t.display("#{alternate_on} #{cursor_flag} #{mouse_any_flag}"), "0 1 0\n");
}
