// The attribute editor: every property held or inherited, filled and
// stored back; the choice fields and the local-or-inherited switches; the
// checks of a save; the fields an existing attribute keeps.
#include "editor_fixture.h"
#include "editors/field_text.h"
#include "expr/parser.h"
#include "model/attributes.h"
#include "model/inherit.h"
#include "model/kb.h"
#include "model/objects.h"
#include "model/options.h"
#include "model/values.h"
#include "model/words.h"

namespace {

// Tries the attribute editor's operations both directly and through an open form. SetUp makes
// covering hold some properties and leaves others unset, so one attribute shows both states and
// dog's copy shows what comes down by inheritance.
class AttributeEditorTest : public EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        zoo = make_zoo();
        Attribute* c = zoo.covering;
        // The true after the property marks it as held here. A property without such a call, like
        // PROP_FOLLOW_UP, counts as inherited even though covering has nothing above it.
        property_set_text(c, PROP_INFO_TEXT, true, "about covering");
        property_set_text(c, PROP_QUESTION_TEXT, true, "What covers it?");
        List* formula = list_create();
        parse_expression(formula, "<dog | sound> + 1");
        property_set_expression(c, PROP_FORMULA, true, formula);
        property_set_flag(c, PROP_KEEP_VALUES, true, true);
        // Held with the value no, which differs from not held: field 223 must show option 1, while
        // 224, set by no call here, shows option 3.
        property_set_flag(c, PROP_NUMERIC_ONLY, true, false);
        property_set_combining(c, PROP_COMBINING_A, true, COMBINE_HIGHEST);
        Value red{REL_IS, word_intern("red"), 0.8}, three{REL_GT, word_intern("3"), 1.0};
        // 3 goes in first and red second, yet the form is expected to list red in row 0, because a
        // value added later stands before the earlier ones.
        add_value(c, &three, 1.0);
        add_value(c, &red, 1.0);
    }
    // A null entity is accepted too and gives the values a new attribute's form starts with.
    static FormValues fill(void* a) {
        FormValues v;
        ATTRIBUTE_EDITOR.ops.fill_form(&v, a);
        return v;
    }
    static void store(void* a, const FormValues& v) { ATTRIBUTE_EDITOR.ops.store_form(a, v); }
    // The text a choice field shows.
    std::string shown(uint16_t field) const { return choice_text(editor.form.values.get(field)); }
    Zoo zoo;
};

// choice_value counts the options from 1. The first two are held values; the third, in braces,
// means inherited and shows what comes from above, or {} when there is nothing to inherit.
const std::vector<std::string> YES_NO_YES = {"no", "yes", "{yes}"};
const std::vector<std::string> YES_NO_NONE = {"no", "yes", "{}"};

// With six methods before it, the inherited option is number 7 here; 2 is highest, 3 lowest and 6
// product.
std::vector<std::string> methods(const char* inherited) {
    return {"latest", "highest", "lowest", "average", "cumulative", "product", inherited};
}

// Writes the matches as owner.name in the order found, so a single comparison checks both the
// selection and its order. An attribute without a name is written with a dash.
std::string names(const std::vector<void*>& attributes) {
    std::string out;
    for (const void* p : attributes) {
        const Attribute* a = static_cast<const Attribute*>(p);
        out += (out.empty() ? "" : " ") + object_name(a->owner) + "." +
               (a->name ? attribute_name(a) : "-");
    }
    return out;
}

} // namespace

TEST_F(AttributeEditorTest, TheFormShowsWhatIsHeldAndWhatIsInherited) {
    const FormValues own = fill(zoo.covering);
    EXPECT_EQ(own.get(202), "animal");
    EXPECT_EQ(own.get(205), "covering");
    EXPECT_EQ(own.get(230), "local");
    EXPECT_EQ(own.get(210), "about covering");
    EXPECT_EQ(own.get(233), "local");
    EXPECT_EQ(own.get(231), "local");
    EXPECT_EQ(own.get(211), "<dog | sound> + 1");
    // SetUp sets no follow-up expression, so the switch reads inherited, and the text is empty
    // because covering has no attribute above it to take one from.
    EXPECT_EQ(own.get(232), "inherited");
    EXPECT_EQ(own.get(228), "");
    EXPECT_EQ(own.get(213), choice_value(2, YES_NO_NONE));
    EXPECT_EQ(own.get(223), choice_value(1, YES_NO_NONE));
    EXPECT_EQ(own.get(224), choice_value(3, YES_NO_NONE));
    // Method A is held as highest, option 2. Method B was not set, so it falls to the last option,
    // 7.
    EXPECT_EQ(own.get(238), choice_value(2, methods("{}")));
    EXPECT_EQ(own.get(239), choice_value(7, methods("{}")));
    // values_text sorts the cells by field number, so a row reads certainty 207, value 208,
    // relation 209. Cutting the text at group 206 drops the single fields but would still show an
    // unexpected group after it.
    EXPECT_EQ(values_text(own).substr(values_text(own).find("\n206")),
              "\n206: [207=0.80;208=red;209=is;] [207=1.00;208=3;209=>;]");

    const FormValues copy = fill(zoo.dog_covering);
    EXPECT_EQ(copy.get(202), "dog");
    EXPECT_EQ(copy.get(230), "inherited");
    EXPECT_EQ(copy.get(210), "about covering") << "the inherited text";
    EXPECT_EQ(copy.get(211), "<dog | sound> + 1");
    // The inherited options carry the value in force above: yes for 213 and no for 223, both held
    // by covering, and highest for the method in 238.
    EXPECT_EQ(copy.get(213), choice_value(3, YES_NO_YES));
    EXPECT_EQ(copy.get(223), choice_value(3, {"no", "yes", "{no}"}));
    EXPECT_EQ(copy.get(238), choice_value(7, methods("{highest}")));
    // Properties are inherited but values are not: covering's red and 3 must not turn up as rows
    // of dog's copy.
    EXPECT_EQ(copy.group(206), nullptr);
}

TEST_F(AttributeEditorTest, FillThenStoreGivesTheAttributeBack) {
    // The three cover an attribute that holds much, one that inherits from it, and one with
    // nothing set at all.
    for (Attribute* a : {zoo.covering, zoo.dog_covering, zoo.sound}) {
        const FormValues before = fill(a);
        const uint16_t set = a->property_set, bits = a->property_bits;
        store(a, before);
        EXPECT_EQ(values_text(fill(a)), values_text(before)) << attribute_name(a);
        EXPECT_EQ(a->property_set, set);
        // The bits are compared under the mask of held properties, since a bit says nothing about
        // a property that is not held.
        EXPECT_EQ(a->property_bits & set, bits & set);
    }
    // Storing an unchanged form must also leave the link to the parent's attribute in place, or
    // dog's copy would stop following covering.
    EXPECT_EQ(zoo.dog_covering->inherited_from, zoo.covering);
}

TEST_F(AttributeEditorTest, HeldOrInheritedIsStoredAsChosen) {
    FormValues v = fill(zoo.dog_covering);
    v.set(230, "local");
    v.set(210, "about dogs");
    v.set(232, "local");
    // A held but empty expression is a state of its own: the property is marked as held and has no
    // expression, so it hides whatever would be inherited.
    v.set(228, "");
    // Option 1 is a held no, which must win over the yes that covering passes down.
    v.set(213, choice_value(1, YES_NO_YES));
    v.set(240, choice_value(6, methods("{}")));
    v.set(231, "nonsense"); // neither keyword: inherited
    store(zoo.dog_covering, v);
    const Attribute* a = zoo.dog_covering;
    EXPECT_EQ(property_text(a, PROP_INFO_TEXT), "about dogs");
    EXPECT_TRUE(a->property_set & PROP_FOLLOW_UP) << "held, with no expression";
    EXPECT_EQ(attribute_expression_b(a), nullptr);
    EXPECT_FALSE(a->property_set & PROP_FORMULA);
    EXPECT_FALSE(property_flag(a, PROP_KEEP_VALUES));
    EXPECT_EQ(property_combining(a, PROP_COMBINING_C), COMBINE_PRODUCT);
    // The edit belongs to dog's copy alone, so the text it replaced has to survive on animal's
    // attribute.
    EXPECT_EQ(property_text(zoo.covering, PROP_INFO_TEXT), "about covering");
}

TEST_F(AttributeEditorTest, ValueRowsAreAddedFromTheLastSoTheyStayInOrder) {
    // Missing and unknown cells fall back to defaults: row 0 has no relation and row 1 has one
    // that is no relation, so both become is; rows 1 and 2 have no certainty and get 1.00.
    store(zoo.sound, values_of({{0, 0, 202, "dog"},
                                {0, 0, 205, "sound"},
                                {206, 0, 208, "red"},
                                {206, 0, 207, "0.5"},
                                {206, 1, 208, "green"},
                                {206, 1, 209, "nonsense"},
                                {206, 2, 208, "blue"},
                                {206, 2, 209, "is not"}}));
    EXPECT_EQ(values_text(fill(zoo.sound)).substr(values_text(fill(zoo.sound)).find("\n206")),
              "\n206: [207=0.50;208=red;209=is;] [207=1.00;208=green;209=is;] "
              "[207=1.00;208=blue;209=is not;]");
}

TEST_F(AttributeEditorTest, AChoiceCyclesThroughItsOptions) {
    // Field 213 starts on its third option, {yes}, so the first press wraps round to no and the
    // fourth press reaches no again.
    open_editor(ATTRIBUTE_EDITOR, fill(zoo.dog_covering), zoo.dog_covering);
    std::string seen;
    for (int i = 0; i < 4; ++i) {
        press(11, 21);
        run();
        seen += shown(213) + " ";
    }
    EXPECT_EQ(seen, "no yes {yes} no ");
    // An empty choice takes the first option of a fresh list.
    editor.form.values.set(238, "");
    refresh_form(&editor.form);
    press(16, 22);
    run();
    // The fresh list is built for this attribute, so its last option already names the inherited
    // method, {highest}, although the choice lands on latest.
    EXPECT_EQ(editor.form.values.get(238), choice_value(1, methods("{highest}")));
}

TEST_F(AttributeEditorTest, ATextTypedOverTheInheritedOneIsHeldAndSwitchingBackRefillsIt) {
    open_editor(ATTRIBUTE_EDITOR, fill(zoo.dog_covering), zoo.dog_covering);
    // Typing changes the text of 210 and leaving the field compares it with the inherited one; the
    // difference turns switch 230 to local without the switch being touched.
    press(6, 30);
    DeskTest::type("about dogs");
    tab();
    run();
    EXPECT_EQ(editor.form.values.get(230), "local");
    // Leaving with the inherited text changes nothing.
    press(8, 30);
    tab();
    run();
    EXPECT_EQ(editor.form.values.get(231), "inherited");
    // Pressing the switch itself goes back to inherited, which drops the typed text and puts
    // covering's text in its place. The next press makes it local again.
    press(6, 5);
    run();
    EXPECT_EQ(editor.form.values.get(230), "inherited");
    EXPECT_EQ(editor.form.values.get(210), "about covering");
    press(6, 5);
    run();
    EXPECT_EQ(editor.form.values.get(230), "local");
}

namespace {

// One save that must be turned down, with the number of the dialog expected on the screen.
struct Refusal {
    const char* what;
    FormValues values;
    bool existing; // edits dog's sound rather than a new attribute
    bool confirm_creation;
    int dialog;
};

} // namespace

TEST_F(AttributeEditorTest, ARefusedSaveLeavesTheKnowledgeBaseAsItWas) {
    const FormValues sound = fill(zoo.sound);
    auto with = [&](std::initializer_list<Cell> cells) { return with_cells(sound, cells); };
    // Most cases change one or two cells of dog's sound, so the rest of the form is valid and the
    // dialog can be traced to those cells. SOUND clashes with sound because names are compared
    // without regard to case, and covering clashes with the copy dog inherits.
    const Refusal cases[] = {
        {"a certainty beyond 1", with({{206, 0, 208, "loud"}, {206, 0, 207, "1.5"}}), true, false,
         404},
        {"a value row without its value", with({{206, 0, 207, "0.5"}}), true, false, 418},
        {"an action as a value's relation", with({{206, 0, 208, "loud"}, {206, 0, 209, "SHOW"}}),
         true, false, 428},
        {"a formula that refers to no object", with({{0, 0, 231, "local"}, {0, 0, 211, "<|x>"}}),
         true, false, 422},
        {"a name the object has already", with({{0, 0, 205, "covering"}}), true, false, 407},
        {"a new attribute of no object", values_of({{0, 0, 205, "tail"}}), false, false, 401},
        {"a new attribute with a name its object has",
         values_of({{0, 0, 202, "dog"}, {0, 0, 205, "SOUND"}}), false, false, 407},
        {"a formula's new attribute refused",
         with({{0, 0, 231, "local"}, {0, 0, 211, "<cat|size> * 2"}}), true, true, 307},
    };
    for (const Refusal& c : cases) {
        // Set for each case, so that the last one is asked about the attribute its formula would
        // make, while the others run without that question.
        options.confirm_creation = c.confirm_creation;
        const std::string before = kb_bytes();
        // The counts are compared along with the bytes because checking a save may already create
        // words or attributes, which a refusal has to take back.
        const size_t attributes = kb_count_attributes(), words = kb_count_words();
        snapshots.clear();
        // F5 is the single key scripted. Once the dialog is up no key is left, so the loop ends
        // with EDIT_QUIT instead of saving.
        fkey(5);
        EXPECT_EQ(edit(ATTRIBUTE_EDITOR, c.values, c.existing ? zoo.sound : nullptr), EDIT_QUIT)
            << c.what;
        // Reads snapshot 0, which belongs to this case because the list was cleared before the
        // edit.
        EXPECT_EQ(dialog_shown(), c.dialog) << c.what;
        EXPECT_EQ(kb_count_attributes(), attributes) << c.what;
        EXPECT_EQ(kb_count_words(), words) << c.what;
        EXPECT_EQ(kb_bytes(), before) << c.what;
    }
}

TEST_F(AttributeEditorTest, AnEmptyCertaintyIsStoredAsCertain) {
    // Neither cat nor tail exists yet. The save has to make both, and the value row leaves its
    // certainty out.
    fkey(5);
    EXPECT_EQ(edit(ATTRIBUTE_EDITOR,
                   values_of({{0, 0, 202, "cat"}, {0, 0, 205, "tail"}, {206, 0, 208, "long"}}),
                   nullptr),
              EDIT_SAVED);
    const Attribute* tail = attribute_find_in("cat", "tail");
    ASSERT_NE(tail, nullptr) << "the object is made with it";
    const Value* v = static_cast<const Value*>(list_first(tail->values)->data);
    EXPECT_DOUBLE_EQ(v->certainty, 1.0);
    // A saved new attribute also becomes the current one.
    EXPECT_EQ(kb.current_attribute, tail->number);
}

TEST_F(AttributeEditorTest, AnAttributeKeepsItsObjectAndAnInheritedOneItsName) {
    // Escape is queued before the loop starts, so the form closes at once. The editor stays
    // readable afterwards, and prepare resets it for the next edit, so no locked field carries
    // over.
    esc();
    edit(ATTRIBUTE_EDITOR, fill(zoo.dog_covering), zoo.dog_covering);
    EXPECT_EQ(editor.form.locked_fields, (std::vector<uint16_t>{202, 205}));
    esc();
    edit(ATTRIBUTE_EDITOR, fill(zoo.sound), zoo.sound);
    EXPECT_EQ(editor.form.locked_fields, (std::vector<uint16_t>{202}));
    esc();
    edit(ATTRIBUTE_EDITOR, fill(nullptr), nullptr);
    EXPECT_TRUE(editor.form.locked_fields.empty());
    // The object's button does nothing on a kept field.
    open_editor(ATTRIBUTE_EDITOR, fill(zoo.sound), zoo.sound);
    // open_editor does not run the edit loop, which is what locks the fields, so the lock is set
    // by hand here.
    editor.form.locked_fields = {202};
    refresh_form(&editor.form);
    press(4, 34);
    enter();
    run();
    EXPECT_EQ(editor.form.values.get(202), "dog");
}

TEST_F(AttributeEditorTest, CopyMakesASecondAttributeAndTheFirstKeepsItsState) {
    // Taken before the copy, to show afterwards that the name typed for fur did not reach
    // covering.
    const std::string stored = values_text(fill(zoo.covering));
    // After F4 the object may be typed again: the first field is 202.
    fkey(4);
    tab();
    DeskTest::type("fur");
    fkey(5);
    EXPECT_EQ(edit(ATTRIBUTE_EDITOR, fill(zoo.covering), zoo.covering), EDIT_SAVED);
    EXPECT_EQ(values_text(fill(zoo.covering)), stored);
    const Attribute* fur = attribute_find_in("animal", "fur");
    ASSERT_NE(fur, nullptr);
    EXPECT_EQ(property_text(fur, PROP_INFO_TEXT), "about covering");
    EXPECT_TRUE(property_flag(fur, PROP_KEEP_VALUES));
    EXPECT_NE(attribute_find_in("dog", "fur"), nullptr) << "dog inherits it";
}

TEST_F(AttributeEditorTest, TheSearchMeetsEveryKindOfField) {
    struct Case {
        const char* what;
        FormValues criteria;
        const char* names;
    };
    // A choice criterion goes by its option and not by the text in braces: option 3 written as {}
    // also finds dog.covering, whose own form shows {yes}. Cells of one value row must meet in the
    // same value, so 0.8 with 3 finds nothing: 0.8 belongs to red and 3 has 1.0.
    const Case cases[] = {
        {"nothing", {}, "animal.covering dog.covering dog.sound"},
        {"an object", values_of({{0, 0, 202, "dog"}}), "dog.covering dog.sound"},
        {"a name", values_of({{0, 0, 205, "s*"}}), "dog.sound"},
        {"held here", values_of({{0, 0, 230, "local"}}), "animal.covering"},
        {"inherited", values_of({{0, 0, 230, "inherited"}}), "dog.covering dog.sound"},
        {"a text", values_of({{0, 0, 210, "*cover*"}}), "animal.covering dog.covering"},
        {"an expression", values_of({{0, 0, 211, "*sound*"}}), "animal.covering dog.covering"},
        {"a switch held", values_of({{0, 0, 213, choice_value(2, YES_NO_NONE).c_str()}}),
         "animal.covering"},
        {"a switch inherited", values_of({{0, 0, 213, choice_value(3, YES_NO_NONE).c_str()}}),
         "dog.covering dog.sound"},
        {"a method held", values_of({{0, 0, 238, choice_value(3, methods("{}")).c_str()}}), ""},
        {"a value", values_of({{206, 0, 208, "red"}}), "animal.covering"},
        {"a value's relation", values_of({{206, 0, 209, ">"}}), "animal.covering"},
        {"a value's certainty", values_of({{206, 0, 207, "0.8"}, {206, 0, 208, "3"}}), ""},
    };
    for (const Case& c : cases) {
        std::vector<void*> found;
        ATTRIBUTE_EDITOR.ops.collect_matches(&found, c.criteria);
        EXPECT_EQ(names(found), c.names) << c.what;
    }
    // The unnamed attribute, and dog's copy of it.
    Attribute* general = attribute_new(zoo.animal);
    // attribute_new on animal is enough to give dog its copy, so the search must return two, the
    // parent's attribute first.
    std::vector<void*> found;
    ATTRIBUTE_EDITOR.ops.collect_matches(&found, values_of({{0, 0, 205, "(general)"}}));
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], general);
    EXPECT_EQ(static_cast<Attribute*>(found[1])->inherited_from, general);
}
