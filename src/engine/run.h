// The record of the running inference command, the trace lines and the
// statistics written at the end of a run.
#pragma once

#include "engine/pointer_counts.h"
#include "model/records.h"
#include <cstdint>
#include <string>
#include <vector>

// Tags of the in_progress list.
enum ProgressTag : uint16_t {
    PROGRESS_RULE = 100,
    PROGRESS_ASKED = 203,
    PROGRESS_GOAL = 400,
    PROGRESS_EXPRESSION = 700,
};

struct InferenceRun {
    bool aborted;         // only ever set: every loop of the engine ends
    bool stopped_by_user; // Esc answered "stop", or a question was cancelled
    bool pursue;          // unknown premise attributes are sought
    bool forward_pursue;  // forward chaining's pursue flag
    // What the engine works on, innermost last: goals (400), rules (100),
    // expressions (700). "Why?" reads it.
    List* in_progress;
    List* asked; // attributes asked in this run (203)
    // Counters are wider than the 16 bits the numbers once had, so a long
    // run never wraps them.
    uint32_t depth, max_depth;
    uint64_t silent_tests, rules_tested, questions, cycles, searches, rules_fired,
        failed_evaluations;
    bool premise_shortcut, stop_when_known, check_known_first;
    uint16_t combining_b, combining_c;
    Goal* current_goal;
    // The competing rules of every search in progress, innermost last, so
    // that no nesting level keeps a list of its own on the native stack.
    std::vector<Rule*> rule_stack;
    // How often each attribute stands in in_progress, so the cycle test
    // does not walk the list; and 1 for each attribute in asked.
    RecordCounts seeking;
    RecordCounts asked_set;
    int indentation; // of the trace lines
};

extern InferenceRun* current_run;

// Starts a run (counters 0, lists empty, the search settings the options'
// defaults) and makes it current; the trace indentation starts at 0.
void run_begin(InferenceRun* run, bool pursue);
// Ends the run: frees its lists and clears current_run.
void run_end(InferenceRun* run);
// Sets aborted of the current run (guest service).
void stop_run();

// True when trace_inference or show_statistics is on: then trace lines may
// be written and the indentation moves.
bool tracing();
// True when trace lines are written (trace_inference); callers test it
// before they format a line.
bool trace_on();
// A trace line of the given text, preceded by the indentation; written only
// when trace_inference is on.
void trace_line(const std::string& text);
// The start line of a run (1091, 1092, 1093) when tracing() holds.
void trace_start(int number);
// Moves the current run's indentation (never below 0) when tracing() holds.
void trace_indent(int delta);
int trace_indentation();

// A conclusions line, written when record_conclusions is on.
void conclusion_message(const std::string& text);
// The statistics lines, when show_statistics is on.
void run_statistics(const InferenceRun* run);
