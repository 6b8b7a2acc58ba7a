// --test CASES runs the test cases of a file and reports each, as text, as
// TAP (--tap) and as JUnit XML (--junit FILE); --record-to FILE and
// --record-case NAME add the consultation just made to a file of cases.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include <nlohmann/json.hpp>

#include "batch/batch.h"
#include "batch/input_files.h"
#include "batch/test_cases.h"
#include "core/msg.h"
#include "core/search_path.h"
#include "expr/keywords.h"
#include "kbfile/file_commands.h"
#include "kbfile/kb_file.h"
#include "model/attributes.h"
#include "model/kb.h"
#include "model/words.h"
#include "platform/safe_save.h"

namespace {

// What the options of the test actions set.
struct TestSettings {
    bool tap_output = false;
    std::string junit_path;
    std::string record_path;
};
TestSettings settings;

int tap(const std::string&) {
    settings.tap_output = true;
    return BATCH_OK;
}

int junit(const std::string& path) {
    settings.junit_path = path;
    return BATCH_OK;
}

// Text that XML 1.0 can hold: the five special characters escaped, other
// control characters left out. In an attribute a line end or a tab is
// written as a reference, which a reader keeps (it makes a literal one a
// blank).
std::string xml_text(const std::string& text, bool attribute = true) {
    std::string out;
    for (unsigned char c : text) {
        if (attribute && (c == '\n' || c == '\t')) {
            out += c == '\n' ? "&#10;" : "&#9;";
            continue;
        }
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            if (c >= 0x20 || c == '\n' || c == '\t') out += char(c);
        }
    }
    return out;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines)
        text += (text.empty() ? "" : "\n") + l;
    return text;
}

bool write_junit(const std::string& path, const std::string& suite,
                 const std::vector<TestResult>& results, size_t failures) {
    SafeSave save;
    if (!safe_save_begin(&save, path, "w")) return false;
    FILE* f = save.stream;
    std::fprintf(f, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    std::fprintf(f, "<testsuites tests=\"%zu\" failures=\"%zu\">\n", results.size(), failures);
    std::fprintf(f, "  <testsuite name=\"%s\" tests=\"%zu\" failures=\"%zu\">\n",
                 xml_text(suite).c_str(), results.size(), failures);
    for (const TestResult& r : results) {
        std::fprintf(f, "    <testcase classname=\"%s\" name=\"%s\"", xml_text(suite).c_str(),
                     xml_text(r.name).c_str());
        if (r.passed) {
            std::fprintf(f, "/>\n");
            continue;
        }
        const std::string first = r.differences.empty() ? "" : r.differences.front();
        std::fprintf(f, ">\n      <failure message=\"%s\">%s</failure>\n    </testcase>\n",
                     xml_text(first).c_str(), xml_text(joined(r.differences), false).c_str());
    }
    std::fprintf(f, "  </testsuite>\n</testsuites>\n");
    return safe_save_commit(&save);
}

// A case's name on one line of the results: a line end or another control
// character would start a line of its own. TAP reads "#" after the name as
// a directive, so there it is escaped.
std::string one_line(const std::string& name, bool tap) {
    std::string out;
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7F)
            out += ' ';
        else if (c == '#' && tap)
            out += "\\#";
        else
            out += char(c);
    }
    return out;
}

void print_results(const std::vector<TestResult>& results, size_t failures) {
    if (settings.tap_output) {
        std::printf("TAP version 13\n1..%zu\n", results.size());
        for (size_t i = 0; i < results.size(); ++i) {
            const TestResult& r = results[i];
            std::printf("%s %zu - %s\n", r.passed ? "ok" : "not ok", i + 1,
                        one_line(r.name, true).c_str());
            for (const std::string& d : r.differences)
                std::printf("# %s\n", d.c_str());
        }
        return;
    }
    for (const TestResult& r : results) {
        std::printf("%s\n", msg(r.passed ? 2470 : 2471, one_line(r.name, false)).c_str());
        for (const std::string& d : r.differences)
            std::printf("    %s\n", d.c_str());
    }
    std::printf(
        "%s\n",
        msg(2472, int(results.size()), int(results.size() - failures), int(failures)).c_str());
}

// The knowledge base's file changed under the run so that it no longer loads.
int reload_failed(const std::string& kb_path) {
    const std::string problem = input_file_problem(kb_path);
    batch_error(msg(2066, kb_path, problem.empty() ? std::strerror(EINVAL) : problem));
    return BATCH_INPUT;
}

int run_tests(const std::string& path) {
    std::vector<TestCase> cases;
    std::string error;
    if (!read_test_cases(path, &cases, &error)) {
        batch_error(error);
        return BATCH_INPUT;
    }
    const std::string kb_path = current_kb_path;
    std::vector<TestResult> results;
    size_t failures = 0;
    for (const TestCase& test : cases) {
        TestResult result;
        if (!run_test_case(test, kb_path, &result)) return reload_failed(kb_path);
        if (batch_was_interrupted()) return BATCH_ABORTED;
        failures += !result.passed;
        results.push_back(result);
    }
    // The actions after this one find the knowledge base as its file holds it.
    kb_discard();
    if (!kb_load(kb_path)) return reload_failed(kb_path);
    current_kb_path = kb_path;
    // The questions the cases put were of the bases they ran on.
    answers_asked_clear();
    print_results(results, failures);
    std::fflush(stdout);
    if (!settings.junit_path.empty() &&
        !write_junit(settings.junit_path, file_name_part(kb_path), results, failures)) {
        batch_error(msg(2474, settings.junit_path, std::strerror(errno)));
        return BATCH_OUTPUT;
    }
    return failures ? BATCH_FINDINGS : BATCH_OK;
}

int record_to(const std::string& path) {
    settings.record_path = path;
    return BATCH_OK;
}

// The answer as an answers file writes it: the short form when it reads
// back as the same row, else every part spelt out (a value that begins
// like a relation or holds an "@").
std::string row_text(const AnswerRow& row) {
    char c[32];
    std::snprintf(c, sizeof c, " @ %.2f", row.certainty);
    const std::string relation = keyword_name(Relations, row.relation);
    const std::string shortest = (row.relation == REL_IS ? "" : relation + " ") + row.value +
                                 (row.certainty == 1.0 ? "" : c);
    bool unknown = false;
    AnswerRow back{};
    if (parse_answer(shortest, &unknown, &back) && !unknown && back.relation == row.relation &&
        back.value == row.value)
        return shortest;
    return relation + " " + row.value + c;
}

// The values of the goals (and of the copies below a class's goal), as
// the case expects them to be found again.
nlohmann::ordered_json found_values() {
    nlohmann::ordered_json expect = nlohmann::ordered_json::array();
    std::vector<const Attribute*> attributes;
    for (const Goal* g : items<const Goal>(kb.goals)) {
        const Attribute* a = g->goal_attribute;
        std::vector<const Attribute*> below{a};
        while (a && !below.empty() && attributes.size() <= kb_count_attributes()) {
            const Attribute* x = below.back();
            below.pop_back();
            attributes.push_back(x);
            for (const Attribute* copy : attribute_copies(x))
                below.push_back(copy);
        }
    }
    for (const Attribute* a : attributes) {
        const std::string reference = answer_reference(a);
        if (!list_first(a->values) && a->inherited_from) continue;
        if (!list_first(a->values)) expect.push_back({{"attribute", reference}, {"unknown", true}});
        for (const Value* v : items<const Value>(a->values)) {
            expect.push_back({{"attribute", reference},
                              {"relation", keyword_name(Relations, v->relation)},
                              {"value", word_text(v->word)},
                              {"certainty", std::round(v->certainty * 100) / 100}});
        }
    }
    return expect;
}

int record_case(const std::string& name) {
    if (settings.record_path.empty()) {
        batch_error(msg(2475, name));
        return BATCH_USAGE;
    }
    nlohmann::ordered_json test = {{"name", name}};
    nlohmann::ordered_json answers = nlohmann::ordered_json::object();
    for (const AskedQuestion& q : answers_asked()) {
        nlohmann::ordered_json rows = nlohmann::ordered_json::array();
        for (const AnswerRow& row : q.rows)
            rows.push_back(row_text(row));
        if (q.rows.empty()) rows.push_back("?");
        answers[answer_reference(q.attribute)] = rows;
    }
    test["answers"] = answers;
    if (!batch_last_goal.empty()) test["goal"] = batch_last_goal;
    test["expect"] = found_values();
    const std::string line =
        test.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    FILE* f = std::fopen(settings.record_path.c_str(), "ae");
    const bool written = f && std::fprintf(f, "%s\n", line.c_str()) > 0;
    const bool closed = f && std::fclose(f) == 0;
    if (!written || !closed) {
        batch_error(msg(2476, settings.record_path, std::strerror(errno)));
        return BATCH_OUTPUT;
    }
    answers_asked_clear();
    return BATCH_OK;
}

const BatchAction TEST_ACTIONS[] = {
    {"--tap", nullptr, "report the --test cases after it in TAP", tap},
    {"--junit", "FILE", "also write the results of the --test cases after it to FILE as JUnit XML",
     junit},
    {"--test", "CASES",
     "run the test cases of CASES (JSON Lines), each from the knowledge base as its file holds "
     "it; status 1 when one fails",
     run_tests},
    {"--record-to", "FILE", "the file of test cases that --record-case adds to", record_to},
    {"--record-case", "NAME",
     "add a test case NAME holding the answers given and the goals' values found so far",
     record_case},
};

} // namespace

extern const BatchActionTable batch_test_actions = {TEST_ACTIONS,
                                                    sizeof TEST_ACTIONS / sizeof TEST_ACTIONS[0]};
