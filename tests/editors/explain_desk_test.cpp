// How? and Why not? on the desk: a line of the conclusions picked with
// Tab, Shift-Tab or a click and explained with F2 or Enter, and the
// Inference menu's items, which pick their attribute through the attribute
// selection.
#include "../support/clause.h"
#include "editor_fixture.h"
#include "external/screen_services.h"
#include "model/attributes.h"
#include "model/kb.h"
#include "model/rules.h"
#include "platform/display.h"
#include "ui/explain_view.h"
#include "ui/menus.h"
#include "ui/viewer.h"

namespace {

constexpr int K_TAB = 15, K_F6 = 64;

class ExplainDeskTest : public EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        zoo = make_zoo();
        // dog's sound is woof; dog's mood is happy when its covering is fur.
        Rule* r = rule_new();
        Clause c = clause_on(zoo.sound, REL_IS, "woof", 1.0);
        rule_add_clause(r, CLAUSES_CONCLUSIONS, &c);
        mood = attribute_new(zoo.dog);
        attribute_set_name(mood, "mood");
        Rule* r2 = rule_new();
        Clause p = clause_on(zoo.dog_covering, REL_IS, "fur", 0.2);
        rule_add_clause(r2, CLAUSES_PREMISES, &p);
        Clause h = clause_on(mood, REL_IS, "happy", 1.0);
        rule_add_clause(r2, CLAUSES_CONCLUSIONS, &h);
        tables.writers.explain = screen_write_explanation;
    }
    // Backchain on dog's sound, the last attribute of the selection (in
    // order of names): its conclusion is the conclusions' first line.
    void backchain_sound() {
        viewers_close_all(true);
        fkey(5);
        fkey(5);
        fkey(5);
        fkey(5);
        key(K_F6);
        ASSERT_EQ(command(31), 1);
        ASSERT_TRUE(viewer_is_open(SLOT_CONCLUSIONS));
    }
    // The rows of the first snapshot that show the text.
    static bool shown(const std::string& text) {
        for (int r = 1; r <= 25; ++r)
            if (shot_row(0, r).find(text) != std::string::npos) return true;
        return false;
    }
    Zoo zoo;
    Attribute* mood = nullptr;
};

} // namespace

TEST_F(ExplainDeskTest, APickedLineOfTheConclusionsIsExplained) {
    const struct {
        const char* what;
        void (*keys)();
        bool explained;
    } cases[] = {
        {"Tab picks the first value, F2 explains it", [] { key(K_TAB), key(K_F2); }, true},
        {"a click on the line, then Enter", [] { press(4, 10), release(4, 10), key(K_ENTER); },
         true},
        {"Shift-Tab from the end picks the last value",
         [] { key(K_END), key(K_TAB, 0, MOD_SHIFT), key(K_F2); }, true},
        {"F2 with nothing picked explains nothing", [] { key(K_F2); }, false},
        {"a click on a line that names nothing picks nothing",
         [] { press(10, 10), release(10, 10), key(K_F2); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        backchain_sound();
        EXPECT_EQ(viewer_picked_line(SLOT_CONCLUSIONS), 0);
        snapshots.clear();
        c.keys();
        run();
        ASSERT_FALSE(snapshots.empty());
        EXPECT_EQ(shown(" HOW? / WHY NOT? "), c.explained);
        EXPECT_EQ(shown("How dog sound got its values:"), c.explained);
        EXPECT_EQ(shown("rule 1 fired its THEN list with certainty 1.00 and gave 1.00"),
                  c.explained);
        // The explanation's viewer lies over the conclusions' one.
        if (!c.explained) {
            EXPECT_TRUE(shown(" CONCLUSIONS   Tab-pick a value  F2-How? "));
        }
    }
}

TEST_F(ExplainDeskTest, TheInferenceMenuExplainsAnAttributePicked) {
    EXPECT_TRUE(menu_item_enabled(MENU_INFERENCE, 7)) << "How?";
    EXPECT_TRUE(menu_item_enabled(MENU_INFERENCE, 8)) << "Why not?";
    const struct {
        const char* what;
        void (*keys)();
        const char* first;
        const char* second;
    } cases[] = {
        {"Ctrl-Y, the third attribute: Why not? for dog's mood",
         [] { ctrl('y'), fkey(5), fkey(5), fkey(5), key(K_F6); },
         "Why dog mood has no value:", "rule 2 was never tried: nothing sought this attribute"},
        {"the menu's hot letter H on dog's sound, never sought: Why not?, as it has no value",
         [] { alt('i'), type("h"), fkey(5), fkey(5), fkey(5), fkey(5), key(K_F6); },
         "Why dog sound has no value:", "rule 1 was never tried"},
        {"the menu's hot letter W",
         [] { alt('i'), type("w"), fkey(5), fkey(5), fkey(5), fkey(5), key(K_F6); },
         "Why dog sound has no value:", "rule 1 was never tried"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        snapshots.clear();
        c.keys();
        run();
        ASSERT_FALSE(snapshots.empty());
        EXPECT_TRUE(shown(" HOW? / WHY NOT? "));
        EXPECT_TRUE(shown(c.first));
        EXPECT_TRUE(shown(c.second));
    }
}
