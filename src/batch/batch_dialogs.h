// The dialogs of the model and the file commands without a screen.
#pragma once

#include <string>

#include "model/dialogs.h"

// The mode's dialogs: notices go nowhere, warnings to standard error,
// confirmations give the safe answer (stop, do not create, do not replace,
// discard unsaved changes rather than write a file nobody named), file
// choices are cancelled, and keep_going is false once SIGINT came.
extern const KbDialogs BATCH_DIALOGS;
// Takes SIGINT from now on, as the dialogs' Esc.
void batch_take_interrupt();
// Names the file that the warnings which follow are about, so that each
// reads "wyndrell: FILE: TEXT"; the empty path names none.
void batch_warning_file(const std::string& path);
