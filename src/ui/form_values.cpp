/*
 * Finds and changes texts by number, with linear searches through cells and groups. FormRow::set
 * keeps empty texts out, which is what lets blank judge a row by whether it has cells. Adding a
 * group or row can move the vectors' storage, so pointers and references returned here must not be
 * kept across additions.
 */
#include "ui/form_values.h"

const std::string* FormRow::find(uint16_t field) const {
    for (const FormCell& c : cells)
        if (c.field == field) return &c.text;
    return nullptr;
}

std::string FormRow::get(uint16_t field) const {
    const std::string* text = find(field);
    return text ? *text : std::string();
}

void FormRow::set(uint16_t field, const std::string& text) {
    for (auto it = cells.begin(); it != cells.end(); ++it) {
        if (it->field != field) continue;
        if (text.empty())
            cells.erase(it);
        else
            it->text = text;
        // Erasing makes the iterator invalid, so the loop must end here.
        return;
    }
    if (!text.empty()) cells.push_back({field, text});
}

FormGroup* FormValues::group(uint16_t number) {
    for (FormGroup& g : groups)
        if (g.number == number) return &g;
    return nullptr;
}

const FormGroup* FormValues::group(uint16_t number) const {
    for (const FormGroup& g : groups)
        if (g.number == number) return &g;
    return nullptr;
}

FormGroup& FormValues::ensure_group(uint16_t number) {
    if (FormGroup* g = group(number)) return *g;
    groups.push_back({number, {}});
    return groups.back();
}

FormRow& FormValues::add_row(uint16_t number) {
    FormGroup& g = ensure_group(number);
    g.rows.emplace_back();
    return g.rows.back();
}

// Only the link to the entity is dropped; the entity itself isn't freed.
void FormValues::clear() {
    singles.cells.clear();
    groups.clear();
    entity = nullptr;
}

bool FormValues::blank() const {
    if (!singles.empty()) return false;
    for (const FormGroup& g : groups)
        for (const FormRow& r : g.rows)
            if (!r.empty()) return false;
    return true;
}
