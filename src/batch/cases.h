// Case files: many consultations of one loaded knowledge base, a case a
// line of JSON Lines or a row of CSV, each consulted from the state the
// knowledge base had before the first, its results a line of JSON Lines or
// a row of CSV on standard output.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "batch/answers.h"
#include "batch/batch.h"

// The longest case a line or a row may hold; a longer one fails alone and
// the next case goes on.
constexpr size_t CASE_TEXT_MAX = 1 << 20;

enum CaseFormat : int { CASES_JSONL = 0, CASES_CSV = 1 };

struct Case {
    uint64_t sequence; // its place in the input, from 0
    std::string id;    // as the input gives it, else its line number
    std::string file;  // the case file, as messages name it
    int line;          // the line (JSON Lines) or record (CSV) it is
    bool csv;
    std::vector<AnswerLine> answers;
    std::vector<AnswerLine> facts; // values given outright, as a fact file gives them
    std::string problem;           // why it cannot be consulted; empty when it can
};

enum CaseStatus : int { CASE_DONE = 0, CASE_FAILED = 1, CASE_INTERRUPTED = 2 };

struct CaseValue {
    uint16_t relation;
    std::string value;
    double certainty;
};

struct CaseAttribute {
    std::string reference; // OBJECT|ATTRIBUTE, as the goal report names it
    std::vector<CaseValue> values;
};

struct CaseResult {
    uint64_t sequence;
    std::string id;
    CaseStatus status;
    std::string reason; // why it failed
    std::vector<CaseAttribute> goals;
    // Each --explain or --why-not of the case: the attribute's place and its
    // tree, as JSON text.
    std::vector<std::string> explanations;
};

// --- reading (case_reader.cpp)

// A case as the file holds it, not yet read into a Case: a line of JSON
// Lines (one field), or a CSV record's fields.
struct RawCase {
    uint64_t sequence;
    int line;
    bool too_long;
    std::vector<std::string> fields;
};

struct CaseReader;
// Opens the case file ("-" is standard input); its format is the one given
// (-1: by its suffix, .csv being CSV, or for standard input by its first
// character, '{' being JSON Lines). Null with *why when it cannot be read.
CaseReader* case_reader_open(const std::string& path, int format, std::string* why);
// The next case; false at the end of the input (or when reading failed,
// which *why then says). An id given to an earlier case is its problem.
bool case_reader_next(CaseReader* reader, Case* out, std::string* why);
// The same in two steps, so that worker processes can do the second: the
// next case as the file holds it, and the case read from it and checked
// against the knowledge base (its id not checked against earlier ones).
bool case_reader_next_raw(CaseReader* reader, RawCase* raw, std::string* why);
void case_from_raw(const CaseReader* reader, const RawCase& raw, Case* out);
// Why the id cannot be the case's (it was an earlier case's), or empty.
std::string case_reader_identity(CaseReader* reader, const std::string& id, int line);
// Where a case of the file is, as messages say it ("FILE, line N").
std::string case_place(const CaseReader* reader, int line);
std::string case_source(const Case& c);
CaseFormat case_reader_format(const CaseReader* reader);
// Runs fn(data) before the reader waits for input that has not come yet.
void case_reader_before_wait(CaseReader* reader, void (*fn)(void*), void* data);
// True when the next case can be read without waiting for input; and the
// descriptor to wait on for it (-1 once the input ended).
bool case_reader_ready(const CaseReader* reader);
int case_reader_fd(const CaseReader* reader);
// True when the input ended because SIGINT came during a wait for it.
bool case_reader_interrupted(const CaseReader* reader);
void case_reader_close(CaseReader* reader);

// --- the state each case starts from (case_state.cpp)

// Takes the values, properties, options and counters of the knowledge base
// as they stand, for case_state_restore.
void case_state_take();
// Puts them back, so that nothing of the case before is left over.
void case_state_restore();

// --- consulting (case_run.cpp)

// Checks the actions that run per case; false (after saying why) when one
// cannot.
bool case_actions_check(const std::vector<BatchStep>& per_case);
// The attributes whose values the results give, in their order.
void case_columns(const std::vector<BatchStep>& per_case, std::vector<std::string>* out);
// Consults one case from the state taken before and gives its results.
void case_consult(const Case& c, const std::vector<BatchStep>& per_case, CaseResult* result);

// --- results (case_results.cpp)

// Writes the results as their format has them; CSV has a header row and a
// column for each of the attributes the actions seek (case_columns).
struct CaseWriter;
CaseWriter* case_writer_open(FILE* out, CaseFormat format, const std::vector<std::string>& columns);
void case_writer_put(CaseWriter* writer, const CaseResult& r);
// The text case_writer_put writes for the result (a line, its end included).
std::string case_result_text(const CaseWriter* writer, const CaseResult& r);
// Writes text that case_result_text gave.
void case_writer_put_text(CaseWriter* writer, const std::string& text);
void case_writer_close(CaseWriter* writer);
// Hands what was written to its reader (a CaseWriter* as data).
void flush_results(void* writer);

// --- workers (case_jobs.cpp)

struct CaseRunTotals {
    uint64_t done = 0, failed = 0;
    bool interrupted = false;
    // The progress line: when it was drawn last, and whether it ever was.
    std::chrono::steady_clock::time_point drawn;
    bool shown = false;
};
// Consults every case of the reader in `jobs` worker processes forked from
// this one, writing the results in input order. The workers read the cases
// and write their results' text; this process only deals out and orders.
void cases_in_workers(CaseReader* reader, const std::vector<BatchStep>& per_case, int jobs,
                      CaseWriter* writer, CaseRunTotals* totals);

// --- progress on a terminal (case_progress.cpp)

void case_progress(CaseRunTotals* totals, bool last);
