// The Ctrl accelerators against the state of the items they choose.
#include "desk_fixture.h"
#include "model/kb.h"
#include "platform/headless_backend.h"
#include "screen/event.h"
#include "screen/scheme.h"
#include "screen/window.h"
#include "ui/desk.h"
#include "ui/dialogs.h"
#include "ui/event_loop.h"
#include "ui/menus.h"
#include "ui/viewer.h"

namespace {

enum State { IDLE, IDLE_CHANGED, BUSY, BUSY_CHANGED, LOCKED };

struct Accelerator {
    char letter;
    int command;
    bool runs[5]; // in each State
};

// Every accelerator that reaches a command (Print, save Text and the Edit
// requests have their own tests; Quit ends the process).
const Accelerator ACCELERATORS[] = {
    {'n', 3, {true, true, false, false, false}},  {'s', 35, {false, true, false, true, false}},
    {'r', 11, {true, true, false, false, false}}, {'o', 39, {true, true, false, false, false}},
    {'w', 19, {true, true, false, false, false}}, {'g', 26, {true, true, false, false, false}},
    {'a', 33, {true, true, false, false, false}}, {'b', 31, {true, true, false, false, false}},
    {'f', 32, {true, true, false, false, false}}, {'k', 37, {true, true, false, false, false}},
};

void enter(State s) {
    kb.kb_modified = s == IDLE_CHANGED || s == BUSY_CHANGED;
    if (s == LOCKED) {
        clear_menus();
    } else if (s == BUSY || s == BUSY_CHANGED) {
        desk.command_depth = -1;
        set_menus_busy();
    } else {
        desk.command_depth = 0;
        set_menus_idle();
    }
}

} // namespace

TEST_F(DeskTest, AcceleratorsFollowTheItemStates) {
    for (const Accelerator& a : ACCELERATORS)
        record_command(a.command);
    for (State s : {IDLE, IDLE_CHANGED, BUSY, BUSY_CHANGED, LOCKED}) {
        for (const Accelerator& a : ACCELERATORS) {
            enter(s);
            const int before = runs(a.command);
            ctrl(a.letter);
            run();
            EXPECT_EQ(runs(a.command) - before, a.runs[s] ? 1 : 0)
                << "Ctrl-" << a.letter << " in state " << s;
        }
    }
    kb.kb_modified = false;
}

TEST_F(DeskTest, AcceleratorsOfWorkNotThereYetDoNothing) {
    // The editors and pick lists are not installed: their accelerators are
    // taken and do nothing, and their items are drawn disabled.
    for (char letter : {'r', 'o', 'w', 'g', 'b'}) {
        ctrl(letter);
        run();
        EXPECT_EQ(window_count(), 0) << letter;
    }
    EXPECT_FALSE(menu_item_enabled(MENU_RULES, 4));
    EXPECT_FALSE(menu_item_enabled(MENU_INFERENCE, 4));
    EXPECT_TRUE(menu_item_enabled(MENU_INFERENCE, 1));
}

namespace {

std::vector<int> requests;
void request_window(Event* e, void*) {
    if (e->kind == EVENT_REQUEST) requests.push_back(e->modifier);
}

} // namespace

TEST_F(DeskTest, EditAcceleratorsSendTheirRequestsWhenEnabled) {
    const WindowGeometry g{10, 5, 30, 6, 2, 0x1E, 0x1F};
    char context = 0;
    ASSERT_TRUE(create_window(request_window, &g, &context, nullptr, WINDOW_EDITING));
    requests.clear();
    // A form switches them on; Tab (no Ctrl) is not Ctrl-I.
    desk.command_depth = -1;
    set_menus_busy();
    enable_cut_copy_clear();
    enable_paste();
    enable_add_remove();
    enable_value();
    enable_edit();
    for (char letter : {'x', 'c', 'v', 'i', 'l', 'd', 'u', 'e'})
        ctrl(letter);
    key(15, 9);
    run();
    EXPECT_EQ(requests, (std::vector<int>{1, 3, 2, 6, 6, 7, 10, 11}));
    // Switched off again, the same keys send nothing.
    requests.clear();
    disable_cut_copy_clear();
    disable_paste();
    disable_add_remove();
    disable_value();
    disable_edit();
    for (char letter : {'x', 'c', 'v', 'i', 'l', 'd', 'u', 'e'})
        ctrl(letter);
    run();
    EXPECT_TRUE(requests.empty());
    remove_window();
}

TEST_F(DeskTest, NothingOfTheMenusWorksWhileAConfirmationLocksThem) {
    record_command(33);
    ++desk.confirm_lock;
    ctrl('a');
    alt('i');
    key(K_ENTER);
    key(K_F10);
    run();
    --desk.confirm_lock;
    EXPECT_EQ(runs(33), 0);
    EXPECT_EQ(snapshots.size(), 1u);
    EXPECT_TRUE(golden_matches("menu_bar", snapshots[0], 1, 1, 1, 80));
}

namespace {

int tools_opened = 0;
void count_tools() {
    ++tools_opened;
    // A second F10 inside the Tools selection opens nothing more.
    DeskTest::key(K_F10);
    run_event_loop();
}

} // namespace

TEST_F(DeskTest, TheMenusCannotBeNestedOrOpenedWhileLocked) {
    tables.menus.tools = [](void*) { count_tools(); };
    key(K_F10);
    run();
    EXPECT_EQ(tools_opened, 1);
    // The cleared state of New, Open and Read facts: nothing opens.
    clear_menus();
    key(K_F10);
    alt('f');
    press(1, 4);
    run();
    EXPECT_EQ(tools_opened, 1);
    EXPECT_EQ(snapshots.back().at(2, 2), uint16_t(scheme.desktop_attr << 8 | ' '));
    set_menus_idle();
    // With the frame stack full, a pull-down is refused with the tone
    // rather than ending the program.
    const WindowGeometry g{60, 20, 10, 3, 2, 0x1E, 0x1F};
    char context = 0;
    while (create_window(nullptr, &g, &context, nullptr, WINDOW_PLAIN)) {
    }
    const int bells = headless_bell_count();
    alt('f');
    run();
    EXPECT_EQ(headless_bell_count() - bells, 1);
}

TEST_F(DeskTest, NoCommandStartsWhileEscIsBeingAskedAbout) {
    open_kb(sample("car.kb"));
    record_command(33);
    record_command(35);
    kb.kb_modified = true; // so that Save is there to be chosen
    // Esc during the rule listing asks 308; Ctrl-A, Ctrl-S and another
    // listing are refused while it is up; F3 lets the listing finish.
    alt('r');
    type("d");
    key(K_ESC);
    ctrl('a');
    ctrl('s');
    alt('o');
    type("d");
    key(K_F3);
    run();
    EXPECT_EQ(runs(33), 0);
    EXPECT_EQ(runs(35), 0);
    EXPECT_TRUE(viewer_is_open(SLOT_RULES));
    EXPECT_FALSE(viewer_is_open(SLOT_OBJECTS));
    kb.kb_modified = false;
}
