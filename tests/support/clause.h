// A clause on an attribute whose value is parsed from text, as the rule
// editor builds one, for fixtures that make rules through the model.
#pragma once

#include "expr/parser.h"
#include "model/list.h"
#include "model/records.h"

inline Clause clause_on(Attribute* attribute, uint16_t relation, const char* value,
                        double certainty, uint16_t connective = CONNECTIVE_AND) {
    Clause c{};
    c.connective = connective;
    c.relation = relation;
    c.attribute = attribute;
    c.value_word = nullptr;
    c.value_expression = list_create();
    parse_expression(c.value_expression, value);
    c.certainty = certainty;
    return c;
}
