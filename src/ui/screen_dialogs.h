// How the model, the file commands and inference reach the user on the
// screen: the dialogs table and the consultation table, which the parts of
// the screen above the desk complete (the file selector and prompt, the
// question form, the pick lists, pictures).
#pragma once

#include "engine/consult_io.h"
#include "model/dialogs.h"

// The screen's dialogs, without file choosers.
KbDialogs screen_kb_dialogs();
// The screen's consultation: the conclusions viewer, the text viewer and
// the programs; a question answered Unknown (the conclusions say so),
// pictures said to be unavailable, no pick lists.
ConsultationIO screen_consultation_io();
