// The logical operators: their runs over the boolean bytes of their operands through
// the shared kernels.

#include "QXLogicalOperators.h"

#include "QXOperandChecks.h"

// Both operands are read before the kernel runs, and a failing read skips the later steps; Advance
// receives the status of the first step that fails, or 0.
template <BooleanKernel pfnKernel>
long CQXBinaryLogicalOperator<pfnKernel>::DoOperation(long& pc)
{
    unsigned char a = 0;
    unsigned char b = 0;
    long lStatus = ReadBooleanByte(GetOperandByIndex(0), &a);
    if (lStatus == 0)
        lStatus = ReadBooleanByte(GetOperandByIndex(1), &b);
    if (lStatus == 0)
        lStatus = WriteBoolean(m_pResultOperand, pfnKernel(a, b));
    return Advance(lStatus, pc);
}

// The three kernels built here; the header declares them extern, so a new logical kernel needs a
// line here too.
template class CQXBinaryLogicalOperator<QXK_And>;
template class CQXBinaryLogicalOperator<QXK_Or>;
template class CQXBinaryLogicalOperator<QXK_ExclusiveOr>;

CQXAndOperator::CQXAndOperator()
{
    SetObjectTag("__OLOAOC__");
}

CQXOrOperator::CQXOrOperator()
{
    SetObjectTag("__OLOOOC__");
}

CQXExOrOperator::CQXExOrOperator()
{
    SetObjectTag("__OLOEOO__");
}

CQXNotOperator::CQXNotOperator()
{
    SetObjectTag("__OLONOD__");
}

// The same sequence as the binary form with one read: a bad operand byte stops before any result
// is written.
long CQXNotOperator::DoOperation(long& pc)
{
    unsigned char a = 0;
    long lStatus = ReadBooleanByte(GetOperandByIndex(0), &a);
    if (lStatus == 0)
        lStatus = WriteBoolean(m_pResultOperand, QXK_Not(a));
    return Advance(lStatus, pc);
}
