// The modify form's loop: save, copy, delete, cancel and quit, and the
// confirmation before an entity is deleted.
#include "editors/editor.h"
#include "ui/dialogs.h"

EditEnd edit_loop(Editor* e, void* entity) {
    const EditorOps& ops = e->kind->ops;
    Form& form = e->form;
    form.saved = form.values;
    for (;;) {
        form.values.entity = form.saved.entity = entity;
        bool cancelled = false, remove = false, copy = false;
        const bool closed = ops.run_modify_form(e, &cancelled, &remove, &copy);
        // A form taken away under the dialog saves nothing.
        if (!closed || !form.window_open) return EDIT_QUIT;
        if (cancelled) return EDIT_CANCELLED;
        if (copy) {
            // Nothing is stored into the entity shown: the next save makes
            // a new one, and Revert goes back to what is shown now.
            entity = nullptr;
            form.saved = form.values;
            continue;
        }
        if (remove) {
            if (confirm_delete(e, entity)) return EDIT_DELETED;
            continue;
        }
        if (form.outcome != OUTCOME_ACCEPT) continue;
        if (!ops.find_or_create(form.values, &entity)) continue;
        ops.store_form(entity, form.values);
        ops.set_current(entity);
        ops.after_save();
        return EDIT_SAVED;
    }
}

bool confirm_delete(Editor* e, void* entity) {
    const EditorOps& ops = e->kind->ops;
    if (entity && !ops.can_delete(entity)) {
        const std::string users = ops.users ? ops.users(entity) : "";
        if (users.empty())
            show_warning(Msg::cannot_delete_in_use);
        else
            show_warning(Msg::cannot_delete_used_by, users);
        return false;
    }
    if (!form_confirm_delete()) return false;
    if (entity) {
        ops.delete_entity(entity);
        ops.after_delete();
    }
    return true;
}

bool passes(int warning) {
    if (warning) show_warning(warning);
    return warning == 0;
}
