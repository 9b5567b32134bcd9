// The constant operators: fixed booleans and numbers, the last result, and the
// folded numeric constant.

#include "QXConstantOperators.h"

#include "QXExecutor.h"
#include "QXOperandChecks.h"

// Both booleans write kValue without reading any operand or context.
template <bool kValue>
long CQXBooleanConstantOperator<kValue>::DoOperation(long& pc)
{
    return Advance(WriteBoolean(m_pResultOperand, kValue), pc);
}

// Constants accept unconditionally, as they check nothing.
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

// Booleans report the same type and class, while the fixed numbers report type number but class
// numeric.
template <bool kValue>
EQXDataType CQXBooleanConstantOperator<kValue>::GetReturnClass()
{
    return eQXTypeBoolean;
}

// kValue is a reference template parameter, so each constant it names must be a double object with
// linkage, such as kPiValue.
template <const double& kValue>
long CQXFixedNumberOperator<kValue>::DoOperation(long& pc)
{
    return Advance(WriteReal(m_pResultOperand, kValue), pc);
}

template <const double& kValue>
long CQXFixedNumberOperator<kValue>::DoComplexOperation(long& pc)
{
    // The complex form writes the value with the imaginary part 0.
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

CQXLastResultOperator::CQXLastResultOperator()
{
    SetObjectTag("__OLOLRO__");
}

// The type follows the context's current letter; with no context, or any letter but 'C', 'S' or
// 'B', it is number.
EQXDataType CQXLastResultOperator::GetReturnType()
{
    const CQXExecutor* pContext = ContextOf(*this);
    switch (pContext ? pContext->GetLastResultType() : 'X') {
    case 'C': return eQXTypeComplex;
    case 'S': return eQXTypeString;
    case 'B': return eQXTypeBoolean;
    default: return eQXTypeNumber;
    }
}

long CQXLastResultOperator::VerifyOperands()
{
    return kVerifyAccepted;
}

long CQXLastResultOperator::DoOperation(long& pc)
{
    return CopyLastResult(false, pc);
}

long CQXLastResultOperator::DoComplexOperation(long& pc)
{
    return CopyLastResult(true, pc);
}

// By the last result's letter now, which may differ from the one the result value
// was typed for when a parsed expression runs again.
long CQXLastResultOperator::CopyLastResult(bool bComplexForm, long& pc)
{
    const CQXExecutor* pContext = ContextOf(*this);
    // A missing result datum is reported before pc can move.
    if (!m_pResultOperand)
        return kErrorOutOfMemory;
    long lStatus = 0;
    // A null context maps to 'X' and falls to the default case, so pContext is non-null in every
    // named case.
    switch (pContext ? pContext->GetLastResultType() : 'X') {
    case 'B':
        lStatus = WriteBoolean(m_pResultOperand, pContext->GetLastBooleanResult());
        break;
    case 'N':
        // WriteRealOnly is used in both forms, so a numeric last result gets the imaginary part 0
        // even in complex mode.
        lStatus = WriteRealOnly(m_pResultOperand, pContext->GetLastRealResult());
        break;
    case 'S':
        // The copy keeps at most the result's capacity less its terminator.
        lStatus = m_pResultOperand->GetDataType() == eQXTypeString
                      ? m_pResultOperand->SetValue(pContext->GetLastStringResult())
                      : kErrorTypeMismatch;
        break;
    case 'C':
        // A complex last result in the real form returns without Advance, so pc stays where it
        // was.
        if (!bComplexForm)
            return kStatusResultNeedsComplex;
        lStatus = WriteComplex(m_pResultOperand, pContext->GetLastRealResult(), pContext->GetLastImagResult());
        break;
    default:
        lStatus = m_pResultOperand->ClearValue();  // no last result yet
        break;
    }
    // Every case that falls through here, including a failed write, passes its status to Advance.
    return Advance(lStatus, pc);
}

CQXNumericConstantOperator::CQXNumericConstantOperator()
{
    SetObjectTag("__OLONCO__");
}

long CQXNumericConstantOperator::DoOperation(long& pc)
{
    return Advance(0, pc);  // the value is in the result already
}

// The needed and maximum operand counts both equal m_lOperandCapacity, so the count is fixed at
// the capacity.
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
    // When adoption yields null, nothing is marked constant and null is returned.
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
