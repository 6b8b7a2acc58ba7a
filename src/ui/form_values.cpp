/*
 * Keeps form texts in short lists searched from the front: cells by field number within a row,
 * groups by their number. A lookup that fails gives null or an empty text and adds nothing;
 * entries are made by set, ensure_group and add_row. Since set removes a cell when its text is
 * empty, a row without cells is a blank one, and both blank and same_texts rely on that.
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
        // After an erase the iterator is no longer valid, so the loop must end here.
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

// The reference holds only until another group is added, which may move the list.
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

namespace {

bool same_row(const FormRow& a, const FormRow& b) {
    // Equal counts make one direction of comparing enough, as set keeps a field number once per
    // row.
    if (a.cells.size() != b.cells.size()) return false;
    for (const FormCell& c : a.cells) {
        const std::string* other = b.find(c.field);
        if (!other || *other != c.text) return false;
    }
    return true;
}

std::vector<const FormRow*> rows_with_text(const FormValues& v, uint16_t group) {
    std::vector<const FormRow*> rows;
    if (const FormGroup* g = v.group(group))
        for (const FormRow& r : g->rows)
            if (!r.empty()) rows.push_back(&r);
    return rows;
}

// The order of rows with text counts: rows A, blank, B equal A, B but not B, A.
bool same_group(const FormValues& a, const FormValues& b, uint16_t group) {
    const std::vector<const FormRow*> x = rows_with_text(a, group), y = rows_with_text(b, group);
    if (x.size() != y.size()) return false;
    for (size_t i = 0; i < x.size(); ++i)
        if (!same_row(*x[i], *y[i])) return false;
    return true;
}

} // namespace

bool same_texts(const FormValues& a, const FormValues& b) {
    if (!same_row(a.singles, b.singles)) return false;
    for (const FormGroup& g : a.groups)
        if (!same_group(a, b, g.number)) return false;
    // Both lists are walked, as a group with text may be in only one of them.
    for (const FormGroup& g : b.groups)
        if (!same_group(a, b, g.number)) return false;
    return true;
}
