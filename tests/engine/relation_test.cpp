/*
 * Checks how a known value is judged against a statement, with true, false or unknown as the
 * outcome. Tables of cases drive test_relation, which compares with one candidate, and
 * test_between, which takes two bounds. The last test covers the tolerance used when a certainty
 * is held against a level.
 */
#include <gtest/gtest.h>

#include "engine/relation.h"
#include "fixture.h"
#include "model/options.h"
#include "model/words.h"

// Deriving from EngineTest means that a knowledge base exists before v interns its words.
class RelationTest : public EngineTest {
  protected:
    Value v(uint16_t relation, const char* word, double certainty = 1.0) {
        return Value{relation, word_intern(word), certainty};
    }
};

// Read a row as known value, relation asked, candidate. Known "> 10" settles "> 5" as true, since
// all numbers above 10 qualify. Known "> 3" leaves it unknown, since 4 fails and 7 passes. Known
// "< 3" makes it false.
TEST_F(RelationTest, RangesAndPoints) {
    const struct {
        uint16_t known_relation;
        const char* known;
        uint16_t relation;
        uint16_t candidate_relation;
        const char* candidate;
        int expected;
    } cases[] = {
        {REL_GT, "10", REL_GT, REL_GT, "5", TRUTH_TRUE},
        {REL_GT, "3", REL_GT, REL_GT, "5", TRUTH_UNKNOWN},
        {REL_LT, "3", REL_GT, REL_GT, "5", TRUTH_FALSE},
        {REL_GE, "5", REL_GE, REL_GE, "5", TRUTH_TRUE},
        {REL_LE, "5", REL_GE, REL_GE, "5", TRUTH_UNKNOWN},
        {REL_IS, "7", REL_GT, REL_EQ, "5", TRUTH_TRUE},
        {REL_IS, "3", REL_GT, REL_EQ, "5", TRUTH_FALSE},
        {REL_EQ, "5", REL_EQ, REL_EQ, "5", TRUTH_TRUE},
        {REL_EQ, "5", REL_LE, REL_EQ, "5", TRUTH_TRUE},
        {REL_GT, "5", REL_GT, REL_EQ, "5", TRUTH_TRUE},
        {REL_GT, "5", REL_EQ, REL_EQ, "5", TRUTH_FALSE},
        {REL_NE, "5", REL_GT, REL_EQ, "3", TRUTH_UNKNOWN},
        // "is not 5" has no bound: it says nothing about order.
        {REL_IS_NOT, "5", REL_GT, REL_EQ, "3", TRUTH_UNKNOWN},
        {REL_IS_NOT, "5", REL_LT, REL_EQ, "9", TRUTH_UNKNOWN},
        {REL_IS_NOT, "5", REL_GE, REL_EQ, "3", TRUTH_UNKNOWN},
        {REL_IS_NOT, "5", REL_LE, REL_EQ, "9", TRUTH_UNKNOWN},
        {REL_IS, "7", REL_GT, REL_IS_NOT, "5", TRUTH_UNKNOWN},
        {REL_IS, "red", REL_GT, REL_EQ, "5", TRUTH_UNKNOWN},
        // Words: same word (or synonyms) and agreeing relations.
        {REL_IS, "red", REL_IS, REL_IS, "red", TRUTH_TRUE},
        {REL_IS, "red", REL_IS, REL_IS, "green", TRUTH_FALSE},
        {REL_IS_NOT, "red", REL_IS, REL_IS, "red", TRUTH_FALSE},
        {REL_EQ, "4", REL_IS, REL_IS, "4", TRUTH_TRUE},
        {REL_NE, "4", REL_IS, REL_IS_NOT, "4", TRUTH_TRUE},
    };
    for (const auto& c : cases) {
        // The candidate's own relation counts too: "<> 4" agrees with "is not 4" and gives true,
        // while "is not red" contradicts "is red".
        Value k = v(c.known_relation, c.known), b = v(c.candidate_relation, c.candidate);
        EXPECT_EQ(test_relation(&k, c.relation, &b), c.expected)
            << c.known_relation << " " << c.known << " rel " << c.relation << " "
            << c.candidate_relation << " " << c.candidate;
    }
}

// The bounds are inclusive, so 10 lies between 1 and 10. A known "> 5" could fall on either side
// of the upper bound and stays unknown.
TEST_F(RelationTest, Between) {
    Value low = v(REL_IS, "1"), high = v(REL_IS, "10"), red = v(REL_IS, "red");
    const struct {
        uint16_t known_relation;
        const char* known;
        uint16_t relation;
        int expected;
    } cases[] = {
        {REL_IS, "5", REL_IS, TRUTH_TRUE},    {REL_EQ, "10", REL_EQ, TRUTH_TRUE},
        {REL_IS, "11", REL_IS, TRUTH_FALSE},  {REL_GT, "5", REL_IS, TRUTH_UNKNOWN},
        {REL_IS, "5", REL_GT, TRUTH_UNKNOWN}, {REL_IS, "x", REL_IS, TRUTH_UNKNOWN},
    };
    for (const auto& c : cases) {
        Value k = v(c.known_relation, c.known);
        EXPECT_EQ(test_between(&k, c.relation, &low, &high), c.expected) << c.known;
        // Swapping the bounds must not change the outcome.
        EXPECT_EQ(test_between(&k, c.relation, &high, &low), c.expected)
            << c.known << " reversed bounds";
    }
    // The value 5 would fit, but a bound that is a word or is missing leaves nothing to decide
    // with.
    Value k = v(REL_IS, "5");
    EXPECT_EQ(test_between(&k, REL_IS, &red, &high), TRUTH_UNKNOWN);
    EXPECT_EQ(test_between(&k, REL_IS, nullptr, &high), TRUTH_UNKNOWN);
}

TEST_F(RelationTest, LevelsWithTolerance) {
    options.certainty_tolerance = 0.01;
    EXPECT_FALSE(reaches_level(0.2, 0.15));
    EXPECT_TRUE(reaches_level(0.2, 0.195));
    EXPECT_TRUE(reaches_level(0.2, 0.9));
}
