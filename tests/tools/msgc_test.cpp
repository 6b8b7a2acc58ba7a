#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "../support/temp_tree.h"
#include "core/msg.h"
#include "msgc_compile.h"
#include "platform/process.h"

namespace {

TEST(Msgc, RefusesBadInput) {
    struct Case {
        std::string source;
        int line;
        const char* why;
    } cases[] = {
        {"301\tm301\t-\t\"a\"\n# note\n301\tother\t-\t\"b\"\n", 3, "already given on line 1"},
        {"301\tm301\t-\t\"" + std::string(256, 'x') + "\"\n", 1, "256 bytes"},
        {"301\tm301\ts\t\"no conversion\"\n", 1, "does not fit"},
        {"301\tm301\t-\t\"%d items\"\n", 1, "does not fit"},
        {"301\tm301\td\t\"%s\"\n", 1, "does not fit"},
        {"301\tm301\ts,d\t\"%d %s\"\n", 1, "does not fit"},
        {"301\tm301\td\t\"%n\"\n", 1, "does not fit"},
        {"301\tm301\td\t\"%*d\"\n", 1, "does not fit"},
        {"abc\t-\t\"x\"\n", 1, "begins with its number"},
        {"0\tm0\t-\t\"x\"\n", 1, "begins with its number"},
        {"70000\tm70000\t-\t\"x\"\n", 1, "begins with its number"},
        {"301\tm301\n", 1, "kinds are missing"},
        {"301\ta\t-\t\"a\"\n302\ta\t-\t\"b\"\n", 2, "name a is already given on line 1"},
        {"301\n", 1, "followed by the message's name"},
        {"301\t-\t\"x\"\n", 1, "followed by the message's name"},
        {"301\tKb_loaded\t-\t\"x\"\n", 1, "followed by the message's name"},
        {"301\tkb-loaded\t-\t\"x\"\n", 1, "followed by the message's name"},
        {"301\t2kb\t-\t\"x\"\n", 1, "followed by the message's name"},
        {"301\tdelete\t-\t\"x\"\n", 1, "C++ keyword"},
        {"301\tm301\tq\t\"x\"\n", 1, "unknown argument kind 'q'"},
        {"301\tm301\ts,\t\"%s\"\n", 1, "unknown argument kind ''"},
        {"301\tm301\t-\tx\n", 1, "begin with a double quote"},
        {"301\tm301\t-\t\"x\n", 1, "no closing double quote"},
        {"301\tm301\t-\t\"x\" y\n", 1, "follows the closing quote"},
        {"301\tm301\t-\t\"\\q\"\n", 1, "unknown escape"},
        {"301\tm301\t-\t\"a\\x00b\"\n", 1, "NUL"},
    };
    for (const Case& c : cases) {
        std::vector<MessageEntry> entries;
        std::vector<SourceError> errors;
        EXPECT_FALSE(parse_messages(c.source, &entries, &errors)) << c.source;
        ASSERT_EQ(errors.size(), 1u) << c.source;
        EXPECT_EQ(errors[0].line, c.line) << c.source;
        EXPECT_NE(errors[0].text.find(c.why), std::string::npos) << c.source << errors[0].text;
    }
}

TEST(Msgc, ReadsTextsKindsAndEscapes) {
    const std::string source = "# heading\n"
                               "\n"
                               "1005\tm1005 \t s \"Picture %s could not be shown.\"\r\n"
                               "302\tm302\t-\t\"  leading and trailing  \"\n"
                               "1000\tm1000\ts,d,f,c,u\t\"%s %d %4.2f %c %u 100%%\"\n"
                               "2099\tm2099\t-\t\"say \\\"hi\\\" \\\\ \\x41\\xb3\"\n";
    std::vector<MessageEntry> entries;
    std::vector<SourceError> errors;
    ASSERT_TRUE(parse_messages(source, &entries, &errors));
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].number, 302);
    EXPECT_EQ(entries[0].text, "  leading and trailing  ");
    EXPECT_TRUE(entries[0].kinds.empty());
    EXPECT_EQ(entries[1].number, 1000);
    EXPECT_EQ(entries[1].kinds,
              (std::vector<MsgArgKind>{ARG_TEXT, ARG_INT, ARG_REAL, ARG_CHAR, ARG_UINT}));
    EXPECT_EQ(entries[2].text, "Picture %s could not be shown.");
    EXPECT_EQ(entries[2].line, 3);
    EXPECT_EQ(entries[3].text, "say \"hi\" \\ A\xb3");
}

TEST(Msgc, CatalogueReadsBackThroughTheLookup) {
    const std::string source = "302\tm302\t-\t\"Save?\"\n"
                               "1000\tm1000\ts,d\t\"Loading %s (%d)\"\n"
                               "1005\tm1005\t-\t\"five\"\n"
                               "1003\tm1003\t-\t\"\"\n"
                               "2099\tm2099\tf\t\"%4.2f\"\n";
    std::vector<MessageEntry> entries;
    std::vector<SourceError> errors;
    ASSERT_TRUE(parse_messages(source, &entries, &errors));
    TempTree t;
    const std::string path = t.file("wyndrell.msg", build_catalogue(entries));
    msg_path = path;
    msg_close();
    msg_cache_reset();
    EXPECT_EQ(msg(302), "Save?");
    EXPECT_EQ(msg(1000, "cars", 3), "Loading cars (3)");
    EXPECT_EQ(msg(1005), "five");
    EXPECT_EQ(msg(2099, 0.5), "0.50");
    std::string raw;
    EXPECT_FALSE(msg_raw(1006, &raw)) << "past the group's highest entry";
    EXPECT_EQ(msg(1004), "") << "a gap in the table";
    EXPECT_EQ(msg(1003), "");
    EXPECT_EQ(msg(301), "");
    EXPECT_EQ(msg(1900), "") << "an unused group";
    msg_close();
    msg_path.clear();
}

TEST(Msgc, ToolExitsNonZeroOnErrors) {
    TempTree t;
    const std::string tool = WYNDRELL_BUILD_DIR "/tools/msgc";
    const std::string good = t.file("good.txt", "302\tm302\t-\t\"fine\"\n");
    const std::string bad = t.file("bad.txt", "302\tm302\t-\t\"fine\"\n302\tagain\t-\t\"again\"\n");
    const std::string out = t.root + "out.msg";
    const std::string header = t.root + "msg_names.h";
    struct Case {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{tool, good, out}, 0},
        {{tool, bad, t.root + "bad.msg"}, 1},
        {{tool, t.root + "missing.txt", out}, 1},
        {{tool, good}, 2},
        {{tool, good, out, header}, 0},
        {{tool, good, out, header, t.root + "more.h"}, 2},
    };
    for (const Case& c : cases) {
        pid_t pid = 0;
        int status = -1;
        ASSERT_TRUE(spawn_program(c.args, &pid));
        ASSERT_TRUE(wait_program(pid, &status));
        EXPECT_EQ(status, c.status) << c.args[1];
    }
    EXPECT_FALSE(read_file_text(out).empty());
    EXPECT_TRUE(read_file_text(t.root + "bad.msg").empty()) << "no catalogue from bad texts";
    EXPECT_NE(read_file_text(header).find("constexpr int m302 = 302;"), std::string::npos);
}

TEST(Msgc, NamesHeaderNamesEveryNumber) {
    std::vector<MessageEntry> entries;
    std::vector<SourceError> errors;
    ASSERT_TRUE(parse_messages("1000\tkb_loading\ts\t\"Loading %s\"\n"
                               "302\tconfirm_save\t-\t\"Save?\"\n",
                               &entries, &errors));
    EXPECT_EQ(entries[0].name, "confirm_save");
    EXPECT_EQ(build_names_header(entries),
              "// Written by msgc from data/messages.txt: each message's name. Do not edit.\n"
              "#pragma once\n\n"
              "namespace Msg {\n"
              "constexpr int confirm_save = 302;\n"
              "constexpr int kb_loading = 1000;\n"
              "} // namespace Msg\n");
}

// A header that stays the same is not written again, so the code that
// includes it is not compiled again for a changed text.
TEST(Msgc, LeavesAnUnchangedOutputAlone) {
    TempTree t;
    const std::string tool = WYNDRELL_BUILD_DIR "/tools/msgc";
    const std::string first = t.file("first.txt", "302\tm302\t-\t\"fine\"\n");
    const std::string second = t.file("second.txt", "302\tm302\t-\t\"better\"\n");
    const std::string out = t.root + "out.msg", header = t.root + "msg_names.h";
    auto run = [&](const std::string& source) {
        pid_t pid = 0;
        int status = -1;
        EXPECT_TRUE(spawn_program({tool, source, out, header}, &pid));
        EXPECT_TRUE(wait_program(pid, &status));
        EXPECT_EQ(status, 0);
        struct stat st[2] = {};
        EXPECT_EQ(stat(out.c_str(), &st[0]), 0);
        EXPECT_EQ(stat(header.c_str(), &st[1]), 0);
        return std::pair(st[0].st_ino, st[1].st_ino);
    };
    const auto [out_before, header_before] = run(first);
    const auto [out_after, header_after] = run(second);
    EXPECT_NE(out_after, out_before) << "the catalogue's text changed";
    EXPECT_EQ(header_after, header_before) << "the names stayed the same";
    EXPECT_EQ(run(second).first, out_after) << "nothing changed";
}

} // namespace
