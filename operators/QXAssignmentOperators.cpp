// The assignment operators: operand checks with the declaring of new targets, the
// real and complex forms of "=" and of the compound forms, and the exchange.

#include "QXAssignmentOperators.h"

#include "QXArithmeticKernels.h"
#include "QXComplexKernels.h"
#include "QXExpression.h"
#include "QXOperandChecks.h"
#include "QXOperatorID.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>

namespace {

using RealKernel = long (*)(double, double, double*);
using ComplexKernel = long (*)(const SQXComplex&, const SQXComplex&, SQXComplex*);

// The kernels of each compound form, by its place in EQXCompoundAssignment; the
// remainder has no complex kernel.
constexpr RealKernel kRealKernels[] = {QXK_Add, QXK_Subtract, QXK_Multiply, QXK_Divide, QXK_Remainder};
constexpr ComplexKernel kComplexKernels[] = {QXK_AddComplex, QXK_SubtractComplex, QXK_MultiplyComplex,
                                             QXK_DivideComplex};
static_assert(std::size(kRealKernels) == eQXModuloAssign + 1 && std::size(kComplexKernels) == eQXModuloAssign,
              "one kernel for each compound form, keep in step with EQXCompoundAssignment");

// What a value holds as "=" moves it: a value goes only to a target of its kind, so
// that no text is read from a number and no number from the bytes of a text.
enum EValueKind { eKindNumber, eKindString, eKindBoolean, eKindOther };

EValueKind KindOf(const CQXDatum* pValue)
{
    if (IsNumberValue(pValue))
        return eKindNumber;
    if (IsStringValue(pValue))
        return eKindString;
    return pValue->GetDataType() == eQXTypeBoolean ? eKindBoolean : eKindOther;
}

// What "=" stores and is stored into; the exchange takes no heap strings.
bool IsStorable(const CQXDatum* pValue, bool bExchange)
{
    EValueKind eKind = KindOf(pValue);
    return eKind == eKindNumber || eKind == eKindBoolean || pValue->GetDataType() == eQXTypeString ||
           (!bExchange && eKind == eKindString);
}

// Whether the cell an assignment writes is constant: for an element reference, the
// cell it views.
bool WritesConstant(const CQXDatum* pValue)
{
    const CQXDatum* pCell = pValue->IsProxy() ? pValue->GetProxyTarget() : pValue;
    return pCell && pCell->IsConstant();
}

// The operand list of a two-operand assignment: too many slots 3200, no target 3060,
// no value or an empty slot 3190.
long CheckOperandList(CQXOperator& op)
{
    if (op.GetOperandCapacity() > op.GetOperandsMaximum())
        return kErrorTooManyOperands;
    if (!op.GetOperandByIndex(0))
        return kErrorNotDefined;
    if (!op.GetOperandByIndex(1) || op.GetOperandCount() < op.GetOperandCapacity())
        return kErrorTooFewOperands;
    return 0;
}

// The type of the value, which "=" and "<=>" return; undefined without one.
EQXDataType ValueType(const CQXOperator& op)
{
    const CQXDatum* pValue = op.GetOperandByIndex(1);
    return pValue ? pValue->GetDataType() : eQXTypeUndefined;
}

// The value of "=" or "<=>". A name that nothing defines is refused at once: asking
// to verify again would only run out of passes.
long CheckStoredValue(const CQXDatum* pValue, bool bExchange)
{
    EQXDataType eType = pValue->GetDataType();
    if (eType == eQXTypeNone)
        return kErrorNotDefined;
    if (IsStorable(pValue, bExchange))
        return 0;
    if (eType == eQXTypeUndefined && !bExchange)
        return pValue->IsUndefined() ? kErrorNotDefined : kVerifyAgain;
    return kErrorTypeMismatch;
}

// A target that no symbol defines takes the value's type and is placed in the
// context's default variable scope, whatever scope a keyword left pending; so is the
// cell that an element reference of type none views.
long DeclareTarget(const CQXOperator& op, CQXDatum* pTarget, EQXDataType eValueType)
{
    CQXDatum* pName = pTarget;
    if (!pTarget->IsUndefined()) {
        if (pTarget->GetDataType() != eQXTypeNone)
            return 0;
        pName = pTarget->IsProxy() ? pTarget->GetProxyTarget() : nullptr;
        if (!pName)
            return kErrorNotDefined;
    }
    if (CQXExpression* pExpression = ExpressionOf(op))
        pExpression->SetNextSymbolScope('D');
    return DeclareName(op, pName, eValueType);
}

// The result takes the target's type with a fresh default capacity, or becomes
// complex when either side is; then the expression runs complex.
long RetypeResult(CQXDatum* pResult, const CQXDatum* pTarget, const CQXDatum* pValue)
{
    if (!pResult)
        return kErrorOutOfMemory;
    bool bComplex = pTarget->IsComplex() || pValue->IsComplex();
    pResult->SetDatumAtomSize(0);
    pResult->SetDatumType(bComplex ? eQXTypeComplex : pTarget->GetDataType());
    if (pResult->GetAtomSize() > 0 && !pResult->GetValue())
        return kErrorOutOfMemory;
    return bComplex ? kVerifyComplexOperand : kVerifyAccepted;
}

// The checks of "=" and "<=>", in order: the operand list, constants, the value, the
// declaring of a new target, the target, the kinds or types of the two sides, and the
// result's type.
long VerifyStore(CQXOperator& op, bool bExchange)
{
    long lStatus = CheckOperandList(op);
    if (lStatus != 0)
        return lStatus;
    CQXDatum* pTarget = op.GetOperandByIndex(0);
    CQXDatum* pValue = op.GetOperandByIndex(1);
    if (pTarget->IsConstant() || (bExchange && pValue->IsConstant()))
        return kErrorNotLValue;
    lStatus = CheckStoredValue(pValue, bExchange);
    if (lStatus == 0)
        lStatus = DeclareTarget(op, pTarget, pValue->GetDataType());
    if (lStatus != 0)
        return lStatus;
    if (pTarget->GetDataType() == eQXTypeNone)
        return kErrorNotDefined;
    if (!IsStorable(pTarget, bExchange))
        return kErrorNotLValue;
    if (WritesConstant(pTarget) || (bExchange && WritesConstant(pValue)))
        return kErrorAssignToConstant;
    bool bMatch = bExchange ? pTarget->GetDataType() == pValue->GetDataType() : KindOf(pTarget) == KindOf(pValue);
    if (!bMatch)
        return kErrorTypeMismatch;
    return RetypeResult(op.GetResultOperand(), pTarget, pValue);
}

// Both parts of a number; the imaginary part is 0 for a real one.
long ReadParts(CQXDatum* pValue, SQXComplex* pParts)
{
    long lStatus = CQXOperator::ReadReal(pValue, &pParts->dReal);
    pParts->dImaginary = lStatus == 0 ? CQXOperator::ReadImaginary(pValue) : 0.0;
    return lStatus;
}

// The characters of the string at 'pszText' that a copy of at most 'cchLimit' takes.
// A fixed-length string is read no further than its element, which host storage
// need not terminate; a heap string's storage is its terminated text.
std::size_t StringLength(const CQXDatum* pValue, const char* pszText, std::size_t cchLimit)
{
    if (!pszText)
        return 0;
    if (pValue->GetDataType() == eQXTypeString)
        cchLimit = std::min(cchLimit, static_cast<std::size_t>(std::max(pValue->GetAtomSize(), 0L)));
    return strnlen(pszText, cchLimit);
}

// The text of 'pValue' into the string 'pResult', cut to its capacity - 1.
long CopyText(CQXDatum* pResult, CQXDatum* pValue)
{
    auto* pszResult = static_cast<char*>(pResult->GetValue(0, false));
    if (!pszResult || pResult->GetAtomSize() < 1)
        return kErrorOutOfMemory;
    const auto* pszValue = static_cast<const char*>(pValue->GetValue(0, false));
    std::size_t cch = StringLength(pValue, pszValue, static_cast<std::size_t>(pResult->GetAtomSize()) - 1);
    if (cch > 0)
        std::memcpy(pszResult, pszValue, cch);
    pszResult[cch] = '\0';
    return 0;
}

bool ReadBoolean(CQXDatum* pValue)
{
    const auto* pByte = static_cast<const unsigned char*>(pValue->GetValue(0, false));
    return pByte && *pByte != 0;
}

// "=" by the result's type: the real part (a complex target's imaginary part becomes
// 0), the text cut to the result's and then to the target's capacity, the boolean;
// any other type copies nothing.
long AssignByResultType(CQXOperator& op, long& pc)
{
    CQXDatum* pTarget = op.GetOperandByIndex(0);
    CQXDatum* pValue = op.GetOperandByIndex(1);
    CQXDatum* pResult = op.GetResultOperand();
    if (!pTarget || !pValue || !pResult)
        return kErrorTooFewOperands;
    long lStatus = 0;
    switch (pResult->GetDataType()) {
    case eQXTypeNumber:
    case eQXTypeComplex: {
        double dValue = 0.0;
        lStatus = CQXOperator::ReadReal(pValue, &dValue);
        if (lStatus == 0)
            lStatus = CQXOperator::WriteRealOnly(pResult, dValue);
        if (lStatus == 0)
            lStatus = CQXOperator::WriteRealOnly(pTarget, dValue);
        break;
    }
    case eQXTypeString:
        lStatus = CopyText(pResult, pValue);
        if (lStatus == 0)
            lStatus = pTarget->SetValue(pResult->GetValue(0, false));
        break;
    case eQXTypeBoolean: {
        bool bValue = ReadBoolean(pValue);
        lStatus = CQXOperator::WriteBoolean(pResult, bValue);
        if (lStatus == 0)
            lStatus = CQXOperator::WriteBoolean(pTarget, bValue);
        break;
    }
    default:
        break;
    }
    return CQXOperator::Advance(lStatus, pc);
}

// The target combined with the value on the real parts; a complex result gets
// imaginary part 0 and a complex target keeps its own. A kernel that fails (a zero
// divisor) changes nothing.
long CombineReal(CQXOperator& op, RealKernel pfnKernel, long& pc)
{
    CQXDatum* pTarget = op.GetOperandByIndex(0);
    double dTarget = 0.0;
    double dValue = 0.0;
    double dResult = 0.0;
    long lStatus = CQXOperator::ReadReal(pTarget, &dTarget);
    if (lStatus == 0)
        lStatus = CQXOperator::ReadReal(op.GetOperandByIndex(1), &dValue);
    if (lStatus == 0)
        lStatus = pfnKernel(dTarget, dValue, &dResult);
    if (lStatus == 0)
        lStatus = CQXOperator::WriteRealOnly(op.GetResultOperand(), dResult);
    if (lStatus == 0)
        lStatus = CQXOperator::WriteReal(pTarget, dResult);
    return CQXOperator::Advance(lStatus, pc);
}

// Two real sides combine as the real form does; otherwise the complex kernel runs and
// the target becomes complex.
long CombineComplex(CQXOperator& op, RealKernel pfnReal, ComplexKernel pfnComplex, long& pc)
{
    CQXDatum* pTarget = op.GetOperandByIndex(0);
    CQXDatum* pValue = op.GetOperandByIndex(1);
    if (!pTarget || !pValue)
        return kErrorTooFewOperands;
    if (!pTarget->IsComplex() && !pValue->IsComplex())
        return CombineReal(op, pfnReal, pc);
    SQXComplex tTarget{};
    SQXComplex tValue{};
    SQXComplex tResult{};
    long lStatus = ReadParts(pTarget, &tTarget);
    if (lStatus == 0)
        lStatus = ReadParts(pValue, &tValue);
    if (lStatus == 0)
        lStatus = pfnComplex(tTarget, tValue, &tResult);
    if (lStatus == 0)
        lStatus = CQXOperator::WriteComplex(op.GetResultOperand(), tResult.dReal, tResult.dImaginary);
    if (lStatus == 0)
        lStatus = CQXOperator::WriteComplex(pTarget, tResult.dReal, tResult.dImaginary);
    return CQXOperator::Advance(lStatus, pc);
}

// Two real numbers swap their values; when either is complex both become complex and
// swap both parts. The result is the target's new value.
long SwapNumbers(CQXDatum* pTarget, CQXDatum* pValue, CQXDatum* pResult)
{
    SQXComplex tTarget{};
    SQXComplex tValue{};
    long lStatus = ReadParts(pTarget, &tTarget);
    if (lStatus == 0)
        lStatus = ReadParts(pValue, &tValue);
    if (lStatus != 0)
        return lStatus;
    if (!pTarget->IsComplex() && !pValue->IsComplex()) {
        lStatus = CQXOperator::WriteReal(pTarget, tValue.dReal);
        if (lStatus == 0)
            lStatus = CQXOperator::WriteReal(pValue, tTarget.dReal);
        return lStatus != 0 ? lStatus : CQXOperator::WriteRealOnly(pResult, tValue.dReal);
    }
    lStatus = CQXOperator::WriteComplex(pTarget, tValue.dReal, tValue.dImaginary);
    if (lStatus == 0)
        lStatus = CQXOperator::WriteComplex(pValue, tTarget.dReal, tTarget.dImaginary);
    return lStatus != 0 ? lStatus : CQXOperator::WriteComplex(pResult, tValue.dReal, tValue.dImaginary);
}

// Each string takes the other's old text cut to its own capacity - 1, in place: the
// common prefix swaps, and the longer copy's rest still lies unchanged in the other
// element. The result takes the target's new text.
long SwapTexts(CQXDatum* pTarget, CQXDatum* pValue, CQXDatum* pResult)
{
    auto* pszTarget = static_cast<char*>(pTarget->GetValue(0, false));
    auto* pszValue = static_cast<char*>(pValue->GetValue(0, false));
    if (!pszTarget || !pszValue || pTarget->GetAtomSize() < 1 || pValue->GetAtomSize() < 1)
        return kErrorOutOfMemory;
    if (pszTarget != pszValue) {
        std::size_t cchTarget = StringLength(pValue, pszValue, static_cast<std::size_t>(pTarget->GetAtomSize()) - 1);
        std::size_t cchValue = StringLength(pTarget, pszTarget, static_cast<std::size_t>(pValue->GetAtomSize()) - 1);
        std::size_t cchCommon = std::min(cchTarget, cchValue);
        std::swap_ranges(pszTarget, pszTarget + cchCommon, pszValue);
        if (cchTarget > cchCommon)
            std::memcpy(pszTarget + cchCommon, pszValue + cchCommon, cchTarget - cchCommon);
        else if (cchValue > cchCommon)
            std::memcpy(pszValue + cchCommon, pszTarget + cchCommon, cchValue - cchCommon);
        pszTarget[cchTarget] = '\0';
        pszValue[cchValue] = '\0';
    }
    return CopyText(pResult, pTarget);
}

long SwapBooleans(CQXDatum* pTarget, CQXDatum* pValue, CQXDatum* pResult)
{
    bool bTarget = ReadBoolean(pTarget);
    bool bValue = ReadBoolean(pValue);
    long lStatus = CQXOperator::WriteBoolean(pTarget, bValue);
    if (lStatus == 0)
        lStatus = CQXOperator::WriteBoolean(pValue, bTarget);
    return lStatus != 0 ? lStatus : CQXOperator::WriteBoolean(pResult, bValue);
}

}  // namespace

CQXAssignOperator::CQXAssignOperator()
{
    SetObjectTag("__OLOAOT__");
    m_bVerifyOnBuild = true;
}

long CQXAssignOperator::VerifyOperands()
{
    return VerifyStore(*this, false);
}

EQXDataType CQXAssignOperator::GetReturnType()
{
    return ValueType(*this);
}

long CQXAssignOperator::DoOperation(long& pc)
{
    return AssignByResultType(*this, pc);
}

// A complex value makes a numeric target complex and gives it both parts.
long CQXAssignOperator::DoComplexOperation(long& pc)
{
    CQXDatum* pTarget = GetOperandByIndex(0);
    CQXDatum* pValue = GetOperandByIndex(1);
    bool bNumeric = m_pResultOperand && (m_pResultOperand->GetDataType() == eQXTypeNumber ||
                                         m_pResultOperand->GetDataType() == eQXTypeComplex);
    if (!bNumeric || !pTarget || !pValue || !pValue->IsComplex())
        return DoOperation(pc);
    SQXComplex tValue{};
    long lStatus = ReadParts(pValue, &tValue);
    if (lStatus == 0)
        lStatus = WriteComplex(m_pResultOperand, tValue.dReal, tValue.dImaginary);
    if (lStatus == 0)
        lStatus = WriteComplex(pTarget, tValue.dReal, tValue.dImaginary);
    return Advance(lStatus, pc);
}

template <EQXCompoundAssignment kForm>
long CQXCompoundAssignOperator<kForm>::VerifyOperands()
{
    long lStatus = CheckOperandList(*this);
    if (lStatus != 0)
        return lStatus;
    CQXDatum* pTarget = GetOperandByIndex(0);
    CQXDatum* pValue = GetOperandByIndex(1);
    if (pTarget->IsConstant())
        return kErrorNotLValue;
    if (!IsNumberValue(pValue)) {
        if (pValue->GetDataType() == eQXTypeNone)
            return kErrorNotDefined;
        if (kForm == eQXAddAssign && IsStringValue(pValue)) {
            m_lSubstituteID = kOpAppend;
            return kVerifyUseSubstitute;
        }
        return kErrorNotANumber;
    }
    if (!IsNumberValue(pTarget)) {
        // A string target appends too: its value may still become a text, as the
        // addition in s += "a" + "b" does in a later pass.
        if (kForm == eQXAddAssign && IsStringValue(pTarget)) {
            m_lSubstituteID = kOpAppend;
            return kVerifyUseSubstitute;
        }
        return pTarget->GetDataType() == eQXTypeNone ? kErrorNotDefined : kErrorNotANumber;
    }
    return RetypeResult(m_pResultOperand, pTarget, pValue);
}

template <EQXCompoundAssignment kForm>
long CQXCompoundAssignOperator<kForm>::DoOperation(long& pc)
{
    return CombineReal(*this, kRealKernels[kForm], pc);
}

template <EQXCompoundAssignment kForm>
long CQXCompoundAssignOperator<kForm>::DoComplexOperation(long& pc)
{
    if constexpr (kForm == eQXModuloAssign)
        return CombineReal(*this, kRealKernels[kForm], pc);
    else
        return CombineComplex(*this, kRealKernels[kForm], kComplexKernels[kForm], pc);
}

template class CQXCompoundAssignOperator<eQXAddAssign>;
template class CQXCompoundAssignOperator<eQXSubtractAssign>;
template class CQXCompoundAssignOperator<eQXMultiplyAssign>;
template class CQXCompoundAssignOperator<eQXDivideAssign>;
template class CQXCompoundAssignOperator<eQXModuloAssign>;

CQXAddAssignOperator::CQXAddAssignOperator()
{
    SetObjectTag("__OLOAAO__");
}

CQXSubAssignOperator::CQXSubAssignOperator()
{
    SetObjectTag("__OLOSAO__");
}

CQXMultAssignOperator::CQXMultAssignOperator()
{
    SetObjectTag("__OLOMAOC__");
}

CQXDivAssignOperator::CQXDivAssignOperator()
{
    SetObjectTag("__OLODAO__");
}

CQXModAssignOperator::CQXModAssignOperator()
{
    SetObjectTag("__OLOMAOB__");
}

CQXExchangeAssignOperator::CQXExchangeAssignOperator()
{
    SetObjectTag("__OLOEAO__");
    m_bVerifyOnBuild = true;
}

long CQXExchangeAssignOperator::VerifyOperands()
{
    return VerifyStore(*this, true);
}

EQXDataType CQXExchangeAssignOperator::GetReturnType()
{
    return ValueType(*this);
}

long CQXExchangeAssignOperator::DoOperation(long& pc)
{
    CQXDatum* pTarget = GetOperandByIndex(0);
    CQXDatum* pValue = GetOperandByIndex(1);
    if (!pTarget || !pValue || !m_pResultOperand)
        return kErrorTooFewOperands;
    long lStatus = 0;
    switch (m_pResultOperand->GetDataType()) {
    case eQXTypeNumber:
    case eQXTypeComplex:
        lStatus = SwapNumbers(pTarget, pValue, m_pResultOperand);
        break;
    case eQXTypeString:
        lStatus = SwapTexts(pTarget, pValue, m_pResultOperand);
        break;
    case eQXTypeBoolean:
        lStatus = SwapBooleans(pTarget, pValue, m_pResultOperand);
        break;
    default:
        break;
    }
    return Advance(lStatus, pc);
}
