/*
 * Holds the inference options and gives access to them by tag or by name. OPTION_TABLE describes
 * each option, option_info finds its row, and flag_of maps its tag to the field in `options`. Tag
 * 610 is the one real number and is handled apart from the flags. The fields are zero until
 * options_reset applies the defaults.
 */
#include "model/options.h"

#include <cmath>

#include "model/names.h"

Options options;

// Rows must stay in tag order without gaps, since option_info computes the index: tag 606 gives
// 606 - 601 = 5, the forward_order row.
const OptionInfo OPTION_TABLE[OPTION_COUNT] = {
    {601, "trace_inference", OPTION_YES_NO, 0},
    {602, "show_statistics", OPTION_YES_NO, 0},
    {603, "report_goals", OPTION_YES_NO, 1},
    {604, "record_conclusions", OPTION_YES_NO, 1},
    {605, "chain_forward_after_goals", OPTION_YES_NO, 1},
    {606, "forward_order", OPTION_FORWARD_ORDER, 0},
    {607, "default_premise_shortcut", OPTION_YES_NO, 0},
    {608, "default_stop_when_known", OPTION_YES_NO, 0},
    {609, "default_check_known_first", OPTION_YES_NO, 1},
    {610, "certainty_tolerance", OPTION_REAL, 0.01},
    {611, "default_combining_a", OPTION_COMBINING, 1},
    {612, "default_combining_b", OPTION_COMBINING, 3},
    {613, "clear_before_goals", OPTION_YES_NO, 1},
    {614, "label_new_rules", OPTION_YES_NO, 1},
    {615, "confirm_creation", OPTION_YES_NO, 1},
    {616, "default_combining_c", OPTION_COMBINING, 4},
};

namespace {

// Has no case for 610, whose field is a double; callers must deal with that tag first, because
// they dereference the result unchecked.
uint16_t* flag_of(uint16_t tag) {
    switch (tag) {
    case 601:
        return &options.trace_inference;
    case 602:
        return &options.show_statistics;
    case 603:
        return &options.report_goals;
    case 604:
        return &options.record_conclusions;
    case 605:
        return &options.chain_forward_after_goals;
    case 606:
        return &options.forward_order;
    case 607:
        return &options.default_premise_shortcut;
    case 608:
        return &options.default_stop_when_known;
    case 609:
        return &options.default_check_known_first;
    case 611:
        return &options.default_combining_a;
    case 612:
        return &options.default_combining_b;
    case 613:
        return &options.clear_before_goals;
    case 614:
        return &options.label_new_rules;
    case 615:
        return &options.confirm_creation;
    case 616:
        return &options.default_combining_c;
    default:
        return nullptr;
    }
}

} // namespace

const OptionInfo* option_info(uint16_t tag) {
    return tag >= OPTION_FIRST_TAG && tag <= OPTION_LAST_TAG ? &OPTION_TABLE[tag - OPTION_FIRST_TAG]
                                                             : nullptr;
}

const OptionInfo* option_info_by_name(const char* name) {
    // Case and blanks do not matter but underscores do: "Trace_Inference" is found, "trace
    // inference" is not. A null name compares as empty and finds nothing.
    for (const OptionInfo& o : OPTION_TABLE)
        if (names_equal(o.name, name)) return &o;
    return nullptr;
}

void options_reset() {
    // Defaults pass through the same checks as other values and the result is ignored, so a
    // default that does not fit its kind would silently leave the old value.
    for (const OptionInfo& o : OPTION_TABLE)
        option_set(o.tag, o.default_value);
}

bool option_get(uint16_t tag, double* value) {
    if (!option_info(tag)) return false;
    if (value) *value = tag == 610 ? options.certainty_tolerance : *flag_of(tag);
    return true;
}

bool option_set(uint16_t tag, double value) {
    const OptionInfo* info = option_info(tag);
    // isfinite is needed besides the sign test because NaN compares false with everything and
    // would pass `value < 0`.
    if (!info || !std::isfinite(value) || value < 0) return false;
    // Every kind that breaks out of the switch has proved the value a small whole number, so the
    // cast to uint16_t loses nothing. For tag 611, 2.5 fails the floor test and 6 the upper limit,
    // while 5 is stored.
    switch (info->kind) {
    case OPTION_REAL:
        options.certainty_tolerance = value;
        return true;
    case OPTION_YES_NO:
    case OPTION_FORWARD_ORDER:
        if (value != 0 && value != 1) return false;
        break;
    case OPTION_COMBINING:
        if (value != std::floor(value) || value > 5) return false;
        break;
    }
    *flag_of(tag) = static_cast<uint16_t>(value);
    return true;
}
