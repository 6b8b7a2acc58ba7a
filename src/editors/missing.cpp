/*
 * Gathers the attributes and objects that a form names but the knowledge base lacks, and asks
 * before they are made. A check fills a Missing through attribute, object or expression and calls
 * confirm last; nothing is created on that path. make_references does the creating, when the text
 * is stored.
 */
#include "editors/missing.h"

#include <algorithm>

#include "editors/field_text.h"
#include "model/attributes.h"
#include "model/names.h"
#include "model/objects.h"
#include "model/options.h"
#include "ui/dialogs.h"

namespace {

// A blank attribute and the general name both give an empty second half, so two spellings of one
// reference share a key and are asked about once.
std::string attribute_key(const std::string& object, const std::string& attribute) {
    const std::string a = means_unnamed_attribute(attribute) ? "" : name_key(attribute.c_str());
    return name_key(object.c_str()) + "|" + a;
}

} // namespace

void Missing::attribute(const std::string& object, const std::string& attribute) {
    if (attribute_find_in(object.c_str(), attribute.c_str())) return;
    const std::string key = attribute_key(object, attribute);
    for (const MissingReference& m : attributes)
        if (attribute_key(m.object, m.attribute) == key) return;
    attributes.push_back({object, attribute});
}

void Missing::object(const std::string& name) {
    if (object_find_by_name(name)) return;
    const std::string key = name_key(name.c_str());
    if (std::none_of(objects.begin(), objects.end(),
                     [&](const std::string& o) { return name_key(o.c_str()) == key; }))
        objects.push_back(name);
}

bool Missing::expression(const std::string& text) {
    std::vector<MissingReference> found;
    // When the references cannot be worked out, nothing of this text is noted.
    if (!expression_missing_references(text, &found)) return false;
    for (const MissingReference& m : found)
        attribute(m.object, m.attribute);
    return true;
}

bool Missing::confirm() const {
    if (!options.confirm_creation) return true;
    // A refusal refuses the save: the warning says why.
    for (const MissingReference& m : attributes)
        if (!::confirm(Msg::confirm_create_attribute, m.object, m.attribute)) {
            show_warning(Msg::expression_unknown_attribute);
            return false;
        }
    for (const std::string& o : objects)
        if (!::confirm(Msg::confirm_create_object, o)) {
            show_warning(Msg::object_not_created, o);
            return false;
        }
    return true;
}

void make_references(const std::string& text) {
    std::vector<MissingReference> found;
    // The result is not looked at: whatever was gathered is made.
    expression_missing_references(text, &found);
    for (const MissingReference& m : found)
        attribute_make(m.object.c_str(), m.attribute.c_str());
}
