// Writing a stored expression back as text.
#pragma once

#include <cstddef>
#include <string>

#include "model/records.h"

// The text of the expression, whole, however deeply it nests.
std::string render_expression(const List* expression);
// Appends the text to out, which never grows beyond max_len - 1 characters.
void render_expression(char* out, size_t max_len, const List* expression);
