/*
 * Checks the chunked text store and the bounded buffer helpers without a knowledge base. Texts are
 * stored as chains of chunks that hold thirty characters, and the results of reading, copying and
 * comparing are held against a plain string. The chunk pool's count shows that releasing a chain
 * leaves nothing behind. The bounded helpers write into the caller's array and cut what does not
 * fit, keeping room for the final zero.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/pool.h"
#include "model/bounded.h"
#include "model/text.h"

namespace {

int chunks(const TextChain* c) {
    int n = 0;
    for (; c; c = c->next)
        ++n;
    return n;
}

} // namespace

TEST(TextChain, ChunkCountsAndFullLastChunk) {
    // An empty text still takes one chunk, and 30 characters fill one without starting another;
    // 1000 need 33 full chunks and one for the last 10.
    struct Case {
        size_t length;
        int chunks;
    } cases[] = {{0, 1}, {1, 1}, {29, 1}, {30, 1}, {31, 2}, {60, 2}, {61, 3}, {1000, 34}};
    for (const Case& c : cases) {
        std::string s;
        for (size_t i = 0; i < c.length; ++i)
            s += char('a' + i % 26);
        TextChain* t = text_store(s.c_str());
        EXPECT_EQ(chunks(t), c.chunks) << c.length;
        EXPECT_EQ(text_string(t), s);
        EXPECT_EQ(text_length(t), c.length);
        EXPECT_TRUE(text_equals(t, s.c_str()));
        EXPECT_FALSE(text_equals(t, (s + "x").c_str()));
        // substr(1) throws on an empty string, so length 0 is left out.
        if (c.length) {
            EXPECT_FALSE(text_equals(t, s.substr(1).c_str()));
        }
        char buf[1100];
        EXPECT_EQ(std::string(text_read(buf, sizeof buf, t)), s);
        TextChain* copy = text_copy(t);
        EXPECT_EQ(text_string(copy), s);
        text_release(copy);
        text_release(t);
    }
}

TEST(TextChain, ReadIsBoundedAndNullReadsEmpty) {
    TextChain* t = text_store("abcdefghijklmnopqrstuvwxy");
    char buf[10];
    EXPECT_STREQ(text_read(buf, sizeof buf, t), "abcdefghi");
    EXPECT_STREQ(text_read(buf, sizeof buf, nullptr), "");
    EXPECT_EQ(text_string(nullptr), "");
    EXPECT_TRUE(text_equals(nullptr, ""));
    EXPECT_EQ(text_copy(nullptr), nullptr);
    TextChain* n = text_store(static_cast<const char*>(nullptr));
    EXPECT_EQ(text_string(n), "");
    text_release(n);
    text_release(t);
    text_release(nullptr);
}

TEST(TextChain, ReleaseGivesEveryChunkBack) {
    TextChain* probe = text_store("x");
    text_release(probe);
    const uint32_t before = pool_in_use(pools[POOL_TEXT_CHUNKS]);
    TextChain* t = text_store(std::string(95, 'z'));
    // 95 characters are three full chunks of 30 and one with 5.
    EXPECT_EQ(pool_in_use(pools[POOL_TEXT_CHUNKS]), before + 4);
    text_release(t);
    EXPECT_EQ(pool_in_use(pools[POOL_TEXT_CHUNKS]), before);
}

TEST(Bounded, AppendPadTrimBlank) {
    char buf[6] = "abc";
    EXPECT_STREQ(bounded_append(buf, sizeof buf, "defghi"), "abcde");
    char p[8] = "ab";
    EXPECT_STREQ(bounded_pad(p, sizeof p, 3), "ab   ");
    // The array takes 7 characters and holds 5 already, so two of the ten blanks fit.
    EXPECT_STREQ(bounded_pad(p, sizeof p, 10), "ab     ");
    EXPECT_STREQ(bounded_pad(p, sizeof p, -1), "ab     ");
    EXPECT_EQ(bounded_append(nullptr, 4, "x"), nullptr);
    EXPECT_STREQ(bounded_append(buf, sizeof buf, nullptr), "abcde");
    char t[16];
    EXPECT_STREQ(trim_copy(t, sizeof t, "  a b  "), "a b");
    EXPECT_STREQ(trim_copy(t, sizeof t, "   "), "");
    EXPECT_STREQ(trim_copy(t, sizeof t, nullptr), "");
    // The leading blank is skipped before the size limit counts, which leaves room for ab.
    EXPECT_STREQ(trim_copy(t, 3, " abcdef"), "ab");
    EXPECT_EQ(trim_copy(nullptr, 4, "x"), nullptr);
    EXPECT_STREQ(trim_copy(t, sizeof t, "\ta\t"), "\ta\t"); // only blanks count
    EXPECT_TRUE(is_blank(nullptr));
    EXPECT_TRUE(is_blank(""));
    EXPECT_TRUE(is_blank("   "));
    EXPECT_FALSE(is_blank(" \t "));
    EXPECT_STREQ(empty_text(), "");
}
