// The tables of guest requests that need no screen, one for each file that
// serves them; guest_channel_requests puts them all in.
#pragma once

#include "engine/guest_requests.h"

// Objects, attributes, values, question texts and choices.
extern const GuestRequestTable guest_kb_requests;
// Attribute properties and knowledge-base settings as texts.
extern const GuestRequestTable guest_property_requests;
// Conversions between texts and numbers, and the version.
extern const GuestRequestTable guest_text_requests;
// The shell's file streams.
extern const GuestRequestTable guest_file_requests;
// The run itself: its arguments, the running inference, the conclusions,
// pictures and text files, the search path, the Esc check; and the
// screen's requests, which fail without a screen.
extern const GuestRequestTable guest_run_requests;
