// The rule editor: a rule's label, name, switch and priority, and its four
// lists of clauses, one row a clause.
#include <algorithm>

#include "editors/choosers.h"
#include "editors/criteria.h"
#include "editors/field_text.h"
#include "editors/kinds.h"
#include "editors/missing.h"
#include "editors/slots.h"
#include "expr/keywords.h"
#include "expr/parser.h"
#include "expr/render.h"
#include "model/attributes.h"
#include "model/expression.h"
#include "model/kb.h"
#include "model/objects.h"
#include "model/options.h"
#include "model/rules.h"
#include "model/words.h"
#include "ui/dialogs.h"

namespace {

constexpr uint16_t RULE_FORM = 28;
enum : uint16_t { F_LABEL = 102, F_NAME = 103, F_ACTIVE = 117, F_PRIORITY = 130 };

// The fields of one list's rows (no connective in the conclusions).
struct ClauseColumns {
    // Form field numbers, except for `group`, which names the repeated rows. A connective of 0
    // means the list has no such column, and the code below tests it as false.
    uint16_t group, connective, object, attribute, relation, value, certainty;
    int list;
    // Handed to number_or as the fallback for the certainty cell when a rule is saved.
    double default_certainty;
};
// The order here is the order in which lists are filled, checked and saved, premises first. Field
// 113, for example, leads to the second entry, as the attribute of a CLAUSES_CONCLUSIONS row.
constexpr ClauseColumns CLAUSE_COLUMNS[] = {
    {104, 105, 106, 107, 108, 109, 110, CLAUSES_PREMISES, 0.2},
    {111, 0, 112, 113, 114, 115, 116, CLAUSES_CONCLUSIONS, 1.0},
    {118, 0, 119, 120, 121, 122, 123, CLAUSES_CONCLUSIONS_B, 1.0},
    {124, 0, 125, 126, 127, 128, 129, CLAUSES_CONCLUSIONS_C, 1.0},
};

// The list whose rows hold the field.
const ClauseColumns* columns_of_field(uint16_t field) {
    // Group numbers are not compared, so 104 finds nothing while 105 finds the premises.
    for (const ClauseColumns& c : CLAUSE_COLUMNS)
        if (field == c.connective || field == c.object || field == c.attribute ||
            field == c.relation || field == c.value || field == c.certainty)
            return &c;
    return nullptr;
}

// A row counts when any field but the connective holds text.
bool row_counts(const FormRow& row, const ClauseColumns& c) {
    // A row holding just a connective is skipped by the checks and by saving alike.
    for (uint16_t f : {c.object, c.attribute, c.relation, c.value, c.certainty})
        if (!text_blank(row.get(f))) return true;
    return false;
}

// Checking the whole rule and storing it both walk the rows through here, so they agree on which
// rows are part of the rule. Groups absent from the form are passed over.
template <class Visit> void each_counting_row(const FormValues& values, Visit visit) {
    for (const ClauseColumns& c : CLAUSE_COLUMNS)
        if (const FormGroup* g = values.group(c.group))
            for (const FormRow& row : g->rows)
                if (row_counts(row, c)) visit(c, row);
}

Rule* rule_of(void* entity) {
    return static_cast<Rule*>(entity);
}

std::string clause_value(const Clause* c) {
    // The word wins when a clause has both; with neither, the value is shown empty.
    if (c->value_word) return word_text(c->value_word);
    return c->value_expression ? render_expression(c->value_expression) : std::string();
}

// Slots.

void fill_form(FormValues* values, void* entity) {
    values->clear();
    const Rule* r = rule_of(entity);
    // A new rule is offered the counter plus one, so a counter of 41 offers 42. With the option
    // off, or the counter at LABEL_MAX, it is offered 0.
    long label = 0;
    if (r)
        label = r->label;
    else if (options.label_new_rules && kb.rule_counter < LABEL_MAX)
        label = kb.rule_counter + 1;
    values->set(F_LABEL, std::to_string(label));
    if (r) values->set(F_NAME, rule_name(r));
    values->set(F_ACTIVE, yes_no(!r || r->active));
    values->set(F_PRIORITY, std::to_string(r ? r->priority : 50));
    // A new rule's form ends here, with label, active switch and priority 50 but no clause rows.
    if (!r) return;
    for (const ClauseColumns& col : CLAUSE_COLUMNS) {
        for (const Clause* c : items<const Clause>(rule_clause_list(r, col.list))) {
            FormRow& row = values->add_row(col.group);
            if (col.connective) row.set(col.connective, keyword_name(Connectives, c->connective));
            // A clause without an attribute leaves object and attribute blank; an attribute
            // without a name shows its object alone.
            if (c->attribute) {
                row.set(col.object, object_name(c->attribute->owner));
                if (c->attribute->name) row.set(col.attribute, attribute_name(c->attribute));
            }
            row.set(col.relation, keyword_name(Relations, c->relation));
            row.set(col.certainty, certainty_text(c->certainty));
            row.set(col.value, clause_value(c));
        }
    }
}

void store_form(void* entity, const FormValues& values) {
    Rule* r = rule_of(entity);
    if (!r) return;
    long number = 0;
    // Text that is not a whole number in range leaves the label as it was; the priority below is
    // treated the same way, and a blank switch leaves the active state alone.
    if (read_whole_number(values.get(F_LABEL), 0, LABEL_MAX, &number))
        rule_set_label(r, uint16_t(number));
    rule_set_name(r, values.get(F_NAME).c_str());
    const std::string active = values.get(F_ACTIVE);
    if (!text_blank(active)) rule_set_active(r, reads_yes(active) ? 1 : 0);
    if (read_whole_number(values.get(F_PRIORITY), PRIORITY_MIN, PRIORITY_MAX, &number))
        rule_set_priority(r, int16_t(number));
    // Done for all four lists, including those without rows in the form, and before the loop below
    // adds any clause.
    for (const ClauseColumns& col : CLAUSE_COLUMNS)
        rule_add_clause(r, col.list, nullptr);
    std::string verbatim;
    each_counting_row(values, [&](const ClauseColumns& col, const FormRow& row) {
        const std::string object = row.get(col.object);
        // A row can count through its other cells and still have no object; such a row is not
        // stored. The same goes for a row whose attribute cannot be made.
        if (text_blank(object)) return;
        Clause c{};
        // Conclusions have no connective column, so their clauses are stored with CONNECTIVE_AND.
        c.connective = col.connective
                           ? uint16_t(lookup_keyword(Connectives, row.get(col.connective).c_str()))
                           : uint16_t(CONNECTIVE_AND);
        c.attribute = attribute_make(object.c_str(), row.get(col.attribute).c_str());
        if (!c.attribute) return;
        c.relation = uint16_t(lookup_keyword(Relations, row.get(col.relation).c_str()));
        c.certainty = number_or(row.get(col.certainty), col.default_certainty);
        const std::string value = row.get(col.value);
        // Kept ahead of the parse, which reads the same value text.
        make_references(value);
        c.value_expression = list_create();
        parse_expression(c.value_expression, value);
        // Just the first value kept as a word is remembered, so a save shows warning 443 at most
        // once, however many rows had such a value.
        if (verbatim.empty() && kept_as_word(value, c.value_expression)) verbatim = value;
        rule_add_clause(r, col.list, &c);
    });
    // Must follow the adding of the clauses: a discard deletes words that are still pending, and
    // the new clauses may use some of them.
    discard_pending_words();
    if (!verbatim.empty()) show_warning(443, verbatim);
}

bool clause_meets(const Clause* c, const FormRow& row, const ClauseColumns& col) {
    const Attribute* a = c->attribute;
    // A blank connective in the criteria accepts any clause, and for conclusions the test is
    // skipped altogether.
    if (col.connective && !text_blank(row.get(col.connective)) &&
        lookup_keyword(Connectives, row.get(col.connective).c_str()) != c->connective)
        return false;
    // A clause without an attribute is compared as if its object name were empty.
    if (!criterion_met(row, col.object, a ? object_name(a->owner) : std::string())) return false;
    if (!attribute_name_met(a, row.get(col.attribute))) return false;
    return relation_met(row, col.relation, c->relation) &&
           criterion_met(row, col.value, clause_value(c)) &&
           certainty_met(row, col.certainty, c->certainty);
}

bool number_met(const FormValues& criteria, uint16_t field, long value) {
    const std::string text = criteria.get(field);
    long number = 0;
    // A blank criterion accepts any number, while text that cannot be read as a number matches no
    // rule. One range, PRIORITY_MIN to LABEL_MAX, serves both the label and the priority.
    return text_blank(text) ||
           (read_whole_number(text, PRIORITY_MIN, LABEL_MAX, &number) && number == value);
}

bool rule_meets(const Rule* r, const FormValues& criteria) {
    if (!number_met(criteria, F_LABEL, r->label) || !number_met(criteria, F_PRIORITY, r->priority))
        return false;
    if (!criterion_met(criteria.singles, F_NAME, rule_name(r))) return false;
    const std::string active = criteria.get(F_ACTIVE);
    if (!text_blank(active) && reads_yes(active) != (r->active != 0)) return false;
    for (const ClauseColumns& col : CLAUSE_COLUMNS) {
        const List* clauses = rule_clause_list(r, col.list);
        // A criteria row is met when some clause of the same list meets all its cells together.
        // The order of clauses does not matter, and one clause may satisfy two rows.
        const bool met = every_row_met(criteria, col.group, [&](const FormRow& row) {
            for (const Clause* c : items<const Clause>(clauses))
                if (clause_meets(c, row, col)) return true;
            return false;
        });
        if (!met) return false;
    }
    return true;
}

void collect_matches(std::vector<void*>* matches, const FormValues& criteria) {
    std::vector<Rule*> found;
    for (Rule* r : items<Rule>(kb.rules)) {
        if (rule_meets(r, criteria)) found.push_back(r);
    }
    // Rules with equal labels, such as several with label 0, keep their order from kb.rules.
    std::stable_sort(found.begin(), found.end(),
                     [](const Rule* a, const Rule* b) { return a->label < b->label; });
    matches->assign(found.begin(), found.end());
}

bool can_delete(void*) {
    // Unlike a word, a rule is not held back by anything that uses it.
    return true;
}

void delete_entity(void* entity) {
    rule_delete(rule_of(entity));
}

// Checks: nothing when a field is left; on saving each field, then the
// whole rule, then the attributes it would make.

bool check_row_field(Form* form, uint16_t number, const ClauseColumns& col) {
    const FormRow* row = field_row(form, form->current);
    // Rows that would not be saved are not checked either, so an empty row raises no warning about
    // a blank object or value.
    if (!row || !row_counts(*row, col)) return true;
    const std::string text = row->get(number);
    // At most one warning is chosen, and 0 means the field passes. Blank connectives, relations
    // and certainties are accepted, but a blank object gives 401 and a blank value 418. The
    // attribute cell has no test here. A relation is judged by the premise rule (402) where the
    // list has a connective column and by the general one (403) elsewhere.
    int warning = 0;
    if (number == col.connective && !text_blank(text) && !is_keyword(Connectives, text))
        warning = 417;
    else if (number == col.object && text_blank(text))
        warning = 401;
    else if (number == col.relation && !text_blank(text))
        warning = col.connective ? (relation_valid_for_premise(text.c_str()) ? 0 : 402)
                                 : (relation_valid(text.c_str()) ? 0 : 403);
    else if (number == col.value)
        warning = text_blank(text) ? 418 : expression_missing_references(text, nullptr) ? 0 : 422;
    else if (number == col.certainty && !text_blank(text) && !read_certainty(text, nullptr))
        warning = 404;
    return passes(warning);
}

// One walk over the rows gathers everything, then the outcomes are judged in order: no conclusion
// (415), a value that does not parse (422), and last the question about missing objects and
// attributes. The user is thus not asked to confirm anything for a rule that is refused anyway.
bool check_whole_rule(const Form* form) {
    bool concluded = false;
    Missing missing;
    bool parsed = true;
    each_counting_row(form->values, [&](const ClauseColumns& col, const FormRow& row) {
        concluded = concluded || col.list != CLAUSES_PREMISES;
        missing.attribute(row.get(col.object), row.get(col.attribute));
        // The call stands left of && so that it runs for each row; the other way round, the first
        // failure would stop the gathering of references from later rows.
        parsed = missing.expression(row.get(col.value)) && parsed;
    });
    if (!concluded) {
        show_warning(415);
        return false;
    }
    if (!parsed) {
        show_warning(422);
        return false;
    }
    return missing.confirm();
}

bool on_check(Form* form, bool leaving) {
    if (leaving) return true;
    // A negative current field stands for the check of the whole rule after its fields.
    if (form->current < 0) return check_whole_rule(form);
    const uint16_t number = field_number(form, form->current);
    const std::string text = field_value(form, form->current);
    if (number == F_LABEL || number == F_PRIORITY) {
        const long low = number == F_LABEL ? 0 : PRIORITY_MIN;
        const long high = number == F_LABEL ? LABEL_MAX : PRIORITY_MAX;
        return whole_number_accepted(text, low, high);
    }
    const ClauseColumns* col = columns_of_field(number);
    // Fields outside the clause lists, such as the name and the active switch, pass unchecked.
    return !col || check_row_field(form, number, *col);
}

bool free_text(uint16_t number) {
    if (number == F_NAME) return true;
    const ClauseColumns* col = columns_of_field(number);
    // Connective, relation and certainty are left out, so choosing one of those cells opens no
    // text window.
    return col && (number == col->object || number == col->attribute || number == col->value);
}

void on_choose(Form* form) {
    const FormField* field = chosen_field(form);
    if (!field) return;
    const FormField& f = *field;
    const int chosen = form->chosen;
    if (f.type == FIELD_BUTTON) {
        // A button has no value of its own: `target` is the field it serves, and that field's
        // number decides which names are offered. Attributes are limited to the object typed in
        // the same row, and relations depend on whether the list holds premises or conclusions.
        const int target = served_field(form, chosen);
        const uint16_t served = field_number(form, target);
        const ClauseColumns* col = columns_of_field(served);
        if (!col) return;
        if (served == col->connective)
            pick_into(form, chosen, connective_names());
        else if (served == col->object)
            pick_into(form, chosen, object_names());
        else if (served == col->attribute)
            pick_into(form, chosen, attribute_names(row_text(form, target, col->object)));
        else if (served == col->relation)
            pick_into(form, chosen, relation_names(col->list != CLAUSES_PREMISES));
        return;
    }
    if (f.number == F_ACTIVE)
        toggle_yes_no(form, chosen);
    else if (f.type == FIELD_TEXT && free_text(f.number))
        edit_in_window(form, chosen);
}

} // namespace

// No find_or_create is given, so record_ops supplies one that calls rule_new when the form has no
// rule yet. store_form then receives the new rule.
constinit const EditorKind RULE_EDITOR = {
    .ops = record_ops<Rule, &KbState::current_rule, rule_find, rule_new>({
        .store_form = store_form,
        .fill_form = fill_form,
        .collect_matches = collect_matches,
        .can_delete = can_delete,
        .delete_entity = delete_entity,
        .after_save = notice_after<502>,
        .after_delete = notice_after<501>,
    }),
    .form_position = RULE_FORM,
    .on_choose = on_choose,
    .on_check = on_check,
};
