// CQXOperator: operand slots, the result value, the default verification and the
// value access that the operator classes and the resolvers share.

#include "QXOperator.h"

#include "QXRawValue.h"

#include <cstdlib>
#include <new>

namespace {

// The types whose value is one double, or two for a complex number.
bool HoldsDoubles(EQXDataType eType)
{
    return eType == eQXTypeNumber || eType == eQXTypeComplex || eType == eQXTypeNumeric;
}

}  // namespace

CQXOperator::CQXOperator()
{
    SetObjectTag("__OLOO__");
}

CQXOperator::~CQXOperator()
{
    // The result is deleted only when this operator owns it. Substitute clears the old operator's
    // ownership before deleting it, so the substitute keeps a result that later operators still
    // hold as an operand.
    ReleaseOperandList();
    if (m_bOwnsResult)
        delete m_pResultOperand;
}

void CQXOperator::ReleaseOperandList()
{
    // Arena slots are given back by the arena, so only calloc'd slots are freed here. The reset
    // that follows makes a second call harmless, as when CreateOperandList rebuilds a list.
    if (!m_bSlotsInArena && m_ppOperandSlots)
        std::free(m_ppOperandSlots);
    m_ppOperandSlots = nullptr;
    m_bSlotsInArena = false;
    m_ppOperands = nullptr;
}

long CQXOperator::DoComplexOperation(long& pc)
{
    return DoOperation(pc);
}

long CQXOperator::Optimize()
{
    return kVerifyAccepted;
}

long CQXOperator::Finalize()
{
    // PrepareText always runs Finalize but runs Optimize only with bOptimize, so this base form
    // marks the operator optimized either way.
    m_bOptimized = true;
    return 0;
}

EQXDataType CQXOperator::GetReturnType()
{
    return eQXTypeNumber;
}

EQXDataType CQXOperator::GetReturnClass()
{
    return GetTypeClass(GetReturnType());
}

bool CQXOperator::GetRealKernel(SQXRealKernel*) const
{
    return false;
}

EQXDataType CQXOperator::GetTypeClass(EQXDataType eType)
{
    switch (eType) {
    case eQXTypeString:
    case eQXTypeHeapString:
        return eQXTypeString;
    case eQXTypeDate:
    case eQXTypeTime:
    case eQXTypeTimeStamp:
        return eQXTypeDate;
    case eQXTypeObject:
    case eQXTypeOpaque:
        return eType;
    default:
        return eQXTypeNumeric;
    }
}

long CQXOperator::CreateOperandList(long lCount, CQXArena* pArena)
{
    // The counts are reset before allocating, so a failed allocation leaves zero capacity and no
    // slots rather than a stale list.
    ReleaseOperandList();
    m_lOperandCount = 0;
    m_lOperandCapacity = 0;
    m_lNextOperandSlot = -1;
    if (lCount <= 0)
        return 0;
    // Both check the size: a count from a text may be far too large.
    auto cSlots = static_cast<std::size_t>(lCount);
    // Only the assigned slots, from m_ppOperands on, are ever read.
    m_ppOperandSlots = pArena ? pArena->AllocateUnfilledArray<CQXDatum*>(cSlots)
                              : static_cast<CQXDatum**>(std::calloc(cSlots, sizeof(CQXDatum*)));
    if (!m_ppOperandSlots)
        return kErrorOutOfMemory;
    m_bSlotsInArena = pArena != nullptr;
    m_lOperandCapacity = lCount;
    m_lNextOperandSlot = lCount - 1;
    // The list starts one past the last slot, holding no operands, and AssignOperand moves it
    // back. With 3 slots, the first assignment fills slot 2 and points the list there; after three
    // assignments the list is the slot array itself and the next slot is -1.
    m_ppOperands = m_ppOperandSlots + lCount;
    return 0;
}

long CQXOperator::AssignOperand(CQXDatum* pOperand)
{
    if (m_lNextOperandSlot < 0)
        return kErrorTooManyOperands;
    // Filling goes last first, so Substitute's loop from the last operand down keeps source order
    // in the new operator.
    m_ppOperandSlots[m_lNextOperandSlot] = pOperand;
    m_ppOperands = m_ppOperandSlots + m_lNextOperandSlot;
    --m_lNextOperandSlot;
    ++m_lOperandCount;
    return 0;
}

CQXDatum* CQXOperator::GetOperandByIndex(long lIndex) const
{
    if (lIndex < 0 || lIndex >= m_lOperandCount)
        return nullptr;
    return m_ppOperands[lIndex];
}

CQXDatum* CQXOperator::AdoptResult(CQXDatum* pResult)
{
    // Unlike SetResultOperand, a value made here is left untyped and is not cleared.
    return OwnResult(pResult ? pResult : new (std::nothrow) CQXDatum());
}

CQXDatum* CQXOperator::OwnResult(CQXDatum* pResult)
{
    // The comparison keeps an operator that re-adopts its own result from deleting it.
    if (m_bOwnsResult && m_pResultOperand != pResult)
        delete m_pResultOperand;
    m_pResultOperand = pResult;
    // Any non-null value becomes owned, even one taken from another operator; Substitute then sets
    // ownership explicitly where that is wrong.
    m_bOwnsResult = pResult != nullptr;
    return pResult;
}

CQXDatum* CQXOperator::SetResultOperand(CQXDatum* pResult)
{
    // A new value is typed as it is made, in zeroed storage.
    if (!pResult)
        return OwnResult(new (std::nothrow) CQXDatum(GetReturnType(), nullptr));
    CQXDatum* pAdopted = OwnResult(pResult);
    // An adopted value is retyped and cleared, so whatever it held before is dropped.
    pAdopted->SetDatumType(GetReturnType());
    pAdopted->ClearValue();
    return pAdopted;
}

long CQXOperator::ScanOperands(SOperandScan* pScan)
{
    // The bounds are tested against the capacity, not the count, and the pointer test below
    // catches slots that stayed empty. With capacity 2 and one assignment, the list sits one slot
    // past the front.
    if (m_lOperandCapacity < GetOperandsNeeded())
        return kErrorTooFewOperands;
    if (m_lOperandCapacity > GetOperandsMaximum())
        return kErrorTooManyOperands;
    if (m_ppOperands != m_ppOperandSlots)
        return kErrorTooFewOperands;  // a slot at the front was never filled
    EQXDataType eClass = GetReturnClass();
    for (long i = 0; i < m_lOperandCapacity; ++i) {
        const CQXDatum* pOperand = m_ppOperands[i];
        if (!pOperand)
            return kErrorTooFewOperands;
        // A value of type none carries the numeric class but holds no number.
        if (pOperand->IsUndefined() || pOperand->GetDataType() == eQXTypeNone)
            return kErrorNotDefined;
        // The scan stops at the first operand of another class and still returns 0. VerifyOperands
        // turns that into kVerifyTypeMismatch, which Verify retries until its last pass. bComplex
        // then reflects only the operands before the mismatch.
        if (pOperand->GetTypeClass() != eClass) {
            pScan->pMismatch = pOperand;
            return 0;
        }
        if (pOperand->IsComplex())
            pScan->bComplex = true;
    }
    return 0;
}

long CQXOperator::VerifyOperands()
{
    SOperandScan tScan;
    long lStatus = ScanOperands(&tScan);
    if (lStatus != 0)
        return lStatus;
    if (tScan.pMismatch)
        return kVerifyTypeMismatch;
    // Verify treats kVerifyComplexOperand by setting the expression complex and leaving this
    // operator unverified.
    return tScan.bComplex ? kVerifyComplexOperand : kVerifyAccepted;
}

long CQXOperator::ReadRealByType(const CQXDatum* pValue, double* pdReal)
{
    if (!pValue)
        return kErrorTooFewOperands;
    if (pValue->GetDataType() == eQXTypeNone)
        return kErrorNotDefined;
    *pdReal = CQXDatum::ConvertToDouble(pValue);
    return 0;
}

double CQXOperator::ReadImaginary(CQXDatum* pValue)
{
    if (!pValue || !pValue->IsComplex())
        return 0.0;
    // Part 1 is the imaginary part; when it is missing, the value reads as 0.
    const void* pPart = pValue->GetValue(1, false);
    return pPart ? ReadRawValue<double>(static_cast<const unsigned char*>(pPart)) : 0.0;
}

long CQXOperator::WriteRealByType(CQXDatum* pValue, double dReal)
{
    if (!pValue)
        return kErrorOutOfMemory;
    if (!HoldsDoubles(pValue->GetDataType()))
        return kErrorTypeMismatch;
    return pValue->SetValue(0, &dReal);
}

long CQXOperator::WriteRealOnly(CQXDatum* pValue, double dReal)
{
    long lStatus = WriteReal(pValue, dReal);
    // For a null value WriteReal has already failed, so IsComplex is reached only for a real
    // value.
    if (lStatus != 0 || !pValue->IsComplex())
        return lStatus;
    const double dZero = 0.0;
    return pValue->SetValue(1, &dZero);
}

long CQXOperator::WriteComplex(CQXDatum* pValue, double dReal, double dImaginary)
{
    long lStatus = WriteReal(pValue, dReal);
    if (lStatus != 0)
        return lStatus;
    lStatus = pValue->SetValue(1, &dImaginary);
    if (lStatus == 0 && !pValue->IsComplex())
        return kErrorOutOfMemory;  // the conversion to complex found no memory
    return lStatus;
}

long CQXOperator::WriteBoolean(CQXDatum* pValue, bool bValue)
{
    if (!pValue)
        return kErrorOutOfMemory;
    if (pValue->GetDataType() != eQXTypeBoolean)
        return kErrorTypeMismatch;
    // A boolean is written as a single byte, 1 or 0.
    const unsigned char uByte = bValue ? 1 : 0;
    return pValue->SetValue(0, &uByte);
}
