// The line on the desk's bottom row that tells a new user how to open the
// menus and how to quit: shown when the program starts on an empty desk,
// gone at the first key or click.
#pragma once

struct Event;

// Shows the line when no window but a notice is open.
void first_hint_show();
// Takes it away when the event is a key or a click.
void first_hint_event(const Event* event);
bool first_hint_shown();
