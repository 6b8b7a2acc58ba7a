/*
 * Builds lists of texts from the knowledge base and carries a picked or edited text back into a
 * form field. An editor takes the field acted on from chosen_field; for a button, served_field
 * finds the field it fills, and pick_into shows the list. Text fields go through edit_in_window
 * instead. Both ways leave a locked field alone and change a field only when the user accepts. The
 * lists are built anew on each call, so they follow the current state of the knowledge base.
 */
#include "editors/choosers.h"

#include <algorithm>

#include "core/msg.h"
#include "editors/field_text.h"
#include "editors/pick_list.h"
#include "editors/text_window.h"
#include "model/attributes.h"
#include "model/kb.h"
#include "model/names.h"
#include "model/objects.h"
#include "model/records.h"
#include "model/words.h"

namespace {

constexpr int TEXT_WINDOW_TITLE = 1152;

void sort_names(std::vector<std::string>* names) {
    std::sort(names->begin(), names->end(), [](const std::string& a, const std::string& b) {
        return sorts_before(b.c_str(), a.c_str());
    });
}

std::string shown_name(const Attribute* a) {
    return a->name ? attribute_name(a) : std::string(GENERAL_ATTRIBUTE_NAME);
}

// Compares field numbers, not positions in form->fields.
bool locked(const Form* form, uint16_t number) {
    return std::find(form->locked_fields.begin(), form->locked_fields.end(), number) !=
           form->locked_fields.end();
}

} // namespace

std::vector<std::string> object_names() {
    std::vector<std::string> names;
    names.reserve(kb_count_objects());
    for (const Object* o : items<const Object>(kb.objects)) {
        if (o->name) names.push_back(object_name(o));
    }
    sort_names(&names);
    return names;
}

std::vector<std::string> attribute_names(const std::string& object_name) {
    std::vector<std::string> names;
    // A blank or unknown object name falls through to the attributes of the whole knowledge base.
    if (const Object* o = text_blank(object_name) ? nullptr : object_find_by_name(object_name)) {
        for (const Attribute* a : items<const Attribute>(o->attributes_of))
            names.push_back(shown_name(a));
        sort_names(&names);
        return names;
    }
    names.reserve(kb_count_attributes());
    for (const Attribute* a : items<const Attribute>(kb.attributes))
        names.push_back(shown_name(a));
    sort_names(&names);
    // unique drops only neighbouring duplicates, so it has to follow the sort.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

std::vector<std::string> word_texts() {
    std::vector<std::string> texts;
    texts.reserve(kb_count_words());
    for (const Word* w : items<const Word>(kb.words))
        texts.push_back(word_text(w));
    sort_names(&texts);
    return texts;
}

std::vector<std::string> relation_names(bool actions) {
    std::vector<std::string> names;
    // Codes start at 0, so a name's position in the list is its relation code. Without actions the
    // list ends with REL_IS_NOT, included.
    for (int code = 0; code < (actions ? RELATION_CODES : REL_IS_NOT + 1); ++code)
        names.push_back(keyword_name(Relations, code));
    return names;
}

std::vector<std::string> connective_names() {
    return {keyword_name(Connectives, CONNECTIVE_AND), keyword_name(Connectives, CONNECTIVE_OR)};
}

// The pointer goes into form->fields and holds only while that vector is unchanged.
const FormField* chosen_field(const Form* form) {
    const int i = form->chosen;
    return i >= 0 && size_t(i) < form->fields.size() ? &form->fields[size_t(i)] : nullptr;
}

uint16_t field_number(const Form* form, int field) {
    return field >= 0 && size_t(field) < form->fields.size() ? form->fields[size_t(field)].number
                                                             : 0;
}

int served_field(const Form* form, int button) {
    const int target = button_target(form, button);
    return target >= 0 && !locked(form, field_number(form, target)) ? target : -1;
}

void pick_into(Form* form, int button, const std::vector<std::string>& texts) {
    const int target = served_field(form, button);
    std::string chosen;
    // The target is tested first, so no list opens for a field that may not change.
    if (target >= 0 && pick_list(texts, &chosen)) set_field_value(form, target, chosen);
}

void edit_in_window(Form* form, int field) {
    if (field < 0 || locked(form, field_number(form, field))) return;
    // The window edits a copy; a cancelled edit leaves the field as it was.
    std::string text = field_value(form, field);
    if (text_window(&text, msg(TEXT_WINDOW_TITLE))) set_field_value(form, field, text);
}

void toggle_yes_no(Form* form, int field) {
    set_field_value(form, field, next_yes_no(field_value(form, field)));
}

// No row and an empty field both give the empty text, so callers cannot tell them apart.
std::string row_text(Form* form, int field, uint16_t number) {
    const FormRow* row = field_row(form, field);
    return row ? row->get(number) : std::string();
}
