// The File menu's commands with the selector and the prompt on the screen:
// the start without a knowledge base, Open, New, Save as, Read and Save
// facts, and the text of a viewer saved to a file.
#include <filesystem>

#include "../support/files.h"
#include "core/search_path.h"
#include "core/startup.h"
#include "file_dialog_fixture.h"
#include "model/kb.h"
#include "model/list.h"
#include "ui/dispatch.h"
#include "ui/menus.h"

namespace {

// Gives the test its own copy and returns the path for comparison with current_kb_path. copy_file
// throws when the target exists or its directory does not, so a test copies to one place once.
std::string copy_sample(const std::string& name, const std::string& to) {
    std::filesystem::copy_file(DeskTest::sample(name), to);
    return to;
}

} // namespace

TEST_F(FileDialogTest, TheStartWithoutAKnowledgeBaseShowsTheSelector) {
    const std::string car = copy_sample("car.kb", path("sub/car.kb"));
    startup_choices.kb_path.clear();
    clear_menus();
    // No keys are waiting, so the selector is shown once and then cancelled, which makes the
    // command return 0.
    EXPECT_EQ(dispatch_command(0), 0);
    ASSERT_EQ(snapshots.size(), 1u);
    EXPECT_NE(shot_text(snapshots[0], 3, 21, 38).find(" Open Knowledge Base "), std::string::npos);
    EXPECT_TRUE(current_kb_path.empty()) << "cancelled: the empty knowledge base stays";
    EXPECT_EQ(list_first(kb.rules), nullptr);
    // The text is typed behind the start directory; the first Enter lists sub and the second takes
    // its first file, car.kb, which sorts before inner.kb.
    type("/sub"), key(K_ENTER, 13), key(K_ENTER, 13);
    EXPECT_EQ(dispatch_command(0), 1);
    EXPECT_EQ(current_kb_path, car);
    EXPECT_NE(list_first(kb.rules), nullptr);
    set_menus_idle();
}

TEST_F(FileDialogTest, OpenAndSaveAsFromTheMenu) {
    set_menus_idle();
    for (int item : {2, 3, 6, 9, 10})
        EXPECT_TRUE(menu_item_enabled(MENU_FILE, item)) << "File item " << item;
    const std::string car = copy_sample("car.kb", path("sub/car.kb"));
    alt('f'), type("O"), type("/sub"), key(K_ENTER, 13), key(K_ENTER, 13);
    run();
    EXPECT_EQ(current_kb_path, car);
    // The prompt puts the name behind the working directory and adds the suffix, giving copy.kb in
    // the root.
    alt('f'), type("A"), type("copy"), key(K_ENTER, 13);
    run();
    EXPECT_EQ(current_kb_path, path("copy.kb"));
    EXPECT_EQ(file_bytes(path("copy.kb")), file_bytes(car)) << "read and saved: the same bytes";
}

TEST_F(FileDialogTest, NewFromTheSelectorOrTheMenu) {
    set_menus_idle();
    // F2 is New in the selector and leads on to the prompt for the name.
    alt('f'), type("O"), key(K_F2), type("fresh"), key(K_ENTER, 13);
    run();
    EXPECT_EQ(current_kb_path, path("fresh.kb"));
    EXPECT_NE(file_bytes(path("fresh.kb")).find("knowledge base file"), std::string::npos);
    // A name that cannot be written is refused before the knowledge base
    // open now is thrown away.
    open_kb(copy_sample("car.kb", path("sub/car.kb")));
    write_file(path("ro.kb"), "kept");
    std::filesystem::permissions(path("ro.kb"), std::filesystem::perms::owner_read);
    // Emptied so that the first shot afterwards is the warning.
    snapshots.clear();
    ctrl('n'), type("ro"), key(K_ENTER, 13);
    run();
    ASSERT_FALSE(snapshots.empty());
    EXPECT_NE(warning_text(snapshots[0]).find("read-only"), std::string::npos);
    EXPECT_EQ(current_kb_path, path("sub/car.kb"));
    EXPECT_NE(list_first(kb.rules), nullptr);
    EXPECT_EQ(file_bytes(path("ro.kb")), "kept");
}

TEST_F(FileDialogTest, FactsFromTheMenu) {
    open_kb(copy_sample("car.kb", path("sub/car.kb")));
    copy_sample("car.fct", path("sub/car.fct"));
    set_menus_idle();
    // The selector lists only fact files here, so the second Enter takes car.fct although car.kb
    // lies beside it.
    alt('f'), type("E"), type("/sub"), key(K_ENTER, 13), key(K_ENTER, 13);
    run();
    ASSERT_FALSE(snapshots.empty());
    EXPECT_TRUE(shows(snapshots.back(), "Facts read."));
    alt('f'), type("V"), type("found"), key(K_ENTER, 13);
    run();
    EXPECT_NE(file_bytes(path("found.fct")).find("fact file"), std::string::npos);
}

TEST_F(FileDialogTest, TheTextOfAViewerGoesToTheFileNamed) {
    open_kb(copy_sample("car.kb", path("sub/car.kb")));
    set_menus_idle();
    // The script ends with the prompt open, which leaves a shot of it and cancels; the next round
    // types a name.
    alt('r'), type("D"), ctrl('t');
    run();
    ASSERT_FALSE(snapshots.empty());
    EXPECT_NE(shot_text(snapshots[0], 10, 20, 40).find(" Enter File Name "), std::string::npos);
    alt('r'), type("D"), ctrl('t'), type("rules.txt"), key(K_ENTER, 13);
    run();
    // rfind from position 0 can match only at the start, so a result of 0 means that the file
    // begins with this title.
    EXPECT_EQ(
        file_bytes(path("rules.txt")).rfind("Rules of the knowledge base " + path("sub/car.kb"), 0),
        0u);
}
