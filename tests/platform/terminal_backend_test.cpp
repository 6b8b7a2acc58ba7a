// The terminal backend on a pseudo-terminal: what reaches the terminal, and
// what comes back from it.
#include "platform/terminal_backend.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <mutex>
#include <string>
#include <thread>

#include "platform/clock.h"

namespace {

// Runs the real backend on a pseudo-terminal. The test holds the master side and plays the
// terminal, while the backend reads and writes the slave side. A thread drains the master all the
// time, because the backend's writes could otherwise block once the terminal's buffer is full. The
// backend is one global object, so each test has to leave it stopped and with default options.
class TerminalTest : public ::testing::Test {
  protected:
    int master = -1, slave = -1;
    std::thread reader;
    std::atomic<bool> stop{false};
    // Guards output, which the reader thread appends to while the test takes it.
    std::mutex lock;
    std::string output;

    void SetUp() override {
        // O_NOCTTY keeps the pseudo-terminal from becoming the controlling terminal of the test
        // program.
        master = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master, 0);
        ASSERT_EQ(grantpt(master), 0);
        ASSERT_EQ(unlockpt(master), 0);
        slave = open(ptsname(master), O_RDWR | O_NOCTTY);
        ASSERT_GE(slave, 0);
        // A new pseudo-terminal has no useful size, so it gets one before the backend starts.
        resize(80, 25);
        reader = std::thread([this] {
            char buf[4096];
            while (!stop) {
                // The 10 ms limit lets the thread notice stop even when no output arrives.
                pollfd p{master, POLLIN, 0};
                if (poll(&p, 1, 10) <= 0) continue;
                const ssize_t n = read(master, buf, sizeof buf);
                if (n <= 0) break;
                std::lock_guard<std::mutex> g(lock);
                output.append(buf, size_t(n));
            }
        });
        // Set for every test, since one of them changes the locale to "C" and the environment
        // outlives it.
        setenv("LC_ALL", "C.UTF-8", 1);
        TerminalOptions o;
        o.in_fd = o.out_fd = slave;
        o.term = "xterm-256color";
        terminal_backend_configure(o);
        ASSERT_TRUE(terminal_backend.start(terminal_backend.context, true));
    }
    void TearDown() override {
        // The order matters. The backend stops while the reader still drains what it writes on the
        // way out, the thread is joined before its descriptor is closed, and the options are reset
        // last so that they no longer name closed descriptors.
        terminal_backend.stop(terminal_backend.context);
        stop = true;
        reader.join();
        close(slave);
        close(master);
        terminal_backend_configure(TerminalOptions{});
    }
    // The size change alone does not signal this process, as the terminal is not its controlling
    // one. Tests that need the backend to notice send SIGWINCH themselves.
    void resize(int cols, int rows) {
        winsize ws{};
        ws.ws_col = uint16_t(cols);
        ws.ws_row = uint16_t(rows);
        ioctl(slave, TIOCSWINSZ, &ws);
    }
    // Everything written since the last call, once the output is quiet.
    std::string take_output() {
        std::string last;
        // Quiet means the size stayed the same for five looks in a row, 10 ms apart, and new
        // output starts the count again. Having no output at all also ends after about 50 ms.
        for (int quiet = 0; quiet < 5;) {
            usleep(10000);
            std::lock_guard<std::mutex> g(lock);
            quiet = output.size() == last.size() ? quiet + 1 : 0;
            last = output;
        }
        std::lock_guard<std::mutex> g(lock);
        std::string s;
        s.swap(output);
        return s;
    }
    // Writing to the master is like typing at the terminal. The short sleep gives the bytes time
    // to reach the slave side.
    void type(const std::string& bytes) {
        ASSERT_EQ(write(master, bytes.data(), bytes.size()), ssize_t(bytes.size()));
        usleep(20000);
    }
};

// Counts matches that do not overlap. The part must not be empty, because the search moves on by
// its length.
size_t count(const std::string& s, const std::string& part) {
    size_t n = 0;
    for (size_t i = s.find(part); i != std::string::npos; i = s.find(part, i + part.size()))
        ++n;
    return n;
}

} // namespace

TEST_F(TerminalTest, ControlCodesInCellsNeverReachTheTerminal) {
    take_output();
    uint16_t cells[SCREEN_CELLS];
    // A cell holds the colours in its high byte and the character code in its low byte.
    for (int i = 0; i < SCREEN_CELLS; ++i)
        cells[i] = 0x1E00 | 27; // Esc in every cell
    terminal_backend.flush(terminal_backend.context, cells, true);
    std::string out = take_output();
    // Each is drawn as the PC showed it, a left arrow; the few Esc bytes are
    // the backend's own sequences.
    EXPECT_EQ(count(out, "\u2190"), size_t(SCREEN_CELLS));
    // Passing the cells through raw would give at least one Esc per cell, far above this bound.
    EXPECT_LT(count(out, "\033"), size_t(100));
    // Puts the codes 0 to 31 on the screen in turn, with 27 replaced by 1. Bell (7) is among them,
    // and 127 goes into the first cell.
    for (int i = 0; i < SCREEN_CELLS; ++i)
        cells[i] = 0x0700 | uint16_t(i % 32 == 27 ? 1 : i % 32);
    cells[0] = 0x0700 | 127;
    terminal_backend.flush(terminal_backend.context, cells, true);
    out = take_output();
    EXPECT_EQ(out.find('\x7f'), std::string::npos);
    EXPECT_EQ(out.find('\a'), std::string::npos);
    EXPECT_GT(count(out, "\u263a"), size_t(60)); // code 1
    EXPECT_GT(count(out, "\u2302"), size_t(0));  // code 127
}

TEST_F(TerminalTest, OnlyChangedCellsAreSent) {
    uint16_t cells[SCREEN_CELLS];
    for (auto& c : cells)
        c = 0x7020;
    // The full draw sets the state that the next flushes are compared with.
    terminal_backend.flush(terminal_backend.context, cells, true);
    take_output();
    terminal_backend.flush(terminal_backend.context, cells, false);
    // Nothing has changed, so at most a few bytes, such as a cursor sequence, may go out.
    EXPECT_LE(take_output().size(), size_t(16));
    // Index 45 lies in the first row. Moving there, setting the colour and writing one letter must
    // fit into 64 bytes.
    cells[40 * 1 + 5] = 0x1E00 | 'Q';
    terminal_backend.flush(terminal_backend.context, cells, false);
    const std::string out = take_output();
    EXPECT_LE(out.size(), size_t(64));
    EXPECT_NE(out.find('Q'), std::string::npos);
}

TEST_F(TerminalTest, KeysAndMouseFromTheTerminal) {
    // Up arrow, the letter x and a left press at column 3, row 4, all in one write.
    type("\033[Ax\033[<0;3;4M");
    KeyInput k;
    ASSERT_TRUE(terminal_backend.read_key(terminal_backend.context, &k));
    EXPECT_EQ(k.scan, 72);
    ASSERT_TRUE(terminal_backend.read_key(terminal_backend.context, &k));
    EXPECT_EQ(k.character, 'x');
    // The mouse report is no key, yet it is not lost: read_mouse still finds it below.
    EXPECT_FALSE(terminal_backend.read_key(terminal_backend.context, &k));
    ASSERT_TRUE(terminal_backend.mouse_available(terminal_backend.context));
    int x = 0, y = 0;
    EXPECT_EQ(terminal_backend.read_mouse(terminal_backend.context, false, &x, &y), MOUSE_PRESS);
    // Cells of 8 pixels counted from 1: (3 - 1) * 8 = 16 and (4 - 1) * 8 = 24.
    EXPECT_EQ(x, 16);
    EXPECT_EQ(y, 24);
    type("\033[<0;3;4m");
    EXPECT_EQ(terminal_backend.read_mouse(terminal_backend.context, true, &x, &y), MOUSE_RELEASE);
    // A lone Esc comes out once the prefix time has passed; waiting for it
    // does not spin.
    type("\033");
    EXPECT_FALSE(terminal_backend.read_key(terminal_backend.context, &k));
    const uint64_t start = monotonic_ms();
    terminal_backend.wait_input(terminal_backend.context, 1000);
    // The wait was asked for 1000 ms but must end early, at the deadline of the pending Esc.
    EXPECT_LT(monotonic_ms() - start, 500u);
    ASSERT_TRUE(terminal_backend.read_key(terminal_backend.context, &k));
    EXPECT_EQ(k.character, 27);
    // Untypable characters are reported apart.
    type("\xe2\x82\xac");
    EXPECT_FALSE(terminal_backend.read_key(terminal_backend.context, &k));
    EXPECT_TRUE(terminal_backend.take_unmappable(terminal_backend.context));
}

TEST_F(TerminalTest, ResizeAndTheTooSmallRequest) {
    // The screen is filled with 'd' because that letter does not occur in the request text, so
    // finding none proves that no cell was drawn.
    uint16_t cells[SCREEN_CELLS];
    for (auto& c : cells)
        c = 0x7000 | 'd';
    terminal_backend.set_too_small_text(terminal_backend.context, "Please enlarge the terminal.");
    terminal_backend.flush(terminal_backend.context, cells, true);
    take_output();
    resize(60, 20);
    kill(getpid(), SIGWINCH);
    terminal_backend.wait_input(terminal_backend.context, 1000); // woken by the resize
    ASSERT_TRUE(terminal_backend.take_resize(terminal_backend.context));
    // Taking the resize clears it, so one change is reported once.
    EXPECT_FALSE(terminal_backend.take_resize(terminal_backend.context));
    terminal_backend.flush(terminal_backend.context, cells, true);
    std::string out = take_output();
    EXPECT_NE(out.find("Please enlarge the terminal."), std::string::npos);
    EXPECT_EQ(out.find('d'), std::string::npos);
    // Keys typed at the request act on nothing the user sees: only Ctrl-Q
    // comes through.
    type("x\033[B\021");
    KeyInput key{};
    ASSERT_TRUE(terminal_backend.read_key(terminal_backend.context, &key));
    EXPECT_EQ(key.character, 17);
    EXPECT_EQ(key.modifier, MOD_CTRL);
    EXPECT_FALSE(terminal_backend.read_key(terminal_backend.context, &key));
    resize(80, 25);
    kill(getpid(), SIGWINCH);
    ASSERT_TRUE(terminal_backend.take_resize(terminal_backend.context));
    terminal_backend.flush(terminal_backend.context, cells, true);
    out = take_output();
    EXPECT_GE(count(out, "d"), size_t(100));
    // Back at full size, ordinary keys come through again.
    type("x");
    ASSERT_TRUE(terminal_backend.read_key(terminal_backend.context, &key));
    EXPECT_EQ(key.character, 'x');
}

TEST_F(TerminalTest, LeavingAndComingBack) {
    take_output();
    terminal_backend.leave(terminal_backend.context);
    std::string out = take_output();
    // Mouse reporting is switched off on leaving, or another program would receive the reports as
    // input.
    EXPECT_NE(out.find("\033[?1002l"), std::string::npos);
    termios t{};
    ASSERT_EQ(tcgetattr(slave, &t), 0);
    // Line editing is on again, as a program started from here would expect.
    EXPECT_TRUE(t.c_lflag & ICANON);
    terminal_backend.resume(terminal_backend.context);
    uint16_t cells[SCREEN_CELLS];
    for (auto& c : cells)
        c = 0x1E00 | 'r';
    terminal_backend.take_resize(terminal_backend.context);
    terminal_backend.flush(terminal_backend.context, cells, true);
    out = take_output();
    EXPECT_NE(out.find("\033[?1002h"), std::string::npos);
    // At least, not exactly: every cell must be redrawn, since whatever ran in between may have
    // overwritten the screen.
    EXPECT_GE(count(out, "r"), size_t(SCREEN_CELLS));
    ASSERT_EQ(tcgetattr(slave, &t), 0);
    EXPECT_FALSE(t.c_lflag & ICANON);
    // With ISIG off, Ctrl-C arrives as a byte to be decoded and does not raise a signal.
    EXPECT_FALSE(t.c_lflag & ISIG);
}

TEST_F(TerminalTest, WithoutColoursDarkGreyIsDimAndBrightIsBold) {
    terminal_backend.set_monochrome(terminal_backend.context, true);
    uint16_t cells[SCREEN_CELLS];
    for (auto& c : cells)
        c = 0x7020;
    terminal_backend.flush(terminal_backend.context, cells, true);
    take_output();
    // A disabled menu item (dark grey on the reversed menu), then a hot
    // letter (bright): dim (SGR 2) for the first, bold (SGR 1) for the other.
    cells[80 + 3] = 0x7800 | 'D';
    terminal_backend.flush(terminal_backend.context, cells, false);
    std::string out = take_output();
    EXPECT_NE(out.find(";2;7m"), std::string::npos) << out; // dim, reversed
    EXPECT_NE(out.find('D'), std::string::npos);
    cells[80 + 3] = 0x0F00 | 'B';
    terminal_backend.flush(terminal_backend.context, cells, false);
    out = take_output();
    EXPECT_NE(out.find("1m"), std::string::npos) << out;
    // The setting lives in the global backend and would carry over into the next test. The checks
    // above are EXPECTs, so a failure there still reaches this line.
    terminal_backend.set_monochrome(terminal_backend.context, false);
}

// Without UTF-8 the box characters go out as the terminal's line drawing; a
// character with no stand-in is a question mark, code 0 a blank.
TEST_F(TerminalTest, LineDrawingWithoutUtf8) {
    // The fixture has already started the backend under UTF-8. It is stopped and started again for
    // the new locale to take effect, and TearDown stops this second run.
    terminal_backend.stop(terminal_backend.context);
    setenv("LC_ALL", "C", 1);
    ASSERT_TRUE(terminal_backend.start(terminal_backend.context, true));
    take_output();
    uint16_t cells[SCREEN_CELLS];
    for (auto& c : cells)
        c = 0x0720;
    // Corners and lines, single and double, a shade, two letters, and two codes without a drawing:
    // 0x80, which becomes '?', and 0x00, which becomes a blank.
    const uint8_t row[] = {0xDA, 0xC4, 0xBF, 'A', 0x80, 0x00, 'B', 0xC0, 0xCD, 0xBC, 0xB1};
    for (size_t i = 0; i < sizeof row; ++i)
        cells[i] = uint16_t(0x0700 | row[i]);
    terminal_backend.flush(terminal_backend.context, cells, true);
    // The text and the switches of character set, the colours left out.
    std::string text;
    const std::string out = take_output();
    // Skips each "\033[" sequence up to its final letter, and the outer loop then steps over that
    // letter. The "\033(" switches do not match and stay in the text.
    for (size_t i = 0; i < out.size(); ++i) {
        if (out.compare(i, 2, "\033[") == 0) {
            for (i += 2; i < out.size() && !isalpha(uint8_t(out[i]));)
                ++i;
            continue;
        }
        text += out[i];
    }
    // "\033(0" turns line drawing on and "\033(B" turns it off, sent once per run of characters
    // and not for each cell. In line drawing l, q and k are the top corner, line and corner. The
    // double 0xCD and 0xBC fall back to the single q and j, and the shade 0xB1 is a.
    EXPECT_NE(text.find("\033(0lqk\033(BA? B\033(0mqja\033(B"), std::string::npos) << text;
}
