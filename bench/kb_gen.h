// Large knowledge bases for the benchmarks, made through the model's
// operations: at scale 1, 10,000 rules of three premises and two
// conclusions over 2,000 objects in a three-level hierarchy, 10,000
// attributes and 20,000 words; every figure times the scale (words stop at
// 65,000, since a word number has 16 bits).
#pragma once

#include <cstddef>

struct KbGenFigures {
    size_t words, objects, attributes, rules, goals;
};

// Builds the knowledge base into the (fresh) current one.
bool kb_generate(int scale, KbGenFigures* figures);
