// The file-name prompt: the suffix of each kind, the question before a
// file is replaced, files that cannot be written, and cancelling.
#include <sys/stat.h>
#include <unistd.h>

#include "../support/files.h"
#include "external/file_prompt.h"
#include "file_dialog_fixture.h"
#include "model/dialogs.h"
#include "platform/headless_backend.h"
#include "screen/event.h"
#include "screen/video.h"
#include "screen/window.h"
#include "ui/dispatch.h"

namespace {

constexpr int SHIFT = 3;

// Types the text over whatever the field holds.
void type_over(const std::string& text) {
    DeskTest::key(K_HOME);
    DeskTest::key(K_END, 0, SHIFT);
    DeskTest::type(text);
}

} // namespace

// The name is typed behind the working directory the field starts with.
TEST_F(FileDialogTest, ThePromptGivesTheSuffixOfItsKind) {
    struct Case {
        std::string typed;
        int kind;
        std::string path; // relative to the root
    };
    const Case table[] = {
        {"mykb", FILE_KIND_KB, "mykb.kb"},
        {"mykb.txt", FILE_KIND_KB, "mykb.kb"},
        {"MyKb.KB", FILE_KIND_KB, "MyKb.KB"},
        {"my.old.kb.txt", FILE_KIND_KB, "my.old.kb.kb"},
        {"v1.2/inner/new", FILE_KIND_KB, "v1.2/inner/new.kb"},
        {"v1.2/a.b.c", FILE_KIND_KB, "v1.2/a.b.kb"},
        {"My Base  ", FILE_KIND_KB, "My Base.kb"},
        {".profile", FILE_KIND_KB, ".profile.kb"},
        {"name.", FILE_KIND_KB, "name.kb"},
        // A knowledge base's text keeps its suffix: Save as writes that form.
        {"lamp.kbs", FILE_KIND_KB, "lamp.kbs"},
        {"Lamp.KBS", FILE_KIND_KB, "Lamp.KBS"},
        {"lamp.kbsx", FILE_KIND_KB, "lamp.kb"},
        {"lamp.kbs", FILE_KIND_FACTS, "lamp.fct"},
        {"sub/../found", FILE_KIND_FACTS, "found.fct"},
        {"found.kb", FILE_KIND_FACTS, "found.fct"},
        {"seen.FCT", FILE_KIND_FACTS, "seen.FCT"},
        {"listing.txt", FILE_KIND_ANY, "listing.txt"},
        {"v1.2/listing", FILE_KIND_ANY, "v1.2/listing"},
    };
    for (const Case& c : table) {
        type(c.typed);
        key(K_ENTER, 13);
        const Choice got = ask(c.kind);
        EXPECT_TRUE(got.chosen) << c.typed;
        EXPECT_EQ(got.path, path(c.path)) << c.typed;
    }
    // A name over the whole field, and the names that are no file's.
    EXPECT_EQ(prompted_path("/elsewhere/x.txt", FILE_KIND_KB), "/elsewhere/x.kb");
    EXPECT_EQ(prompted_path("relative", FILE_KIND_ANY), path("relative"));
    for (const char* none : {"", "   ", "/", "sub/", "sub/..", "."})
        EXPECT_EQ(prompted_path(none, FILE_KIND_KB), "") << none;
}

TEST_F(FileDialogTest, ThePromptStartsWithTheWorkingDirectory) {
    EXPECT_FALSE(ask(FILE_KIND_KB).chosen);
    ASSERT_EQ(snapshots.size(), 1u);
    EXPECT_EQ(shot_text(snapshots[0], 12, 23, int(root.size()) + 2), root + "/ ");
    ASSERT_EQ(chdir("/"), 0);
    snapshots.clear();
    static int row, col;
    on_idle = [] { return row = cursor_row(), col = cursor_column(), false; };
    EXPECT_FALSE(ask(FILE_KIND_KB, " Knowledge Base File Name ").chosen);
    ASSERT_EQ(snapshots.size(), 1u);
    EXPECT_TRUE(golden_matches("file_prompt", snapshots[0], 10, 20, 8, 42));
    EXPECT_EQ(row, 12);
    EXPECT_EQ(col, 24) << "behind the root's '/'";
}

// Whether the file exists is asked of the file system, whatever this user
// may read: Yes replaces, No gives up.
TEST_F(FileDialogTest, AFileThatExistsIsReplacedOnlyWhenConfirmed) {
    type("A"), key(K_ENTER, 13), key(K_F3);
    Choice got = ask(FILE_KIND_KB);
    EXPECT_TRUE(got.chosen);
    EXPECT_EQ(got.path, path("A.kb"));
    type("A"), key(K_ENTER, 13);
    got = ask(FILE_KIND_KB);
    ASSERT_EQ(snapshots.size(), 1u);
    EXPECT_TRUE(shows(snapshots[0], "already exists. Replace it?"));
    EXPECT_FALSE(got.chosen) << "the script's end answers No";
    EXPECT_EQ(got.path, "unchanged");
    snapshots.clear();
    // One this user may write but not read.
    const std::string hidden = path("more/shared/unreadable.kb");
    write_file(hidden, "old");
    chmod(hidden.c_str(), 0200);
    if (chown(hidden.c_str(), NOBODY, NOBODY) != 0 && geteuid() == 0) FAIL();
    {
        AsOtherUser nobody;
        type_over(hidden), key(K_ENTER, 13), key(K_F1);
        got = ask(FILE_KIND_KB);
    }
    EXPECT_FALSE(got.chosen);
    EXPECT_TRUE(snapshots.empty()) << "F1 answered the question";
    EXPECT_EQ(window_count(), 0);
}

// Reported at once, the prompt going on so that another name can be typed:
// nothing of the file is touched, and the caller sees no failed save.
TEST_F(FileDialogTest, AFileThatCannotBeWrittenIsReportedBeforeAnythingIsWritten) {
    const std::string read_only = path("ro.kb");
    write_file(read_only, "kept");
    chmod(read_only.c_str(), 0444);
    struct Case {
        std::string typed;
        int kind;
        const char* report;
    };
    const Case table[] = {
        {"ro", FILE_KIND_KB, "ro.kb is read-only"},
        {"sub", FILE_KIND_ANY, "sub is not a file that can be written"},
        {"nowhere/x", FILE_KIND_KB, "directory does not exist"},
        {std::string(300, 'n'), FILE_KIND_ANY, "longer than the file system allows"},
        {"sub/", FILE_KIND_ANY, "type the name of the file"},
    };
    for (const Case& c : table) {
        snapshots.clear();
        type(c.typed), key(K_ENTER, 13);
        const Choice got = ask(c.kind);
        EXPECT_FALSE(got.chosen) << c.typed;
        ASSERT_EQ(snapshots.size(), 2u) << c.typed;
        EXPECT_NE(warning_text(snapshots[0]).find(c.report), std::string::npos)
            << warning_text(snapshots[0]);
        EXPECT_TRUE(shows(snapshots[1], "F3-CANCEL")) << "the prompt goes on: " << c.typed;
    }
    EXPECT_EQ(file_bytes(read_only), "kept");
    // Another name after the report is taken.
    type("ro"), key(K_ENTER, 13), key(K_ESC), key(14, 8), key(14, 8), type("rw"), key(K_ENTER, 13);
    const Choice got = ask(FILE_KIND_KB);
    EXPECT_TRUE(got.chosen);
    EXPECT_EQ(got.path, path("rw.kb"));
}

TEST_F(FileDialogTest, ThePromptIsCancelledByEscF3OrQuit) {
    for (void (*script)() :
         {+[] { type("x"), key(K_ESC); }, +[] { key(K_F3); }, +[] { press(14, 45); }}) {
        script();
        const Choice got = ask(FILE_KIND_KB);
        EXPECT_FALSE(got.chosen);
        EXPECT_EQ(got.path, "unchanged");
        EXPECT_TRUE(snapshots.empty());
    }
    // The labels answer a press; elsewhere a press goes to the field.
    type("y"), press(12, 30), release(12, 30), press(14, 26);
    EXPECT_EQ(ask(FILE_KIND_KB).path, path("y.kb"));
    on_idle = send_quit_request;
    Choice got{false, "unchanged", false};
    got.chosen = ask_file_name("t", FILE_KIND_KB, &got.path);
    EXPECT_FALSE(got.chosen);
    EXPECT_FALSE(headless_script_empty()) << "the request ended it, not the Esc after it";
    headless_clear_script();
}
