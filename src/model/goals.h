// Goals: attributes to be found, in order of priority.
#pragma once

#include "model/records.h"

Goal* goal_new(); // null when the goal counter is used up
// A temporary goal made by inference: number 0, temporary 1 (kind nonzero)
// or 2; never saved, and its changes leave kb_modified alone.
Goal* goal_new_temporary(int kind);
Goal* goal_find(RecordNumber number);
void goal_set_number(Goal* goal, RecordNumber number);
void goal_set_attribute(Goal* goal, Attribute* attribute);
void goal_set_priority(Goal* goal, int16_t priority);
void goal_set_setting_a(Goal* goal, uint16_t setting);
void goal_set_setting_b(Goal* goal, uint16_t setting);
void goal_delete(Goal* goal);
