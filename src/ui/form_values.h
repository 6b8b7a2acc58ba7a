// What a form holds: a text per field number for the single fields, and for
// each repeating group (a table) its rows, each with a text per field. The
// entity a form edits is kept with them. Empty texts are never stored: a
// field without a text is empty.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FormCell {
    uint16_t field;
    std::string text;
};

// One row of a table, or the single fields of a form.
struct FormRow {
    std::vector<FormCell> cells;
    const std::string* find(uint16_t field) const;
    std::string get(uint16_t field) const;
    // An empty text removes the field's text.
    void set(uint16_t field, const std::string& text);
    bool empty() const { return cells.empty(); }
};

struct FormGroup {
    uint16_t number;
    std::vector<FormRow> rows;
};

struct FormValues {
    FormRow singles;
    std::vector<FormGroup> groups;
    void* entity = nullptr; // what the form edits (null: a new one)

    std::string get(uint16_t field) const { return singles.get(field); }
    void set(uint16_t field, const std::string& text) { singles.set(field, text); }
    FormGroup* group(uint16_t number);
    const FormGroup* group(uint16_t number) const;
    // The group, added at the end when there is none.
    FormGroup& ensure_group(uint16_t number);
    // A row appended to the group.
    FormRow& add_row(uint16_t number);
    void clear();
    // True when no field holds any text.
    bool blank() const;
};

// Whether two values hold the same texts: the order of a row's texts and
// rows with no text make no difference.
bool same_texts(const FormValues& a, const FormValues& b);
