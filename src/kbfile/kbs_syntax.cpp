/*
 * Ties the phrase of each attribute property line to its kind and property bit, and turns option
 * values into text and back by tag. The phrase lookup and the list for errors walk the same table
 * in order, so a row added there reaches both.
 */
#include "kbfile/kbs_syntax.h"

#include <cstdio>

#include "expr/option_words.h"
#include "model/inherit.h"
#include "model/names.h"
#include "model/options.h"

// The bit of the last row is 0 because values form a list and have no presence bit; a loop that
// tests bits must handle that row first.
const KbsProperty KBS_PROPERTIES[] = {
    {"keep values", PROPERTY_FLAG, PROP_KEEP_VALUES, 0},
    {"numbers only", PROPERTY_FLAG, PROP_NUMERIC_ONLY, 0},
    {"single value", PROPERTY_FLAG, PROP_SINGLE_VALUED, 0},
    {"formula first", PROPERTY_FLAG, PROP_FORMULA_FIRST, 0},
    {"premise shortcut", PROPERTY_FLAG, PROP_PREMISE_SHORTCUT, 0},
    {"stop when known", PROPERTY_FLAG, PROP_STOP_WHEN_KNOWN, 0},
    {"check known first", PROPERTY_FLAG, PROP_CHECK_KNOWN_FIRST, 0},
    {"offer choices", PROPERTY_FLAG, PROP_OFFER_CHOICES, 0},
    {"value combining", PROPERTY_COMBINING, PROP_COMBINING_A, 0},
    {"premise combining", PROPERTY_COMBINING, PROP_COMBINING_B, 1},
    {"conclusion combining", PROPERTY_COMBINING, PROP_COMBINING_C, 2},
    {"formula", PROPERTY_EXPRESSION, PROP_FORMULA, 0},
    {"follow-up", PROPERTY_EXPRESSION, PROP_FOLLOW_UP, 0},
    {"information file", PROPERTY_TEXT, PROP_INFO_TEXT, 0},
    {"question", PROPERTY_TEXT, PROP_QUESTION_TEXT, 0},
    {"value", PROPERTY_VALUE, 0, 0},
};
// The header declares the array without a size, so other files need this count to loop over it.
const size_t KBS_PROPERTY_COUNT = sizeof KBS_PROPERTIES / sizeof KBS_PROPERTIES[0];

const KbsProperty* kbs_property_by_phrase(const std::string& text) {
    if (text.empty()) return nullptr;
    for (const KbsProperty& p : KBS_PROPERTIES)
        if (names_equal(p.phrase, text.c_str())) return &p;
    return nullptr;
}

std::string kbs_property_list() {
    std::string s;
    for (const KbsProperty& p : KBS_PROPERTIES) {
        if (!s.empty()) s += ", ";
        s += p.phrase;
        s += ':';
    }
    return s;
}

// An unknown tag gives an empty text. Real options get six decimals, 0.5 becoming "0.500000";
// other kinds use option_value_text.
std::string kbs_option_text(uint16_t tag) {
    const OptionInfo* info = option_info(tag);
    if (!info) return std::string();
    if (info->kind != OPTION_REAL) return option_value_text(tag);
    double v = 0;
    option_get(tag, &v);
    char text[64];
    std::snprintf(text, sizeof text, "%f", v);
    return text;
}

bool kbs_option_set(uint16_t tag, const std::string& value) {
    // The setter takes the option as text, so tag 601 goes in as "601".
    return option_set_from_text(std::to_string(tag), value);
}

std::string kbs_option_values(uint16_t tag) {
    const OptionInfo* info = option_info(tag);
    switch (info ? info->kind : OPTION_YES_NO) {
    case OPTION_YES_NO:
        return "yes or no";
    case OPTION_FORWARD_ORDER:
        return "attribute or rule";
    case OPTION_REAL:
        return "a number not below 0";
    case OPTION_COMBINING:
        return "a combining method (latest, highest, lowest, average, cumulative, product)";
    }
    return std::string();
}
