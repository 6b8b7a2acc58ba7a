// --test, --tap, --junit and --record-case as a user runs them: cases that
// pass and fail for each reason, in each output form, and every sample's
// own cases.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "../support/files.h"
#include "../support/run_program.h"
#include "../support/temp_tree.h"

namespace {

// Runs the wyndrell program with --test on files of cases that state what they expect, and
// compares its exit status and output, mostly to the letter. The tests write their cases as JSON
// Lines with write, run them through run_wyndrell and look at the PASS and FAIL lines, the TAP and
// JUnit forms, or the refusal of a bad file. The last test goes the other way round: it records
// consultations with --record-case and feeds the recorded file back to --test. Scratch files are
// rewritten under the same names, so each must be used before the next is written.
const std::string SAMPLES = std::string(WYNDRELL_SOURCE_DIR) + "/samples/";
// Built from SAMPLES, so it has to stay below it: constants of one file are initialized in the
// order they are written.
const std::string CAR = SAMPLES + "car.kb";

// The answers of the car sample's consultation at dusk.
const std::string DUSK = R"("answers":{"car|engine cranks":"no @ 0.8","car|lights":"dim @ 0.6",)"
                         R"("car|radio":"silent","car|fuel smell":"?"})";

// Each string becomes one line, an empty string an empty line, and an existing file is replaced.
// The name is appended to dir as it is, so dir must end in a slash. The stream closes on return,
// before the caller can start a program on the file.
std::string write(const std::string& dir, const std::string& name,
                  const std::vector<std::string>& lines) {
    std::ofstream out(dir + name);
    for (const std::string& l : lines)
        out << l << "\n";
    return dir + name;
}

// The summary is matched with its number, so each of these sample files must hold exactly three
// cases; adding one to a sample means changing the text here.
TEST(TestCases, EverySampleHasCasesThatPass) {
    const std::string dir = test_temp_dir("test_cases");
    for (const char* name : {"animals", "car", "credit", "identify", "loan"}) {
        SCOPED_TRACE(name);
        const ProgramOutcome r = run_wyndrell(
            {"--batch", SAMPLES + name + ".kb", "--test", SAMPLES + name + ".cases.jsonl"}, dir);
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_NE(r.out.find("3 cases: 3 passed, 0 failed."), std::string::npos) << r.out;
    }
}

TEST(TestCases, EachCaseFailsForWhatDiffers) {
    const std::string dir = test_temp_dir("test_cases");
    // A row that names no base gets the car sample through the default of kb. The consultation at
    // dusk finds flat battery at 0.63, so the range 0.6 to 0.7 passes and 0.7 to 0.9 fails. The
    // difference then lists every value found, not just the one that missed. A case can also fail
    // without any "expect", through a question it leaves unanswered or an answer that was not
    // used.
    const struct {
        const char* name;
        std::string line;
        std::vector<std::string> differences; // empty: the case passes
        std::string kb = CAR;
    } cases[] = {
        {"found as expected",
         R"({"name":"n",)" + DUSK +
             R"(,"expect":[{"attribute":"car|fault","value":"flat battery","certainty":0.63}]})",
         {}},
        {"a certainty in its range",
         R"({"name":"n",)" + DUSK +
             R"(,"expect":[{"attribute":"car|fault","value":"flat battery","certainty":[0.6,0.7]}]})",
         {}},
        {"a value outside the range",
         R"({"name":"n",)" + DUSK +
             R"(,"expect":[{"attribute":"car|fault","value":"flat battery","certainty":[0.7,0.9]}]})",
         {"car|fault: expected is flat battery (0.70 to 0.90), found is not no fuel (0.64), is "
          "flat battery (0.63)"}},
        {"a value missing",
         R"({"name":"n",)" + DUSK +
             R"(,"expect":[{"attribute":"car|fault","relation":"is","value":"flooded engine"}]})",
         {"car|fault: expected is flooded engine, found is not no fuel (0.64), is flat battery "
          "(0.63)"}},
        {"no value expected",
         R"({"name":"n",)" + DUSK + R"(,"expect":[{"attribute":"car|advice","unknown":true}]})",
         {"car|advice: expected no value, found is charge or replace the battery (0.63), is wait "
          "ten minutes before trying again (0.50)"}},
        {"an attribute the base lacks",
         R"({"name":"n",)" + DUSK + R"(,"expect":[{"attribute":"car|colour","value":"red"}]})",
         {"car|colour: this knowledge base has no such attribute"}},
        {"answers that no longer fit the base",
         R"({"name":"n","answers":{"car|engine cranks":"no @ 0.8","car|colour":"red",)"
         R"("car|radio":"silent","car|fuel smell":"?","car|fuel gauge":"full"}})",
         {"the answer for car|colour: this knowledge base has no such attribute"}},
        {"a question the case does not answer, an answer never asked for",
         R"({"name":"n","answers":{"car|engine cranks":"no @ 0.8","car|radio":"silent",)"
         R"("car|fuel smell":"?","car|fuel gauge":"full"}})",
         {"car|lights was asked, and the case gives no answer for it",
          "the answer for car|fuel gauge was never asked for"}},
        {"an answer the attribute cannot take",
         R"({"name":"n","answers":{"applicant|debt":"lots","applicant|income":"50000"}})",
         {"the answer for applicant|debt: it takes numbers only, and lots is not one"},
         SAMPLES + "loan.kb"},
        {"a fact known at the start",
         R"({"name":"n","facts":{"car|radio":"silent"},"answers":{"car|engine cranks":"no @ 0.8",)"
         R"("car|lights":"dim @ 0.6","car|fuel smell":"?"},)"
         R"("expect":[{"attribute":"car|fault","value":"flat battery","certainty":0.63}]})",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = write(dir, "one.jsonl", {c.line});
        const ProgramOutcome r = run_wyndrell({"--batch", c.kb, "--test", file}, dir);
        // The full output is put together from the row: PASS or FAIL with the name n, the
        // differences indented by four blanks, and the summary. A range that misses thus gives
        // "FAIL n", one indented line and "1 cases: 0 passed, 1 failed."
        std::string expected = std::string(c.differences.empty() ? "PASS" : "FAIL") + " n\n";
        for (const std::string& d : c.differences)
            expected += "    " + d + "\n";
        expected += c.differences.empty() ? "1 cases: 1 passed, 0 failed.\n"
                                          : "1 cases: 0 passed, 1 failed.\n";
        // Comparing the whole text also catches a difference too many or in another order, which a
        // search for each one would miss.
        EXPECT_EQ(r.out, expected);
        // Unlike a run with --cases, a failed case here makes the exit status 1.
        EXPECT_EQ(r.status, c.differences.empty() ? 0 : 1) << r.err;
    }
}

TEST(TestCases, ResultsAsTapAndJUnit) {
    const std::string dir = test_temp_dir("test_cases");
    // The raw strings pass their backslashes on to JSON, so the second name really contains quotes
    // and a line end. The empty line between the cases must not count as one: both reports below
    // speak of two.
    const std::string file =
        write(dir, "two.jsonl",
              {R"({"name":"dusk",)" + DUSK +
                   R"(,"expect":[{"attribute":"car|fault","value":"flat battery"}]})",
               "",
               R"({"name":"a <wrong> & \"quoted\" case # 2\n",)" + DUSK +
                   R"(,"expect":[{"attribute":"car|fault","value":"no fuel"}]})"});
    const ProgramOutcome r =
        run_wyndrell({"--batch", CAR, "--tap", "--junit", dir + "out.xml", "--test", file}, dir);
    // One failed case out of two is enough for status 1, in these output forms as well.
    EXPECT_EQ(r.status, 1) << r.err;
    // A "#" in a name is escaped, lest TAP read a directive after it; a line
    // end is a blank.
    EXPECT_EQ(r.out,
              "TAP version 13\n1..2\nok 1 - dusk\nnot ok 2 - a <wrong> & \"quoted\" case \\# 2 \n"
              "# car|fault: expected is no fuel, found is not no fuel (0.64), is flat "
              "battery (0.63)\n");
    // XML needs other escapes than TAP: the # stays as it is, while <, >, & and quotes become
    // entities. The line end is written as &#10; because a parser would turn a bare one inside an
    // attribute into a blank.
    EXPECT_EQ(file_bytes(dir + "out.xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<testsuites tests=\"2\" failures=\"1\">\n"
              "  <testsuite name=\"car.kb\" tests=\"2\" failures=\"1\">\n"
              "    <testcase classname=\"car.kb\" name=\"dusk\"/>\n"
              "    <testcase classname=\"car.kb\" name=\"a &lt;wrong&gt; &amp; &quot;quoted&quot; "
              "case # 2&#10;\">\n"
              "      <failure message=\"car|fault: expected is no fuel, found is not no fuel "
              "(0.64), is flat battery (0.63)\">car|fault: expected is no fuel, found is not no "
              "fuel (0.64), is flat battery (0.63)</failure>\n"
              "    </testcase>\n"
              "  </testsuite>\n"
              "</testsuites>\n");
}

TEST(TestCases, FilesThatHoldNoCasesAreRefused) {
    const std::string dir = test_temp_dir("test_cases");
    const struct {
        std::string line;
        std::string err; // what standard error begins with
    } cases[] = {
        {"not json", "two.jsonl, line 2: "},
        {R"(["a list"])", "two.jsonl, line 2: a case is a JSON object."},
        {R"({"answers":{}})", "two.jsonl, line 2: the case has no \"name\" text."},
        {R"({"name":"n","answers":{"car|lights":"is"}})",
         "two.jsonl, line 2: is is not an answer for car|lights"},
        {R"({"name":"n","expect":[{"attribute":"car|fault","value":"x","certainty":2}]})",
         "two.jsonl, line 2: a certainty is a number from 0 to 1"},
        {R"({"name":"n","expect":[{"attribute":"car|fault","value":"x","relation":"RUN"}]})",
         "two.jsonl, line 2: \"RUN\" is not the relation of a comparison."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string file = write(dir, "two.jsonl", {R"({"name":"fine"})", c.line});
        const ProgramOutcome r = run_wyndrell({"--batch", CAR, "--test", file}, dir);
        // Status 3 tells a file that cannot be used from status 1, where cases ran and some
        // failed.
        EXPECT_EQ(r.status, 3);
        EXPECT_EQ(r.out, "");
        // Only the beginning is compared, so a message may go on after it, as with the details of
        // a JSON error.
        EXPECT_EQ(r.err.rfind("wyndrell: " + dir + c.err, 0), 0u) << r.err;
    }
}

TEST(TestCases, ARecordedConsultationPassesWhenRunAgain) {
    const std::string dir = test_temp_dir("test_cases");
    const std::string answers = SAMPLES + "car.answers";
    // Records the consultation of all goals. The next run names the same file and adds its case
    // after this one, which is why two cases are found in it later.
    ProgramOutcome r = run_wyndrell({"--batch", CAR, "--answers", answers, "--goals", "--record-to",
                                     dir + "car.jsonl", "--record-case", "at dusk"},
                                    dir);
    ASSERT_EQ(r.status, 0) << r.err;
    r = run_wyndrell({"--batch", CAR, "--answers", answers, "--goal", "car|fault", "--record-to",
                      dir + "car.jsonl", "--record-case", "the fault alone"},
                     dir);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string recorded = file_bytes(dir + "car.jsonl");
    // The answers file is recorded as the answers given, each attribute with an array and its
    // certainty with two decimals.
    EXPECT_EQ(
        recorded.rfind(R"({"name":"at dusk","answers":{"car|engine cranks":["no @ 0.80"],)", 0), 0u)
        << recorded;
    // A run of a single goal keeps that goal in its case, so that the test pursues it alone and
    // does not ask the questions of the others.
    EXPECT_NE(recorded.find(R"("goal":"car|fault")"), std::string::npos) << recorded;
    r = run_wyndrell({"--batch", CAR, "--test", dir + "car.jsonl"}, dir);
    EXPECT_EQ(r.status, 0) << r.out;
    // Results come in the order in which the cases were recorded, which shows that the second
    // recording kept the first.
    EXPECT_EQ(r.out, "PASS at dusk\nPASS the fault alone\n2 cases: 2 passed, 0 failed.\n");
    // The actions after --test find the base as its file holds it and the
    // answers file given before; a case recorded then holds no question of
    // the cases run.
    r = run_wyndrell({"--batch", CAR, "--answers", answers, "--test", dir + "car.jsonl", "--goals",
                      "--record-to", dir + "after.jsonl", "--record-case", "after"},
                     dir);
    EXPECT_EQ(r.status, 0) << r.err;
    // Had the answers file been forgotten after --test, --goals would have had to ask its
    // questions, and they would appear here.
    EXPECT_EQ(r.err, "") << "no question went to standard input";
    EXPECT_NE(r.out.find("car fault is flat battery"), std::string::npos) << r.out;
    EXPECT_EQ(file_bytes(dir + "after.jsonl")
                  .rfind(R"({"name":"after","answers":{"car|engine cranks":["no @ 0.80"],)", 0),
              0u)
        << file_bytes(dir + "after.jsonl");
    // Answers that would read back otherwise are spelt out whole.
    r = run_wyndrell({"--batch", CAR, "--answers",
                      write(dir, "odd.answers",
                            {"car|engine cranks: is not sure", "car|radio: is is on@low @ 1",
                             "car|fuel smell: ?"}),
                      "--goals", "--record-to", dir + "odd.jsonl", "--record-case", "odd"},
                     dir);
    ASSERT_EQ(r.status, 0) << r.err;
    // The value on@low has an @ of its own, and its record keeps the certainty written out, with 1
    // as 1.00. The answer before it has none added.
    EXPECT_NE(
        file_bytes(dir + "odd.jsonl")
            .find(R"("car|engine cranks":["is not sure"],"car|radio":["is is on@low @ 1.00"])"),
        std::string::npos)
        << file_bytes(dir + "odd.jsonl");
    r = run_wyndrell({"--batch", CAR, "--test", dir + "odd.jsonl"}, dir);
    // Passing shows that the recorded spelling is read back as the same answers and leads to the
    // same result.
    EXPECT_EQ(r.out, "PASS odd\n1 cases: 1 passed, 0 failed.\n");
    // A case needs a file to go to.
    r = run_wyndrell({"--batch", CAR, "--record-case", "lost"}, dir);
    // The arguments themselves are at fault, hence status 2 and not the 1 of a failed case.
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "wyndrell: --record-case lost needs --record-to FILE before it, to name the "
                     "file of cases.\n");
}

} // namespace
