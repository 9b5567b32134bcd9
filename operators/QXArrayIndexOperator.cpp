// CQXArrayIndexOperator: the checks of the indices, the element reference it makes its
// result, and the run that dimensions an array or selects one of its elements.

#include "QXArrayIndexOperator.h"

#include "QXOperandChecks.h"

#include <new>

CQXArrayIndexOperator::CQXArrayIndexOperator(long lArrayBase)
    : m_lArrayBase(lArrayBase)
{
    SetObjectTag("__OLOAIO__");
    m_bVerifyOnBuild = true;
}

long CQXArrayIndexOperator::GetOperandsNeeded()
{
    return 2;
}

long CQXArrayIndexOperator::GetOperandsMaximum()
{
    return kMaxOperands;
}

// An array that is still an undefined name is left to the declaration that follows
// it (number a[10]), which types it through the element reference.
long CQXArrayIndexOperator::VerifyOperands()
{
    if (m_lOperandCapacity < GetOperandsNeeded() || m_lOperandCount < m_lOperandCapacity)
        return kErrorTooFewOperands;
    if (m_lOperandCapacity > GetOperandsMaximum())
        return kErrorTooManyOperands;
    for (long i = 1; i < m_lOperandCapacity; ++i) {
        const CQXDatum* pIndex = GetOperandByIndex(i);
        if (!pIndex)
            return kErrorTooFewOperands;
        if (pIndex->IsUndefined() || pIndex->GetDataType() == eQXTypeNone)
            return kErrorNotDefined;
        if (!IsNumberValue(pIndex))
            return kErrorNotANumber;
    }
    CQXDatum* pArray = GetOperandByIndex(0);
    if (!pArray)
        return kErrorTooFewOperands;
    if (!pArray->IsUndefined())
        return 0;
    EQXDataType eResultType = m_pResultOperand ? m_pResultOperand->GetDataType() : eQXTypeUndefined;
    if (eResultType == eQXTypeNone || eResultType == eQXTypeUndefined) {
        m_bDeclaresArray = true;
        return 0;
    }
    return DeclareName(*this, pArray, eResultType);
}

CQXDatum* CQXArrayIndexOperator::SetResultOperand(CQXDatum*)
{
    if (m_bOwnsResult)
        delete m_pResultOperand;
    m_pResultOperand = nullptr;
    m_bOwnsResult = false;
    CQXDatum* pArray = GetOperandByIndex(0);
    m_pResultOperand = pArray ? new (std::nothrow) CQXDatum(*pArray) : new (std::nothrow) CQXDatum();
    m_bOwnsResult = m_pResultOperand != nullptr;
    return m_pResultOperand;
}

// The indices are read as doubles; the cell checks each against its dimension, and
// NaN, infinities and values beyond the range of long against every dimension.
long CQXArrayIndexOperator::DoOperation(long& pc)
{
    CQXDatum* pArray = GetOperandByIndex(0);
    long lIndexCount = m_lOperandCount - 1;
    if (!pArray || !m_pResultOperand || lIndexCount < 1)
        return kErrorTooFewOperands;
    if (lIndexCount >= kMaxOperands)
        return kErrorTooManyOperands;
    // A name that no declaration typed has no elements to make.
    if (pArray->IsUndefined() || pArray->GetDataType() == eQXTypeUndefined)
        return kErrorNotDefined;
    double adIndices[kMaxOperands - 1];
    for (long i = 0; i < lIndexCount; ++i) {
        long lStatus = ReadReal(GetOperandByIndex(i + 1), &adIndices[i]);
        if (lStatus != 0)
            return lStatus;
    }
    long lFlat = 0;
    if (m_bDeclaresArray && pArray->HasArrayShape(lIndexCount, adIndices)) {
        // An earlier run made it; the declaration views its last element again.
        lFlat = pArray->IsArray() ? pArray->GetArraySize() - 1 : 0;
    } else if (pArray->IsArray()) {
        lFlat = pArray->GetFlatIndex(lIndexCount, adIndices);
        if (lFlat < 0)
            return kErrorIndexOutOfBounds;
    } else {
        // Host storage holds the elements the host gave it; it never grows into an
        // array here.
        if (!pArray->OwnsValue() && pArray->GetValue())
            return kErrorIndexOutOfBounds;
        pArray->SetArrayBase(m_lArrayBase);
        long lStatus = pArray->SetIsArray(lIndexCount, adIndices);
        if (lStatus != 0)
            return lStatus;
        // A value of the build's own, in no scope (a literal, an operator's result),
        // keeps the shape into the next run of a parsed expression, which takes it
        // as this run made it, as a fresh build of the text would.
        if (pArray->GetScope() == 'D')
            m_bDeclaresArray = true;
        // The declaration views the last element; a string given only its capacity
        // stays a scalar.
        lFlat = pArray->IsArray() ? pArray->GetArraySize() - 1 : 0;
    }
    return Advance(m_pResultOperand->SetCurrentElement(lFlat), pc);
}
