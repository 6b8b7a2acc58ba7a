// Quit while an editor's form is open: it asks before a text typed there
// is dropped, and No leaves the form as it was.
#include "editor_fixture.h"
#include "model/kb.h"

namespace {

class QuitTest : public EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        make_zoo();
        kb.kb_modified = kb.facts_modified = false;
    }
};

// The form's rows as a snapshot shows them.
std::string form_rows(size_t snapshot) {
    std::string text;
    for (int r = 4; r <= 20; ++r)
        text += EditorTest::shot_row(snapshot, r) + "\n";
    return text;
}

} // namespace

TEST_F(QuitTest, NoKeepsTheTypedRuleInItsForm) {
    steps({
        [] { DeskTest::type("dog"), ctrl('q'); },
        [] { ctrl('q'), fkey(1); }, // Quit again while it asks: nothing more
    });
    command(10);
    ASSERT_GE(snapshots.size(), 3u);
    EXPECT_EQ(dialogs_shown(), "313");
    EXPECT_NE(title(2).find("Modify Rule"), std::string::npos) << title(2);
    EXPECT_NE(form_rows(2).find("dog"), std::string::npos) << form_rows(2);
}

TEST_F(QuitTest, QuitAsksOnlyWhenSomethingWouldBeLost) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // An untouched form ends at once; a typed text is asked about, and Yes
    // goes on to the end; a changed knowledge base is offered for saving
    // after that, and the offer's Discard ends.
    EXPECT_EXIT(
        {
            steps({[] { ctrl('q'); }});
            command(10);
            std::exit(3);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            steps({[] { DeskTest::type("dog"), ctrl('q'); }, [] { fkey(3); }});
            command(10);
            std::exit(3);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            kb.kb_modified = true;
            steps({[] { DeskTest::type("dog"), ctrl('q'); }, [] { fkey(3); }, [] { fkey(1); }});
            command(10);
            std::exit(3);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(QuitTest, CancelAtTheOfferKeepsTheFormAndItsText) {
    kb.kb_modified = true;
    steps({
        [] { DeskTest::type("dog"), ctrl('q'); }, [] { fkey(3); }, // Yes, drop the form's text ...
        [] { fkey(2); }, // ... but Cancel at the offer to save
    });
    command(10);
    ASSERT_GE(snapshots.size(), 4u);
    EXPECT_EQ(dialogs_shown(), "313 302");
    EXPECT_NE(title(3).find("Modify Rule"), std::string::npos) << title(3);
    EXPECT_NE(form_rows(3).find("dog"), std::string::npos) << form_rows(3);
    EXPECT_TRUE(kb.kb_modified);
}
