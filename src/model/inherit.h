// Inheritance: parents and children, the copies of inherited attributes that
// propagation keeps in step, and attribute properties looked up along the
// inherited_from chain. Every walk here is iterative and stops on a loop, so
// hierarchies of any depth, and loops read from a damaged file, are safe.
#pragma once

#include <string>

#include "model/records.h"

// Property bits of property_set (and of property_bits for the yes/no ones).
enum PropertyBit : uint16_t {
    PROP_KEEP_VALUES = 0x0001,
    PROP_NUMERIC_ONLY = 0x0002,
    PROP_SINGLE_VALUED = 0x0004,
    PROP_FORMULA_FIRST = 0x0008,
    PROP_PREMISE_SHORTCUT = 0x0010,
    PROP_STOP_WHEN_KNOWN = 0x0020,
    PROP_CHECK_KNOWN_FIRST = 0x0040,
    PROP_OFFER_CHOICES = 0x0080,
    PROP_INFO_TEXT = 0x0100,
    PROP_FORMULA = 0x0200,
    PROP_COMBINING_A = 0x0400,
    PROP_FOLLOW_UP = 0x0800,
    PROP_QUESTION_TEXT = 0x1000,
    PROP_COMBINING_B = 0x2000,
    PROP_COMBINING_C = 0x4000,
};
constexpr uint16_t PROP_YES_NO_BITS = 0x00FF;
constexpr uint16_t PROP_ALL_BITS = 0x7FFF;

// Adds the parent (each link once); with a null parent the object leaves
// all its parents. A parent that is the object itself or one of its
// descendants would close a loop and is refused (false). The caller then
// runs propagate on the object.
bool object_add_parent(Object* object, Object* parent);
// True when a is a parent of the object or an ancestor of one of them.
bool is_ancestor(const Object* a, const Object* object);
// True when a is the attribute or is reached along its inherited_from.
bool in_chain(const Attribute* a, const Attribute* attribute);
// Keeps the copies of inherited attributes of the object and of everything
// below it in step with their parents. Does nothing while
// kb.propagation_enabled is clear.
void propagate(Object* object);

// A property's effective value.
struct PropertyValue {
    bool held;               // some attribute of the chain holds it
    const Attribute* holder; // the one that does, or null
    uint16_t value;          // yes/no (0/1) or a combining method code
    Word* word;              // information or question text (null: none)
    List* expression;        // formula or follow-up (null: none)
};
// From the attribute itself up its chain; held nowhere gives the default
// (for some properties an option's current value).
PropertyValue property_get(const Attribute* attribute, uint16_t property);
// The same, starting at the attribute's inherited_from.
PropertyValue property_get_inherited(const Attribute* attribute, uint16_t property);
// Shorthands: a yes/no property as a bool, a combining method, a text.
bool property_flag(const Attribute* attribute, uint16_t property);
uint16_t property_combining(const Attribute* attribute, uint16_t property);
std::string property_text(const Attribute* attribute, uint16_t property);

void property_set_flag(Attribute* attribute, uint16_t bit, bool held, bool value);
// which: PROP_COMBINING_A, _B or _C.
// False (nothing changed) when held with a method outside 0-5.
bool property_set_combining(Attribute* attribute, uint16_t which, bool held, uint16_t method);
// which: PROP_INFO_TEXT or PROP_QUESTION_TEXT; an empty text holds "no
// text". False (nothing changed) when the text cannot be stored.
bool property_set_text(Attribute* attribute, uint16_t which, bool held, const char* text);
// which: PROP_FORMULA or PROP_FOLLOW_UP. The old expression is released;
// when held the new one (which passes to the attribute) is stored and its
// uses registered; otherwise the given one is released too.
void property_set_expression(Attribute* attribute, uint16_t which, bool held, List* expression);
