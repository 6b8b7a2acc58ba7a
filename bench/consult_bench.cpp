// A consultation on the screen against the same consultation in the
// non-interactive mode.
//
//   consult_bench [RUNS]
//
// Builds each inference family of engine_families.h (a goal sought in every
// instance of a class, a backward chain) and runs its inference command
// with the screen's dialogs and consultation output on the headless display,
// and with the non-interactive mode's, alternately, RUNS times (7) each on a
// freshly built knowledge base. Prints the medians and the ratio screen /
// batch (target at most 1.2): what differs is the Esc check the inference
// makes at every step, which the screen paces by the clock. Then, on the
// screen, how long after its start a run of 50,000 instances answers an Esc
// (and F1, stop) typed just after the terminal was looked at: the median and
// the most of RUNS runs (target at most 50 ms).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "batch/batch_dialogs.h"
#include "engine/consult_io.h"
#include "engine_families.h"
#include "headless_desk.h"
#include "model/dialogs.h"
#include "platform/headless_backend.h"
#include "platform/services.h"
#include "timing.h"
#include "ui/dialogs.h"

namespace {

const Family FAMILIES[] = {
    {"instances-1000", FAMILY_INSTANCES, 0, 1000},
    {"instances-5000", FAMILY_INSTANCES, 0, 5000},
    {"backward-5000", FAMILY_BACKWARD, 0, 5000},
};

double timed_run(const Family& f) {
    const Built built = build_family(f);
    const Clock::time_point start = Clock::now();
    if (!run_family(f, built)) {
        std::fprintf(stderr, "consult_bench: %s did not reach its result\n", f.name);
        std::exit(2);
    }
    return seconds_since(start);
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 7;
    if (!start_headless_desk()) return 2;
    const Services screen_record = services();
    batch_take_interrupt();
    Services batch_record = services_with(&Services::dialogs, &BATCH_DIALOGS);
    batch_record.consultation = {&NO_CONSULTATION};
    std::printf("%-16s %12s %12s %8s\n", "family", "screen", "batch", "ratio");
    for (const Family& f : FAMILIES) {
        std::vector<double> screen, batch;
        for (int r = 0; r <= runs; ++r) {
            services_use(screen_record);
            const double s = timed_run(f);
            services_use(batch_record);
            const double b = timed_run(f);
            if (r == 0) continue; // the first round warms up
            screen.push_back(s);
            batch.push_back(b);
        }
        const double s = median(screen), b = median(batch);
        std::printf("%-16s %10.4f s %10.4f s %8.2f\n", f.name, s, b, s / b);
    }
    services_use(screen_record);
    const Family big = {"instances-50000", FAMILY_INSTANCES, 0, 50000};
    std::vector<double> answered;
    for (int r = 0; r < runs; ++r) {
        const Built built = build_family(big);
        keep_going_paced();
        headless_push_key({27, 1, 0});
        headless_push_key({0, 59, 0});
        const Clock::time_point start = Clock::now();
        const bool finished = run_family(big, built);
        answered.push_back(ms_since(start));
        headless_clear_script();
        if (finished) {
            std::fprintf(stderr, "consult_bench: the run did not stop on Esc\n");
            return 1;
        }
    }
    std::printf("Esc answered after %.1f ms (median), %.1f ms at most\n", median(answered),
                *std::max_element(answered.begin(), answered.end()));
    return 0;
}
