// Attributes of objects, found by number, by object and attribute name, or
// by a reference text ("object|attribute", "object attribute", "object").
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "model/records.h"

// The name that, like the empty name, selects an object's unnamed attribute.
constexpr const char* GENERAL_ATTRIBUTE_NAME = "(general)";

// A new attribute of the object, then inheritance maintenance for the
// object. Null for a null object or when the counter is used up.
Attribute* attribute_new(Object* object);
Attribute* attribute_find(RecordNumber number);
// The object by name, then its first attribute whose name matches (words
// and synonyms); an empty name or "(general)" asks for the unnamed one.
Attribute* attribute_find_in(const char* object_name, const char* attribute_name);
// The same within the object given.
Attribute* attribute_find_of(const Object* object, const char* attribute_name);
Attribute* attribute_find_by_reference(const char* text);
// Attributes by object and attribute name for many lookups while no
// attribute, object name or synonym changes (reading a fact file): each
// object's attributes are walked once, when it is first asked about, so a
// lookup does not walk them again. Answers as attribute_find_in does.
struct AttributeNameIndex {
    // Per object, the first attribute of each name; a name is its word, or
    // the word's synonym group, or null for the unnamed attribute.
    std::unordered_map<const Object*, std::unordered_map<const void*, Attribute*>> of;
};
Attribute* attribute_find_indexed(AttributeNameIndex* index, const char* object_name,
                                  const char* attribute_name);
// Names the attribute and every attribute inheriting from it, however deep.
// False for an inherited attribute or a text that cannot be stored.
bool attribute_set_name(Attribute* attribute, const char* text);
bool attribute_set_name(Attribute* attribute, const std::string& text);
std::string attribute_name(const Attribute* attribute); // "" when unnamed
void attribute_set_number(Attribute* attribute, RecordNumber number);
// Links the attribute to the one it is a copy of (null: local), keeping the
// index of copies; the caller is responsible for the hierarchy making sense.
void attribute_set_origin(Attribute* attribute, Attribute* origin);
// The attributes whose inherited_from is this one, in no fixed order.
std::vector<Attribute*> attribute_copies(const Attribute* attribute);
// The attribute's extras, made (all null) when it has none; null only when
// the attribute is null.
AttributeExtras* attribute_extras(Attribute* attribute);
// The attribute's where-used list of the tag (TAG_PREMISE_RULES,
// TAG_CONCLUSION_RULES, TAG_GOALS_ON, TAG_ATTRIBUTE_EXPRESSION_USERS), or
// null; and the field it lies in, making the extras when it lies there.
List* attribute_list(const Attribute* attribute, uint16_t tag);
List** attribute_list_slot(Attribute* attribute, uint16_t tag);
// True when no rule, goal or expression uses the attribute.
bool attribute_unused(const Attribute* attribute);
// Deletes the attribute (its copies below: unused ones deleted, others made
// local), then inheritance maintenance for its owner. Callers delete only
// what nothing uses.
void attribute_delete(Attribute* attribute);
// The attribute found by attribute_find_in; else makes it (and its object
// when no object has that name) without asking. Null when it cannot be made.
Attribute* attribute_make(const char* object_name, const char* attribute_name);
// The same, but when confirm_creation is on a missing attribute is made
// only when the user agrees to create it.
Attribute* ensure_attribute(const char* object_name, const char* attribute_name);
