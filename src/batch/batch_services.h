// The non-interactive mode's services record, which the web server's
// sessions use too.
#pragma once

#include "platform/services.h"

// The record of the mode: its dialogs, no consultation until an action
// consults, guest programs for external functions, no screen, no progress
// line until the options say (batch_main), the message of a refused
// allocation on standard error. The seams of the screen's modules, which
// the mode does not link, stay empty. Puts the mode's guest requests in the
// request table.
Services batch_services();
