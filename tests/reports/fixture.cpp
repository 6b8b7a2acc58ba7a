/*
 * Gives the report tests their common ground. A global test environment selects the message
 * catalogue and creates the scratch directory before the first test runs, and removes the
 * directory after the last. fresh_kb resets the model, and build_zoo then fills it with linked
 * objects, rules, goals and one value. The listing tests compare the result with stored texts and
 * the status test with literal counts, so a change to the zoo has to be carried over to them.
 */
#include "fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/line_file.h"
#include "core/msg.h"
#include "core/search_path.h"
#include "expr/parser.h"
#include "model/attributes.h"
#include "model/goals.h"
#include "model/inherit.h"
#include "model/kb.h"
#include "model/objects.h"
#include "model/rules.h"
#include "model/values.h"
#include "model/words.h"
#include "platform/paths.h"

namespace {

// One scratch directory for the whole test program, removed at its end.
class ScratchEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        msg_path = WYNDRELL_BUILD_DIR "/wyndrell.msg";
        // Follows the change of msg_path, so that messages cached under another path are not used.
        msg_cache_reset();
        ASSERT_TRUE(scratch_dir_create());
    }
    void TearDown() override { scratch_dir_remove(); }
};

// The initialiser registers the environment before main runs, which is early enough for
// RUN_ALL_TESTS. GoogleTest takes ownership of the object, so nothing here deletes it.
[[maybe_unused]] ::testing::Environment* const scratch_environment =
    ::testing::AddGlobalTestEnvironment(new ScratchEnvironment);

} // namespace

void fresh_kb(const char* path) {
    // ASSERT_TRUE leaves only this function; a calling test goes on after a failure unless it
    // checks for one itself.
    ASSERT_TRUE(kb_new());
    // The path is just recorded, not opened, so tests can name a file that does not exist, such as
    // /kb/zoo.kb.
    current_kb_path = path;
}

Attribute* attribute_named(Object* object, const char* name) {
    // Walks the object's own list and returns the first match, or nullptr when no attribute has
    // the name.
    for (ListNode* n = list_first(object->attributes_of); n; n = n->next) {
        Attribute* a = static_cast<Attribute*>(n->data);
        if (attribute_name(a) == name) return a;
    }
    return nullptr;
}

namespace {

Object* named_object(const char* name) {
    Object* o = object_new();
    // EXPECT_TRUE and not ASSERT_TRUE, because the ASSERT macros return without a value and so
    // need a void function.
    EXPECT_TRUE(object_set_name(o, name));
    return o;
}

Attribute* new_attribute(Object* o, const char* name) {
    Attribute* a = attribute_new(o);
    // A null name leaves the attribute unnamed, as build_zoo wants for weather_general.
    if (name) {
        EXPECT_TRUE(attribute_set_name(a, name));
    }
    return a;
}

void add(Rule* rule, int which, const Clause& clause) {
    ASSERT_TRUE(rule_add_clause(rule, which, &clause));
}

} // namespace

void build_zoo(Zoo* z) {
    z->animal = named_object("animal");
    z->animal_color = new_attribute(z->animal, "color");
    z->animal_legs = new_attribute(z->animal, "legs");
    property_set_flag(z->animal_legs, PROP_NUMERIC_ONLY, true, true);
    List* formula = list_create();
    parse_expression(formula, "2+2");
    property_set_expression(z->animal_legs, PROP_FORMULA, true, formula);
    property_set_text(z->animal_legs, PROP_INFO_TEXT, true, "legs.txt");
    property_set_text(z->animal_legs, PROP_QUESTION_TEXT, true, "How many legs?");
    property_set_combining(z->animal_legs, PROP_COMBINING_B, true, COMBINE_PRODUCT);
    property_set_flag(z->animal_color, PROP_PREMISE_SHORTCUT, true, false);

    z->dog = named_object("dog");
    object_add_parent(z->dog, z->animal);
    // Comes after animal has both attributes, since dog_color and dog_legs are looked up among
    // dog's copies below. With two attributes each on animal, dog, cat and weather, the zoo holds
    // the 8 that the status test expects.
    propagate(z->dog);
    z->cat = named_object("cat");
    object_add_parent(z->cat, z->animal);
    propagate(z->cat);
    z->dog_color = attribute_named(z->dog, "color");
    z->dog_legs = attribute_named(z->dog, "legs");
    z->cat_color = attribute_named(z->cat, "color");
    // From here on the copies get settings of their own, so dog's attributes differ from those of
    // animal and cat.
    property_set_flag(z->dog_color, PROP_SINGLE_VALUED, true, false);
    property_set_combining(z->dog_color, PROP_COMBINING_A, true, COMBINE_LOWEST);
    property_set_flag(z->dog_legs, PROP_KEEP_VALUES, true, true);
    const Value brown{REL_IS, word_intern("brown"), 0.8};
    add_value(z->dog_color, &brown, 1.0);

    z->weather = named_object("weather");
    z->weather_general = new_attribute(z->weather, nullptr);
    property_set_flag(z->weather_general, PROP_OFFER_CHOICES, true, false);
    new_attribute(z->weather, "sky");

    z->r1 = rule_new();
    rule_set_name(z->r1, "colour test");
    add(z->r1, CLAUSES_PREMISES, clause_on(z->animal_color, REL_EQ, "red", 0.5));
    add(z->r1, CLAUSES_CONCLUSIONS, clause_on(z->animal_legs, REL_EQ, "4", 0.9));

    z->r2 = rule_new();
    // The inactive rule is also the one that fills all four clause lists used here: premises,
    // conclusions, and the B and C conclusions.
    rule_set_active(z->r2, 0);
    add(z->r2, CLAUSES_PREMISES, clause_on(z->dog_color, REL_IS, "blue", 1.0));
    add(z->r2, CLAUSES_PREMISES, clause_on(z->animal_legs, REL_GT, "3", 0.7, CONNECTIVE_OR));
    add(z->r2, CLAUSES_CONCLUSIONS, clause_on(z->animal_color, REL_IS, "brown", 0.6));
    add(z->r2, CLAUSES_CONCLUSIONS_B, clause_on(z->animal_color, REL_IS_NOT, "brown", 0.4));
    add(z->r2, CLAUSES_CONCLUSIONS_C, clause_on(z->animal_legs, REL_EQ, "2*(3+4)", 0.5));
    add(z->r2, CLAUSES_CONCLUSIONS_C, clause_on(z->animal_color, REL_IS, "red car", 0.25));

    z->r3 = rule_new();
    rule_set_priority(z->r3, 70);
    add(z->r3, CLAUSES_PREMISES,
        clause_on(z->animal_color, REL_IS, "ObjectName(<animal|legs>)", 1.0));
    add(z->r3, CLAUSES_CONCLUSIONS, clause_on(z->weather_general, REL_IS, "sunny", 1.0));

    Goal* g1 = goal_new();
    goal_set_attribute(g1, z->animal_legs);
    goal_set_priority(g1, 60);
    goal_set_setting_a(g1, 0);
    Goal* g2 = goal_new();
    goal_set_attribute(g2, z->dog_color);
    goal_set_priority(g2, 10);
    goal_set_setting_b(g2, 1);

    // Looks red up by name, so it has to follow the premise of r1 that brings the word in.
    word_join_synonyms(word_find_by_name("red"), word_intern("crimson"));
    discard_pending_words();
}

std::string shown_markers(const std::string& text) {
    std::string out;
    bool line_start = true;
    for (char c : text) {
        // Only a marker in the first position of a line turns into "@"; the same byte further
        // along is copied as it is. line_start begins as true so that the first line is covered
        // too.
        out += line_start && c == LINE_MARKER ? '@' : c;
        line_start = c == '\n';
    }
    return out;
}
