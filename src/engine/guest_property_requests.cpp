// An attribute's properties and the knowledge base's settings as texts.
#include <cstdio>

#include "engine/guest_requests.h"
#include "engine/guest_tables.h"
#include "expr/keywords.h"
#include "expr/render.h"
#include "model/attributes.h"
#include "model/inherit.h"
#include "model/kb.h"
#include "model/objects.h"
#include "model/options.h"
#include "model/words.h"

namespace {

// Decides which field of a PropertyValue is read: the value for yes/no and combining properties,
// the word for texts, the expression for formulas.
enum PropertyForm { FORM_YES_NO, FORM_TEXT, FORM_EXPRESSION, FORM_COMBINING };

// The bit serves twice: it selects the property for property_get, and it is tested in property_set
// to tell whether the attribute holds it itself.
struct PropertyRow {
    uint16_t bit;
    PropertyForm form;
};

// Properties 2 to 16, in number order.
const PropertyRow PROPERTIES[] = {
    {PROP_KEEP_VALUES, FORM_YES_NO},       {PROP_NUMERIC_ONLY, FORM_YES_NO},
    {PROP_SINGLE_VALUED, FORM_YES_NO},     {PROP_FORMULA_FIRST, FORM_YES_NO},
    {PROP_PREMISE_SHORTCUT, FORM_YES_NO},  {PROP_STOP_WHEN_KNOWN, FORM_YES_NO},
    {PROP_CHECK_KNOWN_FIRST, FORM_YES_NO}, {PROP_OFFER_CHOICES, FORM_YES_NO},
    {PROP_INFO_TEXT, FORM_TEXT},           {PROP_FORMULA, FORM_EXPRESSION},
    {PROP_COMBINING_A, FORM_COMBINING},    {PROP_FOLLOW_UP, FORM_EXPRESSION},
    {PROP_QUESTION_TEXT, FORM_TEXT},       {PROP_COMBINING_B, FORM_COMBINING},
    {PROP_COMBINING_C, FORM_COMBINING},
};
// Bounds both services: properties end at PROPERTIES[14], and settings end at the default case of
// setting_text. Raising it for one service also lets the new number through to the other.
constexpr int32_t PROPERTY_LAST = 16;

std::string property_as_text(const Attribute* a, const PropertyRow& row) {
    const PropertyValue v = property_get(a, row.bit);
    switch (row.form) {
    case FORM_YES_NO:
        // Any value other than 0 becomes 1, so the keyword lookup gets only 0 or 1.
        return keyword_name(YesNo, v.value ? 1 : 0);
    case FORM_TEXT:
        return word_text(v.word);
    case FORM_EXPRESSION:
        return v.expression ? render_expression(v.expression) : std::string();
    case FORM_COMBINING:
        return keyword_name(CombiningMethods, v.value);
    }
    return {};
}

// 151: the text, and whether the attribute holds the property itself.
uint16_t property(GuestCall* call) {
    if (!call_empty_buffer(call, 3, 4)) return GUEST_FAILED;
    // Takes the object and the attribute as two separate texts, unlike the knowledge base
    // services, which find an attribute by a single reference.
    const Attribute* a = attribute_find_in(call_text(call, 0).c_str(), call_text(call, 1).c_str());
    const int32_t number = call_number(call, 2);
    if (!a || number < 0 || number > PROPERTY_LAST) return GUEST_FAILED;
    std::string text;
    if (number == 0) {
        text = std::to_string(unsigned(a->number));
        call->reply->result = 1;
    } else if (number == 1) {
        // For an attribute that is not inherited, the request succeeds with an empty text and
        // result 0, so a guest can tell this from a failure by the status.
        const Attribute* origin = a->inherited_from;
        text = origin ? object_name(origin->owner) : std::string();
        call->reply->result = origin ? 1 : 0;
    } else {
        // Numbers 0 and 1 are handled above, so the array starts at 2: number 10 reads index 8,
        // the info text. The order of PROPERTIES is therefore part of what guests rely on, and a
        // row put in the middle would renumber those after it.
        const PropertyRow& row = PROPERTIES[number - 2];
        text = property_as_text(a, row);
        call->reply->result = (a->property_set & row.bit) ? 1 : 0;
    }
    call_put_text(call, 3, 4, text);
    return GUEST_OK;
}

std::string yes_no(uint16_t value) {
    return keyword_name(YesNo, value ? 1 : 0);
}

// 154: settings 0 to 16.
std::string setting_text(int32_t number) {
    char text[32];
    switch (number) {
    case 0:
        return yes_no(options.report_goals);
    case 1:
        return yes_no(options.record_conclusions);
    case 2:
        return yes_no(options.trace_inference);
    case 3:
        return yes_no(options.show_statistics);
    case 4:
        return yes_no(options.chain_forward_after_goals);
    case 5:
        return keyword_name(ForwardOrder, options.forward_order);
    case 6:
        return yes_no(options.clear_before_goals);
    case 7:
        // Four decimals, left-aligned in at least six characters: 0.2 gives 0.2000. The return
        // makes a string of the local array, so nothing points into it afterwards.
        std::snprintf(text, sizeof text, "%-6.4f", options.certainty_tolerance);
        return text;
    case 8:
        return yes_no(options.default_premise_shortcut);
    case 9:
        return yes_no(options.default_stop_when_known);
    case 10:
        return yes_no(options.default_check_known_first);
    case 11:
        return keyword_name(CombiningMethods, options.default_combining_a);
    case 12:
        return yes_no(options.label_new_rules);
    case 13:
        return yes_no(options.confirm_creation);
    case 14:
        return keyword_name(CombiningMethods, options.default_combining_b);
    case 15:
        return keyword_name(CombiningMethods, options.default_combining_c);
    default:
        // Stands for setting 16. Any other number would also end here, so setting checks the range
        // before it calls.
        return std::to_string(static_cast<unsigned long>(kb.inference_count));
    }
}

// The buffer is emptied before the number is checked, so an unknown setting fails with an empty
// text in the guest's buffer.
uint16_t setting(GuestCall* call) {
    if (!call_empty_buffer(call, 1, 2)) return GUEST_FAILED;
    const int32_t number = call_number(call, 0);
    if (number < 0 || number > PROPERTY_LAST) return GUEST_FAILED;
    call_put_text(call, 1, 2, setting_text(number));
    return GUEST_OK;
}

// In both rows the buffer is followed by its size, which are the slot pairs (3, 4) and (1, 2) that
// the operations pass to the helpers.
const GuestRequestRow ROWS[] = {
    {151, "TTNBN", property},
    {154, "NBN", setting},
};

} // namespace

const GuestRequestTable guest_property_requests = {ROWS, sizeof ROWS / sizeof ROWS[0]};
