#include "ui/quit.h"

#include "core/startup.h"
#include "screen/event.h"
#include "screen/window.h"
#include "ui/desk.h"
#include "ui/dispatch.h"

void quit_command() {
    // While the offer to save is up, its own answer decides: it is not
    // answered Discard behind the user's back.
    if (desk.quit_guard || desk.save_offer_up) return;
    // A form or dialog on top closes first; a form with unsaved edits asks
    // about them before anything is thrown away.
    if (top_window_kind_is(WINDOW_EDITING) || top_window_kind_is(WINDOW_CONFIRM)) {
        Event request{};
        request.kind = EVENT_REQUEST;
        request.modifier = REQUEST_QUIT;
        send_to_top_window(&request);
    }
    if (dispatch_command(1)) shutdown(0);
}
