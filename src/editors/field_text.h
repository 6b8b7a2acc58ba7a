// The texts of the editors' fields: whole numbers, certainties, keywords,
// yes and no, and the values of choice fields.
#pragma once

#include <string>
#include <vector>

#include "expr/keywords.h"
#include "model/list.h"
#include "ui/whole_number.h"

// Priorities are signed 16-bit numbers, rule labels unsigned ones.
constexpr long PRIORITY_MIN = -32768, PRIORITY_MAX = 32767, LABEL_MAX = 65535;

bool text_blank(const std::string& text);
// A blank attribute name or "(general)": the object's unnamed attribute.
bool means_unnamed_attribute(const std::string& name);
// An expression parsed from the text that holds the signs of arithmetic or
// a reference, yet was kept as one word because it does not read as an
// expression: most likely a typo, which the editor points out.
bool kept_as_word(const std::string& text, const List* expression);
// The number the text reads as; the fallback for a blank text or another.
double number_or(const std::string& text, double fallback);
// A number from 0 to 1.
bool read_certainty(const std::string& text, double* certainty);
// "%-4.2f" when two decimals give the certainty back, else as many
// decimals as it needs, so that a form stores what it was filled with.
std::string certainty_text(double certainty);
// Equal within the certainty tolerance.
bool certainties_equal(double a, double b);
// One of the table's names (names_equal).
bool is_keyword(const KeywordTable& table, const std::string& text);
// "yes" reads as true; anything else as false.
bool reads_yes(const std::string& text);
const char* yes_no(bool yes);
// "yes" and "no" alternate; a field without text counts as "yes".
std::string next_yes_no(const std::string& text);

// Choice values: byte 1 the chosen option (from 1), byte 2 the number of
// options, then the options, each ended by the byte 1.
std::string choice_value(int chosen, const std::vector<std::string>& options);
// The chosen option and the number of options; false (both 0) for a text
// that is no choice value.
bool read_choice(const std::string& value, int* chosen, int* count);
// The options of a choice value.
std::vector<std::string> choice_options(const std::string& value);
