// The guide's pictures: scripted sessions on the headless desk, each
// screen written whole as a golden screen into the directory named on the
// command line (screen_svg then draws them). The sessions work on copies of
// the samples in one fixed directory, so that the paths the screens show
// are the same on every machine.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "../support/golden.h"
#include "../ui/desk_fixture.h"
#include "core/resource.h"
#include "core/search_path.h"
#include "editors/editors.h"
#include "external/screen_services.h"
#include "ui/first_hint.h"
#include "ui/question.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* GUIDE_DIR = "/tmp/wyndrell-guide";
std::string out_dir;

class Picture : public DeskTest {
  protected:
    void SetUp() override {
        DeskTest::SetUp();
        res_path = WYNDRELL_BUILD_DIR "/wyndrell.res";
        resource_close();
        editors_services(&tables);
        external_services(&tables);
        tables.writers.why = screen_write_why;
        start_dir = std::string(GUIDE_DIR) + "/samples/";
        open_kb(start_dir + "car.kb");
    }
    // The screen as it was when the script ran out the first time.
    static void keep(const char* name) {
        ASSERT_FALSE(snapshots.empty());
        std::ofstream(out_dir + "/" + name + ".txt", std::ios::binary)
            << golden_render(snapshots.front(), 1, 1, SCREEN_ROWS, SCREEN_COLS);
    }
};

} // namespace

TEST_F(Picture, desk) {
    first_hint_show();
    run();
    keep("desk");
}

TEST_F(Picture, desk_menu) {
    alt('i');
    run();
    keep("desk_menu");
}

TEST_F(Picture, listing) {
    alt('r');
    type("d");
    run();
    keep("listing");
}

TEST_F(Picture, question) {
    ctrl('a');
    run();
    keep("question");
}

TEST_F(Picture, question_why) {
    static int idle;
    idle = 0;
    on_idle = [] {
        if (idle++ > 0) return false;
        key(K_F2);
        return true;
    };
    ctrl('a');
    run();
    keep("question_why");
}

TEST_F(Picture, rule_editor) {
    ctrl('r');
    key(63); // F5-Find
    key(64); // F6-Select
    run();
    keep("rule_editor");
}

TEST_F(Picture, file_selector) {
    alt('f');
    type("o");
    run();
    keep("file_selector");
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: screen_pictures OUTPUT-DIRECTORY\n");
        return 2;
    }
    out_dir = fs::absolute(argv[1]).string();
    // One maker of pictures at a time uses the fixed directory.
    const int lock = open((std::string(GUIDE_DIR) + ".lock").c_str(), O_CREAT | O_RDWR, 0600);
    if (lock < 0 || flock(lock, LOCK_EX) != 0) {
        std::perror("screen_pictures: the lock beside the samples' copies");
        return 1;
    }
    std::error_code failed;
    fs::remove_all(GUIDE_DIR, failed);
    fs::create_directories(std::string(GUIDE_DIR) + "/samples", failed);
    for (const char* name :
         {"car.kb", "car.answers", "car.fct", "credit.kb", "identify.kb", "loan.kb"})
        fs::copy_file(std::string(WYNDRELL_SOURCE_DIR) + "/samples/" + name,
                      std::string(GUIDE_DIR) + "/samples/" + name, failed);
    fs::create_directories(out_dir, failed);
    // The file selector starts in the working directory.
    fs::current_path(std::string(GUIDE_DIR) + "/samples", failed);
    const int status = failed ? 1 : RUN_ALL_TESTS();
    fs::remove_all(GUIDE_DIR, failed);
    close(lock);
    return status;
}
