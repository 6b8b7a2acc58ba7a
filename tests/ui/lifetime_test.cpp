// A knowledge base opened, closed and opened again with windows and viewers
// on the screen: nothing of the screen lives in the knowledge base's pools.
#include "core/pool.h"
#include "core/search_path.h"
#include "desk_fixture.h"
#include "model/kb.h"
#include "screen/window.h"
#include "ui/dialogs.h"
#include "ui/dispatch.h"
#include "ui/question.h"
#include "ui/viewer.h"

TEST_F(DeskTest, KnowledgeBasesComeAndGoUnderOpenWindows) {
    // Every question is answered Unknown.
    on_idle = [] {
        if (!question_attribute()) return false;
        DeskTest::key(62);
        return true;
    };
    for (const char* name : {"animals.kb", "car.kb", "loan.kb"}) {
        open_kb(sample(name));
        ASSERT_GT(kb_count_rules(), 0u) << name;
        // A listing, the conclusions of a consultation and the about box.
        alt('r');
        type("d");
        ctrl('a');
        alt('f');
        type("w");
        run();
        EXPECT_TRUE(viewer_is_open(SLOT_CONCLUSIONS)) << name;
        EXPECT_GE(window_count(), 1) << name;
        // Close offers to save the facts found; F1 discards them. Every
        // window goes before the records do.
        key(K_F1);
        EXPECT_EQ(dispatch_command(34), 1) << name;
        EXPECT_EQ(window_count(), 0) << name;
        EXPECT_FALSE(viewer_is_open(SLOT_CONCLUSIONS)) << name;
        EXPECT_EQ(kb_count_rules(), 0u) << name;
        EXPECT_TRUE(current_kb_path.empty());
        // The screen goes on as before.
        ctrl('a');
        alt('w');
        type("d");
        run();
        EXPECT_TRUE(viewer_is_open(SLOT_WORDS)) << name;
    }
    // Revert with the conclusions open.
    open_kb(sample("car.kb"));
    ctrl('a');
    run();
    key(K_F1);
    EXPECT_EQ(dispatch_command(36), 1);
    close_notice();
    EXPECT_EQ(window_count(), 0);
    EXPECT_GT(kb_count_rules(), 0u);
}

TEST_F(DeskTest, TheMemoryPanicWarnsOffersToSaveAndEnds) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            open_kb(sample("car.kb"));
            ctrl('a');
            run();
            // The warning is acknowledged; F1 discards the facts.
            key(K_ENTER, 13);
            key(K_F1);
            memory_panic();
        },
        ::testing::ExitedWithCode(1), "");
}
