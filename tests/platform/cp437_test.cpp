/*
 * Checks the mapping between code page 437 and Unicode in both directions, for single codes and
 * for whole strings in UTF-8.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>

TEST(Cp437, EveryCodeShowsAsAPrintableCharacter) {
    // The counter is an int because a uint8_t could never reach 256 and the loop would not end.
    for (int c = 0; c < 256; ++c) {
        const char32_t u = cp437_to_unicode(uint8_t(c));
        EXPECT_GE(u, U' ') << c;
        EXPECT_NE(u, U'\x7f') << c;
        EXPECT_FALSE(u >= 0x80 && u < 0xA0) << c;
    }
    EXPECT_EQ(cp437_to_unicode(1), U'\u263A');
    EXPECT_EQ(cp437_to_unicode(24), U'\u2191');
    EXPECT_EQ(cp437_to_unicode(0xC9), U'\u2554');
    EXPECT_EQ(cp437_to_unicode(0xFE), U'\u25A0');
}

TEST(Cp437, EveryGlyphTakesOneColumn) {
    if (!setlocale(LC_CTYPE, "C.UTF-8")) GTEST_SKIP() << "no C.UTF-8 locale";
    for (int c = 0; c < 256; ++c)
        EXPECT_EQ(wcwidth(wchar_t(cp437_to_unicode(uint8_t(c)))), 1) << c;
    setlocale(LC_CTYPE, "C");
}

TEST(Cp437, ReverseMapping) {
    for (int c = 128; c < 256; ++c)
        EXPECT_EQ(unicode_to_cp437(cp437_to_unicode(uint8_t(c))), c) << c;
    EXPECT_EQ(unicode_to_cp437(U'A'), 'A');
    EXPECT_EQ(unicode_to_cp437(U'\u20AC'), -1);
}

TEST(Cp437, TextConversions) {
    EXPECT_EQ(cp437_text_to_utf8("a\x82\tb\n"), "a\xc3\xa9\tb\n");
    std::string out;
    // A character without a code, the euro sign, becomes ? and is no failure. Malformed UTF-8 is
    // one, and leaves out empty.
    EXPECT_TRUE(utf8_text_to_cp437("caf\xc3\xa9 \xe2\x82\xac", out));
    EXPECT_EQ(out, "caf\x82 ?");
    EXPECT_FALSE(utf8_text_to_cp437("\xc3", out));
    EXPECT_FALSE(utf8_text_to_cp437("\xc0\x80", out));
    EXPECT_TRUE(out.empty());
}
