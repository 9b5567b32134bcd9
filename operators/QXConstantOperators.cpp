// The constant operators: fixed booleans and numbers, and the folded numeric constant.

#include "QXConstantOperators.h"

template <bool kValue>
long CQXBooleanConstantOperator<kValue>::DoOperation(long& pc)
{
    return Advance(WriteBoolean(m_pResultOperand, kValue), pc);
}

template <bool kValue>
long CQXBooleanConstantOperator<kValue>::VerifyOperands()
{
    return kVerifyAccepted;
}

template <bool kValue>
EQXDataType CQXBooleanConstantOperator<kValue>::GetReturnType()
{
    return eQXTypeBoolean;
}

template <bool kValue>
EQXDataType CQXBooleanConstantOperator<kValue>::GetReturnClass()
{
    return eQXTypeBoolean;
}

template <const double& kValue>
long CQXFixedNumberOperator<kValue>::DoOperation(long& pc)
{
    return Advance(WriteReal(m_pResultOperand, kValue), pc);
}

template <const double& kValue>
long CQXFixedNumberOperator<kValue>::DoComplexOperation(long& pc)
{
    return Advance(WriteRealOnly(m_pResultOperand, kValue), pc);
}

template <const double& kValue>
long CQXFixedNumberOperator<kValue>::VerifyOperands()
{
    return kVerifyAccepted;
}

template <const double& kValue>
EQXDataType CQXFixedNumberOperator<kValue>::GetReturnType()
{
    return eQXTypeNumber;
}

template <const double& kValue>
EQXDataType CQXFixedNumberOperator<kValue>::GetReturnClass()
{
    return eQXTypeNumeric;
}

template class CQXBooleanConstantOperator<true>;
template class CQXBooleanConstantOperator<false>;
template class CQXFixedNumberOperator<kPiValue>;
template class CQXFixedNumberOperator<kPhiValue>;
template class CQXFixedNumberOperator<kEulerValue>;

CQXTrueOperator::CQXTrueOperator()
{
    SetObjectTag("__OLOTOD__");
}

CQXFalseOperator::CQXFalseOperator()
{
    SetObjectTag("__OLOFOC__");
}

CQXPiOperator::CQXPiOperator()
{
    SetObjectTag("__OLOPOD__");
}

CQXPhiOperator::CQXPhiOperator()
{
    SetObjectTag("__OLOPOC__");
}

CQXEulerOperator::CQXEulerOperator()
{
    SetObjectTag("__OLOEOF__");
}

CQXNumericConstantOperator::CQXNumericConstantOperator()
{
    SetObjectTag("__OLONCO__");
}

long CQXNumericConstantOperator::DoOperation(long& pc)
{
    return Advance(0, pc);  // the value is in the result already
}

long CQXNumericConstantOperator::GetOperandsNeeded()
{
    return m_lOperandCapacity;
}

long CQXNumericConstantOperator::GetOperandsMaximum()
{
    return GetOperandsNeeded();
}

long CQXNumericConstantOperator::VerifyOperands()
{
    return kVerifyAccepted;
}

CQXDatum* CQXNumericConstantOperator::SetResultOperand(CQXDatum* pResult)
{
    CQXDatum* pAdopted = AdoptResult(pResult);
    if (pAdopted)
        pAdopted->SetConstant(true);
    return pAdopted;
}

EQXDataType CQXNumericConstantOperator::GetReturnType()
{
    return eQXTypeNumber;
}

EQXDataType CQXNumericConstantOperator::GetReturnClass()
{
    return eQXTypeNumeric;
}
