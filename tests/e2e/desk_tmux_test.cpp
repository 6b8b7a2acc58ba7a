// The desk in a real terminal: a sample opened, its rules displayed,
// scrolled and printed, its goals attempted, the conclusions read, Quit.
#include <sys/stat.h>

#include <map>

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

namespace {

// The attribute a question asks for, as its Why? listing names it last:
// "Seeking the value of:" and then "OBJECT ATTRIBUTE priority ...".
std::string sought(const std::string& screen) {
    const size_t at = screen.rfind("Seeking the value of:");
    if (at == std::string::npos) return "";
    const size_t line = screen.find('\n', at) + 1;
    const size_t end = screen.find(" priority", line);
    if (end == std::string::npos) return "";
    // The text begins after the viewer's left border, the last one before it.
    const size_t bar = screen.rfind("\u2502", end);
    const size_t text = bar == std::string::npos || bar < line ? line : bar + 3;
    return screen.substr(text, end - text);
}

} // namespace

TEST(DeskEndToEnd, AConsultationThroughTheQuestionFormWithWhy) {
    if (run("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
    const std::string sample = std::string(WYNDRELL_SOURCE_DIR) + "/samples/identify.kb";
    // The answers of samples/identify.answers, by the attribute asked.
    const std::map<std::string, std::pair<std::string, std::string>> answers = {
        {"specimen A covering", {"hair", ""}}, {"specimen A flies", {"no", ""}},
        {"specimen A diet", {"grass", ""}},    {"specimen B covering", {"feathers", "0.9"}},
        {"specimen B flies", {"no", ""}},
    };
    Tmux t;
    ASSERT_TRUE(t.start_ok(PROGRAM + " " + sample + "\necho EXIT=$?\nsleep 30\n"));
    ASSERT_TRUE(t.wait_for("Inference")) << t.capture(false);
    t.keys("C-a");
    int asked = 0;
    for (int i = 0; i < 200 && t.capture(false).find("Report of goals") == std::string::npos; ++i) {
        if (t.capture(false).find("F2-Why?") == std::string::npos) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continue;
        }
        // Why? shows what is being sought; End shows the innermost.
        t.keys("F2");
        ASSERT_TRUE(t.wait_for(" WHY ")) << t.capture(false);
        t.keys("End");
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        const std::string attribute = sought(t.capture(false));
        t.keys("Escape");
        ASSERT_TRUE(t.wait_for("F2-Why?")) << t.capture(false);
        const auto a = answers.find(attribute);
        ASSERT_NE(a, answers.end()) << "asked for '" << attribute << "'\n" << t.capture(false);
        t.keys("-l '" + a->second.first + "'");
        if (!a->second.second.empty()) {
            t.keys("Tab Tab");
            t.keys("-l " + a->second.second);
        }
        t.keys("F5");
        ++asked;
        // The next question, or the report, replaces this one.
        for (int k = 0; k < 40 && t.capture(false).find(a->second.first) != std::string::npos &&
                        t.capture(false).find("F2-Why?") != std::string::npos;
             ++k)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(asked, 5);
    ASSERT_TRUE(t.wait_for("Report of goals")) << t.capture(false);
    // The report says what the non-interactive mode says with the same answers.
    const std::string shown = t.capture(false);
    for (const char* line :
         {"specimen A identity:", "is not ostrich  (certainty 0.81)", "is zebra  (certainty 0.77)",
          "specimen B identity:", "is ostrich  (certainty 0.77)"})
        EXPECT_NE(shown.find(line), std::string::npos) << line << "\n" << shown;
    t.keys("C-q");
    ASSERT_TRUE(t.wait_for("Please Confirm")) << t.capture(false);
    t.keys("F1");
    EXPECT_TRUE(t.wait_for("EXIT=0")) << t.capture(false);
}

// Habits of terminal programs: the wheel scrolls a viewer, a short click on
// its arrow moves one line, and Ctrl-Z suspends the program to the shell,
// which `fg` continues with the screen as it was.
TEST(DeskEndToEnd, WheelShortClickAndSuspend) {
    if (run("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
    if (run("command -v bash").empty()) GTEST_SKIP() << "bash is not installed";
    Tmux t;
    // An interactive shell, so that the program is a job it can stop.
    ASSERT_TRUE(t.start_ok("PS1='READY$ ' exec bash --norc --noprofile -i\n"));
    ASSERT_TRUE(t.wait_for("READY$")) << t.capture(false);
    t.keys("'" + PROGRAM + " " + SAMPLE + "' Enter");
    ASSERT_TRUE(t.wait_for("Inference")) << t.capture(false);
    t.keys("M-r");
    ASSERT_TRUE(t.wait_for("Display rules")) << t.capture(false);
    t.keys("d");
    ASSERT_TRUE(t.wait_for(" RULES ")) << t.capture(false);
    Grid g = parse(t.settled_capture());
    const std::string line4 = row_text(g, 7, 6, 73), line2 = row_text(g, 5, 6, 73);

    // One notch down: three lines.
    t.keys("-H " + hex("\033[<65;30;10M"));
    for (int i = 0; i < 40 && row_text(g, 4, 6, 73) != line4; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        g = parse(t.capture(true));
    }
    EXPECT_EQ(row_text(g, 4, 6, 73), line4) << t.capture(false);
    // Back to the top, then a click of 0.1 s on the down arrow: one line.
    t.keys("Home");
    t.keys("-H " + hex("\033[<0;74;22M"));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    t.keys("-H " + hex("\033[<0;74;22m"));
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    g = parse(t.settled_capture());
    EXPECT_EQ(row_text(g, 4, 6, 73), line2) << t.capture(false);

    // Ctrl-Z: the shell has the terminal, as it had it before the program.
    const std::string before = t.settled_capture();
    t.keys("C-z");
    ASSERT_TRUE(t.wait_for("Stopped")) << t.capture(false);
    EXPECT_EQ(t.display("#{alternate_on} #{cursor_flag} #{mouse_any_flag}"), "0 1 0\n");
    t.keys("fg Enter");
    ASSERT_TRUE(t.wait_for(" RULES ")) << t.capture(false);
    EXPECT_EQ(t.settled_capture(), before) << "the screen came back as it was";
    t.keys("C-q");
    ASSERT_TRUE(t.wait_for("READY$")) << t.capture(false);

    // Under a shell without job control nothing could continue it: Ctrl-Z
    // leaves it running.
    Tmux plain;
    ASSERT_TRUE(plain.start_ok(PROGRAM + " " + SAMPLE + "\necho EXIT=$?\nsleep 30\n"));
    ASSERT_TRUE(plain.wait_for("Inference")) << plain.capture(false);
    plain.keys("C-z");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(plain.display("#{alternate_on}"), "1\n") << plain.capture(false);
    plain.keys("C-q");
    EXPECT_TRUE(plain.wait_for("EXIT=0")) << plain.capture(false);
}

TEST(DeskEndToEnd, TheFirstRunHintSaysHowToOpenTheMenusUntilTheFirstKey) {
    if (run("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
    const std::string hint = "Ctrl-Q quits.";
    // With a knowledge base named, and without one: Esc leaves the file
    // selector for an empty desk.
    for (const std::string& named : {SAMPLE, std::string()}) {
        Tmux t;
        ASSERT_TRUE(t.start_ok("cd " + std::string(WYNDRELL_SOURCE_DIR) + "/samples && " + PROGRAM +
                               " " + named + "\necho EXIT=$?\nsleep 30\n"));
        if (named.empty()) {
            ASSERT_TRUE(t.wait_for("Open Knowledge Base")) << t.capture(false);
            EXPECT_EQ(t.capture(false).find(hint), std::string::npos) << "under the file selector";
            t.keys("Escape");
        }
        ASSERT_TRUE(t.wait_for(hint)) << named << "\n" << t.capture(false);
        Grid g = parse(t.settled_capture());
        EXPECT_NE(row_text(g, 25, 1, 80).find("Alt or F12"), std::string::npos)
            << "on the desk's bottom row";
        t.keys("x");
        for (int i = 0; i < 100 && t.capture(false).find(hint) != std::string::npos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(t.capture(false).find(hint), std::string::npos) << t.capture(false);
        t.keys("C-q");
        EXPECT_TRUE(t.wait_for("EXIT=0")) << t.capture(false);
    }
}

TEST(DeskEndToEnd, TheCheckListingFromTheRulesMenu) {
    if (run("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
    Tmux t;
    // The animals sample away from the text that its rules and an attribute name.
    const std::string kb = t.file("animals.kb");
    {
        std::ofstream out(kb, std::ios::binary);
        out << file_bytes(std::string(WYNDRELL_SOURCE_DIR) + "/samples/animals.kb");
    }
    ASSERT_TRUE(t.start_ok(PROGRAM + " " + kb + "\necho EXIT=$?\nsleep 30\n"));
    ASSERT_TRUE(t.wait_for("Inference")) << t.capture(false);
    t.keys("M-r");
    ASSERT_TRUE(t.wait_for("cHeck all")) << t.capture(false);
    t.keys("h");
    ASSERT_TRUE(t.wait_for(" CHECK ")) << t.capture(false);
    ASSERT_TRUE(t.wait_for("Errors: 0, warnings: 2, notes: 0.")) << t.capture(false);
    Grid g = parse(t.settled_capture());
    EXPECT_EQ(row_text(g, 6, 6, 32), "warning: deficiency: rule 5");
    EXPECT_EQ(row_text(g, 9, 6, 53), "warning: deficiency: attribute 6 animal|identity");
    // Esc closes it; Quit ends the program without an offer to save.
    t.keys("Escape");
    for (int i = 0; i < 40 && t.capture(false).find(" CHECK ") != std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(t.capture(false).find(" CHECK "), std::string::npos) << t.capture(false);
    t.keys("C-q");
    ASSERT_TRUE(t.wait_for("EXIT=0")) << t.capture(false);
    unlink(kb.c_str());
}

// Quit during a consultation: the offer says that only values changed, and
// its Cancel leaves the question up; a knowledge base that is not there is
// said to be missing before the selector opens; an unknown option is refused.
TEST(DeskEndToEnd, QuitKeepsTheQuestionAndTheStartSaysWhatIsMissing) {
    if (run("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
    {
        Tmux t;
        ASSERT_TRUE(t.start_ok(PROGRAM + " " + SAMPLE + "\necho EXIT=$?\nsleep 30\n"));
        ASSERT_TRUE(t.wait_for("Inference")) << t.capture(false);
        t.keys("C-a");
        ASSERT_TRUE(t.wait_for("F4-Unknown")) << t.capture(false);
        t.keys("F4"); // one answer: a value has changed
        ASSERT_TRUE(t.wait_for("F4-Unknown")) << t.capture(false);
        t.keys("C-q");
        ASSERT_TRUE(t.wait_for("Only values have changed")) << t.capture(false);
        t.keys("F2");
        for (int i = 0; i < 40 && t.capture(false).find("Please Confirm") != std::string::npos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_NE(t.capture(false).find("F5-Use"), std::string::npos) << t.capture(false);
        t.keys("C-q");
        ASSERT_TRUE(t.wait_for("Please Confirm")) << t.capture(false);
        t.keys("F1");
        EXPECT_TRUE(t.wait_for("EXIT=0")) << t.capture(false);
    }
    {
        Tmux t;
        ASSERT_TRUE(t.start_ok(PROGRAM + " /nonexistent/nothere.kb\necho EXIT=$?\nsleep 30\n"));
        ASSERT_TRUE(t.wait_for("could not be found")) << t.capture(false);
        t.keys("Enter");
        ASSERT_TRUE(t.wait_for("Open Knowledge Base")) << t.capture(false);
        t.keys("Escape");
        for (int i = 0; i < 40 && t.capture(false).find("Open Knowledge") != std::string::npos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        t.keys("C-q");
        EXPECT_TRUE(t.wait_for("EXIT=0")) << t.capture(false);
    }
    {
        Tmux t;
        ASSERT_TRUE(t.start_ok(PROGRAM + " -x " + SAMPLE + "\necho EXIT=$?\nsleep 30\n"));
        ASSERT_TRUE(t.wait_for("EXIT=2")) << t.capture(false);
        EXPECT_NE(t.capture(false).find("Unknown option -x. Try --help."), std::string::npos);
    }
}
