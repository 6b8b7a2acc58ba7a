/*
 * Compares a known value with an asked one, answering true, false or unknown. A number with a
 * relation is treated as a limit plus flags for the sides it covers, so ranges and single points
 * go through the same tests. test_relation settles plain "is" by word and relation, and only for
 * the other relations turns both values into bounds. A null value gives unknown instead of false,
 * as does a non-numeric one where a number is needed.
 */
#include "engine/relation.h"

#include <cmath>

#include "model/options.h"
#include "model/words.h"

// ">= 5" becomes limit 5 with above and at set; "is 5" sets at alone. "Is not" falls to the
// default and sets no flag, unlike REL_NE, which sets both sides. A value without a word gets
// limit 0.
ValueBound value_bound(const Value* value) {
    ValueBound b{0, false, false, false};
    if (!value) return b;
    b.limit = value->word ? value->word->numeric_value : 0;
    switch (value->relation) {
    case REL_GT:
        b.above = true;
        break;
    case REL_LT:
        b.below = true;
        break;
    case REL_GE:
        b.above = b.at = true;
        break;
    case REL_LE:
        b.below = b.at = true;
        break;
    case REL_NE:
        b.above = b.below = true;
        break;
    case REL_EQ:
    case REL_IS:
        b.at = true;
        break;
    default:
        break;
    }
    return b;
}

namespace {

// REL_IS and REL_EQ count as one relation here, and so do REL_IS_NOT and REL_NE.
bool agree(uint16_t a, uint16_t b) {
    auto is_eq = [](uint16_t r) { return r == REL_IS || r == REL_EQ; };
    auto is_ne = [](uint16_t r) { return r == REL_IS_NOT || r == REL_NE; };
    return a == b || (is_eq(a) && is_eq(b)) || (is_ne(a) && is_ne(b));
}

bool numeric(const Value* v) {
    return v && v->word && v->word->is_number;
}

int truth(bool b) {
    return b ? TRUTH_TRUE : TRUTH_FALSE;
}

int compare_points(double k, int relation, double b) {
    switch (relation) {
    case REL_EQ:
        return truth(k == b);
    case REL_GT:
        return truth(k > b);
    case REL_LT:
        return truth(k < b);
    case REL_GE:
        return truth(k >= b);
    case REL_LE:
        return truth(k <= b);
    default:
        return TRUTH_UNKNOWN;
    }
}

} // namespace

int test_relation(const Value* known, int relation, const Value* candidate) {
    if (!known || !candidate) return TRUTH_UNKNOWN;
    // No ranges are compared for "is": a known "7" does not satisfy a candidate "> 5", because the
    // relations differ.
    if (relation == REL_IS)
        return truth(words_match(known->word, candidate->word) &&
                     agree(known->relation, candidate->relation));
    if (!numeric(known) || !numeric(candidate)) return TRUTH_UNKNOWN;
    ValueBound K = value_bound(known), B = value_bound(candidate);
    const double k = K.limit, b = B.limit;
    const bool order =
        relation == REL_GT || relation == REL_LT || relation == REL_GE || relation == REL_LE;
    // A value with no bound at all ("is not 5") says nothing about order.
    if (order && ((!K.above && !K.below && !K.at) || (!B.above && !B.below && !B.at)))
        return TRUTH_UNKNOWN;
    if (K.at && !K.above && !K.below && B.at && !B.above && !B.below)
        return compare_points(k, relation, b);
    // A known "> 3" asked about 5 could lie on either side of it, so no answer is possible.
    if ((K.above && k < b) || (K.below && k > b)) return TRUTH_UNKNOWN;
    // Both values include the same limit. A known "<= 5" against 5 makes L true: ">" is false and
    // "<=" true, but "<" and ">=" stay unknown, since the value may be 5 itself or less.
    if (K.at && B.at && k == b) {
        // "At or below" the asked number: the known range reaches below it,
        // or the known point meets a candidate range that reaches above.
        const bool known_point = !K.above && !K.below;
        const bool L = K.below || (known_point && B.above);
        switch (relation) {
        case REL_EQ:
            return TRUTH_UNKNOWN;
        case REL_GT:
            return L ? TRUTH_FALSE : TRUTH_UNKNOWN;
        case REL_LT:
            return L ? TRUTH_UNKNOWN : TRUTH_FALSE;
        case REL_GE:
            return L ? TRUTH_UNKNOWN : TRUTH_TRUE;
        case REL_LE:
            return L ? TRUTH_TRUE : TRUTH_UNKNOWN;
        default:
            return TRUTH_UNKNOWN;
        }
    }
    switch (relation) {
    case REL_EQ:
        return TRUTH_FALSE;
    case REL_GT:
    case REL_GE:
        // With equal limits the open side decides: a known "> 5" against 5 is greater although
        // both limits are 5.
        return truth(k > b || (k == b && (K.above || B.below)));
    case REL_LT:
    case REL_LE:
        return truth(k < b || (k == b && (K.below || B.above)));
    default:
        return TRUTH_UNKNOWN;
    }
}

int test_between(const Value* known, int relation, const Value* low, const Value* high) {
    if (!numeric(known) || !numeric(low) || !numeric(high)) return TRUTH_UNKNOWN;
    const bool point = known->relation == REL_IS || known->relation == REL_EQ;
    if (!point || (relation != REL_IS && relation != REL_EQ)) return TRUTH_UNKNOWN;
    double lo = low->word->numeric_value, hi = high->word->numeric_value;
    // The limits may come in either order, so between 10 and 5 means the same as between 5 and 10.
    // Both ends count as inside.
    if (lo > hi) std::swap(lo, hi);
    const double k = known->word->numeric_value;
    return truth(lo <= k && k <= hi);
}

bool reaches_level(double level, double certainty) {
    // The tolerance lets a certainty that rounding left just under the level still reach it, such
    // as 1.0 - 0.9 against 0.1.
    return certainty > level || std::fabs(certainty - level) <= options.certainty_tolerance;
}
