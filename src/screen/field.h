// The field editor: a text of up to 512 characters in a rectangle of the
// screen, with a cursor, a selection, horizontal scrolling, a clipboard that
// all fields share and a one-level undo copy.
#pragma once

#include <cstdint>

#include "screen/event.h"

constexpr int FIELD_MAX = 512;

struct EditField {
    char text[520];
    int16_t length;
    int16_t cursor;
    int16_t first_shown;
    int16_t area_row, area_col;
    int16_t area_rows, area_cols;
    int16_t capacity; // area_rows * area_cols
    int16_t selection_start;
    int16_t selection_length; // 0: nothing selected
    int16_t anchor;           // where a selection began, -1 when none
};

// What every field shares: the text copied or cut, and the text an undo
// brings back.
struct FieldClipboard {
    char text[FIELD_MAX + 1];
    char undo[FIELD_MAX + 1];
};
extern FieldClipboard field_clipboard;

// Sets up a field over an area with its text (cut to 512 characters).
void field_init(EditField* field, int row, int col, int rows, int cols, const char* text);
void edit_key(const Event* event, EditField* field);
// Follows a press inside the field until the button is released, a key
// arrives or the mouse falls silent; returns the last event read.
Event edit_mouse(const Event* event, EditField* field);
void edit_cut(EditField* field);
void edit_copy(EditField* field);
void edit_paste(EditField* field);
void edit_clear(EditField* field);
void edit_undo(EditField* field);
void remember_undo(const char* text);
bool clipboard_filled();
bool undo_filled();
void draw_field(const EditField* field);
// The field's area as drawn, row by row (area_rows x area_cols cells).
void field_cells(const EditField* field, uint16_t* cells);
void place_cursor(const EditField* field);
