// Operand tests, the declaring of new names and the context an operator runs in,
// shared by the operator families.
#pragma once

#include "QXDataType.h"
#include "QXDatum.h"

class CQXExecutor;
class CQXExpression;
class CQXOperator;

// A value that holds a number. A cell records the numeric class also for the types
// that hold none (none, any, heap string); those are not numbers here.
inline bool IsNumberValue(const CQXDatum* pValue)
{
    EQXDataType eType = pValue->GetDataType();
    return pValue->GetTypeClass() == eQXTypeNumeric && eType != eQXTypeNone && eType != eQXTypeAny &&
           eType != eQXTypeHeapString;
}

inline bool IsStringValue(const CQXDatum* pValue)
{
    EQXDataType eType = pValue->GetDataType();
    return eType == eQXTypeString || eType == eQXTypeHeapString;
}

// The expression that holds 'op'; null outside one.
CQXExpression* ExpressionOf(const CQXOperator& op);

// The context at the root of the operator's tree; null outside one.
CQXExecutor* ContextOf(const CQXOperator& op);

// Types the undefined name 'pName' as 'eType' and places it by the expression's
// pending scope. 0; kErrorOutOfMemory when the typed cell got no storage;
// kErrorObjectNotFound outside an expression or without the table of its scope.
long DeclareName(const CQXOperator& op, CQXDatum* pName, EQXDataType eType);
