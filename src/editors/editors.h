// The knowledge-base editors on the desk.
#pragma once

#include "ui/desk_start.h"

// Adds the editors to the screen's tables: the Create and Edit commands of
// rules, objects, attributes, words and goals, and the pickers that
// Backchain and attempt One goal use to choose an attribute and a goal.
void editors_services(ScreenTables* tables);
