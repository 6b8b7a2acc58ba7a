/*
 * Scales nanoseconds of the monotonic clock to microseconds, milliseconds or ticks, the ticks
 * counted from static initialisation.
 */
#include "platform/clock.h"

#include <time.h>

namespace {

uint64_t monotonic_ns() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000000000u + uint64_t(ts.tv_nsec);
}

const uint64_t start_ns = monotonic_ns();

} // namespace

uint64_t monotonic_us() {
    return monotonic_ns() / 1000u;
}

uint64_t monotonic_ms() {
    return monotonic_ns() / 1000000u;
}

uint32_t read_ticks() {
    return uint32_t(double(monotonic_ns() - start_ns) * TICKS_PER_SECOND / 1e9);
}

void wait_ticks(uint32_t n) {
    if (!n) return;
    const double ns = double(n) * 1e9 / TICKS_PER_SECOND;
    timespec ts{time_t(ns / 1e9), long(ns - double(time_t(ns / 1e9)) * 1e9)};
    // A signal cuts the sleep short and leaves the remainder in ts, so the loop sleeps only that.
    while (nanosleep(&ts, &ts) != 0) {
    }
}
