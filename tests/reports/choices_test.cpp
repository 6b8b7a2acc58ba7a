/*
 * Checks which values choice_values gathers for an attribute, and in what order. A test fills a
 * fresh knowledge base through the small builders of the fixture class, calls shown() and compares
 * its texts with a literal list. The sources are the premises of rules, the values behind a
 * <object|attribute> reference, the object names behind ObjectName(...), and the premises on the
 * attribute a copy was made from. The order of the expected texts counts as much as their content.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expr/keywords.h"
#include "fixture.h"
#include "model/attributes.h"
#include "model/inherit.h"
#include "model/objects.h"
#include "model/rules.h"
#include "model/values.h"
#include "model/words.h"
#include "reports/choices.h"

namespace {

class Choices : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { reports_setup(); }
    void SetUp() override { fresh_kb(""); }

    Object* object(const char* name, Object* parent = nullptr) {
        Object* o = object_new();
        object_set_name(o, name);
        // The link alone is not enough: propagate hands the child its copies of the parent's
        // attributes, which the tests then fetch with attribute_named. That is why they give a
        // parent its attributes before they create its children.
        if (parent) {
            object_add_parent(o, parent);
            propagate(o);
        }
        return o;
    }
    Attribute* attribute(Object* o, const char* name) {
        Attribute* a = attribute_new(o);
        attribute_set_name(a, name);
        return a;
    }
    Rule* rule_testing(const Clause& premise) {
        Rule* r = rule_new();
        rule_add_clause(r, CLAUSES_PREMISES, &premise);
        return r;
    }
    static void give(Attribute* a, const char* word, uint16_t relation = REL_IS) {
        const Value v{relation, word_intern(word), 1.0};
        add_value(a, &v, 1.0);
    }
    // The choices as "relation word" texts.
    static std::vector<std::string> shown(const Attribute* a, bool all = false) {
        std::vector<ChoiceValue> list;
        std::vector<Word*> made;
        // Words created for the list come back in made. They may be released only after the loop
        // below has copied their texts, since the list refers to words by pointer.
        choice_values(&list, a, all, &made);
        std::vector<std::string> out;
        for (const ChoiceValue& c : list)
            out.push_back(std::string(keyword_name(Relations, c.relation)) + " " + word_text(c.word));
        release_choice_words(&made);
        return out;
    }
    using Texts = std::vector<std::string>;
};

TEST_F(Choices, ActiveRulesGiveEachPairOnceInOrderOfDiscovery) {
    Object* car = object("car");
    Attribute* color = attribute(car, "color");
    rule_testing(clause_on(color, REL_EQ, "red", 1.0));
    rule_testing(clause_on(color, REL_IS, "blue", 1.0));
    // Repeats the pair "= red" with certainty 0.5 in place of 1.0; the certainty is not part of
    // the comparison, so the list still holds it once.
    rule_testing(clause_on(color, REL_EQ, "red", 0.5));
    // Only the active flag keeps green out of the expected list.
    rule_set_active(rule_testing(clause_on(color, REL_IS, "green", 1.0)), 0);
    Clause with_word = clause_on(color, REL_IS_NOT, "", 1.0);
    // The value is set as a word in value_word, so this premise shows that the gathering reads
    // that field too.
    with_word.value_word = word_intern("black");
    rule_testing(with_word);
    EXPECT_EQ(shown(color), (Texts{"= red", "is blue", "is not black"}));
}

TEST_F(Choices, OfferChoicesOffGathersOnlyWhenAllAreAsked) {
    Object* car = object("car");
    Attribute* color = attribute(car, "color");
    rule_testing(clause_on(color, REL_IS, "red", 1.0));
    // With the flag off the plain call gives an empty list although a premise tests red; all =
    // true looks past the flag.
    property_set_flag(color, PROP_OFFER_CHOICES, true, false);
    EXPECT_EQ(shown(color), Texts{});
    EXPECT_EQ(shown(color, true), Texts{"is red"});
}

TEST_F(Choices, ReferenceGivesNearestValuesThenThoseOfCopiesBelow) {
    Object* paint = object("paint");
    Attribute* shade = attribute(paint, "shade");
    Object* gloss = object("gloss", paint);
    Object* matt = object("matt", paint);
    Object* satin = object("satin", gloss);
    give(shade, "white");
    give(attribute_named(gloss, "shade"), "ivory");
    give(attribute_named(satin, "shade"), "cream", REL_EQ);
    // The same pair as paint's own, so "is white" appears once among the expected texts.
    give(attribute_named(matt, "shade"), "white");
    Object* wall = object("wall");
    Attribute* finish = attribute(wall, "finish");
    rule_testing(clause_on(finish, REL_IS, "<paint|shade>", 1.0));
    EXPECT_EQ(shown(finish), (Texts{"is white", "is ivory", "= cream"}));

    // A copy without values of its own takes the nearest ones up its chain.
    Object* door = object("door");
    Attribute* trim = attribute(door, "trim");
    rule_testing(clause_on(trim, REL_IS, "<matt|shade>", 1.0));
    clear_values(attribute_named(matt, "shade"));
    // matt is empty now, so its parent paint supplies white. The ivory of gloss stays out, because
    // gloss is a sibling and not above matt.
    EXPECT_EQ(shown(trim), (Texts{"is white"}));
}

TEST_F(Choices, ObjectNameGivesTheLeavesBelowTheObject) {
    Object* vehicle = object("vehicle");
    Attribute* wheels = attribute(vehicle, "wheels");
    Object* car = object("car", vehicle);
    object("bike", vehicle);
    object("van", car);
    object("coupe", car);
    Object* garage = object("garage");
    Attribute* holds = attribute(garage, "holds");
    rule_testing(clause_on(holds, REL_IS, "ObjectName(<vehicle|wheels>)", 1.0));
    (void)wheels;
    // car is missing because it has children itself. Its leaves van and coupe take its place ahead
    // of bike, so the walk goes down one branch before it turns to the next.
    EXPECT_EQ(shown(holds), (Texts{"is van", "is coupe", "is bike"}));
}

TEST_F(Choices, PremisesOnTheOriginCountForItsCopies) {
    Object* animal = object("animal");
    Attribute* sound = attribute(animal, "sound");
    rule_testing(clause_on(sound, REL_IS, "bark", 1.0));
    Object* dog = object("dog", animal);
    Attribute* dog_sound = attribute_named(dog, "sound");
    rule_testing(clause_on(dog_sound, REL_IS, "woof", 1.0));
    // The copy's own premise comes first, then the one on the attribute it came from.
    EXPECT_EQ(shown(dog_sound), (Texts{"is woof", "is bark"}));
    // The origin does not look down at its copies' premises.
    EXPECT_EQ(shown(sound), (Texts{"is bark"}));
}

} // namespace
