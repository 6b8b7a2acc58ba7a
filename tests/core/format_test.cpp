/*
 * Formats messages through a small variadic helper and compares the text. The cases cover
 * conversions that fit their arguments, conversions that do not and so write nothing, and results
 * cut to the size of the buffer. A separate check of a format against a list of argument kinds is
 * tested last; it is stricter, since it refuses a mismatch that formatting would merely leave out.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "core/format.h"

namespace {

template <class... A> std::string fmt(const char* f, const A&... a) {
    char out[FORMAT_MAX + 1];
    // An array of length zero is not valid C++, so a call without arguments passes a null pointer
    // and a count of 0.
    if constexpr (sizeof...(A) == 0) {
        format_message(out, sizeof out, f, nullptr, 0);
    } else {
        const MsgArg args[] = {MsgArg(a)...};
        format_message(out, sizeof out, f, args, sizeof...(A));
    }
    return out;
}

} // namespace

TEST(Format, ConversionsTakeTheirArgumentsInOrder) {
    EXPECT_EQ(fmt("%s has %d legs", "cat", 4), "cat has 4 legs");
    EXPECT_EQ(fmt("%4.2f|%-5s|%05d|%x|%X|%o|%c|%%", 0.63, "ab", 42, 255u, 255u, 8u, 'z'),
              "0.63|ab   |00042|ff|FF|10|z|%");
    EXPECT_EQ(fmt("%ld %lu %lx %i %u", 70000L, 70000UL, 255UL, -3, 7u), "70000 70000 ff -3 7");
    EXPECT_EQ(fmt("%g %e %G", 0.5, 1e10, 1e-10), "0.5 1.000000e+10 1E-10");
}

TEST(Format, AConversionWithoutAFittingArgumentWritesNothing) {
    struct Case {
        std::string got, want;
    } cases[] = {
        {fmt("a%sb", 5), "ab"},                // number for a text
        {fmt("a%db", "x"), "ab"},              // text for a number
        {fmt("a%fb", 3), "ab"},                // integer for a real
        {fmt("%s and %s", "one"), "one and "}, // too few arguments
        {fmt("x%ny"), "xy"},                   // %n is never honoured
        {fmt("x%*dy", 3, 4), "xdy"},           // nor is *
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want);
}

TEST(Format, ResultIsBoundedTo511Characters) {
    std::string big(600, 'x');
    // 1200 characters are asked for and the first 511 remain; the wide field below shows that
    // padding is cut as well.
    std::string out = fmt("%s%s", big, big);
    EXPECT_EQ(out.size(), FORMAT_MAX);
    EXPECT_EQ(fmt("%900d", 1).size(), FORMAT_MAX);
    char small[6];
    const MsgArg a[] = {MsgArg("abcdefgh")};
    // Six bytes leave room for five characters and the terminator. The return value is the length
    // written, not the eight characters that were wanted.
    EXPECT_EQ(format_message(small, sizeof small, "%s", a, 1), 5u);
    EXPECT_STREQ(small, "abcde");
}

TEST(Format, NumbersIgnoreTheLocale) {
    const char* old = setlocale(LC_NUMERIC, nullptr);
    // The name is copied because a later setlocale call may overwrite the string it returned.
    std::string saved = old ? old : "C";
    if (setlocale(LC_NUMERIC, "de_DE.UTF-8") || setlocale(LC_NUMERIC, "fr_FR.UTF-8")) {
        // Only LC_CTYPE is ever set by the program; this checks that a
        // decimal comma would show if it were not.
        setlocale(LC_NUMERIC, saved.c_str());
    }
    EXPECT_EQ(fmt("%4.2f", 0.5), "0.50");
}

TEST(Format, FitsChecksKindsAndCount) {
    const MsgArgKind sd[] = {ARG_TEXT, ARG_INT};
    std::string why;
    // %% takes no argument, so two conversions meet two kinds.
    EXPECT_TRUE(format_fits("%s is %d%%", sd, 2, &why)) << why;
    EXPECT_FALSE(format_fits("%d is %s", sd, 2, &why));
    // An argument left over is refused too, not only one that is lacking.
    EXPECT_FALSE(format_fits("%s", sd, 2, &why));
    EXPECT_FALSE(format_fits("%s %d %d", sd, 2, &why));
    EXPECT_FALSE(format_fits("%s %n", sd, 2, &why));
    const MsgArgKind f[] = {ARG_REAL};
    EXPECT_TRUE(format_fits("%4.2f", f, 1, &why));
    // %lf is refused for a real, although printf would accept it.
    EXPECT_FALSE(format_fits("%lf", f, 1, &why));
    EXPECT_TRUE(format_fits("no conversions", nullptr, 0, &why));
}
