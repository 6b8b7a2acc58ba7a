// Ticks of the monotonic clock at the PC timer's 18.2 Hz.
#pragma once

#include <cstdint>

constexpr double TICKS_PER_SECOND = 1193182.0 / 65536.0;

// Ticks since the program started (the first call counts as the start).
uint32_t read_ticks();
// Sleeps for n ticks; never spins.
void wait_ticks(uint32_t n);
// Milliseconds of the monotonic clock.
uint64_t monotonic_ms();
// Microseconds of the monotonic clock.
uint64_t monotonic_us();
