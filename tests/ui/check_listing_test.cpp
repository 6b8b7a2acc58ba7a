// The check listing on the screen: reached from the Rules menu by its hot
// letter or by the arrow keys, shown in the " CHECK " viewer, scrolled, and
// gone with its scratch file when the viewer closes.
#include <unistd.h>

#include "../support/files.h"
#include "desk_fixture.h"
#include "ui/viewer.h"

namespace {

std::string trimmed(const std::string& s) {
    return s.substr(0, s.find_last_not_of(' ') + 1);
}

// The viewer's text row r (from 1) as shown.
std::string shown(int r) {
    return trimmed(DeskTest::row(3 + r).substr(5, 68));
}

} // namespace

TEST_F(DeskTest, TheCheckListingIsReachedFromTheRulesMenuAndShowsTheFindings) {
    // The animals sample away from the text its rules and its attribute name.
    const std::string kb = scratch_text("animals.kb", file_bytes(sample("animals.kb")));
    const struct {
        const char* how;
        void (*keys)();
    } ways[] = {
        {"Alt-R and the hot letter", [] { DeskTest::alt('r'), DeskTest::type("h"); }},
        {"Alt-R, Down to the last item and Enter",
         [] {
             DeskTest::alt('r');
             for (int i = 0; i < 3; ++i)
                 DeskTest::key(K_DOWN);
             DeskTest::key(K_ENTER);
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        open_kb(kb);
        way.keys();
        run();
        ASSERT_TRUE(viewer_is_open(SLOT_CHECK));
        EXPECT_NE(row(3).find(" CHECK "), std::string::npos) << row(3);
        EXPECT_EQ(shown(1), trimmed(("Check of the knowledge base " + kb).substr(0, 68)));
        EXPECT_EQ(shown(3), "warning: deficiency: rule 5");
        EXPECT_EQ(shown(4), "    The file animals.txt named by rule 5 is not found along the sear");
        EXPECT_EQ(shown(6), "warning: deficiency: attribute 6 animal|identity");
        EXPECT_EQ(shown(9), "Errors: 0, warnings: 2, notes: 0.");
        EXPECT_EQ(viewer_line_count(SLOT_CHECK), 11);
        const std::string file = viewer_path(SLOT_CHECK);
        key(K_ESC);
        run();
        EXPECT_FALSE(viewer_is_open(SLOT_CHECK));
        EXPECT_NE(access(file.c_str(), F_OK), 0) << "the listing goes with its viewer";
    }
}

TEST_F(DeskTest, ACleanBaseIsSaidToHaveNoFindings) {
    open_kb(sample("car.kb"));
    alt('r');
    type("h");
    run();
    ASSERT_TRUE(viewer_is_open(SLOT_CHECK));
    EXPECT_EQ(shown(3), "No findings.");
}
