// Selection criteria: how a name meets the text typed into a criteria
// field, and the tests every kind's search makes of its fields and rows.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "model/records.h"
#include "ui/form_values.h"

// A criterion beginning and ending with "*" matches names that contain the
// rest, one ending in "*" names that begin with it, one beginning with "*"
// names that end with it; otherwise the two must be equal. Blanks and
// letter case do not count. A name in double quotes is compared without
// them.
bool criteria_match(const std::string& name, const std::string& criterion);
// A blank criterion field is met by anything.
bool criterion_met(const FormRow& criteria, uint16_t field, const std::string& name);
// A certainty (within the tolerance) and a relation keyword.
bool certainty_met(const FormRow& criteria, uint16_t field, double certainty);
bool relation_met(const FormRow& criteria, uint16_t field, uint16_t relation);
// An attribute's name: "(general)" selects the unnamed attribute only, and
// the unnamed attribute meets no other criterion.
bool attribute_name_met(const Attribute* attribute, const std::string& criterion);
// Every criterion row of the group that holds any text is met by some row
// of the entity, as `met` judges it.
bool every_row_met(const FormValues& criteria, uint16_t group,
                   const std::function<bool(const FormRow&)>& met);
// The entities found, each with the name it sorts by, as a search's matches:
// in name order, those of one name in the order found.
void matches_in_name_order(std::vector<std::pair<std::string, void*>>* found,
                           std::vector<void*>* matches);
