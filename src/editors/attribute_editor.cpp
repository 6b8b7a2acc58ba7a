// The attribute editor: an attribute's name, its texts and expressions,
// its switches and combining methods (each held by the attribute itself or
// inherited), and its current values.

#include "editors/choosers.h"
#include "editors/criteria.h"
#include "editors/field_text.h"
#include "editors/kinds.h"
#include "editors/missing.h"
#include "editors/slots.h"
#include "editors/users.h"
#include "expr/keywords.h"
#include "expr/parser.h"
#include "expr/render.h"
#include "model/attributes.h"
#include "model/inherit.h"
#include "model/kb.h"
#include "model/names.h"
#include "model/objects.h"
#include "model/values.h"
#include "model/words.h"
#include "ui/dialogs.h"

namespace {

constexpr uint16_t ATTRIBUTE_FORM = 40;
// F_VALUES numbers the group of value rows, not a field. F_CERTAINTY, F_VALUE and F_RELATION are
// the columns inside each of its rows, so they are read from a FormRow and not from the single
// fields.
enum : uint16_t {
    F_OBJECT = 202,
    F_NAME = 205,
    F_VALUES = 206,
    F_CERTAINTY = 207,
    F_VALUE = 208,
    F_RELATION = 209,
};

// A text or an expression, with the field that says whether it is held.
struct TextProperty {
    // held_field shows an InheritLocal keyword, value_field the text itself, and bit is the
    // property's mask in property_set.
    uint16_t held_field, value_field, bit;
    bool expression;
};
// fill_form, store_form, attribute_meets and check_references all walk this table, so a property
// added here takes part in each of them. The last member decides whether the value is parsed and
// rendered as an expression or kept as a word.
constexpr TextProperty TEXT_PROPERTIES[] = {
    {230, 210, PROP_INFO_TEXT, false},
    {233, 229, PROP_QUESTION_TEXT, false},
    {231, 211, PROP_FORMULA, true},
    {232, 228, PROP_FOLLOW_UP, true},
};

// A yes/no switch or a combining method, as a choice field.
struct ChoiceProperty {
    uint16_t field, bit;
    bool combining;
};
// Field numbers here must stay apart from those in TEXT_PROPERTIES: on_choose looks a choice field
// up in both tables and acts on whatever it finds.
constexpr ChoiceProperty CHOICE_PROPERTIES[] = {
    {213, PROP_KEEP_VALUES, false},     {223, PROP_NUMERIC_ONLY, false},
    {224, PROP_SINGLE_VALUED, false},   {226, PROP_FORMULA_FIRST, false},
    {237, PROP_OFFER_CHOICES, false},   {234, PROP_PREMISE_SHORTCUT, false},
    {235, PROP_STOP_WHEN_KNOWN, false}, {236, PROP_CHECK_KNOWN_FIRST, false},
    {238, PROP_COMBINING_A, true},      {239, PROP_COMBINING_B, true},
    {240, PROP_COMBINING_C, true},
};

Attribute* attribute_of(void* entity) {
    return static_cast<Attribute*>(entity);
}

// Either field of the pair finds the entry, so callers compare the number with value_field or
// held_field to learn which one they have.
const TextProperty* text_property(uint16_t field) {
    for (const TextProperty& p : TEXT_PROPERTIES)
        if (p.value_field == field || p.held_field == field) return &p;
    return nullptr;
}

const ChoiceProperty* choice_property(uint16_t field) {
    for (const ChoiceProperty& p : CHOICE_PROPERTIES)
        if (p.field == field) return &p;
    return nullptr;
}

std::string shown_text(const PropertyValue& v, bool expression) {
    if (expression) return v.expression ? render_expression(v.expression) : std::string();
    return word_text(v.word);
}

// What the attribute would show without a value of its own, even while it holds one. A new
// attribute (null) inherits nothing and gives the empty text.
std::string inherited_text(const Attribute* a, const TextProperty& p) {
    return a ? shown_text(property_get_inherited(a, p.bit), p.expression) : std::string();
}

bool holds(const Attribute* a, uint16_t bit) {
    return a && (a->property_set & bit);
}

// Keyword 1 of InheritLocal means held by the attribute itself, matching the 1 and 0 that
// fill_form writes. Any other result of the lookup counts as inherited.
bool reads_local(const std::string& text) {
    return lookup_keyword(InheritLocal, text.c_str()) == 1;
}

// The options of a choice field: the values it may hold itself, then the
// inherited one in braces (empty braces when nothing up the chain holds it).
std::vector<std::string> choice_options_of(const Attribute* a, const ChoiceProperty& p) {
    // Order matters: choice_held takes option n as value n - 1 and the last option as inherited.
    // The own values must therefore run upwards from 0 without a gap, and the braces must come
    // last.
    std::vector<std::string> options;
    if (p.combining)
        for (uint16_t m = COMBINE_LATEST; m <= COMBINE_PRODUCT; ++m)
            options.push_back(combining_name(m, true));
    else
        options = {yes_no(false), yes_no(true)};
    const PropertyValue inherited = a ? property_get_inherited(a, p.bit) : PropertyValue{};
    std::string braces = "{";
    if (inherited.held)
        braces += p.combining ? combining_name(inherited.value, true) : yes_no(inherited.value);
    options.push_back(braces + "}");
    return options;
}

// The chosen option of a choice field: held (and its value) or inherited.
bool choice_held(const std::string& text, uint16_t* value) {
    // Options count from 1. For a switch with three options, option 2 gives value 1 (yes) and
    // option 3, equal to the count, means inherited. Text that cannot be read as a choice also
    // counts as not held, and in both cases *value is left as it was.
    int chosen = 0, count = 0;
    if (!read_choice(text, &chosen, &count) || chosen == count) return false;
    *value = uint16_t(chosen - 1);
    return true;
}

// An attribute already at hand is returned untouched. Otherwise one is made, without an owner when
// the object field is blank, and *entity is set only on success, so a refused save leaves
// edit_loop still working on a new entity.
bool find_or_create(const FormValues& values, void** entity) {
    if (*entity) return true;
    const std::string object = values.get(F_OBJECT);
    Object* o = text_blank(object) ? nullptr : object_make(object);
    Attribute* a = attribute_new(o);
    if (!a) return false;
    const std::string name = values.get(F_NAME);
    if (!means_unnamed_attribute(name)) attribute_set_name(a, name);
    *entity = a;
    return true;
}

// A null entity gives the form of a new attribute: every text property says inherited with no
// text, every choice stands on its braces, and there are no value rows.
void fill_form(FormValues* values, void* entity) {
    values->clear();
    const Attribute* a = attribute_of(entity);
    if (a) {
        values->set(F_OBJECT, object_name(a->owner));
        if (a->name) values->set(F_NAME, attribute_name(a));
    }
    for (const TextProperty& p : TEXT_PROPERTIES) {
        values->set(p.held_field, keyword_name(InheritLocal, holds(a, p.bit) ? 1 : 0));
        if (a) values->set(p.value_field, shown_text(property_get(a, p.bit), p.expression));
    }
    for (const ChoiceProperty& p : CHOICE_PROPERTIES) {
        const std::vector<std::string> options = choice_options_of(a, p);
        // The stored value becomes a 1-based option: a held yes (1) selects option 2. A property
        // that is not held selects the last option, the one in braces.
        const int chosen = holds(a, p.bit) ? property_get(a, p.bit).value + 1 : int(options.size());
        values->set(p.field, choice_value(chosen, options));
    }
    if (!a) return;
    for (const Value* v : items<const Value>(a->values)) {
        FormRow& row = values->add_row(F_VALUES);
        row.set(F_CERTAINTY, certainty_text(v->certainty));
        row.set(F_VALUE, word_text(v->word));
        row.set(F_RELATION, keyword_name(Relations, v->relation));
    }
}

// The name goes first because it can be refused, and then nothing else is stored. An inherited
// attribute skips that step, since its name belongs to the attribute it comes from.
void store_form(void* entity, const FormValues& values) {
    Attribute* a = attribute_of(entity);
    if (!a) return;
    if (!a->inherited_from && !attribute_set_name(a, values.get(F_NAME))) return;
    std::string verbatim;
    for (const TextProperty& p : TEXT_PROPERTIES) {
        const bool held = reads_local(values.get(p.held_field));
        const std::string text = values.get(p.value_field);
        if (!p.expression) {
            property_set_text(a, p.bit, held, text.c_str());
            continue;
        }
        // The expression held so far is dropped before the new text is read. The call at the end
        // of the loop sets the final state, with a null expression when the property is inherited
        // or its text is blank.
        property_set_expression(a, p.bit, false, nullptr);
        List* expression = nullptr;
        if (held && !text_blank(text)) {
            // Attributes the text mentions must exist before parse_expression looks them up; the
            // user agreed to them in check_references.
            make_references(text);
            expression = list_create();
            parse_expression(expression, text);
            // Only the first text that ended up as a plain word is remembered, so a save shows
            // this warning once at most, after the loop.
            if (verbatim.empty() && kept_as_word(text, expression)) verbatim = text;
        }
        property_set_expression(a, p.bit, held, expression);
    }
    if (!verbatim.empty()) show_warning(443, verbatim);
    // An inherited choice leaves value at 0, so only a held one passes on a chosen method or a
    // yes.
    for (const ChoiceProperty& p : CHOICE_PROPERTIES) {
        uint16_t value = 0;
        const bool held = choice_held(values.get(p.field), &value);
        if (p.combining)
            property_set_combining(a, p.bit, held, value);
        else
            property_set_flag(a, p.bit, held, value == 1);
    }
    add_value(a, nullptr, 1.0);
    // Rows are added from the last to the first, the reverse of the order in which fill_form lays
    // them out.
    if (const FormGroup* g = values.group(F_VALUES))
        for (auto row = g->rows.rbegin(); row != g->rows.rend(); ++row) {
            const std::string word = row->get(F_VALUE);
            // The value decides whether a row counts: a row with only a certainty or a relation is
            // dropped.
            if (text_blank(word)) continue;
            // A certainty that is left blank becomes 1.0.
            Value v{uint16_t(lookup_keyword(Relations, row->get(F_RELATION).c_str())),
                    word_intern(word), number_or(row->get(F_CERTAINTY), 1.0)};
            if (!v.word) continue;
            add_value(a, &v, 1.0);
        }
    discard_pending_words();
}

// One and the same value has to meet all three columns of the criterion row.
bool value_meets(const Value* v, const FormRow& row) {
    return certainty_met(row, F_CERTAINTY, v->certainty) &&
           relation_met(row, F_RELATION, v->relation) &&
           criterion_met(row, F_VALUE, word_text(v->word));
}

// All the criteria must hold together, so the first one that fails rejects the attribute.
bool attribute_meets(const Attribute* a, const FormValues& criteria) {
    if (!criterion_met(criteria.singles, F_OBJECT, object_name(a->owner)) ||
        !attribute_name_met(a, criteria.get(F_NAME)))
        return false;
    for (const TextProperty& p : TEXT_PROPERTIES) {
        const std::string held = criteria.get(p.held_field), text = criteria.get(p.value_field);
        // Blank has to be tested first, because reads_local only tells local from everything else
        // and a blank field sets no condition.
        if (!text_blank(held) && reads_local(held) != holds(a, p.bit)) return false;
        if (text_blank(text)) continue;
        // This is the value fill_form would show, so a text criterion is compared with what the
        // user sees in the form.
        const PropertyValue v = property_get(a, p.bit);
        if (!(p.expression ? v.expression != nullptr : v.word != nullptr)) return false;
        if (!criteria_match(shown_text(v, p.expression), text)) return false;
    }
    for (const ChoiceProperty& p : CHOICE_PROPERTIES) {
        const std::string text = criteria.get(p.field);
        int chosen = 0, count = 0;
        // A field without a readable choice sets no condition.
        if (!read_choice(text, &chosen, &count)) continue;
        uint16_t value = 0;
        const bool held = choice_held(text, &value);
        // The braces select attributes that do not hold the property, whatever they inherit.
        // Option 2 of 3 selects those that hold it themselves with value 1; one that merely
        // inherits a yes does not match.
        if (held != holds(a, p.bit) || (held && property_get(a, p.bit).value != value))
            return false;
    }
    return every_row_met(criteria, F_VALUES, [&](const FormRow& row) {
        for (const Value* v : items<const Value>(a->values))
            if (value_meets(v, row)) return true;
        return false;
    });
}

// The sort key is the owner's name followed by the attribute's own, so the object weighs before
// the attribute.
void collect_matches(std::vector<void*>* matches, const FormValues& criteria) {
    std::vector<std::pair<std::string, void*>> found;
    for (Attribute* a : items<Attribute>(kb.attributes)) {
        if (attribute_meets(a, criteria))
            found.emplace_back(object_name(a->owner) + attribute_name(a), a);
    }
    matches_in_name_order(&found, matches);
}

// confirm_delete asks this first; on false it warns, with the text from attribute_users when there
// is any, and deletes nothing.
bool can_delete(void* entity) {
    return attribute_unused(attribute_of(entity));
}

void delete_entity(void* entity) {
    attribute_delete(attribute_of(entity));
}

// A text or expression typed over the inherited one is the attribute's own.
void mark_local(Form* form, const TextProperty& p) {
    const Attribute* a = attribute_of(form->values.entity);
    // Text equal to the inherited one changes nothing, so merely passing through the field does
    // not make the property local. A new attribute inherits the empty text, so anything typed
    // there becomes its own.
    if (field_value(form, form->current) == inherited_text(a, p)) return;
    for (size_t i = 0; i < form->fields.size(); ++i)
        if (form->fields[i].number == p.held_field)
            set_field_value(form, int(i), keyword_name(InheritLocal, 1));
    // The field just changed is not the current one, so redrawing the current field alone would
    // not show it.
    form->full_redraw = true;
}

// An entirely empty row passes, as store_form skips it. Once a row holds anything its value is
// required, while certainty and relation may stay blank.
bool check_value_row(Form* form, uint16_t number) {
    const FormRow* row = field_row(form, form->current);
    if (!row || row->empty()) return true;
    const std::string text = row->get(number);
    int warning = 0;
    if (number == F_CERTAINTY && !text_blank(text) && !read_certainty(text, nullptr))
        warning = 404;
    else if (number == F_VALUE && text_blank(text))
        warning = 418;
    else if (number == F_RELATION && !text_blank(text) && !relation_valid_for_premise(text.c_str()))
        warning = 428;
    return passes(warning);
}

bool check_field(Form* form, uint16_t number) {
    const Attribute* a = attribute_of(form->values.entity);
    const std::string text = field_value(form, form->current);
    int warning = 0;
    if (number == F_OBJECT && text_blank(text)) {
        warning = 401;
    } else if (number == F_NAME && !(a && a->inherited_from)) {
        // The search uses the object named in the form, so it also works for an attribute not yet
        // saved. Finding the edited attribute itself is no clash; for a new one, where a is null,
        // any attribute found is.
        const Attribute* other =
            attribute_find_in(form->values.get(F_OBJECT).c_str(), text.c_str());
        if (other && other != a) warning = 407;
    } else if (number == F_CERTAINTY || number == F_VALUE || number == F_RELATION) {
        return check_value_row(form, number);
    } else if (const TextProperty* p = text_property(number);
               p && p->expression && number == p->value_field && !text_blank(text) &&
               !expression_missing_references(text, nullptr)) {
        // Only the non-blank text of an expression gets here; the held fields, the plain texts and
        // a blank expression pass without a warning.
        warning = 422;
    }
    return passes(warning);
}

// Last of all: the attributes the expressions held here would make.
bool check_references(const Form* form) {
    // Missing attributes are gathered over all the local expressions first, so the user is asked
    // once for the whole form. Inherited expressions are left out because store_form does not
    // parse them, and one that cannot be read refuses the save before the question.
    Missing missing;
    for (const TextProperty& p : TEXT_PROPERTIES)
        if (p.expression && reads_local(form->values.get(p.held_field)) &&
            !missing.expression(form->values.get(p.value_field))) {
            show_warning(422);
            return false;
        }
    return missing.confirm();
}

bool on_check(Form* form, bool leaving) {
    // A negative current field stands for the form as a whole.
    if (form->current < 0) return leaving || check_references(form);
    const uint16_t number = field_number(form, form->current);
    if (leaving) {
        // Leaving a field never refuses; it only lets a typed text take over from the inherited
        // one.
        const TextProperty* p = text_property(number);
        if (p && number == p->value_field) mark_local(form, *p);
        return true;
    }
    return check_field(form, number);
}

void next_option(Form* form, int field, const ChoiceProperty& p) {
    const std::string text = field_value(form, field);
    int chosen = 0, count = 0;
    if (!read_choice(text, &chosen, &count)) {
        set_field_value(form, field,
                        choice_value(1, choice_options_of(attribute_of(form->values.entity), p)));
        return;
    }
    // The remainder wraps the 1-based number: with three options, 1 goes to 2 and 3 goes back to
    // 1. The options come from the field's own text, so they are not worked out again.
    set_field_value(form, field, choice_value(chosen % count + 1, choice_options(text)));
}

void flip_held(Form* form, int field, const TextProperty& p) {
    const bool local = !reads_local(field_value(form, field));
    set_field_value(form, field, keyword_name(InheritLocal, local ? 1 : 0));
    // Turning local keeps the shown text as a starting point. Turning inherited puts the inherited
    // text back, but only in the modify form: among criteria the text is a condition of its own
    // and must stay.
    if (local || editor_of(form)->mode != MODE_MODIFY) return;
    const std::string inherited = inherited_text(attribute_of(form->values.entity), p);
    for (size_t i = 0; i < form->fields.size(); ++i)
        if (form->fields[i].number == p.value_field) set_field_value(form, int(i), inherited);
}

bool free_text(uint16_t number) {
    const TextProperty* p = text_property(number);
    return number == F_OBJECT || number == F_NAME || number == F_VALUE ||
           (p && number == p->value_field);
}

void on_choose(Form* form) {
    const FormField* field = chosen_field(form);
    if (!field) return;
    const FormField& f = *field;
    const int chosen = form->chosen;
    if (f.type == FIELD_BUTTON) {
        // A locked target gives -1 and so number 0, which matches none of the cases below, and the
        // button does nothing.
        const uint16_t served = field_number(form, served_field(form, chosen));
        if (served == F_OBJECT)
            pick_into(form, chosen, object_names());
        else if (served == F_NAME)
            pick_into(form, chosen, attribute_names(form->values.get(F_OBJECT)));
        else if (served == F_RELATION)
            pick_into(form, chosen, relation_names(false));
        return;
    }
    if (f.type == FIELD_CHOICE) {
        if (const ChoiceProperty* p = choice_property(f.number)) next_option(form, chosen, *p);
        if (const TextProperty* p = text_property(f.number); p && f.number == p->held_field)
            flip_held(form, chosen, *p);
        return;
    }
    if (f.type == FIELD_TEXT && free_text(f.number)) edit_in_window(form, chosen);
}

// An attribute stays in its object, and an inherited one keeps the name of
// the attribute it comes from.
bool run_modify_form(Editor* e, bool* cancelled, bool* remove, bool* copy) {
    const Attribute* a = attribute_of(e->form.values.entity);
    // The list is rebuilt on every run: after a copy edit_loop comes back with a null entity, and
    // the object and name must then be open to change.
    e->form.locked_fields.clear();
    if (a) e->form.locked_fields.push_back(F_OBJECT);
    if (a && a->inherited_from) e->form.locked_fields.push_back(F_NAME);
    return modify_form(e, cancelled, remove, copy);
}

} // namespace

// No edit_loop is given, so the common one runs and calls run_modify_form, find_or_create,
// store_form and after_save in that order on a save.
constinit const EditorKind ATTRIBUTE_EDITOR = {
    .ops = record_ops<Attribute, &KbState::current_attribute, attribute_find>({
        .run_modify_form = run_modify_form,
        .find_or_create = find_or_create,
        .store_form = store_form,
        .fill_form = fill_form,
        .collect_matches = collect_matches,
        .can_delete = can_delete,
        .delete_entity = delete_entity,
        .after_save = notice_after<508>,
        .after_delete = notice_after<507>,
        .users = attribute_users,
    }),
    .form_position = ATTRIBUTE_FORM,
    .on_choose = on_choose,
    .on_check = on_check,
};
