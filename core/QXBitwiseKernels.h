// The bitwise kernels: and, inclusive or, exclusive or, implication, equivalence and
// ones' complement over the operands truncated to signed 64-bit integers (a NaN, an
// infinity or a value outside the int64 range counts as the least int64). The
// operator classes and the optimized resolver's inline path both call these.
//
// Each kernel writes '*pdResult' and returns 0: no bitwise operation fails.
#pragma once

#include "QXArithmeticKernels.h"

#include <cstdint>

inline long QXK_BitwiseAnd(double a, double b, double* pdResult)
{
    *pdResult = static_cast<double>(QXK_TruncateToInt64(a) & QXK_TruncateToInt64(b));
    return 0;
}

inline long QXK_BitwiseOr(double a, double b, double* pdResult)
{
    *pdResult = static_cast<double>(QXK_TruncateToInt64(a) | QXK_TruncateToInt64(b));
    return 0;
}

inline long QXK_BitwiseExclusiveOr(double a, double b, double* pdResult)
{
    *pdResult = static_cast<double>(QXK_TruncateToInt64(a) ^ QXK_TruncateToInt64(b));
    return 0;
}

// (NOT a) OR b
inline long QXK_BitwiseImplication(double a, double b, double* pdResult)
{
    *pdResult = static_cast<double>(~QXK_TruncateToInt64(a) | QXK_TruncateToInt64(b));
    return 0;
}

// NOT (a XOR b)
inline long QXK_BitwiseEquivalence(double a, double b, double* pdResult)
{
    *pdResult = static_cast<double>(~(QXK_TruncateToInt64(a) ^ QXK_TruncateToInt64(b)));
    return 0;
}

inline long QXK_OnesComplement(double a, double* pdResult)
{
    *pdResult = static_cast<double>(~QXK_TruncateToInt64(a));
    return 0;
}
