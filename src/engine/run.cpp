/*
 * Opens and closes the record of one inference command and writes what it reports: trace,
 * conclusion and statistics lines. run_begin publishes the record through current_run, which
 * stop_run and the indentation functions read instead of taking a run as argument. Trace and
 * statistics text goes to io_conclusion as a ConclusionLine, while plain messages go to
 * io_conclusion_line. A begun run needs its run_end, which destroys the two lists run_begin
 * created and clears current_run.
 */
#include "engine/run.h"

#include "core/msg.h"
#include "engine/consult_io.h"
#include "engine/progress.h"
#include "model/options.h"
#include "model/uses.h"

InferenceRun* current_run = nullptr;

// Sets each field, so a record can be used again after run_end. The list pointers are overwritten
// without being freed, so a run that is still open has to be ended first.
void run_begin(InferenceRun* run, bool pursue) {
    run->aborted = false;
    run->stopped_by_user = false;
    run->pursue = pursue;
    run->forward_pursue = false;
    run->in_progress = list_create();
    run->asked = list_create();
    run->depth = run->max_depth = 0;
    run->silent_tests = run->rules_tested = run->questions = run->cycles = 0;
    run->searches = run->rules_fired = run->failed_evaluations = 0;
    run->premise_shortcut = options.default_premise_shortcut != 0;
    run->stop_when_known = options.default_stop_when_known != 0;
    run->check_known_first = options.default_check_known_first != 0;
    run->combining_b = options.default_combining_b;
    run->combining_c = options.default_combining_c;
    run->current_goal = nullptr;
    run->rule_stack.clear();
    run->seeking.clear();
    run->asked_set.clear();
    run->indentation = 0;
    current_run = run;
    progress_begin();
}

void run_end(InferenceRun* run) {
    // The conclusions keep the trace of a run the user stopped.
    if (run->stopped_by_user) io_conclusion_line(msg(1136));
    list_destroy(run->in_progress);
    list_destroy(run->asked);
    run->in_progress = run->asked = nullptr;
    run->rule_stack.clear();
    run->seeking.clear();
    run->asked_set.clear();
    // When another run has become current in the meantime, its pointer is left alone.
    if (current_run == run) current_run = nullptr;
    progress_end();
}

void stop_run() {
    if (current_run) current_run->aborted = true;
}

bool tracing() {
    return options.trace_inference || options.show_statistics;
}

bool trace_on() {
    return options.trace_inference != 0;
}

namespace {

// Tests no option itself; the callers decide. The line holds a pointer to the local string, which
// lives until io_conclusion returns.
void trace_record(const std::string& text) {
    const int indentation = trace_indentation();
    const std::string shown = std::string(size_t(indentation), ' ') + text;
    ConclusionLine line;
    line.kind = LINE_TRACE;
    line.text = &shown;
    line.indent = indentation;
    io_conclusion(line);
}

void statistics_line(const InferenceRun* run, const std::string& text) {
    ConclusionLine line;
    line.kind = LINE_STATISTICS;
    line.text = &text;
    line.run = run;
    io_conclusion(line);
}

} // namespace

void trace_line(const std::string& text) {
    if (options.trace_inference) trace_record(text);
}

// Tests tracing() and not just trace_inference, so the start line also appears when only the
// statistics are on.
void trace_start(int number) {
    if (tracing()) trace_record(msg(number));
}

void trace_indent(int delta) {
    if (!tracing() || !current_run) return;
    int& indentation = current_run->indentation;
    indentation += delta;
    // A negative value would become a huge size_t when trace_record builds its blanks.
    if (indentation < 0) indentation = 0;
}

int trace_indentation() {
    return current_run ? current_run->indentation : 0;
}

void conclusion_message(const std::string& text) {
    if (options.record_conclusions) io_conclusion_line(text);
}

void run_statistics(const InferenceRun* run) {
    if (!options.show_statistics || !run) return;
    statistics_line(run, "");
    statistics_line(run, msg(1082));
    const struct {
        int number;
        uint64_t value;
    } lines[] = {
        {1074, run->silent_tests}, {1075, run->rules_tested},
        {1076, run->questions},    {1078, run->max_depth},
        {1079, run->cycles},       {1080, run->searches},
        {1081, run->rules_fired},  {1058, run->failed_evaluations},
    };
    for (const auto& line : lines)
        statistics_line(run, msg(line.number, (unsigned long long)line.value));
    statistics_line(run, msg(1083));
}
