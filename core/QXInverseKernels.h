// The inverse circular functions of a complex number, in radians, which the circular
// operators and the inverse hyperbolic operators built on them share, and the
// inverse hyperbolic cosine that their imaginary parts and the real asinh take.
//
// The complex algorithms split their range so that no square overflows and no
// difference cancels near the branch points; the real rules give the values of a
// real operand on and off the branch cuts.
#pragma once

#include "QXComplexKernels.h"

// Beyond this A, acosh(A) is taken as ln(A + sqrt(A^2 - 1)); up to it from A - 1.
constexpr double kArcHyperCosineCrossover = 1.5;

// acosh('dA') for 1 <= 'dA' <= kArcHyperCosineCrossover, from 'dAMinusOne', its
// distance to 1 formed without cancellation by the caller.
double QXK_ArcHyperCosineNearOne(double dA, double dAMinusOne);
// acosh('dA') above kArcHyperCosineCrossover; ln(2 dA) where dA^2 would overflow.
double QXK_ArcHyperCosineFar(double dA);

// The complex arcsine, arccosine and arctangent of 'z' (an imaginary part other
// than 0 is what they are for; 0 works too).
SQXComplex QXK_ArcSineComplex(const SQXComplex& z);
SQXComplex QXK_ArcCosineComplex(const SQXComplex& z);
SQXComplex QXK_ArcTangentComplex(const SQXComplex& z);

// The arcsine and arccosine of the real 'x': the real value within -1..1, beyond
// it the value approached from below the cut for x > 1 (and for NaN) and from
// above it for x < -1.
SQXComplex QXK_ArcSineOfReal(double x);
SQXComplex QXK_ArcCosineOfReal(double x);
