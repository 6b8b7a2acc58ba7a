/*
 * Checks how objects and attributes are named, found, inherited and deleted, and what each change
 * does to the records linked with them. Names are words shared across the knowledge base, so
 * renaming or deleting a record can also delete a word that nothing else uses. Attributes given to
 * a parent appear as copies in its descendants and follow the original. Creation on demand goes
 * through the scripted dialogs, whose recorded numbers show which questions were put.
 */
#include "kb_fixture.h"
#include "model/attributes.h"
#include "model/inherit.h"
#include "model/objects.h"
#include "model/uses.h"
#include "model/values.h"
#include "model/words.h"

class Objects : public KbTest {};

// Blanks and case do not count in the comparison, so "d o g" clashes with "dog" and is refused,
// and the cat keeps its old name. An object may take its own name again in another spelling.
TEST_F(Objects, NamingTrimsAndRefusesANameAnotherObjectHas) {
    Object* dog = object_new();
    Object* cat = object_new();
    ASSERT_TRUE(object_set_name(dog, "  dog  "));
    EXPECT_EQ(object_name(dog), "dog");
    EXPECT_TRUE(object_set_name(dog, "DOG"));
    EXPECT_TRUE(object_set_name(cat, "cat"));
    EXPECT_FALSE(object_set_name(cat, "d o g"));
    EXPECT_EQ(object_name(cat), "cat");
    EXPECT_EQ(object_find_by_name("Dog"), dog);
    EXPECT_EQ(object_find_by_name("cat"), cat);
    EXPECT_TRUE(object_set_name(cat, "kitten"));
    EXPECT_EQ(word_find_by_name("cat"), nullptr); // the old name went with its last use
}

// The object holds only the word "car"; the search accepts a name whose word is in the same
// synonym group.
TEST_F(Objects, FoundThroughASynonymOfItsName) {
    Object* car = object_new();
    object_set_name(car, "car");
    Word* automobile = word_intern("automobile");
    word_join_synonyms(car->name, automobile);
    EXPECT_EQ(object_find_by_name("automobile"), car);
    EXPECT_EQ(object_find_by_name("bicycle"), nullptr);
}

// The deleted object stands between a parent and a child, so links in both directions have to go
// while the two neighbours stay.
TEST_F(Objects, DeleteTakesAttributesHierarchyLinksAndName) {
    Object* parent = object_new();
    Object* o = object_new();
    Object* child = object_new();
    object_set_name(o, "middle");
    object_add_parent(o, parent);
    object_add_parent(child, o);
    Attribute* a = attribute_new(o);
    attribute_set_name(a, "size");
    kb.current_object = o->number;
    object_delete(o);
    EXPECT_EQ(kb.current_object, 0);
    EXPECT_EQ(list_first(parent->children), nullptr);
    EXPECT_EQ(list_first(child->parents), nullptr);
    EXPECT_EQ(object_find_by_name("middle"), nullptr);
    EXPECT_EQ(word_find_by_name("size"), nullptr);
    // The child inherits from the deleted object, so zero means that no inherited copy is left
    // behind either.
    EXPECT_EQ(kb_count_attributes(), 0u);
    EXPECT_EQ(refs<Object>(kb.objects), (std::vector<Object*>{parent, child}));
}

class Attributes : public KbTest {
  protected:
    Object* dog = nullptr;
    void SetUp() override {
        KbTest::SetUp();
        dog = object_new();
        object_set_name(dog, "dog");
    }
};

// An attribute without a name is the object's general one, found by "(general)" or by an empty
// name. Numbers begin at 1, so 0 finds nothing.
TEST_F(Attributes, FoundByObjectAndNameAndGeneral) {
    Attribute* general = attribute_new(dog);
    Attribute* colour = attribute_new(dog);
    ASSERT_TRUE(attribute_set_name(colour, "colour"));
    EXPECT_EQ(attribute_find_in("dog", "Colour"), colour);
    EXPECT_EQ(attribute_find_in("dog", "(general)"), general);
    EXPECT_EQ(attribute_find_in("dog", ""), general);
    EXPECT_EQ(attribute_find_in("dog", "size"), nullptr);
    EXPECT_EQ(attribute_find_in("cat", "colour"), nullptr);
    EXPECT_EQ(attribute_find(colour->number), colour);
    EXPECT_EQ(attribute_find(0), nullptr);
}

// Without a bar the search itself has to find where the object's name ends, which is hard when
// names hold blanks: "big dog bark" must split after "dog". An object alone means its general
// attribute. "dog|bark" finds nothing because bark belongs to the big dog.
TEST_F(Attributes, ReferencesByBarBlankOrObjectAlone) {
    Attribute* general = attribute_new(dog);
    Attribute* colour = attribute_new(dog);
    attribute_set_name(colour, "coat colour");
    Object* big = object_new();
    object_set_name(big, "big dog");
    Attribute* bark = attribute_new(big);
    attribute_set_name(bark, "bark");
    struct Case {
        const char* reference;
        Attribute* found;
    } cases[] = {
        {"dog|coat colour", colour},   {"dog coat colour", colour},
        {"dog | coat colour", colour}, {"dog", general},
        {"big dog|bark", bark},        {"big dog bark", bark},
        {"dog|bark", nullptr},         {"cat", nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(attribute_find_by_reference(c.reference), c.found) << c.reference;
}

// The line of descent is dog, puppy, pup, so the copy examined lies two levels below the original.
// The copy refuses a new name of its own; a rename of the original reaches it, and the word "age"
// goes once neither uses it.
TEST_F(Attributes, RenamingReachesEveryCopyAndWarnsOnADuplicate) {
    Object* puppy = object_new();
    Object* pup = object_new();
    object_add_parent(puppy, dog);
    object_add_parent(pup, puppy);
    Attribute* a = attribute_new(dog);
    ASSERT_TRUE(attribute_set_name(a, "age"));
    Attribute* copy = attribute_find_in("dog", "age") == a ? nullptr : a;
    EXPECT_EQ(copy, nullptr);
    ASSERT_EQ(list_count(pup->attributes_of, 0, 0), 1);
    Attribute* deep = static_cast<Attribute*>(node_data(list_first(pup->attributes_of)));
    EXPECT_EQ(attribute_name(deep), "age");
    EXPECT_FALSE(attribute_set_name(deep, "years")); // inherited
    EXPECT_TRUE(attribute_set_name(a, "years"));
    EXPECT_EQ(attribute_name(deep), "years");
    EXPECT_EQ(word_find_by_name("age"), nullptr);

    Attribute* b = attribute_new(dog);
    // A duplicate name only brings warning 433 and is still set. Since that is the sole dialog
    // recorded, the refused rename of the copy above asked nothing.
    EXPECT_TRUE(attribute_set_name(b, "YEARS"));
    ASSERT_EQ(DialogScript::asked, (std::vector<int>{433}));
}

// A refusal must leave nothing behind, not even the object. Question 307 stands for an attribute
// and 309 for an object.
TEST_F(Attributes, EnsureAsksBeforeCreatingAndHonoursARefusal) {
    DialogScript::answer = false;
    EXPECT_EQ(ensure_attribute("cat", "tail"), nullptr);
    EXPECT_EQ(object_find_by_name("cat"), nullptr);
    EXPECT_EQ(DialogScript::asked, (std::vector<int>{307}));
    DialogScript::answer = true;
    Attribute* tail = ensure_attribute("cat", "tail");
    ASSERT_TRUE(tail);
    EXPECT_EQ(attribute_find_in("cat", "tail"), tail);
    EXPECT_EQ(ensure_attribute("cat", "tail"), tail);
    // One refused and one accepted request make two questions. A single one covers both the object
    // and its attribute, and the repeated call finds the attribute and asks nothing.
    EXPECT_EQ(DialogScript::asked.size(), 2u);
    options.confirm_creation = 0;
    EXPECT_TRUE(ensure_attribute("cow", "(general)"));
    EXPECT_TRUE(ensure_object("horse"));
    EXPECT_EQ(DialogScript::asked.size(), 2u);
    options.confirm_creation = 1;
    DialogScript::answer = false;
    EXPECT_EQ(ensure_object("pig"), nullptr);
    EXPECT_EQ(DialogScript::asked.back(), 309);
    // The answer is still no, but an existing object is returned without asking.
    EXPECT_EQ(ensure_object("horse"), object_find_by_name("horse"));
}

// Three words meet three fates when a is deleted: brown has no other holder and goes, black is
// still a value of b, and spot is the name of an object.
TEST_F(Attributes, DeletingTheLastHolderOfAValueWordDeletesTheWord) {
    Attribute* a = attribute_new(dog);
    Attribute* b = attribute_new(dog);
    Word* brown = word_intern("brown");
    Word* black = word_intern("black");
    Word* named = word_intern("spot");
    Value v1{6, brown, 1}, v2{6, black, 1}, v3{6, named, 1};
    add_value(a, &v1, 1);
    add_value(a, &v2, 1);
    add_value(b, &v2, 1);
    add_value(a, &v3, 1);
    Object* spot = object_new();
    object_set_name(spot, "spot");
    attribute_delete(a);
    EXPECT_EQ(word_find_by_name("brown"), nullptr);
    EXPECT_EQ(word_find_by_name("black"), black); // b still holds it
    EXPECT_EQ(word_find_by_name("spot"), named);  // it names an object
    EXPECT_FALSE(is_changed(a));
}

// A word waiting for its first use (as the words of a text being parsed
// wait) outlives an object made with it and taken back when its attribute
// could not be named: a term of the text may still name that word.
TEST_F(Attributes, AMakeThatFailsLeavesTheWordsItWasGivenAlone) {
    Word* w = word_intern("hollow");
    ASSERT_NE(w, nullptr);
    // The name holds the field separator, so naming the attribute fails after the object has
    // already been made and named with the waiting word.
    EXPECT_EQ(attribute_make("hollow", "not\r\nstorable"), nullptr);
    EXPECT_EQ(object_find_by_name("hollow"), nullptr) << "the object made is taken back";
    EXPECT_EQ(word_find_by_name("hollow"), w) << "the word is still there";
    EXPECT_TRUE(word_in_use(w)) << "waiting for a use, as before";
    discard_pending_words();
    EXPECT_EQ(word_find_by_name("hollow"), nullptr) << "and goes when nothing used it";
}
