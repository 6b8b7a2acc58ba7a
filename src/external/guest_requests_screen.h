// The guest requests that need the screen, one table for each file that
// serves them; guest_services puts them over the ones that fail.
#pragma once

#include "engine/guest_requests.h"

// Writing text and drawing boxes (94 and 95).
extern const GuestRequestTable guest_screen_requests;
// Menu commands, the user's turn, and what inference shows (97 to 99, 108,
// 109).
extern const GuestRequestTable guest_desk_requests;
// After a run: the user turn it asked for.
void guest_after_run(struct GuestRun* run);
// True while a user turn runs.
bool user_turn_active();
