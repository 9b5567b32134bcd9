// The complex kernels of the four basic operations and the power, shared by the
// arithmetic operators, the compound assignments and the roots so that all compute
// alike.
//
// Each kernel writes '*pResult' and returns 0 or an error ID.
#pragma once

#include "QXErrorID.h"
#include "QXNumericFunctions.h"

#include <cmath>

struct SQXComplex {
    double dReal;
    double dImaginary;
};

inline long QXK_AddComplex(const SQXComplex& a, const SQXComplex& b, SQXComplex* pResult)
{
    *pResult = {a.dReal + b.dReal, a.dImaginary + b.dImaginary};
    return 0;
}

inline long QXK_SubtractComplex(const SQXComplex& a, const SQXComplex& b, SQXComplex* pResult)
{
    *pResult = {a.dReal - b.dReal, a.dImaginary - b.dImaginary};
    return 0;
}

inline long QXK_MultiplyComplex(const SQXComplex& a, const SQXComplex& b, SQXComplex* pResult)
{
    *pResult = {a.dReal * b.dReal - a.dImaginary * b.dImaginary,
                a.dReal * b.dImaginary + a.dImaginary * b.dReal};
    return 0;
}

// Scaled by 1/|b| twice. The modulus comes from QXU_Hypotenuse: squaring a tiny
// divisor's parts would underflow to a false division by zero.
inline long QXK_DivideComplex(const SQXComplex& a, const SQXComplex& b, SQXComplex* pResult)
{
    double dModulus = QXU_Hypotenuse(b.dReal, b.dImaginary);
    if (dModulus == 0.0)
        return kErrorDivisionByZero;
    double k = 1.0 / dModulus;
    *pResult = {((a.dReal * b.dReal * k) + (a.dImaginary * b.dImaginary * k)) * k,
                ((a.dImaginary * b.dReal * k) - (a.dReal * b.dImaginary * k)) * k};
    return 0;
}

// a^b = exp(b ln a) over the principal logarithm. A real exponent leaves out the
// terms of its zero imaginary part: times the infinite logarithm of a zero base they
// are NaN.
inline long QXK_PowerComplex(const SQXComplex& a, const SQXComplex& b, SQXComplex* pResult)
{
    double dLogAbs = QXU_ComplexLogAbs(a.dReal, a.dImaginary);
    double dArg = QXU_ComplexArg(a.dReal, a.dImaginary);
    double dLogModulus = dLogAbs * b.dReal;
    double dAngle = dArg * b.dReal;
    if (b.dImaginary != 0.0) {
        dLogModulus -= dArg * b.dImaginary;
        dAngle += dLogAbs * b.dImaginary;
    }
    double dModulus = std::exp(dLogModulus);
    *pResult = {dModulus * std::cos(dAngle), dModulus * std::sin(dAngle)};
    return 0;
}
