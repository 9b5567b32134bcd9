// The bitwise operators: real and complex forms through the shared kernels.

#include "QXBitwiseOperators.h"

#include "QXOperandChecks.h"

namespace {

// In complex form a complex result gets the imaginary part 0.
long WriteResult(CQXOperator& op, bool bComplexForm, double dResult, long& pc)
{
    // WriteReal and WriteRealOnly are the only difference between the real and complex forms of
    // every operator in this file; the write's status goes to Advance together with pc.
    CQXDatum* pResult = op.GetResultOperand();
    return CQXOperator::Advance(bComplexForm ? CQXOperator::WriteRealOnly(pResult, dResult)
                                             : CQXOperator::WriteReal(pResult, dResult),
                                pc);
}

// The kernel's result of the real parts of the operands.
template <BitwiseBinaryKernel pfnKernel>
long RunBinary(CQXOperator& op, bool bComplexForm, long& pc)
{
    // A failed read of either operand returns its status at once, so no result is written and
    // Advance is never reached.
    double a = 0.0;
    double b = 0.0;
    long lStatus = ReadRealOperands(op, &a, &b);
    if (lStatus != 0)
        return lStatus;
    double dResult = 0.0;
    // The kernel's returned status is not checked. Only the value it leaves in dResult, which
    // starts at 0.0, is written.
    pfnKernel(a, b, &dResult);
    return WriteResult(op, bComplexForm, dResult, pc);
}

long RunComplement(CQXOperator& op, bool bComplexForm, long& pc)
{
    double a = 0.0;
    // The complement has one operand, so it reads operand 0 by itself instead of using the pair
    // reader.
    long lStatus = CQXOperator::ReadReal(op.GetOperandByIndex(0), &a);
    if (lStatus != 0)
        return lStatus;
    double dResult = 0.0;
    QXK_OnesComplement(a, &dResult);
    return WriteResult(op, bComplexForm, dResult, pc);
}

}  // namespace

template <BitwiseBinaryKernel pfnKernel>
long CQXBinaryBitwiseOperator<pfnKernel>::DoOperation(long& pc)
{
    return RunBinary<pfnKernel>(*this, false, pc);
}

// For example, 5 & 3 in complex form writes 1 with the imaginary part 0, while the real form
// writes plain 1.
template <BitwiseBinaryKernel pfnKernel>
long CQXBinaryBitwiseOperator<pfnKernel>::DoComplexOperation(long& pc)
{
    return RunBinary<pfnKernel>(*this, true, pc);
}

// These match the extern declarations in the header one for one, so a new kernel needs a line in
// both places.
template class CQXBinaryBitwiseOperator<QXK_BitwiseAnd>;
template class CQXBinaryBitwiseOperator<QXK_BitwiseOr>;
template class CQXBinaryBitwiseOperator<QXK_BitwiseExclusiveOr>;
template class CQXBinaryBitwiseOperator<QXK_BitwiseImplication>;
template class CQXBinaryBitwiseOperator<QXK_BitwiseEquivalence>;

// Each constructor only sets the object tag; all behaviour comes from the template base.
CQXBitwiseAndOperator::CQXBitwiseAndOperator()
{
    SetObjectTag("__OLOBAO__");
}

CQXBitwiseOrOperator::CQXBitwiseOrOperator()
{
    SetObjectTag("__OLOBOO__");
}

CQXBitwiseExOrOperator::CQXBitwiseExOrOperator()
{
    SetObjectTag("__OLOBEOO__");
}

CQXBitwiseImplicationOperator::CQXBitwiseImplicationOperator()
{
    SetObjectTag("__OLOBIO__");
}

CQXBitwiseEquivalenceOperator::CQXBitwiseEquivalenceOperator()
{
    SetObjectTag("__OLOBEO__");
}

CQXOnesComplementOperator::CQXOnesComplementOperator()
{
    SetObjectTag("__OLOOCO__");
}

long CQXOnesComplementOperator::DoOperation(long& pc)
{
    return RunComplement(*this, false, pc);
}

long CQXOnesComplementOperator::DoComplexOperation(long& pc)
{
    return RunComplement(*this, true, pc);
}
