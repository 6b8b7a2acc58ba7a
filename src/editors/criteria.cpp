#include "editors/criteria.h"

#include "editors/field_text.h"
#include "model/attributes.h"
#include "model/names.h"

bool criteria_match(const std::string& name, const std::string& criterion) {
    return matches_pattern(name.c_str(), criterion.c_str());
}

bool criterion_met(const FormRow& criteria, uint16_t field, const std::string& name) {
    const std::string text = criteria.get(field);
    return text_blank(text) || criteria_match(name, text);
}

bool attribute_name_met(const Attribute* attribute, const std::string& criterion) {
    if (text_blank(criterion)) return true;
    if (!attribute) return false;
    if (names_equal(criterion.c_str(), GENERAL_ATTRIBUTE_NAME)) return !attribute->name;
    return attribute->name && criteria_match(attribute_name(attribute), criterion);
}

bool every_row_met(const FormValues& criteria, uint16_t group,
                   const std::function<bool(const FormRow&)>& met) {
    const FormGroup* g = criteria.group(group);
    if (!g) return true;
    for (const FormRow& row : g->rows) {
        bool any = false;
        for (const FormCell& c : row.cells)
            any = any || !text_blank(c.text);
        if (any && !met(row)) return false;
    }
    return true;
}
