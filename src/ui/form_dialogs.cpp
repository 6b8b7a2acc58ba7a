// The dialogs made of a form and a key bar: modify, selection criteria,
// browse, and the delete confirmation.
#include "ui/desk.h"
#include "ui/dialogs.h"
#include "ui/form_engine.h"
#include "ui/menus.h"
#include "ui/modal.h"

namespace {

// What every form dialog does first: the notice goes, the menus are those
// of a running command, and outcomes end the loop as they usually do.
void begin(Form* form) {
    close_notice();
    take_current_form(form);
    set_menus_busy();
    form->on_outcome = outcome_default;
}

// Clears done first because one form can run several times, as when form_confirm_delete runs on a
// form being browsed.
void run(Form* form) {
    form->done = false;
    ModalScope modal;
    modal.run(&form->done, &form->window_open);
}

} // namespace

void take_current_form(Form* form) {
    // Without this return a form that is already current would become its own outer form, and
    // releasing it would leave it current.
    if (desk.current_form == form) return;
    form->outer = desk.current_form;
    desk.current_form = form;
}

void release_current_form(Form* form) {
    if (desk.current_form == form) desk.current_form = form->outer;
    form->outer = nullptr;
}

bool form_modify(Form* form, void (*hook)(Form*), bool* cancelled, bool* remove, bool* copy) {
    begin(form);
    form->editable = true;
    // The form is already the current one when this fails, and the three results are left
    // unwritten.
    if (!open_form(form)) return false;
    install_modify_bar(form);
    form->outcome = OUTCOME_NONE;
    // The hook comes before the refresh, so that values it changes are bound and drawn.
    if (hook) hook(form);
    refresh_form(form);
    form->modifying = true;
    run(form);
    form->modifying = false;
    if (cancelled) *cancelled = form->outcome == OUTCOME_CANCEL;
    if (remove) *remove = form->outcome == OUTCOME_DELETE;
    if (copy) *copy = form->outcome == OUTCOME_COPY;
    remove_bar(form);
    // Quit by F1 still returns true, with *cancelled set.
    return form->outcome != OUTCOME_LEAVE;
}

void form_criteria(Form* form, bool* use_current, bool* new_entity, bool* quit) {
    begin(form);
    form->editable = true;
    if (!open_form(form)) {
        // A form that cannot open counts as quit, so the caller has an answer to stop on.
        if (quit) *quit = true;
        return;
    }
    // use_current works both ways: going in, it tells whether a current one exists; coming out,
    // whether F4 was chosen.
    install_criteria_bar(form, use_current && *use_current);
    form->outcome = OUTCOME_NONE;
    refresh_form(form);
    run(form);
    if (use_current) *use_current = form->outcome == OUTCOME_USE_CURRENT;
    if (new_entity) *new_entity = form->outcome == OUTCOME_COPY;
    if (quit) *quit = form->outcome == OUTCOME_LEAVE || form->outcome == OUTCOME_CANCEL;
    remove_bar(form);
}

bool form_show(Form* form) {
    begin(form);
    return open_form(form);
}

// Expects form_show to have opened the form and set on_outcome.
int form_browse(Form* form, int position, int count) {
    install_browse_bar(form, position, count);
    form->outcome = OUTCOME_NONE;
    redraw_form(form);
    run(form);
    return form->outcome;
}

void form_close(Form* form) {
    close_notice();
    close_form_window(form);
    release_current_form(form);
}

bool form_confirm_delete() {
    Form* form = desk.current_form;
    if (!form) return false;
    install_delete_bar(form);
    form->outcome = OUTCOME_NONE;
    redraw_form(form);
    run(form);
    // Any ending other than Yes counts as a refusal, Esc included.
    return form->outcome == OUTCOME_YES;
}
