/*
 * Decides whether a record meets what was typed on a criteria form, one field or row at a time.
 * The field tests read their text from a FormRow and pass as soon as it is blank, so an empty form
 * rules nothing out. Name texts go through criteria_match, and numbers and relations are converted
 * first. every_row_met repeats a caller's row test over a whole group.
 */
#include "editors/criteria.h"

#include <algorithm>

#include "editors/field_text.h"
#include "model/attributes.h"
#include "model/names.h"
#include "model/words.h"

bool criteria_match(const std::string& name, const std::string& criterion) {
    return matches_pattern(name.c_str(), criterion.c_str());
}

bool criterion_met(const FormRow& criteria, uint16_t field, const std::string& name) {
    const std::string text = criteria.get(field);
    return text_blank(text) || criteria_match(name, text);
}

bool certainty_met(const FormRow& criteria, uint16_t field, double certainty) {
    const std::string text = criteria.get(field);
    double level = 0;
    // Text that is no number meets no certainty. With a tolerance of 0.05, a typed 0.8 selects
    // 0.78 but not 0.7.
    return text_blank(text) ||
           (text_reads_as_number(text.c_str(), &level) && certainties_equal(level, certainty));
}

bool relation_met(const FormRow& criteria, uint16_t field, uint16_t relation) {
    const std::string text = criteria.get(field);
    return text_blank(text) || lookup_keyword(Relations, text.c_str()) == relation;
}

bool attribute_name_met(const Attribute* attribute, const std::string& criterion) {
    if (text_blank(criterion)) return true;
    // A missing attribute passes only the blank criterion handled above, so the lines below may
    // dereference the pointer.
    if (!attribute) return false;
    if (names_equal(criterion.c_str(), GENERAL_ATTRIBUTE_NAME)) return !attribute->name;
    return attribute->name && criteria_match(attribute_name(attribute), criterion);
}

bool every_row_met(const FormValues& criteria, uint16_t group,
                   const std::function<bool(const FormRow&)>& met) {
    const FormGroup* g = criteria.group(group);
    if (!g) return true;
    // Rows without any text are skipped, and the first filled row that fails settles the answer.
    for (const FormRow& row : g->rows) {
        bool any = false;
        for (const FormCell& c : row.cells)
            any = any || !text_blank(c.text);
        if (any && !met(row)) return false;
    }
    return true;
}

void matches_in_name_order(std::vector<std::pair<std::string, void*>>* found,
                           std::vector<void*>* matches) {
    std::stable_sort(found->begin(), found->end(), [](const auto& x, const auto& y) {
        return sorts_before(y.first.c_str(), x.first.c_str());
    });
    matches->clear();
    for (const auto& f : *found)
        matches->push_back(f.second);
}
