// The resolvers' run loops, the binding of the optimized resolver's inline steps,
// and the context's resolver slots.

#include "QXResolver.h"

#include "QXDatum.h"
#include "QXErrorID.h"
#include "QXExecutor.h"
#include "QXMathKernels.h"
#include "QXOperator.h"
#include "QXOperatorID.h"
#include "QXPlainSteps.h"

#include <new>

namespace {

// The angle factor of a resolver without a context: operands count as radians.
constexpr double kRadiansFactor = 1.0;

// The slots of the context's resolvers; no other slot is filled.
constexpr int kOptimizedSlot = 0;
constexpr int kComplexSlot = 1;
constexpr int kBaselineSlot = 2;

unsigned long CountOf(const SQXRunProgram& tProgram)
{
    return tProgram.lCount > 0 ? static_cast<unsigned long>(tProgram.lCount) : 0;
}

// The counter as an index of the program: one unsigned test covers both ends, a
// negative counter being a very large one.
bool IsWithin(long pc, unsigned long ulCount)
{
    return static_cast<unsigned long>(pc) < ulCount;
}

// A run that left the loop without a status: past its last operator, or thrown
// off the program by a counter outside it.
long FinishRun(long pc, unsigned long ulCount)
{
    return static_cast<unsigned long>(pc) == ulCount ? 0 : kErrorInvocationFailed;
}

// Every operator's real form; a non-zero status ends the run.
long RunRealForms(const SQXRunProgram& tProgram, long& pc)
{
    CQXOperator* const* ppOperators = tProgram.ppOperators;
    const unsigned long ulCount = CountOf(tProgram);
    while (IsWithin(pc, ulCount)) {
        long lStatus = ppOperators[pc]->DoOperation(pc);
        if (lStatus != 0)
            return lStatus;
    }
    return FinishRun(pc, ulCount);
}

// Operands and results that are no plain numbers are read and written through their
// type by the operator itself.
double* BindableNumber(const CQXDatum* pValue)
{
    return pValue ? pValue->GetNumberAddress() : nullptr;
}

// The byte of a plain boolean: a scalar cell of type 20 that is no proxy.
unsigned char* BindableBoolean(const CQXDatum* pValue)
{
    if (!pValue || pValue->GetDataType() != eQXTypeBoolean || pValue->IsProxy() || pValue->IsArray())
        return nullptr;
    return static_cast<unsigned char*>(pValue->GetValue());
}

bool IsBinary(EQXInlineKind eKind)
{
    return (eKind >= eQXInlineAdd && eKind <= eQXInlinePower) || eKind == eQXInlineMinimum ||
           eKind == eQXInlineMaximum || (eKind >= eQXInlineBitwiseAnd && eKind <= eQXInlineBitwiseEquivalence) ||
           (eKind >= eQXInlineAssign && eKind <= eQXInlineExOr);
}

// Whether an operator with 'lCount' operands fits the inline kind: min and max take
// any count but are inlined for two only; square and cube ignore their second
// operand; a jump reads none, a branch its condition.
bool FitsOperandCount(EQXInlineKind eKind, long lCount)
{
    if (eKind == eQXInlineMinimum || eKind == eQXInlineMaximum)
        return lCount == 2;
    if (eKind == eQXInlineJump)
        return true;
    return lCount >= (IsBinary(eKind) ? 2 : 1);
}

// The values of a kind that computes: numbers, booleans, or both for the
// comparisons. False when one of them is not plain.
bool BindValues(SQXInlineStep* pStep, EQXInlineKind eKind, CQXDatum* const* ppOperands, const CQXDatum* pResult)
{
    bool bBinary = IsBinary(eKind);
    if (eKind == eQXInlineAssign) {
        pStep->pdTarget = BindableNumber(ppOperands[0]);
        pStep->pdSecond = BindableNumber(ppOperands[1]);
        pStep->pdResult = BindableNumber(pResult);
        return pStep->pdTarget && pStep->pdSecond && pStep->pdResult;
    }
    if (eKind >= eQXInlineAnd && eKind <= eQXInlineNot) {
        pStep->pbFirst = BindableBoolean(ppOperands[0]);
        pStep->pbSecond = bBinary ? BindableBoolean(ppOperands[1]) : nullptr;
        pStep->pbResult = BindableBoolean(pResult);
        return pStep->pbFirst && (!bBinary || pStep->pbSecond) && pStep->pbResult;
    }
    pStep->pdFirst = BindableNumber(ppOperands[0]);
    pStep->pdSecond = bBinary ? BindableNumber(ppOperands[1]) : nullptr;
    if (eKind >= eQXInlineEqual && eKind <= eQXInlineGreaterOrEqual)
        pStep->pbResult = BindableBoolean(pResult);
    else
        pStep->pdResult = BindableNumber(pResult);
    return pStep->pdFirst && (!bBinary || pStep->pdSecond) && (pStep->pbResult || pStep->pdResult);
}

// A link the counter may take: an operator of the program or its end.
bool IsTarget(long lTarget, long lCount)
{
    return lTarget >= 0 && lTarget <= lCount;
}

// Where the jump of operator 'i' goes: a label, a folded constant and the end of
// an if move on; the end of a select with a default, which may go back to it,
// stays a call.
bool BindJump(SQXInlineStep* pStep, const CQXOperator& op, long i, long lCount)
{
    long lTarget = op.GetSkipLink();
    if (op.GetOperatorID() == kOpLabel || op.GetOperatorID() == kOpNumericConstant) {
        lTarget = i + 1;
    } else if (op.GetOperatorID() == kOpEnd) {
        const CQXOperator* pOpener = op.GetTopLinkOperator();
        long lOpenerID = pOpener ? pOpener->GetOperatorID() : 0;
        if ((lOpenerID == kOpSelect || lOpenerID == kOpWhen) && pOpener->GetFalseLink() != -1)
            return false;
        lTarget = i + 1;
    }
    pStep->lTarget = lTarget;
    return IsTarget(lTarget, lCount);
}

// The two ways of the branch of operator 'i' on its boolean condition. The do of an
// until loop, whose first pass goes in untested, stays a call.
bool BindBranch(SQXInlineStep* pStep, const CQXOperator& op, const CQXDatum* pCondition, long i, long lCount)
{
    pStep->pbFirst = BindableBoolean(pCondition);
    pStep->ucTakenByte = kTrueByte;
    if (op.GetOperatorID() == kOpDo) {
        if (!op.GetConditionSense())
            return false;
        pStep->lTarget = i + 1;
        pStep->lOtherTarget = op.GetSkipLink();
    } else {
        if (op.GetOperatorID() == kOpUnless)
            pStep->ucTakenByte = kFalseByte;
        pStep->lTarget = op.GetTrueLink();
        pStep->lOtherTarget = op.GetFalseLink() >= 1 ? op.GetFalseLink() : op.GetSkipLink();
    }
    return pStep->pbFirst && IsTarget(pStep->lTarget, lCount) && IsTarget(pStep->lOtherTarget, lCount);
}

// Binds the step of operator 'i'; it stays a call when a value is not plain or a
// link leaves the program.
void BindStep(SQXRunProgram& tProgram, long i)
{
    SQXInlineStep& tStep = tProgram.pSteps[i];
    tStep = SQXInlineStep{};
    CQXOperator* pOperator = tProgram.ppOperators[i];
    EQXInlineKind eKind = pOperator ? CQXRealOptimizedResolver::GetInlineKind(pOperator->GetOperatorID())
                                    : eQXInlineCall;
    CQXDatum** ppOperands = tProgram.pppOperandLists ? tProgram.pppOperandLists[i] : nullptr;
    if (eKind == eQXInlineCall || !FitsOperandCount(eKind, pOperator->GetOperandCount()))
        return;
    bool bBound = false;
    if (eKind == eQXInlineJump)
        bBound = BindJump(&tStep, *pOperator, i, tProgram.lCount);
    else if (ppOperands && eKind == eQXInlineBranch)
        bBound = BindBranch(&tStep, *pOperator, ppOperands[0], i, tProgram.lCount);
    else if (ppOperands && tProgram.ppResults)
        bBound = BindValues(&tStep, eKind, ppOperands, tProgram.ppResults[i]);
    if (bBound)
        tStep.eKind = eKind;
    else
        tStep = SQXInlineStep{};  // no half-bound call
}

bool WritesBoolean(EQXInlineKind eKind)
{
    return eKind >= eQXInlineEqual && eKind <= eQXInlineNot;
}

// The kind that also assigns its result; eQXInlineCall for a kind without one.
EQXInlineKind AssigningKindOf(EQXInlineKind eKind)
{
    switch (eKind) {
    case eQXInlineAdd: return eQXInlineAddThenAssign;
    case eQXInlineSubtract: return eQXInlineSubtractThenAssign;
    case eQXInlineMultiply: return eQXInlineMultiplyThenAssign;
    case eQXInlineDivide: return eQXInlineDivideThenAssign;
    default: return eQXInlineCall;
    }
}

// Jumps that only lead to each other run for ever; past this many hops their own
// steps do so.
constexpr int kMaxJumpHops = 8;

// The step control reaches from step 'lIndex' on: past the inline jumps there,
// which do nothing else.
long FollowJumps(const SQXInlineStep* pSteps, long lIndex, long lCount)
{
    for (int nHop = 0; nHop < kMaxJumpHops && lIndex < lCount && pSteps[lIndex].eKind == eQXInlineJump; ++nHop)
        lIndex = pSteps[lIndex].lTarget;
    return lIndex;
}

// With every step bound: where step 'i' goes next, and the assignment or branch
// right after it that it does as well.
void ChainStep(SQXInlineStep* pSteps, long i, long lCount)
{
    SQXInlineStep& s = pSteps[i];
    const SQXInlineStep* pFollower = i + 1 < lCount ? &pSteps[i + 1] : nullptr;
    long lNext = i + 1;
    long lTaken = lNext;
    long lOther = lNext;
    EQXInlineKind eAssigning = AssigningKindOf(s.eKind);
    if (s.eKind == eQXInlineJump) {
        lNext = FollowJumps(pSteps, s.lTarget, lCount);
    } else if (s.eKind == eQXInlineAssign) {
        lNext = FollowJumps(pSteps, lNext, lCount);
    } else if (s.eKind == eQXInlineBranch) {
        lTaken = FollowJumps(pSteps, s.lTarget, lCount);
        lOther = FollowJumps(pSteps, s.lOtherTarget, lCount);
    } else if (WritesBoolean(s.eKind) && pFollower && pFollower->eKind == eQXInlineBranch &&
               pFollower->pbFirst == s.pbResult) {
        s.ucTakenByte = pFollower->ucTakenByte;
        lTaken = FollowJumps(pSteps, pFollower->lTarget, lCount);
        lOther = FollowJumps(pSteps, pFollower->lOtherTarget, lCount);
    } else if (eAssigning != eQXInlineCall && pFollower && pFollower->eKind == eQXInlineAssign &&
               pFollower->pdSecond == s.pdResult) {
        s.eKind = eAssigning;
        s.pdTarget = pFollower->pdTarget;
        s.pdAssignResult = pFollower->pdResult;
        lNext = FollowJumps(pSteps, i + 2, lCount);
    } else if (s.eKind == eQXInlineMultiply && pFollower &&
               (pFollower->eKind == eQXInlineAdd || pFollower->eKind == eQXInlineSubtract) &&
               (pFollower->pdFirst == s.pdResult || pFollower->pdSecond == s.pdResult)) {
        s.eKind = pFollower->eKind == eQXInlineAdd ? eQXInlineMultiplyThenAdd : eQXInlineMultiplyThenSubtract;
        s.bProductFirst = pFollower->pdFirst == s.pdResult;
        s.pdAddend = s.bProductFirst ? pFollower->pdSecond : pFollower->pdFirst;
        s.pdSumResult = pFollower->pdResult;
        lNext = FollowJumps(pSteps, i + 2, lCount);
    }
    s.pNext = pSteps + lNext;
    s.pTaken = pSteps + lTaken;
    s.pOther = pSteps + lOther;
    s.bFollows = lNext == i + 1 && lTaken == lNext && lOther == lNext;
}

// The kinds QXS_RunPlainStep computes a number for and then moves on to the next step.
bool MakesNumberAndFollows(EQXInlineKind eKind)
{
    return (eKind >= eQXInlineAdd && eKind <= eQXInlineRemainder) || eKind == eQXInlineNegate ||
           (eKind >= eQXInlineSquareRoot && eKind <= eQXInlineOnesComplement);
}

// Whether the number step 's' computes last is the one at 'pdLastResult'.
bool GivesLastResult(const SQXInlineStep& s, const double* pdLastResult)
{
    if (s.eKind == eQXInlineMultiplyThenAdd || s.eKind == eQXInlineMultiplyThenSubtract)
        return s.pdSumResult == pdLastResult;
    return MakesNumberAndFollows(s.eKind) && s.pdResult == pdLastResult;
}

// A step of a kind that calls the C library's mathematics; the circular functions
// take the angle factor as it is now.
[[gnu::always_inline]] inline long RunFunctionStep(const SQXInlineStep& s, double dToRadians)
{
    switch (s.eKind) {
    case eQXInlinePower: return QXK_Power(*s.pdFirst, *s.pdSecond, s.pdResult);
    case eQXInlineSine: return QXK_Sine(*s.pdFirst, dToRadians, s.pdResult);
    case eQXInlineCosine: return QXK_Cosine(*s.pdFirst, dToRadians, s.pdResult);
    case eQXInlineTangent: return QXK_Tangent(*s.pdFirst, dToRadians, s.pdResult);
    default: return 0;  // no other kind reaches here
    }
}

}  // namespace

CQXResolver::CQXResolver()
{
    SetObjectTag("__OLORE__");
}

CQXRealBaselineResolver::CQXRealBaselineResolver()
{
    SetObjectTag("__OLORERB__");
}

long CQXRealBaselineResolver::Resolve(SQXRunProgram& tProgram, long& pc)
{
    return RunRealForms(tProgram, pc);
}

CQXComplexBaselineResolver::CQXComplexBaselineResolver()
{
    SetObjectTag("__OLORECB__");
}

long CQXComplexBaselineResolver::Resolve(SQXRunProgram& tProgram, long& pc)
{
    CQXOperator* const* ppOperators = tProgram.ppOperators;
    const unsigned long ulCount = CountOf(tProgram);
    while (IsWithin(pc, ulCount)) {
        long lAt = pc;
        long lStatus = ppOperators[pc]->DoComplexOperation(pc);
        if (lStatus == kStatusResultNeedsComplex) {
            // A complex form has no further mode to turn to: one that asks again
            // without moving on would run for ever.
            if (pc == lAt)
                return kErrorResultIsComplex;
            lStatus = 0;
        }
        if (lStatus != 0)
            return lStatus;
    }
    return FinishRun(pc, ulCount);
}

CQXRealOptimizedResolver::CQXRealOptimizedResolver(const CQXExecutor* pContext)
    : m_pdAngleToRadiansFactor(pContext ? pContext->GetAngleToRadiansFactorAddress() : &kRadiansFactor)
{
    SetObjectTag("__OLORERO__");
}

EQXInlineKind CQXRealOptimizedResolver::GetInlineKind(long lOperatorID)
{
    switch (lOperatorID) {
    case kOpAddition: return eQXInlineAdd;
    case kOpSubtraction: return eQXInlineSubtract;
    case kOpMultiplication: return eQXInlineMultiply;  // not the implied multiplication
    case kOpDivision: return eQXInlineDivide;
    case kOpModulo: return eQXInlineRemainder;
    case kOpExponent:
    case kOpExponentAlias: return eQXInlinePower;
    case kOpNegation:
    case kOpNegationOfOperand: return eQXInlineNegate;
    case kOpSine: return eQXInlineSine;
    case kOpCosine: return eQXInlineCosine;
    case kOpTangent: return eQXInlineTangent;
    case kOpSquareRoot: return eQXInlineSquareRoot;
    case kOpAbsoluteValue: return eQXInlineAbsoluteValue;
    case kOpSquare: return eQXInlineSquare;
    case kOpCube: return eQXInlineCube;
    case kOpNumericConstant: return eQXInlineJump;
    case kOpMinimum: return eQXInlineMinimum;
    case kOpMaximum: return eQXInlineMaximum;
    case kOpBitwiseAnd: return eQXInlineBitwiseAnd;
    case kOpBitwiseOr: return eQXInlineBitwiseOr;
    case kOpBitwiseExOr: return eQXInlineBitwiseExOr;
    case kOpBitwiseImplication: return eQXInlineBitwiseImplication;
    case kOpBitwiseEquivalence: return eQXInlineBitwiseEquivalence;
    case kOpOnesComplement:
    case kOpOnesComplementOfOperand: return eQXInlineOnesComplement;
    case kOpAssign: return eQXInlineAssign;
    case kOpEqual: return eQXInlineEqual;
    case kOpNotEqual:
    case kOpNotEqualAlias: return eQXInlineNotEqual;
    case kOpLessThan: return eQXInlineLess;
    case kOpGreaterThan: return eQXInlineGreater;
    case kOpLessOrEqual: return eQXInlineLessOrEqual;
    case kOpGreaterOrEqual: return eQXInlineGreaterOrEqual;
    case kOpAnd:
    case kOpAndWord: return eQXInlineAnd;
    case kOpOr:
    case kOpOrWord: return eQXInlineOr;
    case kOpExOr:
    case kOpExOrWord: return eQXInlineExOr;
    case kOpNot:
    case kOpNotWord:
    case kOpNotOfOperand:
    case kOpNotWordOfOperand: return eQXInlineNot;
    case kOpThen:
    case kOpElse:
    case kOpEnd:
    case kOpNext:
    case kOpGoto:
    case kOpLabel:
    case kOpBreak:
    case kOpContinue: return eQXInlineJump;
    case kOpIf:
    case kOpUnless:
    case kOpDo: return eQXInlineBranch;
    default: return eQXInlineCall;
    }
}

void CQXRealOptimizedResolver::BindSteps(SQXRunProgram& tProgram)
{
    if (!tProgram.pSteps)
        return;
    tProgram.ulBoundGeneration = CQXDatum::GetStorageGeneration();
    // Without a step that runs through DoOperation no operator code, and so no host
    // code, runs inside a real run.
    bool bCallsOperators = false;
    tProgram.pdLastResult =
        tProgram.lCount > 0 && tProgram.ppResults ? BindableNumber(tProgram.ppResults[tProgram.lCount - 1]) : nullptr;
    for (long i = 0; i < tProgram.lCount; ++i) {
        BindStep(tProgram, i);
        if (tProgram.pSteps[i].eKind == eQXInlineCall)
            bCallsOperators = true;
    }
    for (long i = 0; i < tProgram.lCount; ++i)
        ChainStep(tProgram.pSteps, i, tProgram.lCount);
    for (long i = 0; i < tProgram.lCount; ++i)
        tProgram.pSteps[i].bGivesLastResult = tProgram.pdLastResult && GivesLastResult(tProgram.pSteps[i], tProgram.pdLastResult);
    tProgram.bStepsBound = true;
    tProgram.ulPlainRunGeneration =
        tProgram.lCount > 0 && !bCallsOperators ? tProgram.ulBoundGeneration : kNoPlainRun;
}

// The loops walk the steps by pointer, each step naming the next, and turn it into
// the counter only where an operator needs it. The plain loop runs the kinds that
// call nothing, so it keeps everything in registers and saves none; at the first
// other step it hands the run to RunSteps, which runs every kind and calls
// operators. An operator it calls may move value storage (retype, dimension, link);
// the steps are bound again when it did.
long CQXRealOptimizedResolver::Resolve(SQXRunProgram& tProgram, long& pc)
{
    if (!tProgram.pSteps || !tProgram.bStepsBound || tProgram.ulBoundGeneration != CQXDatum::GetStorageGeneration() ||
        !IsWithin(pc, CountOf(tProgram)))
        return RunSteps(tProgram, pc);
    SQXPlainRun tRun = QXS_RunPlainSteps(tProgram, tProgram.pSteps + pc);
    if (!tRun.pStopped) {
        pc = tProgram.lCount;
        return 0;
    }
    pc = tRun.pStopped - tProgram.pSteps;  // a failed inline operator leaves the counter on itself
    return tRun.lStatus != 0 ? tRun.lStatus : RunSteps(tProgram, pc);
}

long CQXRealOptimizedResolver::RunSteps(SQXRunProgram& tProgram, long& pc) const
{
    if (!tProgram.pSteps)
        return RunRealForms(tProgram, pc);
    if (!tProgram.bStepsBound || tProgram.ulBoundGeneration != CQXDatum::GetStorageGeneration())
        BindSteps(tProgram);
    const unsigned long ulCount = CountOf(tProgram);
    if (!IsWithin(pc, ulCount))
        return FinishRun(pc, ulCount);
    const double* pdToRadians = m_pdAngleToRadiansFactor;
    const SQXInlineStep* const pFirst = tProgram.pSteps;
    const SQXInlineStep* const pEnd = pFirst + ulCount;
    const SQXInlineStep* s = pFirst + pc;
    do {
        long lStatus = 0;
        const SQXInlineStep* pNext = nullptr;
        double dNumber = 0.0;
        if (!QXS_RunPlainStep(*s, &pNext, &lStatus, &dNumber)) {
            if (s->eKind == eQXInlineCall) {
                pc = s - pFirst;
                lStatus = tProgram.ppOperators[pc]->DoOperation(pc);
                if (lStatus != 0)
                    return lStatus;
                if (tProgram.ulBoundGeneration != CQXDatum::GetStorageGeneration())
                    BindSteps(tProgram);
                if (!IsWithin(pc, ulCount))
                    return FinishRun(pc, ulCount);
                s = pFirst + pc;
                continue;
            }
            lStatus = RunFunctionStep(*s, *pdToRadians);
            pNext = s + 1;
        }
        if (lStatus != 0) {
            pc = s - pFirst;  // a failed inline operator leaves the counter on itself
            return lStatus;
        }
        s = pNext;
    } while (s != pEnd);
    pc = static_cast<long>(ulCount);
    return 0;
}

CQXResolver* CQXExecutor::GetResolver(EQXResolverClass eClass)
{
    int nSlot = kOptimizedSlot;
    if (eClass == eQXRealBaselineResolver)
        nSlot = kBaselineSlot;
    else if (eClass >= eQXComplexBaselineResolver && eClass <= eQXComplexBaselineResolver + 2)
        nSlot = kComplexSlot;  // 4, 5 and 6
    CQXResolver*& pResolver = m_apResolvers[nSlot];
    if (!pResolver) {
        if (nSlot == kBaselineSlot)
            pResolver = new (std::nothrow) CQXRealBaselineResolver();
        else if (nSlot == kComplexSlot)
            pResolver = new (std::nothrow) CQXComplexBaselineResolver();
        else
            pResolver = new (std::nothrow) CQXRealOptimizedResolver(this);
        if (pResolver)
            pResolver->SetParentObject(this);
    }
    return pResolver;
}
