// The first-run hint on the desk's bottom row: there on an empty desk until
// the first key or click, whatever that key does.
#include "desk_fixture.h"
#include "platform/headless_backend.h"
#include "screen/video.h"
#include "ui/dispatch.h"
#include "ui/first_hint.h"
#include "ui/viewer.h"

namespace {

const std::string BLANK_ROW(80, ' ');

} // namespace

TEST_F(DeskTest, TheFirstRunHintStaysUntilTheFirstKeyOrClick) {
    struct Case {
        const char* first;
        void (*input)();
    } cases[] = {
        {"a letter", [] { type("x"); }},
        {"Alt alone", [] { alt_alone(); }},
        {"Alt and a letter", [] { alt('f'); }},
        {"an accelerator with nothing to do", [] { ctrl('s'); }},
        {"F10", [] { key(K_F10); }},
        {"Esc", [] { key(K_ESC); }},
        {"a click on the desk", [] { press(12, 40); }},
        {"a click on a title", [] { press(1, 4); }},
        {"a right click", [] { headless_push_mouse(5, 12, 40); }},
    };
    // The first case starts as the program does, under the notice that the
    // knowledge base was opened.
    open_kb(sample("car.kb"));
    bool golden_checked = false;
    for (const Case& c : cases) {
        first_hint_show();
        screen_flush();
        ASSERT_TRUE(first_hint_shown()) << c.first;
        if (!golden_checked) {
            EXPECT_TRUE(golden_matches("first_hint", screen(), 24, 1, 2, 80));
            golden_checked = true;
        }
        // A button held still is no click: the hint stays.
        headless_push_mouse(4, 12, 40);
        run();
        EXPECT_TRUE(first_hint_shown()) << c.first;
        snapshots.clear();
        c.input();
        run();
        EXPECT_FALSE(first_hint_shown()) << c.first;
        ASSERT_FALSE(snapshots.empty()) << c.first;
        EXPECT_EQ(text_at(25, 1, 80), BLANK_ROW) << c.first;
    }
    // Nothing brings it back: not the windows that open and close.
    alt('r');
    type("d");
    run();
    EXPECT_EQ(text_at(25, 1, 80), BLANK_ROW);
}

TEST_F(DeskTest, TheFirstRunHintIsNotShownOverAWindow) {
    open_kb(sample("car.kb"));
    ASSERT_EQ(dispatch_command(7), 1); // the rule listing
    const std::string before = text_at(25, 1, 80);
    first_hint_show();
    screen_flush();
    EXPECT_FALSE(first_hint_shown());
    EXPECT_EQ(text_at(25, 1, 80), before);
}
