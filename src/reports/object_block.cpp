#include "core/msg.h"
#include "engine/questions.h"
#include "expr/keywords.h"
#include "expr/render.h"
#include "model/attributes.h"
#include "model/inherit.h"
#include "model/objects.h"
#include "model/orders.h"
#include "model/words.h"
#include "reports/blocks.h"

namespace {

const std::string VALUE_INDENT(20, ' ');
const std::string HEADING_INDENT(13, ' ');

enum ShownWhen { HELD_OR_YES, CHAIN_HOLDS, HELD_OR_NO };

// A yes/no property's phrase on the properties line, by whether the
// attribute holds it itself and by its value; 0 where no phrase exists.
struct FlagPhrase {
    uint16_t bit;
    ShownWhen shown;
    int held_yes, held_no, inherited_yes, inherited_no;
};

const FlagPhrase FLAG_PHRASES[] = {
    {PROP_KEEP_VALUES, HELD_OR_YES, Msg::keep_values_yes, Msg::keep_values_no,
     Msg::keep_values_inherited_yes, 0},
    {PROP_NUMERIC_ONLY, HELD_OR_YES, Msg::numeric_only_yes, Msg::numeric_only_no,
     Msg::numeric_only_inherited_yes, 0},
    {PROP_SINGLE_VALUED, HELD_OR_YES, Msg::single_valued_yes, Msg::single_valued_no,
     Msg::single_valued_inherited_yes, 0},
    {PROP_FORMULA_FIRST, HELD_OR_YES, Msg::formula_first_yes, Msg::formula_first_no,
     Msg::formula_first_inherited_yes, 0},
    {PROP_PREMISE_SHORTCUT, CHAIN_HOLDS, Msg::premise_shortcut_yes, Msg::premise_shortcut_no,
     Msg::premise_shortcut_inherited_yes, Msg::premise_shortcut_inherited_no},
    {PROP_STOP_WHEN_KNOWN, CHAIN_HOLDS, Msg::stop_when_known_yes, Msg::stop_when_known_no,
     Msg::stop_when_known_inherited_yes, Msg::stop_when_known_inherited_no},
    {PROP_CHECK_KNOWN_FIRST, CHAIN_HOLDS, Msg::check_known_first_yes, Msg::check_known_first_no,
     Msg::check_known_first_inherited_yes, Msg::check_known_first_inherited_no},
    {PROP_OFFER_CHOICES, HELD_OR_NO, Msg::offer_choices_yes, Msg::offer_choices_no, 0,
     Msg::offer_choices_inherited_no},
};

// The combining methods, and the expressions and texts below them: the
// message when the attribute holds the property itself, and otherwise.
struct HeldPhrase {
    uint16_t bit;
    int held, inherited;
};

const HeldPhrase COMBINING_PHRASES[] = {
    {PROP_COMBINING_A, Msg::value_combining_held, Msg::value_combining_inherited},
    {PROP_COMBINING_B, Msg::premise_combining_held, Msg::premise_combining_inherited},
    {PROP_COMBINING_C, Msg::conclusion_combining_held, Msg::conclusion_combining_inherited},
};
const HeldPhrase EXPRESSION_LINES[] = {
    {PROP_FORMULA, Msg::formula_held, Msg::formula_inherited},
    {PROP_FOLLOW_UP, Msg::follow_up_held, Msg::follow_up_inherited}};
const HeldPhrase TEXT_LINES[] = {{PROP_INFO_TEXT, Msg::info_file_held, Msg::info_file_inherited},
                                 {PROP_QUESTION_TEXT, Msg::question_held, Msg::question_inherited}};

bool holds(const Attribute* a, uint16_t bit) {
    return (a->property_set & bit) != 0;
}

std::string properties_line(const Attribute* a) {
    std::string phrases;
    for (const FlagPhrase& p : FLAG_PHRASES) {
        const bool held = holds(a, p.bit);
        const bool yes = property_flag(a, p.bit);
        bool shown = false;
        switch (p.shown) {
        case HELD_OR_YES:
            shown = held || yes;
            break;
        case CHAIN_HOLDS:
            shown = property_get(a, p.bit).held;
            break;
        case HELD_OR_NO:
            shown = held || !yes;
            break;
        }
        const int n =
            held ? (yes ? p.held_yes : p.held_no) : (yes ? p.inherited_yes : p.inherited_no);
        if (shown && n) phrases += msg(n);
    }
    for (const HeldPhrase& p : COMBINING_PHRASES) {
        const PropertyValue v = property_get(a, p.bit);
        if (v.held)
            phrases += msg(holds(a, p.bit) ? p.held : p.inherited, combining_name(v.value, true));
    }
    return phrases;
}

void write_attribute_block(ReportFile* out, const Attribute* a) {
    std::string line(5, ' ');
    line += a->name ? word_text(a->name) : std::string(msg(Msg::general_attribute));
    line.append(5, ' ');
    if (a->inherited_from) line += msg(Msg::inherited_from, object_name(a->inherited_from->owner));
    report_line(out, line);

    const std::string phrases = properties_line(a);
    if (!phrases.empty()) report_line(out, VALUE_INDENT + phrases);

    for (const HeldPhrase& p : EXPRESSION_LINES) {
        const PropertyValue v = property_get(a, p.bit);
        if (!holds(a, p.bit) && !v.expression) continue;
        report_line(out, VALUE_INDENT + msg(holds(a, p.bit) ? p.held : p.inherited) +
                             render_expression(v.expression));
    }
    for (const HeldPhrase& p : TEXT_LINES) {
        const std::string text = property_text(a, p.bit);
        if (!holds(a, p.bit) && text.empty()) continue;
        report_line(out, VALUE_INDENT + msg(holds(a, p.bit) ? p.held : p.inherited) + text);
    }

    if (list_first(a->values)) {
        report_line(out, HEADING_INDENT + msg(Msg::values_heading));
        for (const Value* v : items<const Value>(a->values)) {
            report_line(out, VALUE_INDENT + keyword_name(Relations, v->relation) + ' ' +
                                 word_text(v->word) + ' ' +
                                 msg(Msg::value_certainty, v->certainty));
        }
    }

    std::vector<Choice> choices;
    choice_values(a, &choices);
    if (!choices.empty()) {
        report_line(out, HEADING_INDENT + msg(Msg::choices_heading));
        for (const Choice& c : choices)
            report_line(out, VALUE_INDENT + keyword_name(Relations, c.relation) + ' ' +
                                 word_text(c.word));
    }
}

void write_relatives(ReportFile* out, const List* relatives, int heading) {
    if (!list_first(relatives)) return;
    report_line(out, msg(heading));
    for (const Object* o : items<const Object>(relatives))
        report_line(out, std::string(10, ' ') + object_name(o));
}

} // namespace

void write_object_block(ReportFile* out, const Object* object) {
    if (!object) return;
    report_line(out, object_name(object));
    write_relatives(out, object->parents, Msg::parents_heading);
    write_relatives(out, object->children, Msg::children_heading);
    List* sorted = list_create();
    list_sorted_copy(sorted, object->attributes_of, order_attributes);
    for (const Attribute* a : items<const Attribute>(sorted)) {
        report_line(out, "");
        write_attribute_block(out, a);
    }
    list_destroy(sorted);
}
