// The shell and the pictures: the terminal handed over and the screen taken
// back exactly; the picture viewer `show` found along the search path, and
// the one in wlibrary/ with whatever terminal image viewer is installed.
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>

#include "../support/temp_tree.h"
#include "core/msg.h"
#include "core/search_path.h"
#include "engine/consult_io.h"
#include "external/picture.h"
#include "external/shell.h"
#include "guest_desk_fixture.h"
#include "model/words.h"
#include "platform/headless_backend.h"
#include "screen/scheme.h"
#include "screen/video.h"
#include "ui/menus.h"

namespace {

void script_file(const std::string& path, const std::string& body) {
    std::ofstream(path) << "#!/bin/sh\n" << body;
    chmod(path.c_str(), 0755);
}

class HandOverTest : public GuestDeskTest {
  protected:
    void SetUp() override {
        GuestDeskTest::SetUp();
        current_kb_path = tree.root + "pictures.kb";
        const char* shell = std::getenv("SHELL");
        saved_shell = shell ? shell : "";
    }
    void TearDown() override {
        setenv("SHELL", saved_shell.c_str(), 1);
        GuestDeskTest::TearDown();
    }
    TempTree tree;
    std::string saved_shell;
};

TEST_F(HandOverTest, TheShellRunsAndTheScreenComesBackExactly) {
    script_file(tree.root + "fake-shell", "echo ran > \"" + tree.root + "ran\"\n");
    setenv("SHELL", (tree.root + "fake-shell").c_str(), 1);
    write_text(10, 10, 0x1F, "something on the screen");
    const ScreenShot before = screen();
    EXPECT_EQ(shell_to_dos(), 1);
    EXPECT_EQ(read_file_text(tree.root + "ran"), "ran\n");
    EXPECT_EQ(screen().cells, before.cells);
    EXPECT_EQ(current_cursor_shape, scheme.hidden_cursor);
    // Again, from the File menu.
    unlink((tree.root + "ran").c_str());
    EXPECT_TRUE(shell_available());
    run_shell();
    EXPECT_EQ(read_file_text(tree.root + "ran"), "ran\n");
}

std::string warning_seen;

TEST_F(HandOverTest, AShellThatCannotStartIsAWarning) {
    setenv("SHELL", (tree.root + "no-such-shell").c_str(), 1);
    warning_seen.clear();
    on_idle = [] {
        for (int r = 1; r <= 25 && warning_seen.empty(); ++r)
            if (row(r).find(msg(412).substr(0, 20)) != std::string::npos) warning_seen = row(r);
        return false;
    };
    EXPECT_EQ(shell_to_dos(), 1);
    EXPECT_FALSE(warning_seen.empty());
    EXPECT_EQ(shell_program(), tree.root + "no-such-shell");
    unsetenv("SHELL");
    EXPECT_EQ(shell_program(), "/bin/sh");
}

TEST_F(HandOverTest, APictureIsShownByTheViewerAndStaysUntilAKey) {
    const std::string record = tree.root + "shown";
    script_file(tree.root + "show", "echo \"$1\" >> \"" + record + "\"\nexit ${SHOW_STATUS:-0}\n");
    tree.file("car.png", "picture");
    tree.file("motor.png", "picture");
    key(K_ENTER);
    EXPECT_EQ(show_pict_wait("car.png"), 1);
    EXPECT_EQ(read_file_text(record), tree.root + "car.png\n");
    EXPECT_TRUE(headless_script_empty()) << "the key was waited for";
    // Any other status: the screen comes back at once.
    setenv("SHOW_STATUS", "1", 1);
    key(K_ENTER);
    EXPECT_EQ(show_pict_wait("CAR.PNG"), 1);
    EXPECT_FALSE(headless_script_empty());
    headless_clear_script();
    unsetenv("SHOW_STATUS");
    // A name that is only a synonym's text shows the synonym's file.
    word_join_synonyms(word_intern("automobile"), word_intern("motor.png"));
    key(K_ENTER);
    EXPECT_EQ(show_pict_wait("automobile"), 1);
    EXPECT_NE(read_file_text(record).find(tree.root + "motor.png\n"), std::string::npos);
    // Neither a file nor a word: nothing said. A word without a file: 1005.
    EXPECT_EQ(show_pict_wait("nothing.png"), 0);
    EXPECT_EQ(conclusions(), "");
    word_intern("lorry.png");
    EXPECT_EQ(show_pict_wait("lorry.png"), 0);
    EXPECT_NE(conclusions().find(msg(1005, "lorry.png").substr(0, 40)), std::string::npos);
    // The SHOW action goes the same way.
    key(K_ENTER);
    io_show_picture("car.png");
    const std::string shown = read_file_text(record);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), 4);
}

TEST_F(HandOverTest, NoViewerIsMessage1005) {
    tree.file("car.png", "picture");
    const std::string program = program_dir, start = start_dir;
    program_dir = start_dir = tree.dir("program");
    EXPECT_EQ(show_pict_wait("car.png"), 0);
    EXPECT_NE(conclusions().find(msg(1005, "car.png").substr(0, 40)), std::string::npos)
        << conclusions();
    program_dir = program;
    start_dir = start;
}

// The viewer in wlibrary/, run with PATH holding only what the test puts
// there, so that no installed image viewer is used.
int run_show(const std::string& path_dir, const std::string& picture, std::string* errors) {
    const std::string err = path_dir + "errors";
    const std::string command = "env PATH='" + path_dir +
                                "' /bin/sh '" WYNDRELL_BUILD_DIR "/wlibrary/show' '" + picture +
                                "' 2>'" + err + "' >/dev/null";
    const int status = std::system(command.c_str());
    *errors = read_file_text(err);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ShowProgram, DrawsWithAnInstalledViewerAndFailsWithoutOne) {
    TempTree tree;
    const std::string picture = tree.file("car.png", "picture");
    const std::string empty = tree.dir("empty");
    std::string errors;
    EXPECT_EQ(run_show(empty, picture, &errors), 1);
    EXPECT_NE(errors.find("no terminal image viewer"), std::string::npos) << errors;
    EXPECT_EQ(run_show(empty, tree.root + "missing.png", &errors), 1);

    const std::string viewers = tree.dir("viewers");
    script_file(viewers + "timg", "echo \"$1\" > '" + tree.root + "drawn'\n");
    EXPECT_EQ(run_show(viewers, picture, &errors), 0) << errors;
    EXPECT_EQ(read_file_text(tree.root + "drawn"), picture + "\n");
    // The first of the viewers wins; one that fails makes show fail.
    script_file(viewers + "chafa", "exit 3\n");
    EXPECT_EQ(run_show(viewers, picture, &errors), 1);
    EXPECT_NE(errors.find("chafa could not draw"), std::string::npos) << errors;
}

} // namespace
