// The expression parser: the text a knowledge engineer types into a value
// field or an expression slot becomes a stored expression.
#pragma once

#include <string>

#include "model/records.h"

// Parses the text and appends the stored expression to the list. False when
// an attribute reference stays unresolved or storage ran out (the list then
// holds what was built). Ill-formed arithmetic is stored as one literal.
bool parse_expression(List* list, const char* text);
bool parse_expression(List* list, const std::string& text);
// Parses into a scratch list that is released, discards pending words, and
// gives the parse result (the editors show warning 422 on false).
bool check_expression_text(const char* text);
