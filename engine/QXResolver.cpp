// The resolvers' run loops, the binding of the optimized resolver's inline steps,
// and the context's resolver slots.

#include "QXResolver.h"

#include "QXArena.h"
#include "QXDatum.h"
#include "QXErrorID.h"
#include "QXExecutor.h"
#include "QXMathKernels.h"
#include "QXOperator.h"
#include "QXOperatorID.h"
#include "QXPlainSteps.h"

#include <iterator>
#include <new>

namespace {

// Whether 'aeKinds' follow one another in the enumeration, first to last, so that
// a range test finds them and an index into them tells the kind of the same place
// in a list beside them.
template <std::size_t N>
constexpr bool LieTogether(const EQXInlineKind (&aeKinds)[N])
{
    for (std::size_t i = 1; i < N; ++i)
        if (aeKinds[i] != aeKinds[0] + static_cast<long>(i))
            return false;
    return true;
}

// Whether 'eKind' is one of 'aeKinds', which lie together.
template <std::size_t N>
constexpr bool IsAmong(EQXInlineKind eKind, const EQXInlineKind (&aeKinds)[N])
{
    return eKind >= aeKinds[0] && eKind <= aeKinds[N - 1];
}

// Comparisons of two numbers; the same taking the branch after them; an assigned
// sum taking that branch too. Each list in the same order.
constexpr EQXInlineKind kComparisons[] = {
    eQXInlineEqual,   eQXInlineNotEqual,    eQXInlineLess,
    eQXInlineGreater, eQXInlineLessOrEqual, eQXInlineGreaterOrEqual,
};
static_assert(LieTogether(kComparisons));
constexpr EQXInlineKind kComparisonsThenBranch[] = {
    eQXInlineEqualThenBranch,   eQXInlineNotEqualThenBranch,    eQXInlineLessThenBranch,
    eQXInlineGreaterThenBranch, eQXInlineLessOrEqualThenBranch, eQXInlineGreaterOrEqualThenBranch,
};
static_assert(LieTogether(kComparisonsThenBranch) && std::size(kComparisonsThenBranch) == std::size(kComparisons));
constexpr EQXInlineKind kIncrementsThenBranch[] = {
    eQXInlineAddThenAssignThenEqualBranch,       eQXInlineAddThenAssignThenNotEqualBranch,
    eQXInlineAddThenAssignThenLessBranch,        eQXInlineAddThenAssignThenGreaterBranch,
    eQXInlineAddThenAssignThenLessOrEqualBranch, eQXInlineAddThenAssignThenGreaterOrEqualBranch,
};
static_assert(LieTogether(kIncrementsThenBranch) && std::size(kIncrementsThenBranch) == std::size(kComparisons));

// Logical operators over booleans.
constexpr EQXInlineKind kLogicals[] = {eQXInlineAnd, eQXInlineOr, eQXInlineExOr, eQXInlineNot};
static_assert(LieTogether(kLogicals));

// The kinds QXS_RunPlainStep computes a number for and then moves on to the next step.
constexpr EQXInlineKind kNumberKinds[] = {
    eQXInlineAdd,           eQXInlineSubtract,        eQXInlineMultiply,           eQXInlineDivide,
    eQXInlineRemainder,     eQXInlinePower,           eQXInlineFirstPower,         eQXInlineNegate,
    eQXInlineSine,          eQXInlineCosine,          eQXInlineTangent,            eQXInlineSineOfRadians,
    eQXInlineCosineOfRadians, eQXInlineTangentOfRadians, eQXInlineSquareRoot,      eQXInlineAbsoluteValue,
    eQXInlineSquare,        eQXInlineCube,            eQXInlineMinimum,            eQXInlineMaximum,
    eQXInlineFunction,      eQXInlineScaledFunction,  eQXInlineBitwiseAnd,         eQXInlineBitwiseOr,
    eQXInlineBitwiseExOr,   eQXInlineBitwiseImplication, eQXInlineBitwiseEquivalence, eQXInlineOnesComplement,
};
static_assert(LieTogether(kNumberKinds));

// The circular functions with the angle factor; the same in radians, without it.
constexpr EQXInlineKind kCircularKinds[] = {eQXInlineSine, eQXInlineCosine, eQXInlineTangent};
static_assert(LieTogether(kCircularKinds));
constexpr EQXInlineKind kRadiansCircularKinds[] = {
    eQXInlineSineOfRadians,
    eQXInlineCosineOfRadians,
    eQXInlineTangentOfRadians,
};
static_assert(LieTogether(kRadiansCircularKinds) && std::size(kRadiansCircularKinds) == std::size(kCircularKinds));

// The arithmetic a circular function in radians is fused with, and the fused kinds,
// by arithmetic and then by function in the orders of the two lists.
constexpr EQXInlineKind kArithmeticKinds[] = {eQXInlineAdd, eQXInlineSubtract, eQXInlineMultiply, eQXInlineDivide};
static_assert(LieTogether(kArithmeticKinds));
constexpr EQXInlineKind kArithmeticThenCircularKinds[] = {
    eQXInlineAddThenSine,      eQXInlineAddThenCosine,      eQXInlineAddThenTangent,
    eQXInlineSubtractThenSine, eQXInlineSubtractThenCosine, eQXInlineSubtractThenTangent,
    eQXInlineMultiplyThenSine, eQXInlineMultiplyThenCosine, eQXInlineMultiplyThenTangent,
    eQXInlineDivideThenSine,   eQXInlineDivideThenCosine,   eQXInlineDivideThenTangent,
};
static_assert(LieTogether(kArithmeticThenCircularKinds) &&
              std::size(kArithmeticThenCircularKinds) == std::size(kArithmeticKinds) * std::size(kCircularKinds));

// GetResolver gives the complex baseline resolver for the classes from its own to
// this one.
constexpr int kLastComplexClass = 6;
static_assert(kLastComplexClass == eQXComplexBaselineResolver + 2, "classes 4, 5 and 6");

// What a run that ends in no plain number has at hand at the end step.
constexpr double kNoPlainNumber = 0.0;

// The slots of the context's resolvers; no other slot is filled.
constexpr int kOptimizedSlot = 0;
constexpr int kComplexSlot = 1;
constexpr int kBaselineSlot = 2;

unsigned long CountOf(const SQXRunProgram& tProgram)
{
    return tProgram.lCount > 0 ? static_cast<unsigned long>(tProgram.lCount) : 0;
}

// The value a run that passes the last operator gives: that operator's result, or
// without operators the lone operand.
CQXDatum* FinalValueOf(const SQXRunProgram& tProgram)
{
    if (tProgram.lCount <= 0)
        return tProgram.pLoneOperand;
    return tProgram.ppResults ? tProgram.ppResults[tProgram.lCount - 1] : nullptr;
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

// Every operator's real form; a non-zero status ends the run. With kStopsAtRepeat,
// the run also stops after the first operator that does not move the counter on (a
// loop, a jump back), with '*pbRepeats' set: the operators from there on may run
// again.
template <bool kStopsAtRepeat = false>
long RunRealForms(const SQXRunProgram& tProgram, long& pc, bool* pbRepeats = nullptr)
{
    CQXOperator* const* ppOperators = tProgram.ppOperators;
    const unsigned long ulCount = CountOf(tProgram);
    while (IsWithin(pc, ulCount)) {
        const long lAt = pc;
        long lStatus = ppOperators[pc]->DoOperation(pc);
        if (lStatus != 0)
            return lStatus;
        if (kStopsAtRepeat && pc <= lAt) {
            *pbRepeats = true;
            return 0;
        }
    }
    return FinishRun(pc, ulCount);
}

// Whether the program has its steps, taking their room from its arena the first
// time they are needed.
bool HasStepRoom(SQXRunProgram& tProgram)
{
    if (!tProgram.pSteps && tProgram.pStepArena)
        tProgram.pSteps = tProgram.pStepArena->AllocateArray<SQXInlineStep>(CountOf(tProgram) + 1);
    return tProgram.pSteps != nullptr;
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

// The kinds that read a second number operand (the circular functions read the
// angle factor in its place).
bool IsBinary(EQXInlineKind eKind)
{
    switch (eKind) {
    case eQXInlineAdd:
    case eQXInlineSubtract:
    case eQXInlineMultiply:
    case eQXInlineDivide:
    case eQXInlineRemainder:
    case eQXInlinePower:
    case eQXInlineMinimum:
    case eQXInlineMaximum:
    case eQXInlineBitwiseAnd:
    case eQXInlineBitwiseOr:
    case eQXInlineBitwiseExOr:
    case eQXInlineBitwiseImplication:
    case eQXInlineBitwiseEquivalence:
    case eQXInlineAssign:
    case eQXInlineEqual:
    case eQXInlineNotEqual:
    case eQXInlineLess:
    case eQXInlineGreater:
    case eQXInlineLessOrEqual:
    case eQXInlineGreaterOrEqual:
    case eQXInlineAnd:
    case eQXInlineOr:
    case eQXInlineExOr: return true;
    default: return false;
    }
}

bool IsComparison(EQXInlineKind eKind)
{
    return IsAmong(eKind, kComparisons);
}

bool IsLogical(EQXInlineKind eKind)
{
    return IsAmong(eKind, kLogicals);
}

// The kinds that take the context's angle factor as their second operand.
bool TakesFactor(EQXInlineKind eKind)
{
    return IsAmong(eKind, kCircularKinds) || eKind == eQXInlineScaledFunction;
}

// Whether 'ppOperands', 'lCount' of them, are a base and the constant exponent 1.
bool AreBaseAndConstantOne(CQXDatum* const* ppOperands, long lCount)
{
    const double* pdExponent = ppOperands && lCount == 2 ? BindableNumber(ppOperands[1]) : nullptr;
    return pdExponent && ppOperands[1]->IsConstant() && *pdExponent == 1.0;
}

// The kind of circular function 'eKind' with its operand in radians.
EQXInlineKind InRadians(EQXInlineKind eKind)
{
    return kRadiansCircularKinds[eKind - kCircularKinds[0]];
}

// Whether an operator with 'lCount' operands fits the inline kind: min and max take
// any count but are inlined for two only; square and cube ignore their second
// operand; a jump, a loop's opener and an exit read none, a branch its condition.
bool FitsOperandCount(EQXInlineKind eKind, long lCount)
{
    if (eKind == eQXInlineMinimum || eKind == eQXInlineMaximum)
        return lCount == 2;
    if (eKind == eQXInlineJump || eKind == eQXInlineOpenLoop || eKind == eQXInlineExit)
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
    if (IsLogical(eKind)) {
        pStep->pbFirst = BindableBoolean(ppOperands[0]);
        pStep->pbSecond = bBinary ? BindableBoolean(ppOperands[1]) : nullptr;
        pStep->pbResult = BindableBoolean(pResult);
        return pStep->pbFirst && (!bBinary || pStep->pbSecond) && pStep->pbResult;
    }
    pStep->pdFirst = BindableNumber(ppOperands[0]);
    pStep->pdSecond = bBinary ? BindableNumber(ppOperands[1]) : nullptr;
    if (IsComparison(eKind))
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
// until loop goes in untested on the first pass, which its opener's state tells.
bool BindBranch(SQXInlineStep* pStep, CQXOperator& op, const CQXDatum* pCondition, long i, long lCount)
{
    pStep->pbFirst = BindableBoolean(pCondition);
    pStep->ucTakenByte = kTrueByte;
    if (op.GetOperatorID() == kOpDo) {
        if (!op.GetConditionSense()) {
            pStep->ucTakenByte = kFalseByte;
            pStep->pOpener = op.GetTopLinkOperator();
        }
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

// A loop's opening keyword: the state it leaves in itself, and always's true result.
bool BindLoopOpener(SQXInlineStep* pStep, CQXOperator& op, const CQXDatum* pResult)
{
    pStep->pOpener = &op;
    pStep->bOpenState = op.GetOperatorID() != kOpUntil;
    if (op.GetOperatorID() != kOpAlways)
        return true;
    pStep->pbResult = BindableBoolean(pResult);
    return pStep->pbResult != nullptr;
}

bool WritesBoolean(EQXInlineKind eKind)
{
    return IsComparison(eKind) || IsLogical(eKind);
}

// The kind that also assigns its result; eQXInlineCall for a kind without one.
EQXInlineKind AssigningKindOf(EQXInlineKind eKind)
{
    switch (eKind) {
    case eQXInlineAdd: return eQXInlineAddThenAssign;
    case eQXInlineSubtract: return eQXInlineSubtractThenAssign;
    case eQXInlineMultiply: return eQXInlineMultiplyThenAssign;
    case eQXInlineDivide: return eQXInlineDivideThenAssign;
    case eQXInlineMultiplyThenAdd: return eQXInlineMultiplyThenAddThenAssign;
    case eQXInlineMultiplyThenSubtract: return eQXInlineMultiplyThenSubtractThenAssign;
    default: return eQXInlineCall;
    }
}

// The comparison 'eKind' that also takes the branch after it.
EQXInlineKind BranchingKindOf(EQXInlineKind eKind)
{
    return kComparisonsThenBranch[eKind - kComparisons[0]];
}

bool IsComparisonThenBranch(EQXInlineKind eKind)
{
    return IsAmong(eKind, kComparisonsThenBranch);
}

// The arithmetic 'eArithmetic' that also computes the circular function in radians
// 'eFunction' of its number.
EQXInlineKind ThenCircularKindOf(EQXInlineKind eArithmetic, EQXInlineKind eFunction)
{
    return kArithmeticThenCircularKinds[(eArithmetic - kArithmeticKinds[0]) * std::size(kRadiansCircularKinds) +
                                        (eFunction - kRadiansCircularKinds[0])];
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

// The steps a run may enter other than from the step before: the first, and every
// link of every operator (a superset of the links taken). A step fused into the one
// before it must be none of them.
void MarkEntries(SQXRunProgram& tProgram)
{
    tProgram.pSteps[0].bEntered = true;
    for (long i = 0; i < tProgram.lCount; ++i) {
        const CQXOperator* pOperator = tProgram.ppOperators[i];
        if (!pOperator)
            continue;
        for (long lLink : {pOperator->GetSkipLink(), pOperator->GetTrueLink(), pOperator->GetFalseLink()})
            if (IsTarget(lLink, tProgram.lCount))
                tProgram.pSteps[lLink].bEntered = true;
    }
}

// Whether the result of operator 'i' is read by anyone but operator 'lFused', the
// step fused with it: by another operator, or as the run's result.
bool IsReadBeyond(const SQXRunProgram& tProgram, long i, long lFused)
{
    if (i == tProgram.lCount - 1 || !tProgram.plResultReaders)
        return true;
    long lReader = tProgram.plResultReaders[i];
    return lReader != 0 && lReader != lFused;
}

// The step right after step 'i' when step 'i' may do its work as well: bound, not
// entered from anywhere else, and the only reader of step 'i's result.
const SQXInlineStep* FusableFollower(const SQXRunProgram& tProgram, long i)
{
    if (i + 1 >= tProgram.lCount || tProgram.pSteps[i + 1].bEntered || IsReadBeyond(tProgram, i, i + 1))
        return nullptr;
    return &tProgram.pSteps[i + 1];
}

// How far step 'lWay' lies ahead of step 'i', when that is at most kMaxStepSpan;
// else 0.
unsigned char SpanOf(long i, long lWay)
{
    long lSpan = lWay - i;
    return lSpan >= 1 && lSpan <= kMaxStepSpan ? static_cast<unsigned char>(lSpan) : 0;
}

// Step 'i' of 'pSteps' goes on to step 'lNext' of them, or as a branch to step
// 'lTaken' or 'lOther'.
void SetWays(SQXInlineStep* pSteps, long i, long lNext, long lTaken, long lOther)
{
    SQXInlineStep& s = pSteps[i];
    s.pNext = pSteps + lNext;
    s.pTaken = pSteps + lTaken;
    s.pOther = pSteps + lOther;
    s.ucNextSpan = SpanOf(i, lNext);
    s.ucTakenSpan = SpanOf(i, lTaken);
    s.ucOtherSpan = SpanOf(i, lOther);
}

// Whether steps 'i' and 'i' + 1 are products that only the sum or difference
// right after them reads, first product first, with neither of the later two
// entered from elsewhere.
bool AreSummedProducts(const SQXRunProgram& tProgram, long i)
{
    const SQXInlineStep* pSteps = tProgram.pSteps;
    if (i + 2 >= tProgram.lCount || pSteps[i].eKind != eQXInlineMultiply || pSteps[i + 1].eKind != eQXInlineMultiply)
        return false;
    const SQXInlineStep& tSum = pSteps[i + 2];
    return (tSum.eKind == eQXInlineAdd || tSum.eKind == eQXInlineSubtract) && !pSteps[i + 1].bEntered &&
           !tSum.bEntered && tSum.pdFirst == pSteps[i].pdResult && tSum.pdSecond == pSteps[i + 1].pdResult &&
           !IsReadBeyond(tProgram, i, i + 2) && !IsReadBeyond(tProgram, i + 1, i + 2);
}

// With every step bound: where step 'i' goes next, and the assignment or branch
// right after it that it does as well.
void ChainStep(SQXRunProgram& tProgram, long i)
{
    SQXInlineStep* pSteps = tProgram.pSteps;
    const long lCount = tProgram.lCount;
    SQXInlineStep& s = pSteps[i];
    const SQXInlineStep* pFollower = FusableFollower(tProgram, i);
    long lNext = i + 1;
    long lTaken = lNext;
    long lOther = lNext;
    if (s.eKind == eQXInlineJump) {
        lNext = FollowJumps(pSteps, s.lTarget, lCount);
    } else if (s.eKind == eQXInlineAssign || s.eKind == eQXInlineOpenLoop) {
        lNext = FollowJumps(pSteps, lNext, lCount);
    } else if (s.eKind == eQXInlineBranch) {
        if (s.pOpener)
            s.eKind = eQXInlineEnterOrBranch;
        lTaken = FollowJumps(pSteps, s.lTarget, lCount);
        lOther = FollowJumps(pSteps, s.lOtherTarget, lCount);
    } else if (WritesBoolean(s.eKind) && pFollower && pFollower->eKind == eQXInlineBranch && !pFollower->pOpener &&
               pFollower->pbFirst == s.pbResult) {
        // The branch's ways, true first; a comparison takes them without its byte.
        bool bTakenOnTrue = pFollower->ucTakenByte == kTrueByte;
        lTaken = FollowJumps(pSteps, bTakenOnTrue ? pFollower->lTarget : pFollower->lOtherTarget, lCount);
        lOther = FollowJumps(pSteps, bTakenOnTrue ? pFollower->lOtherTarget : pFollower->lTarget, lCount);
        s.ucTakenByte = kTrueByte;
        if (IsComparison(s.eKind))
            s.eKind = BranchingKindOf(s.eKind);
    } else if (AreSummedProducts(tProgram, i)) {
        const SQXInlineStep& tSecond = pSteps[i + 1];
        const SQXInlineStep& tSum = pSteps[i + 2];
        s.eKind = tSum.eKind == eQXInlineAdd ? eQXInlineSumOfProducts : eQXInlineDifferenceOfProducts;
        s.pdOtherFirst = tSecond.pdFirst;
        s.pdOtherSecond = tSecond.pdSecond;
        s.pdSumResult = tSum.pdResult;
        lNext = FollowJumps(pSteps, i + 3, lCount);
    } else if (s.eKind == eQXInlineMultiply && pFollower &&
               (pFollower->eKind == eQXInlineAdd || pFollower->eKind == eQXInlineSubtract) &&
               (pFollower->pdFirst == s.pdResult || pFollower->pdSecond == s.pdResult)) {
        s.eKind = pFollower->eKind == eQXInlineAdd ? eQXInlineMultiplyThenAdd : eQXInlineMultiplyThenSubtract;
        s.bProductFirst = pFollower->pdFirst == s.pdResult;
        s.pdAddend = s.bProductFirst ? pFollower->pdSecond : pFollower->pdFirst;
        s.pdSumResult = pFollower->pdResult;
        lNext = i + 2;
        // The sum's assignment too.
        const SQXInlineStep* pAssign = FusableFollower(tProgram, i + 1);
        if (pAssign && pAssign->eKind == eQXInlineAssign && pAssign->pdSecond == s.pdSumResult &&
            !IsReadBeyond(tProgram, i + 2, -1)) {
            s.eKind = AssigningKindOf(s.eKind);
            s.pdTarget = pAssign->pdTarget;
            lNext = i + 3;
        }
        lNext = FollowJumps(pSteps, lNext, lCount);
    } else if (IsAmong(s.eKind, kArithmeticKinds) && pFollower && IsAmong(pFollower->eKind, kRadiansCircularKinds) &&
               pFollower->pdFirst == s.pdResult) {
        s.eKind = ThenCircularKindOf(s.eKind, pFollower->eKind);
        s.pdResult = pFollower->pdResult;
        lNext = FollowJumps(pSteps, i + 2, lCount);
    } else if (AssigningKindOf(s.eKind) != eQXInlineCall && pFollower && pFollower->eKind == eQXInlineAssign &&
               pFollower->pdSecond == s.pdResult && !IsReadBeyond(tProgram, i + 1, -1)) {
        s.eKind = AssigningKindOf(s.eKind);
        s.pdTarget = pFollower->pdTarget;
        lNext = FollowJumps(pSteps, i + 2, lCount);
    }
    SetWays(pSteps, i, lNext, lTaken, lOther);
}

// With every step chained: a sum that assigns, 's', whose next step is a comparison
// that takes a branch, runs that comparison and takes its ways too.
void FuseTestAfterIncrement(SQXInlineStep& s)
{
    const SQXInlineStep& tTest = *s.pNext;
    if (s.eKind != eQXInlineAddThenAssign || !IsComparisonThenBranch(tTest.eKind))
        return;
    s.eKind = kIncrementsThenBranch[tTest.eKind - kComparisonsThenBranch[0]];
    s.pdOtherFirst = tTest.pdFirst;
    s.pdOtherSecond = tTest.pdSecond;
    s.pTaken = tTest.pTaken;
    s.pOther = tTest.pOther;
}

bool MakesNumberAndFollows(EQXInlineKind eKind)
{
    return IsAmong(eKind, kNumberKinds);
}

// Whether the number step 's' computes last is the one at 'pdLastResult'.
bool GivesLastResult(const SQXInlineStep& s, const double* pdLastResult)
{
    if (s.eKind == eQXInlineMultiplyThenAdd || s.eKind == eQXInlineMultiplyThenSubtract ||
        s.eKind == eQXInlineSumOfProducts || s.eKind == eQXInlineDifferenceOfProducts)
        return s.pdSumResult == pdLastResult;
    return (MakesNumberAndFollows(s.eKind) || IsAmong(s.eKind, kArithmeticThenCircularKinds)) &&
           s.pdResult == pdLastResult;
}

// The kinds QXS_RunPlainStep runs only with kCallsKernels.
bool CallsKernel(EQXInlineKind eKind)
{
    return eKind == eQXInlinePower || eKind == eQXInlineFirstPower || eKind == eQXInlineFunction ||
           eKind == eQXInlineScaledFunction || IsAmong(eKind, kCircularKinds) ||
           IsAmong(eKind, kRadiansCircularKinds) || IsAmong(eKind, kArithmeticThenCircularKinds);
}

// Runs 'fnVisit'(CQXDatum*) on each plain value that a bound step may read or write
// (its operands and its result) and on the value a run past the end gives when the
// steps hand its number over.
template <typename F>
void ForEachBoundValue(const SQXRunProgram& tProgram, F fnVisit)
{
    auto VisitPlain = [&](CQXDatum* pValue) {
        if (BindableNumber(pValue) || BindableBoolean(pValue))
            fnVisit(pValue);
    };
    for (long i = 0; i < tProgram.lCount; ++i) {
        if (tProgram.pSteps[i].eKind == eQXInlineCall)
            continue;
        CQXDatum* const* ppOperands = tProgram.pppOperandLists ? tProgram.pppOperandLists[i] : nullptr;
        for (long j = 0; ppOperands && j < tProgram.ppOperators[i]->GetOperandCount(); ++j)
            VisitPlain(ppOperands[j]);
        if (tProgram.ppResults)
            VisitPlain(tProgram.ppResults[i]);
    }
    if (tProgram.pdLastResult)
        VisitPlain(FinalValueOf(tProgram));
}

// Whether step 's' may lead to 'pEnd'.
bool LeadsTo(const SQXInlineStep& s, const SQXInlineStep* pEnd)
{
    if (s.eKind == eQXInlineExit)
        return false;
    return s.pNext == pEnd || s.pTaken == pEnd || s.pOther == pEnd;
}

// Which of the 'lSteps' chained steps at 'pSteps', and the end step after them,
// have the number at 'pdLastResult' at hand as they finish (bGivesLastResult).
void MarkLastResultAtHand(SQXInlineStep* pSteps, long lSteps, const double* pdLastResult)
{
    SQXInlineStep* const pEnd = pSteps + lSteps;
    // Without steps the run starts at the end, with no number at hand.
    pEnd->bGivesLastResult = pdLastResult != nullptr && lSteps > 0;
    for (long i = 0; i < lSteps; ++i) {
        SQXInlineStep& s = pSteps[i];
        s.bGivesLastResult = pdLastResult && GivesLastResult(s, pdLastResult);
        if (LeadsTo(s, pEnd) && !s.bGivesLastResult)
            pEnd->bGivesLastResult = false;
    }
}

// Whether step 'i' of a program does nothing but go on to the step after it: a
// folded constant, whose number is in its result already, a label, the end of an
// if.
bool OnlyGoesOn(const SQXInlineStep& s, long i)
{
    return s.eKind == eQXInlineJump && s.lTarget == i + 1;
}

// Sets where a run from the first operator starts (pFirstStep): the chained steps
// laid out again without the steps that only go on, where there are such steps and
// the room for the layout can be had, else the steps themselves. Each way leads
// where it did, past the steps left out, as the step after them; a step that goes
// on to the step after it does so in the layout too.
void LayOutRun(SQXRunProgram& tProgram)
{
    tProgram.pFirstStep = tProgram.pSteps;
    const long lCount = tProgram.lCount;
    long lLeftOut = 0;
    for (long i = 0; i < lCount; ++i)
        lLeftOut += OnlyGoesOn(tProgram.pSteps[i], i);
    if (lLeftOut == 0 || !tProgram.pStepArena)
        return;
    if (!tProgram.pRunSteps || !tProgram.plRunSlots) {
        tProgram.pRunSteps = tProgram.pStepArena->AllocateArray<SQXInlineStep>(CountOf(tProgram) + 1);
        tProgram.plRunSlots = tProgram.pStepArena->AllocateUnfilledArray<long>(CountOf(tProgram) + 1);
        if (!tProgram.pRunSteps || !tProgram.plRunSlots)
            return;
    }
    const SQXInlineStep* const pSteps = tProgram.pSteps;
    SQXInlineStep* const pRun = tProgram.pRunSteps;
    long* const plSlots = tProgram.plRunSlots;
    long lSlot = 0;
    for (long i = 0; i <= lCount; ++i) {
        plSlots[i] = lSlot;
        if (i == lCount || !OnlyGoesOn(pSteps[i], i))
            pRun[lSlot++] = pSteps[i];
    }
    auto SlotOf = [&](const SQXInlineStep* pWay) { return plSlots[pWay - pSteps]; };
    for (long n = 0; n + 1 < lSlot; ++n) {
        const SQXInlineStep& s = pRun[n];
        SetWays(pRun, n, SlotOf(s.pNext), SlotOf(s.pTaken), SlotOf(s.pOther));
    }
    MarkLastResultAtHand(pRun, lSlot - 1, tProgram.pdLastResult);
    tProgram.pFirstStep = pRun;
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
    // Without a context, operands count as radians.
    : m_pdAngleToRadiansFactor(pContext ? pContext->GetAngleToRadiansFactorAddress() : &kRadiansFactor)
    , m_pdRadiansToAngleFactor(pContext ? pContext->GetRadiansToAngleFactorAddress() : &kRadiansFactor)
    , m_pStorageMoves(pContext ? &pContext->GetStorageMoves() : &CQXStorageMoves::Shared())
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
    case kOpWhile:
    case kOpUntil:
    case kOpAlways: return eQXInlineOpenLoop;
    case kOpReturn:
    case kOpExit: return eQXInlineExit;
    default: return eQXInlineCall;
    }
}

const double* CQXRealOptimizedResolver::FactorAddressOf(EQXKernelFactor eFactor) const
{
    return eFactor == eQXFromRadians ? m_pdRadiansToAngleFactor : m_pdAngleToRadiansFactor;
}

void CQXRealOptimizedResolver::BindStep(SQXRunProgram& tProgram, long i) const
{
    SQXInlineStep& tStep = tProgram.pSteps[i];
    tStep = SQXInlineStep{};
    CQXOperator* pOperator = tProgram.ppOperators[i];
    if (!pOperator)
        return;
    EQXInlineKind eKind = GetInlineKind(pOperator->GetOperatorID());
    SQXRealKernel tKernel;
    if (eKind == eQXInlineCall && pOperator->GetRealKernel(&tKernel)) {
        eKind = tKernel.eFactor == eQXNoFactor ? eQXInlineFunction : eQXInlineScaledFunction;
        tStep.pfnFunction = tKernel.pfnKernel;
        tStep.pfnScaledFunction = tKernel.pfnScaledKernel;
        if (eKind == eQXInlineFunction ? !tStep.pfnFunction : !tStep.pfnScaledFunction)
            eKind = eQXInlineCall;
    }
    // Radians as the context measures angles now: a change to or from them has the
    // steps bound again (CQXExecutor::SetAngleUnit).
    if (IsAmong(eKind, kCircularKinds) && *m_pdAngleToRadiansFactor == kRadiansFactor)
        eKind = InRadians(eKind);
    CQXDatum** ppOperands = tProgram.pppOperandLists ? tProgram.pppOperandLists[i] : nullptr;
    // A constant's value stays what the binding reads.
    if (eKind == eQXInlinePower && AreBaseAndConstantOne(ppOperands, pOperator->GetOperandCount()))
        eKind = eQXInlineFirstPower;
    if (eKind == eQXInlineCall || !FitsOperandCount(eKind, pOperator->GetOperandCount()))
        return;
    const CQXDatum* pResult = tProgram.ppResults ? tProgram.ppResults[i] : nullptr;
    bool bBound = false;
    if (eKind == eQXInlineJump)
        bBound = BindJump(&tStep, *pOperator, i, tProgram.lCount);
    else if (eKind == eQXInlineOpenLoop)
        bBound = BindLoopOpener(&tStep, *pOperator, pResult);
    else if (eKind == eQXInlineExit)
        bBound = true;
    else if (ppOperands && eKind == eQXInlineBranch)
        bBound = BindBranch(&tStep, *pOperator, ppOperands[0], i, tProgram.lCount);
    else if (ppOperands && tProgram.ppResults)
        bBound = BindValues(&tStep, eKind, ppOperands, pResult);
    if (bBound && TakesFactor(eKind))
        tStep.pdSecond = FactorAddressOf(eKind == eQXInlineScaledFunction ? tKernel.eFactor : eQXToRadians);
    if (bBound)
        tStep.eKind = eKind;
    else
        tStep = SQXInlineStep{};  // no half-bound call
}

// A value that the steps of two contexts bind is watched by the shared count; so
// are all the values of steps that bind one of those, which then read that count.
CQXStorageMoves& CQXRealOptimizedResolver::WatchBoundValues(const SQXRunProgram& tProgram) const
{
    CQXStorageMoves& own = *m_pStorageMoves;
    bool bShared = own.IsShared();
    ForEachBoundValue(tProgram, [&](CQXDatum* pValue) { bShared = bShared || !pValue->WatchStorage(own); });
    if (!bShared)
        return own;
    ForEachBoundValue(tProgram, [](CQXDatum* pValue) { pValue->ShareStorageWatch(); });
    return CQXStorageMoves::Shared();
}

void CQXRealOptimizedResolver::BindSteps(SQXRunProgram& tProgram) const
{
    if (!tProgram.pSteps)
        return;
    // Read before any address is taken: a move from here on changes the count the
    // steps compare with.
    const unsigned long ulOwnCount = m_pStorageMoves->GetCount();
    const unsigned long ulSharedCount = CQXStorageMoves::Shared().GetCount();
    const long lCount = tProgram.lCount;
    SQXInlineStep* const pEnd = tProgram.pSteps + lCount;
    // Without a step that runs through DoOperation no operator code, and so no host
    // code, runs inside a real run.
    bool bCallsOperators = false;
    bool bCallsKernels = false;
    tProgram.pdLastResult = BindableNumber(FinalValueOf(tProgram));
    for (long i = 0; i < lCount; ++i) {
        BindStep(tProgram, i);
        tProgram.pSteps[i].lIndex = i;
        if (tProgram.pSteps[i].eKind == eQXInlineCall)
            bCallsOperators = true;
        if (CallsKernel(tProgram.pSteps[i].eKind))
            bCallsKernels = true;
    }
    *pEnd = SQXInlineStep{};
    pEnd->eKind = eQXInlineEnd;
    pEnd->pdFirst = tProgram.pdLastResult ? tProgram.pdLastResult : &kNoPlainNumber;
    pEnd->lIndex = lCount;
    if (lCount > 0)
        MarkEntries(tProgram);
    for (long i = 0; i < lCount; ++i)
        ChainStep(tProgram, i);
    for (long i = 0; i < lCount; ++i)
        FuseTestAfterIncrement(tProgram.pSteps[i]);
    MarkLastResultAtHand(tProgram.pSteps, lCount, tProgram.pdLastResult);
    LayOutRun(tProgram);
    const CQXStorageMoves& moves = WatchBoundValues(tProgram);
    tProgram.pMoves = &moves;
    tProgram.ulBoundGeneration = moves.IsShared() ? ulSharedCount : ulOwnCount;
    tProgram.bStepsBound = true;
    tProgram.ulPlainRunGeneration = !bCallsOperators ? tProgram.ulBoundGeneration : kNoPlainRun;
    tProgram.ulKernelFreeRunGeneration =
        bCallsKernels || !tProgram.pdLastResult ? kNoPlainRun : tProgram.ulPlainRunGeneration;
}

// The loops walk the steps by pointer, each step naming the next, and turn it into
// the counter only where an operator needs it. The plain loop runs the kinds that
// run no operator, till the end step; at the first other step it hands the run to
// RunSteps, which runs every kind and calls operators. An operator it calls may
// move value storage (retype, dimension, link); the steps are bound again when it
// did.
long CQXRealOptimizedResolver::Resolve(SQXRunProgram& tProgram, long& pc)
{
    if (!tProgram.pSteps || !tProgram.HoldsSteps() || !IsWithin(pc, CountOf(tProgram)))
        return RunSteps(tProgram, pc);
    SQXPlainRun tRun = QXS_RunPlainSteps<true>(pc == 0 ? tProgram.pFirstStep : tProgram.pSteps + pc);
    if (!tRun.pStopped) {
        pc = tProgram.lCount;
        return 0;
    }
    return GoOnFrom(tProgram, tRun.pStopped, tRun.lStatus, pc);
}

long CQXRealOptimizedResolver::GoOnFrom(SQXRunProgram& tProgram, const SQXInlineStep* pStopped, long lStatus,
                                        long& pc) const
{
    pc = pStopped->lIndex;  // a failed inline operator leaves the counter on itself
    return lStatus != 0 ? lStatus : RunSteps(tProgram, pc);
}

// Binding a step costs more than running its operator once, so a run in which no
// operator runs twice is cheaper without the steps.
long CQXRealOptimizedResolver::ResolveNew(SQXRunProgram& tProgram, long& pc)
{
    if (tProgram.bStepsBound)
        return Resolve(tProgram, pc);
    bool bRepeats = false;
    long lStatus = RunRealForms<true>(tProgram, pc, &bRepeats);
    return bRepeats ? RunSteps(tProgram, pc) : lStatus;
}

long CQXRealOptimizedResolver::RunSteps(SQXRunProgram& tProgram, long& pc) const
{
    if (!HasStepRoom(tProgram))
        return RunRealForms(tProgram, pc);
    if (!tProgram.HoldsSteps())
        BindSteps(tProgram);
    const unsigned long ulCount = CountOf(tProgram);
    if (!IsWithin(pc, ulCount))
        return FinishRun(pc, ulCount);
    const SQXInlineStep* const pFirst = tProgram.pSteps;
    const SQXInlineStep* s = pFirst + pc;
    for (;;) {
        long lStatus = 0;
        const SQXInlineStep* pNext = nullptr;
        double dNumber = 0.0;
        if (QXS_RunPlainStep<true>(*s, &pNext, &lStatus, &dNumber)) {
            if (lStatus != 0) {
                pc = s - pFirst;  // a failed inline operator leaves the counter on itself
                return lStatus;
            }
            s = pNext;
            continue;
        }
        pc = s - pFirst;
        if (s->eKind == eQXInlineEnd)
            return 0;
        lStatus = tProgram.ppOperators[pc]->DoOperation(pc);
        if (lStatus != 0)
            return lStatus;
        if (!tProgram.HoldsSteps())
            BindSteps(tProgram);
        if (!IsWithin(pc, ulCount))
            return FinishRun(pc, ulCount);
        s = pFirst + pc;
    }
}

CQXResolver* CQXExecutor::GetResolver(EQXResolverClass eClass)
{
    int nSlot = kOptimizedSlot;
    if (eClass == eQXRealBaselineResolver)
        nSlot = kBaselineSlot;
    else if (eClass >= eQXComplexBaselineResolver && eClass <= kLastComplexClass)
        nSlot = kComplexSlot;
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
