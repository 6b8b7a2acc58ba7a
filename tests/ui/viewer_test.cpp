// Text viewers: scrolling by key and mouse, the conclusions growing while
// they are read, the slots' rules, and saving a viewer's text.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "../support/files.h"
#include "core/line_file.h"
#include "core/search_path.h"
#include "desk_fixture.h"
#include "model/dialogs.h"
#include "screen/window.h"
#include "ui/desk.h"
#include "ui/dialogs.h"
#include "ui/menus.h"
#include "ui/screen_dialogs.h"
#include "ui/viewer.h"
#include "ui/viewer_state.h"

namespace {

// Lines are numbered from 1 and each ends in a newline, so line n of the file reads "line n" and a
// row on the screen tells which line it came from. With 0 lines the text is empty.
std::string numbered(int lines, const std::string& prefix = "line ") {
    std::string text;
    for (int i = 1; i <= lines; ++i)
        text += prefix + std::to_string(i) + "\n";
    return text;
}

// The viewer's first text row shows this line.
std::string first_shown() {
    // Row 4 is the first text row, and the 68 text columns start at screen column 6, index 5 in
    // the string.
    std::string r = DeskTest::row(4).substr(5, 68);
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is an
    // empty string.
    return r.substr(0, r.find_last_not_of(' ') + 1);
}

// One scrolling case: bring line `from` to the top, run the script, expect line `top` there. The
// script is a plain function pointer, so its lambda cannot capture anything.
struct Scroll {
    const char* what;
    int from; // top line before
    void (*script)();
    int top; // after
};

// The expected numbers follow from 19 text rows, screen rows 4 to 22, over a text of 120 lines.
// The last page starts at 120 - 19 + 1 = 102, and a page moves 19 lines: 1 to 20 down, 60 to 41
// up. PgUp from 10 would pass the start and stops at 1. The held arrow counts one line for the
// press and one for each repeat, so 1 becomes 4.
const Scroll SCROLLS[] = {
    {"End shows the last page", 1, [] { DeskTest::key(K_END); }, 102},
    {"PgDn near the end stops at the last page", 95, [] { DeskTest::key(K_PGDN); }, 102},
    {"PgDn", 1, [] { DeskTest::key(K_PGDN); }, 20},
    {"PgUp from 10", 10, [] { DeskTest::key(K_PGUP); }, 1},
    {"Up from 1 does nothing", 1, [] { DeskTest::key(K_UP); }, 1},
    {"Down at the last page does nothing", 102, [] { DeskTest::key(K_DOWN); }, 102},
    {"Down, Down", 1, [] { DeskTest::key(K_DOWN), DeskTest::key(K_DOWN); }, 3},
    {"Home", 60, [] { DeskTest::key(K_HOME); }, 1},
    {"the down arrow, pressed and held", 1,
     [] { DeskTest::press(22, 74), DeskTest::held(22, 74), DeskTest::held(22, 74); }, 4},
    {"the up arrow", 50, [] { DeskTest::press(4, 74); }, 49},
    {"the track below the thumb", 1, [] { DeskTest::press(20, 74); }, 20},
    {"the track above the thumb", 60, [] { DeskTest::press(5, 74); }, 41},
    {"the track is not repeated while held", 1,
     [] { DeskTest::press(20, 74), DeskTest::held(20, 74); }, 20},
};

} // namespace

TEST_F(DeskTest, AViewerScrollsByKeyAndMouse) {
    for (const Scroll& s : SCROLLS) {
        ASSERT_TRUE(viewer_open(SLOT_RULES, scratch_text("rule.tmp", numbered(120))));
        for (int i = 1; i < s.from; ++i)
            key(K_DOWN);
        run();
        // The start is checked before the script runs, since a wrong start would make the result
        // below say nothing about the case.
        ASSERT_EQ(viewer_top_line(SLOT_RULES), s.from) << s.what;
        snapshots.clear();
        s.script();
        run();
        EXPECT_EQ(viewer_top_line(SLOT_RULES), s.top) << s.what;
        // The stored top line and the painted row are checked separately: a scroll that changed
        // the number without repainting would pass the check above and fail here.
        EXPECT_EQ(first_shown(), "line " + std::to_string(s.top)) << s.what;
        viewer_close(SLOT_RULES);
    }
}

TEST_F(DeskTest, AViewerIsDrawnWithItsScrollBars) {
    std::string long_lines;
    // Each line starts with 0 to 6 dots, and its 80 dashes make it wider than the 68 text columns,
    // so there is text to reach by scrolling right.
    for (int i = 1; i <= 40; ++i)
        long_lines += std::string(size_t(i % 7), '.') + "line " + std::to_string(i) +
                      std::string(80, '-') + "end\n";
    ASSERT_TRUE(viewer_open(SLOT_WORDS, scratch_text("word.tmp", long_lines)));
    key(K_PGDN);
    for (int i = 0; i < 30; ++i)
        key(K_RIGHT);
    run();
    EXPECT_TRUE(golden_matches("viewer_scrolled", snapshots[0], 3, 5, 22, 72));
    // Ctrl-PgDn moves a page right, never beyond 600; Ctrl-PgUp back.
    key(K_CTRL_PGDN);
    run();
    // The 30 presses of Right moved one column each and the page adds the width of 68: 30 + 68 =
    // 98.
    EXPECT_EQ(viewer_offset(SLOT_WORDS), 98);
    for (int i = 0; i < 10; ++i)
        key(K_CTRL_PGDN);
    run();
    // Ten more pages would give 98 + 680 = 778, so this shows the limit being applied.
    EXPECT_EQ(viewer_offset(SLOT_WORDS), VIEWER_OFFSET_MAX);
    key(K_CTRL_PGUP);
    run();
    // One page back from the limit: 600 - 68 = 532.
    EXPECT_EQ(viewer_offset(SLOT_WORDS), 532);
    // Below 72 a page left goes to the start.
    for (int i = 0; i < 470; ++i)
        key(K_LEFT);
    key(K_CTRL_PGUP);
    run();
    // The 470 presses of Left leave 532 - 470 = 62, less than a page, so the page left must stop
    // at 0 and not go negative.
    EXPECT_EQ(viewer_offset(SLOT_WORDS), 0);
    // The close box.
    press(3, 5);
    run();
    EXPECT_FALSE(viewer_is_open(SLOT_WORDS));
}

// Five lines do not fill the 19 rows, so there is no later page to go to. The empty file is the
// extreme case: its top line is still 1, not 0.
TEST_F(DeskTest, AShortFileKeepsItsFirstLineOnTop) {
    ASSERT_TRUE(viewer_open(SLOT_GOALS, scratch_text("goal.tmp", numbered(5))));
    key(K_END);
    key(K_PGDN);
    key(K_DOWN);
    run();
    EXPECT_EQ(viewer_top_line(SLOT_GOALS), 1);
    EXPECT_EQ(first_shown(), "line 1");
    ASSERT_TRUE(viewer_open(SLOT_GOALS, scratch_text("goal.tmp", "")));
    key(K_END);
    run();
    EXPECT_EQ(viewer_top_line(SLOT_GOALS), 1);
}

TEST_F(DeskTest, TheConclusionsFollowTheirEndUnlessScrolledAway) {
    // Nineteen lines fill rows 4 to 22 exactly, so the view has not had to move yet.
    for (int i = 1; i <= 19; ++i)
        ASSERT_TRUE(viewer_append("conclusion " + std::to_string(i), false));
    EXPECT_EQ(viewer_top_line(SLOT_CONCLUSIONS), 1);
    // The 20th line scrolls the view by one: it is the last one shown.
    viewer_append("conclusion 20", false);
    EXPECT_EQ(viewer_top_line(SLOT_CONCLUSIONS), 2);
    EXPECT_EQ(text_at(22, 6, 13), "conclusion 20");
    // Scrolled back to the top, new lines leave the view alone.
    key(K_HOME);
    run();
    viewer_append("conclusion 21", true);
    EXPECT_EQ(viewer_top_line(SLOT_CONCLUSIONS), 1);
    EXPECT_EQ(text_at(22, 6, 13), "conclusion 19");
    EXPECT_EQ(viewer_line_count(SLOT_CONCLUSIONS), 21);
    // At the end again it follows; the marked line shows without its marker.
    key(K_END);
    run();
    // Fourteen columns are read for a text of thirteen, so a stray character after the marked line
    // would show up.
    EXPECT_EQ(text_at(22, 6, 14), "conclusion 21 ");
    viewer_append("conclusion 22", false);
    EXPECT_EQ(text_at(22, 6, 13), "conclusion 22");
    EXPECT_EQ(text_at(21, 6, 13), "conclusion 21");
}

namespace {

// The text inside each warning box of the snapshots, blanks left out.
std::vector<std::string> warning_texts() {
    // There is one entry for each snapshot, empty where no box was found. Leaving out blanks lets
    // a message that was wrapped over several rows compare equal to its unwrapped text.
    std::vector<std::string> texts;
    for (const ScreenShot& shot : DeskTest::snapshots) {
        std::string text;
        for (int r = 1; r <= SCREEN_ROWS; ++r) {
            // Columns count from 1, so 0 means that no side has been found.
            int first = 0, last = 0;
            for (int c = 1; c <= SCREEN_COLS; ++c)
                if ((shot.at(r, c) & 0xFF) == 0xBA) (first ? last : first) = c;
            for (int c = first + 1; first && c < last; ++c)
                if (const char ch = char(shot.at(r, c) & 0xFF); ch != ' ') text += ch;
        }
        texts.push_back(text);
    }
    return texts;
}

// Brings an expected message into the same form as the texts of warning_texts().
std::string without_blanks(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
}

} // namespace

// A conclusions file that the disk refuses says so once, with the file and
// the system's reason, rather than leave the viewer's lines unwritten.
TEST_F(DeskTest, ConclusionsThatCannotBeWrittenSaySoOnce) {
    viewer_close(SLOT_CONCLUSIONS);
    snapshots.clear();
    // By default SIGXFSZ ends the process when a write passes the file size limit. Ignored, it
    // lets the write fail with EFBIG, the reason expected in the warning.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    // Only the soft limit is lowered. The hard limit keeps its value, so the old soft limit can be
    // set again without privileges.
    rlimit small = old;
    small.rlim_cur = 64;
    setrlimit(RLIMIT_FSIZE, &small);
    // Each line has at least 19 characters, so the text passes 64 bytes within the fourth line.
    // Many appends follow the first one that does not fit, which is what puts "once" to the test.
    for (int i = 0; i < 20; ++i)
        viewer_append("conclusion number " + std::to_string(i), false);
    // The limit holds for the whole process, so it is lifted before anything else, such as the
    // test's own report, has to be written.
    setrlimit(RLIMIT_FSIZE, &old);
    const std::string expected =
        without_blanks(msg(2095, viewer_path(SLOT_CONCLUSIONS), std::string(std::strerror(EFBIG))));
    int told = 0;
    for (const std::string& text : warning_texts())
        if (text.find(expected) != std::string::npos) ++told;
    EXPECT_EQ(told, 1) << expected;
}

TEST_F(DeskTest, ConclusionsWrittenUnderAnotherViewerShowWhenItCloses) {
    viewer_append("first", false);
    ASSERT_TRUE(viewer_open(SLOT_RULES, scratch_text("rule.tmp", numbered(3, "rule "))));
    viewer_append("second", false);
    // Row 5 is the second text row of both viewers, so "second" would land on "rule 2" if the
    // append painted through.
    EXPECT_EQ(text_at(5, 6, 6), "rule 2") << "the listing on top is not painted over";
    viewer_close(SLOT_RULES);
    EXPECT_EQ(text_at(4, 6, 5), "first");
    EXPECT_EQ(text_at(5, 6, 6), "second");
}

TEST_F(DeskTest, OpeningAViewerClosesTheOthersButTheConclusions) {
    viewer_append("kept", false);
    const std::string rules = scratch_text("rule.tmp", "rules\n");
    ASSERT_TRUE(viewer_open(SLOT_RULES, rules));
    ASSERT_TRUE(viewer_open(SLOT_WORDS, scratch_text("word.tmp", "words\n")));
    EXPECT_FALSE(viewer_is_open(SLOT_RULES));
    EXPECT_NE(access(rules.c_str(), F_OK), 0) << "a report's file goes with its viewer";
    EXPECT_TRUE(viewer_is_open(SLOT_CONCLUSIONS));
    // The two windows are the words listing and the conclusions.
    EXPECT_EQ(window_count(), 2);
    // A user's text file stays when its viewer closes, and only the
    // conclusions viewer may write to its file.
    const std::string info = scratch_text("engine.txt", "about the engine\n");
    ASSERT_TRUE(viewer_open(SLOT_OBJECT_INFORMATION, info));
    for (int s : {SLOT_OBJECT_INFORMATION, SLOT_CONCLUSIONS}) {
        // F_GETFL gives the status flags along with the access mode; O_ACCMODE keeps only the
        // mode.
        const int mode = fcntl(fileno(desk.viewers[s].file.stream), F_GETFL) & O_ACCMODE;
        EXPECT_EQ(mode, s == SLOT_CONCLUSIONS ? O_RDWR : O_RDONLY) << s;
    }
    viewer_close(SLOT_OBJECT_INFORMATION);
    EXPECT_EQ(access(info.c_str(), F_OK), 0);
    EXPECT_TRUE(menu_item_enabled(MENU_FILE, 14)) << "the conclusions can still be printed";
    viewer_close(SLOT_CONCLUSIONS);
    EXPECT_FALSE(desk.viewers_printable);
}

TEST_F(DeskTest, AUtf8TextFileIsShownInTheScreensCharacters) {
    const std::string info = scratch_text("fish.txt", "Fisch \xc3\xa4 \xe2\x94\x80 \xe2\x82\xac\n");
    ASSERT_TRUE(viewer_open(SLOT_OBJECT_INFORMATION, info));
    // The two-byte and three-byte sequences each take one column: 0x84 for the a with diaeresis,
    // 0xC4 for the horizontal line. The euro sign has no counterpart in the screen's set and
    // becomes '?'.
    EXPECT_EQ(text_at(4, 6, 11), "Fisch \x84 \xc4 ?");
}

TEST_F(DeskTest, ATextActionWaitsUntilItsViewerIsClosed) {
    const std::string info = scratch_text("note.txt", "read me\n");
    // The keys are queued before the viewer opens, because viewer_open() on this slot returns only
    // after the viewer has been closed.
    type("x");  // not for the viewer
    key(K_ESC); // closes it
    ASSERT_TRUE(viewer_open(SLOT_TEXT, info));
    EXPECT_FALSE(viewer_is_open(SLOT_TEXT));
    EXPECT_TRUE(snapshots.empty()) << "it returned when closed, not when the script ran out";
    EXPECT_EQ(access(info.c_str(), F_OK), 0);
}

namespace {

// Handed over in a global because name_it is used as a plain function pointer; a test sets it
// before each save.
std::string named_path;
// Takes the place of the file name prompt: it answers at once with named_path, and true stands for
// a name having been given.
bool name_it(void*, const std::string&, int kind, std::string* path) {
    EXPECT_EQ(kind, FILE_KIND_ANY);
    *path = named_path;
    return true;
}

} // namespace

TEST_F(DeskTest, SaveTextWritesTheLinesInUtf8WithoutMarkers) {
    EXPECT_FALSE(menu_item_enabled(MENU_FILE, 15)) << "no prompt yet";
    tables.dialogs.ask_file_name = name_it;
    const std::string shown = scratch_text("rule.tmp", "\x01inactive \xc4\xc4\nplain\n");
    ASSERT_TRUE(viewer_open(SLOT_RULES, shown));
    // The target lies in the scratch file's own directory, under another name.
    named_path = shown.substr(0, shown.rfind('/') + 1) + "saved.txt";
    ctrl('t');
    run();
    // The leading \x01 is the marker and is dropped; each 0xC4 becomes the three bytes of the line
    // character in UTF-8.
    EXPECT_EQ(file_bytes(named_path), "inactive \xe2\x94\x80\xe2\x94\x80\nplain\n");
    // Onto the file the viewer shows: refused, and the file is untouched.
    named_path = shown;
    snapshots.clear();
    ctrl('t');
    run();
    // Must be an ASSERT, since snapshots[0] below does not exist when no warning was shown.
    ASSERT_FALSE(snapshots.empty());
    EXPECT_NE(golden_render(snapshots[0], 5, 15, 8, 50).find("cannot be saved over"),
              std::string::npos);
    EXPECT_EQ(file_bytes(shown), "\x01inactive \xc4\xc4\nplain\n");
    // A file that cannot be written: a warning, not silence.
    named_path = "/nonexistent-directory/saved.txt";
    snapshots.clear();
    ctrl('t');
    run();
    ASSERT_FALSE(snapshots.empty());
    EXPECT_NE(golden_render(snapshots[0], 5, 15, 8, 50).find("could not be saved"),
              std::string::npos);
    // Removes the prompt again, leaving the dialogs as the test found them.
    tables.dialogs.ask_file_name = nullptr;
}

TEST_F(DeskTest, AViewerShownAgainOnItsOwnFileKeepsIt) {
    const std::string rules = scratch_text("rule.tmp", numbered(3));
    ASSERT_TRUE(viewer_open(SLOT_RULES, rules));
    // Opening a slot again replaces its viewer, and closing a report's viewer deletes its file.
    // Here that file is also the one to be shown, so it has to survive.
    ASSERT_TRUE(viewer_open(SLOT_RULES, rules));
    EXPECT_EQ(access(rules.c_str(), F_OK), 0);
    EXPECT_EQ(viewer_line_count(SLOT_RULES), 3);
    viewer_close(SLOT_RULES);
    EXPECT_NE(access(rules.c_str(), F_OK), 0);
}

// A user's text is wrapped at the viewer's 68 columns, at a blank where the
// line has one, never inside a character in UTF-8; printing and saving take
// the file as it is, and the file stays when the viewer closes.
TEST_F(DeskTest, AUsersTextIsWrappedAtTheViewersWidth) {
    const std::string words = "Sixty-eight columns hold this sentence, and what follows it must "
                              "go to the next row.";
    const std::string unbroken = std::string(70, 'x');
    // The first accented letter fills column 68 but takes bytes 68 and 69, so a cut counted in
    // bytes would split it.
    const std::string accented = std::string(67, 'a') + "\xc3\xa4\xc3\xa4";
    const std::string text = words + "\n" + unbroken + "\n" + accented + "\nshort\n";
    const std::string info = scratch_text("long.txt", text);
    ASSERT_TRUE(viewer_open(SLOT_OBJECT_INFORMATION, info));
    // Two rows for each of the three long lines and one for "short".
    EXPECT_EQ(viewer_line_count(SLOT_OBJECT_INFORMATION), 7);
    auto shown = [](int r) {
        const std::string s = DeskTest::text_at(r, 6, 68);
        return s.substr(0, s.find_last_not_of(' ') + 1);
    };
    // A blank at index 68 would still leave 68 characters before it, so the search starts there.
    // It finds index 67: the first row ends in "go", the next begins with "to", and the blank
    // itself is shown on neither.
    EXPECT_EQ(shown(4), words.substr(0, words.rfind(' ', 68)));
    EXPECT_EQ(shown(5), words.substr(words.rfind(' ', 68) + 1));
    EXPECT_EQ(shown(6), std::string(68, 'x'));
    EXPECT_EQ(shown(7), "xx");
    EXPECT_EQ(shown(8), std::string(67, 'a') + "\x84");
    EXPECT_EQ(shown(9), "\x84");
    EXPECT_EQ(shown(10), "short");
    // Saved, the text is the file's own, unwrapped.
    tables.dialogs.ask_file_name = name_it;
    named_path = info.substr(0, info.rfind('/') + 1) + "copy.txt";
    ctrl('t');
    run();
    EXPECT_EQ(file_bytes(named_path), text);
    tables.dialogs.ask_file_name = nullptr;
    // The path is taken while the viewer is open, to check after closing that this file is gone.
    // It names the wrapped copy, not the user's file.
    const std::string copy = desk.viewers[SLOT_OBJECT_INFORMATION].path;
    viewer_close(SLOT_OBJECT_INFORMATION);
    EXPECT_EQ(file_bytes(info), text);
    EXPECT_NE(access(copy.c_str(), F_OK), 0) << "the wrapped copy goes with its viewer";
}
