// --format json: every event the samples' consultations, listings, status
// reports and explanations give is valid against its schema (docs/json/),
// every line parses with python3 -m json.tool, and the events hold what the
// text report holds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "run_program.h"
#include "temp_tree.h"

namespace {

// Ends in a slash because sample names are appended to it directly; the schema directory below is
// passed on as it stands.
const std::string SAMPLES = std::string(WYNDRELL_SOURCE_DIR) + "/samples/";
const std::string SCHEMAS = std::string(WYNDRELL_SOURCE_DIR) + "/docs/json";
const std::string VALIDATOR = std::string(WYNDRELL_SOURCE_DIR) + "/tests/json/validate_events.py";

// The name is the common stem of the sample's files: car stands for car.kb and, where answers is
// true, car.answers. Attributes to explain are written object|attribute.
struct Sample {
    const char* name;
    bool answers;                       // it has an answers file (else: standard input ends)
    std::vector<std::string> explained; // attributes to explain
};

const Sample SAMPLE_RUNS[] = {
    {"car", true, {"car|fault", "car|advice", "car|fuel smell"}},
    {"identify", true, {"specimen A|identity", "specimen B|identity", "specimen B|diet"}},
    {"credit", true, {"applicant|decision"}},
    {"animals", false, {"animal|kind"}},
    {"loan", false, {"applicant|decision", "applicant|percent"}},
};

// Builds the arguments of one full run. Apart from the format they are the same for text and JSON,
// which is what makes the two outputs comparable. Explanations come last, one --explain for each
// attribute, and a caller may append further actions.
std::vector<std::string> consultation(const Sample& s, const std::string& format) {
    std::vector<std::string> args = {"--batch", SAMPLES + s.name + ".kb", "--format", format};
    if (s.answers) args.insert(args.end(), {"--answers", SAMPLES + s.name + ".answers"});
    args.insert(args.end(),
                {"--option", "trace_inference=yes", "--option", "show_statistics=yes", "--goals"});
    for (const std::string& a : s.explained)
        args.insert(args.end(), {"--explain", a});
    return args;
}

// Gives the command's exit status, or -1 when it did not exit normally, for example when a signal
// ended it. Exit statuses are never negative, so -1 cannot be mistaken for one.
int shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Parses one event a line. The false argument turns exceptions off: a line that is not JSON
// becomes a discarded value and keeps its place in the list instead of being dropped.
std::vector<nlohmann::json> events(const std::string& out) {
    std::vector<nlohmann::json> all;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        all.push_back(nlohmann::json::parse(line, nullptr, false));
    return all;
}

// The goal report as the text mode writes it, from its event.
std::string report_text(const nlohmann::json& report) {
    // The result is compared with the text report as a whole string, so the order of goals and
    // values, the two blanks before the bracket and the blank line after each goal all count.
    std::ostringstream text;
    char certainty[32];
    for (const auto& goal : report["goals"]) {
        text << goal["object"].get<std::string>() << ' ' << goal["attribute"].get<std::string>()
             << ":\n";
        if (goal["values"].empty()) text << "no value (unknown)\n";
        for (const auto& v : goal["values"]) {
            // Two decimals, as in the text report: a certainty of 1 becomes 1.00 and 0.8 becomes
            // 0.80.
            std::snprintf(certainty, sizeof certainty, "%4.2f", v["certainty"].get<double>());
            text << v["relation"].get<std::string>() << ' ' << v["value"].get<std::string>()
                 << "  (certainty " << certainty << ")\n";
        }
        text << "\n";
    }
    return text.str();
}

// The goal report's lines of the text mode, between its two frame lines.
std::string report_of(const std::string& out) {
    // The same line opens and closes the report, so the second search starts behind the first
    // match. If either line is absent the result is empty, which differs from the text of any
    // report event that has a goal.
    const std::string frame = "------------------- Report of goals -------------------\n";
    const size_t first = out.find(frame);
    if (first == std::string::npos) return "";
    const size_t start = first + frame.size() + 1; // the blank line after the frame
    const size_t end = out.find(frame, start);
    return end == std::string::npos ? "" : out.substr(start, end - start);
}

} // namespace

// Each run's output is saved as a file and its path collected, so that a single validator run at
// the end checks them all: five samples, three failures and one dialogue, nine files.
TEST(JsonEvents, EveryEventOfTheSamplesIsValidAndParses) {
    TempTree tree;
    std::vector<std::string> files;
    for (const Sample& s : SAMPLE_RUNS) {
        SCOPED_TRACE(s.name);
        std::vector<std::string> args = consultation(s, "json");
        // Adds the five listings to the consultation, so that their events are checked against the
        // schemas too.
        for (const char* kind : {"rules", "objects", "words", "goals", "status"})
            args.insert(args.end(), {"--list", kind});
        ProgramOutcome o = run_wyndrell(args, tree.root);
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.err, "") << "everything goes to standard output as events";
        const std::string file = tree.root + s.name + ".jsonl";
        std::ofstream(file) << o.out;
        files.push_back(file);
        EXPECT_EQ(shell("python3 -m json.tool --json-lines " + file + " > /dev/null"), 0);
    }
    // Events of failures: a message with its number and kind, and the run's
    // end with its status.
    const struct {
        std::vector<std::string> actions;
        int status;
        const char* event;
    } failures[] = {
        {{"--explain", "car|colour"},
         2,
         R"({"kind":"error","number":2035,"text":"No attribute is named car|colour.","type":"message"})"},
        {{"--facts", SAMPLES + "car.kb"}, 3, R"({"kind":"warning","number":421,"text":")"},
        {{"--goal", "car|colour"}, 2, R"({"kind":"error","number":2034,)"},
    };
    for (const auto& f : failures) {
        std::vector<std::string> args = {"--batch", SAMPLES + "car.kb", "--format", "json"};
        args.insert(args.end(), f.actions.begin(), f.actions.end());
        ProgramOutcome o = run_wyndrell(args, tree.root);
        EXPECT_EQ(o.status, f.status) << o.out;
        EXPECT_NE(o.out.find(f.event), std::string::npos) << o.out;
        EXPECT_NE(o.out.find(R"({"status":)" + std::to_string(f.status) + R"(,"type":"end"})"),
                  std::string::npos)
            << o.out;
        // The number is the count of files before this one is added: after the five samples the
        // failures become failure5, failure6 and failure7.
        files.push_back(tree.root + "failure" + std::to_string(files.size()) + ".jsonl");
        std::ofstream(files.back()) << o.out;
    }
    // The dialogue kept open after the actions (--requests): ready, How?
    // with no question put, and an error for a request it does not take.
    {
        // The five answers carry the numbers of the questions they belong to, 1 to 5, and the two
        // requests follow once the goals are done. A change to the sample that alters its
        // questions calls for new lines here.
        const ProgramOutcome o = run_wyndrell(
            {"--batch", SAMPLES + "identify.kb", "--dialog", "json", "--goals", "--requests"},
            tree.root,
            "{\"id\":1,\"value\":\"hair\"}\n{\"id\":2,\"value\":\"no\"}\n"
            "{\"id\":3,\"value\":\"grass\"}\n{\"id\":4,\"value\":\"feathers\"}\n"
            "{\"id\":5,\"value\":\"no\"}\n"
            "{\"request\":\"how\",\"object\":\"specimen B\",\"attribute\":\"identity\"}\n"
            "{\"request\":\"why\"}\n");
        // The refused "why" request is reported as an event and leaves the exit status at 0.
        EXPECT_EQ(o.status, 0) << o.out;
        EXPECT_NE(o.out.find(R"({"type":"ready"})"), std::string::npos) << o.out;
        EXPECT_NE(o.out.find(R"("kind":"how")"), std::string::npos) << o.out;
        EXPECT_NE(o.out.find(R"("problem":"bad_request")"), std::string::npos) << o.out;
        files.push_back(tree.root + "requests.jsonl");
        std::ofstream(files.back()) << o.out;
    }
    // The validator takes the schema directory first and then the event files. What it prints goes
    // to a file, so that a failure can show it.
    std::string command = "python3 " + VALIDATOR + " " + SCHEMAS;
    for (const std::string& f : files)
        command += " " + f;
    EXPECT_EQ(shell(command + " > " + tree.root + "validation"), 0)
        << file_bytes(tree.root + "validation");
}

// The JSON events hold the values of the text report: the goal report, the
// conclusions and the first event's version.
TEST(JsonEvents, TheEventsHoldWhatTheTextShows) {
    // Runs each sample twice, once in each format, and looks up what the events say in the text
    // output.
    TempTree tree;
    for (const Sample& s : SAMPLE_RUNS) {
        SCOPED_TRACE(s.name);
        ProgramOutcome text = run_wyndrell(consultation(s, "text"), tree.root);
        ProgramOutcome json = run_wyndrell(consultation(s, "json"), tree.root);
        ASSERT_EQ(text.status, 0) << text.err;
        ASSERT_EQ(json.status, 0) << json.err;
        const std::vector<nlohmann::json> all = events(json.out);
        ASSERT_FALSE(all.empty());
        EXPECT_EQ(all.front()["type"], "start");
        EXPECT_EQ(all.front()["version"], 1);
        // Compares the whole object: the order of keys does not matter, but an additional member
        // in the end event would fail.
        EXPECT_EQ(all.back(), nlohmann::json({{"type", "end"}, {"status", 0}}));
        // The checks inside the loop say nothing when an event is absent, so the events are
        // counted and the counts checked afterwards.
        size_t reports = 0, conclusions = 0, explanations = 0;
        for (const nlohmann::json& e : all) {
            if (e["type"] == "goal_report") {
                ++reports;
                EXPECT_EQ(report_text(e), report_of(text.out));
            } else if (e["type"] == "conclusion") {
                ++conclusions;
                // The line end is part of the search, so the conclusion must reach the end of its
                // line in the text; something may stand before it.
                EXPECT_NE(text.out.find(e["text"].get<std::string>() + "\n"), std::string::npos)
                    << e;
            } else if (e["type"] == "explanation") {
                ++explanations;
                // Only the root of the explanation tree is compared with the text, not the nodes
                // below it.
                const std::string first = e["tree"]["text"];
                EXPECT_NE(text.out.find(first + "\n"), std::string::npos) << first;
            }
        }
        EXPECT_EQ(reports, 1u);
        // One explanation for each --explain: three for car, one for credit.
        EXPECT_EQ(explanations, s.explained.size());
        // Samples run without answers, animals and loan, need not reach a conclusion, so their
        // count is left unchecked.
        if (s.answers) {
            EXPECT_GT(conclusions, 0u);
        }
    }
}
