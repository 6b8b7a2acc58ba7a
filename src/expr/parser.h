// The expression parser: the text a knowledge engineer types into a value
// field or an expression slot becomes a stored expression.
#pragma once

#include <string>
#include <vector>

#include "model/records.h"

// Parses the text and appends the stored expression to the list. False when
// an attribute reference stays unresolved or storage ran out (the list then
// holds what was built). Ill-formed arithmetic is stored as one literal.
// How tightly an ArithOps operator binds: + and - 1, * and / 2, ^ 3, unary
// minus 4; 0 for any other code.
int operator_precedence(int16_t operator_code);
bool parse_expression(List* list, const char* text);
bool parse_expression(List* list, const std::string& text);
// Parses into a scratch list that is released, discards pending words, and
// gives the parse result (on false the editors warn that the expression
// refers to an attribute that does not exist).
bool check_expression_text(const char* text);
// An attribute reference of a text that no attribute answers: the names
// parsing would make the attribute under.
struct MissingReference {
    std::string object, attribute;
};
// Appends the references of the text that find no attribute yet; false when
// one of them would stay unresolved (it names no object) or the text cannot
// be stored. Nothing is made, asked or interned, so a check can use it.
bool expression_missing_references(const std::string& text, std::vector<MissingReference>* missing);
