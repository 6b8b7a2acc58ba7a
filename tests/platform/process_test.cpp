/*
 * Checks how a command line is split into words and how the resulting program is run. Splitting
 * knows only blanks and two limits, the length of the line and the number of words. Running passes
 * those words on without a shell, stores the exit status and switches the screen away and back
 * through the program_screen service, which a test replaces with counting hooks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/temp_tree.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/services.h"

namespace {

using Words = std::vector<std::string>;

TEST(SplitCommandLine, WordsAndLimits) {
    // The program name and 99 arguments make exactly 100 words, the most that is accepted. One
    // more " a" must be refused.
    const std::string words100 = [] {
        std::string s = "p";
        for (int i = 1; i < 100; ++i)
            s += " a";
        return s;
    }();
    struct Case {
        std::string line;
        bool ok;
        Words words;
    } cases[] = {
        {"prog", true, {"prog"}},
        {"prog a  b   c", true, {"prog", "a", "b", "c"}},
        {"   prog a ", true, {"prog", "a"}},
        {"prog\ta", true, {"prog\ta"}},             // only blanks separate
        {"prog 'a b'", true, {"prog", "'a", "b'"}}, // no quoting: no shell
        {"", false, {}},
        {"     ", false, {}},
        {std::string(COMMAND_LINE_MAX, 'x'), true, {std::string(COMMAND_LINE_MAX, 'x')}},
        {std::string(COMMAND_LINE_MAX + 1, 'x'), false, {}},
        {"p " + std::string(COMMAND_LINE_MAX, ' '), false, {}}, // too long even if blank
        {words100, true, {}},
        {words100 + " a", false, {}},
    };
    for (const Case& c : cases) {
        // Starts out filled, so that a refused line has to clear the words and an accepted one has
        // to replace them.
        Words words{"left over"};
        EXPECT_EQ(split_command_line(c.line, &words), c.ok) << c.line.substr(0, 40);
        if (!c.ok) {
            EXPECT_TRUE(words.empty());
        } else if (!c.words.empty()) {
            EXPECT_EQ(words, c.words);
        } else {
            // An accepted row with no expected words is the one at the limit, where only the count
            // is compared.
            EXPECT_EQ(words.size(), COMMAND_WORDS_MAX);
        }
    }
}

int leave_calls = 0, return_calls = 0;

TEST(RunProgram, StartsWaitsAndReportsStatus) {
    // Counted afresh on every repeat of the test.
    leave_calls = return_calls = 0;
    static const ProgramScreen COUNTING = {.leave = [](void*) { ++leave_calls; },
                                           .resume = [](void*) { ++return_calls; }};
    const ServicesScope scope(services_with(&Services::program_screen, &COUNTING));
    int status = -1;
    EXPECT_EQ(run_program("true", &status), 1);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(run_program("false", &status), 1);
    EXPECT_NE(status, 0);
    // The splitter sees no blank in the last word, so sh gets it whole and expands ${IFS} itself.
    // The shell then kills itself with SIGTERM, signal 15, which is reported as 128 + 15 = 143.
    EXPECT_EQ(run_program("sh -c kill${IFS}-TERM${IFS}$$", &status), 1);
    EXPECT_EQ(status, 128 + 15);
    // One leave and one return for each of the three programs, whether it succeeded, failed or
    // died from a signal.
    EXPECT_EQ(leave_calls, 3);
    EXPECT_EQ(return_calls, 3);
    EXPECT_EQ(run_program("no-such-program-wyndrell", &status), 0);
    EXPECT_EQ(run_program("", &status), 0);
    EXPECT_EQ(services().program_screen.ops, &COUNTING);
}

TEST(RunProgram, NoShellAndNoCutLine) {
    TempTree t;
    // Shell syntax reaches the program as plain words.
    EXPECT_EQ(run_program("touch " + t.root + "a;touch " + t.root + "b"), 1);
    EXPECT_TRUE(file_exists(t.root + "a;touch"));
    EXPECT_FALSE(file_exists(t.root + "a"));
    EXPECT_TRUE(file_exists(t.root + "b"));
    // A line over the limit is refused, not run cut short.
    const std::string line = "touch " + t.root + "c" + std::string(COMMAND_LINE_MAX, ' ') + "d";
    EXPECT_EQ(run_program(line), 0);
    EXPECT_FALSE(file_exists(t.root + "c"));
}

} // namespace
