// Adding and removing rows of a form's tables.
#include <algorithm>

#include "core/resource.h"
#include "ui/form_engine.h"

int find_cell(const Form* form, uint16_t group, int row, uint16_t number) {
    for (size_t i = 0; i < form->fields.size(); ++i) {
        const FormField& f = form->fields[i];
        if (f.group == group && f.value_row == row && (!number || f.number == number))
            return int(i);
    }
    return -1;
}

namespace {

// The row of a table a field stands in (a value button: the one of the
// field it serves), with the text being edited stored first; false when the
// field is in no table.
bool table_row(Form* form, int field, FormField* f, FormGroup** g) {
    if (field >= 0 && size_t(field) < form->fields.size() &&
        form->fields[size_t(field)].type == FIELD_BUTTON)
        field = button_target(form, field);
    if (field < 0 || size_t(field) >= form->fields.size()) return false;
    *f = form->fields[size_t(field)];
    *g = f->group && f->type != FIELD_BUTTON ? form->values.group(f->group) : nullptr;
    if (!*g || f->value_row < 0 || size_t(f->value_row) >= (*g)->rows.size()) return false;
    store_current_field(form);
    form->editing = false;
    return true;
}

// The first text field from `from` on, wrapping to the start; -1 when none.
int text_field_from(const Form* form, int from, int step) {
    const int n = int(form->fields.size());
    for (int k = 0; k < n; ++k) {
        const int i = ((from + step * k) % n + n) % n;
        if (can_focus(form, i) && form->fields[size_t(i)].type == FIELD_TEXT) return i;
    }
    return -1;
}

} // namespace

void add_row(Form* form, int field) {
    FormField f;
    FormGroup* g = nullptr;
    if (!table_row(form, field, &f, &g)) return;
    g->rows.insert(g->rows.begin() + f.value_row + 1, FormRow{});
    rebuild_fields(form);
    // The new row's first text field, or its first field.
    const int first = find_cell(form, f.group, f.value_row + 1, 0);
    int target = first;
    for (int i = first; i >= 0 && size_t(i) < form->fields.size() &&
                        form->fields[size_t(i)].value_row == f.value_row + 1;
         ++i)
        if (can_focus(form, i) && form->fields[size_t(i)].type == FIELD_TEXT) {
            target = i;
            break;
        }
    if (target >= 0) focus_field(form, target, true);
    redraw_form(form);
}

void remove_row(Form* form, int field) {
    FormField f;
    FormGroup* g = nullptr;
    if (!table_row(form, field, &f, &g)) return;
    const int first = find_cell(form, f.group, f.value_row, 0);
    int target;
    if (g->rows.size() == 1) {
        // The only row stays, emptied.
        g->rows[0].cells.clear();
        rebuild_fields(form);
        target = text_field_from(form, first, 1);
    } else {
        g->rows.erase(g->rows.begin() + f.value_row);
        rebuild_fields(form);
        // The nearest text field before where the row was.
        const int place = std::min<int>(first - 1, int(form->fields.size()) - 1);
        target = text_field_from(form, std::max(place, 0), -1);
    }
    if (target >= 0) focus_field(form, target, true);
    redraw_form(form);
}
