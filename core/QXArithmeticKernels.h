// The real arithmetic kernels: result and status of each arithmetic operator's real
// form. The operator classes and the optimized resolver's inline path both call
// these, so the two cannot drift apart.
//
// Each kernel writes '*pdResult' and returns 0, an error ID, or
// kStatusResultNeedsComplex when the real result does not exist; on a failure the
// result is 0.
#pragma once

#include "QXErrorID.h"
#include "QXOperationStatus.h"

#include <cmath>
#include <cstdint>
#include <limits>

// The greatest n whose factorial a double holds.
constexpr std::int64_t kMaxFactorialArgument = 170;

// 'dValue' truncated toward zero. The cast of a NaN, an infinity or a value outside
// the int64 range is undefined in C++; those give the most negative int64.
inline std::int64_t QXK_TruncateToInt64(double dValue)
{
    constexpr double kTwoTo63 = 9223372036854775808.0;
    if (dValue >= -kTwoTo63 && dValue < kTwoTo63)
        return static_cast<std::int64_t>(dValue);
    return std::numeric_limits<std::int64_t>::min();
}

inline long QXK_Add(double a, double b, double* pdResult)
{
    *pdResult = a + b;
    return 0;
}

inline long QXK_Subtract(double a, double b, double* pdResult)
{
    *pdResult = a - b;
    return 0;
}

inline long QXK_Multiply(double a, double b, double* pdResult)
{
    *pdResult = a * b;
    return 0;
}

// A divisor of either zero fails.
inline long QXK_Divide(double a, double b, double* pdResult)
{
    if (b == 0.0) {
        *pdResult = 0.0;
        return kErrorDivisionByZero;
    }
    *pdResult = a / b;
    return 0;
}

// The integer remainder of both operands truncated toward zero, with the sign of the
// dividend; a divisor that truncates to 0 fails as division does.
inline long QXK_Remainder(double a, double b, double* pdResult)
{
    std::int64_t nDividend = QXK_TruncateToInt64(a);
    std::int64_t nDivisor = QXK_TruncateToInt64(b);
    if (nDivisor == 0) {
        *pdResult = 0.0;
        return kErrorDivisionByZero;
    }
    if (nDivisor == -1) {
        *pdResult = 0.0;  // -2^63 % -1 overflows in C++; every remainder by -1 is 0
        return 0;
    }
    *pdResult = static_cast<double>(nDividend % nDivisor);
    return 0;
}

// n! of 'a' truncated toward zero, multiplied from n down in double arithmetic.
inline long QXK_Factorial(double a, double* pdResult)
{
    std::int64_t n = QXK_TruncateToInt64(a);
    *pdResult = 0.0;
    if (n > kMaxFactorialArgument)
        return kErrorOverflow;
    if (n < 0)
        return kErrorResultNotDefined;  // also NaN and infinities, see QXK_TruncateToInt64
    double dProduct = n < 2 ? 1.0 : static_cast<double>(n);
    for (std::int64_t k = n - 1; k > 1; --k)
        dProduct *= static_cast<double>(k);
    *pdResult = dProduct;
    return 0;
}

// a^1, which is 'a': pow gives every number back exactly, but not the sign of a
// NaN, which is pow's own.
inline long QXK_FirstPower(double a, double* pdResult)
{
    if (a == a) {
        *pdResult = a;
        return 0;
    }
    volatile double dOne = 1.0;  // a known 1 would let the compiler fold pow(a, 1) into a
    *pdResult = std::pow(a, dOne);
    return 0;
}

// pow, except that a negative base under an exponent with a fraction part has no
// real result. An infinite or NaN exponent has no fraction part here (its f is NaN).
inline long QXK_Power(double a, double b, double* pdResult)
{
    if (b == 1.0)
        return QXK_FirstPower(a, pdResult);
    if (a < 0.0) {
        double dMagnitude = std::fabs(b);
        if (dMagnitude - std::floor(dMagnitude) > 0.0) {
            *pdResult = 0.0;
            return kStatusResultNeedsComplex;
        }
    }
    *pdResult = std::pow(a, b);
    return 0;
}

// -a, but either zero gives +0.0.
inline long QXK_Negate(double a, double* pdResult)
{
    *pdResult = a == 0.0 ? 0.0 : -a;
    return 0;
}

inline long QXK_Square(double a, double* pdResult)
{
    *pdResult = a * a;
    return 0;
}

inline long QXK_Cube(double a, double* pdResult)
{
    *pdResult = a * (a * a);
    return 0;
}
