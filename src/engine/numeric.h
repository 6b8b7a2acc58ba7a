// The numeric side of evaluation: the math functions of the MathFunctions
// table, a pseudo-random generator of our own (so "rand" gives the same
// numbers whatever the C library), and the text a computed number becomes.
#pragma once

#include <cstdint>
#include <string>

// MathFunctions codes.
enum MathCode : int {
    MATH_ABS = 0,
    MATH_ACOS,
    MATH_ASIN,
    MATH_ATAN,
    MATH_CEIL,
    MATH_COS,
    MATH_COSH,
    MATH_EXP,
    MATH_FLOOR,
    MATH_LOG,
    MATH_LOG10,
    MATH_RAND,
    MATH_SIN,
    MATH_SINH,
    MATH_SQRT,
    MATH_SRAND,
    MATH_TAN,
    MATH_TANH,
};
constexpr int MATH_FUNCTION_COUNT = 18;

constexpr int RAND_LIMIT = 32767;

// Seeds the generator with the low 16 bits of seed.
void random_seed(uint32_t seed);
// The next pseudo-random integer, 0 to 32767.
int random_next();

// A one-argument math function (not rand or srand) of x. False when the
// result is not a finite number (a domain error or an overflow), which the
// caller treats as the unknown value.
bool math_apply(int code, double x, double* result);

// The text of a computed number: printed with 18 significant digits and an
// upper-case exponent ("%-42.18lG" without its trailing blanks), so 0.5 +
// 0.25 is "0.75". False for a number that is not finite.
bool number_text(double x, std::string* text);
