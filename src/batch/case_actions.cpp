// The case actions of the non-interactive mode: --cases, which runs the
// actions after it once for each case of a file, and its settings --jobs
// and --results.
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "batch/cases.h"
#include "core/msg.h"
#include "model/names.h"

namespace {

struct CaseSettings {
    int jobs = 1;
    int results = -1; // a CaseFormat; -1: the format of the cases
};

// Filled while cases_run goes through the setting steps and read only afterwards. A setting not
// given keeps its default, and of two --jobs the later wins.
CaseSettings settings;

int set_jobs(const std::string& value) {
    char* end = nullptr;
    const long n = std::strtol(value.c_str(), &end, 10);
    // An empty value needs its own test, since strtol leaves end at the terminator there too. "4x"
    // fails on the x, and a number too large for long comes back as LONG_MAX and fails the upper
    // bound. 0 passes; cases_run turns it into a number of cores.
    if (value.empty() || *end || n < 0 || n > 4096) {
        batch_error(msg(2521, value));
        return BATCH_USAGE;
    }
    settings.jobs = int(n);
    return BATCH_OK;
}

int set_results(const std::string& value) {
    if (names_equal(value.c_str(), "jsonl"))
        settings.results = CASES_JSONL;
    else if (names_equal(value.c_str(), "csv"))
        settings.results = CASES_CSV;
    else {
        batch_error(msg(2522, value));
        return BATCH_USAGE;
    }
    return BATCH_OK;
}

// Runs in batch_main's place (cases_run); never called as an action.
int cases_action(const std::string&) {
    return BATCH_OK;
}

// The role decides how cases_run treats a step: those marked ACTION_CASE_SETTING are run once,
// before the input is opened.
const BatchAction CASE_ACTIONS[] = {
    {"--cases", "FILE",
     "consult each case of FILE (JSON Lines, or CSV with a header of attribute names; - is "
     "standard input) from the knowledge base as it stands, running the actions after it for "
     "each case; a line of results per case on standard output",
     cases_action, ACTION_CASES},
    {"--jobs", "N",
     "consult the cases in N worker processes (0: one for each core); results keep the order "
     "of the cases",
     set_jobs, ACTION_CASE_SETTING},
    {"--results", "KIND", "write the results of cases as jsonl or csv (the cases' own format)",
     set_results, ACTION_CASE_SETTING},
};

// The results go to standard output alone: whatever else would be written
// there (a program a rule runs, a guest) goes to standard error instead.
FILE* results_stream() {
    // Text still buffered belongs to the old standard output; left until after dup2 it would come
    // out on standard error. The dup must also precede dup2, as it holds the only way back to the
    // original output.
    std::fflush(stdout);
    const int fd = dup(1);
    if (fd < 0) return nullptr;
    dup2(2, 1);
    return fdopen(fd, "w");
}

void in_this_process(CaseReader* reader, const std::vector<BatchStep>& per_case, CaseWriter* writer,
                     CaseRunTotals* totals) {
    // Results are flushed before the reader waits for input, so that whoever feeds the cases one
    // by one sees each answer before sending more.
    case_reader_before_wait(reader, flush_results, writer);
    Case c;
    CaseResult result;
    std::string why;
    while (case_reader_next(reader, &c, &why)) {
        case_consult(c, per_case, &result);
        // An interrupted case gets no result and is not counted; the results before it stay.
        if (result.status == CASE_INTERRUPTED) {
            totals->interrupted = true;
            break;
        }
        case_writer_put(writer, result);
        ++totals->done;
        // Failed cases are counted in done as well: ten cases with two failures give done 10,
        // failed 2.
        if (result.status != CASE_DONE) ++totals->failed;
        case_progress(totals, false);
    }
    if (case_reader_interrupted(reader)) totals->interrupted = true;
    if (!why.empty()) batch_error(why);
}

} // namespace

// Settings, actions and input are checked in that order before standard output is redirected, so a
// usage error or an unreadable file ends the run with no results begun.
int cases_run(const std::string& file, const std::vector<BatchStep>& rest) {
    for (const BatchStep& step : rest)
        if (step.action->role == ACTION_CASE_SETTING)
            if (const int status = step.action->run(step.value); status != BATCH_OK) return status;
    if (!case_actions_check(rest)) return BATCH_USAGE;
    std::string why;
    CaseReader* reader = case_reader_open(file, -1, &why);
    if (!reader) {
        batch_error(why);
        return BATCH_INPUT;
    }
    FILE* out = results_stream();
    if (!out) {
        case_reader_close(reader);
        return BATCH_OUTPUT;
    }
    // Called once, ahead of both ways of running the cases, and so before any worker process is
    // forked.
    case_state_take();
    std::vector<std::string> columns;
    case_columns(rest, &columns);
    const CaseFormat format =
        settings.results < 0 ? case_reader_format(reader) : CaseFormat(settings.results);
    CaseWriter* writer = case_writer_open(out, format, columns);
    CaseRunTotals totals;
    // hardware_concurrency may give 0 when the number is unknown; at least one job is then used.
    const int jobs =
        settings.jobs == 0 ? int(std::max(1u, std::thread::hardware_concurrency())) : settings.jobs;
    if (jobs == 1)
        in_this_process(reader, rest, writer, &totals);
    else
        cases_in_workers(reader, rest, jobs, writer, &totals);
    case_writer_close(writer);
    // The stream's error flag must be read before fclose, after which the stream may not be
    // touched.
    const bool written = std::ferror(out) == 0;
    std::fclose(out);
    case_reader_close(reader);
    case_progress(&totals, true);
    // An interrupt outranks a write error in the exit status. Failed cases alone do not change it:
    // they show in the results and the totals.
    if (totals.interrupted) {
        batch_error(msg(2526, (unsigned long long)totals.done, (unsigned long long)totals.failed));
        return BATCH_ABORTED;
    }
    return written ? BATCH_OK : BATCH_OUTPUT;
}

extern const BatchActionTable batch_case_actions = {CASE_ACTIONS,
                                                    sizeof CASE_ACTIONS / sizeof CASE_ACTIONS[0]};
