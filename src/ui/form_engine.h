// What the parts of the form engine share among themselves.
#pragma once

#include "ui/form.h"

// How far the form scrolls at most: the scroll that shows its last page.
int last_scroll(const Form* form);
// The fields made anew from the values; nothing has the focus after it.
void rebuild_fields(Form* form);
// The Edit menu from the current field.
void update_edit_menu(const Form* form);
// The next (step 1) or previous (-1) field that can take the focus, in one
// pass over the fields; -1 when none but the current one qualifies.
int next_field(const Form* form, int step, bool skip_group);
// A row added after the current field's row, or the current row removed.
void add_row(Form* form, int field);
void remove_row(Form* form, int field);
// The field of the given group, row and number, or -1.
int find_cell(const Form* form, uint16_t group, int row, uint16_t number);
