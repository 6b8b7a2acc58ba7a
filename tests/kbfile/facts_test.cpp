/*
 * Checks how facts, the values held by attributes, travel through a fact file: saved from one
 * knowledge base, matched by object and attribute name in another, and refused, skipped, repaired
 * or stopped when something is wrong. The tests work on the global kb, so each builds the base it
 * needs first and rebuilds it before reading into a different one. The scripted dialogs supply the
 * answers and record the warnings that the tests then look up. Byte strings written by hand stand
 * in for files that facts_save would not make.
 */
#include <gtest/gtest.h>

#include "kb_test_support.h"
#include "kbfile/facts.h"
#include "kbfile/kb_file.h"
#include "model/attributes.h"
#include "model/inherit.h"
#include "model/kb.h"
#include "model/objects.h"
#include "model/values.h"
#include "model/words.h"

namespace {

// Counts from one, starting at the head of the list. Callers assert the list's length first where
// a missing node would spoil the checks.
const Value* value_at(const Attribute* a, int n) {
    return static_cast<const Value*>(node_data(list_find_nth(a->values, 0, 0, n)));
}

// Another knowledge base with the same names and different numbers.
void build_other_kb() {
    fresh_kb();
    // The padding words are made before any name, so the words "dog", "legs" and "size" get later
    // numbers than they would in an empty base.
    for (int i = 0; i < 5; ++i)
        word_intern("padding " + std::to_string(i));
    Object* dog = object_new();
    object_set_name(dog, "dog");
    Attribute* weight = attribute_new(dog);
    attribute_set_name(weight, "weight");
    Attribute* legs = attribute_new(dog);
    attribute_set_name(legs, "legs");
    attribute_new(dog); // unnamed
    Attribute* size = attribute_new(dog);
    attribute_set_name(size, "size");
}

// Every test starts with new scripted dialogs and its own directory, so warnings and files of one
// test can't satisfy another. The names of files are appended straight to dir.
class Facts : public ::testing::Test {
  protected:
    void SetUp() override {
        script_dialogs();
        dir = temp_dir();
    }
    std::string dir;
};

TEST_F(Facts, SavedFromOneKnowledgeBaseLoadIntoAnotherByName) {
    build_rich_kb();
    Value general{REL_IS, word_intern("brown"), 0.7};
    // An empty name finds the unnamed attribute; after loading, the same attribute is asked for as
    // "(general)".
    add_value(attribute_find_in("dog", ""), &general, 1.0);
    ASSERT_TRUE(facts_save(dir + "a.fct"));
    EXPECT_FALSE(kb.facts_modified);
    const std::string saved = file_bytes(dir + "a.fct");
    // An unnamed attribute written with an empty name would show as 502, a separator, an empty
    // field and a separator; the tag has to be left out instead.
    EXPECT_EQ(saved.find("\r\n502\r\n\r\n"), std::string::npos); // the unnamed attribute has no 502

    build_other_kb();
    ASSERT_TRUE(facts_load(dir + "a.fct"));
    EXPECT_EQ(kb.current_fact_path, dir + "a.fct");
    // Loading changes the facts of this base, so they count as unsaved even though they came from
    // a file.
    EXPECT_TRUE(kb.facts_modified);
    Attribute* legs = attribute_find_in("dog", "legs");
    ASSERT_EQ(list_count(legs->values, 0, 0), 2);
    // Each value read goes to the head, so the order turns round.
    EXPECT_EQ(word_text(value_at(legs, 1)->word), "4");
    EXPECT_EQ(word_text(value_at(legs, 2)->word), "6");
    EXPECT_EQ(value_at(legs, 2)->relation, REL_GT);
    EXPECT_DOUBLE_EQ(value_at(legs, 2)->certainty, 0.5);
    EXPECT_EQ(word_text(value_at(attribute_find_in("dog", "(general)"), 1)->word), "brown");
    EXPECT_TRUE(word_find_by_name("big")); // the value word was made

    // Reading again combines the certainties of equal values.
    ASSERT_TRUE(facts_load(dir + "a.fct"));
    // Still two: an equal value read a second time is merged into the one held, not added beside
    // it.
    EXPECT_EQ(list_count(legs->values, 0, 0), 2);
}

TEST_F(Facts, FactsForMissingAttributesAreSkippedAndReported) {
    build_rich_kb();
    ASSERT_TRUE(facts_save(dir + "a.fct"));
    // The new base has only dog's "size", so of the three facts saved the one for "size" finds its
    // place and the two for "legs" don't.
    fresh_kb();
    Object* dog = object_new();
    object_set_name(dog, "dog");
    Attribute* size = attribute_new(dog);
    attribute_set_name(size, "size");
    FactsLoadResult result;
    // False means that some facts were left out, not that nothing was read: the value for "size"
    // is stored all the same.
    EXPECT_FALSE(facts_load(dir + "a.fct", &result));
    EXPECT_TRUE(warned(409));
    EXPECT_EQ(result.found, 1);
    EXPECT_EQ(result.missing, 2);
    EXPECT_EQ(list_count(size->values, 0, 0), 1);
    EXPECT_FALSE(word_find_by_name("6")); // no word is left behind for a skipped fact
}

TEST_F(Facts, FilesThatAreNotFactFilesAreRefused) {
    const struct {
        const char* bytes;
    } cases[] = {
        {"2001\nCorvane Thessalmount knowledge base file\n"},
        {"2001 Corvane Thessalmount fact file 500  500  "}, // a blank separator
        {""},
    };
    for (const auto& c : cases) {
        fresh_kb();
        write_bytes(dir + "x.fct", c.bytes);
        // New dialogs in each round, so a warning 421 from the case before can't pass for this
        // one's.
        script_dialogs();
        FactsLoadResult result;
        EXPECT_FALSE(facts_load(dir + "x.fct", &result));
        // A file that could be read but has the wrong form, even an empty one, counts as opened.
        // That tells it from a missing file, for which opened stays false.
        EXPECT_TRUE(result.opened);
        EXPECT_TRUE(warned(421)) << c.bytes;
        EXPECT_TRUE(kb.current_fact_path.empty());
    }
    FactsLoadResult result;
    EXPECT_FALSE(facts_load(dir + "missing.fct", &result));
    EXPECT_FALSE(result.opened);
}

TEST_F(Facts, OmittedFieldsTakeDefaultsAndTheSeparatorIsTheFilesOwn) {
    build_other_kb();
    // The first record leaves out the relation (503) and the certainty (505). The second gives
    // both with senseless values, and 505 ahead of 504, so the order of fields within a record
    // must not matter. The unknown tag 999 at the end is passed over.
    write_bytes(dir + "x.fct", "2001\ncorvane thessalmount FACT FILE\n"
                               "500\n\n501\ndog\n502\nsize\n504\nhuge\n500\n\n"
                               "500\n\n501\ndog\n502\nsize\n503\n99\n505\nbad\n504\nsmall\n500\n\n"
                               "999\nignored\n");
    ASSERT_TRUE(facts_load(dir + "x.fct"));
    Attribute* size = attribute_find_in("dog", "size");
    ASSERT_EQ(list_count(size->values, 0, 0), 2);
    // "huge" is read first and then pushed back by "small", so it is value 2 and shows the
    // defaults for omitted fields; value 1 shows those for senseless ones.
    EXPECT_EQ(value_at(size, 2)->relation, REL_IS);
    EXPECT_DOUBLE_EQ(value_at(size, 2)->certainty, 1.0);
    EXPECT_EQ(value_at(size, 1)->relation, REL_IS);
    EXPECT_DOUBLE_EQ(value_at(size, 1)->certainty, 1.0);
    EXPECT_EQ(kb.field_separator, "\n");
    EXPECT_TRUE(warned(2073)); // the relation 99 and the certainty "bad"
}

// A certainty outside 0 to 1, or not finite, is read as 1.0 and reported;
// whatever was read saves as a file that reads back without a repair.
TEST_F(Facts, CertaintiesOutsideZeroToOneTakeTheirDefault) {
    // "1.000001" and "-0.01" lie just outside the range. "nan" compares false with both bounds, so
    // a test for below 0 or above 1 alone would let it through.
    for (const char* text : {"1e308", "2", "-5", "nan", "inf", "-0.01", "1.000001"}) {
        SCOPED_TRACE(text);
        build_other_kb();
        script_dialogs();
        FactsLoadResult result;
        write_bytes(dir + "c.fct", std::string("2001\nCorvane Thessalmount fact file\n") +
                                       "500\n\n501\ndog\n502\nsize\n504\nbig\n505\n" + text +
                                       "\n503\n6\n500\n\n");
        EXPECT_TRUE(facts_load(dir + "c.fct", &result));
        // Exactly one repair: the certainty. The relation 6 that follows it is accepted as it
        // stands.
        EXPECT_EQ(result.repaired, 1);
        EXPECT_TRUE(warned(2073));
        const Attribute* size = attribute_find_in("dog", "size");
        ASSERT_EQ(list_count(size->values, 0, 0), 1);
        EXPECT_DOUBLE_EQ(value_at(size, 1)->certainty, 1.0);
        ASSERT_TRUE(facts_save(dir + "again.fct"));
        // The base is built afresh so that the value isn't combined with the one already held.
        build_other_kb();
        EXPECT_TRUE(facts_load(dir + "again.fct", &result));
        // result still holds 1 from the first load, so a zero here also shows that loading starts
        // the count again.
        EXPECT_EQ(result.repaired, 0);
    }
}

// Reading facts finds attributes through an index of each object's names;
// it must answer exactly as the lookup by name does: synonyms of the
// attribute's or the object's name, the first of two attributes of one name,
// the unnamed attribute, and nothing for a name the object lacks.
TEST_F(Facts, FactsFindTheAttributeTheLookupByNameFinds) {
    build_other_kb();
    Object* dog = object_find_by_name("dog");
    // The second "size" comes later in the object's list; it must never receive a fact, as the
    // check at the end of the test confirms.
    Attribute* second_size = attribute_new(dog);
    attribute_set_name(second_size, "size");
    word_join_synonyms(word_intern("weight"), word_intern("mass"));
    word_join_synonyms(word_intern("dog"), word_intern("hound"));
    const struct {
        const char* object;
        const char* attribute;
    } cases[] = {
        {"dog", "weight"}, {"dog", "mass"},        {"hound", "MASS"}, {"dog", "size"},
        {"dog", ""},       {"hound", "(general)"}, {"dog", "tail"},   {"cat", "size"},
    };
    // Each case writes a value word made from its own names, such as "v hound MASS", so the
    // attribute that received it can be told afterwards.
    std::string bytes = "2001\nCorvane Thessalmount fact file\n";
    for (const auto& c : cases)
        bytes += std::string("500\n\n501\n") + c.object + "\n502\n" + c.attribute + "\n504\nv " +
                 c.object + " " + c.attribute + "\n500\n\n";
    FactsLoadResult result = facts_load_bytes(bytes, nullptr);
    // The first six cases find an attribute; "tail" is no attribute of dog, and there is no object
    // "cat".
    EXPECT_EQ(result.found, 6);
    EXPECT_EQ(result.missing, 2);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.object) + "|" + c.attribute);
        const Word* value = word_find_by_name(std::string("v ") + c.object + " " + c.attribute);
        const Attribute* expected = attribute_find_in(c.object, c.attribute);
        // The value word must exist exactly when the lookup by name finds an attribute, since a
        // skipped fact leaves no word behind.
        ASSERT_EQ(value != nullptr, expected != nullptr);
        if (!expected) continue;
        bool held = false;
        // The whole list is searched because several cases land on one attribute: "weight" takes
        // three values.
        for (const ListNode* n = list_first(expected->values); n; n = node_next(n))
            held |= static_cast<const Value*>(node_data(n))->word == value;
        EXPECT_TRUE(held);
    }
    EXPECT_FALSE(list_first(second_size->values));
}

TEST_F(Facts, StoppedReadingKeepsWhatWasReadAndStoppedSavingKeepsTheOldFile) {
    build_rich_kb();
    ASSERT_TRUE(facts_save(dir + "a.fct"));
    const std::string before = file_bytes(dir + "a.fct");
    build_other_kb();
    ScriptedDialogs& s = script_dialogs();
    // The count is of checks still answered "go on"; at zero the first check already stops the
    // reading.
    s.keep_going_calls_left = 0; // Esc after the first pair
    FactsLoadResult result;
    facts_load(dir + "a.fct", &result);
    EXPECT_TRUE(result.stopped);
    EXPECT_TRUE(warned(432));
    EXPECT_EQ(result.found, 1);

    build_other_kb();
    // Setting up the dialogs again clears the stop and the warning left by the reading.
    ScriptedDialogs& t = script_dialogs();
    t.keep_going_calls_left = 0;
    t.answers[306] = true;
    // The base needs a fact of its own, so that there is something to write and the facts count as
    // modified before the save is stopped.
    Value v{REL_IS, word_intern("x"), 1.0};
    add_value(attribute_find_in("dog", "size"), &v, 1.0);
    EXPECT_FALSE(facts_save(dir + "a.fct"));
    EXPECT_EQ(file_bytes(dir + "a.fct"), before);
    // A stopped save must not clear the flag, or the unsaved facts could be lost without an offer
    // to save them.
    EXPECT_TRUE(kb.facts_modified);
}

} // namespace
