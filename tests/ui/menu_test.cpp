// The menu bar, the pull-downs and the accelerators, through the real event
// loop on the headless display.
#include "desk_fixture.h"
#include "model/kb.h"
#include "platform/headless_backend.h"
#include "screen/scheme.h"
#include "screen/setup.h"
#include "screen/window.h"
#include "ui/desk.h"
#include "ui/dispatch.h"
#include "ui/menus.h"

namespace {

// Pairs the letter pressed with Alt to open a pull-down with the word that goes into the name of
// its golden picture.
struct PullDownCase {
    char letter;
    const char* name;
};

// Kept in the order of MENUS, because the test below uses one index for both tables. A menu added
// there needs its row at the same place here, or a picture is compared with the wrong box and the
// last index runs past the end.
constexpr PullDownCase PULL_DOWNS[] = {
    {'f', "file"},  {'e', "edit"},  {'r', "rules"},     {'o', "objects"},
    {'w', "words"}, {'g', "goals"}, {'i', "inference"},
};

} // namespace

TEST_F(DeskTest, EveryPullDownIsDrawnExactlyInBothSchemes) {
    for (bool mono : {false, true}) {
        // Setting the screen up again for each scheme keeps colours drawn in the first pass out of
        // the second.
        init_screen(mono);
        set_menus_idle();
        for (int m = 0; m < MENU_COUNT; ++m) {
            // The pictures of the menu before must go, since exactly one is expected from each run
            // and it is read as the first.
            snapshots.clear();
            // This only queues the key; run() handles it. The snapshot, taken when the keys run
            // out, shows the menu open, while the screen after run() shows it closed.
            alt(PULL_DOWNS[m].letter);
            run();
            ASSERT_EQ(snapshots.size(), 1u);
            // The four rows beyond the items are the bar, the top and bottom of the box and its
            // shadow, so a menu of 5 items is compared over rows 1 to 9.
            const Menu& menu = MENUS[m];
            const std::string name =
                std::string("pull_down_") + PULL_DOWNS[m].name + (mono ? "_mono" : "");
            // The bar, the box and its shadow.
            EXPECT_TRUE(golden_matches(name, snapshots[0], 1, menu.box_left, menu.item_count + 4,
                                       menu.box_width + 2));
            // Closing it puts back what lay under it.
            EXPECT_EQ(row(2).substr(0, 40), std::string(40, ' '));
        }
        EXPECT_TRUE(golden_matches(std::string("menu_bar") + (mono ? "_mono" : ""), screen(), 1, 1,
                                   1, SCREEN_COLS));
    }
}

namespace {

struct Keys {
    const char* what;
    void (*script)();
    int command; // the command that ran, or -1 for none
    int tones;   // error tones sounded
};

// The rows run in order on one desk, so each script has to leave no menu open for the next.
const Keys NAVIGATION[] = {
    {"Enter on the first item", [] { DeskTest::alt('i'), DeskTest::key(K_ENTER); }, 37, 0},
    {"Down, Enter", [] { DeskTest::alt('i'), DeskTest::key(K_DOWN), DeskTest::key(K_ENTER); }, 33,
     0},
    {"Down past a separator",
     [] {
         // On this menu the stops from the top are 37, 33, 42 and 31, so three Downs reach 31. The
         // separator is stepped over and costs no key.
         DeskTest::alt('i');
         for (int i = 0; i < 3; ++i)
             DeskTest::key(K_DOWN);
         DeskTest::key(K_ENTER);
     },
     31, 0},
    {"Up past a separator",
     [] {
         DeskTest::alt('i');
         for (int i = 0; i < 3; ++i)
             DeskTest::key(K_DOWN);
         DeskTest::key(K_UP);
         DeskTest::key(K_ENTER);
     },
     42, 0},
    // The last items (How? and Why not?) are off here: nothing installs
    // the explanations' writer.
    {"Down on the last item",
     [] {
         DeskTest::alt('i');
         for (int i = 0; i < 8; ++i)
             DeskTest::key(K_DOWN);
         DeskTest::key(K_ENTER);
     },
     -1, 2},
    {"Up on the first item",
     [] { DeskTest::alt('i'), DeskTest::key(K_UP), DeskTest::key(K_ENTER); }, 37, 1},
    {"Left on File opens Inference",
     [] { DeskTest::alt('f'), DeskTest::key(K_LEFT), DeskTest::key(K_ENTER); }, 37, 0},
    {"Right on Inference opens File",
     [] { DeskTest::alt('i'), DeskTest::key(K_RIGHT), DeskTest::type("v"); }, 6, 0},
    {"a hot letter chooses at once", [] { DeskTest::alt('f'), DeskTest::type("V"); }, 6, 0},
    {"a letter without an item", [] { DeskTest::alt('f'), DeskTest::type("j"); }, -1, 1},
    {"Esc closes menu and bar", [] { DeskTest::alt('g'), DeskTest::key(K_ESC); }, -1, 0},
    {"the bar: Right, then Enter",
     [] {
         DeskTest::alt_alone();
         DeskTest::key(K_RIGHT), DeskTest::key(K_RIGHT), DeskTest::key(K_DOWN);
         DeskTest::key(K_DOWN), DeskTest::key(K_DOWN), DeskTest::key(K_ENTER);
     },
     11, 0},
    {"a press on a title, release on an item",
     [] { DeskTest::press(1, 16), DeskTest::press(5, 20), DeskTest::release(5, 20); }, 7, 0},
    {"a drag down the items",
     [] {
         // A second press without a release between stands for the mouse moving with the button
         // held. Row 3 is the first item, so row 4 gives 33, as one Down does.
         DeskTest::press(1, 46), DeskTest::press(3, 50), DeskTest::press(4, 50);
         DeskTest::release(4, 50);
     },
     33, 0},
    {"a click on the title keeps it open, a second picks",
     [] {
         DeskTest::press(1, 46), DeskTest::release(1, 47);
         DeskTest::press(8, 50), DeskTest::release(8, 50);
     },
     32, 0},
    {"a click away closes it",
     [] { DeskTest::press(1, 46), DeskTest::release(1, 46), DeskTest::press(20, 10); }, -1, 0},
    {"a release away after the items",
     [] { DeskTest::press(1, 46), DeskTest::press(4, 50), DeskTest::release(20, 10); }, -1, 0},
};

} // namespace

TEST_F(DeskTest, KeysAndMouseInTheMenus) {
    // This list, repeated twice below, has to hold each command that NAVIGATION expects, or that
    // row could not see its command run.
    for (int n : {6, 7, 11, 31, 32, 33, 37, 42})
        record_command(n);
    for (const Keys& k : NAVIGATION) {
        // The bell and run counts carry on from row to row, so each row is judged by the
        // difference.
        const int bells = headless_bell_count();
        std::map<int, int> before;
        for (int n : {6, 7, 11, 31, 32, 33, 37, 42})
            before[n] = runs(n);
        k.script();
        run();
        // All eight are checked, so a wrong command running beside the right one fails too; with
        // -1 none may have run.
        for (int n : {6, 7, 11, 31, 32, 33, 37, 42})
            EXPECT_EQ(runs(n) - before[n], n == k.command ? 1 : 0) << k.what << ": command " << n;
        EXPECT_EQ(headless_bell_count() - bells, k.tones) << k.what;
        // However it ended, the bar is whole again and no box is left open.
        EXPECT_TRUE(golden_matches("menu_bar", screen(), 1, 1, 1, SCREEN_COLS)) << k.what;
        EXPECT_EQ(window_count(), 0) << k.what;
    }
}
