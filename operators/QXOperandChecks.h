// Operand tests, the reading of boolean bytes, the declaring of new names and the
// context an operator runs in, shared by the operator families.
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

// The operand count of 'op': kErrorTooFewOperands below its least count or with a
// slot never filled, kErrorTooManyOperands above its greatest; else 0.
long CheckOperandCount(CQXOperator& op);
// The same, and kErrorTooFewOperands for a slot that holds no value.
long CheckOperandSlots(CQXOperator& op);

// The real parts of the first two operands of 'op': 0, or what reading the first
// that fails gives (CQXOperator::ReadReal).
long ReadRealOperands(const CQXOperator& op, double* pdA, double* pdB);

// The byte of the boolean 'pValue' (of its current element) into '*pucByte': 0, or
// kErrorNotABoolean for a value that is no boolean or holds none.
long ReadBooleanByte(CQXDatum* pValue, unsigned char* pucByte);

// The expression that holds 'op'; null outside one.
CQXExpression* ExpressionOf(const CQXOperator& op);

// The context at the root of the operator's tree; null outside one.
CQXExecutor* ContextOf(const CQXOperator& op);

// Types the undefined name 'pName' as 'eType' and places it by the expression's
// pending scope. 0; kErrorOutOfMemory when the typed cell got no storage;
// kErrorObjectNotFound outside an expression or without the table of its scope.
long DeclareName(const CQXOperator& op, CQXDatum* pName, EQXDataType eType);
