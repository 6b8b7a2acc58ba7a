/*
 * Builds the directory tree that the dialog tests walk through, runs a dialog on input queued
 * beforehand, and reads the screen shots back as text. SetUp must fix root before path() or
 * deep_dir() is used, since both build on it. select and ask discard unused input once the dialog
 * has ended. AsOtherUser lowers the effective ids for tests about permissions.
 */
#include "file_dialog_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include "external/file_prompt.h"
#include "external/file_selector.h"
#include "external/screen_services.h"
#include "model/dialogs.h"
#include "platform/headless_backend.h"
#include "platform/paths.h"
#include "screen/event.h"
#include "screen/window.h"
#include "ui/dispatch.h"
#include "ui/screen_dialogs.h"

std::string FileDialogTest::root;

std::string FileDialogTest::long_name() {
    return std::string(252, 'L') + ".kb";
}

std::string FileDialogTest::deep_dir() {
    return path("more/deep/" + std::string(100, 'd') + "/" + std::string(100, 'e') + "/" +
                std::string(100, 'f'));
}

void FileDialogTest::write_file(const std::string& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f) << path;
    std::fputs(text.c_str(), f);
    std::fclose(f);
}

void FileDialogTest::SetUp() {
    DeskTest::SetUp();
    external_services(&tables);
    const TempTree& t = tree_;
    ASSERT_FALSE(t.root.empty());
    chmod(t.root.c_str(), 0755);
    root = t.root.substr(0, t.root.size() - 1);
    for (const char* name :
         {"A.kb", "b.KB", "Car.Kb", "zeta.kb", "my kb.kb", "facts.fct", "MORE.FCT", "notes.txt",
          "README", ".hidden.kb", ".hidden.fct", ".git/config", "sub/inner.kb",
          "v1.2/inner/found.kb", "trail /x.kb", "locked/secret.kb"})
        t.file(name, std::string("contents of ") + name);
    t.file(long_name(), "long");
    t.dir("Apples");
    t.dir("sub/deeper");
    symlink((t.root + "sub").c_str(), (t.root + "link-to-sub").c_str());
    symlink((t.root + "missing-target").c_str(), (t.root + "dangling.kb").c_str());
    for (int i = 1; i <= 20; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "more/many/f%02d.kb", i);
        t.file(name, "many");
    }
    // t.root still ends in '/', so cutting its length off deep_dir() leaves the relative path from
    // more/ on.
    t.file(deep_dir().substr(t.root.size()) + "/" + long_name(), "deep");
    chmod(t.dir("more/shared").c_str(), 0777);
    // Closed only after secret.kb was written into it; TearDown opens it again so that the tree
    // can be removed.
    chmod((t.root + "locked").c_str(), 0);
    picker_start_dir = root;
    char here[4096];
    old_working_ = getcwd(here, sizeof here) ? here : "/";
    ASSERT_EQ(chdir(root.c_str()), 0);
}

void FileDialogTest::TearDown() {
    chmod((tree_.root + "locked").c_str(), 0755);
    if (chdir(old_working_.c_str()) != 0) ADD_FAILURE() << "cannot go back to " << old_working_;
    picker_start_dir.clear();
    DeskTest::TearDown();
}

FileDialogTest::Choice FileDialogTest::select(int kind, bool offer_new) {
    // is_new starts as true so that a test can see a cancelled selector set it to false.
    Choice c{false, "unchanged", true};
    c.chosen = select_file(" Open Knowledge Base ", kind, offer_new, &c.path, &c.is_new);
    headless_clear_script();
    return c;
}

FileDialogTest::Choice FileDialogTest::ask(int kind, const std::string& title) {
    Choice c{false, "unchanged", false};
    c.chosen = ask_file_name(title, kind, &c.path);
    headless_clear_script();
    return c;
}

std::string FileDialogTest::shot_text(const ScreenShot& shot, int row, int col, int length) {
    std::string text;
    // The low byte of a cell is its character, the high byte its colours; a stretch beyond the
    // last column is cut short.
    for (int c = col; c < col + length && c <= SCREEN_COLS; ++c)
        text += char(shot.at(row, c) & 0xFF);
    return text;
}

std::vector<std::string> FileDialogTest::list_rows(const ScreenShot& shot) {
    std::vector<std::string> rows;
    for (int r = 8; r <= 21; ++r) {
        std::string text = shot_text(shot, r, 33, 13);
        // For a blank row find_last_not_of gives npos, which plus 1 wraps to 0, so the whole text
        // goes.
        text.erase(text.find_last_not_of(' ') + 1);
        if (!text.empty()) rows.push_back(text);
    }
    return rows;
}

bool FileDialogTest::shows(const ScreenShot& shot, const std::string& text) {
    for (int r = 1; r <= SCREEN_ROWS; ++r)
        if (shot_text(shot, r, 1, SCREEN_COLS).find(text) != std::string::npos) return true;
    return false;
}

bool FileDialogTest::send_quit_request() {
    Event request{};
    request.kind = EVENT_REQUEST;
    request.modifier = REQUEST_QUIT;
    send_to_top_window(&request);
    return false;
}

std::string FileDialogTest::warning_text(const ScreenShot& shot) {
    std::string text;
    for (int r = 6; r <= 11; ++r) {
        // Runs of blanks shrink to one, and a row with text ends in one, so a message wrapped over
        // two rows can be searched as one phrase.
        for (char c : shot_text(shot, r, 16, 48))
            if (c != ' ' || (!text.empty() && text.back() != ' ')) text += c;
        if (!text.empty() && text.back() != ' ') text += ' ';
    }
    return text;
}

AsOtherUser::AsOtherUser() {
    if (geteuid() != 0) return;
    // The group goes first, because after seteuid the process may no longer change it; the
    // destructor takes the user back first for the same reason.
    switched_ = setegid(NOBODY) == 0 && seteuid(NOBODY) == 0;
}

AsOtherUser::~AsOtherUser() {
    if (!switched_) return;
    if (seteuid(0) != 0 || setegid(0) != 0) ADD_FAILURE() << "the privileges did not come back";
}
