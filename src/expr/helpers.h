// Questions asked of stored expressions by the engine, editors and guests.
#pragma once

#include "model/records.h"

// The word of an expression made of exactly one TERM_LITERAL, else null.
Word* single_literal(const List* expression);
// The attribute of an expression made of exactly one TERM_ATTRIBUTE.
Attribute* single_attribute(const List* expression);
// For "<ref> ObjectName()" forms: two terms, an attribute then the function
// ObjectName; the object that owns the attribute.
Object* object_name_target(const List* expression);
// The last term is a call of the function Any.
bool is_any_call(const List* expression);
