// Guest programs: a function call as a knowledge base makes it (start, the
// arguments, the result, the end of the process), and the round trip of
// one service request over the channel. Medians of several rounds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "core/msg.h"
#include "core/search_path.h"
#include "engine/guest_requests.h"
#include "engine/guest_run.h"
#include "model/kb.h"
#include "model/list.h"
#include "platform/paths.h"
#include "timing.h"

namespace {

// Returns the total for all the calls; the caller divides by the number of calls.
double seconds_of(void (*work)(), int times) {
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < times; ++i)
        work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The expected answer is (3 + 4 + 8) / 3 = 5. A wrong or failed call is reported on stderr, but
// the timing goes on.
void call_function() {
    std::string result;
    if (!run_guest("average", {"3", "4", "8"}, nullptr, &result) || result != "5")
        std::fprintf(stderr, "guest_bench: the function call failed\n");
}

// Both the count sent to the guest and the divisor of the round-trip time, so the two cannot drift
// apart.
const int REQUESTS = 20000;

void many_requests() {
    std::string result;
    if (!run_guest("probe", {"mode:repeat:" + std::to_string(REQUESTS)}, nullptr, &result))
        std::fprintf(stderr, "guest_bench: the requests failed\n");
}

// The same guest with no repeats: its time is what starting and ending the process costs, to be
// taken off the time of many_requests.
void no_requests() {
    std::string result;
    run_guest("probe", {"mode:repeat:0"}, nullptr, &result);
}

} // namespace

int main() {
    msg_path = WYNDRELL_BUILD_DIR "/wyndrell.msg";
    lists_init();
    kb_new();
    scratch_dir_create();
    guest_channel_install();
    current_kb_path = WYNDRELL_GUESTS_DIR "/bench.kb";

    std::vector<double> calls, trips;
    for (int round = 0; round < 7; ++round) {
        const int times = 200;
        // Seconds for 200 calls become milliseconds for one: 0.3 s / 200 * 1e3 = 1.5 ms.
        calls.push_back(seconds_of(call_function, times) / times * 1e3);
        const double base = seconds_of(no_requests, 5) / 5;
        const double with = seconds_of(many_requests, 1);
        // With 0.001 s for the bare run and 0.201 s for the full one, 0.2 s / 20,000 requests
        // gives 10 us a request.
        trips.push_back((with - base) / REQUESTS * 1e6);
    }
    std::printf("guest function call (start, arguments, result, exit): %.3f ms median of 7 rounds "
                "of 200 (target under 2 ms)\n",
                median(calls));
    std::printf(
        "service request round trip: %.2f us median of 7 rounds of %d (target under 20 us)\n",
        median(trips), REQUESTS);
    scratch_dir_remove();
    // The targets are only printed; missing one does not change the exit status.
    return 0;
}
