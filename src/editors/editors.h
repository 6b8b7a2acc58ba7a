// The knowledge-base editors on the desk.
#pragma once

// Installs the Create and Edit commands of rules, objects, attributes,
// words and goals, and the pickers that Backchain and attempt One goal use
// to choose an attribute and a goal.
void editors_install();
