// Relation tests between a known value of an attribute and a value a clause
// asks for, with known values that are ranges ("> 5") as well as points.
#pragma once

#include "model/records.h"

// TruthValues codes.
enum Truth : int { TRUTH_TRUE = 0, TRUTH_FALSE = 1, TRUTH_UNKNOWN = 2 };

// A value read as a set of numbers around its word's number.
struct ValueBound {
    double limit;
    bool above; // ">", ">=", "<>"
    bool below; // "<", "<=", "<>"
    bool at;    // "=", ">=", "<=", "is"
};

ValueBound value_bound(const Value* value);

// Does "attribute relation candidate" hold when the attribute is known to
// have the value `known`? The relation is one of =, >, <, >=, <=, is ("is
// not" and "<>" are tested as "is" and "=" and negated by the caller).
int test_relation(const Value* known, int relation, const Value* candidate);
// Between low and high (in either order): only a known point tested with
// "is" or "=" gives an answer.
int test_between(const Value* known, int relation, const Value* low, const Value* high);
// certainty > level, or within the option certainty_tolerance of it.
bool reaches_level(double level, double certainty);
