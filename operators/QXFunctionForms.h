// The plumbing of the function families (mathematical, circular, hyperbolic,
// statistics): reading an operand as a complex number, writing a real or a complex
// result, and the context's angle factors.
#pragma once

#include "QXComplexKernels.h"
#include "QXOperator.h"

// An operand as the complex forms read it: both parts, and whether it has the
// complex type (a real operand has imaginary part 0).
struct SQXFunctionOperand {
    SQXComplex z;
    bool bComplex;
};

// What a complex form computed: a complex value, written with promotion, or a real
// one, which leaves a real result real and gives a complex result imaginary part 0.
struct SQXFunctionResult {
    SQXComplex tValue;
    bool bComplex;
};

inline SQXFunctionResult RealResult(double dValue)
{
    return {{dValue, 0.0}, false};
}

inline SQXFunctionResult ComplexResult(const SQXComplex& tValue)
{
    return {tValue, true};
}

// Operand 'lIndex' of 'op'; its status is that of CQXOperator::ReadReal.
long ReadFunctionOperand(const CQXOperator& op, long lIndex, SQXFunctionOperand* pOperand);

// The real parts of operands 0 and 1; the status of the first read that fails.
long ReadTwoRealOperands(const CQXOperator& op, double* pdFirst, double* pdSecond);

// A form's end: the result is written also when the form failed (it holds the value
// the form gives for a failure); then the form's status, or the write's, and the
// program counter past the operator on success.
long FinishForm(const CQXOperator& op, long lFormStatus, const SQXFunctionResult& tResult, long& pc);

// The real form of a one-operand function: 'fnForm'(double x, double* pdResult)
// returns the form's status.
template <typename TForm>
long RunRealForm(const CQXOperator& op, TForm fnForm, long& pc)
{
    double x = 0.0;
    long lStatus = CQXOperator::ReadReal(op.GetOperandByIndex(0), &x);
    if (lStatus != 0)
        return lStatus;
    double dResult = 0.0;
    lStatus = fnForm(x, &dResult);
    return FinishForm(op, lStatus, RealResult(dResult), pc);
}

// The complex form of a one-operand function: 'fnForm'(const SQXFunctionOperand&,
// SQXFunctionResult*) returns the form's status.
template <typename TForm>
long RunComplexForm(const CQXOperator& op, TForm fnForm, long& pc)
{
    SQXFunctionOperand tOperand{};
    long lStatus = ReadFunctionOperand(op, 0, &tOperand);
    if (lStatus != 0)
        return lStatus;
    SQXFunctionResult tResult = RealResult(0.0);
    lStatus = fnForm(tOperand, &tResult);
    return FinishForm(op, lStatus, tResult, pc);
}

// 1/'dDenominator'; a zero denominator is a pole, whose value is infinite (result 0).
inline long ReciprocalOrPole(double dDenominator, double* pdResult)
{
    if (dDenominator == 0.0) {
        *pdResult = 0.0;
        return kErrorResultIsInfinite;
    }
    *pdResult = 1.0 / dDenominator;
    return 0;
}

// The complex form f(z) of a function whose 'pfnOf' gives f of a real number, with
// imaginary part 0, when the imaginary part is 0: a real operand keeps that 0.
template <SQXComplex (*pfnOf)(const SQXComplex&)>
long ComplexFunctionOf(const SQXFunctionOperand& tOperand, SQXFunctionResult* pResult)
{
    SQXComplex tValue = pfnOf(tOperand.z);
    if (!tOperand.bComplex)
        tValue.dImaginary = 0.0;
    *pResult = ComplexResult(tValue);
    return 0;
}

// Its reciprocal 1/f(z); a zero f(z) is a pole.
template <SQXComplex (*pfnOf)(const SQXComplex&)>
long ComplexReciprocalOf(const SQXFunctionOperand& tOperand, SQXFunctionResult* pResult)
{
    ComplexFunctionOf<pfnOf>(tOperand, pResult);
    SQXComplex w = pResult->tValue;
    if (w.dReal == 0.0 && w.dImaginary == 0.0) {
        *pResult = ComplexResult({0.0, 0.0});
        return kErrorResultIsInfinite;
    }
    QXU_ComplexReciprocal(&w.dReal, &w.dImaginary);
    *pResult = ComplexResult(w);
    return 0;
}

// The factors of the context's angle unit, read each time an operator runs; 1 (the
// operand in radians) for an operator outside a context.
double AngleToRadiansOf(const CQXOperator& op);
double RadiansToAngleOf(const CQXOperator& op);
