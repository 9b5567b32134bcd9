// The real kernels of the square root, the absolute value, the circular functions
// sin, cos and tan (of an operand in the angle unit, and in radians), and the steps
// of min and max: result and status of each real form. The operator classes and the
// optimized resolver's inline path both call these, so the two cannot drift apart.
//
// Each kernel writes '*pdResult' and returns 0, or kStatusResultNeedsComplex when
// the real result does not exist (the result is then 0).
#pragma once

#include "QXOperationStatus.h"

#include <cmath>

// A negative operand has no real square root; a NaN gives NaN.
inline long QXK_SquareRoot(double a, double* pdResult)
{
    if (a < 0.0) {
        *pdResult = 0.0;
        return kStatusResultNeedsComplex;
    }
    *pdResult = std::sqrt(a);
    return 0;
}

// 'a' with its sign bit cleared.
inline long QXK_AbsoluteValue(double a, double* pdResult)
{
    *pdResult = std::fabs(a);
    return 0;
}

// The circular functions of an operand in radians.
inline long QXK_SineOfRadians(double a, double* pdResult)
{
    *pdResult = std::sin(a);
    return 0;
}

inline long QXK_CosineOfRadians(double a, double* pdResult)
{
    *pdResult = std::cos(a);
    return 0;
}

inline long QXK_TangentOfRadians(double a, double* pdResult)
{
    *pdResult = std::tan(a);
    return 0;
}

// The factor that leaves an operand in radians as it is. Multiplying by it changes
// no bits that sin, cos and tan tell apart: a signalling NaN comes out quiet, and
// so do the functions' results of either NaN.
constexpr double kRadiansFactor = 1.0;

// The circular functions take their operand in the context's angle unit: it is
// multiplied by 'dToRadians', the context's current angle factor.
inline long QXK_Sine(double a, double dToRadians, double* pdResult)
{
    return QXK_SineOfRadians(a * dToRadians, pdResult);
}

inline long QXK_Cosine(double a, double dToRadians, double* pdResult)
{
    return QXK_CosineOfRadians(a * dToRadians, pdResult);
}

inline long QXK_Tangent(double a, double dToRadians, double* pdResult)
{
    return QXK_TangentOfRadians(a * dToRadians, pdResult);
}

// One step of min and max over their values in order: the later value 'b' replaces
// the value so far 'a' only when it is smaller (larger), so a NaN so far stays and a
// later NaN is passed over.
inline long QXK_Minimum(double a, double b, double* pdResult)
{
    *pdResult = b < a ? b : a;
    return 0;
}

inline long QXK_Maximum(double a, double b, double* pdResult)
{
    *pdResult = b > a ? b : a;
    return 0;
}
