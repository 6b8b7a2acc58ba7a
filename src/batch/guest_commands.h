// Guest programs in the non-interactive mode: the channel and every request
// that needs no screen, and the menu commands of request 97 done as the
// mode's actions of the same names do them.
#pragma once

#include "engine/guest_run.h"

// Puts the mode's guest requests in the request table.
void batch_guest_requests();
// A guest's standard error, line by line, as the mode's own lines are.
extern const GuestHooks BATCH_GUEST_HOOKS;
