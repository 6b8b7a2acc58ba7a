// The dialogue every editor shares: criteria, the search, browsing through
// the matches, Use current, New and Delete on an entity never saved.
#include "../support/clause.h"
#include "editor_fixture.h"
#include "editors/criteria.h"
#include "model/attributes.h"
#include "model/goals.h"
#include "model/kb.h"
#include "model/objects.h"
#include "model/rules.h"
#include "model/words.h"

namespace {

class FrameworkTest : public EditorTest {
  protected:
    // Three rules labelled 1 to 3, made in the order 2, 3, 1.
    void three_rules() {
        Object* o = object_new();
        object_set_name(o, "car");
        Attribute* a = attribute_new(o);
        attribute_set_name(a, "fault");
        // The first rule made is labelled 2 and the last 1, so a browse in order of creation and
        // one in order of labels start on different rules.
        for (uint16_t label : {2, 3, 1}) {
            Rule* r = rule_new();
            rule_set_label(r, label);
            Clause c = clause_on(a, REL_IS, "flat", 1.0);
            rule_add_clause(r, CLAUSES_CONCLUSIONS, &c);
        }
    }
};

} // namespace

// Beyond the wildcard, the cases fix that letter case and blanks do not count and that a closed
// pair of quotes around a name is dropped. An empty name fails a single star but meets two. The
// function needs no desk, hence a plain TEST.
TEST(CriteriaMatch, NamesAgainstCriteria) {
    struct Case {
        const char *name, *criterion;
        bool match;
    } cases[] = {
        {"Boston", "*ton", true},
        {"Washington", "*ton", true},
        {"Tonga", "*ton", false},
        {"Tonga", "to*", true},
        {"Boston", "to*", false},
        {"Boston", "*o*", true},
        {"Washington", "*o*", true},
        {"Tonga", "*o*", true},
        {"Boston", "boston", true},
        {"New York", "newyork", true},
        {"New York", "NEW Y*", true},
        {"\"quoted\"", "quoted", true},
        {"\"quoted\"", "*ote*", true},
        // A lone quote, or one never closed, is a character like any other.
        {"\"", "\"", true},
        {"\"", "", false},
        {"\"open", "\"open", true},
        {"\"open", "ope", false},
        {"x", "\"", false},
        {"anything", "*", true},
        {"", "*", false},
        {"", "**", true},
        {"ab", "abc*", false},
        {"ab", "*abc", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(criteria_match(c.name, c.criterion), c.match) << c.name << " ~ " << c.criterion;
}

// The script holds no keys at first, so the first step runs on the criteria form. The position
// then goes from 1 to 3, wraps to 1 with F5 and back to 3 with F4.
TEST_F(FrameworkTest, BrowsingWrapsBothWaysInLabelOrder) {
    three_rules();
    steps({
        [] { fkey(5); },          // Find: every rule
        [] { fkey(5), fkey(5); }, // to the third
        [] { fkey(5); },          // past the last: the first
        [] { fkey(4); },          // before the first: the third
    });
    command(11);
    // Four steps leave four snapshots taken before them, and the fifth shows where the last F4
    // went.
    ASSERT_GE(snapshots.size(), 5u);
    EXPECT_NE(title(0).find("Enter Rule Selection"), std::string::npos) << title(0);
    EXPECT_NE(title(1).find("Select Rule (1 of 3)"), std::string::npos) << title(1);
    EXPECT_NE(title(2).find("(3 of 3)"), std::string::npos) << title(2);
    EXPECT_NE(title(3).find("(1 of 3)"), std::string::npos) << title(3);
    EXPECT_NE(title(4).find("(3 of 3)"), std::string::npos) << title(4);
    // The third match is the rule labelled 3.
    EXPECT_EQ(std::string(1, char(snapshots[4].at(4, 9) & 0xFF)), "3");
}

TEST_F(FrameworkTest, UseCurrentIsThereOnlyWithACurrentEntity) {
    three_rules();
    steps({[] { fkey(4); }});
    command(11);
    ASSERT_GE(snapshots.size(), 2u);
    EXPECT_NE(title(1).find("Enter Rule Selection"), std::string::npos)
        << "F4 does nothing without a current rule: " << title(1);

    // The second command's snapshots must count from 0 again, or title(1) would still read the
    // first command's screen.
    snapshots.clear();
    // The current rule is kept by its record number, not its label. The last rule in the list is
    // the last one made, labelled 1, which is the digit expected in row 4, column 9 below.
    kb.current_rule = static_cast<Rule*>(list_last(kb.rules)->data)->number;
    steps({[] { fkey(4); }});
    command(11);
    ASSERT_GE(snapshots.size(), 2u);
    EXPECT_NE(title(1).find("Modify Rule"), std::string::npos) << title(1);
    EXPECT_EQ(std::string(1, char(snapshots[1].at(4, 9) & 0xFF)), "1");
}

// No rule is labelled 9. Snapshot 1 holds the warning and snapshot 2, though no step is left, the
// criteria form that follows it.
TEST_F(FrameworkTest, NothingMatchingIsSaidAndTheCriteriaComeBack) {
    three_rules();
    steps({[] { DeskTest::type("9"), fkey(5); }});
    command(11);
    EXPECT_EQ(dialog_shown(1), 406);
    ASSERT_GE(snapshots.size(), 3u);
    EXPECT_NE(title(2).find("Enter Rule Selection"), std::string::npos) << title(2);
}

TEST_F(FrameworkTest, DeletingANewEntityDiscardsTheForm) {
    // F3 asks whether to delete and F2 confirms. The question is recognised by its title, as it is
    // not among the numbers dialog_shown knows.
    steps({[] { fkey(3); }, [] { fkey(2); }});
    command(10);
    ASSERT_GE(snapshots.size(), 3u);
    EXPECT_NE(title(1).find("Delete This Rule ?"), std::string::npos) << title(1);
    EXPECT_EQ(kb_count_rules(), 0u);
    // Nothing was saved to browse: the criteria form follows, without 406.
    EXPECT_NE(title(2).find("Enter Rule Selection"), std::string::npos) << title(2);
    EXPECT_EQ(dialogs_shown(), "");
}

// F5 twice stands on rule 2 of 3. After F6, three tabs and a save, the title must still say 2 of
// 3: a browse started afresh would say 1 of 3.
TEST_F(FrameworkTest, AfterAnEditTheBrowseStandsOnTheEntityEdited) {
    three_rules();
    steps({[] { fkey(5); }, [] { fkey(5); }, // rule 2
           [] { key(64); },                  // F6: edit it
           [] {
               tab(3);
               DeskTest::type("60");
               fkey(5);
           }});
    command(11);
    ASSERT_GE(snapshots.size(), 5u);
    EXPECT_NE(title(4).find("Select Rule (2 of 3)"), std::string::npos) << title(4);
    // Editing from the browse also makes the rule current, so its number leads to the record just
    // changed.
    EXPECT_EQ(static_cast<Rule*>(rule_find(kb.current_rule))->priority, 60);
}

// F3 makes a new rule when pressed in the browse, while in the modify form it asks to delete.
TEST_F(FrameworkTest, AfterASaveTheBrowseShowsTheEntitySaved) {
    three_rules();
    // Rule 2 found, then a new rule made and saved from the browse.
    steps({[] { DeskTest::type("2"), fkey(5); }, [] { fkey(3); },
           [] {
               // Types label 7, then ten tabs lead to a clause row that takes car, fault and worn.
               // The tab counts follow the order of the form's fields, so a field added before the
               // row shifts them.
               DeskTest::type("7");
               tab(4 + 6);
               DeskTest::type("car"), tab(), DeskTest::type("fault"), tab(2);
               DeskTest::type("worn");
               fkey(5);
           }});
    command(11);
    ASSERT_EQ(kb_count_rules(), 4u);
    // The criteria still ask for label 2, which the new rule does not meet:
    // the browse shows rule 2 again.
    ASSERT_GE(snapshots.size(), 4u);
    EXPECT_NE(title(3).find("Select Rule (1 of 1)"), std::string::npos) << title(3);
}

TEST_F(FrameworkTest, EveryKindFillsEverySlotAndKeepsItsOwnCurrentEntity) {
    Object* o = object_new();
    object_set_name(o, "car");
    Attribute* a = attribute_new(o);
    attribute_set_name(a, "fault");
    Rule* r = rule_new();
    rule_set_label(r, 4);
    Goal* g = goal_new();
    Word* w = word_new();
    const struct {
        const EditorKind* kind;
        void* entity;
    } cases[] = {
        {&RULE_EDITOR, r}, {&OBJECT_EDITOR, o}, {&ATTRIBUTE_EDITOR, a},
        {&WORD_EDITOR, w}, {&GOAL_EDITOR, g},
    };
    for (const auto& c : cases) {
        const EditorOps& ops = c.kind->ops;
        // One empty slot makes the whole chain false; the message then tells the kind by its form
        // position.
        const bool filled = ops.set_current && ops.get_current && ops.run_modify_form &&
                            ops.find_or_create && ops.store_form && ops.fill_form &&
                            ops.close_form && ops.show_form && ops.run_criteria_form &&
                            ops.collect_matches && ops.can_delete && ops.delete_entity &&
                            ops.after_save && ops.after_delete && c.kind->edit_loop;
        EXPECT_TRUE(filled) << c.kind->form_position;
        EXPECT_NE(c.kind->form_position, 0);
    }
    // Each kind keeps its current entity apart from the others'.
    for (const auto& c : cases)
        c.kind->ops.set_current(c.entity);
    // Read back only once every kind has been set: if two kinds shared one place, the earlier
    // would return the entity of the later.
    for (const auto& c : cases)
        EXPECT_EQ(c.kind->ops.get_current(), c.entity) << c.kind->form_position;
    // Null must be accepted as no current entity, and each kind has to give it back.
    for (const auto& c : cases) {
        c.kind->ops.set_current(nullptr);
        EXPECT_EQ(c.kind->ops.get_current(), nullptr) << c.kind->form_position;
    }
}
