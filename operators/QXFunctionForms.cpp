// The operand reads, result writes and angle factors shared by the function
// families.

#include "QXFunctionForms.h"

#include "QXExecutor.h"
#include "QXOperandChecks.h"

// Fills 'pOperand' with the operand's real and imaginary parts and whether it is complex; a failed
// real read returns its status and leaves the imaginary part and flag unwritten.
long ReadFunctionOperand(const CQXOperator& op, long lIndex, SQXFunctionOperand* pOperand)
{
    CQXDatum* pValue = op.GetOperandByIndex(lIndex);
    long lStatus = CQXOperator::ReadReal(pValue, &pOperand->z.dReal);
    if (lStatus != 0)
        return lStatus;
    pOperand->z.dImaginary = CQXOperator::ReadImaginary(pValue);
    pOperand->bComplex = pValue->IsComplex();
    return 0;
}

long ReadTwoRealOperands(const CQXOperator& op, double* pdFirst, double* pdSecond)
{
    long lStatus = CQXOperator::ReadReal(op.GetOperandByIndex(0), pdFirst);
    // The second operand is read only when the first read succeeded.
    return lStatus != 0 ? lStatus : CQXOperator::ReadReal(op.GetOperandByIndex(1), pdSecond);
}

long FinishForm(const CQXOperator& op, long lFormStatus, const SQXFunctionResult& tResult, long& pc)
{
    CQXDatum* pResult = op.GetResultOperand();
    const SQXComplex& v = tResult.tValue;
    // The result is written even when the form failed; the form's own status then wins over the
    // write's.
    long lStatus = tResult.bComplex ? CQXOperator::WriteComplex(pResult, v.dReal, v.dImaginary)
                                    : CQXOperator::WriteRealOnly(pResult, v.dReal);
    return CQXOperator::Advance(lFormStatus != 0 ? lFormStatus : lStatus, pc);
}

double AngleToRadiansOf(const CQXOperator& op)
{
    const CQXExecutor* pContext = ContextOf(op);
    // Without a context the factor is 1.0, so angles pass through as radians.
    return pContext ? pContext->GetAngleToRadiansFactor() : 1.0;
}

double RadiansToAngleOf(const CQXOperator& op)
{
    const CQXExecutor* pContext = ContextOf(op);
    return pContext ? pContext->GetRadiansToAngleFactor() : 1.0;
}
