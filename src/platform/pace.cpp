#include "platform/pace.h"

bool pace_due(Pace* pace, uint64_t (*now)()) {
    if (pace->left > 0) {
        --pace->left;
        return false;
    }
    const uint64_t t = now();
    const uint64_t since = t - pace->last_read_us;
    // A long gap is work starting afresh or slowing down all at once: from
    // then on the clock is read at every call until the pace is found again.
    if (since > pace->interval_us)
        pace->stride = 1;
    else if (since > PACE_READ_US && pace->stride > 1)
        pace->stride /= 2;
    else if (since < PACE_READ_US / 2 && pace->stride < PACE_STRIDE_MAX)
        pace->stride *= 2;
    pace->last_read_us = t;
    pace->left = pace->stride - 1;
    if (t < pace->next_us) return false;
    pace->next_us = t + pace->interval_us;
    return true;
}
