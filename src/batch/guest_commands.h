// Guest programs in the non-interactive mode: the channel and every request
// that needs no screen, and the menu commands of request 97 done as the
// mode's actions of the same names do them.
#pragma once

// Puts the mode's guest requests in the request table and passes guests'
// standard error on as the mode's lines.
void batch_guest_requests();
