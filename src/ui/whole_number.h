// Whole numbers typed into a form's field.
#pragma once

#include <string>

// A whole number from low to high, blanks around it allowed; false for
// anything else, a number out of that range included (it is never wrapped).
bool read_whole_number(const std::string& text, long low, long high, long* number);
// A blank text, or a whole number from low to high; otherwise the warning
// names the range, and false.
bool whole_number_accepted(const std::string& text, long low, long high);
