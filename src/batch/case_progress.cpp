// Progress of a case run on a terminal: cases done, failures and the rate,
// on one line of standard error redrawn at most four times a second; nothing
// when standard error is not a terminal.
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "batch/cases.h"
#include "core/msg.h"

namespace {

using Clock = std::chrono::steady_clock;

const bool on_terminal = isatty(2);
const Clock::time_point started = Clock::now();

} // namespace

void case_progress(CaseRunTotals* totals, bool last) {
    if (!on_terminal) return;
    const Clock::time_point now = Clock::now();
    if (!last && now - totals->drawn < std::chrono::milliseconds(250)) return;
    if (last && !totals->shown) return;
    totals->drawn = now;
    totals->shown = true;
    const double seconds = std::chrono::duration<double>(now - started).count();
    const std::string line =
        msg(2527, (unsigned long long)totals->done, (unsigned long long)totals->failed,
            seconds > 0 ? double(totals->done) / seconds : 0.0);
    // The line is drawn over itself; the last drawing stays.
    std::fprintf(stderr, "\r%s\033[K%s", line.c_str(), last ? "\n" : "");
    std::fflush(stderr);
}
