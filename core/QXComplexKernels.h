// The complex kernels of the four basic operations, shared by the arithmetic
// operators and the compound assignments so that both compute alike.
//
// Each kernel writes '*pResult' and returns 0 or an error ID.
#pragma once

#include "QXErrorID.h"
#include "QXNumericFunctions.h"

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
