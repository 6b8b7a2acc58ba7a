// How? and Why not? on the screen: the explanation in its viewer, from a
// line picked in the conclusions (the goal report included) or for an
// attribute picked from the Inference menu.
#pragma once

#include <string>

#include "model/records.h"

// Shows How? for the attribute (Why not? when it has no value, or when
// why_not is set) in the explanation viewer; false when nothing is shown.
bool show_explanation(const Attribute* attribute, bool why_not);

// The Inference menu's items: the user picks an attribute.
void how_command();
void why_not_command();
// Whether an attribute can be picked for them.
bool explain_available();
