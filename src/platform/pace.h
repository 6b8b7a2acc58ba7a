// A pace for looking at something slow (the terminal, a progress line) from
// work that asks very often: pace_due answers true at most once per
// interval, and reads the clock only every so many calls, a number it keeps
// adjusted so that the clock is read about every PACE_READ_US whatever one
// call of the work costs.
#pragma once

#include <cstdint>

constexpr uint64_t PACE_READ_US = 1000;
constexpr uint32_t PACE_STRIDE_MAX = 64;

struct Pace {
    uint64_t interval_us;
    uint64_t next_us = 0;      // due from then on; the first call is due
    uint64_t last_read_us = 0; // when the clock was last read
    uint32_t stride = 1;       // calls from one read of the clock to the next
    uint32_t left = 0;         // calls before the next read
};

// True when the interval has passed since it last answered true. `now`
// gives the monotonic clock in microseconds (monotonic_us; tests give
// their own).
bool pace_due(Pace* pace, uint64_t (*now)());
