#include "ui/event_loop.h"

#include "screen/event.h"
#include "screen/window.h"
#include "ui/desk.h"
#include "ui/dispatch.h"
#include "ui/first_hint.h"
#include "ui/menus.h"

namespace {

// A queued command runs only from the top-level loop while no command runs,
// so it never clears the knowledge base under an open dialog.
bool idle_at_top_level() {
    return desk.loop_depth == 1 && desk.command_depth == 0;
}

} // namespace

void handle_event(Event* event) {
    first_hint_event(event);
    if (!menu_bar_event(event)) deliver_event(event);
}

void run_event_loop(const bool* done) {
    desk.loop_end = false;
    ++desk.loop_depth;
    // The record lives as long as the loop, so its Alt latch carries over.
    Event event{};
    while (!desk.loop_end && !(done && *done)) {
        if (read_event(&event, false)) {
            handle_event(&event);
        } else if (desk.pending_command != NO_COMMAND && idle_at_top_level()) {
            const int number = desk.pending_command;
            desk.pending_command = NO_COMMAND;
            dispatch_command(number);
        } else {
            // Nothing to do: sleep until input, a resize or a signal.
            wait_input(-1);
        }
    }
    --desk.loop_depth;
    desk.loop_end = false;
}

void end_event_loop() {
    desk.loop_end = true;
}

int queue_command(int number) {
    if (desk.pending_command != NO_COMMAND) return 0;
    desk.pending_command = number;
    return 1;
}
