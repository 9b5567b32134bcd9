// The control-flow keywords: their checks of conditions, labels and codes, and
// their moves of the program counter along the links the link pass set.

#include "QXControlFlowOperators.h"

#include "QXArithmeticKernels.h"
#include "QXExpression.h"
#include "QXOperandChecks.h"
#include "QXOperatorID.h"
#include "QXRelationalOperators.h"

namespace {

constexpr long kNoLink = -1;

// The operand count, then a condition that is a boolean.
long CheckCondition(CQXOperator& op)
{
    long lStatus = CheckOperandSlots(op);
    if (lStatus != 0)
        return lStatus;
    return op.GetOperandByIndex(0)->GetDataType() == eQXTypeBoolean ? kVerifyAccepted : kErrorNotABoolean;
}

// The operand of goto or label: a label of the expression's own, which an
// undefined name becomes.
long CheckLabel(CQXOperator& op)
{
    long lStatus = CheckOperandSlots(op);
    if (lStatus != 0)
        return lStatus;
    CQXDatum* pLabel = op.GetOperandByIndex(0);
    if (!pLabel->IsUndefined())
        return pLabel->GetDataType() == eQXTypeLabel ? kVerifyAccepted : kErrorLabelNotDefined;
    CQXExpression* pExpression = ExpressionOf(op);
    if (!pExpression)
        return kErrorObjectNotFound;
    pExpression->SetNextSymbolScope('L');
    return DeclareName(op, pLabel, eQXTypeLabel);
}

bool IsSelect(const CQXOperator* pOperator)
{
    long lOperatorID = pOperator->GetOperatorID();
    return lOperatorID == kOpSelect || lOperatorID == kOpWhen;
}

// The code of seterror's operand: a number truncated toward zero (a NaN, an
// infinity or a number outside the long range gives the least long), a boolean as
// 1 or 0. kErrorTypeMismatch for any other value.
long ReadErrorCode(CQXDatum* pOperand, long* plCode)
{
    if (pOperand->GetDataType() == eQXTypeBoolean) {
        unsigned char uByte = kFalseByte;
        long lStatus = ReadBooleanByte(pOperand, &uByte);
        *plCode = uByte != kFalseByte ? 1 : 0;
        return lStatus;
    }
    if (!IsNumberValue(pOperand))
        return kErrorTypeMismatch;
    double dCode = 0.0;
    long lStatus = CQXOperator::ReadReal(pOperand, &dCode);
    *plCode = QXK_TruncateToInt64(dCode);
    return lStatus;
}

}  // namespace

template <long kOperands>
long CQXStatementOperator<kOperands>::VerifyOperands()
{
    return CheckOperandSlots(*this);
}

template <long kOperands>
CQXDatum* CQXStatementOperator<kOperands>::SetResultOperand(CQXDatum*)
{
    return nullptr;
}

template class CQXStatementOperator<0>;
template class CQXStatementOperator<1>;

// An if without then has no true link; the link pass refuses only the one that an
// end closes.
template <unsigned char kTakenByte>
long CQXConditionalOperator<kTakenByte>::DoOperation(long& pc)
{
    unsigned char uCondition = kFalseByte;
    long lStatus = ReadBooleanByte(GetOperandByIndex(0), &uCondition);
    if (lStatus != 0)
        return lStatus;
    if (uCondition != kTakenByte) {
        pc = m_lFalseLink >= 1 ? m_lFalseLink : m_lSkipLink;
        return 0;
    }
    if (m_lTrueLink == kNoLink)
        return kErrorInvocationFailed;
    pc = m_lTrueLink;
    return 0;
}

template <unsigned char kTakenByte>
long CQXConditionalOperator<kTakenByte>::VerifyOperands()
{
    return CheckCondition(*this);
}

template class CQXConditionalOperator<kTrueByte>;
template class CQXConditionalOperator<kFalseByte>;

CQXIfOperator::CQXIfOperator()
{
    SetObjectTag("__OLOIOB__");
}

CQXUnlessOperator::CQXUnlessOperator()
{
    SetObjectTag("__OLOUOB__");
}

template <long kOperands>
long CQXJumpOperator<kOperands>::DoOperation(long& pc)
{
    pc = this->m_lSkipLink;
    return 0;
}

template class CQXJumpOperator<0>;
template class CQXJumpOperator<1>;

CQXThenOperator::CQXThenOperator()
{
    SetObjectTag("__OLOTOC__");
}

CQXElseOperator::CQXElseOperator()
{
    SetObjectTag("__OLOEOB__");
}

CQXNextOperator::CQXNextOperator()
{
    SetObjectTag("__OLONOC__");
}

CQXBreakOperator::CQXBreakOperator()
{
    SetObjectTag("__OLOBOD__");
}

CQXContinueOperator::CQXContinueOperator()
{
    SetObjectTag("__OLOCOD__");
}

template <bool kFirstPassTested>
long CQXLoopOperator<kFirstPassTested>::DoOperation(long& pc)
{
    m_bState = kFirstPassTested;
    return Advance(0, pc);
}

template <bool kFirstPassTested>
long CQXLoopOperator<kFirstPassTested>::VerifyOperands()
{
    return CheckOperandSlots(*this);
}

template class CQXLoopOperator<true>;
template class CQXLoopOperator<false>;

CQXWhileOperator::CQXWhileOperator()
{
    SetObjectTag("__OLOWO__");
}

CQXUntilOperator::CQXUntilOperator()
{
    SetObjectTag("__OLOUOC__");
}

CQXAlwaysOperator::CQXAlwaysOperator()
{
    SetObjectTag("__OLOAO__");
}

long CQXAlwaysOperator::DoOperation(long& pc)
{
    m_bState = true;
    return Advance(WriteBoolean(m_pResultOperand, true), pc);
}

long CQXAlwaysOperator::VerifyOperands()
{
    return CheckOperandSlots(*this);
}

CQXDoOperator::CQXDoOperator()
{
    SetObjectTag("__OLODOG__");
}

// Only an until loop (the one whose sense is false) keeps a first pass in its
// opener's state: a while loop tests before every pass, however it was entered.
long CQXDoOperator::DoOperation(long& pc)
{
    CQXOperator* pOpener = m_pTopLinkOperator;
    if (!m_bConditionSense && pOpener && !pOpener->GetState()) {
        pOpener->SetState(true);
        return Advance(0, pc);
    }
    unsigned char uCondition = kFalseByte;
    long lStatus = ReadBooleanByte(GetOperandByIndex(0), &uCondition);
    if (lStatus != 0)
        return lStatus;
    if (uCondition == (m_bConditionSense ? kTrueByte : kFalseByte))
        return Advance(0, pc);
    pc = m_lSkipLink;
    return 0;
}

long CQXDoOperator::VerifyOperands()
{
    return CheckCondition(*this);
}

CQXEndOperator::CQXEndOperator()
{
    SetObjectTag("__OLOEOC__");
}

// A select that nothing matched goes back to its default, which runs its body: the
// cases a break or a jump passed over count as tried, so the default never waits
// for them and the end is not reached twice unmatched.
long CQXEndOperator::DoOperation(long& pc)
{
    CQXOperator* pOpener = m_pTopLinkOperator;
    if (pOpener && IsSelect(pOpener) && pOpener->GetFalseLink() != kNoLink && !pOpener->GetState()) {
        pOpener->SetBranchesLeft(0);
        pc = pOpener->GetFalseLink();
        return 0;
    }
    return Advance(0, pc);
}

CQXGotoOperator::CQXGotoOperator()
{
    SetObjectTag("__OLOGOH__");
}

long CQXGotoOperator::VerifyOperands()
{
    return CheckLabel(*this);
}

CQXLabelOperator::CQXLabelOperator()
{
    SetObjectTag("__OLOLOB__");
}

long CQXLabelOperator::DoOperation(long& pc)
{
    return Advance(0, pc);
}

long CQXLabelOperator::VerifyOperands()
{
    return CheckLabel(*this);
}

CQXSelectOperator::CQXSelectOperator()
{
    SetObjectTag("__OLOSOC__");
}

long CQXSelectOperator::DoOperation(long& pc)
{
    m_bState = false;
    m_lBranchesLeft = m_lBranchCount;
    return Advance(0, pc);
}

CQXCaseOperator::CQXCaseOperator()
{
    SetObjectTag("__OLOBOG__");
}

long CQXCaseOperator::DoOperation(long& pc)
{
    CQXOperator* pSelect = m_pTopLinkOperator;
    if (!pSelect)
        return kErrorInvocationFailed;  // never linked
    if (pSelect->GetState())
        return Advance(0, pc);  // an earlier clause runs into this one
    if (TestRelation(eQXEqual, GetOperandByIndex(0), pSelect->GetOperandByIndex(0))) {
        pSelect->SetState(true);
        return Advance(0, pc);
    }
    pSelect->SetBranchesLeft(pSelect->GetBranchesLeft() - 1);
    pc = m_lSkipLink;
    return 0;
}

CQXDefaultOperator::CQXDefaultOperator()
{
    SetObjectTag("__OLODOC__");
}

// A default before untried cases waits for them: the select's end comes back here
// when none of them matched.
long CQXDefaultOperator::DoOperation(long& pc)
{
    CQXOperator* pSelect = m_pTopLinkOperator;
    if (!pSelect)
        return kErrorInvocationFailed;  // never linked
    if (!pSelect->GetState() && pSelect->GetBranchesLeft() != 0) {
        pc = m_lSkipLink;
        return 0;
    }
    pSelect->SetState(true);
    return Advance(0, pc);
}

CQXReturnOperator::CQXReturnOperator()
{
    SetObjectTag("__OLOROK__");
}

long CQXReturnOperator::DoOperation(long&)
{
    return kStatusNormalExit;
}

long CQXReturnOperator::VerifyOperands()
{
    return CheckOperandSlots(*this);
}

CQXDatum* CQXReturnOperator::SetResultOperand(CQXDatum*)
{
    if (m_bOwnsResult)
        delete m_pResultOperand;
    m_pResultOperand = GetOperandByIndex(0);
    m_bOwnsResult = false;
    return m_pResultOperand;
}

EQXDataType CQXReturnOperator::GetReturnType()
{
    const CQXDatum* pOperand = GetOperandByIndex(0);
    return pOperand ? pOperand->GetDataType() : eQXTypeNone;
}

CQXExitOperator::CQXExitOperator()
{
    SetObjectTag("__OLOEOG__");
}

long CQXExitOperator::DoOperation(long&)
{
    return kStatusNormalExit;
}

CQXSetErrorOperator::CQXSetErrorOperator()
{
    SetObjectTag("__OLOSEO__");
}

long CQXSetErrorOperator::DoOperation(long& pc)
{
    long lCode = 0;
    long lStatus = ReadErrorCode(GetOperandByIndex(0), &lCode);
    if (lStatus != 0)
        return lStatus;
    if (CQXExpression* pExpression = ExpressionOf(*this))
        pExpression->SetErrorState(lCode);
    ++pc;
    return StatusOfErrorCode(lCode);
}

// A number or a boolean.
long CQXSetErrorOperator::VerifyOperands()
{
    long lStatus = CheckOperandSlots(*this);
    if (lStatus != 0)
        return lStatus;
    const CQXDatum* pCode = GetOperandByIndex(0);
    if (pCode->IsUndefined() || pCode->GetDataType() == eQXTypeNone)
        return kErrorNotDefined;
    if (pCode->GetDataType() != eQXTypeBoolean && !IsNumberValue(pCode))
        return kVerifyTypeMismatch;
    return kVerifyAccepted;
}

CQXClearErrorOperator::CQXClearErrorOperator()
{
    SetObjectTag("__OLOCEO__");
}

long CQXClearErrorOperator::DoOperation(long& pc)
{
    if (CQXExpression* pExpression = ExpressionOf(*this))
        pExpression->SetErrorState(0);
    return Advance(0, pc);
}
