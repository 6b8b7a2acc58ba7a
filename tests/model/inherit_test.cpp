/*
 * Checks how attributes pass from parent objects to their children. The tests link objects with
 * object_add_parent, let propagate create, adopt or drop the copies, and then read the result
 * through lookups by name, the inherited_from links and the property getters. Each copy links to
 * the attribute one level up, so a chain leads from the lowest copy to the origin, and flags,
 * texts and combining modes are looked up along it. Attributes created or renamed above existing
 * links spread without another call to propagate.
 */
#include <vector>

#include "kb_fixture.h"
#include "model/attributes.h"
#include "model/expression.h"
#include "model/inherit.h"
#include "model/objects.h"
#include "model/rules.h"
#include "model/uses.h"
#include "model/values.h"
#include "model/words.h"

namespace {

Object* named_object(const char* name) {
    Object* o = object_new();
    object_set_name(o, name);
    return o;
}

Attribute* named_attribute(Object* o, const char* name) {
    Attribute* a = attribute_new(o);
    attribute_set_name(a, name);
    return a;
}

} // namespace

class Inheritance : public KbTest {};

TEST_F(Inheritance, GrandchildInheritsThroughTheParentsCopy) {
    Object* animal = named_object("animal");
    Object* dog = named_object("dog");
    Object* puppy = named_object("puppy");
    Attribute* legs = named_attribute(animal, "legs");
    object_add_parent(dog, animal);
    // dog receives its copy of legs first; when puppy joins, its copy then links to the one in dog
    // and not straight to legs in animal.
    propagate(dog);
    object_add_parent(puppy, dog);
    propagate(puppy);
    Attribute* in_dog = attribute_find_in("dog", "legs");
    Attribute* in_puppy = attribute_find_in("puppy", "legs");
    ASSERT_TRUE(in_dog && in_puppy);
    EXPECT_EQ(in_dog->inherited_from, legs);
    EXPECT_EQ(in_puppy->inherited_from, in_dog);
    // The possible origin comes first: the walk goes from in_puppy over in_dog to legs, and the
    // swapped call has to fail.
    EXPECT_TRUE(in_chain(legs, in_puppy));
    EXPECT_FALSE(in_chain(in_puppy, legs));
    EXPECT_TRUE(is_ancestor(animal, puppy));
    EXPECT_FALSE(is_ancestor(puppy, animal));
    // A new attribute of the top reaches the bottom at once.
    named_attribute(animal, "fur");
    EXPECT_TRUE(attribute_find_in("puppy", "fur"));
}

TEST_F(Inheritance, LocalAttributeOfTheSameNameBecomesTheCopy) {
    Object* animal = named_object("animal");
    Object* dog = named_object("dog");
    Attribute* legs = named_attribute(animal, "legs");
    // This attribute exists before the link does, so propagate has to adopt it; the count of 1
    // shows that no second legs was added beside it.
    Attribute* own = named_attribute(dog, "legs");
    object_add_parent(dog, animal);
    propagate(dog);
    EXPECT_EQ(own->inherited_from, legs);
    EXPECT_EQ(list_count(dog->attributes_of, 0, 0), 1);
}

TEST_F(Inheritance, LosingTheParentDropsUnusedCopiesAndKeepsUsedOnes) {
    Object* animal = named_object("animal");
    Object* dog = named_object("dog");
    named_attribute(animal, "legs");
    named_attribute(animal, "fur");
    named_attribute(animal, "age");
    object_add_parent(dog, animal);
    // dog now has three copies that will fare differently: legs stays untouched, fur gets a value
    // and age gets a flag of its own.
    propagate(dog);
    Attribute* fur = attribute_find_in("dog", "fur");
    Attribute* age = attribute_find_in("dog", "age");
    Word* thick = word_intern("thick");
    Value v{6, thick, 1};
    add_value(fur, &v, 1);
    property_set_flag(age, PROP_KEEP_VALUES, true, true);
    // A null parent takes dog out from under animal. The propagate that follows drops legs, which
    // nothing uses, and turns fur and age into local attributes with no inherited_from link, so
    // the value and the flag are not lost.
    object_add_parent(dog, nullptr);
    propagate(dog);
    EXPECT_EQ(attribute_find_in("dog", "legs"), nullptr);
    EXPECT_EQ(attribute_find_in("dog", "fur"), fur);
    EXPECT_EQ(fur->inherited_from, nullptr);
    EXPECT_EQ(age->inherited_from, nullptr);
}

TEST_F(Inheritance, ParentLinksThatWouldCloseALoopAreRefused) {
    Object* a = named_object("a");
    Object* b = named_object("b");
    Object* c = named_object("c");
    EXPECT_TRUE(object_add_parent(b, a));
    EXPECT_TRUE(object_add_parent(c, b));
    // With b under a and c under b, putting a under c would close the ring a, c, b, a. An object
    // as its own parent is the shortest such ring.
    EXPECT_FALSE(object_add_parent(a, c));
    EXPECT_FALSE(object_add_parent(a, a));
    EXPECT_TRUE(object_add_parent(c, b)); // once only
    // Repeating a link counts as success but adds nothing: both directions, parents of c and
    // children of b, still hold one entry.
    EXPECT_EQ(list_count(c->parents, 0, 0), 1);
    EXPECT_EQ(list_count(b->children, 0, 0), 1);
}

TEST_F(Inheritance, DeletingAnOriginDeletesFreeCopiesAndLocalisesUsedOnes) {
    Object* top = named_object("top");
    Object* mid = named_object("mid");
    Object* low = named_object("low");
    object_add_parent(mid, top);
    object_add_parent(low, mid);
    propagate(mid);
    // size is created after the links, so it must reach low through mid by itself; the assertion
    // on in_low depends on that.
    Attribute* size = named_attribute(top, "size");
    Attribute* in_low = attribute_find_in("low", "size");
    ASSERT_TRUE(in_low);
    Rule* r = rule_new();
    Clause c{0, 6, in_low, nullptr, nullptr, 0.2};
    // The premise makes the copy in low a used one, while the copy in mid has no user.
    rule_add_clause(r, CLAUSES_PREMISES, &c);
    attribute_delete(size);
    // Deleting the origin removes the free copy in the middle, yet the used one below it survives
    // with its link cleared. It keeps the name too, so the word size must stay alive although the
    // origin has let go of it.
    EXPECT_EQ(attribute_find_in("mid", "size"), nullptr);
    EXPECT_EQ(attribute_find_in("low", "size"), in_low);
    EXPECT_EQ(in_low->inherited_from, nullptr);
    EXPECT_EQ(word_find_by_name("size"), in_low->name);
}

TEST_F(Inheritance, PropertiesComeFromTheChainOrTheOptions) {
    Object* top = named_object("top");
    Object* low = named_object("low");
    object_add_parent(low, top);
    Attribute* origin = named_attribute(top, "colour");
    propagate(low);
    Attribute* copy = attribute_find_in("low", "colour");
    // Nothing in the chain sets the shortcut yet, so the answer follows the option, first off and
    // then on.
    EXPECT_FALSE(property_flag(copy, PROP_PREMISE_SHORTCUT));
    options.default_premise_shortcut = 1;
    EXPECT_TRUE(property_flag(copy, PROP_PREMISE_SHORTCUT));
    EXPECT_TRUE(property_flag(copy, PROP_OFFER_CHOICES));
    EXPECT_EQ(property_combining(copy, PROP_COMBINING_C), COMBINE_CUMULATIVE);
    // The third argument says that the property is set, the fourth gives its value. A flag set to
    // false at the origin therefore differs from an unset one: it overrides the option, which is
    // still on.
    property_set_flag(origin, PROP_PREMISE_SHORTCUT, true, false);
    EXPECT_FALSE(property_flag(copy, PROP_PREMISE_SHORTCUT));
    EXPECT_TRUE(property_get_inherited(copy, PROP_PREMISE_SHORTCUT).held);
    // property_get_inherited looks only above the attribute it is given, so the origin's own
    // setting does not count as held.
    EXPECT_FALSE(property_get_inherited(origin, PROP_PREMISE_SHORTCUT).held);
    EXPECT_TRUE(property_set_combining(origin, PROP_COMBINING_A, true, COMBINE_LATEST));
    // COMBINE_INHERITED is refused as a value to set, and the COMBINE_LATEST stored just before
    // stays in force.
    EXPECT_FALSE(property_set_combining(origin, PROP_COMBINING_A, true, COMBINE_INHERITED));
    EXPECT_EQ(property_combining(copy, PROP_COMBINING_A), COMBINE_LATEST);
    ASSERT_TRUE(property_set_text(origin, PROP_QUESTION_TEXT, true, "What colour?"));
    EXPECT_EQ(property_text(copy, PROP_QUESTION_TEXT), "What colour?");
    // An empty text that is set hides the origin's question; it does not fall through to it as an
    // unset one would.
    ASSERT_TRUE(property_set_text(copy, PROP_QUESTION_TEXT, true, ""));
    EXPECT_EQ(property_text(copy, PROP_QUESTION_TEXT), "");
    // Unsetting the text gives up the last use of its word, so the word goes as well.
    ASSERT_TRUE(property_set_text(origin, PROP_QUESTION_TEXT, false, nullptr));
    EXPECT_EQ(word_find_by_name("What colour?"), nullptr);
}

TEST_F(Inheritance, HierarchiesTensOfThousandsDeepAreWalkedWithoutRecursion) {
    constexpr int DEPTH = 30000;
    std::vector<Object*> chain{object_new()};
    Attribute* top = attribute_new(chain[0]);
    attribute_set_name(top, "depth");
    // Propagation is off while the chain is built, so one propagate call from the top has to carry
    // the attribute down through all 30,000 objects.
    kb.propagation_enabled = false;
    for (int i = 1; i < DEPTH; ++i) {
        chain.push_back(object_new());
        ASSERT_TRUE(object_add_parent(chain[i], chain[i - 1]));
    }
    kb.propagation_enabled = true;
    propagate(chain[0]);
    Attribute* bottom = static_cast<Attribute*>(node_data(list_first(chain.back()->attributes_of)));
    ASSERT_TRUE(bottom);
    EXPECT_TRUE(in_chain(top, bottom));
    EXPECT_TRUE(is_ancestor(chain[0], chain.back()));
    // The bottom has no setting of its own, so reading the flag there walks up the whole chain.
    // The rename, the value lookup and the deletion below cover the same distance.
    property_set_flag(top, PROP_SINGLE_VALUED, true, true);
    EXPECT_TRUE(property_flag(bottom, PROP_SINGLE_VALUED));
    ASSERT_TRUE(attribute_set_name(top, "renamed"));
    EXPECT_EQ(attribute_name(bottom), "renamed");
    Value v{6, word_intern("deep"), 1};
    add_value(top, &v, 1);
    EXPECT_TRUE(inherit_values(bottom));
    // Values go first so that no copy counts as used; the deletion can then take the whole chain
    // and leave a count of 0.
    clear_values(bottom);
    clear_values(top);
    attribute_delete(top);
    EXPECT_EQ(kb_count_attributes(), 0u);
}

// Replacing a text or an expression by one that shares its word never lets
// the word go in between.
TEST_F(Inheritance, ReplacingByTheSameWordsKeepsThem) {
    Object* o = named_object("o");
    Attribute* a = named_attribute(o, "a");
    ASSERT_TRUE(property_set_text(a, PROP_INFO_TEXT, true, "help"));
    Word* help = attribute_info_text(a);
    // HELP and help are the same word when letter case is ignored, so the property ends on the
    // record it started with, in its first spelling. Releasing the old text before taking the new
    // one would delete that record, as this property is its only user.
    ASSERT_TRUE(property_set_text(a, PROP_INFO_TEXT, true, "HELP"));
    EXPECT_EQ(attribute_info_text(a), help);
    EXPECT_EQ(word_text(attribute_info_text(a)), "help");
    Word* w = word_intern("w");
    List* first = list_create();
    expression_append_term(first, expr_term_new(TERM_LITERAL, w, 0, -1));
    property_set_expression(a, PROP_FORMULA, true, first);
    List* second = list_create();
    expression_append_term(second, expr_term_new(TERM_LITERAL, w, 0, -1));
    property_set_expression(a, PROP_FORMULA, true, second);
    EXPECT_EQ(word_find_by_name("w"), w);
    // The second expression replaced the first, and the word lists its user once, not once for
    // each expression.
    EXPECT_EQ(refs<Attribute>(word_list(w, TAG_WORD_EXPRESSION_USERS)),
              (std::vector<Attribute*>{a}));
    property_set_expression(a, PROP_FORMULA, false, nullptr);
    EXPECT_EQ(word_find_by_name("w"), nullptr);
    EXPECT_EQ(a->property_set & PROP_FORMULA, 0);
}
