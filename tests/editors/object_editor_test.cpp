// The object editor: names, parents and attribute rows stored with the
// hierarchy kept right, loops refused before anything is made, F4 storing
// the edits and making the copy at once, and an attribute row opening the
// attribute editor.
#include "../support/clause.h"
#include "editor_fixture.h"
#include "model/attributes.h"
#include "model/goals.h"
#include "model/inherit.h"
#include "model/kb.h"
#include "model/objects.h"
#include "model/options.h"
#include "model/rules.h"
#include "model/uses.h"

namespace {

// fill and store call the editor's own functions directly, with no window and no keys. Tests of
// what a user is refused go through edit or command instead.
class ObjectEditorTest : public EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        zoo = make_zoo();
    }
    static FormValues fill(void* o) {
        FormValues v;
        OBJECT_EDITOR.ops.fill_form(&v, o);
        return v;
    }
    static void store(void* o, const FormValues& v) { OBJECT_EDITOR.ops.store_form(o, v); }
    // A rule that tests the attribute, so that something uses it.
    static void use(Attribute* a) {
        Rule* r = rule_new();
        Clause c = clause_on(a, REL_IS, "x", 0.2);
        rule_add_clause(r, CLAUSES_PREMISES, &c);
    }
    // Given a parent, the new object returns with its inherited copies already made: puppy under
    // dog has its own covering and sound.
    Object* make(const char* name, Object* parent = nullptr) {
        Object* o = object_new();
        object_set_name(o, name);
        if (parent) {
            object_add_parent(o, parent);
            propagate(o);
        }
        return o;
    }
    Zoo zoo;
};

// Every attribute's origin and owner are records of the knowledge base, and
// every index agrees with the records.
::testing::AssertionResult sound() {
    for (ListNode* n = list_first(kb.attributes); n; n = node_next(n)) {
        const Attribute* a = static_cast<const Attribute*>(node_data(n));
        // The origin is only looked for in the list, as the pointer would dangle in the very case
        // this catches.
        if (a->inherited_from && !is_member(kb.attributes, a->inherited_from))
            return ::testing::AssertionFailure()
                   << attribute_name(a) << " is a copy of a deleted attribute";
        if (!is_member(kb.objects, a->owner))
            return ::testing::AssertionFailure() << attribute_name(a) << " has no owner";
    }
    // Zero is the pass: any repair means that an index disagreed with the records before this
    // call.
    if (const size_t repairs = kb_reindex())
        return ::testing::AssertionFailure() << repairs << " repairs needed";
    return ::testing::AssertionSuccess();
}

// Keeps the order of the list, so a comparison checks the order of the matches as well as their
// names.
std::string names(const std::vector<void*>& objects) {
    std::string out;
    for (const void* o : objects)
        out += (out.empty() ? "" : " ") + object_name(static_cast<const Object*>(o));
    return out;
}

} // namespace

TEST_F(ObjectEditorTest, TheFormShowsParentsAndTheAttributesSorted) {
    // Left without a name, so its row shows as (general) and comes ahead of the named ones.
    attribute_new(zoo.dog);
    EXPECT_EQ(values_text(fill(zoo.dog)),
              "202=dog;\n205: [205=(general);] [205=covering;] [205=sound;]\n"
              "218: [218=animal;]");
    EXPECT_EQ(values_text(fill(nullptr)), "");
}

TEST_F(ObjectEditorTest, FillThenStoreChangesNothing) {
    const std::string before = kb_bytes();
    store(zoo.dog, fill(zoo.dog));
    store(zoo.animal, fill(zoo.animal));
    EXPECT_EQ(kb_bytes(), before);
    // Equal bytes could hide a copy that was deleted and made again, so the record itself must be
    // the same one.
    EXPECT_EQ(attribute_find_in("dog", "covering"), zoo.dog_covering);
    EXPECT_TRUE(sound());
}

TEST_F(ObjectEditorTest, AParentThatWouldCloseALoopIsRefusedBeforeAnythingIsMade) {
    Object* puppy = make("puppy", zoo.dog);
    // Missing parents are now made without a question, so creature would appear if the loop were
    // noticed only while storing.
    options.confirm_creation = 0;
    struct Case {
        const char* what;
        Object* edited;
        FormValues values;
        int warning;
    };
    FormValues animal = fill(zoo.animal);
    // In the second case creature stands in the row before puppy, the row that closes the loop, so
    // every row has to be checked before the first parent is made. The third renames dog to hound
    // yet lists dog, which is still the object itself. The fourth shows that cat and CAT count as
    // one name.
    const Case cases[] = {
        {"its child", zoo.animal, values_of({{0, 0, 202, "animal"}, {218, 0, 218, "dog"}}), 431},
        {"its grandchild after a parent yet to be made", zoo.animal,
         values_of({{0, 0, 202, "animal"}, {218, 0, 218, "creature"}, {218, 1, 218, "puppy"}}),
         431},
        {"itself by its old name", zoo.dog,
         values_of({{0, 0, 202, "hound"}, {218, 0, 218, "animal"}, {218, 1, 218, "dog"}}), 431},
        {"itself by the name typed", nullptr, values_of({{0, 0, 202, "cat"}, {218, 0, 218, "CAT"}}),
         431},
        {"a name another object has", puppy, values_of({{0, 0, 202, "dog"}}), 430},
        {"no name", puppy, values_of({{218, 0, 218, "creature"}}), 401},
    };
    for (const Case& c : cases) {
        const std::string before = kb_bytes();
        const size_t objects = kb_count_objects();
        snapshots.clear();
        fkey(5);
        // The refused save leaves the form open, and with no keys left the loop ends as a quit,
        // not as saved.
        EXPECT_EQ(edit(OBJECT_EDITOR, c.values, c.edited), EDIT_QUIT) << c.what;
        EXPECT_EQ(dialog_shown(), c.warning) << c.what;
        EXPECT_EQ(kb_count_objects(), objects) << c.what;
        EXPECT_EQ(kb_bytes(), before) << c.what;
        EXPECT_EQ(object_find_by_name("creature"), nullptr) << c.what;
    }
    EXPECT_FALSE(is_ancestor(zoo.dog, zoo.animal));
}

TEST_F(ObjectEditorTest, AMissingParentIsMadeWhenTheUserAgrees) {
    options.confirm_creation = 1;
    FormValues v = fill(zoo.dog);
    // values_of serves only to build one row holding pet; it goes after the existing animal row,
    // so dog keeps that parent.
    v.ensure_group(218).rows.push_back(values_of({{218, 0, 218, "pet"}}).group(218)->rows[0]);
    const std::string before = kb_bytes();
    fkey(5);
    fkey(1); // No
    fkey(1); // the warning that says why nothing was saved
    EXPECT_EQ(edit(OBJECT_EDITOR, v, zoo.dog), EDIT_QUIT);
    EXPECT_EQ(dialog_shown(), 0) << "answered before the script ran out";
    // Answering No must leave no trace, neither pet nor a change to dog. The same values are then
    // saved again with the other answer.
    EXPECT_EQ(kb_bytes(), before);
    fkey(5);
    fkey(3); // Yes
    EXPECT_EQ(edit(OBJECT_EDITOR, v, zoo.dog), EDIT_SAVED);
    const Object* pet = object_find_by_name("pet");
    ASSERT_NE(pet, nullptr);
    // The first argument is the ancestor. Both parents are checked, since adding pet must not push
    // out animal.
    EXPECT_TRUE(is_ancestor(pet, zoo.dog));
    EXPECT_TRUE(is_ancestor(zoo.animal, zoo.dog));
    EXPECT_TRUE(sound());
}

TEST_F(ObjectEditorTest, LeavingAParentDropsTheCopiesNothingUsesAndKeepsTheOthersAsLocal) {
    Object* pet = make("pet");
    Attribute* owner = attribute_new(pet);
    attribute_set_name(owner, "owner");
    object_add_parent(zoo.dog, pet);
    propagate(zoo.dog);
    Attribute* dog_owner = attribute_find_in("dog", "owner");
    ASSERT_NE(dog_owner, nullptr);
    // The rule makes owner the one inherited copy in use; covering stays unused, which is the
    // whole difference between the two results below.
    use(dog_owner);
    // No parent row is given, so dog leaves both animal and pet. The three attributes are all
    // listed, so covering goes because its parent went and not because its row was left out.
    store(zoo.dog, values_of({{0, 0, 202, "dog"},
                              {205, 0, 205, "covering"},
                              {205, 1, 205, "owner"},
                              {205, 2, 205, "sound"}}));
    EXPECT_EQ(attribute_find_in("dog", "covering"), nullptr) << "nothing used it";
    // It must be the same record, since the rule's clause refers to it; only its link to pet's
    // attribute is cut.
    ASSERT_EQ(attribute_find_in("dog", "owner"), dog_owner);
    EXPECT_EQ(dog_owner->inherited_from, nullptr);
    EXPECT_EQ(list_first(zoo.dog->parents), nullptr);
    EXPECT_TRUE(sound());
}

TEST_F(ObjectEditorTest, AnAttributeRowLeftOutGoesOnlyWhenNothingUsesIt) {
    Attribute* bark = attribute_new(zoo.dog);
    attribute_set_name(bark, "bark");
    Goal* g = goal_new();
    goal_set_attribute(g, bark);
    // Only whiskers is listed. Of dog's own attributes, sound has no user and goes, while bark is
    // held by the goal and stays although its row is missing.
    store(zoo.dog,
          values_of({{0, 0, 202, "dog"}, {218, 0, 218, "animal"}, {205, 0, 205, "whiskers"}}));
    EXPECT_EQ(attribute_find_in("dog", "sound"), nullptr);
    EXPECT_EQ(attribute_find_in("dog", "bark"), bark) << "a goal is on it";
    EXPECT_NE(attribute_find_in("dog", "whiskers"), nullptr);
    // The inherited copy comes back: its parent is still there.
    EXPECT_NE(attribute_find_in("dog", "covering"), nullptr);
    EXPECT_TRUE(sound());
}

TEST_F(ObjectEditorTest, DeletingAnAttributeKeepsItsCopiesRight) {
    // animal's covering and legs have copies in dog and in dog's child
    // puppy; a rule uses puppy's legs.
    Attribute* legs = attribute_new(zoo.animal);
    attribute_set_name(legs, "legs");
    Object* puppy = make("puppy", zoo.dog);
    Attribute* puppy_legs = attribute_find_in("puppy", "legs");
    ASSERT_NE(puppy_legs, nullptr);
    use(puppy_legs);
    // With no attribute rows, animal loses both covering and legs. Their copies go from dog and
    // puppy too, except puppy's legs: the rule holds that one, so it stays as puppy's own
    // attribute with no origin.
    store(zoo.animal, values_of({{0, 0, 202, "animal"}}));
    EXPECT_EQ(attribute_find_in("animal", "legs"), nullptr);
    EXPECT_EQ(attribute_find_in("dog", "covering"), nullptr);
    EXPECT_EQ(attribute_find_in("puppy", "covering"), nullptr);
    EXPECT_EQ(attribute_find_in("dog", "legs"), nullptr);
    ASSERT_EQ(attribute_find_in("puppy", "legs"), puppy_legs);
    EXPECT_EQ(puppy_legs->inherited_from, nullptr);
    EXPECT_EQ(puppy_legs->owner, puppy);
    EXPECT_TRUE(sound());
}

TEST_F(ObjectEditorTest, CopyStoresTheEditsAndMakesTheCopyAtOnce) {
    // The name typed goes into dog before F4; saving the copy under it is
    // refused until it is renamed.
    DeskTest::type("hound");
    // F4 stores dog as hound at once, so the rename holds although the first save of the copy is
    // refused. The copy starts with that same name, which is why the next F5 brings a warning.
    fkey(4);
    fkey(5);
    esc(); // the warning
    DeskTest::type("puppy");
    fkey(5);
    EXPECT_EQ(edit(OBJECT_EDITOR, fill(zoo.dog), zoo.dog), EDIT_SAVED);
    EXPECT_EQ(object_name(zoo.dog), "hound");
    const Object* puppy = object_find_by_name("puppy");
    ASSERT_NE(puppy, nullptr);
    EXPECT_EQ(values_text(fill(const_cast<Object*>(puppy))),
              "202=puppy;\n205: [205=covering;] [205=sound;]\n218: [218=animal;]");
    // The copy is a sibling of the original: its covering comes from animal directly, not from
    // dog's copy.
    EXPECT_EQ(attribute_find_in("puppy", "covering")->inherited_from, zoo.covering);
    // The copy, not the object it was made from, is current after the save.
    EXPECT_EQ(kb.current_object, puppy->number);
    EXPECT_TRUE(sound());
}

TEST_F(ObjectEditorTest, TheCopyIsRefusedItsOwnersName) {
    // Nothing is typed between the two keys, so the copy still bears the name dog when F5 tries to
    // save it.
    fkey(4);
    fkey(5);
    EXPECT_EQ(edit(OBJECT_EDITOR, fill(zoo.dog), zoo.dog), EDIT_QUIT);
    EXPECT_EQ(dialog_shown(), 430);
}

TEST_F(ObjectEditorTest, LeavingAfterCopyLeavesNoNamelessObject) {
    // The plus turns the lambda into a function pointer, giving both entries of the list one type;
    // without it the loop would not compile.
    for (void (*leave)() : {esc, +[] { fkey(1); }}) {
        const size_t objects = kb_count_objects();
        fkey(4);
        leave();
        edit(OBJECT_EDITOR, fill(zoo.dog), zoo.dog);
        // F4 adds an object before it has a name, so leaving by either key has to take it away
        // again.
        EXPECT_EQ(kb_count_objects(), objects);
        for (ListNode* n = list_first(kb.objects); n; n = node_next(n))
            EXPECT_NE(static_cast<Object*>(n->data)->name, nullptr);
    }
    EXPECT_TRUE(sound());
}

TEST_F(ObjectEditorTest, CopyIsCheckedBeforeAnythingIsStored) {
    const std::string before = kb_bytes();
    key(83); // Delete: the name goes
    fkey(4);
    // The emptied name must stop F4 itself: were dog stored first and checked later, the bytes
    // compared below would differ.
    EXPECT_EQ(edit(OBJECT_EDITOR, fill(zoo.dog), zoo.dog), EDIT_QUIT);
    EXPECT_EQ(dialog_shown(), 401);
    EXPECT_EQ(kb_bytes(), before);
}

TEST_F(ObjectEditorTest, AnAttributeRowOpensTheAttributeEditorOnANewObject) {
    // The new object has to be stored before its attribute can be opened, so Ctrl-E saves cat and
    // whiskers first. The second step leaves the attribute editor with Esc.
    steps({[] {
               DeskTest::type("cat");
               tab(2);
               DeskTest::type("whiskers");
               ctrl('e');
           },
           [] { esc(); }});
    command(40);
    ASSERT_GE(snapshots.size(), 3u);
    EXPECT_NE(title(1).find("Modify Attribute"), std::string::npos) << title(1);
    EXPECT_NE(shot_row(1, 4).find("whiskers"), std::string::npos) << shot_row(1, 4);
    // Esc left the attribute editor without undoing what Ctrl-E had stored: whiskers is still
    // there and is the current attribute.
    const Attribute* whiskers = attribute_find_in("cat", "whiskers");
    ASSERT_NE(whiskers, nullptr);
    EXPECT_EQ(kb.current_attribute, whiskers->number);
    // Back in the object form, filled from the object.
    EXPECT_NE(title(2).find("Modify Object"), std::string::npos) << title(2);
}

TEST_F(ObjectEditorTest, AnAttributeRowIsOpenedOnlyOnceTheObjectPassesItsChecks) {
    // A new object under a name dog has: the attribute row stores nothing.
    const std::string before = kb_bytes();
    // The name is refused when Ctrl-E is pressed, so the attribute editor does not open and the
    // existing dog gets no tail.
    steps({[] {
        DeskTest::type("dog");
        tab(2);
        DeskTest::type("tail");
        ctrl('e');
    }});
    command(40);
    EXPECT_EQ(dialog_shown(1), 430);
    EXPECT_EQ(kb_bytes(), before);
}

TEST_F(ObjectEditorTest, AGeneralRowOpensTheUnnamedAttribute) {
    // The rows: covering, sound, then (general), which dog does not have yet.
    FormValues v = fill(zoo.dog);
    v.group(205)->rows.push_back(values_of({{205, 0, 205, "(general)"}}).group(205)->rows[0]);
    // The click puts the cursor on the third attribute row, the one Ctrl-E is to open.
    press(12, 20);
    ctrl('e');
    edit(OBJECT_EDITOR, v, zoo.dog);
    const Attribute* general = attribute_find_of(zoo.dog, "");
    ASSERT_NE(general, nullptr);
    // The text (general) only stands for a missing name on the form; it must not become the name.
    EXPECT_EQ(general->name, nullptr);
    EXPECT_EQ(kb.current_attribute, general->number);
}

// animal is kept by its child, so F3 alone ends in the warning. dog has no child and nothing uses
// its attributes, so F3 asks and F2 confirms.
TEST_F(ObjectEditorTest, AnObjectInUseStays) {
    fkey(3);
    EXPECT_EQ(edit(OBJECT_EDITOR, fill(zoo.animal), zoo.animal), EDIT_QUIT);
    EXPECT_EQ(dialog_shown(), 441) << "it names the child that keeps it";
    EXPECT_EQ(object_find_by_name("animal"), zoo.animal);
    fkey(3);
    fkey(2);
    EXPECT_EQ(edit(OBJECT_EDITOR, fill(zoo.dog), zoo.dog), EDIT_DELETED);
    EXPECT_EQ(object_find_by_name("dog"), nullptr);
    // Also tells that dog's attributes went with it, as one left behind would have an owner no
    // longer in the list.
    EXPECT_TRUE(sound());
}

TEST_F(ObjectEditorTest, TheSearchMeetsNamesParentsAndAttributes) {
    make("puppy", zoo.dog);
    Object* cat = make("Cat", zoo.animal);
    // The unnamed attribute makes Cat the one match for (general).
    attribute_new(cat);
    struct Case {
        const char* what;
        FormValues criteria;
        const char* names;
    };
    // The expected order ignores case, with Cat between animal and dog. A parent means a direct
    // one: puppy, a grandchild of animal, is not found by it. Several attribute rows must all be
    // met: animal and Cat have covering but no sound, which leaves dog and puppy.
    const Case cases[] = {
        {"nothing", {}, "animal Cat dog puppy"},
        {"a name", values_of({{0, 0, 202, "*a*"}}), "animal Cat"},
        {"a parent", values_of({{218, 0, 218, "animal"}}), "Cat dog"},
        {"an attribute", values_of({{205, 0, 205, "sound"}}), "dog puppy"},
        {"the unnamed attribute", values_of({{205, 0, 205, "(general)"}}), "Cat"},
        {"two attributes", values_of({{205, 0, 205, "cov*"}, {205, 1, 205, "sound"}}), "dog puppy"},
    };
    for (const Case& c : cases) {
        std::vector<void*> found;
        OBJECT_EDITOR.ops.collect_matches(&found, c.criteria);
        EXPECT_EQ(names(found), c.names) << c.what;
    }
}
