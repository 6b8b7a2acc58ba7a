/*
 * Checks the three ways names are compared: equality and its key, which ignore blanks and letter
 * case, patterns with stars, and the sort order, which does count blanks.
 */
#include <gtest/gtest.h>

#include "model/names.h"

TEST(Names, EqualIgnoresBlanksAndLetterCase) {
    struct Case {
        const char *a, *b;
        bool equal;
    } cases[] = {
        {"is not", "ISNOT", true}, {"Is Not", "isnot", true}, {"big dog", "bigdog", true},
        {"", "   ", true},         {"a", "b", false},         {"\x84", "\x8e", false},
        {"a-b", "A - B", true},    {"ab", "abc", false},      {nullptr, "", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(names_equal(c.a, c.b), c.equal) << (c.a ? c.a : "null") << "|" << c.b;
        // Two names must share a key exactly when names_equal accepts them, or a search by key
        // would disagree with a direct comparison.
        EXPECT_EQ(name_key(c.a) == name_key(c.b), c.equal);
    }
}

TEST(Names, Patterns) {
    struct Case {
        const char *text, *pattern;
        bool match;
    } cases[] = {
        {"Big Dog", "bigdog", true},    {"Big Dog", "big*", true},
        {"Big Dog", "*DOG", true},      {"Big Dog", "*g d*", true},
        {"Big Dog", "*cat*", false},    {"Big Dog", "dog*", false},
        {"anything", "*", true},        {"", "*", false},
        {"\"quoted\"", "quoted", true}, {"\"quoted\"", "quo*", true},
        {"bigdog", "big dog", true},    {"ab", "abc*", false},
    };
    // Without a star the whole name has to match. Blanks, letter case and enclosing quotes do not
    // matter, and a lone star still does not match an empty text.
    for (const Case& c : cases)
        EXPECT_EQ(matches_pattern(c.text, c.pattern), c.match) << c.text << " ~ " << c.pattern;
}

TEST(Names, SortOrderFoldsLettersAndKeepsBlanks) {
    // The result is true when the second argument belongs before the first, so apple is the one
    // that sorts first here.
    EXPECT_TRUE(sorts_before("banana", "apple"));
    EXPECT_FALSE(sorts_before("apple", "banana"));
    EXPECT_TRUE(sorts_before("Banana", "apple"));
    EXPECT_TRUE(sorts_before("apples", "apple")); // a proper beginning sorts first
    EXPECT_FALSE(sorts_before("apple", "APPLE"));
    EXPECT_TRUE(sorts_before("ab", "a b")); // the blank counts and is small
}
