// The relational kernels over numbers: the six comparisons of two real numbers,
// equality of complex numbers part by part, and the signed modulus by which complex
// numbers are ordered. The comparisons are those of IEEE arithmetic: a NaN is
// neither less, greater nor equal, so only "not equal" holds for it. The operator
// classes and the optimized resolver's inline path both call these.
#pragma once

#include <cmath>

inline bool QXK_IsEqual(double a, double b)
{
    return a == b;
}

inline bool QXK_IsNotEqual(double a, double b)
{
    return a != b;
}

inline bool QXK_IsLess(double a, double b)
{
    return a < b;
}

inline bool QXK_IsGreater(double a, double b)
{
    return a > b;
}

inline bool QXK_IsLessOrEqual(double a, double b)
{
    return a <= b;
}

inline bool QXK_IsGreaterOrEqual(double a, double b)
{
    return a >= b;
}

// Both parts equal; a real number has the imaginary part 0.
inline bool QXK_IsEqualComplex(double dRealA, double dImaginaryA, double dRealB, double dImaginaryB)
{
    return dRealA == dRealB && dImaginaryA == dImaginaryB;
}

// The key complex numbers are ordered by: the modulus, negated when the real part
// is negative.
inline double QXK_SignedModulus(double dReal, double dImaginary)
{
    double dModulus = std::hypot(dReal, dImaginary);
    return dReal < 0.0 ? -dModulus : dModulus;
}
