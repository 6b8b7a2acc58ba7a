// Case files: each case consulted from the same state, its results a line
// of JSON Lines or a row of CSV in input order, whatever goes wrong with
// one case (or with the worker consulting it) costing that case alone.
#include <gtest/gtest.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <thread>

#include "../support/child_program.h"
#include "../support/run_program.h"
#include "../support/temp_tree.h"

namespace {

// Runs the wyndrell program as a separate process over files of cases and checks what it writes
// for each case, its exit status and its messages. Most tests write a file into a TempTree, pass
// it to run_wyndrell with --cases, split standard output with lines_of and match line i of the
// results to case i of the input. Tests that must send a signal in mid-run use Child instead,
// which gives them the pid and the pipes. To compare a batch with separate runs, report_values and
// result_values bring the printed report and the JSON results to the same "relation value
// certainty" strings.
const std::string SAMPLES = std::string(WYNDRELL_SOURCE_DIR) + "/samples/";

// The line ends are dropped, and the one that closes the text adds no empty string after it, so
// the size equals the number of result lines. Empty text gives an empty vector, while an empty
// line in the middle is kept as an empty string.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// The vector is taken by value, so the caller's argument list stays as it was and can be extended
// again with another value.
std::vector<std::string> with(std::vector<std::string> a, const std::string& b) {
    a.push_back(b);
    return a;
}

// A write to a pipe may take fewer bytes than it was offered, so the loop goes on from the first
// byte not yet taken. An error or a write of zero bytes ends it with false; empty text is a
// success without a write.
bool write_all(int fd, const std::string& text) {
    for (size_t at = 0; at < text.size();) {
        const ssize_t n = ::write(fd, text.data() + at, text.size() - at);
        if (n <= 0) return false;
        at += size_t(n);
    }
    return true;
}

// The stream is a temporary that is destroyed at the end of its statement, which flushes and
// closes the file. A program started with the returned path therefore finds the whole text. Binary
// mode keeps invalid UTF-8 and line ends as given, and a file already there is replaced.
std::string write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// The suffix ends the name of the cases file and is all that differs between the command lines of
// a .jsonl and a .csv row. In the expected pieces the word CASES stands for the path of that file,
// which is not known until the test has its directory.
struct InputCase {
    const char* name;
    const char* suffix;
    std::string text;
    std::vector<std::string> expected; // a piece of each result line, in order
};

TEST(Cases, EachCaseGetsItsResultOrItsReason) {
    // Five answers without the braces around them, so that rows of the table can set them inside
    // an object of their own, after whatever id they choose.
    const std::string credit = "\"applicant|age\":\"42\",\"applicant|income\":\"48000\","
                               "\"applicant|savings\":\"> 5000\",\"applicant|amount\":\"24000\","
                               "\"applicant|years\":\"2\"";
    // The piece starts at "id" and not at the opening brace because it is looked for inside the
    // result line, not compared with the whole of it.
    const std::string approve =
        R"("id":"a","status":"done","goals":[{"attribute":"applicant|decision","values":[{"relation":"is","value":"approve","certainty":0.9}]}])";
    // A case without an id is named by its line or row number, and a numeric id such as 7 comes
    // back as the text "7". An empty line gives no result, and CSV does not count it as a row: the
    // header is row 1, a is row 2, b is row 3, so the short row c is reported as row 4. The long
    // line has 1048576 letters and 9 bytes of JSON around them, just over the limit, and is named
    // "1" although it carries an id.
    const std::vector<InputCase> table = {
        {"good cases, rows and objects alike, an empty line between",
         ".jsonl",
         "{\"id\":\"a\",\"answers\":{" + credit +
             "}}\n\n"
             "{\"id\":7,\"answers\":[{\"attribute\":\"applicant|age\",\"value\":19}]}\n",
         {approve,
          R"("id":"7","status":"done","goals":[{"attribute":"applicant|decision","values":[]}])"}},
        {"an unknown attribute, then a good case",
         ".jsonl",
         "{\"id\":\"x\",\"answers\":{\"nobody|age\":\"3\"}}\n{\"id\":\"a\",\"answers\":{" + credit +
             "}}\n",
         {R"("id":"x","status":"failed","reason":"CASES, line 1: this knowledge base has no attribute nobody|age.")",
          approve}},
        {"a certainty out of range and a value of the wrong kind",
         ".jsonl",
         "{\"answers\":[{\"attribute\":\"applicant|age\",\"value\":\"42\",\"certainty\":1.5}]}\n"
         "{\"answers\":{\"applicant|age\":\"old\"}}\n",
         {R"("id":"1","status":"failed","reason":"CASES, line 1: applicant|age: 42 @ 1.5 is not an answer)",
          R"("id":"2","status":"failed","reason":"CASES, line 2: applicant|age takes numbers only, and old is not one.")"}},
        {"a duplicate id",
         ".jsonl",
         "{\"id\":\"a\"}\n{\"id\":\"a\"}\n",
         {R"("id":"a","status":"done")",
          R"("id":"a","status":"failed","reason":"CASES, line 2: the id a was already given to the case of line 1.")"}},
        {"not JSON, not an object, invalid UTF-8",
         ".jsonl",
         "{\"id\":\"a\"\n[1]\n{\"id\":\"\xff\"}\n",
         {R"("id":"1","status":"failed","reason":"CASES, line 1 is not JSON: parse error)",
          R"("id":"2","status":"failed","reason":"CASES, line 2: a case is a JSON object.")",
          R"("id":"3","status":"failed","reason":"CASES, line 3 is not JSON: )"}},
        {"a line over a mebibyte, then a good case",
         ".jsonl",
         "{\"id\":\"" + std::string(1 << 20, 'x') + "\"}\n{\"id\":\"a\",\"answers\":{" + credit +
             "}}\n",
         {R"("id":"1","status":"failed","reason":"CASES, line 1 is longer than 1048576 bytes.")",
          approve}},
        {"CSV: answers in the cells, a certainty column, a short row, an empty line",
         ".csv",
         "id,applicant|age,applicant|income,applicant|savings,applicant|amount,applicant|years,"
         "applicant|age@certainty\n"
         "a,42,48000,> 5000,24000,2,\n\nb,19,,,,,0.5\nc,1,2\n",
         {R"("a","done","","approve @ 0.90")", R"("b","done","","")",
          R"("c","failed","CASES, row 4 has 3 fields, and the header has 7.","")"}},
        {"CSV: a value of the wrong kind, invalid UTF-8",
         ".csv",
         "applicant|age\nold\n\xff\n",
         {R"("2","failed","CASES, row 2: applicant|age takes numbers only, and old is not one.","")",
          R"("3","failed","CASES, row 3 is not valid UTF-8.","")"}},
    };
    TempTree tree;
    for (const InputCase& row : table) {
        SCOPED_TRACE(row.name);
        // Rows with the same suffix write to the same path, each replacing the file of the row
        // before, which has been read by then.
        const std::string path = write(tree.root + "cases" + row.suffix, row.text);
        const ProgramOutcome o =
            run_wyndrell({"--batch", SAMPLES + "credit.kb", "--cases", path, "--goals"}, tree.root);
        // A failed case shows in its own result and leaves the exit status at 0, so this holds for
        // the rows full of bad input too.
        EXPECT_EQ(o.status, 0) << o.err;
        std::vector<std::string> results = lines_of(o.out);
        // CSV output begins with a header that JSON Lines lacks. It is checked and then removed,
        // so that results[i] belongs to expected[i] in both forms.
        if (std::string(row.suffix) == ".csv") {
            ASSERT_FALSE(results.empty());
            EXPECT_EQ(results[0], R"("id","status","reason","applicant|decision")");
            results.erase(results.begin());
        }
        // This must stop the test on a mismatch, since the loop below uses the index of one vector
        // in the other.
        ASSERT_EQ(results.size(), row.expected.size()) << o.out;
        for (size_t i = 0; i < results.size(); ++i) {
            std::string expected = row.expected[i];
            // The 5 is the length of CASES. Each search begins at the start of the text again, so
            // the loop ends only because the path put in does not contain that word in capitals.
            for (size_t at; (at = expected.find("CASES")) != std::string::npos;)
                expected.replace(at, 5, path);
            EXPECT_NE(results[i].find(expected), std::string::npos)
                << "result " << i << ": " << results[i] << "\nexpected: " << expected;
        }
    }
}

// The values of the goal report ("is approve  (certainty 0.90)") of a run,
// in order, and of the results of the cases, written alike.
std::vector<std::string> report_values(const std::string& text) {
    std::vector<std::string> out;
    // The two blanks before the bracket separate value from certainty, and the \S keeps trailing
    // blanks out of the value. "is approve  (certainty 0.90)" gives "is approve" and "0.90",
    // joined below as "is approve 0.90".
    const std::regex value(R"(^(.*\S)  \(certainty ([0-9.]+)\)$)");
    bool in_report = false;
    for (const std::string& line : lines_of(text)) {
        // A line with this text both opens and closes the report, so the flag flips each time.
        // Lines outside the pair are ignored even if they look like values.
        if (line.find("Report of goals") != std::string::npos) in_report = !in_report;
        std::smatch m;
        if (in_report && std::regex_match(line, m, value))
            out.push_back(m[1].str() + " " + m[2].str());
    }
    return out;
}

// Works on the text of one result line and collects its values across goals, in the order written.
// A line without values gives an empty vector, which equals that of a report without values.
std::vector<std::string> result_values(const std::string& line) {
    std::vector<std::string> out;
    // An escaped character is matched as a pair, so \" inside a value does not end it. The raw
    // string needs the delimiter re because the pattern itself contains a bracket followed by a
    // quote, which would close a plain one.
    const std::regex value(
        R"re(\{"relation":"([^"]*)","value":"((?:[^"\\]|\\.)*)","certainty":([0-9.e-]+)\})re");
    for (auto it = std::sregex_iterator(line.begin(), line.end(), value);
         it != std::sregex_iterator(); ++it) {
        // JSON gives the certainty as a bare number, the report with two decimals. Formatting 0.9
        // as 0.90 here makes the strings comparable.
        char certainty[16];
        std::snprintf(certainty, sizeof certainty, "%.2f", std::stod((*it)[3].str()));
        out.push_back((*it)[1].str() + " " + (*it)[2].str() + " " + certainty);
    }
    return out;
}

// Cases made from a sample's answers file: all of it, none of it, and every
// line left out in turn.
std::vector<std::vector<std::string>> sample_cases(const std::string& answers) {
    std::vector<std::string> lines;
    // Empty lines and # comments of the answers file are no answers, and leaving one of them out
    // would only repeat the full case.
    for (const std::string& line : lines_of(answers))
        if (!line.empty() && line[0] != '#') lines.push_back(line);
    // N answers make N + 2 cases. Lines a, b and c give abc, nothing, bc, ac and ab.
    std::vector<std::vector<std::string>> cases = {lines, {}};
    for (size_t skip = 0; skip < lines.size(); ++skip) {
        cases.push_back({});
        for (size_t i = 0; i < lines.size(); ++i)
            if (i != skip) cases.back().push_back(lines[i]);
    }
    return cases;
}

// The answers of a case line ({"answers": {REFERENCE: [ANSWER, ...]}}), as
// the lines of an answers file.
std::string answers_file_of(const std::string& case_line) {
    // A line that is not JSON throws here and fails the test, so this serves only for cases
    // expected to be good.
    const nlohmann::json c = nlohmann::json::parse(case_line);
    std::string lines;
    // A case without answers yields an empty object and so an empty answers file. The object is
    // kept in a variable because items() refers to it throughout the loop.
    const nlohmann::json all = c.value("answers", nlohmann::json::object());
    for (const auto& [reference, answers] : all.items()) {
        // One answer may stand alone or in an array; wrapping the single one lets the loop below
        // treat both alike. Several answers for one attribute become several lines in their order.
        nlohmann::json items = answers;
        if (!items.is_array()) items = nlohmann::json::array({answers});
        for (const auto& answer : items)
            lines += reference + ": " + answer.get<std::string>() + "\n";
    }
    return lines;
}

// Every sample: the consultations of its test cases, and those made from
// its answers file where it has one, each as a case and as a run of its own.
TEST(Cases, EveryCaseGivesWhatARunOfItsOwnGives) {
    TempTree tree;
    for (const char* sample : {"animals", "car", "credit", "identify", "loan", "plants"}) {
        SCOPED_TRACE(sample);
        const std::string kb = SAMPLES + sample + ".kb";
        std::vector<std::string> jsonl = lines_of(file_bytes(SAMPLES + sample + ".cases.jsonl"));
        const std::string answers_file = SAMPLES + sample + ".answers";
        // A sample without an answers file is still tested with the cases of its .cases.jsonl.
        if (access(answers_file.c_str(), R_OK) == 0)
            for (const auto& lines : sample_cases(file_bytes(answers_file))) {
                std::string rows;
                for (const std::string& line : lines) {
                    // The first colon ends the attribute, so later ones stay in the answer:
                    // "car|lights: dim" becomes the key car|lights and the value " dim", its blank
                    // included. dump() adds the quotes and escapes.
                    const size_t colon = line.find(':');
                    rows += std::string(rows.empty() ? "" : ",") +
                            nlohmann::json(line.substr(0, colon)).dump() + ":" +
                            nlohmann::json(line.substr(colon + 1)).dump();
                }
                jsonl.push_back("{\"answers\":{" + rows + "}}");
            }
        std::string cases;
        std::vector<std::vector<std::string>> expected;
        // The same line goes into the batch and, turned into an answers file, to a run of its own.
        // That keeps expected[i] in step with line i of the batch.
        for (size_t i = 0; i < jsonl.size(); ++i) {
            cases += jsonl[i] + "\n";
            const std::string file = write(tree.root + "one.answers", answers_file_of(jsonl[i]));
            const ProgramOutcome one =
                run_wyndrell({"--batch", kb, "--answers", file, "--goals"}, tree.root);
            ASSERT_EQ(one.status, 0) << one.err;
            expected.push_back(report_values(one.out));
        }
        const std::string path = write(tree.root + "cases.jsonl", cases);
        std::string previous;
        // Once with a single job and once with several, so that both are held to the separate
        // runs.
        for (const char* jobs : {"1", "3"}) {
            SCOPED_TRACE(std::string("--jobs ") + jobs);
            const ProgramOutcome all = run_wyndrell(
                {"--batch", kb, "--cases", path, "--goals", "--jobs", jobs}, tree.root);
            ASSERT_EQ(all.status, 0) << all.err;
            const std::vector<std::string> results = lines_of(all.out);
            ASSERT_EQ(results.size(), jsonl.size()) << all.out;
            for (size_t i = 0; i < results.size(); ++i) {
                // Without this a failed case could pass unnoticed where the separate run found no
                // values either, as both vectors would be empty.
                EXPECT_NE(results[i].find("\"status\":\"done\""), std::string::npos) << results[i];
                EXPECT_EQ(result_values(results[i]), expected[i])
                    << "case " << i << ": " << results[i];
            }
            // Skipped on the first pass, when there is nothing to compare. On the second the whole
            // output must be the same byte for byte, whatever the number of jobs.
            if (!previous.empty()) {
                EXPECT_EQ(all.out, previous);
            }
            previous = all.out;
        }
    }
}

// Workers share what the parent opened before they were forked (the message
// catalogue among it): none of it may be moved under the others.
TEST(Cases, ManyWorkersGiveWhatOneProcessGives) {
    TempTree tree;
    // Rows are derived from their index, so that neighbours differ and a result given to the wrong
    // case would tend to show. Row 1 is a1,17,9000,500,24000,2, while rows 0, 3, 6 and so on have
    // "old" as their age, 1000 failures among 3000 rows.
    std::string text = "id,applicant|age,applicant|income,applicant|savings,applicant|amount,"
                       "applicant|years\n";
    // Every third case fails, so that its reason is read from the catalogue
    // while other workers read their own messages from it.
    for (int i = 0; i < 3000; ++i)
        text += "a" + std::to_string(i) + "," +
                (i % 3 ? std::to_string(16 + i % 60) : std::string("old")) + "," +
                std::to_string(8000 + 1000 * (i % 97)) + "," + std::to_string(500 * (i % 31)) +
                ",24000," + std::to_string(1 + i % 9) + "\n";
    const std::string path = write(tree.root + "applicants.csv", text);
    // The list ends in --jobs with its value still missing; with() supplies it for each run.
    const std::vector<std::string> arguments = {
        "--batch", SAMPLES + "credit.kb", "--cases", path, "--goals", "--jobs"};
    const ProgramOutcome one = run_wyndrell(with(arguments, "1"), tree.root);
    ASSERT_EQ(one.status, 0) << one.err;
    // How the workers interleave varies from run to run, so the comparison is made three times to
    // give a clash more chances to appear.
    for (int round = 0; round < 3; ++round) {
        const ProgramOutcome many = run_wyndrell(with(arguments, "8"), tree.root);
        EXPECT_EQ(many.status, 0) << many.err;
        EXPECT_EQ(many.out, one.out) << "round " << round;
    }
}

// The process ids of the program's children (its workers).
std::vector<pid_t> children_of(pid_t parent) {
    std::vector<pid_t> out;
    // Linux lists here the children started by the main thread, separated by blanks. If the file
    // cannot be opened the result is empty, which the caller has to check before using it.
    std::ifstream in("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) +
                     "/children");
    for (pid_t pid; in >> pid;)
        out.push_back(pid);
    return out;
}

// The ids run from 0 to count - 1 in input order and the answers are all alike, so a result can be
// checked for its place by its id alone.
std::string many_cases(int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "{\"id\":\"" + std::to_string(i) +
                "\",\"answers\":{\"applicant|age\":\"42\",\"applicant|income\":\"48000\","
                "\"applicant|savings\":\"> 5000\",\"applicant|amount\":\"24000\","
                "\"applicant|years\":\"2\"}}\n";
    return text;
}

TEST(Cases, AWorkerKilledCostsOnlyTheCaseItWasOn) {
    TempTree tree;
    // Large enough that cases should still be left when the signal is sent soon after result 100;
    // a run already over would have no worker to kill.
    const int count = 40000;
    const std::string path = write(tree.root + "many.jsonl", many_cases(count));
    Child c({"--batch", SAMPLES + "credit.kb", "--cases", path, "--goals", "--jobs", "2"});
    // Seeing this result proves that the workers have been started and are consulting, so
    // children_of has something to find.
    ASSERT_TRUE(c.wait_for(c.out, "\"id\":\"100\"", 10000ms)) << c.err_text;
    std::vector<pid_t> workers = children_of(c.pid);
    ASSERT_FALSE(workers.empty());
    kill(workers[0], SIGKILL);
    // Losing a worker does not fail the run: the remaining cases must still be consulted and the
    // status stays 0.
    EXPECT_EQ(c.status(60000ms), 0) << c.err_text;
    const std::vector<std::string> results = lines_of(c.out_text);
    ASSERT_EQ(results.size(), size_t(count));
    int failed = 0;
    for (int i = 0; i < count; ++i) {
        // Searching backwards from position 0 matches only at the start of the line. The quote
        // closing the id keeps 1 from matching 10.
        ASSERT_EQ(results[size_t(i)].rfind("{\"id\":\"" + std::to_string(i) + "\"", 0), 0u)
            << "in order, none lost or doubled: " << results[size_t(i)];
        if (results[size_t(i)].find("\"status\":\"failed\"") != std::string::npos) {
            ++failed;
            EXPECT_NE(results[size_t(i)].find("The worker consulting this case ended (killed by "
                                              "the signal Killed)"),
                      std::string::npos)
                << results[size_t(i)];
        }
    }
    // Zero is allowed too, since the signal may reach the worker while it has no case in hand.
    EXPECT_LE(failed, 1);
}

TEST(Cases, SigintStopsTheRunAndSaysHowManyWereDone) {
    for (const char* jobs : {"1", "2"}) {
        SCOPED_TRACE(std::string("--jobs ") + jobs);
        // Cases come from a pipe that stays open, so the run waits for more.
        Child c({"--batch", SAMPLES + "credit.kb", "--cases", "-", "--goals", "--jobs", jobs});
        const std::string text = many_cases(50);
        ASSERT_EQ(write_all(c.in, text), true);
        // The result of the last case must be out before the signal is sent. Otherwise the count
        // of 50 in the message would depend on timing.
        ASSERT_TRUE(c.wait_for(c.out, "\"id\":\"49\"", 20000ms)) << c.err_text;
        kill(c.pid, SIGINT);
        EXPECT_EQ(c.status(20000ms), 1) << c.err_text;
        EXPECT_NE(c.err_text.find("The cases were interrupted (SIGINT) after 50 of them had their "
                                  "results, 0 of which failed."),
                  std::string::npos)
            << c.err_text;
        // Results already written survive the interruption, and the message about it goes to
        // standard error, so it adds no line here.
        EXPECT_EQ(lines_of(c.out_text).size(), 50u);
    }
}

// How? of a case is its own: the record of the case before is gone.
TEST(Cases, EachCaseExplainsItsOwnValues) {
    TempTree tree;
    // The first case leads to an identity, the second has no answers, and the third holds a check
    // mark that is valid JSON but no character of the knowledge base. Their order matters: the
    // second can only show leftovers if the first was consulted before it.
    const std::string path =
        write(tree.root + "c.jsonl",
              "{\"id\":\"zebra\",\"answers\":{\"specimen A|covering\":\"hair\",\"specimen "
              "A|flies\":\"no\",\"specimen A|diet\":\"grass\"}}\n"
              "{\"id\":\"none\",\"answers\":{}}\n"
              "{\"id\":\"ascii only\",\"answers\":{\"specimen A|covering\":\"hair \u2713\"}}\n");
    const ProgramOutcome o = run_wyndrell({"--batch", SAMPLES + "identify.kb", "--cases", path,
                                           "--goals", "--explain", "specimen A|identity"},
                                          tree.root);
    ASSERT_EQ(o.status, 0) << o.err;
    const std::vector<std::string> results = lines_of(o.out);
    ASSERT_EQ(results.size(), 3u) << o.out;
    EXPECT_NE(results[0].find("\"kind\":\"how\""), std::string::npos) << results[0];
    EXPECT_NE(results[0].find("What covers its body?"), std::string::npos) << results[0];
    EXPECT_NE(results[1].find("\"kind\":\"why_not\""), std::string::npos) << results[1];
    // The question may well be mentioned in explaining why there is no value, so the search is for
    // the question recorded together with an answer.
    EXPECT_EQ(results[1].find("What covers its body?\",\"kind\":\"answer\""), std::string::npos)
        << "no answer of the case before: " << results[1];
    EXPECT_NE(results[2].find("holds a character that the knowledge base cannot hold"),
              std::string::npos)
        << results[2];
}

TEST(Cases, ActionsThatCannotRunPerCaseAreRefused) {
    TempTree tree;
    // An empty object is a case without answers and nothing to object to, so a refusal below comes
    // from the arguments.
    const std::string path = write(tree.root + "c.jsonl", "{}\n");
    // Status 2 goes with arguments that cannot be used, 3 with a cases file that cannot be read.
    struct Row {
        std::vector<std::string> arguments;
        int status;
        const char* message;
    } table[] = {
        {{"--cases", path}, 2, "Name the actions to run for each case after --cases"},
        {{"--cases", path, "--goals", "--save-kb", tree.root + "x.kb"},
         2,
         "--save-kb cannot run for each case"},
        {{"--cases", path, "--backchain", "nobody|x"}, 2, "No attribute is named nobody|x."},
        {{"--cases", path, "--goals", "--jobs", "many"}, 2, "many is not a number of jobs"},
        {{"--cases", path, "--goals", "--results", "xml"}, 2, "xml is not a kind of results"},
        {{"--cases", tree.root + "none.jsonl", "--goals"}, 3, "none.jsonl cannot be read"},
    };
    for (const Row& row : table) {
        std::vector<std::string> arguments = {"--batch", SAMPLES + "credit.kb"};
        arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
        const ProgramOutcome o = run_wyndrell(arguments, tree.root);
        SCOPED_TRACE(row.message);
        EXPECT_EQ(o.status, row.status) << o.err;
        EXPECT_NE(o.err.find(row.message), std::string::npos) << o.err;
        // No output means that the refusal came before the first result, not halfway through the
        // cases.
        EXPECT_EQ(o.out, "");
    }
}

} // namespace
