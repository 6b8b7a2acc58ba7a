// The editors on the desk: their menu items and accelerators, and the
// pickers that Backchain and attempt One goal choose with.
#include "../support/clause.h"
#include "editor_fixture.h"
#include "model/attributes.h"
#include "model/goals.h"
#include "model/kb.h"
#include "model/rules.h"
#include "model/words.h"
#include "screen/window.h"
#include "ui/menus.h"

namespace {

// Adds to the zoo a rule with a conclusion and no condition, so inference can reach woof without
// asking anything.
class DeskEditorsTest : public EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        zoo = make_zoo();
        // dog's sound is woof.
        Rule* r = rule_new();
        Clause c = clause_on(zoo.sound, REL_IS, "woof", 1.0);
        rule_add_clause(r, CLAUSES_CONCLUSIONS, &c);
    }
    Zoo zoo;
};

} // namespace

TEST_F(DeskEditorsTest, TheEditorItemsAreEnabledAndTheirKeysOpenThem) {
    for (int menu : {MENU_RULES, MENU_OBJECTS, MENU_WORDS, MENU_GOALS}) {
        for (int item = 0; item < MENUS[menu].item_count; ++item) {
            // Menu entries that are no commands are passed over, as they have nothing to open.
            if (MENUS[menu].items[item].action == ITEM_COMMAND) {
                EXPECT_TRUE(menu_item_enabled(menu, item)) << MENUS[menu].items[item].text;
            }
        }
    }
    EXPECT_TRUE(menu_item_enabled(MENU_INFERENCE, 2)) << "attempt One goal";
    EXPECT_TRUE(menu_item_enabled(MENU_INFERENCE, 4)) << "Backchain";
    struct Case {
        char letter;
        const char* title;
    } cases[] = {{'r', "Enter Rule Selection"},
                 {'o', "Enter Object Selection"},
                 {'w', "Enter Word Selection"},
                 {'g', "Enter Goal Selection"}};
    // With no further keys scripted, the first snapshot shows the form just opened. The window
    // count proves that the editor closed it again when the script ran out.
    for (const Case& c : cases) {
        snapshots.clear();
        ctrl(c.letter);
        run();
        EXPECT_NE(title(0).find(c.title), std::string::npos) << title(0);
        EXPECT_EQ(window_count(), 0);
    }
    // Objects, edit Attributes; and the Create items open a modify form.
    snapshots.clear();
    alt('o');
    type("a");
    run();
    EXPECT_NE(title(0).find("Enter Attribute Selection"), std::string::npos) << title(0);
    snapshots.clear();
    alt('r');
    type("c");
    run();
    EXPECT_NE(title(0).find("Modify Rule"), std::string::npos) << title(0);
}

TEST_F(DeskEditorsTest, BackchainPicksItsAttributeThroughTheAttributeSelection) {
    // All three attributes found; dog's sound is the third.
    fkey(5);
    // The first F5 searches with empty criteria and stops on the first match, animal.covering.
    // This one and the next step on to dog.covering and then dog.sound.
    fkey(5);
    fkey(5);
    key(64); // F6-Select
    // The keys above were only queued; the command plays them. A result of 1 goes with inference
    // having run, and 0 with a selection that was quit.
    EXPECT_EQ(command(31), 1);
    ASSERT_NE(list_first(zoo.sound->values), nullptr);
    EXPECT_EQ(word_text(static_cast<Value*>(list_first(zoo.sound->values)->data)->word), "woof");
    EXPECT_EQ(kb.current_attribute, zoo.sound->number);
    EXPECT_EQ(kb_count_goals(), 0u) << "the goal made for it is gone";
}

TEST_F(DeskEditorsTest, QuittingTheSelectionRunsNoInference) {
    // F1 leaves the selection before anything is picked, so dog's sound must stay without a value.
    fkey(1);
    EXPECT_EQ(command(31), 0);
    EXPECT_EQ(list_first(zoo.sound->values), nullptr);
}

TEST_F(DeskEditorsTest, AttemptOneGoalPicksItsGoalThroughTheGoalSelection) {
    Goal* g = goal_new();
    goal_set_attribute(g, zoo.sound);
    // There is one goal, so a single F5 finds it and stands on it, and F6 selects it.
    fkey(5);
    key(64);
    EXPECT_EQ(command(42), 1);
    ASSERT_NE(list_first(zoo.sound->values), nullptr);
    EXPECT_EQ(kb.current_goal, g->number);
}
