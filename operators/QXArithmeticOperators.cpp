// The arithmetic operators: real forms through the shared kernels, complex forms,
// the addition's and the increments' operand checks, and constant folding.

#include "QXArithmeticOperators.h"

#include "QXArithmeticKernels.h"
#include "QXComplexKernels.h"
#include "QXNumericFunctions.h"
#include "QXOperatorID.h"

#include <cmath>

namespace {

using BinaryKernel = long (*)(double, double, double*);
using UnaryKernel = long (*)(double, double*);

using ComplexKernel = long (*)(const SQXComplex&, const SQXComplex&, SQXComplex*);

// The kernel's status, or the write's when the kernel succeeded. The real forms
// write their result also when the kernel fails.
long WriteRealForm(CQXOperator& op, long lKernelStatus, double dResult, long& pc)
{
    // The result is written before the statuses are weighed, so a failing kernel still leaves its
    // result value in the result operand; a write failure only shows when the kernel returned 0.
    long lWritten = CQXOperator::WriteReal(op.GetResultOperand(), dResult);
    // The kernel's own failure takes priority over the write's, and Advance receives whichever
    // status won, together with pc.
    return CQXOperator::Advance(lKernelStatus != 0 ? lKernelStatus : lWritten, pc);
}

template <BinaryKernel pfnKernel>
long RunRealBinary(CQXOperator& op, long& pc)
{
    double a = 0.0;
    double b = 0.0;
    // Operand 1 is read only once operand 0 has read cleanly; a failed read returns at once,
    // before the kernel runs, with no write and no Advance.
    long lStatus = CQXOperator::ReadReal(op.GetOperandByIndex(0), &a);
    if (lStatus == 0)
        lStatus = CQXOperator::ReadReal(op.GetOperandByIndex(1), &b);
    if (lStatus != 0)
        return lStatus;
    double dResult = 0.0;
    // The kernel reports its failures through its status and gives its value through 'dResult',
    // which WriteRealForm stores in either case.
    lStatus = pfnKernel(a, b, &dResult);
    return WriteRealForm(op, lStatus, dResult, pc);
}

// Operand 0 alone.
template <UnaryKernel pfnKernel>
long RunRealUnary(CQXOperator& op, long& pc)
{
    double a = 0.0;
    // As in the binary form, a failed read returns before the kernel and Advance are reached.
    long lStatus = CQXOperator::ReadReal(op.GetOperandByIndex(0), &a);
    if (lStatus != 0)
        return lStatus;
    double dResult = 0.0;
    lStatus = pfnKernel(a, &dResult);
    return WriteRealForm(op, lStatus, dResult, pc);
}

// Operand 'lIndex' as a complex number; '*pbComplex' tells whether it has the
// complex type.
long ReadComplexOperand(CQXOperator& op, long lIndex, SQXComplex* pValue, bool* pbComplex)
{
    CQXDatum* pOperand = op.GetOperandByIndex(lIndex);
    // The real part comes first; when that read fails, neither the imaginary part nor '*pbComplex'
    // is touched.
    long lStatus = CQXOperator::ReadReal(pOperand, &pValue->dReal);
    if (lStatus != 0)
        return lStatus;
    pValue->dImaginary = CQXOperator::ReadImaginary(pOperand);
    *pbComplex = pOperand->IsComplex();
    return 0;
}

bool IsComplexOperand(CQXOperator& op, long lIndex)
{
    // A missing operand counts as not complex, so callers may ask about an operand slot that may
    // be empty.
    CQXDatum* pOperand = op.GetOperandByIndex(lIndex);
    return pOperand && pOperand->IsComplex();
}

// A complex form's result from real operands: the real part, and a result that is
// already complex gets a zero imaginary part.
long WriteRealResult(CQXOperator& op, double dResult, long& pc)
{
    // WriteRealOnly keeps a result that is already complex typed, with a zero imaginary part,
    // rather than turning it real.
    return CQXOperator::Advance(CQXOperator::WriteRealOnly(op.GetResultOperand(), dResult), pc);
}

long WriteComplexResult(CQXOperator& op, const SQXComplex& tResult, long& pc)
{
    return CQXOperator::Advance(CQXOperator::WriteComplex(op.GetResultOperand(), tResult.dReal,
                                             tResult.dImaginary),
                   pc);
}

// Two real operands take the real kernel, unless it finds no real result; otherwise
// the complex kernel runs. A failure leaves the result untouched.
template <BinaryKernel pfnReal, ComplexKernel pfnComplex>
long RunComplexBinary(CQXOperator& op, long& pc)
{
    SQXComplex a{};
    SQXComplex b{};
    bool bComplexA = false;
    bool bComplexB = false;
    long lStatus = ReadComplexOperand(op, 0, &a, &bComplexA);
    if (lStatus == 0)
        lStatus = ReadComplexOperand(op, 1, &b, &bComplexB);
    if (lStatus != 0)
        return lStatus;
    // The real kernel is tried only when neither operand has the complex type; an operand that is
    // complex typed goes straight to the complex kernel.
    if (!bComplexA && !bComplexB) {
        double dResult = 0.0;
        lStatus = pfnReal(a.dReal, b.dReal, &dResult);
        if (lStatus == 0)
            return WriteRealResult(op, dResult, pc);
        // Only kStatusResultNeedsComplex falls through to the complex kernel, as when the power
        // kernel gets (-8, 0.5); any other real failure is returned as it is.
        if (lStatus != kStatusResultNeedsComplex)
            return lStatus;
    }
    SQXComplex tResult{};
    // The result is written only after the complex kernel succeeds, so a failing kernel leaves the
    // result operand untouched.
    lStatus = pfnComplex(a, b, &tResult);
    return lStatus != 0 ? lStatus : WriteComplexResult(op, tResult, pc);
}

// The complex form of an operator defined on real numbers only: the result becomes
// a real 0 and the real form runs on the real parts (its write reports a failure).
long RunOnRealParts(CQXOperator& op, long& pc)
{
    // The write's status is not looked at here; the virtual DoOperation then runs this class's
    // real form, which reads only the real parts and reports its own write.
    CQXOperator::WriteRealOnly(op.GetResultOperand(), 0.0);
    return op.DoOperation(pc);
}

// Both operands constant and real; false, nothing read, otherwise.
bool ReadConstantOperands(CQXOperator& op, double* pdA, double* pdB)
{
    const CQXDatum* pA = op.GetOperandByIndex(0);
    const CQXDatum* pB = op.GetOperandByIndex(1);
    if (!pA || !pB || !pA->IsConstant() || !pB->IsConstant())
        return false;
    // The short-circuit reads operand B only after operand A has read cleanly, so a false return
    // may come after A has been read.
    return CQXOperator::ReadReal(pA, pdA) == 0 && CQXOperator::ReadReal(pB, pdB) == 0;
}

}  // namespace

CQXAdditionOperator::CQXAdditionOperator()
{
    // Each operator class sets its own object tag when it is constructed.
    SetObjectTag("__OLOAOB__");
}

long CQXAdditionOperator::DoOperation(long& pc)
{
    return RunRealBinary<QXK_Add>(*this, pc);
}

long CQXAdditionOperator::DoComplexOperation(long& pc)
{
    return RunComplexBinary<QXK_Add, QXK_AddComplex>(*this, pc);
}

long CQXAdditionOperator::VerifyOperands()
{
    SOperandScan tScan;
    long lStatus = ScanOperands(&tScan);
    if (lStatus != 0)
        return lStatus;
    // A mismatching operand of the string class turns the addition into a concatenation, so "a" +
    // "b" joins texts; a mismatch of any other class is not a number.
    if (tScan.pMismatch) {
        if (tScan.pMismatch->GetTypeClass() != eQXTypeString)
            return kErrorNotANumber;
        m_lSubstituteID = kOpConcatenation;
        return kVerifyUseSubstitute;
    }
    // The complex flag from the scan decides whether the operator must run in complex mode.
    return tScan.bComplex ? kVerifyComplexOperand : kVerifyAccepted;
}

long CQXAdditionOperator::Optimize()
{
    double a = 0.0;
    double b = 0.0;
    if (!ReadConstantOperands(*this, &a, &b))
        return kVerifyAccepted;
    double dSum = 0.0;
    // The kernel's status is not checked; whatever sum it leaves is folded, so 2 + 3 writes 5 into
    // the result operand.
    QXK_Add(a, b, &dSum);
    long lStatus = WriteReal(m_pResultOperand, dSum);
    if (lStatus != 0)
        return lStatus;
    // The folded value already sits in the result operand when the numeric constant is asked for
    // as the substitute.
    m_lSubstituteID = kOpNumericConstant;
    return kVerifyUseSubstitute;
}

CQXSubtractionOperator::CQXSubtractionOperator()
{
    SetObjectTag("__OLOSOJ__");
}

long CQXSubtractionOperator::DoOperation(long& pc)
{
    return RunRealBinary<QXK_Subtract>(*this, pc);
}

long CQXSubtractionOperator::DoComplexOperation(long& pc)
{
    return RunComplexBinary<QXK_Subtract, QXK_SubtractComplex>(*this, pc);
}

CQXMultiplicationOperator::CQXMultiplicationOperator()
{
    SetObjectTag("__OLOMOG__");
}

long CQXMultiplicationOperator::DoOperation(long& pc)
{
    return RunRealBinary<QXK_Multiply>(*this, pc);
}

long CQXMultiplicationOperator::DoComplexOperation(long& pc)
{
    return RunComplexBinary<QXK_Multiply, QXK_MultiplyComplex>(*this, pc);
}

CQXDivisionOperator::CQXDivisionOperator()
{
    SetObjectTag("__OLODOF__");
}

long CQXDivisionOperator::DoOperation(long& pc)
{
    return RunRealBinary<QXK_Divide>(*this, pc);
}

long CQXDivisionOperator::DoComplexOperation(long& pc)
{
    return RunComplexBinary<QXK_Divide, QXK_DivideComplex>(*this, pc);
}

CQXModuloOperator::CQXModuloOperator()
{
    SetObjectTag("__OLOMOF__");
}

long CQXModuloOperator::DoOperation(long& pc)
{
    return RunRealBinary<QXK_Remainder>(*this, pc);
}

long CQXModuloOperator::DoComplexOperation(long& pc)
{
    return RunOnRealParts(*this, pc);
}

CQXFactorialOperator::CQXFactorialOperator()
{
    SetObjectTag("__OLOFOB__");
}

long CQXFactorialOperator::DoOperation(long& pc)
{
    return RunRealUnary<QXK_Factorial>(*this, pc);
}

long CQXFactorialOperator::DoComplexOperation(long& pc)
{
    return RunOnRealParts(*this, pc);
}

CQXExponentOperator::CQXExponentOperator()
{
    SetObjectTag("__OLOEOH__");
}

long CQXExponentOperator::DoOperation(long& pc)
{
    return RunRealBinary<QXK_Power>(*this, pc);
}

// A negative real base under a fractional real exponent has no real result and
// takes the complex path, as a complex base does.
long CQXExponentOperator::DoComplexOperation(long& pc)
{
    return RunComplexBinary<QXK_Power, QXK_PowerComplex>(*this, pc);
}

// Only an exponent written as an integer literal is read: a folded exponent such as
// (1+1) stays a power.
long CQXExponentOperator::Optimize()
{
    const CQXDatum* pExponent = GetOperandByIndex(1);
    double dExponent = 0.0;
    // The exponent must be a constant and an integer literal and must read as a real, or the power
    // stays as it is.
    if (!pExponent || !pExponent->IsConstant() || !pExponent->IsIntegerLiteral() ||
        ReadReal(pExponent, &dExponent) != 0)
        return kVerifyAccepted;
    if (dExponent == 0.0) {
        // x^0 folds to 1 without the base being read, so even a base that is not constant folds.
        long lStatus = WriteReal(m_pResultOperand, 1.0);  // whatever the base holds
        if (lStatus != 0)
            return lStatus;
        m_lSubstituteID = kOpNumericConstant;
    } else if (dExponent == 2.0) {
        // x^2 and x^3 hand over to the square and cube operators; every other literal exponent,
        // for example 4, stays a power.
        m_lSubstituteID = kOpSquare;
    } else if (dExponent == 3.0) {
        m_lSubstituteID = kOpCube;
    } else {
        return kVerifyAccepted;
    }
    return kVerifyUseSubstitute;
}

CQXNegationOperator::CQXNegationOperator()
{
    SetObjectTag("__OLONOB__");
}

long CQXNegationOperator::DoOperation(long& pc)
{
    return RunRealUnary<QXK_Negate>(*this, pc);
}

// The result is complex only when the operand has a non-zero imaginary part.
long CQXNegationOperator::DoComplexOperation(long& pc)
{
    SQXComplex a{};
    bool bComplex = false;
    long lStatus = ReadComplexOperand(*this, 0, &a, &bComplex);
    if (lStatus != 0)
        return lStatus;
    double dReal = 0.0;
    // The kernel's status is not checked in the complex form.
    QXK_Negate(a.dReal, &dReal);
    // Only a zero imaginary part gives a real result, and the operand's type is not looked at:
    // -(3+4i) gives -3-4i, while a complex-typed 5+0i gives a real -5.
    if (a.dImaginary == 0.0)
        return WriteRealResult(*this, dReal, pc);
    return WriteComplexResult(*this, {dReal, -a.dImaginary}, pc);
}

CQXPositiveOperator::CQXPositiveOperator()
{
    SetObjectTag("__OLOPOG__");
}

long CQXPositiveOperator::DoOperation(long& pc)
{
    double a = 0.0;
    long lStatus = ReadReal(GetOperandByIndex(0), &a);
    // A read failure returns without Advance; otherwise the value is passed through WriteRealForm
    // with a kernel status of 0.
    return lStatus != 0 ? lStatus : WriteRealForm(*this, 0, a, pc);
}

long CQXPositiveOperator::DoComplexOperation(long& pc)
{
    SQXComplex a{};
    bool bComplex = false;
    long lStatus = ReadComplexOperand(*this, 0, &a, &bComplex);
    if (lStatus != 0)
        return lStatus;
    // The operand's type decides, not its imaginary part, so a complex-typed 5+0i stays complex.
    return bComplex ? WriteComplexResult(*this, a, pc) : WriteRealResult(*this, a.dReal, pc);
}

template <int kStep, bool kPrefix>
long CQXStepOperator<kStep, kPrefix>::DoOperation(long& pc)
{
    CQXDatum* pOperand = GetOperandByIndex(0);
    double a = 0.0;
    long lStatus = ReadReal(pOperand, &a);
    if (lStatus != 0)
        return lStatus;
    double dStepped = a + kStep;
    // Prefix writes the operand before the result, and postfix writes the result before the
    // operand. For x = 5, ++x gives 6 in both places, and x++ gives the result 5 and leaves x at
    // 6; when a first write fails, the second is never made.
    if (kPrefix)
        lStatus = WriteReal(pOperand, dStepped);
    if (lStatus == 0)
        lStatus = WriteReal(m_pResultOperand, kPrefix ? dStepped : a);
    if (lStatus == 0 && !kPrefix)
        lStatus = WriteReal(pOperand, dStepped);
    return Advance(lStatus, pc);
}

template <int kStep, bool kPrefix>
long CQXStepOperator<kStep, kPrefix>::VerifyOperands()
{
    SOperandScan tScan;
    long lStatus = ScanOperands(&tScan);
    if (lStatus != 0)
        return lStatus;
    // Unlike addition, a text operand gets no substitute here; any mismatch is not a number.
    if (tScan.pMismatch)
        return kErrorNotANumber;
    // The stepped operand is written back, so a constant operand is refused already at
    // verification.
    if (GetOperandByIndex(0)->IsConstant())
        return kErrorAssignToConstant;  // a literal or a folded constant
    return tScan.bComplex ? kVerifyComplexOperand : kVerifyAccepted;
}

// The member definitions exist only in this file, so the four combinations of step and direction
// are instantiated here.
template class CQXStepOperator<1, true>;
template class CQXStepOperator<1, false>;
template class CQXStepOperator<-1, true>;
template class CQXStepOperator<-1, false>;

CQXPreIncrementOperator::CQXPreIncrementOperator()
{
    SetObjectTag("__OLOPIOC__");
}

CQXPostIncrementOperator::CQXPostIncrementOperator()
{
    SetObjectTag("__OLOPIOB__");
}

CQXPreDecrementOperator::CQXPreDecrementOperator()
{
    SetObjectTag("__OLOPDOC__");
}

CQXPostDecrementOperator::CQXPostDecrementOperator()
{
    SetObjectTag("__OLOPDOB__");
}

CQXSquareOperator::CQXSquareOperator()
{
    SetObjectTag("__OLOSOG__");
}

long CQXSquareOperator::DoOperation(long& pc)
{
    return RunRealUnary<QXK_Square>(*this, pc);
}

// Complex when either operand is, although the exponent is not read.
long CQXSquareOperator::DoComplexOperation(long& pc)
{
    SQXComplex a{};
    bool bComplex = false;
    long lStatus = ReadComplexOperand(*this, 0, &a, &bComplex);
    if (lStatus != 0)
        return lStatus;
    // The real path needs both the base and operand 1 to be real typed.
    if (!bComplex && !IsComplexOperand(*this, 1)) {
        double dResult = 0.0;
        QXK_Square(a.dReal, &dResult);
        return WriteRealResult(*this, dResult, pc);
    }
    // (a+bi)^2 = (a^2 - b^2) + 2abi: for 1+2i, the real part is 1 - 4 = -3 and the imaginary part
    // is 2 + 2 = 4, giving -3+4i.
    return WriteComplexResult(*this,
                              {a.dReal * a.dReal - a.dImaginary * a.dImaginary,
                               a.dReal * a.dImaginary + a.dImaginary * a.dReal},
                              pc);
}

CQXCubeOperator::CQXCubeOperator()
{
    SetObjectTag("__OLOCOK__");
}

long CQXCubeOperator::DoOperation(long& pc)
{
    return RunRealUnary<QXK_Cube>(*this, pc);
}

long CQXCubeOperator::DoComplexOperation(long& pc)
{
    SQXComplex a{};
    bool bComplex = false;
    long lStatus = ReadComplexOperand(*this, 0, &a, &bComplex);
    if (lStatus != 0)
        return lStatus;
    // Only operand 0 is tested here, unlike the square, which also looks at operand 1.
    if (!bComplex) {
        double dResult = 0.0;
        QXK_Cube(a.dReal, &dResult);
        return WriteRealResult(*this, dResult, pc);
    }
    // 's' holds the square of the base, and the cube is the base times 's': for 1+i, s = 2i, and
    // the result is (1*0 - 2*1) + (2*1 + 0*1)i = -2+2i.
    SQXComplex s{a.dReal * a.dReal - a.dImaginary * a.dImaginary, 2.0 * a.dReal * a.dImaginary};
    return WriteComplexResult(*this,
                              {a.dReal * s.dReal - s.dImaginary * a.dImaginary,
                               s.dImaginary * a.dReal + s.dReal * a.dImaginary},
                              pc);
}
