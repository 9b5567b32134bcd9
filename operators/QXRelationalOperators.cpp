// The relational operators: the test of a relation between two values, numbers
// through the shared kernels and every other class through the value cell's
// three-way comparison, and the operand check.

#include "QXRelationalOperators.h"

#include "QXDatum.h"
#include "QXOperandChecks.h"
#include "QXRelationalKernels.h"

namespace {

// The relation between two real numbers, or two ordering keys.
bool TestNumbers(EQXRelation eRelation, double a, double b)
{
    switch (eRelation) {
    case eQXEqual: return QXK_IsEqual(a, b);
    case eQXNotEqual: return QXK_IsNotEqual(a, b);
    case eQXLess: return QXK_IsLess(a, b);
    case eQXGreater: return QXK_IsGreater(a, b);
    case eQXLessOrEqual: return QXK_IsLessOrEqual(a, b);
    case eQXGreaterOrEqual: return QXK_IsGreaterOrEqual(a, b);
    }
    return false;
}

// The relation as a three-way comparison 'lOrder' (-1, 0 or 1) shows it.
bool TestOrder(EQXRelation eRelation, long lOrder)
{
    switch (eRelation) {
    case eQXEqual: return lOrder == 0;
    case eQXNotEqual: return lOrder != 0;
    case eQXLess: return lOrder < 0;
    case eQXGreater: return lOrder > 0;
    case eQXLessOrEqual: return lOrder <= 0;
    case eQXGreaterOrEqual: return lOrder >= 0;
    }
    return false;
}

struct SNumber {
    double dReal;
    double dImaginary;
    bool bComplex;
};

SNumber ReadNumber(CQXDatum* pValue)
{
    SNumber tNumber{0.0, CQXOperator::ReadImaginary(pValue), pValue->IsComplex()};
    CQXOperator::ReadReal(pValue, &tNumber.dReal);
    return tNumber;
}

// A complex number is ordered by its signed modulus, a real one by its value.
double OrderingKey(const SNumber& tNumber)
{
    return tNumber.bComplex ? QXK_SignedModulus(tNumber.dReal, tNumber.dImaginary) : tNumber.dReal;
}

}  // namespace

bool TestRelation(EQXRelation eRelation, CQXDatum* pA, CQXDatum* pB)
{
    if (!pA || !pB)
        return eRelation == eQXNotEqual;
    if (!IsNumberValue(pA) || !IsNumberValue(pB))
        return TestOrder(eRelation, pA->CompareValue(pB));
    SNumber a = ReadNumber(pA);
    SNumber b = ReadNumber(pB);
    if (!a.bComplex && !b.bComplex)
        return TestNumbers(eRelation, a.dReal, b.dReal);
    if (eRelation == eQXEqual || eRelation == eQXNotEqual) {
        bool bEqual = QXK_IsEqualComplex(a.dReal, a.dImaginary, b.dReal, b.dImaginary);
        return eRelation == eQXEqual ? bEqual : !bEqual;
    }
    return TestNumbers(eRelation, OrderingKey(a), OrderingKey(b));
}

template <EQXRelation kRelation>
long CQXRelationalOperator<kRelation>::DoOperation(long& pc)
{
    bool bHolds = TestRelation(kRelation, GetOperandByIndex(0), GetOperandByIndex(1));
    return Advance(WriteBoolean(m_pResultOperand, bHolds), pc);
}

// Any class, as long as both operands share it.
template <EQXRelation kRelation>
long CQXRelationalOperator<kRelation>::VerifyOperands()
{
    long lStatus = CheckOperandSlots(*this);
    if (lStatus != 0)
        return lStatus;
    const CQXDatum* pPrevious = nullptr;
    for (long i = 0; i < m_lOperandCapacity; ++i) {
        const CQXDatum* pOperand = GetOperandByIndex(i);
        if (pOperand->IsUndefined() || pOperand->GetDataType() == eQXTypeNone)
            return kErrorNotDefined;
        if (pPrevious && pOperand->GetTypeClass() != pPrevious->GetTypeClass())
            return kVerifyTypeMismatch;
        pPrevious = pOperand;
    }
    return kVerifyAccepted;
}

template class CQXRelationalOperator<eQXEqual>;
template class CQXRelationalOperator<eQXNotEqual>;
template class CQXRelationalOperator<eQXLess>;
template class CQXRelationalOperator<eQXGreater>;
template class CQXRelationalOperator<eQXLessOrEqual>;
template class CQXRelationalOperator<eQXGreaterOrEqual>;

CQXEqualOperator::CQXEqualOperator()
{
    SetObjectTag("__OLOEOD__");
}

CQXNotEqualOperator::CQXNotEqualOperator()
{
    SetObjectTag("__OLONEO__");
}

CQXLessThanOperator::CQXLessThanOperator()
{
    SetObjectTag("__OLOLTO__");
}

CQXGreaterThanOperator::CQXGreaterThanOperator()
{
    SetObjectTag("__OLOGTO__");
}

CQXLTEqualOperator::CQXLTEqualOperator()
{
    SetObjectTag("__OLOLTEO__");
}

CQXGTEqualOperator::CQXGTEqualOperator()
{
    SetObjectTag("__OLOGTEO__");
}
