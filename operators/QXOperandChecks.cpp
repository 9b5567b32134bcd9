// The declaring of new names by the operators that declare them.

#include "QXOperandChecks.h"

#include "QXErrorID.h"
#include "QXExecutor.h"
#include "QXExpression.h"
#include "QXOperator.h"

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
    // This is checked before typing, so outside an expression 'pName' is left as it was.
    CQXExpression* pExpression = ExpressionOf(op);
    if (!pExpression)
        return kErrorObjectNotFound;
    pName->SetDatumType(eType);
    // A nonzero atom size with no value means typing got no storage; the type set above stays even
    // on this failure.
    if (pName->GetAtomSize() > 0 && !pName->GetValue())
        return kErrorOutOfMemory;
    return pExpression->ConfirmSymbol(pName);
}
