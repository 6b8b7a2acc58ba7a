#include "ui/question.h"

#include <cstdio>

#include "core/resource.h"
#include "engine/questions.h"
#include "expr/keywords.h"
#include "model/attributes.h"
#include "model/inherit.h"
#include "model/objects.h"
#include "model/records.h"
#include "model/words.h"
#include "ui/desk.h"
#include "ui/dialogs.h"
#include "ui/event_loop.h"
#include "ui/form.h"
#include "ui/form_engine.h"
#include "ui/menus.h"
#include "ui/modal.h"
#include "ui/viewer.h"

// What a question keeps while it is open; a question asked inside another
// (through a formula or a guest) keeps its own and gives the outer one back.
struct OpenQuestion {
    Attribute* attribute;
    const List* in_progress;
    std::vector<Choice> choices;
    OpenQuestion* outer;
};

namespace {

// Field numbers of the question form.
enum : uint16_t {
    Q_TEXT = 202,
    Q_ANSWERS = 206,
    Q_CERTAINTY = 207,
    Q_VALUE = 208,
    Q_RELATION = 209,
    Q_CHOICES = 217,
    // The same number as Q_CHOICES: the group of choice rows goes by the number of its first
    // column, while the answers have a group number of their own.
    Q_FIRST_CHOICE = 217,
    Q_SECOND_CHOICE = 220,
};

WhyWriter why_writer = nullptr;

std::string relation_name(uint16_t code) {
    return keyword_name(Relations, code);
}

std::string certainty_text(double certainty) {
    char text[32];
    // Two decimals, so 0.5 shows as "0.50".
    std::snprintf(text, sizeof text, "%-4.2f", certainty);
    return text;
}

// The word alone for "is" and "=", else the relation, a blank and the word.
std::string choice_display(const Choice& c) {
    const std::string word = word_text(c.word);
    if (c.relation == REL_IS || c.relation == REL_EQ) return word;
    return relation_name(c.relation) + " " + word;
}

// The object a question is put for, when its text was written for another
// one (a class whose instance is asked about): two instances asked the same
// text are told apart. Empty when the text names the object itself.
std::string asked_about(const Attribute* a) {
    const PropertyValue text = property_get(a, PROP_QUESTION_TEXT);
    if (!text.word || !text.holder || text.holder->owner == a->owner) return "";
    return object_name(a->owner).substr(0, 50);
}

void fill(Form* form, const OpenQuestion& q) {
    form->values.clear();
    form->values.set(Q_TEXT, question_text(q.attribute));
    for (const Value* v : items<const Value>(q.attribute->values)) {
        FormRow& row = form->values.add_row(Q_ANSWERS);
        row.set(Q_CERTAINTY, certainty_text(v->certainty));
        row.set(Q_VALUE, word_text(v->word));
        row.set(Q_RELATION, relation_name(v->relation));
    }
    // Only the texts shown: which choice a cell means is found by its row
    // and column in the sorted choices, so two choices never share a cell.
    for (size_t i = 0; i < q.choices.size(); i += 2) {
        FormRow& row = form->values.add_row(Q_CHOICES);
        row.set(Q_FIRST_CHOICE, choice_display(q.choices[i]));
        if (i + 1 < q.choices.size()) row.set(Q_SECOND_CHOICE, choice_display(q.choices[i + 1]));
    }
}

// A blank passes, because answer_rows reads it as full certainty, 1.0.
bool certainty_ok(const std::string& text) {
    double value = 0;
    return text.find_first_not_of(' ') == std::string::npos ||
           (text_reads_as_number(text.c_str(), &value) && value >= 0 && value <= 1);
}

// A blank passes here too; answer_rows takes it as "is".
bool relation_ok(const std::string& text) {
    return text.find_first_not_of(' ') == std::string::npos ||
           relation_valid_for_premise(text.c_str());
}

// A certainty cell takes a number from 0 to 1, a relation cell one of the
// eight comparisons, whether the field is left or the answer is used.
bool check(Form* form, bool) {
    if (form->current < 0) return true;
    const FormField& f = form->fields[size_t(form->current)];
    const std::string text = field_value(form, form->current);
    if (f.number == Q_CERTAINTY && !certainty_ok(text)) {
        show_warning(404);
        return false;
    }
    if (f.number == Q_RELATION && !relation_ok(text)) {
        show_warning(428);
        return false;
    }
    return true;
}

// Copies the chosen choice into a new answer row.
void take_choice(Form* form, const OpenQuestion& q, int field) {
    const FormField& f = form->fields[size_t(field)];
    const size_t index = size_t(f.value_row) * 2 + (f.number == Q_SECOND_CHOICE ? 1 : 0);
    if (f.value_row < 0 || index >= q.choices.size()) return;
    const Choice& c = q.choices[index];
    const std::string word = word_text(c.word);
    if (word.empty()) return;
    FormGroup& answers = form->values.ensure_group(Q_ANSWERS);
    // A single empty row is filled rather than followed.
    if (answers.rows.size() == 1 && answers.rows[0].empty()) answers.rows.clear();
    FormRow row;
    row.set(Q_VALUE, word);
    row.set(Q_RELATION, relation_name(c.relation));
    row.set(Q_CERTAINTY, "1.00");
    answers.rows.push_back(row);
    refresh_form(form, find_cell(form, Q_ANSWERS, int(answers.rows.size()) - 1, Q_VALUE));
}

// The relation column offers the eight comparisons in turn.
void next_relation(Form* form, int field) {
    // A press on a button acts on the field it belongs to; another field stands for itself.
    // Whatever this leads to, only a relation cell is changed.
    const int target = field >= 0 && form->fields[size_t(field)].type == FIELD_BUTTON
                           ? button_target(form, field)
                           : field;
    if (target < 0 || form->fields[size_t(target)].number != Q_RELATION) return;
    const std::string now = field_value(form, target);
    // An empty cell is treated as the last comparison, so that the step below wraps to code 0, the
    // first. A text that is no relation starts there as well.
    const int code = now.empty() ? REL_IS_NOT : lookup_keyword(Relations, now.c_str());
    const int next = code < 0 || code >= REL_IS_NOT ? 0 : code + 1;
    set_field_value(form, target, relation_name(uint16_t(next)));
    refresh_form(form, target);
}

void choose(Form* form) {
    const OpenQuestion& q = *static_cast<OpenQuestion*>(form->owner);
    const int field = form->chosen;
    if (field < 0 || size_t(field) >= form->fields.size()) return;
    const uint16_t number = form->fields[size_t(field)].number;
    if (number == Q_FIRST_CHOICE || number == Q_SECOND_CHOICE)
        take_choice(form, q, field);
    else
        next_relation(form, field);
}

// Both steps are needed: `done` stops the while loop in ask_question, and end_event_loop ends the
// run_event_loop call inside it.
void end(Form* form) {
    form->done = true;
    end_event_loop();
}

int on_outcome(Form* form) {
    const OpenQuestion& q = *static_cast<OpenQuestion*>(form->owner);
    switch (form->outcome) {
    case OUTCOME_LEAVE:
    case OUTCOME_CANCEL:
    case OUTCOME_UNKNOWN:
        end(form);
        break;
    case OUTCOME_ACCEPT:
        if (check_all_fields(form)) end(form);
        break;
    case OUTCOME_WHY:
        explain_why(q.in_progress);
        break;
    case OUTCOME_INFO:
        show_info();
        break;
    default:
        break;
    }
    return 1;
}

// Appends to *rows without clearing it. Each row starts as "is" with certainty 1.0, and a cell
// replaces its default only when it can be read.
void answer_rows(const Form& form, std::vector<AnswerRow>* rows) {
    const FormGroup* g = form.values.group(Q_ANSWERS);
    if (!g) return;
    for (const FormRow& r : g->rows) {
        AnswerRow a{REL_IS, r.get(Q_VALUE), 1.0};
        const std::string relation = r.get(Q_RELATION);
        const int code = relation.empty() ? -1 : lookup_keyword(Relations, relation.c_str());
        // Relations knows further codes to the caller's eye only as numbers; those above
        // REL_IS_NOT are not comparisons offered here and leave "is" in place.
        if (code >= 0 && code <= REL_IS_NOT) a.relation = uint16_t(code);
        double certainty = 1.0;
        const std::string c = r.get(Q_CERTAINTY);
        // Parsed into a variable of its own, so a failed reading cannot disturb the 1.0 in the
        // row.
        if (!c.empty() && text_reads_as_number(c.c_str(), &certainty)) a.certainty = certainty;
        rows->push_back(a);
    }
}

} // namespace

// Hands back the writer it replaces, so that a caller can put it back later.
WhyWriter why_writer_install(WhyWriter writer) {
    const WhyWriter previous = why_writer;
    why_writer = writer;
    return previous;
}

void explain_why(const List* in_progress) {
    if (!in_progress && desk.open_question) in_progress = desk.open_question->in_progress;
    if (!in_progress || !why_writer) return;
    std::string path;
    if (why_writer(in_progress, &path)) viewer_open(SLOT_WHY, path);
}

Attribute* question_attribute() {
    return desk.open_question ? desk.open_question->attribute : nullptr;
}

void show_info() {
    if (!desk.open_question) return;
    const std::string name = property_text(desk.open_question->attribute, PROP_INFO_TEXT);
    if (!name.empty() && !viewer_open(SLOT_OBJECT_INFORMATION, name)) show_warning(2003, name);
}

int ask_question(Goal* goal, const List* in_progress, std::vector<AnswerRow>* rows) {
    Attribute* a = goal ? goal->goal_attribute : nullptr;
    if (!a || !rows) return ASK_UNKNOWN;
    OpenQuestion q{a, in_progress, {}, desk.open_question};
    question_choices(a, &q.choices);
    desk.open_question = &q;
    Form form;
    form.resource_position = QUESTION_FORM;
    form.keep_viewers = true;
    form.owner = &q;
    form.on_choose = choose;
    form.on_check = check;
    form.space_picks = {Q_RELATION};
    fill(&form, q);
    close_notice();
    // Given back however the question ends, even when its form cannot open.
    ModalScope modal;
    modal.make_current(&form);
    set_menus_busy();
    form.on_outcome = on_outcome;
    form.editable = true;
    int result = ASK_UNKNOWN;
    if (open_form(&form)) {
        const std::string about = asked_about(a);
        if (!about.empty()) form.title += " about " + about;
        install_question_bar(&form, !property_text(a, PROP_INFO_TEXT).empty());
        refresh_form(&form);
        modal.run(&form.done, &form.window_open);
        viewer_close(SLOT_WHY);
        if (form.outcome == OUTCOME_ACCEPT) {
            answer_rows(form, rows);
            result = ASK_ACCEPTED;
        } else if (form.outcome != OUTCOME_UNKNOWN) {
            result = ASK_CANCELLED;
        }
        form_close(&form);
    }
    desk.open_question = q.outer;
    return result;
}
