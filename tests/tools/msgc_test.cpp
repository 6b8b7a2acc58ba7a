/*
 * Tests the message compiler from source text to finished catalogue. parse_messages turns the text
 * into entries, or into errors that carry a line and a reason. build_catalogue packs the entries
 * into the bytes that msg and msg_raw look numbers up in, and the msgc tool is run as a separate
 * process and judged by its exit status and output file. The lookup's path is a global, so the
 * test that sets it closes the catalogue and clears the path again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/temp_tree.h"
#include "core/msg.h"
#include "msgc_compile.h"
#include "platform/process.h"

namespace {

TEST(Msgc, RefusesBadInput) {
    // Lines count from 1, and why is only a fragment of the expected error text, so the rest of
    // the wording may change freely.
    struct Case {
        std::string source;
        int line;
        const char* why;
    } cases[] = {
        {"301\t-\t\"a\"\n# note\n301\t-\t\"b\"\n", 3, "already given on line 1"},
        {"301\t-\t\"" + std::string(256, 'x') + "\"\n", 1, "256 bytes"},
        {"301\ts\t\"no conversion\"\n", 1, "does not fit"},
        {"301\t-\t\"%d items\"\n", 1, "does not fit"},
        {"301\td\t\"%s\"\n", 1, "does not fit"},
        {"301\ts,d\t\"%d %s\"\n", 1, "does not fit"},
        {"301\td\t\"%n\"\n", 1, "does not fit"},
        {"301\td\t\"%*d\"\n", 1, "does not fit"},
        {"abc\t-\t\"x\"\n", 1, "begins with its number"},
        {"0\t-\t\"x\"\n", 1, "begins with its number"},
        {"70000\t-\t\"x\"\n", 1, "begins with its number"},
        {"301\n", 1, "kinds are missing"},
        {"301\tq\t\"x\"\n", 1, "unknown argument kind 'q'"},
        {"301\ts,\t\"%s\"\n", 1, "unknown argument kind ''"},
        {"301\t-\tx\n", 1, "begin with a double quote"},
        {"301\t-\t\"x\n", 1, "no closing double quote"},
        {"301\t-\t\"x\" y\n", 1, "follows the closing quote"},
        {"301\t-\t\"\\q\"\n", 1, "unknown escape"},
        {"301\t-\t\"a\\x00b\"\n", 1, "NUL"},
    };
    for (const Case& c : cases) {
        std::vector<MessageEntry> entries;
        std::vector<SourceError> errors;
        EXPECT_FALSE(parse_messages(c.source, &entries, &errors)) << c.source;
        // One mistake must give exactly one error; stopping here also keeps errors[0] valid below.
        ASSERT_EQ(errors.size(), 1u) << c.source;
        EXPECT_EQ(errors[0].line, c.line) << c.source;
        EXPECT_NE(errors[0].text.find(c.why), std::string::npos) << c.source << errors[0].text;
    }
}

TEST(Msgc, ReadsTextsKindsAndEscapes) {
    const std::string source = "# heading\n"
                               "\n"
                               "1005 \t s \"Picture %s could not be shown.\"\r\n"
                               "302\t-\t\"  leading and trailing  \"\n"
                               "1000\ts,d,f,c,u\t\"%s %d %4.2f %c %u 100%%\"\n"
                               "2099\t-\t\"say \\\"hi\\\" \\\\ \\x41\\xb3\"\n";
    std::vector<MessageEntry> entries;
    std::vector<SourceError> errors;
    ASSERT_TRUE(parse_messages(source, &entries, &errors));
    ASSERT_EQ(entries.size(), 4u);
    // Entries come back sorted by number, not in source order: 1005 stands first in the text but
    // third here.
    EXPECT_EQ(entries[0].number, 302);
    EXPECT_EQ(entries[0].text, "  leading and trailing  ");
    EXPECT_TRUE(entries[0].kinds.empty());
    EXPECT_EQ(entries[1].number, 1000);
    // Kinds keep the order of the conversions; the %% in this text takes no kind.
    EXPECT_EQ(entries[1].kinds,
              (std::vector<MsgArgKind>{ARG_TEXT, ARG_INT, ARG_REAL, ARG_CHAR, ARG_UINT}));
    EXPECT_EQ(entries[2].text, "Picture %s could not be shown.");
    EXPECT_EQ(entries[2].line, 3);
    EXPECT_EQ(entries[3].text, "say \"hi\" \\ A\xb3");
}

TEST(Msgc, CatalogueReadsBackThroughTheLookup) {
    const std::string source = "302\t-\t\"Save?\"\n"
                               "1000\ts,d\t\"Loading %s (%d)\"\n"
                               "1005\t-\t\"five\"\n"
                               "1003\t-\t\"\"\n"
                               "2099\tf\t\"%4.2f\"\n";
    std::vector<MessageEntry> entries;
    std::vector<SourceError> errors;
    ASSERT_TRUE(parse_messages(source, &entries, &errors));
    TempTree t;
    const std::string path = t.file("wyndrell.msg", build_catalogue(entries));
    msg_path = path;
    msg_close();
    // The path, the open catalogue and the cache are all state outside this test, so all three are
    // renewed before the first lookup.
    msg_cache_reset();
    EXPECT_EQ(msg(302), "Save?");
    EXPECT_EQ(msg(1000, "cars", 3), "Loading cars (3)");
    EXPECT_EQ(msg(1005), "five");
    EXPECT_EQ(msg(2099, 0.5), "0.50");
    std::string raw;
    // The group of 1006 is 1006 / 100 = 10, whose highest entry here is 1005.
    EXPECT_FALSE(msg_raw(1006, &raw)) << "past the group's highest entry";
    EXPECT_EQ(msg(1004), "") << "a gap in the table";
    // This entry exists with an empty text, so msg gives the same result as for the gap at 1004.
    EXPECT_EQ(msg(1003), "");
    EXPECT_EQ(msg(301), "");
    EXPECT_EQ(msg(1900), "") << "an unused group";
    msg_close();
    msg_path.clear();
}

TEST(Msgc, ToolExitsNonZeroOnErrors) {
    TempTree t;
    const std::string tool = WYNDRELL_BUILD_DIR "/tools/msgc";
    const std::string good = t.file("good.txt", "302\t-\t\"fine\"\n");
    const std::string bad = t.file("bad.txt", "302\t-\t\"fine\"\n302\t-\t\"again\"\n");
    const std::string out = t.root + "out.msg";
    // args[0] is the program itself. Status 1 stands for bad or unreadable input, 2 for a missing
    // argument.
    struct Case {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{tool, good, out}, 0},
        {{tool, bad, t.root + "bad.msg"}, 1},
        {{tool, t.root + "missing.txt", out}, 1},
        {{tool, good}, 2},
    };
    for (const Case& c : cases) {
        pid_t pid = 0;
        int status = -1;
        ASSERT_TRUE(spawn_program(c.args, &pid));
        ASSERT_TRUE(wait_program(pid, &status));
        EXPECT_EQ(status, c.status) << c.args[1];
    }
    // The run with the missing input names this same output after the good run, so the catalogue
    // must also survive that failure.
    EXPECT_FALSE(read_file_text(out).empty());
    EXPECT_TRUE(read_file_text(t.root + "bad.msg").empty()) << "no catalogue from bad texts";
}

} // namespace
