// Expressions in the knowledge-base text language. A formula, a follow-up
// or a clause's value is written as the editors show it (2 * (<loan|rate>
// + 1)) and read with the same grouping the expression parser gives typed
// text, so that what is read is node for node what the model stored. An
// expression the model holds in any other shape (a hand-made file's groups)
// is written in the raw form, its stored nodes in order between braces:
// { 2 3 + open paren ... close paren }.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kbfile/kbs_text.h"
#include "model/records.h"

// One stored node: a group mark, or a term whose word or attribute is
// still named by its text.
struct KbsExprItem {
    uint16_t group = 0; // 705, 706 or 707 for a mark; 0 for a term
    bool closer = false;
    int16_t kind = TERM_LITERAL, operator_code = -1, arg_count = 0;
    std::string text;              // a literal's or a function's word
    std::string object, attribute; // an attribute reference
    bool named = false;            // the reference names an attribute
    uint32_t column = 0;
};

// Reads the tokens of a value as an expression. Well-formed arithmetic, a
// reference, a call or one word gives its nodes; other text that is no
// expression is one literal: the text of `line` from the first token to the
// last, as a value typed in the rule editor. False (with the error) for a
// reference or a raw form that is not written right, or nesting too deep.
bool kbs_read_expression(const KbsToken* begin, const KbsToken* end, std::string_view line,
                         std::vector<KbsExprItem>* items, KbsLexError* error);

// Appends the stored expression's text.
void kbs_write_expression(std::string* out, const List* expression);
