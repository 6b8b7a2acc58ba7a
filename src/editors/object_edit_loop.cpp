// The object's edit loop. Unlike the other kinds, F4-Copy stores what was
// typed into the object and makes the copy at once, and the choose action
// on an attribute row stores the object and edits that attribute.
#include "editors/field_text.h"
#include "editors/kinds.h"
#include "model/attributes.h"
#include "model/objects.h"

namespace {

// The attribute of the row chosen, made when the object has none so named.
Attribute* chosen_attribute(Object* o, const std::string& name) {
    if (Attribute* a = attribute_find_of(o, name.c_str())) return a;
    Attribute* a = attribute_new(o);
    if (a && !means_unnamed_attribute(name)) attribute_set_name(a, name);
    return a;
}

} // namespace

EditEnd object_edit_loop(Editor* e, void* entity) {
    const EditorOps& ops = e->kind->ops;
    Form& form = e->form;
    form.saved = form.values;
    // The object F4 made, until it is saved or edited further.
    Object* copy_made = nullptr;
    for (;;) {
        form.values.entity = form.saved.entity = entity;
        e->attribute_chosen = false;
        bool cancelled = false, remove = false, copy = false;
        const bool closed = ops.run_modify_form(e, &cancelled, &remove, &copy);
        const bool chosen = e->attribute_chosen && closed && form.window_open;
        if (chosen) cancelled = remove = copy = false;
        // Leaving, whether by F1 or by Esc, takes the copy F4 made with it:
        // no nameless object stays behind.
        if (!closed || !form.window_open || cancelled) {
            if (copy_made && copy_made == entity) ops.delete_entity(copy_made);
            return cancelled && closed ? EDIT_CANCELLED : EDIT_QUIT;
        }
        if (remove) {
            if (confirm_delete(e, entity)) return EDIT_DELETED;
            continue;
        }
        if (!chosen && !copy && form.outcome != OUTCOME_ACCEPT) continue;
        if (!ops.find_or_create(form.values, &entity)) continue;
        ops.store_form(entity, form.values);
        ops.set_current(entity);
        if (copy) {
            Object* o = object_new();
            if (!o) continue;
            entity = copy_made = o;
            ops.set_current(o);
            form.saved = form.values;
            continue;
        }
        if (!chosen) {
            ops.after_save();
            return EDIT_SAVED;
        }
        Object* o = static_cast<Object*>(entity);
        if (Attribute* a = chosen_attribute(o, e->chosen_attribute)) {
            ATTRIBUTE_EDITOR.ops.set_current(a);
            FormValues criteria;
            criteria.set(202, object_name(o));
            edit_with_criteria(ATTRIBUTE_EDITOR, criteria);
        }
        ops.fill_form(&form.values, entity);
        form.saved = form.values;
        copy_made = nullptr;
    }
}
