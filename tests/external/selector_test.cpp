// The file selector: what it lists and in which order, choosing by keys and
// by mouse, moving through a long list, directories that cannot be read or
// whose path is too long, New, and cancelling.
#include <sys/stat.h>

#include "external/directory_listing.h"
#include "external/file_selector.h"
#include "file_dialog_fixture.h"
#include "model/dialogs.h"
#include "platform/headless_backend.h"
#include "screen/event.h"
#include "screen/field.h"
#include "screen/scheme.h"
#include "screen/video.h"
#include "screen/window.h"
#include "ui/dispatch.h"

namespace {

const std::vector<std::string> ROOT_DIRECTORIES = {"../",   "Apples/", "link-to-sub/", "locked/",
                                                   "more/", "sub/",    "trail /",      "v1.2/"};

std::vector<std::string> with_directories(std::vector<std::string> files) {
    files.insert(files.end(), ROOT_DIRECTORIES.begin(), ROOT_DIRECTORIES.end());
    return files;
}

constexpr int SHIFT = 3;

void repeat(int scan, int times) {
    for (int i = 0; i < times; ++i)
        DeskTest::key(scan);
}

// A script, from a directory below the root (empty: the root), that ends
// with a file chosen.
struct ChoiceCase {
    const char* what;
    std::string start;
    void (*script)();
    std::string chosen;
};

void expect_chosen(const ChoiceCase& c) {
    using T = FileDialogTest;
    picker_start_dir = c.start.empty() ? T::root : T::path(c.start);
    c.script();
    const T::Choice got = T::select(FILE_KIND_KB);
    EXPECT_TRUE(got.chosen) << c.what;
    EXPECT_EQ(got.path, T::path(c.chosen)) << c.what;
    EXPECT_FALSE(got.is_new) << c.what;
    EXPECT_TRUE(T::snapshots.empty()) << c.what << ": the script ran out";
    EXPECT_EQ(window_count(), 0) << c.what;
    T::snapshots.clear();
}

} // namespace

// Files of the kind in either case, sorted without regard to case, then the
// directories with ".." first; hidden entries, other kinds and a link that
// leads nowhere are left out; a row shows 13 characters of a name.
TEST_F(FileDialogTest, ListsTheFilesOfTheKindThenTheDirectories) {
    struct Row {
        int kind;
        std::vector<std::string> rows;
    };
    const Row table[] = {
        {FILE_KIND_KB,
         with_directories({"A.kb", "b.KB", "Car.Kb", std::string(13, 'L'), "my kb.kb", "zeta.kb"})},
        {FILE_KIND_FACTS, with_directories({"facts.fct", "MORE.FCT"})},
    };
    for (const Row& r : table) {
        snapshots.clear();
        EXPECT_FALSE(select(r.kind).chosen);
        ASSERT_EQ(snapshots.size(), 1u);
        EXPECT_EQ(list_rows(snapshots[0]), r.rows) << "kind " << r.kind;
        ASSERT_LT(root.size(), 29u);
        EXPECT_EQ(shot_text(snapshots[0], 5, 25, int(root.size())), root);
    }
    // Every name, whole, for the kind that takes any file.
    std::vector<FileEntry> any;
    ASSERT_EQ(list_directory(root, FILE_KIND_ANY, &any), DIRECTORY_READ);
    std::vector<std::string> names;
    for (const FileEntry& e : any)
        names.push_back(e.name + (e.directory ? "/" : ""));
    const std::vector<std::string> expected = {
        "A.kb",         "b.KB",      "Car.Kb", "facts.fct", long_name(), "MORE.FCT",
        "my kb.kb",     "notes.txt", "README", "zeta.kb",   "../",       "Apples/",
        "link-to-sub/", "locked/",   "more/",  "sub/",      "trail /",   "v1.2/"};
    EXPECT_EQ(names, expected);
    std::vector<FileEntry> top;
    ASSERT_EQ(list_directory("/", FILE_KIND_ANY, &top), DIRECTORY_READ);
    for (const FileEntry& e : top)
        EXPECT_NE(e.name, "..") << "the root has nothing above it";
}

TEST_F(FileDialogTest, TheSelectorIsDrawnExactly) {
    select(FILE_KIND_FACTS, false);
    ASSERT_EQ(snapshots.size(), 1u);
    // Below the path, which names the test's own directory.
    EXPECT_TRUE(golden_matches("file_selector", snapshots[0], 6, 21, 20, 40));
    const ScreenShot& s = snapshots[0];
    EXPECT_EQ(s.at(8, 33) >> 8, scheme.picker_attr) << "a file";
    EXPECT_EQ(s.at(10, 33) >> 8, scheme.picker_frame_attr) << "a directory";
    EXPECT_EQ(s.at(23, 36) >> 8, make_attr(7, 1)) << "New is not offered";
    EXPECT_EQ(shot_text(s, 3, 21, 38).find(" Open Knowledge Base "), 8u);
}

// Each script ends with a file chosen; a directory on the way is entered,
// never given as the file.
TEST_F(FileDialogTest, ChoosingByKeys) {
    const ChoiceCase table[] = {
        {"Down takes the list, Down moves, Enter chooses", "",
         [] { key(K_DOWN), key(K_DOWN), key(K_ENTER, 13); }, "b.KB"},
        {"Tab takes the list on its first entry", "", [] { key(15, 9), key(K_ENTER, 13); }, "A.kb"},
        {"F1 in the path field chooses the first file", "", [] { key(K_F1); }, "A.kb"},
        {"a blank inside a name is kept", "",
         [] { key(K_PGDN), key(K_UP), key(K_UP), key(K_UP), key(K_F1); }, "my kb.kb"},
        {"the whole of a long name", "",
         [] { key(K_DOWN), key(K_DOWN), key(K_DOWN), key(K_DOWN), key(K_F1); }, long_name()},
        {"a path typed behind the directory", "",
         [] { type("/sub"), key(K_ENTER, 13), key(K_ENTER, 13); }, "sub/inner.kb"},
        {"a relative path over the selected text", "",
         [] {
             key(K_HOME), key(K_END, 0, SHIFT);
             type("v1.2/inner"), key(K_ENTER, 13), key(K_F1);
         },
         "v1.2/inner/found.kb"},
        {"a path that is not there brings the last good one back", "",
         [] { type("/nothing"), key(K_ENTER, 13), key(K_F1); }, "A.kb"},
        {"Enter on a directory enters it", "",
         [] { key(K_DOWN), key(K_END), key(K_UP), key(K_UP), key(K_ENTER, 13), key(K_ENTER, 13); },
         "sub/inner.kb"},
        {"F1 on a directory enters it", "v1.2",
         [] { key(K_DOWN), key(K_DOWN), key(K_F1), key(K_F1); }, "v1.2/inner/found.kb"},
        {".. goes up", "sub", [] { key(K_DOWN), key(K_DOWN), key(K_ENTER, 13), key(K_F1); },
         "A.kb"},
        {"a directory whose name ends in a blank", "",
         [] { key(K_DOWN), key(K_END), key(K_UP), key(K_ENTER, 13), key(K_F1); }, "trail /x.kb"},
        {"a link to a directory is one", "",
         [] { key(K_DOWN), key(K_END), repeat(K_UP, 5), key(K_ENTER, 13), key(K_F1); },
         "link-to-sub/inner.kb"},
        {"letters typed in the list go to the first entry they begin", "",
         [] { key(15, 9), type("MY"), key(K_ENTER, 13); }, "my kb.kb"},
        {"a letter that continues no name begins another", "",
         [] { key(15, 9), type("mb"), key(K_ENTER, 13); }, "b.KB"},
        {"after a typed path, letters choose in the list it gave", "",
         [] { type("/sub"), key(K_ENTER, 13), type("in"), key(K_ENTER, 13); }, "sub/inner.kb"},
        {"the path typed but not listed is not joined to the name", "",
         [] { type("/sub"), key(K_PGDN), key(K_PGUP), key(K_F1); }, "A.kb"},
    };
    for (const ChoiceCase& c : table)
        expect_chosen(c);
}

TEST_F(FileDialogTest, ChoosingByMouse) {
    const ChoiceCase table[] = {
        {"a first press selects, a second chooses", "", [] { press(9, 35), press(9, 35); }, "b.KB"},
        {"two presses enter a directory, whose first entry is then the current one", "",
         [] { press(19, 34), press(19, 34), press(8, 34); }, "sub/inner.kb"},
        {"F1-OK on a directory enters it, on a file chooses it", "",
         [] { press(19, 34), press(23, 25), press(23, 29); }, "sub/inner.kb"},
        {"the down arrow goes to the last row, then scrolls while held", "more/many",
         [] { press(21, 47), held(21, 47), press(23, 24); }, "more/many/f15.kb"},
        {"the up arrow", "", [] { press(11, 34), press(8, 47), press(23, 26); }, "Car.Kb"},
        {"the track below the thumb, on it and above it", "",
         [] { press(8, 34), press(15, 47), press(15, 47), press(10, 47), press(23, 26); }, "A.kb"},
        {"a press in the path field, then Enter lists what was typed", "",
         [] {
             press(9, 35), press(5, 25 + int(root.size()));
             type("/more/many"), key(K_ENTER, 13), key(K_F1);
         },
         "more/many/f01.kb"},
    };
    for (const ChoiceCase& c : table)
        expect_chosen(c);
}

// Twenty files and "..": Down from row 13 scrolls by one, PgDn moves seven
// entries, the thumb stands on top for the first entry and at the bottom
// for the last.
TEST_F(FileDialogTest, MovingThroughALongList) {
    struct Case {
        const char* what;
        void (*script)();
        const char* first_row;
        int highlighted_row; // 8 to 21
        int thumb_row;       // 9 to 20
    };
    const Case table[] = {
        {"the start", [] {}, "f01.kb", 0, 9},
        {"row 12", [] { repeat(K_DOWN, 13); }, "f01.kb", 20, 16},
        {"from row 13 Down scrolls", [] { repeat(K_DOWN, 15); }, "f02.kb", 21, 17},
        {"PgDn twice", [] { key(K_PGDN), key(K_PGDN); }, "f02.kb", 21, 17},
        {"PgDn three times stops on the last", [] { key(K_PGDN), key(K_PGDN), key(K_PGDN); },
         "f08.kb", 21, 20},
        {"and stays there", [] { repeat(K_PGDN, 5); }, "f08.kb", 21, 20},
        {"PgUp", [] { repeat(K_PGDN, 5), key(K_PGUP), key(K_UP); }, "f08.kb", 13, 16},
        {"End", [] { key(K_DOWN), key(K_END); }, "f08.kb", 21, 20},
        {"Home", [] { key(K_DOWN), key(K_END), key(K_HOME); }, "f01.kb", 8, 9},
    };
    for (const Case& c : table) {
        picker_start_dir = path("more/many");
        snapshots.clear();
        c.script();
        select(FILE_KIND_KB);
        ASSERT_EQ(snapshots.size(), 1u) << c.what;
        const ScreenShot& s = snapshots[0];
        EXPECT_EQ(list_rows(s)[0], c.first_row) << c.what;
        for (int r = 8; r <= 21; ++r)
            EXPECT_EQ(s.at(r, 33) >> 8 == scheme.bright_attr, r == c.highlighted_row)
                << c.what << ", row " << r;
        for (int r = 9; r <= 20; ++r)
            EXPECT_EQ(s.at(r, 47) & 0xFF, r == c.thumb_row ? 178 : 176) << c.what << ", row " << r;
    }
}

// A directory this user may not read: a warning, and the list and the path
// stay those of the directory listed before.
TEST_F(FileDialogTest, ADirectoryThatCannotBeReadKeepsTheLastGoodPath) {
    {
        AsOtherUser nobody;
        key(K_DOWN), key(K_END), repeat(K_UP, 4), key(K_ENTER, 13);
        EXPECT_FALSE(select(FILE_KIND_KB).chosen);
    }
    ASSERT_EQ(snapshots.size(), 2u);
    EXPECT_NE(warning_text(snapshots[0]).find("locked cannot be read"), std::string::npos)
        << warning_text(snapshots[0]);
    EXPECT_EQ(list_rows(snapshots[1])[0], "A.kb");
    EXPECT_EQ(shot_text(snapshots[1], 17, 33, 7), "locked/") << "the highlight stays on it";
    EXPECT_EQ(snapshots[1].at(17, 33) >> 8, scheme.bright_attr);
    // Started there, the list is empty and there is nothing to choose.
    snapshots.clear();
    picker_start_dir = path("locked");
    const int bells = headless_bell_count();
    {
        AsOtherUser nobody;
        // Enter takes the warning away; F1 in the path field and Enter in
        // the list find nothing to choose.
        key(K_ENTER, 13), key(K_F1), key(K_DOWN), key(K_ENTER, 13);
        EXPECT_FALSE(select(FILE_KIND_KB).chosen);
    }
    ASSERT_EQ(snapshots.size(), 1u);
    EXPECT_TRUE(list_rows(snapshots[0]).empty());
    EXPECT_GE(headless_bell_count(), bells + 2);
}

// Nothing is cut: a path beyond 300 characters and a 255-character name
// come back whole; a directory whose path the field cannot hold is refused.
TEST_F(FileDialogTest, LongPathsAreWholeOrRefused) {
    picker_start_dir = deep_dir();
    key(K_F1);
    Choice got = select(FILE_KIND_KB);
    ASSERT_TRUE(got.chosen);
    EXPECT_EQ(got.path, deep_dir() + "/" + long_name());
    EXPECT_GT(got.path.size(), 512u);

    const std::string too_long = std::string(200, 'g');
    std::filesystem::create_directories(deep_dir() + "/" + too_long);
    ASSERT_GT((deep_dir() + "/" + too_long).size(), size_t(FIELD_MAX));
    snapshots.clear();
    key(K_DOWN), key(K_END), key(K_ENTER, 13);
    got = select(FILE_KIND_KB);
    EXPECT_FALSE(got.chosen);
    ASSERT_EQ(snapshots.size(), 2u);
    EXPECT_NE(warning_text(snapshots[0]).find("longer than the path field"), std::string::npos);
    // The directory listed before stays, its entry highlighted: the field
    // shows that entry's path.
    const std::string entry = deep_dir() + "/" + too_long;
    EXPECT_EQ(shot_text(snapshots[1], 5, 25, 28), entry.substr(entry.size() - 28));
    EXPECT_EQ(list_rows(snapshots[1])[0], long_name().substr(0, 13));
}

// A name in UTF-8 is shown in the screen's characters and given back as
// it is on the disk.
TEST_F(FileDialogTest, NamesInUtf8AreShownAsTheScreenHasThemAndGivenWhole) {
    write_file(path("more/caf\xc3\xa9.kb"), "");
    picker_start_dir = path("more");
    select(FILE_KIND_KB);
    ASSERT_EQ(snapshots.size(), 1u);
    EXPECT_EQ(list_rows(snapshots[0])[0], "caf\x82.kb");
    key(K_F1);
    EXPECT_EQ(select(FILE_KIND_KB).path, path("more/caf\xc3\xa9.kb"));
}

TEST_F(FileDialogTest, NewOnlyWhenOffered) {
    key(K_F2);
    Choice got = select(FILE_KIND_KB, true);
    EXPECT_TRUE(got.chosen);
    EXPECT_TRUE(got.is_new);
    EXPECT_EQ(got.path, "unchanged");
    press(23, 38);
    got = select(FILE_KIND_KB, true);
    EXPECT_TRUE(got.chosen && got.is_new) << "the label";
    snapshots.clear();
    key(K_F2), press(23, 38), key(15, 9), key(K_F2);
    got = select(FILE_KIND_FACTS, false);
    EXPECT_FALSE(got.chosen);
    EXPECT_FALSE(got.is_new);
    EXPECT_EQ(snapshots.size(), 1u) << "F2 did nothing; the script's Esc ended it";
}

// Esc, F3 and its label, and Quit's request cancel, and the caller's path
// stays as it was.
TEST_F(FileDialogTest, CancelledByEscF3OrQuit) {
    for (void (*script)() :
         {+[] { key(K_ESC); }, +[] { key(K_DOWN), key(K_F3); }, +[] { press(23, 50); }}) {
        script();
        const Choice got = select(FILE_KIND_KB);
        EXPECT_FALSE(got.chosen);
        EXPECT_EQ(got.path, "unchanged");
        EXPECT_FALSE(got.is_new);
        EXPECT_TRUE(snapshots.empty());
    }
    on_idle = send_quit_request;
    Choice got{false, "unchanged", true};
    got.chosen = select_file("t", FILE_KIND_KB, true, &got.path, &got.is_new);
    EXPECT_FALSE(got.chosen);
    EXPECT_EQ(got.path, "unchanged");
    EXPECT_FALSE(headless_script_empty()) << "the request ended it, not the Esc after it";
    headless_clear_script();
}

// Every use starts where the first one did, wherever the user went.
TEST_F(FileDialogTest, EveryUseStartsInTheFirstOnesDirectory) {
    picker_start_dir.clear();
    type("/sub"), key(K_ENTER, 13), key(K_ENTER, 13);
    EXPECT_EQ(select(FILE_KIND_KB).path, path("sub/inner.kb"));
    EXPECT_EQ(picker_start_dir, root);
    key(K_F1);
    EXPECT_EQ(select(FILE_KIND_KB).path, path("A.kb"));
}

// The selector of knowledge bases lists both forms, the .kb and the text.
TEST_F(FileDialogTest, KnowledgeBasesAreListedInBothForms) {
    mkdir(path("kinds").c_str(), 0755);
    for (const char* name : {"kinds/a.kb", "kinds/B.KBS", "kinds/c.fct", "kinds/d.kbsx"})
        write_file(path(name), "");
    std::vector<FileEntry> entries;
    ASSERT_EQ(list_directory(path("kinds"), FILE_KIND_KB, &entries), DIRECTORY_READ);
    std::vector<std::string> files;
    for (const FileEntry& e : entries)
        if (!e.directory) files.push_back(e.name);
    EXPECT_EQ(files, (std::vector<std::string>{"a.kb", "B.KBS"}));
}

// The list shows 13 characters of a name; the path field above it shows the
// highlighted entry's path, its end in view.
TEST_F(FileDialogTest, TheHighlightedEntryIsNamedWholeAboveTheList) {
    key(15, 9);
    type("my");
    select(FILE_KIND_KB);
    ASSERT_EQ(snapshots.size(), 1u);
    const std::string field = shot_text(snapshots[0], 5, 25, 28);
    const std::string expected = path("my kb.kb");
    EXPECT_EQ(field, expected.substr(expected.size() - 28)) << field;
}
