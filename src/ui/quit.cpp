#include "ui/quit.h"

#include "core/startup.h"
#include "ui/desk.h"
#include "ui/dialogs.h"
#include "ui/dispatch.h"
#include "ui/form.h"
#include "ui/modal.h"

namespace {

// Whether a form whose modify dialog runs (the one on top, or one under it)
// holds texts that no save took.
bool unsaved_form_edits() {
    for (Form* f = desk.current_form; f; f = f->outer) {
        if (!f->modifying || !f->window_open) continue;
        if (f->editing) store_current_field(f);
        if (!same_texts(f->values, f->saved)) return true;
    }
    return false;
}

} // namespace

void quit_command() {
    // While an offer to save is up, its own answer decides: it is not
    // answered Discard behind the user's back.
    if (desk.quit_guard || desk.save_offer_up) return;
    // Everything is asked before anything ends: a No or a Cancel leaves the
    // question, the form or the dialog on top exactly as it was.
    if (unsaved_form_edits()) {
        ModalScope modal;
        modal.guard(&desk.quit_guard);
        if (!confirm(Msg::confirm_drop_form_changes)) return;
    }
    if (dispatch_command(COMMAND_OFFER_SAVE)) shutdown(0);
}
