// Values of attributes and the combining methods of certainties.
#pragma once

#include <cstddef>

#include "model/records.h"

// The certainty that marks a computed candidate without one of its own;
// any certainty above 1.0 reads as the mark.
constexpr double CERTAINTY_MARK = 9999.0;

// Combines certainties by a CombiningMethods code; an empty list or an
// unknown method gives 0.
double combine(int method, const double* certainties, size_t count);

// Adds or reinforces a value (relation, word, certainty x factor); with a
// null value removes all values. Gives true when the values changed, and
// then sets facts_modified and marks the attribute changed.
bool add_value(Attribute* attribute, const Value* value, double factor);
bool clear_values(Attribute* attribute);
// Removes the n-th value, counted from 1.
bool remove_value(Attribute* attribute, int n);
// Adds the values of the nearest ancestor along inherited_from that has
// any, keeping their order; false when none has values.
bool inherit_values(Attribute* attribute);
// Enters the attribute in changed_attributes once.
void mark_changed(Attribute* attribute);
// Takes the attribute out of changed_attributes, if it is there.
void unmark_changed(Attribute* attribute);
// Empties changed_attributes.
void clear_changed();
// Whether the attribute is in changed_attributes.
inline bool is_changed(const Attribute* attribute) {
    return attribute && attribute->changed_node;
}
