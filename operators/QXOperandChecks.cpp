// The operand checks, boolean bytes, operator surroundings and declarations of
// new names that several operator families share.

#include "QXOperandChecks.h"

#include "QXErrorID.h"
#include "QXExecutor.h"
#include "QXExpression.h"
#include "QXOperator.h"

long CheckOperandCount(CQXOperator& op)
{
    long lCapacity = op.GetOperandCapacity();
    if (lCapacity < op.GetOperandsNeeded())
        return kErrorTooFewOperands;
    if (lCapacity > op.GetOperandsMaximum())
        return kErrorTooManyOperands;
    if (op.GetOperandCount() < lCapacity)
        return kErrorTooFewOperands;  // a slot at the front was never filled
    return 0;
}

long CheckOperandSlots(CQXOperator& op)
{
    long lStatus = CheckOperandCount(op);
    for (long i = 0; lStatus == 0 && i < op.GetOperandCapacity(); ++i)
        if (!op.GetOperandByIndex(i))
            lStatus = kErrorTooFewOperands;
    return lStatus;
}

long ReadRealOperands(const CQXOperator& op, double* pdA, double* pdB)
{
    long lStatus = CQXOperator::ReadReal(op.GetOperandByIndex(0), pdA);
    return lStatus != 0 ? lStatus : CQXOperator::ReadReal(op.GetOperandByIndex(1), pdB);
}

long ReadBooleanByte(CQXDatum* pValue, unsigned char* pucByte)
{
    const void* pByte = pValue && pValue->GetDataType() == eQXTypeBoolean ? pValue->GetValue(0, false) : nullptr;
    if (!pByte)
        return kErrorNotABoolean;
    *pucByte = *static_cast<const unsigned char*>(pByte);
    return 0;
}

CQXExpression* ExpressionOf(const CQXOperator& op)
{
    return dynamic_cast<CQXExpression*>(op.GetParentObject());
}

CQXExecutor* ContextOf(const CQXOperator& op)
{
    return dynamic_cast<CQXExecutor*>(op.GetRootObject());
}

long DeclareName(const CQXOperator& op, CQXDatum* pName, EQXDataType eType)
{
    CQXExpression* pExpression = ExpressionOf(op);
    if (!pExpression)
        return kErrorObjectNotFound;
    pName->SetDatumType(eType);
    if (pName->GetAtomSize() > 0 && !pName->GetValue())
        return kErrorOutOfMemory;
    return pExpression->ConfirmSymbol(pName);
}
