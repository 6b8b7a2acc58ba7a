// The word editor (texts and synonym groups) and the goal editor.
#include "../support/clause.h"
#include "editor_fixture.h"
#include "model/attributes.h"
#include "model/goals.h"
#include "model/kb.h"
#include "model/objects.h"
#include "model/options.h"
#include "model/rules.h"
#include "model/uses.h"
#include "model/words.h"

namespace {

class WordEditorTest : public EditorTest {
  protected:
    // Calls the editor's fill_form directly, with no dialog and no key, so a test can compare the
    // form a stored word would show.
    static FormValues fill(void* w) {
        FormValues v;
        WORD_EDITOR.ops.fill_form(&v, w);
        return v;
    }
    // Saves the word through its form: the text and synonym rows given.
    EditEnd save(Word* w, const char* text, std::initializer_list<const char*> synonyms) {
        // Field 302 holds the word's text, and each synonym gets a 303 row of its own in the order
        // given. An empty list leaves the form without 303 rows, which is how the tests below
        // split a group.
        FormValues v = values_of({{0, 0, 302, text}});
        for (const char* s : synonyms)
            v.add_row(303).set(303, s);
        // The key is queued before edit is called, because edit returns only with the end result
        // of the form. Here F5 is the key that saves.
        fkey(5);
        return edit(WORD_EDITOR, v, w);
    }
    // Lists the words of the group in the order word_group gives them, separated by a space. A
    // word without synonyms yields just its own text, and a text that names no word yields
    // "(none)", so a lost word and a lone word can be told apart.
    static std::string group(const char* text) {
        const Word* w = word_find_by_name(text);
        if (!w) return "(none)";
        std::string out;
        for (const Word* m : word_group(w))
            out += (out.empty() ? "" : " ") + word_text(m);
        return out;
    }
};

class GoalEditorTest : public EditorTest {
  protected:
    // The base set-up has to come first, since make_zoo builds its objects on the state it
    // prepares. The goal tests count on the dog and its sound attribute being there.
    void SetUp() override {
        EditorTest::SetUp();
        zoo = make_zoo();
    }
    // A null goal is allowed and gives the form of a new goal, filled with the defaults.
    static FormValues fill(void* g) {
        FormValues v;
        GOAL_EDITOR.ops.fill_form(&v, g);
        return v;
    }
    Zoo zoo;
};

} // namespace

TEST_F(WordEditorTest, SynonymsAreJoinedIntoOneGroup) {
    EXPECT_EQ(save(nullptr, "big", {"large", "huge"}), EDIT_SAVED);
    EXPECT_EQ(group("big"), "big large huge");
    // Seen from another member, the form leaves out the word itself and lists the rest in group
    // order: "big large huge" without large gives the rows big and huge.
    EXPECT_EQ(values_text(fill(word_find_by_name("large"))),
              "302=large;\n303: [303=big;] [303=huge;]");
    // The current word is kept as a number and not as a pointer. It is still big, the word saved
    // last, although the form of large was filled since.
    EXPECT_EQ(kb.current_word, word_find_by_name("big")->number);
}

TEST_F(WordEditorTest, SavingDissolvesTheOldGroupBeforeJoiningTheRowsListed) {
    save(nullptr, "big", {"large", "huge"});
    // The rows are the whole new group and not an addition to the old one: huge is not listed, so
    // it drops out and stands alone.
    EXPECT_EQ(save(word_find_by_name("big"), "big", {"large"}), EDIT_SAVED);
    EXPECT_EQ(group("big"), "big large");
    EXPECT_EQ(group("huge"), "huge");
    save(word_find_by_name("big"), "big", {});
    EXPECT_EQ(group("big"), "big");
    EXPECT_EQ(group("large"), "large") << "a word split off stays";
    // Joining a word brings its whole group.
    save(nullptr, "tall", {"high"});
    // The row "big" names the word being saved and must not enter it twice. The row "high" brings
    // in tall as well, although no row names it.
    save(word_find_by_name("big"), "big", {"high", "big"});
    EXPECT_EQ(group("big"), "big tall high");
}

TEST_F(WordEditorTest, WordsSavedHereOutliveTheNextDiscard) {
    // A rule saved in the rule editor discards the pending words; the words
    // saved in the word editor, alone or in a group, are not among them.
    save(nullptr, "lonely", {});
    save(nullptr, "twin", {"other twin"});
    Object* o = object_new();
    object_set_name(o, "car");
    Attribute* a = attribute_new(o);
    attribute_set_name(a, "fault");
    Rule* r = rule_new();
    FormValues v = values_of({{111, 0, 112, "car"}, {111, 0, 113, "fault"}, {111, 0, 115, "flat"}});
    // Storing the form directly, without a dialog, is enough to cause the discard. The three cells
    // share block 111 and index 0, so they make up one row of the rule.
    RULE_EDITOR.ops.store_form(r, v);
    EXPECT_NE(word_find_by_name("lonely"), nullptr);
    EXPECT_NE(word_find_by_name("twin"), nullptr);
    EXPECT_NE(word_find_by_name("other twin"), nullptr);
    // After the group splits, its words still stay.
    save(word_find_by_name("twin"), "twin", {});
    // Once split, neither twin has a group to hold it, so the discard is called again to show that
    // a lone word left by a split also stays.
    discard_pending_words();
    EXPECT_NE(word_find_by_name("other twin"), nullptr);
}

TEST_F(WordEditorTest, ATextMustBeThereAndBeNoOtherWords) {
    save(nullptr, "big", {});
    save(nullptr, "small", {});
    // The bytes of the whole knowledge base are compared, so a refused save that had already
    // created the synonym "new" would be noticed.
    const std::string before = kb_bytes();
    // Both an empty text and one of blanks count as missing. "BIG" and "b i g" both clash with
    // big, because neither case nor spaces make a text different.
    for (auto [text, warning] : {std::pair{"", 411}, std::pair{"  ", 411}, std::pair{"BIG", 410},
                                 std::pair{"b i g", 410}}) {
        snapshots.clear();
        EXPECT_EQ(save(word_find_by_name("small"), text, {"new"}), EDIT_QUIT) << text;
        EXPECT_EQ(dialog_shown(), warning) << text;
        EXPECT_EQ(kb_bytes(), before) << text;
    }
    // The word's own text, in other letters, is no other word's.
    EXPECT_EQ(save(word_find_by_name("small"), "Small", {}), EDIT_SAVED);
    EXPECT_EQ(word_text(word_find_by_name("small")), "Small");
}

TEST_F(WordEditorTest, AWordInUseCannotBeDeleted) {
    Object* o = object_new();
    object_set_name(o, "car");
    save(nullptr, "spare", {});
    Word* car = word_find_by_name("car");
    // F3 asks for the deletion. The word car names an object, so the editor refuses it with a
    // dialog and the word keeps its address.
    fkey(3);
    EXPECT_EQ(edit(WORD_EDITOR, fill(car), car), EDIT_QUIT);
    EXPECT_EQ(dialog_shown(), 441) << "it names what uses the word";
    EXPECT_EQ(word_find_by_name("car"), car);
    fkey(3);
    // The second key agrees to the deletion; for a word that nothing uses, F3 alone does not
    // complete it.
    fkey(2);
    Word* spare = word_find_by_name("spare");
    EXPECT_EQ(edit(WORD_EDITOR, fill(spare), spare), EDIT_DELETED);
    EXPECT_EQ(word_find_by_name("spare"), nullptr);
}

TEST_F(WordEditorTest, TheSearchLooksAtTextsAndSynonyms) {
    save(nullptr, "big", {"large"});
    save(nullptr, "Apple", {});
    save(nullptr, "bigger", {});
    // Empty criteria match every word, and the results come sorted without regard to case, so
    // Apple precedes big. Searching the synonyms for large also finds large itself. When both
    // fields are filled both must match: "b*" with "l*" leaves big, since bigger has no such
    // synonym and large fails the text.
    struct Case {
        FormValues criteria;
        const char* texts;
    } cases[] = {
        {{}, "Apple big bigger large"},
        {values_of({{0, 0, 302, "big*"}}), "big bigger"},
        {values_of({{303, 0, 303, "large"}}), "big large"},
        {values_of({{0, 0, 302, "b*"}, {303, 0, 303, "l*"}}), "big"},
    };
    for (const Case& c : cases) {
        std::vector<void*> found;
        WORD_EDITOR.ops.collect_matches(&found, c.criteria);
        std::string texts;
        for (void* w : found)
            texts += (texts.empty() ? "" : " ") + word_text(static_cast<Word*>(w));
        EXPECT_EQ(texts, c.texts) << values_text(c.criteria);
    }
}

TEST_F(GoalEditorTest, ANewGoalShowsItsDefaultsAndAGoalItsAttribute) {
    // Fields 402 and 403 are absent, as a new goal has no attribute yet.
    EXPECT_EQ(values_text(fill(nullptr)), "407=50;409=yes;410=no;");
    Goal* g = goal_new();
    goal_set_attribute(g, zoo.sound);
    goal_set_priority(g, -3);
    // Both settings are given the opposite of their defaults, so a form that ignored the goal and
    // showed the defaults would fail.
    goal_set_setting_a(g, 0);
    goal_set_setting_b(g, 1);
    EXPECT_EQ(values_text(fill(g)), "402=dog;403=sound;407=-3;409=no;410=yes;");
    const FormValues before = fill(g);
    // Storing an unchanged form must change nothing, including the sign of the priority -3.
    GOAL_EDITOR.ops.store_form(g, before);
    EXPECT_EQ(values_text(fill(g)), values_text(before));
}

TEST_F(GoalEditorTest, AGoalOnTheUnnamedAttributeLeavesItsNameEmpty) {
    fkey(5);
    EXPECT_EQ(edit(GOAL_EDITOR, values_of({{0, 0, 402, "dog"}, {0, 0, 407, "10"}}), nullptr),
              EDIT_SAVED);
    const Goal* g = static_cast<Goal*>(list_last(kb.goals)->data);
    // An empty attribute field does not leave the goal without an attribute: it gets the dog's
    // unnamed one, whose name is null, and the form shows that as an empty field.
    ASSERT_NE(g->goal_attribute, nullptr);
    EXPECT_EQ(g->goal_attribute->owner, zoo.dog);
    EXPECT_EQ(g->goal_attribute->name, nullptr);
    EXPECT_EQ(fill(const_cast<Goal*>(g)).get(403), "");
}

TEST_F(GoalEditorTest, ARefusedSaveLeavesTheKnowledgeBaseAsItWas) {
    // The priority case with cat and tail names an object that does not exist, so it also shows
    // that the priority is checked before anything is created.
    struct Case {
        const char* what;
        FormValues values;
        bool confirm_creation;
        int dialog;
    } cases[] = {
        {"no object", values_of({{0, 0, 403, "sound"}}), false, 401},
        {"a priority beyond 16 bits", values_of({{0, 0, 402, "dog"}, {0, 0, 407, "99999"}}), false,
         440},
        {"a priority that is no number",
         values_of({{0, 0, 402, "cat"}, {0, 0, 403, "tail"}, {0, 0, 407, "high"}}), false, 440},
        {"a new object refused", values_of({{0, 0, 402, "cat"}}), true, 309},
        {"a new attribute refused", values_of({{0, 0, 402, "dog"}, {0, 0, 403, "tail"}}), true,
         307},
    };
    for (const Case& c : cases) {
        options.confirm_creation = c.confirm_creation;
        const std::string before = kb_bytes();
        snapshots.clear();
        fkey(5);
        EXPECT_EQ(edit(GOAL_EDITOR, c.values, nullptr), EDIT_QUIT) << c.what;
        EXPECT_EQ(dialog_shown(), c.dialog) << c.what;
        EXPECT_EQ(kb_count_goals(), 0u) << c.what;
        EXPECT_EQ(kb_bytes(), before) << c.what;
    }
    // Agreed to, the object and its attribute are made.
    options.confirm_creation = 1;
    fkey(5);
    // One agreement covers both the new object and its new attribute; no second question is
    // answered here.
    fkey(3);
    EXPECT_EQ(edit(GOAL_EDITOR, values_of({{0, 0, 402, "cat"}, {0, 0, 403, "tail"}}), nullptr),
              EDIT_SAVED);
    EXPECT_NE(attribute_find_in("cat", "tail"), nullptr);
}

TEST_F(GoalEditorTest, TheSwitchesAlternateAndGoalsBrowseByPriority) {
    // The form is opened by hand and not through edit, so that its values can still be read after
    // the presses. The test must then close it itself.
    open_editor(GOAL_EDITOR, fill(nullptr), nullptr);
    press(11, 29);
    press(13, 29);
    run();
    EXPECT_EQ(editor.form.values.get(409), "no");
    EXPECT_EQ(editor.form.values.get(410), "yes");
    form_close(&editor.form);

    // Made out of order on purpose: goals are listed with the lowest priority number first.
    for (int priority : {70, 10, 40}) {
        Goal* g = goal_new();
        goal_set_attribute(g, zoo.sound);
        goal_set_priority(g, int16_t(priority));
    }
    std::vector<void*> found;
    GOAL_EDITOR.ops.collect_matches(&found, {});
    std::string order;
    for (void* g : found)
        order += std::to_string(static_cast<Goal*>(g)->priority) + " ";
    EXPECT_EQ(order, "10 40 70 ");
    // The vector still holds the three goals of the search before, so a size of 1 shows that
    // collect_matches empties it first.
    GOAL_EDITOR.ops.collect_matches(&found, values_of({{0, 0, 407, "40"}}));
    EXPECT_EQ(found.size(), 1u);
    GOAL_EDITOR.ops.collect_matches(&found, values_of({{0, 0, 403, "(general)"}}));
    EXPECT_TRUE(found.empty());
    GOAL_EDITOR.ops.collect_matches(&found, values_of({{0, 0, 402, "d*"}, {0, 0, 410, "no"}}));
    EXPECT_EQ(found.size(), 3u);
}
