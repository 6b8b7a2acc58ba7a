/*
 * Writes an object's block: its name, its parents and children, then its attributes in sorted
 * order, each after a blank line. An attribute's part runs from its name through its properties,
 * expressions and texts to its values and choices. Two lookups work together throughout: holds
 * tells whether the attribute has a property itself, the property functions give the value in
 * effect, and the pair picks the wording for an own or an inherited property.
 */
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

// When a flag's phrase is printed. HELD_OR_YES leaves out a "no" that the attribute does not hold
// itself, and HELD_OR_NO leaves out such a "yes". CHAIN_HOLDS prints either value, provided that
// property_get finds a holder, be it the attribute itself or one it inherits from.
enum ShownWhen { HELD_OR_YES, CHAIN_HOLDS, HELD_OR_NO };

// A yes/no property's phrase on the properties line, by whether the
// attribute holds it itself and by its value; 0 where no phrase exists.
struct FlagPhrase {
    uint16_t bit;
    ShownWhen shown;
    int held_yes, held_no, inherited_yes, inherited_no;
};

// The rows' order is the order of the phrases on the line. A 0 stands where the row's ShownWhen
// prints nothing anyway, as for an inherited "no" under HELD_OR_YES.
const FlagPhrase FLAG_PHRASES[] = {
    {PROP_KEEP_VALUES, HELD_OR_YES, 1115, 1127, 1013, 0},
    {PROP_NUMERIC_ONLY, HELD_OR_YES, 1111, 1124, 1008, 0},
    {PROP_SINGLE_VALUED, HELD_OR_YES, 1113, 1125, 1010, 0},
    {PROP_FORMULA_FIRST, HELD_OR_YES, 1114, 1126, 1105, 0},
    {PROP_PREMISE_SHORTCUT, CHAIN_HOLDS, 1120, 1132, 1116, 1128},
    {PROP_STOP_WHEN_KNOWN, CHAIN_HOLDS, 1121, 1133, 1117, 1129},
    {PROP_CHECK_KNOWN_FIRST, CHAIN_HOLDS, 1122, 1134, 1118, 1130},
    {PROP_OFFER_CHOICES, HELD_OR_NO, 1123, 1135, 0, 1131},
};

// The combining methods, and the expressions and texts below them: the
// message when the attribute holds the property itself, and otherwise.
struct HeldPhrase {
    uint16_t bit;
    int held, inherited;
};

const HeldPhrase COMBINING_PHRASES[] = {
    {PROP_COMBINING_A, 1084, 1085},
    {PROP_COMBINING_B, 1146, 1148},
    {PROP_COMBINING_C, 1147, 1149},
};
const HeldPhrase EXPRESSION_LINES[] = {{PROP_FORMULA, 1110, 1007}, {PROP_FOLLOW_UP, 1142, 1143}};
const HeldPhrase TEXT_LINES[] = {{PROP_INFO_TEXT, 1112, 1009}, {PROP_QUESTION_TEXT, 1140, 1141}};

// Looks at the attribute's own set alone. False does not mean that the property is absent, since
// property_get may still find it by inheritance.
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
        // For PROP_KEEP_VALUES, a "no" held by the attribute gives 1127 and a "yes" it does not
        // hold gives 1013; a "no" it does not hold gives 0 and adds nothing.
        const int n =
            held ? (yes ? p.held_yes : p.held_no) : (yes ? p.inherited_yes : p.inherited_no);
        if (shown && n) phrases += msg(n);
    }
    for (const HeldPhrase& p : COMBINING_PHRASES) {
        const PropertyValue v = property_get(a, p.bit);
        // A method that nothing in the chain holds adds no phrase; the default is not named here.
        if (v.held)
            phrases += msg(holds(a, p.bit) ? p.held : p.inherited, combining_name(v.value, true));
    }
    return phrases;
}

void write_attribute_block(ReportFile* out, const Attribute* a) {
    std::string line(5, ' ');
    line += a->name ? word_text(a->name) : std::string(msg(1070));
    line.append(5, ' ');
    if (a->inherited_from) line += msg(1068, object_name(a->inherited_from->owner));
    report_line(out, line);

    const std::string phrases = properties_line(a);
    if (!phrases.empty()) report_line(out, VALUE_INDENT + phrases);

    for (const HeldPhrase& p : EXPRESSION_LINES) {
        const PropertyValue v = property_get(a, p.bit);
        // A property the attribute holds itself gets its line even without an expression; an
        // inherited one needs an expression to show.
        if (!holds(a, p.bit) && !v.expression) continue;
        report_line(out, VALUE_INDENT + msg(holds(a, p.bit) ? p.held : p.inherited) +
                             render_expression(v.expression));
    }
    for (const HeldPhrase& p : TEXT_LINES) {
        const std::string text = property_text(a, p.bit);
        // The same rule for texts: an own text is listed even when empty, an inherited one is not.
        if (!holds(a, p.bit) && text.empty()) continue;
        report_line(out, VALUE_INDENT + msg(holds(a, p.bit) ? p.held : p.inherited) + text);
    }

    if (list_first(a->values)) {
        report_line(out, HEADING_INDENT + msg(1015));
        for (const Value* v : items<const Value>(a->values)) {
            report_line(out, VALUE_INDENT + keyword_name(Relations, v->relation) + ' ' +
                                 word_text(v->word) + ' ' + msg(1016, v->certainty));
        }
    }

    std::vector<Choice> choices;
    // The choices are gathered for this listing, apart from the stored values above, and carry no
    // certainty. When there are none, their heading is left out too.
    choice_values(a, &choices);
    if (!choices.empty()) {
        report_line(out, HEADING_INDENT + msg(1017));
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
    write_relatives(out, object->parents, 1069);
    write_relatives(out, object->children, 1103);
    List* sorted = list_create();
    // A sorted copy serves the listing, so the object keeps its attributes in their own order.
    list_sorted_copy(sorted, object->attributes_of, order_attributes);
    for (const Attribute* a : items<const Attribute>(sorted)) {
        report_line(out, "");
        write_attribute_block(out, a);
    }
    list_destroy(sorted);
}
