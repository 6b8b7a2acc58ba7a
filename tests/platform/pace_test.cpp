#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/pace.h"

namespace {

uint64_t fake_now_us = 0;
uint64_t fake_now() {
    return fake_now_us;
}

struct Phase {
    uint64_t call_us; // what one call of the work costs
    int calls;
};

// Runs the phases and gives the times at which the pace was due.
std::vector<uint64_t> due_times(const std::vector<Phase>& phases, uint64_t interval_us) {
    Pace pace{interval_us};
    fake_now_us = 1000000;
    std::vector<uint64_t> due;
    for (const Phase& p : phases)
        for (int i = 0; i < p.calls; ++i) {
            if (pace_due(&pace, fake_now)) due.push_back(fake_now_us);
            fake_now_us += p.call_us;
        }
    return due;
}

// Whatever the work costs a call, and however that changes, the pace is due
// at the first call, never twice within its interval and never much later
// than that: an Esc waits no more than about 50 ms.
TEST(Pace, DueOncePerIntervalWhateverACallCosts) {
    const struct {
        const char* name;
        std::vector<Phase> phases;
    } cases[] = {
        {"fast calls", {{1, 200000}}},
        {"slow calls", {{2000, 100}}},
        {"calls slower than the interval", {{7000, 20}}},
        {"fast, then slow all at once", {{1, 100000}, {700, 300}}},
        {"slow, then fast", {{3000, 30}, {1, 100000}}},
        {"a long pause between two pieces of work", {{1, 50000}, {1000000, 1}, {1, 50000}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint64_t> due = due_times(c.phases, 5000);
        ASSERT_FALSE(due.empty());
        EXPECT_EQ(due.front(), 1000000u);
        uint64_t longest = 0, shortest = UINT64_MAX;
        for (size_t i = 1; i < due.size(); ++i) {
            longest = std::max(longest, due[i] - due[i - 1]);
            shortest = std::min(shortest, due[i] - due[i - 1]);
        }
        if (due.size() > 1) {
            EXPECT_GE(shortest, 5000u);
        }
        // Only the pause itself, a single call, may keep the pace waiting longer.
        const bool paused = c.phases.size() == 3;
        if (!paused) {
            EXPECT_LE(longest, 50000u);
        }
    }
}

// The clock is read far less often than the work calls when calls are
// quick, so the pace itself costs nothing measurable.
TEST(Pace, ReadsTheClockRarelyWhenCallsAreQuick) {
    Pace pace{5000};
    fake_now_us = 0;
    static int reads;
    reads = 0;
    auto now = []() -> uint64_t {
        ++reads;
        return fake_now_us;
    };
    for (int i = 0; i < 100000; ++i) {
        pace_due(&pace, now);
        ++fake_now_us;
    }
    EXPECT_LT(reads, 100000 / 32);
}

} // namespace
