// The rule editor: its form filled from a rule and stored back, the checks
// of a save (a refused save leaves the knowledge base as it was, byte for
// byte), copying, and the search by criteria.
#include "../support/clause.h"
#include "editor_fixture.h"
#include "expr/render.h"
#include "model/attributes.h"
#include "model/kb.h"
#include "model/objects.h"
#include "model/options.h"
#include "model/rules.h"
#include "model/words.h"

namespace {

// Tests the rule form at three levels. Some tests call the editor's operations directly, moving a
// rule into form values and back or searching by them; others queue keys and let edit run the
// whole editor, with its checks, questions and save; the last ones open the form and press its
// buttons. SetUp gives every test one object, car, with three attributes. Fields are addressed by
// group, row and number: group 0 is the form itself, 104 the premises, and 111, 118 and 124 the
// three conclusion lists. Keys must be queued before edit or run is called.
class RuleEditorTest : public EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        // With this off a new rule shows label 0, so the expected texts do not depend on how many
        // rules were made before.
        options.label_new_rules = 0;
        car = object_new();
        object_set_name(car, "car");
        fault = attribute_new(car);
        attribute_set_name(fault, "fault");
        lights = attribute_new(car);
        attribute_set_name(lights, "lights");
        // This one gets no name. The form leaves its attribute field empty, while the attribute
        // list and the search know it as (general).
        general = attribute_new(car);
    }
    // A null rule gives the values that a new rule starts with.
    static FormValues fill(void* rule) {
        FormValues v;
        RULE_EDITOR.ops.fill_form(&v, rule);
        return v;
    }
    // Goes past the checks of a save: an unknown relation, which a save refuses, is taken here and
    // becomes the default.
    static void store(void* rule, const FormValues& v) { RULE_EDITOR.ops.store_form(rule, v); }
    Rule* plain_rule() {
        Rule* r = rule_new();
        Clause p = clause_on(lights, REL_IS, "dim", 0.2);
        rule_add_clause(r, CLAUSES_PREMISES, &p);
        Clause c = clause_on(fault, REL_IS, "flat battery", 0.9);
        rule_add_clause(r, CLAUSES_CONCLUSIONS, &c);
        return r;
    }

    Object* car = nullptr;
    Attribute *fault = nullptr, *lights = nullptr, *general = nullptr;
};

// A rule that is right in every field: lights is dim, then fault is flat.
constexpr std::initializer_list<Cell> VALID = {
    {104, 0, 106, "car"}, {104, 0, 107, "lights"}, {104, 0, 108, "is"}, {104, 0, 109, "dim"},
    {111, 0, 112, "car"}, {111, 0, 113, "fault"},  {111, 0, 114, "is"}, {111, 0, 115, "flat"},
};

// Starts from values that a save accepts and changes only the named cells, so a refusal can come
// from nothing else. A cell in row 0 replaces a value, as {104, 0, 109} does for dim; row 1 adds a
// second premise or conclusion.
FormValues valid_with(std::initializer_list<Cell> changes) {
    return with_cells(values_of(VALID), changes);
}

// Keeps the order given, so one comparison checks both which rules were found and how they are
// sorted; no rules give an empty string.
std::string labels(const std::vector<void*>& rules) {
    std::string out;
    for (const void* r : rules)
        out += (out.empty() ? "" : " ") + std::to_string(static_cast<const Rule*>(r)->label);
    return out;
}

} // namespace

TEST_F(RuleEditorTest, ANewRuleShowsItsDefaults) {
    const FormValues v = fill(nullptr);
    EXPECT_EQ(values_text(v), "102=0;117=yes;130=50;");
    options.label_new_rules = 1;
    plain_rule();
    plain_rule();
    EXPECT_EQ(fill(nullptr).get(102), "3") << "the number the next rule gets";
}

TEST_F(RuleEditorTest, FillThenStoreGivesTheRuleBack) {
    Rule* plain = plain_rule();
    rule_set_label(plain, 1);

    Rule* full = rule_new();
    // Label and priority sit at the edge of their ranges: 65535 is the highest unsigned 16-bit
    // value, -32768 the lowest signed one.
    rule_set_label(full, 65535);
    rule_set_name(full, "battery check");
    rule_set_active(full, 0);
    rule_set_priority(full, -32768);
    // The certainties also test how numbers are shown: 0.5 becomes 0.50, but 0.125 keeps its third
    // digit, because rounding it would change the rule when the form is stored back.
    Clause p1 = clause_on(lights, REL_EQ, "3", 0.5);
    Clause p2 = clause_on(general, REL_GT, "2 * 4", 0.125, CONNECTIVE_OR);
    Clause p3 = clause_on(lights, REL_IS_NOT, "dim", 1.0);
    for (Clause* c : {&p1, &p2, &p3})
        rule_add_clause(full, CLAUSES_PREMISES, c);
    Clause c1 = clause_on(fault, REL_SHOW, "see the manual", 1.0);
    Clause c2 = clause_on(fault, REL_TEXT, "notes", 1.0 / 3);
    Clause c3 = clause_on(fault, REL_RUN, "<car|lights> + 1", 0.0);
    rule_add_clause(full, CLAUSES_CONCLUSIONS, &c1);
    rule_add_clause(full, CLAUSES_CONCLUSIONS_B, &c2);
    rule_add_clause(full, CLAUSES_CONCLUSIONS_C, &c3);

    EXPECT_EQ(values_text(fill(plain)),
              "102=1;117=yes;130=50;\n"
              "104: [105=and;106=car;107=lights;108=is;109=dim;110=0.20;]\n"
              "111: [112=car;113=fault;114=is;115=\"flat battery\";116=0.90;]");
    // Empty fields are left out of the text, which is why the second premise, on the unnamed
    // attribute, has no 107. In 108== the second sign is the relation itself. The reference comes
    // back with spaces around its bar.
    EXPECT_EQ(values_text(fill(full)),
              "102=65535;103=battery check;117=no;130=-32768;\n"
              "104: [105=and;106=car;107=lights;108==;109=3;110=0.50;] "
              "[105=or;106=car;108=>;109=2 * 4;110=0.125;] "
              "[105=and;106=car;107=lights;108=is not;109=dim;110=1.00;]\n"
              "111: [112=car;113=fault;114=SHOW;115=\"see the manual\";116=1.00;]\n"
              "118: [119=car;120=fault;121=TEXT;122=notes;123=0.3333333333333333;]\n"
              "124: [125=car;126=fault;127=RUN;128=<car | lights> + 1;129=0.00;]");
    for (Rule* r : {plain, full}) {
        const FormValues before = fill(r);
        // Storing into the same rule must replace its clauses; if it added them, the three
        // premises of full would be six on the next fill.
        store(r, before);
        EXPECT_EQ(values_text(fill(r)), values_text(before));
        // Into a rule of its own, the same.
        Rule* copy = rule_new();
        store(copy, before);
        EXPECT_EQ(values_text(fill(copy)), values_text(before));
    }
    EXPECT_DOUBLE_EQ(static_cast<Clause*>(list_first(full->conclusions_b)->data)->certainty,
                     1.0 / 3);
}

TEST_F(RuleEditorTest, AValueShownFromItsWordIsStoredAsAnExpression) {
    Rule* r = rule_new();
    // Zeroed so that the value exists as a word only, with no expression. Filling shows the word's
    // text, and storing turns that text into an expression, after which the word pointer is null.
    Clause c{};
    c.attribute = fault;
    c.relation = REL_IS;
    c.value_word = word_intern("flat");
    c.certainty = 1.0;
    rule_add_clause(r, CLAUSES_CONCLUSIONS, &c);
    const FormValues v = fill(r);
    EXPECT_EQ(v.group(111)->rows[0].get(115), "flat");
    store(r, v);
    const Clause* stored = static_cast<Clause*>(list_first(r->conclusions)->data);
    EXPECT_EQ(stored->value_word, nullptr);
    EXPECT_EQ(render_expression(stored->value_expression), "flat");
}

TEST_F(RuleEditorTest, EmptyCertaintiesAndRelationsTakeTheirDefaults) {
    Rule* r = rule_new();
    // No certainty is given: the premise takes 0.20 and the conclusion 1.00. An absent relation
    // and an unknown one both turn into "is".
    store(r, values_of({{104, 0, 106, "car"},
                        {104, 0, 107, "lights"},
                        {104, 0, 109, "dim"},
                        {111, 0, 112, "car"},
                        {111, 0, 113, "fault"},
                        {111, 0, 115, "flat"},
                        {118, 0, 119, "car"},
                        {118, 0, 120, "fault"},
                        {118, 0, 121, "nonsense"},
                        {118, 0, 122, "fine"}}));
    const FormValues v = fill(r);
    EXPECT_EQ(v.group(104)->rows[0].get(110), "0.20");
    EXPECT_EQ(v.group(104)->rows[0].get(108), "is");
    EXPECT_EQ(v.group(111)->rows[0].get(116), "1.00");
    EXPECT_EQ(v.group(118)->rows[0].get(121), "is");
}

TEST_F(RuleEditorTest, RowsLeftEmptyAreNotClauses) {
    Rule* r = rule_new();
    // The second premise row has only a connective and the third conclusion row only an empty
    // certainty, so neither has an object, attribute or value to make a clause from.
    FormValues v = valid_with({{104, 1, 105, "or"}, {111, 2, 116, ""}});
    v.ensure_group(124).rows.emplace_back();
    store(r, v);
    EXPECT_EQ(values_text(fill(r)), "102=0;117=yes;130=50;\n"
                                    "104: [105=and;106=car;107=lights;108=is;109=dim;110=0.20;]\n"
                                    "111: [112=car;113=fault;114=is;115=flat;116=1.00;]");
}

namespace {

// One save that must fail. The dialog number is compared with all that were shown, so a second
// dialog would fail the case as well.
struct Refusal {
    const char* what;
    FormValues values;
    bool confirm_creation;
    const char* dialog; // the first dialog the save shows
};

} // namespace

TEST_F(RuleEditorTest, ARefusedSaveLeavesTheKnowledgeBaseAsItWas) {
    plain_rule();
    // The whole numbers lie one step outside their ranges: 65536 and -1 for the label, 32768 and
    // -32769 for the priority. The long case has its bad certainty, 1.5, in the last row, after
    // rows that name truck, speed and a reference to bus, so records made while checking would be
    // left behind. The last two turn confirmation on and stop at question 307.
    const Refusal cases[] = {
        {"a label that is no number", valid_with({{0, 0, 102, "abc"}}), false, "440"},
        {"a label beyond 16 bits", valid_with({{0, 0, 102, "65536"}}), false, "440"},
        {"a label below 0", valid_with({{0, 0, 102, "-1"}}), false, "440"},
        {"a priority beyond 16 bits", valid_with({{0, 0, 130, "32768"}}), false, "440"},
        {"a priority below them", valid_with({{0, 0, 130, "-32769"}}), false, "440"},
        {"a priority with a fraction", valid_with({{0, 0, 130, "5.5"}}), false, "440"},
        {"a connective", valid_with({{104, 0, 105, "xor"}}), false, "417"},
        {"a row without its object", valid_with({{104, 0, 106, ""}}), false, "401"},
        {"an action among the premises", valid_with({{104, 0, 108, "SHOW"}}), false, "402"},
        {"a conclusion's relation", valid_with({{111, 0, 114, "bogus"}}), false, "403"},
        {"a row without its value", valid_with({{111, 0, 115, ""}}), false, "418"},
        {"a reference to no object", valid_with({{104, 0, 109, "<|speed> + 1"}}), false, "422"},
        {"a certainty in the last row, after rows that name new records",
         valid_with({{104, 1, 106, "truck"},
                     {104, 1, 107, "speed"},
                     {104, 1, 109, "<bus|load> * 2"},
                     {124, 0, 125, "car"},
                     {124, 0, 126, "colour"},
                     {124, 0, 128, "blue"},
                     {124, 0, 129, "1.5"}}),
         false, "404"},
        {"premises only, one on a new attribute",
         values_of({{104, 0, 106, "car"}, {104, 0, 107, "colour"}, {104, 0, 109, "red"}}), false,
         "415"},
        {"the creation of an attribute refused",
         valid_with({{104, 1, 106, "car"}, {104, 1, 107, "colour"}, {104, 1, 109, "red"}}), true,
         "307"},
        {"the creation of a referred attribute refused", valid_with({{111, 0, 115, "<bus|load>"}}),
         true, "307"},
    };
    for (const Refusal& c : cases) {
        options.confirm_creation = c.confirm_creation;
        const std::string before = kb_bytes();
        const size_t objects = kb_count_objects(), attributes = kb_count_attributes(),
                     words = kb_count_words(), rules = kb_count_rules();
        snapshots.clear();
        fkey(5);
        // The script holds nothing after F5, so the dialog gets no answer from it and the editor
        // ends with EDIT_QUIT.
        EXPECT_EQ(edit(RULE_EDITOR, c.values, nullptr), EDIT_QUIT) << c.what;
        EXPECT_EQ(dialogs_shown(), c.dialog) << c.what;
        // The counts tell which kind of record was left behind; the bytes also catch a changed
        // field in a record that was already there.
        EXPECT_EQ(kb_count_objects(), objects) << c.what;
        EXPECT_EQ(kb_count_attributes(), attributes) << c.what;
        EXPECT_EQ(kb_count_words(), words) << c.what;
        EXPECT_EQ(kb_count_rules(), rules) << c.what;
        EXPECT_EQ(kb_bytes(), before) << c.what;
    }
}

TEST_F(RuleEditorTest, TheSecondOfTwoCreationsRefusedLeavesTheFirstUnmade) {
    options.confirm_creation = 1;
    const std::string before = kb_bytes();
    // F3 creates the first; the second is refused when the script ends.
    fkey(5);
    fkey(3);
    EXPECT_EQ(edit(RULE_EDITOR,
                   valid_with({{104, 1, 106, "truck"},
                               {104, 1, 107, "speed"},
                               {104, 1, 109, "3"},
                               {111, 1, 112, "bus"},
                               {111, 1, 113, "load"},
                               {111, 1, 115, "heavy"}}),
                   nullptr),
              EDIT_QUIT);
    EXPECT_EQ(dialog_shown(), 307);
    // The creation of truck was agreed to, yet it must not exist: nothing may be made until the
    // second question is settled too.
    EXPECT_EQ(object_find_by_name("truck"), nullptr);
    EXPECT_EQ(kb_bytes(), before);
}

TEST_F(RuleEditorTest, WhatTheChecksAcceptIsSaved) {
    struct Case {
        const char* what;
        FormValues values;
        bool confirm_creation;
        const char* check;
    };
    // The check text must occur in the values of the stored rule. The last case needs two
    // creations, bus with load for the row and van with size for the reference.
    const Case cases[] = {
        {"an action among the conclusions", valid_with({{111, 0, 114, "SHOW"}}), false, "SHOW"},
        {"the edges of 16 bits", valid_with({{0, 0, 102, "65535"}, {0, 0, 130, "-32768"}}), false,
         "65535"},
        {"a new attribute made without asking",
         valid_with({{111, 1, 112, "truck"}, {111, 1, 113, "load"}, {111, 1, 115, "heavy"}}), false,
         "truck"},
        {"a new attribute made on confirmation",
         valid_with({{111, 1, 112, "bus"}, {111, 1, 113, "load"}, {111, 1, 115, "<van|size>"}}),
         true, "bus"},
    };
    for (const Case& c : cases) {
        options.confirm_creation = c.confirm_creation;
        snapshots.clear();
        fkey(5);
        // One yes for each new attribute of the confirmed case, queued after F5 because the
        // questions come up during the save.
        if (c.confirm_creation) fkey(3), fkey(3);
        EXPECT_EQ(edit(RULE_EDITOR, c.values, nullptr), EDIT_SAVED) << c.what;
        Rule* r = static_cast<Rule*>(list_last(kb.rules)->data);
        EXPECT_NE(values_text(fill(r)).find(c.check), std::string::npos) << c.what << "\n"
                                                                         << values_text(fill(r));
    }
    EXPECT_NE(attribute_find_in("van", "size"), nullptr) << "made for the reference";
    EXPECT_EQ(rule_find(uint16_t(kb.current_rule)), list_last(kb.rules)->data);
}

TEST_F(RuleEditorTest, CopyMakesASecondRuleAndTheFirstKeepsItsState) {
    Rule* r = plain_rule();
    const std::string stored = values_text(fill(r));
    // The priority typed before F4 goes with the copy; F2 after F4 comes
    // back to what F4 saw (the label typed after it goes).
    tab(3);
    DeskTest::type("77");
    fkey(4);
    DeskTest::type("99");
    fkey(2);
    fkey(5);
    EXPECT_EQ(edit(RULE_EDITOR, fill(r), r), EDIT_SAVED);
    ASSERT_EQ(kb_count_rules(), 2u);
    // The 77 was typed while the form still belonged to r, so this would fail if F4 stored the
    // form into r before copying.
    EXPECT_EQ(values_text(fill(r)), stored);
    Rule* copy = static_cast<Rule*>(list_last(kb.rules)->data);
    EXPECT_NE(copy, r);
    EXPECT_EQ(copy->priority, 77);
    EXPECT_EQ(copy->label, 0);
    // Compares from the first line break on, which skips the line with the priority, where the
    // copy differs, and leaves the clause groups.
    EXPECT_EQ(values_text(fill(copy)).substr(values_text(fill(copy)).find('\n')),
              stored.substr(stored.find('\n')));
}

TEST_F(RuleEditorTest, LeavingAfterCopyLeavesNoRuleBehind) {
    Rule* r = plain_rule();
    // The plus turns the lambda into a function pointer, which gives both elements of the list the
    // same type.
    for (void (*leave)() : {esc, +[] { fkey(1); }}) {
        const std::string before = kb_bytes();
        fkey(4);
        leave();
        edit(RULE_EDITOR, fill(r), r);
        EXPECT_EQ(kb_count_rules(), 1u);
        EXPECT_EQ(kb_bytes(), before);
    }
}

// The rules are made with labels 3, 1 and 2, so a result in the order of creation would not pass
// as sorted.
TEST_F(RuleEditorTest, TheSearchMeetsEveryCriterionAndSortsByLabel) {
    Rule* a = rule_new(); // label 3
    rule_set_label(a, 3);
    rule_set_name(a, "lights");
    Clause a1 = clause_on(fault, REL_IS, "worn brakes", 0.5);
    rule_add_clause(a, CLAUSES_CONCLUSIONS, &a1);
    Rule* b = plain_rule(); // label 1
    rule_set_label(b, 1);
    rule_set_name(b, "battery check");
    rule_set_priority(b, 80);
    Rule* c = rule_new(); // label 2
    rule_set_label(c, 2);
    rule_set_active(c, 0);
    Clause c1 = clause_on(lights, REL_IS, "bright", 0.2);
    Clause c2 = clause_on(lights, REL_IS, "off", 0.2, CONNECTIVE_OR);
    rule_add_clause(c, CLAUSES_PREMISES, &c1);
    rule_add_clause(c, CLAUSES_PREMISES, &c2);
    Clause c3 = clause_on(general, REL_EQ, "3", 1.0);
    rule_add_clause(c, CLAUSES_CONCLUSIONS, &c3);

    struct Case {
        const char* what;
        FormValues criteria;
        const char* labels;
    };
    // A lone star finds 1 and 3 but not 2, which has no name. A label that is no number finds
    // nothing instead of being ignored. 0.905 still meets 0.9, a difference of 0.005. Different
    // clauses of one rule may meet different rows: bright and off are two premises of rule 2,
    // while no rule here has both fault and (general) among its conclusions. An empty row asks for
    // nothing.
    const Case cases[] = {
        {"nothing", {}, "1 2 3"},
        {"a label", values_of({{0, 0, 102, "2"}}), "2"},
        {"a label that is no number", values_of({{0, 0, 102, "two"}}), ""},
        {"a name's beginning", values_of({{0, 0, 103, "BATTERY*"}}), "1"},
        {"any name", values_of({{0, 0, 103, "*"}}), "1 3"},
        {"inactive", values_of({{0, 0, 117, "no"}}), "2"},
        {"a priority", values_of({{0, 0, 130, "50"}}), "2 3"},
        {"a premise attribute", values_of({{104, 0, 107, "lights"}}), "1 2"},
        {"a connective", values_of({{104, 0, 105, "or"}}), "2"},
        {"the unnamed attribute", values_of({{111, 0, 113, "(general)"}}), "2"},
        {"a value inside", values_of({{111, 0, 115, "*brakes*"}}), "3"},
        {"a certainty", values_of({{111, 0, 116, "0.9"}}), "1"},
        {"a certainty within the tolerance", values_of({{111, 0, 116, "0.905"}}), "1"},
        {"a relation", values_of({{111, 0, 114, "="}}), "2"},
        {"an object", values_of({{104, 0, 106, "c*"}}), "1 2"},
        {"two rows, both met by one rule",
         values_of({{104, 0, 109, "bright"}, {104, 1, 109, "off"}}), "2"},
        {"two rows met by no one rule",
         values_of({{111, 0, 113, "fault"}, {111, 1, 113, "(general)"}}), ""},
        {"a row in the wrong list", values_of({{118, 0, 120, "fault"}}), ""},
        {"an empty row", values_of({{124, 0, 129, ""}}), "1 2 3"},
    };
    for (const Case& k : cases) {
        std::vector<void*> found;
        RULE_EDITOR.ops.collect_matches(&found, k.criteria);
        EXPECT_EQ(labels(found), k.labels) << k.what;
    }
}

TEST_F(RuleEditorTest, TheActiveSwitchAlternatesAndFreeTextsOpenTheTextWindow) {
    open_editor(RULE_EDITOR, values_of({{0, 0, 117, "yes"}}), nullptr);
    press(5, 11);
    run();
    EXPECT_EQ(editor.form.values.get(117), "no");
    press(5, 11);
    run();
    EXPECT_EQ(editor.form.values.get(117), "yes");
    // The value is set directly, not through the form, so refresh_form has to bring the fields up
    // to date before the click.
    editor.form.values.set(117, "");
    refresh_form(&editor.form);
    press(5, 11);
    run();
    EXPECT_EQ(editor.form.values.get(117), "no") << "an empty switch counts as yes";
    // The name in the text window.
    press(4, 30);
    ctrl('e');
    DeskTest::type("named in the window");
    enter();
    run();
    EXPECT_EQ(editor.form.values.get(103), "named in the window");
}

TEST_F(RuleEditorTest, TheAttributeButtonOffersTheAttributesOfTheRowsObject) {
    Object* truck = object_new();
    object_set_name(truck, "truck");
    attribute_set_name(attribute_new(truck), "load");
    open_editor(RULE_EDITOR, values_of({{104, 0, 106, "truck"}, {104, 1, 106, "nothing"}}),
                nullptr);
    // truck's only attribute; then, for an object that does not exist, every
    // attribute's name: (general), fault, lights, load.
    press(8, 25);
    // The button serves the row that holds the focus, which is why a click in the row's attribute
    // field comes before it.
    press(7, 36);
    enter();
    press(9, 25);
    press(7, 36);
    key(80), key(80), key(80), enter();
    run();
    const FormGroup* g = editor.form.values.group(104);
    EXPECT_EQ(g->rows[0].get(107), "load");
    EXPECT_EQ(g->rows[1].get(107), "load");
}

TEST_F(RuleEditorTest, TheRelationButtonsOfferTheTestsAndTheActions) {
    open_editor(RULE_EDITOR, values_of({{0, 0, 102, "0"}}), nullptr);
    // The premise relation's button offers eight; PgDn twice stops at "is not".
    press(7, 43);
    // A page moves seven entries, so the first PgDn goes from 1 to 8 and the second has nowhere to
    // go.
    key(81), key(81), enter();
    run();
    EXPECT_EQ(editor.form.values.group(104)->rows[0].get(108), "is not");
    // The conclusion's offers the actions too.
    press(11, 40);
    press(10, 43);
    // The same keys end on RUN here, because this longer list has an action as its last entry.
    key(81), key(81), enter();
    run();
    EXPECT_EQ(editor.form.values.group(111)->rows[0].get(114), "RUN");
}
