/*
 * Checks the lookup of numbered message texts in a binary catalogue, their formatting and the
 * small cache in front of the file. build_catalogue lays out the bytes in memory, and use writes
 * them to a temporary file and points msg_path at it, so that msg reads from there. The path, the
 * open file and the cache are shared by all tests, so each test calls use before its first lookup.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "core/msg.h"

namespace {

// Writes the low byte first by shifting, so the layout does not depend on the machine.
void put16(std::string& s, unsigned v) {
    s += char(v & 0xff);
    s += char(v >> 8 & 0xff);
}
void put32(std::string& s, unsigned long v) {
    for (int i = 0; i < 4; ++i)
        s += char(v >> (8 * i) & 0xff);
}

// Builds a catalogue in the file layout: group directory, entry tables, texts.
std::string build_catalogue(const std::map<int, std::string>& texts) {
    // A message number splits into group and entry: 1005 is entry 5 of group 10, so the directory
    // needs 11 places, for groups 0 to 10.
    int groups = 0;
    for (auto& [n, t] : texts)
        groups = std::max(groups, n / 100 + 1);
    std::string file(size_t(groups) * 6, '\0');
    for (int g = 0; g < groups; ++g) {
        int highest = -1;
        for (auto& [n, t] : texts)
            if (n / 100 == g) highest = std::max(highest, n % 100);
        // A group without texts keeps its six zero bytes in the directory.
        if (highest < 0) continue;
        const size_t table = file.size();
        // The whole table is reserved before the texts are added behind it. Entries that stay
        // unused keep offset 0 and length 0.
        file.append(size_t(highest + 1) * 6, '\0');
        std::string dir;
        put32(dir, table);
        // The directory holds the highest entry number, not the number of entries.
        put16(dir, unsigned(highest));
        file.replace(size_t(g) * 6, 6, dir);
        for (int e = 0; e <= highest; ++e) {
            auto it = texts.find(g * 100 + e);
            if (it == texts.end()) continue;
            std::string entry;
            // The offset is the file's size before the text is added, so this must come ahead of
            // the append.
            put32(entry, file.size());
            put16(entry, unsigned(it->second.size()));
            file.replace(table + size_t(e) * 6, 6, entry);
            file += it->second;
        }
    }
    return file;
}

class MsgLookup : public testing::Test {
  protected:
    void use(const std::string& bytes) {
        // The old file and the cached texts must go first, or a number used by an earlier
        // catalogue could still be answered from them.
        msg_close();
        msg_cache_reset();
        if (!path_.empty()) std::remove(path_.c_str());
        char name[] = "/tmp/wyndrell-msg-XXXXXX";
        int fd = mkstemp(name);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
        close(fd);
        path_ = name;
        msg_path = path_;
    }
    void TearDown() override {
        msg_close();
        if (!path_.empty()) std::remove(path_.c_str());
    }
    std::string path_;
};

} // namespace

TEST_F(MsgLookup, ReadsUpToTheHighestEntryOfAGroup) {
    use(build_catalogue({{1005, "five %s"}, {1001, "one"}, {302, "save?"}}));
    EXPECT_EQ(msg(1005, "x"), "five x");
    // Entry 6 lies above the group's highest, 5.
    EXPECT_EQ(msg(1006), "");
    EXPECT_EQ(msg(1003), ""); // inside the group but without text
    EXPECT_EQ(msg(302), "save?");
    EXPECT_EQ(msg(4000), ""); // beyond the group directory
    EXPECT_EQ(msg(0), "");
    EXPECT_EQ(msg(-1), "");
    // 1006 was never cached; 1003 (an entry without text) was.
    bool has1006 = false, has1003 = false;
    for (int s = 0; s < MSG_CACHE_SLOTS; ++s) {
        has1006 |= msg_cache_number(s) == 1006;
        has1003 |= msg_cache_number(s) == 1003;
    }
    EXPECT_FALSE(has1006);
    EXPECT_TRUE(has1003);
}

TEST_F(MsgLookup, FourteenthMessageReplacesTheFirstEvenIfItWasHit) {
    std::map<int, std::string> texts;
    for (int i = 1; i <= 14; ++i)
        texts[100 + i] = "text " + std::to_string(i);
    use(build_catalogue(texts));
    // Fills all 13 slots, with 101 in slot 0 and 113 in slot 12.
    for (int i = 1; i <= 13; ++i)
        msg(100 + i);
    EXPECT_EQ(msg(101), "text 1"); // a hit does not refresh the slot
    msg(114);
    EXPECT_EQ(msg_cache_number(0), 114);
    // Had the hit on 101 refreshed its slot, 102 would have been the one replaced.
    EXPECT_EQ(msg_cache_number(1), 102);
    msg_cache_reset();
    for (int s = 0; s < MSG_CACHE_SLOTS; ++s)
        EXPECT_EQ(msg_cache_number(s), 0);
}

TEST_F(MsgLookup, HitsAreServedWithoutTheFile) {
    use(build_catalogue({{501, "%s and %d"}}));
    EXPECT_EQ(msg(501, "a", 2), "a and 2");
    // With the file closed and the path leading nowhere, only the cache can answer. It holds the
    // text before formatting, so new arguments still give a new result, while 502 was never looked
    // up and comes back empty.
    msg_close();
    msg_path = "/nonexistent/wyndrell.msg";
    EXPECT_EQ(msg(501, "b", 3), "b and 3");
    EXPECT_EQ(msg(502), "");
}

TEST_F(MsgLookup, EachResultOutlivesLaterLookups) {
    use(build_catalogue({{201, "first"}, {202, "second"}}));
    // Both results are held before either is compared, so a buffer shared between lookups would
    // show "second" twice.
    const std::string a = msg(201);
    const std::string b = msg(202);
    EXPECT_EQ(a, "first");
    EXPECT_EQ(b, "second");
}

TEST_F(MsgLookup, DamagedCataloguesGiveEmptyTexts) {
    std::string good = build_catalogue({{101, "hello world"}, {102, "x"}});
    // Cut inside the first text: the entry promises more than the file holds.
    use(good.substr(0, good.size() - 5));
    EXPECT_EQ(msg(101), "");
    // A group directory cut short.
    use(good.substr(0, 4));
    EXPECT_EQ(msg(101), "");
    // An entry whose offset lies past the end.
    std::string bad = good;
    // The entry for 101 starts at byte 18, so bytes 20 and 21 are the high half of its offset.
    bad[size_t(20)] = char(0xff);
    bad[size_t(21)] = char(0xff);
    use(bad);
    EXPECT_EQ(msg(101), "");
    use("");
    EXPECT_EQ(msg(101), "");
}
