// Runs the screen demo in a real terminal (tmux, on a private server) and
// reads back what it shows.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string run(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    pclose(p);
    return out;
}

// Bytes as send-keys -H takes them.
std::string hex(const std::string& bytes) {
    std::string out;
    char b[4];
    for (unsigned char c : bytes) {
        snprintf(b, sizeof b, "%02x ", c);
        out += b;
    }
    return out;
}

struct Cell {
    std::string ch; // UTF-8
    int fg = -1, bg = -1;
    bool reverse = false;
};
using Grid = std::vector<std::vector<Cell>>;

// capture-pane -e output: text with SGR sequences, one line per row.
Grid parse(const std::string& text) {
    Grid grid;
    size_t i = 0;
    while (i <= text.size()) {
        std::vector<Cell> row;
        int fg = -1, bg = -1;
        bool reverse = false;
        while (i < text.size() && text[i] != '\n') {
            if (text[i] == '\033' && i + 1 < text.size() && text[i + 1] == '[') {
                size_t j = i + 2;
                std::vector<int> params;
                int cur = 0;
                bool any = false;
                while (j < text.size() && ((text[j] >= '0' && text[j] <= '9') || text[j] == ';')) {
                    if (text[j] == ';') {
                        params.push_back(any ? cur : 0);
                        cur = 0;
                        any = false;
                    } else {
                        cur = cur * 10 + (text[j] - '0');
                        any = true;
                    }
                    ++j;
                }
                params.push_back(any ? cur : 0);
                if (j < text.size() && text[j] == 'm') {
                    for (size_t k = 0; k < params.size(); ++k) {
                        const int p = params[k];
                        if (p == 0) {
                            fg = bg = -1;
                            reverse = false;
                        } else if (p == 7)
                            reverse = true;
                        else if (p == 27)
                            reverse = false;
                        else if (p >= 30 && p <= 37)
                            fg = p - 30;
                        else if (p >= 90 && p <= 97)
                            fg = p - 90 + 8;
                        else if (p == 39)
                            fg = -1;
                        else if (p >= 40 && p <= 47)
                            bg = p - 40;
                        else if (p >= 100 && p <= 107)
                            bg = p - 100 + 8;
                        else if (p == 49)
                            bg = -1;
                        else if ((p == 38 || p == 48) && k + 2 < params.size() &&
                                 params[k + 1] == 5) {
                            (p == 38 ? fg : bg) = params[k + 2];
                            k += 2;
                        }
                    }
                }
                i = j + 1;
                continue;
            }
            size_t len = 1;
            const unsigned char c = text[i];
            if (c >= 0xF0)
                len = 4;
            else if (c >= 0xE0)
                len = 3;
            else if (c >= 0xC0)
                len = 2;
            row.push_back({text.substr(i, len), fg, bg, reverse});
            i += len;
        }
        grid.push_back(row);
        ++i;
    }
    return grid;
}

// Row and column 1-based; a cell past a row's end (capture-pane leaves out
// trailing plain blanks) is a plain blank.
const Cell& cell(const Grid& g, int row, int col) {
    static const Cell blank{" "};
    if (row < 1 || size_t(row) > g.size() || col < 1 || size_t(col) > g[row - 1].size())
        return blank;
    return g[row - 1][col - 1];
}

class Tmux {
  public:
    // Each server has a socket and files of its own: a server just killed
    // may still be going away.
    Tmux()
        : id_(next_id()), socket_("wyndrell-e2e-" + id_),
          base_(std::string(WYNDRELL_BUILD_DIR) + "/tests/tmux_e2e_" + id_),
          config_(base_ + ".conf"), script_(base_ + ".sh") {}
    ~Tmux() {
        run(tmux() + " kill-server 2>/dev/null");
        unlink(config_.c_str());
        unlink(script_.c_str());
        unlink(file("pid").c_str());
        unlink(file("ran").c_str());
    }
    std::string tmux() const { return "tmux -L " + socket_ + " -f " + config_; }
    static std::string next_id() {
        static int made = 0;
        return std::to_string(getpid()) + "-" + std::to_string(made++);
    }
    // Runs the shell script in the session's only pane.
    std::string start_error;
    bool start(const std::string& script) {
        std::ofstream(config_) << "set -g default-terminal tmux-256color\n";
        // The server goes away on its own should this test end without
        // killing it.
        std::ofstream(script_) << "(sleep 120; tmux -L " << socket_
                               << " kill-server) >/dev/null 2>&1 &\n"
                               << script;
        const std::string line =
            tmux() + " new-session -d -x 100 -y 30 -s e2e 'sh " + script_ + "' 2>&1";
        start_error = run(line);
        return start_error.empty();
    }
    ::testing::AssertionResult start_ok(const std::string& script) {
        if (start(script)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "tmux: " << start_error;
    }
    std::string file(const char* name) const { return base_ + "." + name; }
    std::string capture(bool attributes) const {
        return run(tmux() + " capture-pane -p " + (attributes ? "-e " : "") + "-t e2e");
    }
    void resize(int cols, int rows) const {
        run(tmux() + " resize-window -t e2e -x " + std::to_string(cols) + " -y " +
            std::to_string(rows));
    }
    void keys(const std::string& args) const { run(tmux() + " send-keys -t e2e " + args); }
    std::string display(const std::string& format) const {
        return run(tmux() + " display-message -p -t e2e '" + format + "'");
    }
    // Waits up to ten seconds for the pane to show `text`.
    bool wait_for(const std::string& text) const {
        for (int i = 0; i < 200; ++i) {
            if (capture(false).find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    // The pane with attributes, once it has stopped changing (a screen may
    // reach the terminal in several writes).
    std::string settled_capture() const {
        std::string last = capture(true);
        for (int i = 0; i < 40; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            std::string now = capture(true);
            if (now == last) return now;
            last = now;
        }
        return last;
    }

  private:
    std::string id_, socket_, base_, config_, script_;
};

const std::string DEMO = "LC_ALL=C.UTF-8 " + std::string(WYNDRELL_BUILD_DIR) + "/tests/screen_demo";
// Prints the terminal settings that must be back on, one a line, then DONE.
const std::string STTY =
    "stty -a | tr ' ;' '\\n\\n' | grep -x -e echo -e icanon -e icrnl\necho DONE\n";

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
