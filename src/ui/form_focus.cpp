// The focus of a form: which field has it, the field editor holding the
// text of a text field, moving between fields, and the checks.
#include <algorithm>
#include <cstring>

#include "core/resource.h"
#include "screen/field.h"
#include "ui/form.h"
#include "ui/form_engine.h"
#include "ui/form_geometry.h"
#include "ui/menus.h"

namespace {

void load_editor(Form* form, int i) {
    const FormField& f = form->fields[size_t(i)];
    const std::string value = field_value(form, i);
    field_init(&form->editor, f.row - form->scroll, f.column, f.height, f.width, value.c_str());
    form->loaded = form->editor.text;
    if (!value.empty() && form->editable) {
        form->editor.selection_start = 0;
        form->editor.selection_length = form->editor.length;
    }
    remember_undo(form->editor.text);
}

// Scrolls one line at a time until the field lies in the rows shown.
void make_field_visible(Form* form, int i) {
    const FormField& f = form->fields[size_t(i)];
    const int before = form->scroll;
    while (f.row - form->scroll <= FORM_FIRST_ROW - 1 && form->scroll > 0)
        --form->scroll;
    while (f.row - form->scroll > FORM_LAST_ROW)
        ++form->scroll;
    if (form->scroll != before) {
        form->full_redraw = true;
        if (form->editing && i == form->current)
            form->editor.area_row = int16_t(f.row - form->scroll);
    }
}

} // namespace

void update_edit_menu(const Form* form) {
    const int i = form->current;
    const bool has = form->editable && i >= 0 && size_t(i) < form->fields.size();
    const FormField* f = has ? &form->fields[size_t(i)] : nullptr;
    const bool text = f && f->type == FIELD_TEXT && form->editing;
    const bool choice = f && f->type == FIELD_CHOICE;
    (undo_filled() && f && !choice) ? enable_undo() : disable_undo();
    (text && form->editor.selection_length > 0) ? enable_cut_copy_clear()
                                                : disable_cut_copy_clear();
    (has && clipboard_filled()) ? enable_paste() : disable_paste();
    (f && f->group && f->type != FIELD_BUTTON && !choice) ? enable_add_remove()
                                                          : disable_add_remove();
    (f && (f->type == FIELD_TEXT || choice)) ? enable_value() : disable_value();
    text ? enable_edit() : disable_edit();
}

void store_current_field(Form* form) {
    if (!form || !form->editing) return;
    // A value longer than the editor holds stays whole unless it was changed.
    if (form->loaded == form->editor.text) return;
    set_field_value(form, form->current, form->editor.text);
    form->loaded = form->editor.text;
}

bool focus_field(Form* form, int field, bool make_visible) {
    bool accepted = true;
    if (form->editing) {
        store_current_field(form);
        form->editing = false;
        if (form->on_check && !form->on_check(form, true)) {
            accepted = false;
            field = form->current;
        }
    }
    if (field < 0 || size_t(field) >= form->fields.size()) {
        update_edit_menu(form);
        return accepted;
    }
    form->current = field;
    const FormField& f = form->fields[size_t(field)];
    if (f.type == FIELD_TEXT) {
        form->last_text = field;
        form->editing = true;
        load_editor(form, field);
    }
    if (make_visible) make_field_visible(form, field);
    update_edit_menu(form);
    return accepted;
}

// The next (or previous) field that can take the focus, wrapping at the
// ends, in one pass; -1 when no other field qualifies. With skip_group, a
// field of the current field's group does not qualify.
int next_field(const Form* form, int step, bool skip_group) {
    const int n = int(form->fields.size());
    const int from = form->current;
    if (n == 0) return -1;
    const uint16_t group = from >= 0 ? form->fields[size_t(from)].group : 0;
    int i = from < 0 ? (step > 0 ? -1 : 0) : from;
    for (int tried = 0; tried < n; ++tried) {
        i = (i + step + n) % n;
        if (i == from) break;
        if (!can_focus(form, i)) continue;
        if (skip_group && form->fields[size_t(i)].group == group) continue;
        return i;
    }
    return -1;
}

bool check_all_fields(Form* form) {
    if (!form->on_check) return true;
    const int before = form->current;
    for (size_t i = 0; i < form->fields.size(); ++i) {
        if (!can_focus(form, int(i))) continue;
        form->current = int(i);
        if (!form->on_check(form, false)) {
            form->current = -1;
            focus_field(form, int(i), true);
            redraw_form(form);
            return false;
        }
    }
    form->current = -1;
    const bool whole = form->on_check(form, false);
    form->current = -1;
    focus_field(form, before >= 0 ? before : next_field(form, 1, false), true);
    redraw_form(form);
    return whole;
}
