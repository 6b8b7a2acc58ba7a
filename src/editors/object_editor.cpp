// The object editor: an object's name, its parents and the names of its
// attributes; an attribute row opens the attribute editor.
#include <algorithm>

#include "editors/choosers.h"
#include "editors/criteria.h"
#include "editors/field_text.h"
#include "editors/kinds.h"
#include "editors/missing.h"
#include "editors/slots.h"
#include "editors/users.h"
#include "model/attributes.h"
#include "model/inherit.h"
#include "model/kb.h"
#include "model/names.h"
#include "model/objects.h"
#include "model/uses.h"
#include "model/words.h"
#include "ui/dialogs.h"
#include "ui/event_loop.h"

namespace {

constexpr uint16_t OBJECT_FORM = 44;
// F_ATTRIBUTES and F_PARENTS each number both a group of rows and the single field within a row,
// which is why column uses one number for the two.
enum : uint16_t { F_OBJECT = 202, F_ATTRIBUTES = 205, F_PARENTS = 218 };

Object* object_of(void* entity) {
    return static_cast<Object*>(entity);
}

// Copies the pointers out first, so a caller can delete or relink records without disturbing the
// list it is walking.
template <class T> std::vector<T*> members(const List* list) {
    std::vector<T*> v;
    for (T* r : items<T>(list))
        v.push_back(r);
    return v;
}

// The texts of a one-field table, the blank ones left out.
std::vector<std::string> column(const FormValues& values, uint16_t group) {
    std::vector<std::string> texts;
    // A form without the group gives no texts, the same as a group whose rows are all blank.
    if (const FormGroup* g = values.group(group))
        for (const FormRow& row : g->rows) {
            const std::string text = row.get(group);
            if (!text_blank(text)) texts.push_back(text);
        }
    return texts;
}

// Without an entity the form is left empty, which is how a new object starts.
void fill_form(FormValues* values, void* entity) {
    values->clear();
    const Object* o = object_of(entity);
    if (!o) return;
    if (o->name) values->set(F_OBJECT, object_name(o));
    for (const Object* p : members<Object>(o->parents))
        values->add_row(F_PARENTS).set(F_PARENTS, object_name(p));
    std::vector<Attribute*> attributes = members<Attribute>(o->attributes_of);
    std::stable_sort(attributes.begin(), attributes.end(),
                     [](const Attribute* a, const Attribute* b) {
                         return sorts_before(attribute_name(b).c_str(), attribute_name(a).c_str());
                     });
    for (const Attribute* a : attributes)
        values->add_row(F_ATTRIBUTES)
            .set(F_ATTRIBUTES, a->name ? attribute_name(a) : GENERAL_ATTRIBUTE_NAME);
}

// Makes the object match the form. Rows are tied to attributes by name alone, so a changed row
// does not rename an attribute: it makes a new one, and the old one counts as no longer listed.
void store_form(void* entity, const FormValues& values) {
    Object* o = object_of(entity);
    if (!o) return;
    // The hierarchy is put right once, at the end, rather than after every
    // attribute and parent.
    kb.propagation_enabled = false;
    object_set_name(o, values.get(F_OBJECT));
    const std::vector<std::string> rows = column(values, F_ATTRIBUTES);
    std::vector<const Attribute*> listed;
    for (const std::string& name : rows) {
        // An attribute that exists is reused, so its contents survive the save; a name not found
        // gets a new attribute.
        Attribute* a = attribute_find_of(o, name.c_str());
        if (!a) {
            a = attribute_new(o);
            if (a && !means_unnamed_attribute(name)) attribute_set_name(a, name);
        }
        if (a) listed.push_back(a);
    }
    // An attribute whose row is gone is deleted only if nothing uses it; one still in use stays,
    // and comes back as a row when the form is next filled.
    for (Attribute* a : members<Attribute>(o->attributes_of))
        if (std::find(listed.begin(), listed.end(), a) == listed.end() && attribute_unused(a) &&
            is_member(o->attributes_of, a))
            attribute_delete(a);
    object_add_parent(o, nullptr);
    for (const std::string& name : column(values, F_PARENTS))
        if (Object* p = object_make(name)) object_add_parent(o, p);
    // No return may come between the two assignments to this switch: it belongs to the whole
    // knowledge base and would stay off for every later change.
    kb.propagation_enabled = true;
    propagate(o);
}

// One matching parent is enough for a criteria row.
bool parent_named(const Object* o, const std::string& pattern) {
    for (const Object* p : members<Object>(o->parents))
        if (criteria_match(object_name(p), pattern)) return true;
    return false;
}

bool attribute_met(const Object* o, const std::string& pattern) {
    for (const Attribute* a : members<Attribute>(o->attributes_of))
        if (attribute_name_met(a, pattern)) return true;
    return false;
}

// Every criteria row must be met, but each by any one attribute or parent: rows for "size" and
// "colour" find the objects that have both.
void collect_matches(std::vector<void*>* matches, const FormValues& criteria) {
    std::vector<std::pair<std::string, void*>> found;
    for (Object* o : members<Object>(kb.objects)) {
        std::string name = object_name(o);
        if (!criterion_met(criteria.singles, F_OBJECT, name)) continue;
        if (!every_row_met(criteria, F_ATTRIBUTES, [&](const FormRow& row) {
                return attribute_met(o, row.get(F_ATTRIBUTES));
            }))
            continue;
        if (!every_row_met(criteria, F_PARENTS,
                           [&](const FormRow& row) { return parent_named(o, row.get(F_PARENTS)); }))
            continue;
        // The name travels with the object for the sort by name; it is moved from only here, after
        // its last use.
        found.emplace_back(std::move(name), o);
    }
    matches_in_name_order(&found, matches);
}

// Refused while the object has children or any of its attributes is in use, since deleting it
// would take something away from other records.
bool can_delete(void* entity) {
    const Object* o = object_of(entity);
    if (!o || list_first(o->children)) return false;
    for (const Attribute* a : members<Attribute>(o->attributes_of))
        if (!attribute_unused(a)) return false;
    return true;
}

void delete_entity(void* entity) {
    object_delete(object_of(entity));
}

// The parent rows must not close a loop: a parent that is the object
// itself or lies below it is refused before anything is made or linked.
bool check_parents(const Form* form) {
    // Null for an object not saved yet. Nothing can lie below it, so an existing parent cannot
    // close a loop.
    const Object* o = object_of(form->values.entity);
    const std::string own = form->values.get(F_OBJECT);
    Missing missing;
    for (const std::string& name : column(form->values, F_PARENTS)) {
        const Object* p = object_find_by_name(name);
        // An existing parent is compared as a record: if B has parent A, giving A the parent B is
        // refused because A is an ancestor of B. A name that does not exist yet is compared with
        // the name typed, which catches a new object listed as its own parent.
        if (p ? o && (p == o || is_ancestor(o, p)) : names_equal(name.c_str(), own.c_str())) {
            show_warning(431, name);
            return false;
        }
        missing.object(name);
    }
    // The questions come after all rows have passed, so nobody is asked to create parents for a
    // form that is then refused.
    return missing.confirm();
}

// A negative current field means the whole form, where the parents are checked together; otherwise
// just the current field is looked at.
bool on_check(Form* form, bool leaving) {
    if (leaving) return true;
    if (form->current < 0) return check_parents(form);
    const uint16_t number = field_number(form, form->current);
    const std::string text = field_value(form, form->current);
    if (number == F_OBJECT) {
        const Object* other = object_find_by_name(text);
        // A name held by another object is refused. The object's own name passes because the
        // record found is the one in values.entity; for a new object that is null, so any existing
        // name is refused.
        return passes(text_blank(text) ? 401 : other && other != form->values.entity ? 430 : 0);
    }
    // Catches the plain case while the row is being typed; loops through other objects are left to
    // check_parents.
    if (number == F_PARENTS && !text_blank(text) &&
        names_equal(text.c_str(), form->values.get(F_OBJECT).c_str())) {
        show_warning(431, text);
        return false;
    }
    return true;
}

// The choose action on an attribute row: the object is checked, then the
// form closes so that the edit loop stores it and opens the attribute.
void choose_attribute(Form* form, int field) {
    Editor* e = editor_of(form);
    // While criteria are entered or matches browsed there is no edit loop to store the object, so
    // the choice does nothing.
    if (!e || e->mode != MODE_MODIFY) return;
    const std::string name = field_value(form, field);
    // A failed check leaves the form open with the choice dropped, as the loop would otherwise
    // store values that a save refuses.
    if (!check_all_fields(form)) return;
    // The flag and the name are how the choice reaches object_edit_loop, which reads them once the
    // form has closed; both must be set before the event loop ends.
    e->attribute_chosen = true;
    e->chosen_attribute = name;
    form->done = true;
    end_event_loop();
}

void on_choose(Form* form) {
    const FormField* field = chosen_field(form);
    if (!field) return;
    const FormField& f = *field;
    const int chosen = form->chosen;
    if (f.type == FIELD_BUTTON) {
        // The button lists names for the field it serves: objects for the name and the parents,
        // and for an attribute row those of the object now typed.
        const uint16_t served = field_number(form, served_field(form, chosen));
        if (served == F_OBJECT || served == F_PARENTS)
            pick_into(form, chosen, object_names());
        else if (served == F_ATTRIBUTES)
            pick_into(form, chosen, attribute_names(form->values.get(F_OBJECT)));
        return;
    }
    if (f.type == FIELD_TEXT && f.number == F_ATTRIBUTES) choose_attribute(form, chosen);
}

// F4 stores the object at once, so it must pass the checks a save passes.
int copy_checked(Form* form) {
    // Accepting and the other outcomes go straight to the default handling; a copy that fails its
    // checks never gets there.
    if (form->outcome == OUTCOME_COPY && !check_all_fields(form)) return 0;
    return outcome_default(form);
}

// Differs from the shared modify_form in the set-up callback, which puts copy_checked in charge of
// the form's outcomes.
bool run_modify_form(Editor* e, bool* cancelled, bool* remove, bool* copy) {
    return form_modify(
        &e->form, [](Form* form) { form->on_outcome = copy_checked; }, cancelled, remove, copy);
}

} // namespace

// Replaces the shared modify form and edit loop together: the loop stores on F4 without checking,
// and counts on run_modify_form to have done so.
constinit const EditorKind OBJECT_EDITOR = {
    .ops = record_ops<Object, &KbState::current_object, object_find, object_new>({
        .run_modify_form = run_modify_form,
        .store_form = store_form,
        .fill_form = fill_form,
        .collect_matches = collect_matches,
        .can_delete = can_delete,
        .delete_entity = delete_entity,
        .after_save = notice_after<508>,
        .after_delete = notice_after<507>,
        .users = object_users,
    }),
    .form_position = OBJECT_FORM,
    .on_choose = on_choose,
    .on_check = on_check,
    .edit_loop = object_edit_loop,
};
