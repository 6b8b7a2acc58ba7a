// Every message number the program uses has a text of the right kinds, in
// the source and in the compiled catalogue.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "../support/temp_tree.h"
#include "core/msg.h"
#include "msgc_compile.h"

namespace {

std::string kinds_text(const std::vector<MsgArgKind>& kinds) {
    std::string out;
    for (MsgArgKind k : kinds) {
        if (!out.empty()) out += ',';
        out += KIND_LETTERS[k];
    }
    return out.empty() ? "-" : out;
}

TEST(Catalogue, HoldsEveryNumberInUse) {
    std::map<int, std::string> wanted;
    std::istringstream list(read_file_text(WYNDRELL_TEST_DATA "/catalogue_numbers.txt"));
    std::string line;
    while (std::getline(list, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        int n = 0;
        std::string kinds;
        fields >> n >> kinds;
        wanted[n] = kinds;
    }
    ASSERT_GT(wanted.size(), 200u);

    std::vector<MessageEntry> entries;
    std::vector<SourceError> errors;
    ASSERT_TRUE(
        parse_messages(read_file_text(WYNDRELL_SOURCE_DIR "/data/messages.txt"), &entries, &errors))
        << (errors.empty() ? "" : errors[0].text);
    std::map<int, const MessageEntry*> by_number;
    for (const MessageEntry& e : entries)
        by_number[e.number] = &e;

    msg_path = WYNDRELL_BUILD_DIR "/wyndrell.msg";
    msg_close();
    for (const auto& [n, kinds] : wanted) {
        auto it = by_number.find(n);
        ASSERT_NE(it, by_number.end()) << "message " << n << " has no text";
        EXPECT_FALSE(it->second->text.empty()) << n;
        EXPECT_EQ(kinds_text(it->second->kinds), kinds) << n;
        std::string raw;
        EXPECT_TRUE(msg_raw(n, &raw)) << n;
        EXPECT_EQ(raw, it->second->text) << n;
    }
    msg_close();
    msg_path.clear();
}

} // namespace
