/*
 * Checks the random generator, the text form of numbers and the math functions, including the
 * inputs they must refuse.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/numeric.h"

TEST(Numeric, RandStaysInRangeAndFollowsItsSixteenBitSeed) {
    random_seed(7);
    std::vector<int> first;
    for (int i = 0; i < 1000; ++i) {
        int r = random_next();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, RAND_LIMIT);
        first.push_back(r);
    }
    // 65,543 and 7 share their low 16 bits, so the sequence must repeat exactly.
    random_seed(7 + 65536); // only the low 16 bits count
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(random_next(), first[size_t(i)]);
    random_seed(1);
    EXPECT_EQ(random_next(), 16838); // the classic generator's first number
}

TEST(Numeric, NumberTexts) {
    const struct {
        double x;
        // Negative zero prints without its sign, and infinity and NaN have no text at all.
        const char* text;
    } cases[] = {{0.75, "0.75"}, {2.5, "2.5"}, {1024, "1024"}, {-2, "-2"},
                 {4, "4"},       {-0.0, "0"},  {1e20, "1E+20"}};
    for (const auto& c : cases) {
        std::string t;
        ASSERT_TRUE(number_text(c.x, &t)) << c.text;
        EXPECT_EQ(t, c.text);
    }
    std::string t;
    EXPECT_FALSE(number_text(INFINITY, &t));
    EXPECT_FALSE(number_text(NAN, &t));
}

// The logarithm of 0 and the exponential of a million would be infinite, so they are refused just
// like the domain errors. Floor rounds down, taking -2.5 to -3 where truncation would give -2.
TEST(Numeric, DomainErrorsAndOverflowAreNotNumbers) {
    double r = 0;
    EXPECT_FALSE(math_apply(MATH_SQRT, -1, &r));
    EXPECT_FALSE(math_apply(MATH_LOG, -1, &r));
    EXPECT_FALSE(math_apply(MATH_LOG, 0, &r));
    EXPECT_FALSE(math_apply(MATH_EXP, 1e6, &r));
    EXPECT_FALSE(math_apply(MATH_ACOS, 2, &r));
    ASSERT_TRUE(math_apply(MATH_SQRT, 16, &r));
    EXPECT_EQ(r, 4);
    ASSERT_TRUE(math_apply(MATH_FLOOR, -2.5, &r));
    EXPECT_EQ(r, -3);
}
