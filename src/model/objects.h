// Objects: named records arranged in an inheritance hierarchy.
#pragma once

#include <string>

#include "model/records.h"

Object* object_new(); // null when the object counter is used up
Object* object_find(RecordNumber number);
// The first object named by the word of that name; failing that, the first
// object (in `objects` order) named by one of the word's synonyms.
Object* object_find_by_name(const char* text);
Object* object_find_by_name(const std::string& text);
// Trims the text and names the object. Gives true when named (or already so
// named); false when another object has the name or the text cannot be
// stored, and then nothing changes.
bool object_set_name(Object* object, const char* text);
bool object_set_name(Object* object, const std::string& text);
std::string object_name(const Object* object); // "" when unnamed
void object_set_number(Object* object, RecordNumber number);
// Deletes the object, its attributes and its hierarchy links. Callers
// delete only what nothing uses (the editors' can_delete tests).
void object_delete(Object* object);
// The object of that name; else, when confirm_creation is on, asks whether
// to create it; makes and names a new object unless refused. Null when
// refused or impossible.
Object* ensure_object(const char* name);
Object* ensure_object(const std::string& name);
// The object of that name, else a new object named so, without asking; null
// when none can be made.
Object* object_make(const std::string& name);
