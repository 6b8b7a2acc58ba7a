// The pick list and the text window on their own, and as the editors' value
// buttons and free-text fields use them.
#include "core/msg.h"
#include "editor_fixture.h"
#include "editors/pick_list.h"
#include "editors/text_window.h"
#include "model/objects.h"
#include "platform/headless_backend.h"
#include "screen/event.h"
#include "screen/field.h"
#include "screen/window.h"
#include "ui/dispatch.h"

namespace {

// Drives the pick list and the text window with scripted keys and clicks. Input is queued first,
// or sent from on_idle, because pick_list and text_window return only once the window is closed;
// afterwards a test checks the answer, the caller's string and, for drawing, the snapshots taken
// between steps. A cancel or a Quit must leave the caller's string alone. Tests that loop over
// cases clear the script after each one, so unread input cannot reach the next.
std::vector<std::string> numbered(int n) {
    std::vector<std::string> texts;
    for (int i = 1; i <= n; ++i)
        texts.push_back("text " + std::to_string(i));
    return texts;
}

// Goes to the window on top, which is the list or text window under test, so Quit arrives while
// that window waits for input.
void quit_request() {
    Event request{};
    request.kind = EVENT_REQUEST;
    request.modifier = REQUEST_QUIT;
    send_to_top_window(&request);
}

// Finds the thumb by its character, 178, in the low byte of the cells in column 48. Only the
// track, rows 9 to 20, is searched, so 0 can mean that there is none.
int thumb_row(const ScreenShot& shot) {
    for (int r = 9; r <= 20; ++r)
        if ((shot.at(r, 48) & 0xFF) == 178) return r;
    return 0;
}

} // namespace

TEST_F(EditorTest, APickListAnswersWithTheTextChosen) {
    struct Case {
        const char* what;
        void (*keys)();
        bool chosen;
        const char* text;
    };
    // Texts start at row 8, so a click at row 10 hits text 3. A page moves the highlight by seven:
    // PgDn goes from 1 to 8, then 15, then 22, which stops at 20; PgUp from 15 returns to 8.
    const Case cases[] = {
        {"Enter", [] { enter(); }, true, "text 1"},
        {"Down twice", [] { key(80), key(80), enter(); }, true, "text 3"},
        {"Up at the top", [] { key(72), enter(); }, true, "text 1"},
        {"PgDn", [] { key(81), enter(); }, true, "text 8"},
        {"PgDn thrice stops at the last", [] { key(81), key(81), key(81), key(81), enter(); }, true,
         "text 20"},
        {"PgDn, PgUp", [] { key(81), key(81), key(73), enter(); }, true, "text 8"},
        {"a click highlights, a second chooses", [] { press(10, 35), press(10, 35); }, true,
         "text 3"},
        {"a click on another moves the highlight only", [] { press(10, 35), enter(); }, true,
         "text 3"},
        {"Esc", [] { esc(); }, false, ""},
        {"the corner", [] { press(7, 30); }, false, ""},
        {"the down arrow", [] { press(21, 48), enter(); }, true, "text 2"},
        {"the track below the thumb", [] { press(19, 48), enter(); }, true, "text 8"},
    };
    const std::vector<std::string> texts = numbered(20);
    for (const Case& c : cases) {
        c.keys();
        std::string chosen = "unchanged";
        EXPECT_EQ(pick_list(texts, &chosen), c.chosen) << c.what;
        // The starting value is no entry of the list, so a cancelled list that wrote anything
        // would be noticed.
        EXPECT_EQ(chosen, c.chosen ? c.text : "unchanged") << c.what;
        headless_clear_script();
        EXPECT_EQ(window_count(), 0) << c.what;
    }
}

TEST_F(EditorTest, APickListThatIsToldToQuitEndsCancelled) {
    on_idle = [] {
        static bool sent = false;
        if (sent) return false;
        sent = true;
        key(80); // the highlight moves, then Quit arrives
        quit_request();
        return true;
    };
    std::string chosen = "unchanged";
    EXPECT_FALSE(pick_list(numbered(5), &chosen));
    EXPECT_EQ(chosen, "unchanged");
}

TEST_F(EditorTest, APickListShowsFourteenTextsCutToSixteenWithAThumbThatFollows) {
    std::vector<std::string> texts = numbered(40);
    texts[0] = "a text much longer than sixteen characters";
    // snapshots[0] shows the list before any key, [1] after three PgDn (1, 8, 15, 22) and [2]
    // after forty Downs, which run past the end and stop at text 40.
    steps({[] { key(81), key(81), key(81); },
           [] {
               for (int i = 0; i < 40; ++i)
                   key(80);
           }});
    std::string chosen;
    pick_list(texts, &chosen);
    ASSERT_GE(snapshots.size(), 3u);
    EXPECT_TRUE(golden_matches("pick_list", snapshots[0], 7, 30, 16, 20));
    EXPECT_EQ(thumb_row(snapshots[0]), 9);
    // The highlight at text 22: the list scrolled to show it on its last row.
    const int middle = thumb_row(snapshots[1]);
    EXPECT_GT(middle, 9);
    EXPECT_LT(middle, 20);
    EXPECT_EQ(thumb_row(snapshots[2]), 20);
    std::string last;
    for (int c = 31; c < 47; ++c)
        last += char(snapshots[2].at(21, c) & 0xFF);
    EXPECT_EQ(last, "text 40         ");
}

TEST_F(EditorTest, TheTextWindowAcceptsOrCancels) {
    struct Case {
        const char* what;
        void (*keys)();
        bool accepted;
        const char* text;
    };
    // End comes first so that the typing is appended to the starting text. The close box accepts
    // as Tab and Enter do.
    const Case cases[] = {
        {"Tab", [] { key(79), DeskTest::type(" and more"), tab(); }, true, "start and more"},
        {"Enter", [] { key(79), DeskTest::type("!"), enter(); }, true, "start!"},
        {"the close box", [] { key(79), DeskTest::type("?"), press(13, 5); }, true, "start?"},
        {"Esc", [] { DeskTest::type("gone"), esc(); }, false, "start"},
    };
    for (const Case& c : cases) {
        c.keys();
        std::string text = "start";
        EXPECT_EQ(text_window(&text, "title"), c.accepted) << c.what;
        EXPECT_EQ(text, c.text) << c.what;
        headless_clear_script();
        EXPECT_EQ(window_count(), 0) << c.what;
    }
}

TEST_F(EditorTest, TheTextWindowToldToQuitKeepsTheText) {
    on_idle = [] {
        static bool sent = false;
        if (sent) return false;
        sent = true;
        quit_request();
        return true;
    };
    DeskTest::type("typed");
    std::string text = "kept";
    EXPECT_FALSE(text_window(&text, "title"));
    EXPECT_EQ(text, "kept");
}

TEST_F(EditorTest, TheTextWindowTakesTheEditMenu) {
    // Home, then Shift-End selects what was typed, Ctrl-X cuts it, Ctrl-V
    // pastes it twice; as inside a command, the menus are busy.
    desk.command_depth = -1;
    set_menus_busy();
    DeskTest::type("word");
    key(71);
    key(79, 0, 3);
    ctrl('x');
    ctrl('v');
    ctrl('v');
    tab();
    std::string text;
    EXPECT_TRUE(text_window(&text, "title"));
    EXPECT_EQ(text, "wordword");
    EXPECT_EQ(std::string(field_clipboard.text), "word");
}

TEST_F(EditorTest, ALongTextLeftAsItWasStaysWhole) {
    // Longer than FIELD_MAX by 100: accepting without an edit must give back the whole string, not
    // one cut at that length.
    const std::string long_text(FIELD_MAX + 100, 'x');
    std::string text = long_text;
    tab();
    EXPECT_TRUE(text_window(&text, "title"));
    EXPECT_EQ(text, long_text);
}

TEST_F(EditorTest, TheTextWindowIsDrawnWithItsTitleAndCloseBox) {
    steps({[] { DeskTest::type("a question that the user is asked"); }});
    std::string text;
    text_window(&text, msg(1152));
    ASSERT_GE(snapshots.size(), 2u);
    EXPECT_TRUE(golden_matches("text_window", snapshots[1], 13, 5, 10, 70));
}

TEST_F(EditorTest, AValueButtonPutsThePickedNameIntoItsRow) {
    // Made out of order and with one capital: ignoring case they sort as apple, Mango, zebra, so
    // one Down reaches Mango. Sorting by character code would put Mango first.
    for (const char* name : {"zebra", "apple", "Mango"}) {
        Object* o = object_new();
        object_set_name(o, name);
    }
    // Rule form: premise object of the first row, then Ctrl-U offers the
    // objects sorted; the second is Mango.
    open_editor(RULE_EDITOR, values_of({{0, 0, 102, "0"}}), nullptr);
    press(8, 10);
    ctrl('u');
    key(80);
    enter();
    run();
    EXPECT_EQ(editor.form.values.group(104)->rows[0].get(106), "Mango");
    // The free-text field goes to the text window with Ctrl-E.
    ctrl('e');
    key(79);
    DeskTest::type(" tree");
    tab();
    run();
    EXPECT_EQ(editor.form.values.group(104)->rows[0].get(106), "Mango tree");
}
