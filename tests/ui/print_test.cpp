// Printing: the page layout, the print command, and what printing holds.
#include <cstdlib>

#include "../support/files.h"
#include "desk_fixture.h"
#include "screen/window.h"
#include "ui/desk.h"
#include "ui/menus.h"
#include "ui/viewer.h"

namespace {

std::string lines(std::initializer_list<std::string> list) {
    std::string out;
    for (const std::string& l : list)
        out += l + "\n";
    return out;
}
std::string empties(int n) {
    return std::string(size_t(n), '\n');
}

} // namespace

TEST_F(DeskTest, APrintoutHasWholePagesWithHeaderAndFooter) {
    const std::string text = DeskTest::scratch_text("p.txt", "a\n\x01marked\nc\n");
    // The defaults: 66 lines, 80 columns, page numbers, no header.
    const std::string page_one = empties(3) + lines({"a", "marked", "c"}) + empties(56) + "\n" +
                                 std::string(37, ' ') + "- 1 -\n" + empties(2);
    EXPECT_EQ(print_layout(text), page_one);

    // A small page with a header and no numbers: 12 lines hold 5 of text.
    desk.page_setup = {12, 10, false, "TITLE", true};
    const std::string seven =
        DeskTest::scratch_text("q.txt", "1\n2\n0123456789ABCDEFGHIJKLM\n4\n5\n6\n");
    const std::string header = empties(2) + "   TITLE\n" + empties(1);
    const std::string footer = empties(3);
    EXPECT_EQ(print_layout(seven), header + lines({"1", "2", "0123456789", "ABCDEFGHIJ", "KLM"}) +
                                       footer + header + lines({"4", "5", "6"}) + empties(2) +
                                       footer);
    // Settings below ten count as ten; a header wider than the page is cut.
    desk.page_setup = {3, 4, true, "A HEADER TOO WIDE", true};
    const std::string wide = DeskTest::scratch_text("r.txt", "x\n");
    EXPECT_EQ(print_layout(wide), empties(2) + "A HEADER T\n" + empties(1) + "x\n" + empties(1) +
                                      "\n" + "  - 1 -\n" + empties(2));
}

TEST_F(DeskTest, PrintSendsThePrintoutToThePrintCommand) {
    const std::string out = DeskTest::scratch_text("printed", "");
    setenv("WYNDRELL_PRINT", ("tee " + out).c_str(), 1);
    const std::string text = DeskTest::scratch_text("rule.tmp", "RULE 1 \xc4\xc4\n");
    ASSERT_TRUE(viewer_open(SLOT_RULES, text));
    desk.page_setup = {10, 40, false, "", true};
    ctrl('p');
    run();
    EXPECT_EQ(file_bytes(out), empties(3) + "RULE 1 \xe2\x94\x80\xe2\x94\x80\n" + empties(6));
    // The command fails: a warning says so.
    setenv("WYNDRELL_PRINT", "false", 1);
    snapshots.clear();
    ctrl('p');
    run();
    ASSERT_FALSE(snapshots.empty());
    EXPECT_NE(golden_render(snapshots[0], 5, 15, 8, 50).find("could not be printed"),
              std::string::npos);
    EXPECT_TRUE(menu_item_enabled(MENU_RULES, 2)) << "the Display items are back";
    unsetenv("WYNDRELL_PRINT");
}

namespace {

bool display_held = false, viewer_kept = false;

} // namespace

TEST_F(DeskTest, PrintingHoldsTheDisplayItemsSoItsViewerStays) {
    setenv("WYNDRELL_PRINT", "cat", 1);
    std::string many;
    for (int i = 0; i < 50; ++i)
        many += "line\n";
    ASSERT_TRUE(viewer_open(SLOT_RULES, DeskTest::scratch_text("rule.tmp", many)));
    // Esc while printing asks 308: while it is up the listings are held, so
    // no listing can close the viewer being printed.
    on_idle = [] {
        if (snapshots.empty()) {
            display_held = !menu_item_enabled(MENU_RULES, 2) && !menu_item_enabled(MENU_FILE, 17);
            viewer_kept = viewer_is_open(SLOT_RULES);
        }
        return false;
    };
    ctrl('p');
    key(K_ESC);
    run();
    EXPECT_TRUE(display_held);
    EXPECT_TRUE(viewer_kept);
    EXPECT_TRUE(menu_item_enabled(MENU_RULES, 2)) << "released when printing ended";
    unsetenv("WYNDRELL_PRINT");
}

TEST_F(DeskTest, PrintActsOnTheViewerUnderADialog) {
    // The conclusions under a question: Ctrl-P prints them; with no viewer
    // at all it prints nothing.
    const std::string out = DeskTest::scratch_text("printed", "");
    setenv("WYNDRELL_PRINT", ("tee " + out).c_str(), 1);
    ASSERT_TRUE(viewer_open(SLOT_CONCLUSIONS, DeskTest::scratch_text("c.tmp", "CONCLUDED\n")));
    const WindowGeometry g{10, 5, 30, 6, 2, 0x1E, 0x1F};
    char context = 0;
    ASSERT_TRUE(create_window([](Event*, void*) {}, &g, &context, nullptr, WINDOW_EDITING));
    desk.page_setup = {10, 40, false, "", true};
    ctrl('p');
    run();
    EXPECT_NE(file_bytes(out).find("CONCLUDED"), std::string::npos) << file_bytes(out);
    remove_window();
    viewers_close_all(true);
    unsetenv("WYNDRELL_PRINT");
}
