// The form engine: layouts drawn from the resource file, moving between
// fields, tables that grow and shrink, scrolling, and the key bars.
#include <string>

#include "form_fixture.h"
#include "kbfile/kb_file.h"
#include "model/kb.h"
#include "model/options.h"
#include "screen/scheme.h"
#include "screen/setup.h"
#include "screen/window.h"
#include "ui/dispatch.h"
#include "ui/event_loop.h"
#include "ui/form_engine.h"
#include "ui/form_geometry.h"
#include "ui/options_dialog.h"
#include "ui/viewer.h"

namespace {

// Sample rule with two rows in table 104 and one in table 111. Table 118 gets none, which a later
// test relies on. Each row is filled before the next is added, so no row reference is used after
// its table has grown.
void rule_values(FormValues* v) {
    v->set(102, "7");
    v->set(103, "birds have feathers");
    v->set(117, "yes");
    v->set(130, "50");
    FormRow& p = v->add_row(104);
    p.set(106, "animal");
    p.set(107, "covering");
    p.set(108, "is");
    p.set(109, "feathers");
    p.set(110, "1.00");
    FormRow& q = v->add_row(104);
    q.set(105, "or");
    q.set(106, "animal");
    q.set(107, "flies");
    q.set(108, "is");
    q.set(109, "yes");
    q.set(110, "0.80");
    FormRow& c = v->add_row(111);
    c.set(112, "animal");
    c.set(113, "kind");
    c.set(114, "is");
    c.set(115, "bird");
    c.set(116, "0.90");
}

// A yes/no choice of the attribute form: option 1 of 3.
std::string choice(int chosen, std::initializer_list<const char*> options) {
    std::string s;
    // A choice is stored as one string: a byte with the chosen option counted from 1, a byte with
    // the number of options, then each option followed by byte 1. Choice 2 of "no" and "yes"
    // becomes 2, 2, "no", 1, "yes", 1. The casts matter, as the numbers are stored as bytes and
    // not as digits.
    s += char(chosen);
    s += char(options.size());
    for (const char* o : options)
        s += std::string(o) + '\x01';
    return s;
}

// The choices pick an option in the middle (2 of 3) and the last one (3 of 3 and 7 of 7), so the
// drawing is checked at the end of a list too.
void attribute_values(FormValues* v) {
    v->set(202, "animal");
    v->set(205, "covering");
    v->set(230, "local");
    v->set(210, "covering.txt");
    v->set(233, "inherited");
    v->set(229, "What covers the animal's body?");
    v->set(231, "inherited");
    v->set(232, "local");
    v->set(213, choice(2, {"no", "yes", "{no}"}));
    v->set(237, choice(3, {"no", "yes", "{yes}"}));
    v->set(238, choice(7, {"latest", "highest", "lowest", "average", "cumulative", "product",
                           "{highest}"}));
    FormRow& r = v->add_row(206);
    r.set(207, "1.00");
    r.set(208, "hair");
    r.set(209, "is");
}

// One form to draw: the golden picture's name, the form's position in the resource file, the
// values it is given and the key bar it carries.
struct Shown {
    const char* name;
    uint16_t position;
    void (*fill)(FormValues*);
    void (*bar)(Form*);
};

// Installers that take further arguments are wrapped in lambdas without captures, which convert to
// the plain function pointer the table holds.
const Shown SHOWN[] = {
    {"form_rule", 28, rule_values, install_modify_bar},
    {"form_word", 24,
     [](FormValues* v) {
         v->set(302, "big");
         v->add_row(303).set(303, "large");
         v->add_row(303).set(303, "huge");
     },
     install_modify_bar},
    {"form_goal", 32,
     [](FormValues* v) {
         v->set(402, "animal");
         v->set(403, "identity");
         v->set(407, "50");
         v->set(409, "yes");
         v->set(410, "no");
     },
     [](Form* f) { install_criteria_bar(f, false); }},
    {"form_options", 36, options_to_form, install_three_key_bar},
    {"form_attribute", 40, attribute_values, install_modify_bar},
    {"form_object", 44,
     [](FormValues* v) {
         v->set(202, "dog");
         v->add_row(218).set(218, "mammal");
         v->add_row(205).set(205, "(general)");
         v->add_row(205).set(205, "legs");
     },
     [](Form* f) { install_browse_bar(f, 2, 5); }},
    {"form_page_setup", 20,
     [](FormValues* v) {
         v->set(1, "66");
         v->set(2, "80");
         v->set(3, "yes");
     },
     install_three_key_bar},
    {"form_question", 48,
     [](FormValues* v) {
         v->set(202, "What covers the animal's body? Look at the skin closely before you "
                     "answer, and say so if you cannot tell.");
         FormRow& a = v->add_row(206);
         a.set(207, "0.80");
         a.set(208, "hair");
         a.set(209, "is");
         FormRow& c = v->add_row(217);
         c.set(217, "feathers");
         c.set(220, "hair");
         v->add_row(217).set(217, "is not scales");
     },
     [](Form* f) { install_question_bar(f, false); }},
};

} // namespace

TEST_F(FormTest, EveryFormIsDrawnExactlyInBothSchemes) {
    for (bool mono : {false, true}) {
        // The scheme is set before any form of the pass is opened, so that the whole window is
        // drawn in it.
        init_screen(mono);
        for (const Shown& s : SHOWN) {
            form = Form{};
            // Values go in before the form is opened, because the number of table rows decides how
            // many lines the layout has.
            s.fill(&form.values);
            open(s.position, s.bar);
            const std::string name = std::string(s.name) + (mono ? "_mono" : "");
            EXPECT_TRUE(golden_matches(name, screen(), 3, 2, 21, 76)) << name;
            // The next pass overwrites the form object, so its window has to be closed while the
            // object still describes it.
            form_close(&form);
        }
    }
}

namespace {

// The row counts from 0 within a table; -1 stands for a field outside any table.
struct Move {
    const char* what;
    void (*keys)();
    int field, row; // the focus afterwards
};

// Each case starts from field 102. Tab is scan code 15 with character 9, and modifier 3 makes it
// Shift-Tab, sent without a character. Tab visits fields one by one, while Shift-Down and Shift-Up
// go from table to table or to the nearest field outside.
const Move MOVES[] = {
    {"the first field has the focus at first", [] {}, 102, -1},
    {"Tab", [] { DeskTest::key(15, 9); }, 103, -1},
    {"Tab, Tab, Tab", [] { DeskTest::key(15, 9), DeskTest::key(15, 9), DeskTest::key(15, 9); }, 130,
     -1},
    {"Shift-Tab from the first wraps to the last", [] { DeskTest::key(15, 0, 3); }, 129, 0},
    {"Enter", [] { DeskTest::key(28, 13); }, 103, -1},
    {"Shift-Enter", [] { DeskTest::key(28, 13), DeskTest::key(28, 13, 3); }, 102, -1},
    {"Shift-Down to the first table", [] { DeskTest::key(80, 0, 3); }, 105, 0},
    {"Shift-Down out of a table", [] { DeskTest::key(80, 0, 3), DeskTest::key(80, 0, 3); }, 112, 0},
    {"Shift-Up from a table", [] { DeskTest::key(80, 0, 3), DeskTest::key(72, 0, 3); }, 130, -1},
    {"Tab along a row into the next",
     [] {
         // Shift-Down lands on field 105 of row 0. Five Tabs reach 110, the last field of the row,
         // and the sixth goes on to 105 of row 1.
         DeskTest::key(80, 0, 3);
         for (int i = 0; i < 6; ++i)
             DeskTest::key(15, 9);
     },
     105, 1},
    {"a click on a field", [] { DeskTest::press(12, 48); }, 115, 0},
    {"a click on a label leaves the focus", [] { DeskTest::press(7, 10); }, 102, -1},
};

} // namespace

TEST_F(FormTest, MovingBetweenFields) {
    for (const Move& m : MOVES) {
        // A new form for each case, as the focus left by one would shift the starting point of the
        // next.
        form = Form{};
        rule_values(&form.values);
        open(28);
        m.keys();
        run();
        EXPECT_EQ(focused(), m.field) << m.what;
        EXPECT_EQ(focused_row(), m.row) << m.what;
        form_close(&form);
    }
}

TEST_F(FormTest, EnteringAFieldSelectsItsValueAndTypingReplacesIt) {
    rule_values(&form.values);
    open(28);
    // The old "7" is selected on entry, so typing gives "12" and not "712". The Tab leaves the
    // field before its value is read.
    type("12");
    key(15, 9);
    run();
    EXPECT_EQ(form.values.get(102), "12");
    // Into the name, then back: the name keeps its text; Backspace deletes
    // the selection, and a field emptied holds no value.
    key(15, 0, 3);
    key(83); // Delete takes the selection
    key(15, 9);
    run();
    EXPECT_EQ(form.values.get(102), "");
    // Reading an absent value gives an empty string as well, so only the lookup tells a removed
    // value from an empty one that was kept.
    EXPECT_EQ(form.values.singles.find(102), nullptr);
    EXPECT_EQ(form.values.get(103), "birds have feathers");
}

TEST_F(FormTest, ALongValueSurvivesTabbingThroughItsField) {
    const std::string long_value(600, 'x');
    form.values.set(103, long_value);
    open(28);
    // The first Tab enters field 103 and the second leaves it. Leaving must not write the editor's
    // text back when nothing was changed, or a value longer than the editor holds would be cut.
    for (int i = 0; i < 8; ++i)
        key(15, 9);
    run();
    EXPECT_EQ(form.values.get(103), long_value);
    // Changed, it is stored as the editor holds it.
    form.values.set(103, long_value);
    // The value was set behind the form's back, so the field is loaded again; naming it also puts
    // the focus there for the keys that follow.
    refresh_form(&form, find_field(&form, 103));
    key(79);    // End
    key(14, 8); // Backspace
    key(15, 9);
    run();
    // Once changed, the value comes from the editor, and its length follows from FIELD_MAX and no
    // longer from the 600 characters put in.
    EXPECT_EQ(form.values.get(103).size(), size_t(FIELD_MAX - 1));
}

namespace {

// Gives 0 for a table that has no group among the values, so a caller need not check for null.
int rows_of(const Form& f, uint16_t group) {
    const FormGroup* g = f.values.group(group);
    return g ? int(g->rows.size()) : 0;
}

} // namespace

TEST_F(FormTest, RowsAreAddedBelowAndRemovedWithTheFieldsUnderThemMoving) {
    rule_values(&form.values);
    open(28);
    // Kept as the reference for the shifts below. The field is looked up again by number after
    // each change, since adding or removing a row changes the list of fields and an old index may
    // name another one.
    const int then_row = form.fields[size_t(find_field(&form, 112))].row;
    // Add in the first premise row: a new empty row below it, the focus in
    // its first field, everything below one line lower.
    refresh_form(&form, find_cell(&form, 104, 0, 107));
    // The focus is in field 107, not at the start of the row, so finding it in 105 afterwards
    // shows that Add moved it.
    ctrl('i');
    run();
    EXPECT_EQ(rows_of(form, 104), 3);
    EXPECT_EQ(focused(), 105);
    EXPECT_EQ(focused_row(), 1);
    EXPECT_TRUE(form.values.group(104)->rows[1].empty());
    // The former second row is now the third: the new one was put in between and not at the end.
    EXPECT_EQ(form.values.group(104)->rows[2].get(107), "flies");
    EXPECT_EQ(form.fields[size_t(find_field(&form, 112))].row, then_row + 1);
    EXPECT_EQ(form.lines, 17);
    // Remove takes it away again and puts the focus before it.
    ctrl('d');
    run();
    EXPECT_EQ(rows_of(form, 104), 2);
    EXPECT_EQ(form.fields[size_t(find_field(&form, 112))].row, then_row);
    EXPECT_EQ(focused_row(), 0);
    // The only row of a table is emptied, not removed.
    refresh_form(&form, find_cell(&form, 111, 0, 115));
    // The focus starts in field 115 and must end in 112, the first field of the emptied row.
    ctrl('d');
    run();
    EXPECT_EQ(rows_of(form, 111), 1);
    EXPECT_TRUE(form.values.group(111)->rows[0].empty());
    EXPECT_EQ(focused(), 112);
    // A table without values shows one empty row.
    EXPECT_EQ(rows_of(form, 118), 1);
}

TEST_F(FormTest, AddAndRemoveOnAValueButtonActOnTheTableOfItsField) {
    rule_values(&form.values);
    open(28);
    // The user was last in the second premise row; the button of the object
    // column (in the heading) serves that row's table.
    refresh_form(&form, find_cell(&form, 104, 1, 107));
    int button = -1;
    // A button's group is the number of the field it serves, here 106, and not that of the table,
    // 104. Add and Remove therefore have to find the table from the field.
    for (size_t i = 0; i < form.fields.size(); ++i)
        if (form.fields[i].type == FIELD_BUTTON && form.fields[i].group == 106) button = int(i);
    ASSERT_GE(button, 0);
    add_row(&form, button);
    EXPECT_EQ(rows_of(form, 104), 3);
    // The empty row is at index 2, below the row the user was last in. Had the button counted as
    // the first row, it would be at index 1.
    EXPECT_TRUE(form.values.group(104)->rows[2].empty());
    remove_row(&form, button);
    EXPECT_EQ(rows_of(form, 104), 2);
}

TEST_F(FormTest, ScrollingStopsAtTheFirstAndLastLine) {
    struct Case {
        int lines;
        int after_ctrl_end, after_page_down, after_down;
    };
    // The question form has 10 lines; answer rows make it 17, 18 and 19.
    for (const Case c :
         {Case{17, 0, 0, 0}, Case{18, 0, 0, 0}, Case{19, 0, 0, 0}, Case{30, 11, 11, 1}}) {
        form = Form{};
        // The form has 10 lines with a single answer row, so n rows make 9 + n lines: 8 rows give
        // 17 and 21 rows give 30.
        for (int i = 0; i < c.lines - 9; ++i)
            form.values.add_row(206).set(208, "row " + std::to_string(i));
        open(48);
        ASSERT_EQ(form.lines, c.lines);
        // A page shows 19 lines, so up to 19 nothing scrolls, and with 30 the last page starts at
        // 30 - 19 = 11. PgDn from the top is held to the same 11.
        key(117); // Ctrl-End
        run();
        EXPECT_EQ(form.scroll, c.after_ctrl_end) << c.lines;
        // Back to the top first, so that each movement is measured from scroll 0.
        key(119); // Ctrl-Home
        key(81);  // PgDn
        run();
        EXPECT_EQ(form.scroll, c.after_page_down) << c.lines;
        key(119);
        key(80);
        run();
        EXPECT_EQ(form.scroll, c.after_down) << c.lines;
        // At most one line was scrolled, so the second Up finds the form at its top already and
        // must not take the scroll below 0.
        key(72);
        key(72);
        run();
        EXPECT_EQ(form.scroll, 0) << c.lines;
        form_close(&form);
    }
}

TEST_F(FormTest, DownAndTheScrollArrowReachTheLastPageAndGoNoFurther) {
    enum How { BY_KEY, BY_ARROW, BY_HOLDING };
    struct Case {
        int lines, steps;
        How how;
        int scroll; // after the steps
    };
    // The last page starts 19 lines before the end: one step short of it,
    // on it, and past it.
    const Case cases[] = {
        {20, 1, BY_KEY, 1},       {20, 2, BY_KEY, 1},     {30, 10, BY_KEY, 10},
        {30, 11, BY_KEY, 11},     {30, 14, BY_KEY, 11},   {20, 1, BY_ARROW, 1},
        {30, 11, BY_ARROW, 11},   {30, 13, BY_ARROW, 11}, {30, 11, BY_HOLDING, 11},
        {30, 13, BY_HOLDING, 11},
    };
    // With 20 lines the last page starts at 1, so a second step changes nothing; with 30 it starts
    // at 11, and steps 12 to 14 are without effect.
    for (const Case& c : cases) {
        form = Form{};
        for (int i = 0; i < c.lines - 9; ++i)
            form.values.add_row(206).set(208, "row " + std::to_string(i));
        open(48);
        ASSERT_EQ(form.lines, c.lines);
        for (int i = 0; i < c.steps; ++i) {
            if (c.how == BY_KEY) key(80);
            if (c.how == BY_ARROW) press(FORM_LAST_ROW, FORM_SCROLL_COL);
            // Holding sends the button as still down, without a fresh click, and each such event
            // has to scroll as one click does.
            if (c.how == BY_HOLDING) held(FORM_LAST_ROW, FORM_SCROLL_COL);
        }
        run();
        // The way of moving is printed as its number: 0 for the key, 1 for clicks on the arrow, 2
        // for holding.
        EXPECT_EQ(form.scroll, c.scroll)
            << c.lines << " lines, " << c.steps << " steps by " << c.how;
        form_close(&form);
    }
}

namespace {

// One key on one bar. Scan codes 59 to 64 are F1 to F6, and 1 is Esc.
struct BarKey {
    const char* bar;
    void (*install)(Form*);
    int scan;
    int outcome; // -1: the key does nothing
};

// The same key means different things on different bars: F3 deletes on the modify bar but accepts
// on the three-key bar. The rows with -1 press either the key just past a bar's last one or a key
// that the installer's argument has switched off.
const BarKey BAR_KEYS[] = {
    {"modify", install_modify_bar, 59, OUTCOME_CANCEL},
    {"modify", install_modify_bar, 60, OUTCOME_REVERT},
    {"modify", install_modify_bar, 61, OUTCOME_DELETE},
    {"modify", install_modify_bar, 62, OUTCOME_COPY},
    {"modify", install_modify_bar, 63, OUTCOME_ACCEPT},
    {"modify", install_modify_bar, 64, -1},
    {"modify", install_modify_bar, 1, OUTCOME_LEAVE},
    {"three keys", install_three_key_bar, 59, OUTCOME_CANCEL},
    {"three keys", install_three_key_bar, 60, OUTCOME_REVERT},
    {"three keys", install_three_key_bar, 61, OUTCOME_ACCEPT},
    {"three keys", install_three_key_bar, 62, -1},
    {"criteria", [](Form* f) { install_criteria_bar(f, true); }, 59, OUTCOME_CANCEL},
    {"criteria", [](Form* f) { install_criteria_bar(f, true); }, 60, OUTCOME_REVERT},
    {"criteria", [](Form* f) { install_criteria_bar(f, true); }, 61, OUTCOME_COPY},
    {"criteria", [](Form* f) { install_criteria_bar(f, true); }, 62, OUTCOME_USE_CURRENT},
    {"criteria", [](Form* f) { install_criteria_bar(f, true); }, 63, OUTCOME_ACCEPT},
    {"criteria, no current", [](Form* f) { install_criteria_bar(f, false); }, 62, -1},
    {"browse", [](Form* f) { install_browse_bar(f, 1, 3); }, 59, OUTCOME_CANCEL},
    {"browse", [](Form* f) { install_browse_bar(f, 1, 3); }, 60, OUTCOME_NEW_CRITERIA},
    {"browse", [](Form* f) { install_browse_bar(f, 1, 3); }, 61, OUTCOME_COPY},
    {"browse", [](Form* f) { install_browse_bar(f, 1, 3); }, 62, OUTCOME_PREVIOUS},
    {"browse", [](Form* f) { install_browse_bar(f, 1, 3); }, 63, OUTCOME_NEXT},
    {"browse", [](Form* f) { install_browse_bar(f, 1, 3); }, 64, OUTCOME_ACCEPT},
    {"question", [](Form* f) { install_question_bar(f, true); }, 59, OUTCOME_CANCEL},
    {"question", [](Form* f) { install_question_bar(f, true); }, 60, OUTCOME_WHY},
    {"question", [](Form* f) { install_question_bar(f, true); }, 61, OUTCOME_INFO},
    {"question", [](Form* f) { install_question_bar(f, true); }, 62, OUTCOME_UNKNOWN},
    {"question", [](Form* f) { install_question_bar(f, true); }, 63, OUTCOME_ACCEPT},
    {"question, no information", [](Form* f) { install_question_bar(f, false); }, 61, -1},
    {"delete", install_delete_bar, 59, OUTCOME_NO},
    {"delete", install_delete_bar, 60, OUTCOME_YES},
    {"delete", install_delete_bar, 61, -1},
};

// At file level because the outcome handler is a plain function pointer and cannot capture a
// local.
int seen_outcome = -1;

} // namespace

TEST_F(FormTest, EveryKeyOfEveryBar) {
    for (const BarKey& k : BAR_KEYS) {
        form = Form{};
        open(32, k.install);
        seen_outcome = -1;
        // Replaced only after opening, since open() sets the default handler. This one just
        // records the outcome, which leaves the form up for the click that follows.
        form.on_outcome = [](Form* f) {
            seen_outcome = f->outcome;
            return 1;
        };
        // Each label is drawn over its own text of the legend, not one
        // column beside it.
        for (const FormKey& fk : form.keys)
            EXPECT_EQ(form.legend.substr(size_t(fk.column - FORM_LEFT - 1), fk.label.size()),
                      fk.label)
                << k.bar;
        // Esc carries its character 27; function keys carry none.
        key(k.scan, k.scan == 1 ? 27 : 0);
        run();
        EXPECT_EQ(seen_outcome, k.outcome) << k.bar << " key " << k.scan;
        // The same by a click on the label.
        if (k.outcome > 0 && k.scan != 1) {
            // Reset, or the outcome left by the key would pass for that of the click. Keys that do
            // nothing are not clicked, nor is Esc.
            seen_outcome = -1;
            // The place to click is taken from the bar's own keys, and one column further in, so
            // that a label is hit inside and not just at its edge.
            for (const FormKey& fk : form.keys)
                if (fk.scan == k.scan) press(fk.row, fk.column + 1);
            run();
            EXPECT_EQ(seen_outcome, k.outcome) << k.bar << " click on " << k.scan;
        }
        form_close(&form);
    }
}

TEST_F(FormTest, TheModifyDialogReportsHowItEnded) {
    struct Case {
        void (*keys)();
        bool result, cancelled, remove, copy;
    };
    // Esc and the click at row 3, column 2 give a false result with no flag set, while F1 gives
    // true together with cancelled. A caller has to read the flags to tell cancelling from saving,
    // as both return true.
    const Case cases[] = {
        {[] { DeskTest::key(1, 27); }, false, false, false, false},
        {[] { DeskTest::key(59); }, true, true, false, false},
        {[] { DeskTest::key(61); }, true, false, true, false},
        {[] { DeskTest::key(62); }, true, false, false, true},
        {[] { DeskTest::press(3, 2); }, false, false, false, false},
        {[] { DeskTest::type("x"), DeskTest::key(63); }, true, false, false, false},
    };
    for (const Case& c : cases) {
        form = Form{};
        form.resource_position = 32;
        // Queued beforehand, because the dialog runs its own loop and returns only when it has
        // ended.
        c.keys();
        // All true at first, so that a flag the dialog does not write shows up as wrong.
        bool cancelled = true, remove = true, copy = true;
        EXPECT_EQ(form_modify(&form, nullptr, &cancelled, &remove, &copy), c.result);
        EXPECT_EQ(cancelled, c.cancelled);
        EXPECT_EQ(remove, c.remove);
        EXPECT_EQ(copy, c.copy);
        form_close(&form);
    }
    // The values outlive the closing of the window, and the last pass does not reset the form, so
    // its text can still be read here.
    EXPECT_EQ(form.values.get(402), "x") << "F5 stored what was typed";
}

TEST_F(FormTest, RevertPutsTheSavedValuesBackAndTheDialogGoesOn) {
    form.resource_position = 32;
    form.saved.set(402, "animal");
    // Both copies start equal. Typing changes what is being edited, and F2 must fetch "animal"
    // from the saved copy before F5 stores it.
    form.values = form.saved;
    type("plant");
    key(60); // F2-Revert
    key(63); // F5-Save
    // The flags are optional: null is passed for those the caller does not want.
    EXPECT_TRUE(form_modify(&form, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(form.values.get(402), "animal");
    form_close(&form);
}

TEST_F(FormTest, EachFormDialogHasItsOwnKeys) {
    // Page set-up opened over a modify form: back in the modify form, its
    // F3 is still Delete.
    form.resource_position = 32;
    bool remove = false;
    form_modify(
        &form,
        [](Form*) {
            // F1 is the only key queued while page set-up runs. F3 is added after it has returned,
            // so only the modify form can receive it. On page set-up's bar F3 would accept, so a
            // set remove flag shows that the outer bar is in force again.
            DeskTest::key(59); // F1 ends the page set-up
            page_setup_command();
            DeskTest::key(61);
        },
        nullptr, &remove, nullptr);
    EXPECT_TRUE(remove);
    form_close(&form);
}

TEST_F(FormTest, AChoiceValueIsDecodedWithoutReadingPastItsEnd) {
    EXPECT_EQ(choice_text(choice(2, {"no", "yes", "{no}"})), "yes");
    EXPECT_EQ(choice_text(choice(3, {"no", "yes", "{no}"})), "{no}");
    // Options that run out before the chosen one, or a value that ends early.
    EXPECT_EQ(choice_text("\x05\x03"
                          "no\x01"),
              "");
    // Option 2 is wanted, but the text stops inside option 1, which has no end mark.
    EXPECT_EQ(choice_text("\x02\x03"
                          "no"),
              "");
    EXPECT_EQ(choice_text("\x01"), "");
    // Text that does not begin with a choice's number bytes is handed back unchanged.
    EXPECT_EQ(choice_text("plain"), "plain");
    // The last option needs no end mark.
    EXPECT_EQ(choice_text("\x02\x02"
                          "a\x01"
                          "last"),
              "last");
}

TEST_F(FormTest, BoxedTextStaysInsideItsBox) {
    // The long run has no space to break at, so it tests cutting at the box's edge; the words
    // after it test ordinary wrapping.
    form.values.set(202, std::string(2000, 'w') + " and more words to wrap");
    open(48);
    // Rows 5 and 6 inside the box; row 7 is its bottom border, row 8 plain.
    EXPECT_EQ(uint8_t(row(7)[3]), 0xD4);
    EXPECT_EQ(row(8).substr(3, 70), std::string(70, ' '));
    // The cast is needed where char is signed, as 0xB3 would otherwise compare as a negative
    // number. Both side borders are checked, so text running over either one is caught.
    EXPECT_EQ(uint8_t(row(5)[3]), 0xB3);
    EXPECT_EQ(uint8_t(row(5)[72]), 0xB3);
}

TEST_F(FormTest, TheOptionsDialogChangesWhatTheNextSaveKeeps) {
    ASSERT_EQ(options.trace_inference, 0);
    // The first field (Trace the inference) is switched with Space; a
    // tolerance that is not a number cannot be left; F3 saves.
    key(57, ' ');
    // Fifteen Tabs lead from the first field to the tolerance. The Tab after the "x" is the one
    // that gets refused.
    for (int i = 0; i < 15; ++i)
        key(15, 9);
    type("x");
    key(15, 9);
    // The warning is up: it is read, then the tolerance corrected.
    on_idle = [] {
        snapshots.push_back(screen());
        DeskTest::key(1, 27);
        DeskTest::type("0.05");
        DeskTest::key(61);
        on_idle = nullptr;
        return true;
    };
    EXPECT_EQ(options_command(), 1);
    EXPECT_EQ(options.trace_inference, 1);
    EXPECT_DOUBLE_EQ(options.certainty_tolerance, 0.05);
    EXPECT_TRUE(kb.kb_modified);
    ASSERT_FALSE(snapshots.empty()) << "the warning about the tolerance was shown";
    EXPECT_NE(golden_render(snapshots[0], 5, 15, 8, 50).find("tolerance"), std::string::npos);
    const std::string saved = scratch_text("options.kb", "");
    ASSERT_TRUE(kb_save(saved));
    // A new knowledge base comes between saving and loading, so that the option is read back from
    // the file and not just left over in memory.
    ASSERT_TRUE(kb_new());
    ASSERT_TRUE(kb_load(saved));
    EXPECT_EQ(options.trace_inference, 1);
    // F1 changes nothing.
    key(57, ' ');
    key(59);
    // Space had switched the option in the form, yet F1 drops the change: the command returns 0
    // where saving returned 1.
    EXPECT_EQ(options_command(), 0);
    EXPECT_EQ(options.trace_inference, 1);
}

TEST_F(FormTest, PageSetUpChangesTheNextPrint) {
    type("12");
    key(15, 9);
    type("20");
    key(15, 9);
    key(57, ' '); // page numbers: no
    key(15, 9);
    type("HEAD");
    key(61);
    page_setup_command();
    EXPECT_TRUE(desk.page_setup.dialog_run);
    EXPECT_EQ(desk.page_setup.lines_per_page, 12);
    EXPECT_EQ(desk.page_setup.columns, 20);
    EXPECT_FALSE(desk.page_setup.page_numbers);
    EXPECT_EQ(desk.page_setup.header, "HEAD");
    const std::string text = scratch_text("p.txt", "one\n");
    // The page adds up to the 12 lines set: two blank, the header, one blank, the text, then four
    // and three blank. "HEAD" is centred in 20 columns, (20 - 4) / 2 = 8 spaces. With page numbers
    // off, the foot stays empty.
    EXPECT_EQ(print_layout(text), std::string(2, '\n') + "        HEAD\n\none\n" +
                                      std::string(4, '\n') + std::string(3, '\n'));
}

TEST_F(FormTest, WithNoFieldToMoveToTheFocusStays) {
    // Every field locked but one: Tab, Shift-Tab and Shift-Down find no other
    // and stop after one pass over the fields.
    form.locked_fields = {102, 103, 117, 105, 106, 107, 108, 109, 110, 112, 113, 114,
                          115, 116, 119, 120, 121, 122, 123, 125, 126, 127, 128, 129};
    // The locks are set before opening, so the first focus already has to skip the locked fields
    // and land on 130.
    open(28);
    EXPECT_EQ(focused(), 130);
    key(15, 9);
    key(15, 0, 3);
    key(80, 0, 3);
    run();
    EXPECT_EQ(focused(), 130);
    // None at all: nothing has the focus, and keys do nothing.
    form_close(&form);
    form = Form{};
    form.locked_fields = {102, 103, 117, 130, 105, 106, 107, 108, 109, 110, 112, 113, 114,
                          115, 116, 119, 120, 121, 122, 123, 125, 126, 127, 128, 129};
    open(28);
    // focused() gives 0 when the form's current index is negative, so this checks that no field
    // was picked in spite of its lock.
    EXPECT_EQ(focused(), 0);
    key(15, 9);
    type("x");
    run();
    EXPECT_EQ(focused(), 0);
    EXPECT_TRUE(form.values.blank());
}

TEST_F(FormTest, PageSetUpRefusesWhatIsNoNumberOfLinesOrColumns) {
    // A text or a number the printout cannot be laid out with is refused
    // with the range, and the field keeps the focus; the setting stays.
    const struct {
        const char* lines;
        const char* columns;
    } cases[] = {{"66", "wide"}, {"5", "80"}, {"66", "99999"}};
    // One case is no number at all, one is below the range in the lines field, and one is above it
    // in the columns field.
    for (const auto& c : cases) {
        // Back to the defaults, 66 lines and 80 columns, which are the values that must still
        // stand after the refusal.
        desk.page_setup = PageSetup{};
        snapshots.clear();
        type(c.lines);
        key(15, 9);
        type(c.columns);
        key(61); // F3-Save: refused, the warning is up when the script ends
        page_setup_command();
        ASSERT_FALSE(snapshots.empty()) << c.columns;
        // The first snapshot is the screen at the moment the typed keys ran out. Lines and columns
        // share one range, so the same words are looked for in each case.
        EXPECT_NE(golden_render(snapshots[0], 5, 15, 8, 50).find("whole number from 10 to 32767"),
                  std::string::npos)
            << golden_render(snapshots[0], 5, 15, 8, 50);
        EXPECT_EQ(desk.page_setup.lines_per_page, 66) << c.columns;
        EXPECT_EQ(desk.page_setup.columns, 80) << c.columns;
    }
}
