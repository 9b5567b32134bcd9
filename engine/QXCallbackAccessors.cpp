// The callback accessors: each reads or writes a value through its own type and the
// value cell's operations, so that no value is read or written past its element.

#include "QXCallbackAccessors.h"

#include "QXCallbackOperator.h"
#include "QXDatum.h"
#include "QXErrorID.h"
#include "QXExecutor.h"

namespace {

// Records 'lErrorID' in the context the operator runs in.
void RecordError(CQXCallbackOperator* pOperator, long lErrorID)
{
    if (auto* pContext = dynamic_cast<CQXExecutor*>(pOperator->GetRootObject()))
        pContext->SetLastError(lErrorID);
}

// Operand 'lIndex', or null with kErrorTooFewOperands recorded.
CQXDatum* OperandAt(CQXCallbackOperator* pOperator, long lIndex)
{
    CQXDatum* pOperand = pOperator->GetOperandByIndex(lIndex);
    if (!pOperand)
        RecordError(pOperator, kErrorTooFewOperands);
    return pOperand;
}

// Operand 'lIndex' when 'fnFits' accepts its type, else null with the failure
// recorded.
template <typename F>
CQXDatum* OperandOfKind(CQXCallbackOperator* pOperator, long lIndex, F fnFits)
{
    CQXDatum* pOperand = OperandAt(pOperator, lIndex);
    if (pOperand && !fnFits(pOperand->GetDataType())) {
        RecordError(pOperator, kErrorTypeMismatch);
        return nullptr;
    }
    return pOperand;
}

CQXDatum* NumberOperand(CQXCallbackOperator* pOperator, long lIndex)
{
    return OperandOfKind(pOperator, lIndex, IsNumberType);
}

// The result when it is a number, else null.
CQXDatum* NumberResult(CQXCallbackOperator* pOperator)
{
    CQXDatum* pResult = pOperator->GetResultOperand();
    return pResult && IsNumberType(pResult->GetDataType()) ? pResult : nullptr;
}

}  // namespace

long QXU_GetParameterCount(CQXCallbackOperator* pOperator)
{
    return pOperator->GetOperandCount();
}

const char* QXU_GetParameterSignature(CQXCallbackOperator* pOperator)
{
    return pOperator->GetParmSig();
}

char QXU_GetParameterType(CQXCallbackOperator* pOperator, long lIndex)
{
    const CQXDatum* pOperand = OperandAt(pOperator, lIndex);
    switch (pOperand ? pOperand->GetDataType() : eQXTypeUndefined) {
    case eQXTypeNumber: return 'N';
    case eQXTypeComplex: return 'C';
    case eQXTypeString:
    case eQXTypeHeapString: return 'S';
    case eQXTypeBoolean: return 'B';
    default: return 'X';
    }
}

double QXU_GetNumericParameter(CQXCallbackOperator* pOperator, long lIndex)
{
    double dReal = 0.0;
    if (const CQXDatum* pOperand = NumberOperand(pOperator, lIndex))
        CQXOperator::ReadReal(pOperand, &dReal);
    return dReal;
}

double QXU_GetRealParameter(CQXCallbackOperator* pOperator, long lIndex)
{
    return QXU_GetNumericParameter(pOperator, lIndex);
}

double QXU_GetImaginaryParameter(CQXCallbackOperator* pOperator, long lIndex)
{
    CQXDatum* pOperand = NumberOperand(pOperator, lIndex);
    return pOperand ? CQXOperator::ReadImaginary(pOperand) : 0.0;
}

char* QXU_GetStringParameter(CQXCallbackOperator* pOperator, long lIndex)
{
    CQXDatum* pOperand = OperandOfKind(pOperator, lIndex, IsTextType);
    return pOperand ? static_cast<char*>(pOperand->GetValue()) : nullptr;
}

bool QXU_GetBooleanParameter(CQXCallbackOperator* pOperator, long lIndex)
{
    const CQXDatum* pOperand =
        OperandOfKind(pOperator, lIndex, [](EQXDataType eType) { return eType == eQXTypeBoolean; });
    const auto* pByte = pOperand ? static_cast<const unsigned char*>(pOperand->GetValue()) : nullptr;
    return pByte && *pByte == 1;
}

long QXU_SetNumericResult(CQXCallbackOperator* pOperator, double dValue)
{
    CQXDatum* pResult = NumberResult(pOperator);
    return pResult ? CQXOperator::WriteReal(pResult, dValue) : kErrorTypeMismatch;
}

long QXU_SetRealResult(CQXCallbackOperator* pOperator, double dValue)
{
    return QXU_SetNumericResult(pOperator, dValue);
}

long QXU_SetImaginaryResult(CQXCallbackOperator* pOperator, double dValue)
{
    CQXDatum* pResult = NumberResult(pOperator);
    if (!pResult)
        return kErrorTypeMismatch;
    long lStatus = pResult->SetValue(1, &dValue);
    if (lStatus == 0 && !pResult->IsComplex())
        return kErrorOutOfMemory;  // the conversion to complex found no memory
    return lStatus;
}

// A string result is a fixed-length string: the return type "string" gives one.
long QXU_SetStringResult(CQXCallbackOperator* pOperator, const char* pszText)
{
    CQXDatum* pResult = pOperator->GetResultOperand();
    if (!pResult || pResult->GetDataType() != eQXTypeString)
        return kErrorTypeMismatch;
    return pResult->SetValue(0, pszText);
}

long QXU_SetBooleanResult(CQXCallbackOperator* pOperator, bool bValue)
{
    return CQXOperator::WriteBoolean(pOperator->GetResultOperand(), bValue);
}
