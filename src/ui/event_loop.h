// The one event loop that the top level and every modal dialog run, nested.
#pragma once

// Runs until end_event_loop is called (or, with `done`, until *done holds),
// then clears the end and returns. A dialog runs it again until its own end
// condition holds, so that an end meant for another loop cannot end it and
// an end it was not meant to see cannot be lost.
void run_event_loop(const bool* done = nullptr);
void end_event_loop();
// Queues a command to run when the top-level loop is next idle; 0 when
// another is pending already (the first one stays).
int queue_command(int number);
// Offers one event to the menu layer, then to the top window.
void handle_event(struct Event* event);
