// Writing a stored expression back as text.
#pragma once

#include <cstddef>
#include <string>

#include "model/records.h"

// The text of the expression, whole, however deeply it nests.
std::string render_expression(const List* expression);
// Appends the text to out, which never grows beyond max_len - 1 characters.
void render_expression(char* out, size_t max_len, const List* expression);

// Object, attribute, relation and value of a clause. A clause shows its
// value word when it has one and its expression otherwise: the two stand
// for the same value, so printing both would double it. `as` (when given)
// is the attribute the clause means in a binding.
std::string render_clause(const Clause* clause, const Attribute* as = nullptr);
