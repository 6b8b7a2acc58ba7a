/*
 * Checks the words that names and values are made of: how a text reads as a number, how words are
 * looked up, and when they live or die. A new word waits on the pending list until its first use;
 * after that it goes with its last use, unless a synonym keeps it. The number test needs no
 * knowledge base, while the rest run on the fresh one from KbTest, where numbering starts again at
 * 1.
 */
#include <cmath>
#include <string>

#include "kb_fixture.h"
#include "model/attributes.h"
#include "model/objects.h"
#include "model/uses.h"
#include "model/values.h"
#include "model/words.h"

// A leading minus is allowed but no plus, a point needs a digit on at least one side, and an
// exponent needs digits of its own. Blanks count only inside the text, so "  -7  " reads as -7 and
// "1 2" does not read. A blank text is the number 0, and one too large is still a number,
// infinity.
TEST(WordNumbers, TextsThatReadAsNumbers) {
    struct Case {
        const char* text;
        bool number;
        double value;
    } cases[] = {
        {"12.5e-3", true, 0.0125}, {"  -7  ", true, -7},      {"", true, 0},
        {"   ", true, 0},          {".5", true, 0.5},         {"5.", true, 5},
        {"1E+2", true, 100},       {"12.5.3", false, 0},      {"1e2e3", false, 0},
        {"12 a", false, 0},        {"-", false, 0},           {".", false, 0},
        {"e5", false, 0},          {"1e", false, 0},          {"+5", false, 0},
        {"1 2", false, 0},         {"1,5", false, 0},         {"0x10", false, 0},
        {"inf", false, 0},         {"1e999", true, HUGE_VAL},
    };
    for (const Case& c : cases) {
        // No case expects -1, so a reader that reported a number without storing it would be
        // caught.
        double v = -1;
        EXPECT_EQ(text_reads_as_number(c.text, &v), c.number) << '"' << c.text << '"';
        if (c.number) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
}

class Words : public KbTest {};

// The counter holds the last number given out, not the next. A group counts the word itself, so a
// lone word has size 1.
TEST_F(Words, NewWordsAreNumberedPendingAndAlone) {
    Word* a = word_new();
    Word* b = word_new();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->number, 1);
    EXPECT_EQ(b->number, 2);
    EXPECT_EQ(kb.word_counter, 2);
    EXPECT_TRUE(is_member(kb.pending_words, a));
    EXPECT_EQ(word_group_size(a), 1u);
    EXPECT_EQ(refs<Word>(kb.words), (std::vector<Word*>{a, b}));
    EXPECT_TRUE(kb.kb_modified);
}

TEST_F(Words, NameSetsNumberReadingAndIsFoundIgnoringBlanksAndCase) {
    Word* w = word_intern("Big Dog");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->is_number, 0);
    EXPECT_EQ(word_find_by_name("bigdog"), w);
    EXPECT_EQ(word_find_by_name(" B I G  D O G "), w);
    EXPECT_EQ(word_intern("BIGDOG"), w);
    // Renaming has to work out the number reading afresh and move the word in the name lookup, or
    // "bigdog" would still find it.
    ASSERT_TRUE(word_set_name(w, "-3.5"));
    EXPECT_EQ(w->is_number, 1);
    EXPECT_DOUBLE_EQ(w->numeric_value, -3.5);
    EXPECT_EQ(word_find_by_name("bigdog"), nullptr);
    EXPECT_EQ(word_find_by_name("-3.5"), w);
    EXPECT_EQ(word_find(w->number), w);
    EXPECT_EQ(word_find(0), nullptr);
}

// Two words may share a name or a number. Here a stands earlier in the list, so it wins although b
// was named first, and deleting it must let b come forward in both lookups.
TEST_F(Words, FirstInListOrderWinsAmongEqualNames) {
    Word* a = word_new();
    Word* b = word_new();
    word_set_name(b, "same");
    word_set_name(a, "SAME");
    EXPECT_EQ(word_find_by_name("same"), a);
    word_set_number(b, a->number);
    EXPECT_EQ(word_find(a->number), a);
    word_delete(a);
    EXPECT_EQ(word_find_by_name("same"), b);
    EXPECT_EQ(word_find(b->number), b);
}

TEST_F(Words, LongTextsAreKeptWhole) {
    const std::string text(5000, 'x');
    Word* w = word_intern(text);
    ASSERT_TRUE(w);
    EXPECT_EQ(word_text(w), text);
}

// Only the whole separator is refused, so a lone carriage return or line feed passes while the
// separator is both together. A refused name leaves the old one in place.
TEST_F(Words, TextHoldingTheSeparatorIsRefused) {
    Word* w = word_intern("fine");
    EXPECT_FALSE(text_storable("a\r\nb"));
    EXPECT_TRUE(text_storable("a\rb\nc"));
    EXPECT_FALSE(word_set_name(w, "a\r\nb"));
    EXPECT_EQ(word_text(w), "fine");
    EXPECT_EQ(word_intern("x\r\ny"), nullptr);
    // The length is given because the literal would otherwise end at the NUL: 3 letters, the NUL
    // and 6 letters make 10.
    EXPECT_FALSE(word_set_name(w, std::string("nul\0inside", 10)));
    // The check follows the separator in force, so a line feed that passed a moment ago is now
    // refused.
    kb.field_separator = "\n";
    EXPECT_FALSE(text_storable("a\rb\nc"));
    Object* o = object_new();
    EXPECT_FALSE(object_set_name(o, "two\nlines"));
    EXPECT_EQ(o->name, nullptr);
}

// Starting one below the limit leaves room for exactly one word. After that creation fails and the
// counter stays put, since wrapping round would give out numbers already in use.
TEST_F(Words, CounterStopsAtTheLastNumber) {
    kb.word_counter = RECORD_NUMBER_MAX - 1;
    Word* last = word_new();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->number, RECORD_NUMBER_MAX);
    EXPECT_EQ(word_new(), nullptr);
    EXPECT_EQ(word_intern("another"), nullptr);
    EXPECT_EQ(kb.word_counter, RECORD_NUMBER_MAX);
}

// Joining merges groups, so a matches c although the two were never joined directly. Two null
// words match each other, but a word and null do not.
TEST_F(Words, SynonymGroupsJoinAndSplit) {
    Word* a = word_intern("a");
    Word* b = word_intern("b");
    Word* c = word_intern("c");
    word_join_synonyms(b, c);
    word_join_synonyms(a, b);
    EXPECT_TRUE(words_match(a, c));
    EXPECT_TRUE(words_match(c, b));
    EXPECT_EQ(word_group_size(a), 3u);
    EXPECT_EQ(refs<Word>(word_synonyms(a)), (std::vector<Word*>{a, b, c}));
    EXPECT_TRUE(words_match(nullptr, nullptr));
    EXPECT_FALSE(words_match(a, nullptr));
    // Joining with null dissolves the whole group and does not just take b out: a and c no longer
    // match either.
    word_join_synonyms(b, nullptr);
    EXPECT_FALSE(words_match(a, b));
    EXPECT_FALSE(words_match(a, c));
    EXPECT_EQ(word_group_size(b), 1u);
    EXPECT_EQ(word_group_size(c), 1u);
    // Words alone keep no group list.
    for (const Word* w : {a, b, c})
        EXPECT_EQ(word_synonyms(w), nullptr);
    word_join_synonyms(a, b);
    word_delete(b);
    EXPECT_EQ(word_synonyms(a), nullptr);
    // The group list is gone, but word_group still gives the word itself, so callers need no
    // special case for a lone word.
    EXPECT_EQ(word_group(a), (std::vector<const Word*>{a}));
}

// Discarding empties the pending list in either case. The joined pair survives because each word
// is the other's synonym, and the second call finds nothing left to discard.
TEST_F(Words, DiscardKeepsWordsWithSynonymsAndDeletesLoneOnes) {
    Word* lone = word_intern("lone");
    Word* a = word_intern("a");
    Word* b = word_intern("b");
    word_join_synonyms(a, b);
    discard_pending_words();
    EXPECT_EQ(word_find_by_name("lone"), nullptr);
    (void)lone;
    EXPECT_EQ(word_find_by_name("a"), a);
    EXPECT_EQ(word_find_by_name("b"), b);
    EXPECT_FALSE(is_member(kb.pending_words, a));
    EXPECT_EQ(list_first(kb.pending_words), nullptr);
    discard_pending_words();
    EXPECT_EQ(word_find_by_name("a"), a);
}

// A release does nothing while the word is pending. Its first use as a value takes it off that
// list, so clearing the values then removes the last thing that held it.
TEST_F(Words, ReleaseDeletesOnlyUnusedUnpendingLoneWords) {
    Object* o = object_new();
    Attribute* at = attribute_new(o);
    Word* red = word_intern("red");
    EXPECT_TRUE(word_in_use(red)); // pending
    word_release(red);
    EXPECT_EQ(word_find_by_name("red"), red);
    Value v{6, red, 1.0};
    ASSERT_TRUE(add_value(at, &v, 1.0));
    EXPECT_FALSE(is_member(kb.pending_words, red));
    EXPECT_TRUE(clear_values(at));
    EXPECT_EQ(word_find_by_name("red"), nullptr);

    Word* blue = word_intern("blue");
    Word* azure = word_intern("azure");
    word_join_synonyms(blue, azure);
    Value w{6, blue, 1.0};
    add_value(at, &w, 1.0);
    clear_values(at);
    EXPECT_EQ(word_find_by_name("blue"), blue); // kept by its synonym
}

// The current word is kept as a number, so deleting the word must set it back to 0 or it would
// name a record that is gone.
TEST_F(Words, DeleteClearsCurrentAndLeavesItsGroup) {
    Word* a = word_intern("a");
    Word* b = word_intern("b");
    word_join_synonyms(a, b);
    kb.current_word = b->number;
    word_delete(b);
    EXPECT_EQ(kb.current_word, 0);
    EXPECT_EQ(word_group_size(a), 1u);
    EXPECT_EQ(kb_count_words(), 1u);
    EXPECT_EQ(refs<Word>(kb.words), (std::vector<Word*>{a}));
}

// The word asked about is left out and the others keep their own spelling. A lone word and an
// unknown one both give false.
TEST_F(Words, TheSynonymsOfANamedWordAreItsGroupsOtherTexts) {
    Word* engine = word_intern("engine");
    Word* motor = word_intern("MOTOR.TXT");
    Word* unit = word_intern("unit");
    word_join_synonyms(engine, motor);
    word_join_synonyms(engine, unit);
    std::vector<std::string> names;
    ASSERT_TRUE(word_synonym_names("Engine", &names));
    EXPECT_EQ(names, (std::vector<std::string>{"MOTOR.TXT", "unit"}));
    word_intern("alone");
    EXPECT_FALSE(word_synonym_names("alone", &names));
    EXPECT_FALSE(word_synonym_names("nothing", &names));
}
