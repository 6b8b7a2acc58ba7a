// What the editors say when a save or a delete is refused: the range of a
// number, what keeps a record in use, why a refused creation saves nothing.
#include "../support/clause.h"
#include "core/msg.h"
#include "editor_fixture.h"
#include "model/attributes.h"
#include "model/goals.h"
#include "model/kb.h"
#include "model/objects.h"
#include "model/options.h"
#include "model/rules.h"
#include "model/words.h"

namespace {

class InUseTest : public EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        zoo = make_zoo();
    }
    // The label matters, as the refusal names a rule by it: label 3 is shown as rule 3.
    Rule* rule_on(Attribute* a, uint16_t label) {
        Rule* r = rule_new();
        rule_set_label(r, label);
        Clause c = clause_on(a, REL_IS, "woof", 1.0);
        rule_add_clause(r, CLAUSES_CONCLUSIONS, &c);
        return r;
    }
    // The text of the warning box the first snapshot shows, its lines
    // joined, blanks run together.
    static std::string warning_text() {
        // Takes columns 16 to 63 of rows 6 to 11. The blank added to each row keeps the last word
        // of a line apart from the first of the next. Characters outside printable ASCII are
        // dropped, and a blank is kept only after a character that is not one. A first snapshot
        // must exist, since cutting at 15 in the empty row shot_row gives otherwise throws.
        std::string text;
        for (int r = 6; r <= 11; ++r)
            for (char ch : shot_row(0, r).substr(15, 48) + " ")
                if ((ch >= '!' && ch <= '~') || (ch == ' ' && !text.empty() && text.back() != ' '))
                    text += ch;
        return text;
    }
    Zoo zoo;
};

} // namespace

TEST_F(InUseTest, ADeleteRefusedNamesTheFirstUsers) {
    rule_on(zoo.sound, 3);
    rule_on(zoo.sound, 7);
    goal_set_attribute(goal_new(), zoo.sound);
    // The attribute now has six users. The message names four, rules 3, 7, 11 and 12, and counts
    // rule 13 and the goal as 2 more: rules are listed ahead of the goal, although it was made
    // before rule 11.
    for (uint16_t label : {11, 12, 13})
        rule_on(zoo.sound, label);
    const struct {
        const EditorKind* kind;
        void* entity;
        const char* users;
    } cases[] = {
        {&ATTRIBUTE_EDITOR, zoo.sound, "used by rule 3, rule 7, rule 11, rule 12 and 2 more."},
        {&OBJECT_EDITOR, zoo.animal, "used by child dog."},
        {&WORD_EDITOR, word_find_by_name("dog"), "used by object dog."},
    };
    for (const auto& c : cases) {
        snapshots.clear();
        FormValues v;
        c.kind->ops.fill_form(&v, c.entity);
        fkey(3); // F3-Delete
        edit(*c.kind, v, c.entity);
        EXPECT_EQ(dialog_shown(), 441);
        EXPECT_NE(warning_text().find(c.users), std::string::npos) << warning_text();
    }
}

// A text that is no number, such as high, gets the same warning as one too large, such as 70000.
// The range follows the field: 102 takes no negative number, 130 and 407 do.
TEST_F(InUseTest, ANumberOutOfRangeIsToldItsRange) {
    const struct {
        const EditorKind* kind;
        FormValues values;
        const char* range;
    } cases[] = {
        {&RULE_EDITOR, values_of({{0, 0, 102, "70000"}}), "from 0 to 65535"},
        {&RULE_EDITOR, values_of({{0, 0, 130, "high"}}), "from -32768 to 32767"},
        {&GOAL_EDITOR, values_of({{0, 0, 402, "dog"}, {0, 0, 407, "1e9"}}), "from -32768 to 32767"},
    };
    for (const auto& c : cases) {
        snapshots.clear();
        fkey(5);
        edit(*c.kind, c.values, nullptr);
        EXPECT_EQ(dialog_shown(), 440);
        EXPECT_NE(warning_text().find(c.range), std::string::npos) << warning_text();
    }
}

TEST_F(InUseTest, ACreationRefusedIsToldWhyNothingWasSaved) {
    // With this set, a missing object or attribute is asked about before it is made.
    options.confirm_creation = 1;
    const struct {
        const EditorKind* kind;
        FormValues values;
        const char* shown;
    } cases[] = {
        {&GOAL_EDITOR, values_of({{0, 0, 402, "cat"}}), "309 442"},
        {&GOAL_EDITOR, values_of({{0, 0, 402, "dog"}, {0, 0, 403, "tail"}}), "307 422"},
    };
    for (const auto& c : cases) {
        snapshots.clear();
        // F5 is in the script and runs first, so this step answers the question on the screen. In
        // the first case snapshot 0 shows 309 and snapshot 1 then 442; in the second, dog exists
        // and only its attribute tail is asked about.
        steps({[] { fkey(1); }}); // No, do not create it
        fkey(5);
        edit(*c.kind, c.values, nullptr);
        EXPECT_EQ(dialogs_shown(), c.shown);
    }
}

TEST_F(InUseTest, AValueKeptAsOneWordIsSaidWhenItLooksLikeArithmetic) {
    const struct {
        const char* value;
        const char* shown;
    } cases[] = {
        {"3 +", "443"},              // an operator with nothing after it
        {"<dog|sound> +", "443"},    // a reference, then nothing to add
        {"<dog|sound> * 2", ""},     // arithmetic that reads
        {"flat battery", ""},        // words are words
        {"\"a <quoted> text\"", ""}, // quoted on purpose
    };
    for (const auto& c : cases) {
        snapshots.clear();
        steps({[] { fkey(1); }}); // acknowledges the warning, if there is one
        fkey(5);
        edit(RULE_EDITOR,
             values_of({{111, 0, 112, "dog"}, {111, 0, 113, "sound"}, {111, 0, 115, c.value}}),
             nullptr);
        // Saved without a warning, a value gives an empty text here, whether or not a snapshot was
        // taken.
        EXPECT_EQ(dialogs_shown(), c.shown) << c.value;
    }
}

TEST_F(InUseTest, AFormulaKeptAsOneWordIsSaidToo) {
    for (const char* formula : {"<dog|sound> +", "<dog|sound> * 2"}) {
        snapshots.clear();
        steps({[] { fkey(1); }});
        FormValues v;
        ATTRIBUTE_EDITOR.ops.fill_form(&v, zoo.sound);
        v.set(231, "local");
        v.set(211, formula);
        fkey(5);
        edit(ATTRIBUTE_EDITOR, v, zoo.sound);
        // Only the first formula holds a plus, with nothing after it, so the sign alone picks the
        // expected 443. A formula with a complete sum would need another way to choose.
        EXPECT_EQ(dialogs_shown(), std::string(formula).find('+') != std::string::npos ? "443" : "")
            << formula;
    }
}
