/*
 * Computes the one-argument math functions, a pseudo-random sequence and the text of a number.
 * math_apply and number_text write their output only on success, so a caller's variable keeps its
 * old value on failure. The generator's state is shared by the whole program, so each number
 * depends on all earlier calls.
 */
#include "engine/numeric.h"

#include <cmath>
#include <cstdio>

namespace {

// The classic linear congruential generator; its state is 32 bits, its seed
// 16 bits and its output 15 bits, as programs of the DOS era knew it.
uint32_t random_state = 1;

} // namespace

void random_seed(uint32_t seed) {
    random_state = seed & 0xFFFFu;
}

int random_next() {
    // Unsigned arithmetic wraps at 32 bits, which the sequence relies on. From state 1 the new
    // state is 1103527590, and its upper half gives 16838.
    random_state = random_state * 1103515245u + 12345u;
    return int((random_state >> 16) & 0x7FFFu);
}

bool math_apply(int code, double x, double* result) {
    double r;
    switch (code) {
    case MATH_ABS:
        r = std::fabs(x);
        break;
    case MATH_ACOS:
        r = std::acos(x);
        break;
    case MATH_ASIN:
        r = std::asin(x);
        break;
    case MATH_ATAN:
        r = std::atan(x);
        break;
    case MATH_CEIL:
        r = std::ceil(x);
        break;
    case MATH_COS:
        r = std::cos(x);
        break;
    case MATH_COSH:
        r = std::cosh(x);
        break;
    case MATH_EXP:
        r = std::exp(x);
        break;
    case MATH_FLOOR:
        r = std::floor(x);
        break;
    case MATH_LOG:
        r = std::log(x);
        break;
    case MATH_LOG10:
        r = std::log10(x);
        break;
    case MATH_SIN:
        r = std::sin(x);
        break;
    case MATH_SINH:
        r = std::sinh(x);
        break;
    case MATH_SQRT:
        r = std::sqrt(x);
        break;
    case MATH_TAN:
        r = std::tan(x);
        break;
    case MATH_TANH:
        r = std::tanh(x);
        break;
    // MATH_RAND and MATH_SRAND end here too.
    default:
        return false;
    }
    // The square root of -1 gives NaN and the logarithm of 0 gives minus infinity; both stop here.
    if (!std::isfinite(r)) return false;
    *result = r;
    return true;
}

bool number_text(double x, std::string* text) {
    if (!std::isfinite(x)) return false;
    if (x == 0) x = 0; // no "-0"
    char buffer[64];
    int n = std::snprintf(buffer, sizeof buffer, "%.18G", x);
    if (n <= 0 || size_t(n) >= sizeof buffer) return false;
    text->assign(buffer, size_t(n));
    return true;
}
