// The goal editor: the attribute a goal seeks, its priority and its two
// switches.
#include <algorithm>

#include "editors/choosers.h"
#include "editors/criteria.h"
#include "editors/field_text.h"
#include "editors/kinds.h"
#include "editors/missing.h"
#include "editors/slots.h"
#include "model/attributes.h"
#include "model/goals.h"
#include "model/kb.h"
#include "model/objects.h"
#include "ui/dialogs.h"

namespace {

constexpr uint16_t GOAL_FORM = 32;
// The same numbers key the form's values and the criteria, so filling, storing and matching must
// agree on them.
enum : uint16_t {
    F_OBJECT = 402,
    F_ATTRIBUTE = 403,
    F_PRIORITY = 407,
    F_REPORTED = 409,
    F_EVERY_INSTANCE = 410
};

Goal* goal_of(void* entity) {
    return static_cast<Goal*>(entity);
}

// Without an entity it gives the defaults of a new goal: priority 50, reported yes, every instance
// no, and no object or attribute.
void fill_form(FormValues* values, void* entity) {
    values->clear();
    const Goal* g = goal_of(entity);
    if (g && g->goal_attribute) {
        values->set(F_OBJECT, object_name(g->goal_attribute->owner));
        // An unnamed attribute leaves the field blank, which reads back as the unnamed one.
        if (g->goal_attribute->name) values->set(F_ATTRIBUTE, attribute_name(g->goal_attribute));
    }
    values->set(F_PRIORITY, std::to_string(g ? g->priority : 50));
    values->set(F_REPORTED, yes_no(g ? g->goal_setting_a : true));
    values->set(F_EVERY_INSTANCE, yes_no(g ? g->goal_setting_b : false));
}

// A field that is blank, or a priority that does not read as a number in range, leaves the goal's
// own value as it is.
void store_form(void* entity, const FormValues& values) {
    Goal* g = goal_of(entity);
    if (!g) return;
    const std::string object = values.get(F_OBJECT);
    if (!text_blank(object))
        if (Attribute* a = attribute_make(object.c_str(), values.get(F_ATTRIBUTE).c_str()))
            goal_set_attribute(g, a);
    long priority = 0;
    if (read_whole_number(values.get(F_PRIORITY), PRIORITY_MIN, PRIORITY_MAX, &priority))
        goal_set_priority(g, int16_t(priority));
    const std::string reported = values.get(F_REPORTED), every = values.get(F_EVERY_INSTANCE);
    if (!text_blank(reported)) goal_set_setting_a(g, reads_yes(reported) ? 1 : 0);
    if (!text_blank(every)) goal_set_setting_b(g, reads_yes(every) ? 1 : 0);
}

// A blank criterion accepts either state. Otherwise "yes" asks for a setting other than 0, and any
// other text for 0.
bool setting_met(const FormValues& criteria, uint16_t field, uint16_t setting) {
    const std::string text = criteria.get(field);
    return text_blank(text) || reads_yes(text) == (setting != 0);
}

// All the criteria must hold together. A goal without an attribute is compared as if its object's
// name were empty.
bool goal_meets(const Goal* g, const FormValues& criteria) {
    const Attribute* a = g->goal_attribute;
    if (!criterion_met(criteria.singles, F_OBJECT, a ? object_name(a->owner) : std::string()) ||
        !attribute_name_met(a, criteria.get(F_ATTRIBUTE)))
        return false;
    const std::string priority = criteria.get(F_PRIORITY);
    long number = 0;
    // A priority that cannot be read matches no goal, rather than being passed over: "50" finds
    // goals of priority 50, "abc" finds none.
    if (!text_blank(priority) &&
        !(read_whole_number(priority, PRIORITY_MIN, PRIORITY_MAX, &number) &&
          number == g->priority))
        return false;
    return setting_met(criteria, F_REPORTED, g->goal_setting_a) &&
           setting_met(criteria, F_EVERY_INSTANCE, g->goal_setting_b);
}

void collect_matches(std::vector<void*>* matches, const FormValues& criteria) {
    std::vector<Goal*> found;
    for (Goal* g : items<Goal>(kb.goals)) {
        // Temporary goals never show up in the editor, whatever the criteria.
        if (!g->temporary && goal_meets(g, criteria)) found.push_back(g);
    }
    // Lowest priority number first. The stable sort leaves goals of equal priority in the order of
    // the knowledge base, so the browse keeps its order from one search to the next.
    std::stable_sort(found.begin(), found.end(),
                     [](const Goal* a, const Goal* b) { return a->priority < b->priority; });
    matches->assign(found.begin(), found.end());
}

bool can_delete(void*) {
    return true;
}

void delete_entity(void* entity) {
    goal_delete(goal_of(entity));
}

// Last of all: the object or attribute the goal would make.
bool check_goal_target(const Form* form) {
    const std::string object = form->values.get(F_OBJECT),
                      attribute = form->values.get(F_ATTRIBUTE);
    if (text_blank(object)) return true;
    Missing missing;
    // A blank attribute means the object's unnamed one, so the question is about the object alone.
    // With an attribute named, the pair is noted once and asked about in one question rather than
    // two.
    if (text_blank(attribute))
        missing.object(object);
    else
        missing.attribute(object, attribute);
    return missing.confirm();
}

// Serves two calls: with a current field it checks that field, and with a negative one the form as
// a whole. Leaving is never held up, so a half-filled form can be abandoned.
bool on_check(Form* form, bool leaving) {
    if (leaving) return true;
    if (form->current < 0) return check_goal_target(form);
    const uint16_t number = field_number(form, form->current);
    const std::string text = field_value(form, form->current);
    if (number == F_PRIORITY) return whole_number_accepted(text, PRIORITY_MIN, PRIORITY_MAX);
    // A blank object name is the one case that hands passes a number other than 0.
    return passes(number == F_OBJECT && text_blank(text) ? 401 : 0);
}

// A button offers names for the field it serves, while choosing a field itself flips a switch or
// opens the text in a window.
void on_choose(Form* form) {
    const FormField* field = chosen_field(form);
    if (!field) return;
    const FormField& f = *field;
    const int chosen = form->chosen;
    if (f.type == FIELD_BUTTON) {
        const uint16_t served = field_number(form, served_field(form, chosen));
        if (served == F_OBJECT)
            pick_into(form, chosen, object_names());
        else if (served == F_ATTRIBUTE)
            pick_into(form, chosen, attribute_names(form->values.get(F_OBJECT)));
        return;
    }
    if (f.number == F_REPORTED || f.number == F_EVERY_INSTANCE)
        toggle_yes_no(form, chosen);
    else if (f.number == F_OBJECT || f.number == F_ATTRIBUTE)
        edit_in_window(form, chosen);
}

} // namespace

// Being constinit, it is set up before any dynamic initialisation runs, so code in other files can
// refer to it at any time. No edit loop is named, so the kind keeps the default one.
constinit const EditorKind GOAL_EDITOR = {
    .ops = record_ops<Goal, &KbState::current_goal, goal_find, goal_new>({
        .store_form = store_form,
        .fill_form = fill_form,
        .collect_matches = collect_matches,
        .can_delete = can_delete,
        .delete_entity = delete_entity,
        .after_save = notice_after<504>,
        .after_delete = notice_after<503>,
    }),
    .form_position = GOAL_FORM,
    .on_choose = on_choose,
    .on_check = on_check,
};
