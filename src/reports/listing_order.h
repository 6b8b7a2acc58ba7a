// The orders in which the listings take their records. Each name is read
// once, and records with equal keys stand in the reverse of their list
// order, as list_sorted_copy leaves them.
#pragma once

#include <vector>

#include "model/records.h"

// By name (sorts_before, letter case ignored).
std::vector<Object*> objects_by_name(const List* objects);
std::vector<Attribute*> attributes_by_name(const List* attributes);
std::vector<Word*> words_by_text(const List* words);
// Rules by label, goals by priority, lowest first.
std::vector<Rule*> rules_by_label(const List* rules);
std::vector<Goal*> goals_by_priority(const List* goals);
