// Opening a form: its layout from the resource file, the rows of its tables
// made from the values, and the fields bound to what they show.
#include <algorithm>

#include "core/resource.h"
#include "screen/scheme.h"
#include "screen/window.h"
#include "ui/form.h"
#include "ui/form_engine.h"
#include "ui/menus.h"
#include "ui/viewer.h"

namespace {

constexpr WindowGeometry FORM_GEOMETRY = {2, 3, 76, 21, 4, 0, 0};
// The group of the question's choices, whose last fields hide when empty.
constexpr uint16_t CHOICE_GROUP = 217;

bool load_layout(Form* form) {
    FormResource res;
    if (!resource_load_form(form->resource_position, &res)) return false;
    form->layout.clear();
    for (const FormFieldResource& f : res.fields) {
        const FieldRecord& r = f.record;
        // A height of 0 becomes 1, which expand_groups relies on when it measures a table row.
        // Only labels and buttons take their text from the resource; other fields show what is in
        // the values.
        FormField field{r.group,
                        r.number,
                        int(r.row),
                        int(r.column),
                        std::max<int>(r.height, 1),
                        int(r.width),
                        r.shown != 0,
                        r.type,
                        r.layout,
                        r.type == FIELD_LABEL || r.type == FIELD_BUTTON ? f.text : std::string(),
                        -1};
        form->layout.push_back(field);
    }
    form->layout_lines = res.lines;
    form->title = res.title;
    return true;
}

// A button's group is the number of the field it serves, as button_target reads it, so a button
// never counts as part of a table.
bool is_group_field(const FormField& f) {
    return f.group != 0 && f.type != FIELD_BUTTON;
}

// The fields of one row of group g: from `first` on, while they belong to g
// and no field number comes twice.
size_t run_end(const std::vector<FormField>& fields, size_t first) {
    const uint16_t g = fields[first].group;
    std::vector<uint16_t> seen;
    size_t i = first;
    for (; i < fields.size() && is_group_field(fields[i]) && fields[i].group == g; ++i) {
        const uint16_t n = fields[i].number;
        // Fields numbered 0 may repeat within a row. Numbers 1, 2, 0, 0, 1 end the row before the
        // second 1.
        if (n && std::find(seen.begin(), seen.end(), n) != seen.end()) break;
        if (n) seen.push_back(n);
    }
    return i;
}

// The fields list made anew from the layout: each table's row of fields
// repeated once per row of its values (at least once), everything below
// moved down by the rows added.
void expand_groups(Form* form) {
    // A table with a text field needs at least one row of values, or field_row would find no place
    // to store what is typed.
    for (const FormField& f : form->layout)
        if (is_group_field(f) && f.type == FIELD_TEXT) {
            FormGroup& g = form->values.ensure_group(f.group);
            if (g.rows.empty()) g.rows.emplace_back();
        }
    std::vector<FormField> out;
    std::vector<uint16_t> done;
    int shift = 0;
    for (size_t i = 0; i < form->layout.size();) {
        const FormField& f = form->layout[i];
        // Only the first run of a group is repeated; later fields of that group are copied once,
        // like single fields.
        const bool first_run =
            is_group_field(f) && std::find(done.begin(), done.end(), f.group) == done.end();
        if (!first_run) {
            FormField copy = f;
            copy.row += shift;
            out.push_back(copy);
            ++i;
            continue;
        }
        done.push_back(f.group);
        const size_t end = run_end(form->layout, i);
        int top = f.row, bottom = f.row;
        for (size_t k = i; k < end; ++k) {
            top = std::min(top, form->layout[k].row);
            bottom = std::max(bottom, form->layout[k].row + form->layout[k].height - 1);
        }
        const int height = bottom - top + 1;
        const FormGroup* g = form->values.group(f.group);
        const int rows = std::max<int>(g ? int(g->rows.size()) : 0, 1);
        for (int r = 0; r < rows; ++r)
            for (size_t k = i; k < end; ++k) {
                FormField copy = form->layout[k];
                // For a one-line row at 5 with three rows of values and no shift yet, the copies
                // land on 5, 6 and 7; the shift then grows by 2, so a field laid out on 8 moves to
                // 10.
                copy.row += shift + r * height;
                copy.value_row = r;
                out.push_back(copy);
            }
        shift += (rows - 1) * height;
        i = end;
    }
    form->fields = std::move(out);
    form->lines = form->layout_lines + shift;
}

// The question's last lines appear only when there is something to show.
void hide_empty_question_fields(Form* form) {
    const size_t n = form->fields.size();
    // The list is copied afresh from the layout on each rebuild, so a field hidden here can show
    // again once its value has text.
    for (size_t i = n >= 2 ? n - 2 : 0; i < n; ++i) {
        FormField& f = form->fields[i];
        if (f.group == CHOICE_GROUP && field_value(form, int(i)).empty()) f.shown = false;
    }
}

} // namespace

// Finds the row of values behind a field, or null for an index out of range or a table row that
// does not exist. The pointer leads into form->values, so it must not be kept while rows are added
// or removed.
FormRow* field_row(Form* form, int field) {
    if (field < 0 || size_t(field) >= form->fields.size()) return nullptr;
    const FormField& f = form->fields[size_t(field)];
    if (!is_group_field(f)) return &form->values.singles;
    FormGroup* g = form->values.group(f.group);
    if (!g || f.value_row < 0 || size_t(f.value_row) >= g->rows.size()) return nullptr;
    return &g->rows[size_t(f.value_row)];
}

std::string field_value(const Form* form, int field) {
    FormRow* row = field_row(const_cast<Form*>(form), field);
    return row && form->fields[size_t(field)].number ? row->get(form->fields[size_t(field)].number)
                                                     : std::string();
}

void set_field_value(Form* form, int field, const std::string& text) {
    FormRow* row = field_row(form, field);
    if (row && form->fields[size_t(field)].number)
        row->set(form->fields[size_t(field)].number, text);
}

int find_field(const Form* form, uint16_t number) {
    for (size_t i = 0; i < form->fields.size(); ++i)
        if (form->fields[i].number == number) return int(i);
    return -1;
}

bool can_focus(const Form* form, int field) {
    if (field < 0 || size_t(field) >= form->fields.size()) return false;
    const FormField& f = form->fields[size_t(field)];
    return f.shown && f.number && f.type != FIELD_LABEL &&
           std::find(form->locked_fields.begin(), form->locked_fields.end(), f.number) ==
               form->locked_fields.end();
}

int button_target(const Form* form, int button) {
    if (button < 0 || size_t(button) >= form->fields.size()) return -1;
    const uint16_t served = form->fields[size_t(button)].group;
    const int last = form->last_text;
    // In the row the user was last in, when the served field is in a table.
    if (last >= 0 && size_t(last) < form->fields.size()) {
        // With the last text field in the third row of a table, a button serving a field of that
        // table gets the third row's field; with no last text field it gets the first one found.
        const FormField& l = form->fields[size_t(last)];
        for (size_t i = 0; i < form->fields.size(); ++i) {
            const FormField& f = form->fields[i];
            if (f.number == served && f.group == l.group && f.value_row == l.value_row)
                return int(i);
        }
    }
    return find_field(form, served);
}

// A value whose first byte is 1 to 31 is a list with that choice picked: the second byte is
// skipped, and the choices follow with \x01 between them. For a byte 2, any second byte, then
// red\x01green\x01blue, the search moves from index 2 to 6 and gives green; a first byte of 4 runs
// out of choices and gives an empty text.
std::string choice_text(const std::string& value) {
    if (value.empty()) return value;
    const unsigned n = uint8_t(value[0]);
    if (n < 1 || n > 31) return value;
    size_t at = 2;
    for (unsigned k = 1; k < n && at < value.size(); ++k) {
        const size_t end = value.find('\x01', at);
        if (end == std::string::npos) return std::string();
        at = end + 1;
    }
    if (at >= value.size()) return std::string();
    const size_t end = value.find('\x01', at);
    return value.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

bool open_form(Form* form) {
    if (!form) return false;
    // A form whose window is already open keeps its layout, scroll and bar, and is only refreshed.
    if (!form->window_open) {
        if (!form->keep_viewers) viewers_close_all(false);
        form->advance = false;
        form->fields.clear();
        form->keys.clear();
        form->current = form->last_text = -1;
        // The keys were just cleared, so the bar must be forgotten too, or its installer could
        // return early and leave none.
        form->bar = BAR_NONE;
        if (!load_layout(form)) return false;
        WindowGeometry g = FORM_GEOMETRY;
        g.inside_attr = scheme.form_attr;
        g.frame_attr = scheme.form_frame_attr;
        if (!create_window(form_handler, &g, form, nullptr, WINDOW_EDITING)) return false;
        form->window_open = true;
        form->scroll = 0;
        form->thumb = 0;
    }
    refresh_form(form);
    return true;
}

// 30 lines give 11, while 19 or fewer give 0, so such a form does not scroll.
int last_scroll(const Form* form) {
    return std::max(form->lines - 19, 0);
}

// Field indexes change here, so the focus is dropped without storing the text being edited; a
// caller that wants it kept stores it first, as table_row does. The fields are expanded before the
// scroll is clamped, because expanding sets form->lines.
void rebuild_fields(Form* form) {
    form->current = -1;
    form->editing = false;
    expand_groups(form);
    hide_empty_question_fields(form);
    form->scroll = std::clamp(form->scroll, 0, last_scroll(form));
    if (form->last_text >= int(form->fields.size())) form->last_text = -1;
}

void refresh_form(Form* form, int field, bool make_visible) {
    if (!form || !form->window_open) return;
    rebuild_fields(form);
    if (form->editable) {
        // A negative field stands for the first one that can take the focus; when there is none,
        // the form is drawn without focus.
        int target = field;
        for (size_t i = 0; target < 0 && i < form->fields.size(); ++i)
            if (can_focus(form, int(i))) target = int(i);
        if (target >= 0) focus_field(form, target, make_visible);
    }
    form->full_redraw = true;
    redraw_form(form);
}

// The values and the saved copy are left alone; the layout goes, and open_form loads it again.
void close_form_window(Form* form) {
    if (!form) return;
    disable_undo();
    disable_cut_copy_clear();
    disable_paste();
    disable_add_remove();
    disable_value();
    disable_edit();
    form->fields.clear();
    form->layout.clear();
    form->keys.clear();
    form->editing = false;
    form->current = form->last_text = -1;
    remove_window_of(find_window(form));
    form->window_open = false;
}
