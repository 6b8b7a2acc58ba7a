// Large knowledge bases for the benchmarks, made through the model's
// operations: at scale 1, 10,000 rules of three premises and two
// conclusions over 2,000 objects in a three-level hierarchy, 10,000
// attributes and 20,000 words; every figure times the scale (words stop at
// 65,000, since a word number has 16 bits).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "model/records.h"

struct KbGenFigures {
    size_t words, objects, attributes, rules, goals;
};

// Builds the knowledge base into the (fresh) current one.
bool kb_generate(int scale, KbGenFigures* figures);

// A new attribute of the object, named so.
Attribute* kb_gen_attribute(Object* object, const std::string& name);
// Adds a clause of the relation and the value's expression, certainty 0.8,
// to the rule's list `which`.
void kb_gen_clause(Rule* rule, int which, Attribute* attribute, uint16_t relation,
                   const std::string& value);
