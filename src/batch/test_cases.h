// Test cases of a knowledge base: consultations kept with the answers given
// and the values expected, read from a JSON Lines file (one case a line),
// each run from the knowledge base as its file holds it.
#pragma once

#include <string>
#include <vector>

#include "batch/answers.h"

struct ExpectedValue {
    std::string attribute; // OBJECT|ATTRIBUTE
    bool none = false;     // the attribute is to have no value
    uint16_t relation = REL_IS;
    std::string value;
    bool certainty_given = false;
    double low = 0, high = 1; // the certainty range, inclusive
};

struct TestCase {
    std::string name;
    int line = 0;                          // in the file
    std::vector<std::string> answer_lines; // "OBJECT|ATTRIBUTE: ANSWER", as an answers file
    std::vector<std::string> fact_lines;   // the same form, without "?"
    std::string goal;                      // empty: every goal
    std::vector<ExpectedValue> expected;
};

struct TestResult {
    std::string name;
    bool passed;
    std::vector<std::string> differences; // what was expected and what was found
};

// The longest line taken and the most a file may hold.
constexpr size_t CASE_LINE_MAX = 1 << 20;
constexpr size_t CASES_FILE_MAX = 16 << 20;

// Reads the cases; false with *error naming the file and the line when the
// file cannot be read or a line is not a case.
bool read_test_cases(const std::string& path, std::vector<TestCase>* cases, std::string* error);
// One case as a line of the file.
bool parse_test_case(const std::string& line, TestCase* out, std::string* error);

// Runs the case on the knowledge base reloaded from kb_path; false when the
// base could not be loaded again.
bool run_test_case(const TestCase& test, const std::string& kb_path, TestResult* result);

// "is flat battery (0.63)": a value as the results show it.
std::string value_text(uint16_t relation, const std::string& word, double certainty);
