// Running guests: the result, the arguments, the names a guest may have,
// and guests that do everything wrong, after each of which the shell runs
// the next guest as if nothing had happened.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "core/msg.h"
#include "engine/eval.h"
#include "engine/guest_manifest.h"
#include "engine/guest_run.h"
#include "expr/parser.h"
#include "guest_fixture.h"
#include "model/expression.h"
#include "model/inherit.h"
#include "model/words.h"
#include "platform/paths.h"

namespace {

using Clock = std::chrono::steady_clock;

// A well-behaved run right after: nothing of the bad one is left over.
void expect_shell_goes_on() {
    std::string result;
    ASSERT_TRUE(run_guest("probe", {"129"}, nullptr, &result));
    EXPECT_EQ(result, "0 1002");
}

TEST_F(GuestTest, ResultAndArgumentsTravelInFrames) {
    std::string result;
    ASSERT_TRUE(run("probe", {"mode:arguments", "one", "two words", "3"}, &result));
    EXPECT_EQ(result, "4 one two words 3");
    // An empty result is a result: the function's value is then unknown.
    ASSERT_TRUE(run("probe", {}, &result));
    EXPECT_EQ(result, "");
}

TEST_F(GuestTest, AtMostSixteenArgumentsArePassed) {
    std::vector<std::string> arguments{"mode:arguments"};
    for (int i = 2; i <= 20; ++i)
        arguments.push_back(std::to_string(i));
    std::string result;
    ASSERT_TRUE(run("probe", arguments, &result));
    EXPECT_EQ(result, "16 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16");
    // An expression's call passes its first 16 too.
    List* e = list_create();
    std::string call = "probe(\"mode:arguments\"";
    for (int i = 2; i <= 20; ++i)
        call += ", " + std::to_string(i);
    ASSERT_TRUE(parse_expression(e, call + ")"));
    EvalStack stack;
    evaluate_expression(&stack, e, nullptr, nullptr, false, nullptr);
    ASSERT_EQ(stack.size(), 1u);
    EXPECT_EQ(word_text(stack[0].word), "16 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16");
    release_expression(e);
}

TEST_F(GuestTest, AFailedFunctionIsUnknownAndSaysSo) {
    List* e = list_create();
    ASSERT_TRUE(parse_expression(e, "nosuchguest(1)"));
    EvalStack stack;
    evaluate_expression(&stack, e, nullptr, nullptr, false, nullptr);
    ASSERT_EQ(stack.size(), 1u);
    EXPECT_EQ(stack[0].word, unknown_word());
    EXPECT_NE(all_lines().find("The external function nosuchguest could not be run: no program of "
                               "that name is in " +
                               guests_dir()),
              std::string::npos)
        << all_lines();
    release_expression(e);
}

TEST_F(GuestTest, GuestNamesArePlainFileNamesAlongTheSearchPath) {
    std::string result;
    for (const char* name :
         {"", ".", "..", "../guests/probe", "/bin/true", "guests/probe", "./probe"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(guest_name_valid(name));
        EXPECT_FALSE(run(name, {}, &result));
    }
    // Knowledge bases written on DOS name their programs in capitals.
    EXPECT_TRUE(run("PROBE", {"129"}, &result));
    // A word's synonyms name the program when its own name does not.
    word_join_synonyms(word_intern("tester"), word_intern("probe"));
    EXPECT_TRUE(run("tester", {"129"}, &result));
    EXPECT_EQ(result, "0 1002");
    // A file that may not be run is no guest.
    const std::string plain = guests_dir() + "plainfile";
    std::ofstream(plain) << "#!/bin/sh\n";
    chmod(plain.c_str(), 0644);
    EXPECT_FALSE(run("plainfile", {}, &result));
    unlink(plain.c_str());
}

// A synonym goes through the same check as the name itself: one that is
// no plain file name is skipped and said, never run, whatever it names.
TEST_F(GuestTest, ASynonymThatIsNoPlainFileNameIsNeverRun) {
    const std::string names[] = {"../guests/probe", guests_dir() + "probe", "sub/probe", "..",
                                 "/bin/sh"};
    int k = 0;
    for (const std::string& synonym : names) {
        SCOPED_TRACE(synonym);
        const std::string word = "tester" + std::to_string(++k);
        word_join_synonyms(word_intern(word.c_str()), word_intern(synonym.c_str()));
        std::string result;
        EXPECT_FALSE(run(word, {"129"}, &result));
        EXPECT_TRUE(has_line(msg(2077, synonym, word))) << all_lines();
    }
    // A plain synonym after a refused one is still found.
    word_join_synonyms(word_intern("tester"), word_intern("../guests/probe"));
    word_join_synonyms(word_intern("tester"), word_intern("probe"));
    std::string result;
    EXPECT_TRUE(run("tester", {"129"}, &result));
    EXPECT_EQ(result, "0 1002");
}

TEST(FunctionsFile, EachLineDeclaresAFunction) {
    const struct {
        const char* what;
        std::string text;
        std::vector<std::string> entries; // "name arguments description"
        std::vector<int> bad;
    } cases[] = {
        {"a count and a description",
         "average * The mean of its numbers\nmedian 3  Middle\n",
         {"average -1 The mean of its numbers", "median 3 Middle"},
         {}},
        {"comments, blank lines and a DOS line end",
         "# name args\n\n   \nzero 0\r\n",
         {"zero 0 "},
         {}},
        {"lines that do not parse",
         "nocount\n../x 1 path\nbig 17 too many\nneg -1 no\nok 16 fine\n",
         {"ok 16 fine"},
         {1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FILE* f = fmemopen(const_cast<char*>(c.text.data()), c.text.size(), "r");
        std::vector<int> bad;
        const std::vector<FunctionEntry> entries = read_functions(f, &bad);
        std::fclose(f);
        std::vector<std::string> got;
        for (const FunctionEntry& e : entries)
            got.push_back(e.name + " " + std::to_string(e.arguments) + " " + e.description);
        EXPECT_EQ(got, c.entries);
        EXPECT_EQ(bad, c.bad);
    }
}

// Loading checks the calls: a function neither built in, declared nor
// found, and a call whose count differs from the declaration.
TEST_F(GuestTest, TheCallsOfTheKnowledgeBaseAreCheckedAgainstTheFunctionsFile) {
    Attribute* a = attribute(object("basket"), "mean");
    List* formula = list_create();
    ASSERT_TRUE(parse_expression(formula, "average(1, 2) + nothere(1) + probe(2) + sqrt(4)"));
    property_set_expression(a, PROP_FORMULA, true, formula);
    EXPECT_EQ(external_call_warnings(), std::vector<std::string>{msg(2060, "nothere")});
    const std::string file = guests_dir() + "wfunctions";
    std::ofstream(file) << "average 3 The mean\nnothere * Declared, not yet written\nprobe *\n";
    EXPECT_EQ(external_call_warnings(), std::vector<std::string>{msg(2061, "average", 2, 3)});
    unlink(file.c_str());
}

TEST_F(GuestTest, TheRunNameRunsACommandLine) {
    std::string result;
    ASSERT_TRUE(run("RUN", {"true"}, &result));
    EXPECT_EQ(result, "0");
    ASSERT_TRUE(run("r u n", {"false"}, &result));
    EXPECT_EQ(result, "1");
    EXPECT_FALSE(run("RUN", {"no-such-program-here"}, &result));
    // Nothing is cut: a longer argument or line fails.
    EXPECT_FALSE(run("RUN", {"echo", std::string(512, 'x')}, &result));
    EXPECT_FALSE(run("RUN", {"echo", std::string(400, 'x'), std::string(300, 'y')}, &result));
}

TEST_F(GuestTest, WhatAGuestPrintsGoesToTheLog) {
    std::string result;
    ASSERT_TRUE(run("probe", {"mode:say"}, &result));
    const std::string log = guest_log();
    EXPECT_NE(log.find("said on standard output"), std::string::npos) << log;
    EXPECT_NE(log.find("said on standard error"), std::string::npos) << log;
}

TEST_F(GuestTest, TheWindowRecordTravelsInTheStartFrame) {
    GuestWindowView window;
    window.handle = 77;
    window.owner = "probe";
    const int16_t event[7] = {1, 0, 0, 27, 1, 0, 0};
    std::copy(std::begin(event), std::end(event), window.event);
    window.event_pending = true;
    std::string result;
    ASSERT_TRUE(run_guest("probe", {"mode:window"}, &window, &result));
    EXPECT_EQ(result, "77 probe 1 1 0 0 27 1");
    ASSERT_TRUE(run_guest("probe", {"mode:window"}, nullptr, &result));
    EXPECT_EQ(result, "0  0 0 0 0 0 0");
}

// Frames written raw by the guest, each of which must fail the run, and
// the reason the run gives.
struct Hostile {
    const char* what;
    std::vector<std::string> arguments;
    std::string reason;
};

std::string hex_frame(const std::string& header_and_body) {
    return "mode:raw:" + header_and_body;
}

TEST_F(GuestTest, MalformedFramesAndBrokenGuestsFailTheirRunOnly) {
    const Hostile cases[] = {
        {"a kind the shell never takes (a start frame)",
         {hex_frame("0000000001000000")},
         msg(2025, 1u, 4u)},
        {"a reply frame from the guest",
         {hex_frame("0600000003000000000000000000")},
         msg(2025, 3u, 4u)},
        {"an unknown kind", {hex_frame("0000000009000000")}, msg(2025, 9u, 0u)},
        {"reserved bits set",
         {hex_frame("0a00000002000100"
                    "8100"
                    "0000000000000000")},
         msg(2025, 2u, 0u)},
        {"a length over the bound", {hex_frame("ffffff7f02000000")}, msg(2025, 2u, 0u)},
        {"an unknown slot tag",
         {hex_frame("0a00000002000000"
                    "8100"
                    "0900000000000000")},
         msg(2025, 2u, 11u)},
        {"a text longer than its frame",
         {hex_frame("0e00000002000000"
                    "7a00"
                    "03ff000000"
                    "00000000000000")},
         msg(2025, 2u, 15u)},
        {"a NUL inside a text",
         {hex_frame("1100000002000000"
                    "7a00"
                    "03030000006100"
                    "62"
                    "00000000000000")},
         msg(2025, 2u, 15u)},
        {"bytes after the last slot",
         {hex_frame("0b00000002000000"
                    "8100"
                    "0000000000000000ff")},
         msg(2025, 2u, 18u)},
        {"a buffer over the bound",
         {hex_frame("0e00000002000000"
                    "8100"
                    "0500001100"
                    "00000000000000")},
         msg(2025, 2u, 15u)},
        {"an unknown handle", {"132~h:123456"}, msg(2027, 123456u)},
        {"a result longer than 511 characters", {"mode:long-result"}, msg(2026, 600u)},
        {"a frame cut short by the guest's end", {"mode:midframe"}, msg(2083, 0u)},
        {"no result (exit status 3)", {"mode:exit"}, msg(2023, 3)},
        {"no result (exit status 0)", {"mode:exit0"}, msg(2023, 0)},
        {"a crash", {"mode:crash"}, msg(2024, 6, std::string("Aborted"))},
    };
    for (const Hostile& c : cases) {
        SCOPED_TRACE(c.what);
        std::string result = "left over";
        GuestFailure failure;
        EXPECT_FALSE(run_guest("probe", c.arguments, nullptr, &result, &failure));
        EXPECT_EQ(result, "");
        EXPECT_TRUE(failure.started);
        EXPECT_EQ(failure.reason, c.reason);
        expect_shell_goes_on();
    }
    // The conclusions say that the program ran and failed, and why.
    List* e = list_create();
    ASSERT_TRUE(parse_expression(e, "probe(\"mode:exit\")"));
    EvalStack stack;
    evaluate_expression(&stack, e, nullptr, nullptr, false, nullptr);
    EXPECT_TRUE(has_line(msg(2079, "probe", msg(2023, 3)))) << all_lines();
    release_expression(e);
}

// Programs that cannot be run say why, before anything starts.
TEST_F(GuestTest, AProgramThatCannotBeRunSaysWhy) {
    const std::string plain = guests_dir() + "notrunnable";
    std::ofstream(plain) << "#!/bin/sh\n";
    chmod(plain.c_str(), 0644);
    const struct {
        std::string name, reason;
    } cases[] = {
        {"notrunnable", msg(2021, plain)},
        {"sub/probe", msg(2022, "sub/probe")},
        {"nothere", "no program of that name is in " + guests_dir() + ", "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string result;
        GuestFailure failure;
        EXPECT_FALSE(run_guest(c.name, {}, nullptr, &result, &failure));
        EXPECT_FALSE(failure.started);
        EXPECT_EQ(failure.reason.substr(0, c.reason.size()), c.reason);
    }
    unlink(plain.c_str());
}

TEST_F(GuestTest, UnknownCodesAndWrongSlotsAreAnsweredNotFatal) {
    // Status 2 for a code the shell does not know; 1 for slots that do not
    // fit the request; the guest goes on after both.
    EXPECT_EQ(probe({"93", "157", "200", "122~n:5", "124~t:a", "129"}),
              "2 0 ; 2 0 ; 2 0 ; 1 0 ; 1 0 ; 0 1002");
}

TEST_F(GuestTest, AGuestThatNeverAnswersIsStoppedFromTheEscCheck) {
    const char* modes[] = {"mode:hang", "mode:ignore-term", "mode:flood", "mode:hang-after-result"};
    for (const char* mode : modes) {
        SCOPED_TRACE(mode);
        script.keep_going_calls = 0;
        script.keep_going_after = 2;
        const Clock::time_point start = Clock::now();
        std::string result;
        EXPECT_FALSE(run("probe", {mode}, &result));
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        // A few checks, and a second's grace for a guest that ignores
        // SIGTERM before SIGKILL.
        EXPECT_LT(seconds, 4.0);
        EXPECT_EQ(script.keep_going_calls, 3);
        script.keep_going_after = -1;
        expect_shell_goes_on();
    }
}

// Whether the process is gone (a zombie that nobody reaps counts as gone).
bool process_gone(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    const size_t close = line.rfind(')');
    return close != std::string::npos && line.substr(close + 2, 1) == "Z";
}

// Stopping a guest ends its whole process group: a child that ignores
// SIGTERM gets SIGKILL after the grace.
TEST_F(GuestTest, StoppingAGuestEndsWhatItStartedInItsGroup) {
    const std::string file = scratch_dir() + "orphan.pid";
    script.keep_going_after = 1;
    std::string result;
    EXPECT_FALSE(run("probe", {"mode:orphan:" + file}, &result));
    script.keep_going_after = -1;
    int child = 0;
    std::ifstream(file) >> child;
    ASSERT_GT(child, 0);
    bool gone = false;
    for (int i = 0; i < 100 && !(gone = process_gone(child)); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(gone) << "the child " << child << " outlived its stopped guest";
    if (!gone) kill(child, SIGKILL);
    expect_shell_goes_on();
}

TEST_F(GuestTest, RunsNestAndEachKeepsItsOwnArguments) {
    // A formula that calls a guest, pursued at the request of a guest.
    Attribute* mean = attribute(object("basket"), "mean");
    List* formula = list_create();
    ASSERT_TRUE(parse_expression(formula, "average(2, 4)"));
    property_set_expression(mean, PROP_FORMULA, true, formula);
    EXPECT_EQ(probe({"103~t:basket|mean~b:32~n:32~q~n:1~n:1", "96~n:1~b:64~n:64"}),
              "0 6 1=[3] 3=1 ; 0 0 1=[103~t:basket|mean~b:32~n:32~q~n:1~n:1]");
}

} // namespace
