// Knowledge-base files on the screen in a real terminal (tmux): saving over
// the file of a damaged load, and a name on the command line that is no
// regular file.
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "../support/files.h"
#include "tmux_support.h"

using namespace tmux_support;

namespace {

const std::string PROGRAM = "LC_ALL=C.UTF-8 " + std::string(WYNDRELL_BUILD_DIR) + "/wyndrell";
const std::string SAMPLE = std::string(WYNDRELL_SOURCE_DIR) + "/samples/car.kb";

// Waits until the pane no longer shows the text.
bool wait_gone(const Tmux& t, const std::string& text) {
    for (int i = 0; i < 200; ++i) {
        if (t.capture(false).find(text) == std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

} // namespace

// The first save over a file whose load left parts out asks, and on Yes
// keeps the file as it was beside it.
TEST(KbFilesEndToEnd, SavingOverADamagedFileAsksAndKeepsABackup) {
    if (run("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
    Tmux t;
    const std::string kb = t.file("car.kb"), backup = kb + "~";
    std::string bytes = file_bytes(SAMPLE);
    const size_t at = bytes.find("\r\n", 300);
    ASSERT_NE(at, std::string::npos);
    bytes[at + 1] = 'x'; // one separator byte changed
    std::ofstream(kb, std::ios::binary) << bytes;
    unlink(backup.c_str());
    ASSERT_TRUE(t.start_ok(PROGRAM + " " + kb + "\necho EXIT=$?\nsleep 30\n"));
    ASSERT_TRUE(t.wait_for("Parts of the file")) << t.capture(false);
    t.keys("F1");
    // The warning goes; its lines, with what was repaired, stay in the
    // conclusions window.
    ASSERT_TRUE(wait_gone(t, "Warning")) << t.capture(false);
    // A change: a new object, through the object editor.
    t.keys("C-o");
    ASSERT_TRUE(t.wait_for("Enter Object Selection")) << t.capture(false);
    t.keys("F3");
    t.keys("zz");
    t.keys("F5");
    ASSERT_TRUE(t.wait_for("Select Object")) << t.capture(false);
    t.keys("F1");
    ASSERT_TRUE(wait_gone(t, "Select Object")) << t.capture(false);
    t.keys("C-s");
    ASSERT_TRUE(t.wait_for("Please Confirm")) << t.capture(false);
    EXPECT_NE(t.capture(false).find("repaired"), std::string::npos) << t.capture(false);
    EXPECT_EQ(file_bytes(kb), bytes) << "nothing is written before the answer";
    t.keys("F3");
    ASSERT_TRUE(t.wait_for("saved")) << t.capture(false);
    EXPECT_EQ(file_bytes(backup), bytes);
    EXPECT_NE(file_bytes(kb), bytes);
    unlink(kb.c_str());
    unlink(backup.c_str());
}

// A FIFO named on the command line is refused at once, and the keys work.
TEST(KbFilesEndToEnd, AFifoOnTheCommandLineIsRefused) {
    if (run("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
    Tmux t;
    const std::string fifo = t.file("pipe.kb");
    unlink(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_TRUE(t.start_ok(PROGRAM + " " + fifo + "\necho EXIT=$?\nsleep 30\n"));
    ASSERT_TRUE(t.wait_for("is a pipe, a device")) << t.capture(false);
    t.keys("F1");
    ASSERT_TRUE(wait_gone(t, "is a pipe, a device")) << t.capture(false);
    t.keys("C-q");
    ASSERT_TRUE(t.wait_for("EXIT=0")) << t.capture(false);
    unlink(fifo.c_str());
}
