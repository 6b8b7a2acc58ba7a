// The guest requests that list the rules: how many there are, and each
// rule as text (its number and name, premises and conclusions, as the
// rule listing writes them), for census and documentation tools.
#pragma once

#include "engine/guest_requests.h"

constexpr uint16_t REQUEST_RULE_COUNT = 162;
constexpr uint16_t REQUEST_RULE_TEXT = 163;

extern const GuestRequestTable guest_rule_requests;
