// The resolvers' run loops, the binding of the optimized resolver's inline steps,
// and the context's resolver slots.

#include "QXResolver.h"

#include "QXArithmeticKernels.h"
#include "QXDatum.h"
#include "QXErrorID.h"
#include "QXExecutor.h"
#include "QXMathKernels.h"
#include "QXOperator.h"
#include "QXOperatorID.h"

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

bool IsBinary(EQXInlineKind eKind)
{
    return (eKind >= eQXInlineAdd && eKind <= eQXInlinePower) || eKind == eQXInlineMinimum ||
           eKind == eQXInlineMaximum;
}

// Whether an operator with 'lCount' operands fits the inline kind: min and max take
// any count but are inlined for two only; square ignores its second operand.
bool FitsOperandCount(EQXInlineKind eKind, long lCount)
{
    if (eKind == eQXInlineMinimum || eKind == eQXInlineMaximum)
        return lCount == 2;
    return lCount >= (IsBinary(eKind) ? 2 : 1);
}

// Binds the step of operator 'i'; it stays a call when a value is not a plain number.
void BindStep(SQXRunProgram& tProgram, long i)
{
    SQXInlineStep& tStep = tProgram.pSteps[i];
    tStep = SQXInlineStep{};
    CQXOperator* pOperator = tProgram.ppOperators[i];
    EQXInlineKind eKind = pOperator ? CQXRealOptimizedResolver::GetInlineKind(pOperator->GetOperatorID())
                                    : eQXInlineCall;
    CQXDatum** ppOperands = tProgram.pppOperandLists ? tProgram.pppOperandLists[i] : nullptr;
    long lArity = IsBinary(eKind) ? 2 : 1;
    if (eKind == eQXInlineCall || !ppOperands || !tProgram.ppResults ||
        !FitsOperandCount(eKind, pOperator->GetOperandCount()))
        return;
    const double* pdFirst = BindableNumber(ppOperands[0]);
    const double* pdSecond = lArity == 2 ? BindableNumber(ppOperands[1]) : nullptr;
    double* pdResult = BindableNumber(tProgram.ppResults[i]);
    if (!pdFirst || (lArity == 2 && !pdSecond) || !pdResult)
        return;
    tStep = {pdFirst, pdSecond, pdResult, eKind};
}

// Runs a step of a kind that calls nothing into '*plStatus'; false for the other
// kinds. Always inlined: each loop keeps the step's status in a register.
[[gnu::always_inline]] inline bool RunArithmeticStep(const SQXInlineStep& s, long* plStatus)
{
    switch (s.eKind) {
    case eQXInlineAdd: *plStatus = QXK_Add(*s.pdFirst, *s.pdSecond, s.pdResult); return true;
    case eQXInlineSubtract: *plStatus = QXK_Subtract(*s.pdFirst, *s.pdSecond, s.pdResult); return true;
    case eQXInlineMultiply: *plStatus = QXK_Multiply(*s.pdFirst, *s.pdSecond, s.pdResult); return true;
    case eQXInlineDivide: *plStatus = QXK_Divide(*s.pdFirst, *s.pdSecond, s.pdResult); return true;
    case eQXInlineRemainder: *plStatus = QXK_Remainder(*s.pdFirst, *s.pdSecond, s.pdResult); return true;
    case eQXInlineNegate: *plStatus = QXK_Negate(*s.pdFirst, s.pdResult); return true;
    case eQXInlineAbsoluteValue: *plStatus = QXK_AbsoluteValue(*s.pdFirst, s.pdResult); return true;
    case eQXInlineSquare: *plStatus = QXK_Square(*s.pdFirst, s.pdResult); return true;
    case eQXInlineMinimum: *plStatus = QXK_Minimum(*s.pdFirst, *s.pdSecond, s.pdResult); return true;
    case eQXInlineMaximum: *plStatus = QXK_Maximum(*s.pdFirst, *s.pdSecond, s.pdResult); return true;
    default: return false;
    }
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
    case eQXInlineSquareRoot: return QXK_SquareRoot(*s.pdFirst, s.pdResult);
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
    case kOpMinimum: return eQXInlineMinimum;
    case kOpMaximum: return eQXInlineMaximum;
    default: return eQXInlineCall;
    }
}

void CQXRealOptimizedResolver::BindSteps(SQXRunProgram& tProgram)
{
    if (!tProgram.pSteps)
        return;
    tProgram.ulBoundGeneration = CQXDatum::GetStorageGeneration();
    for (long i = 0; i < tProgram.lCount; ++i)
        BindStep(tProgram, i);
    tProgram.bStepsBound = true;
}

// The loops walk the steps by pointer and turn it into the counter only where an
// operator needs it. Resolve runs the arithmetic kinds, which call nothing, so its
// loop keeps everything in registers; at the first other step, or when the steps
// must be bound, it hands the run to RunSteps, which runs every kind and calls
// operators. An operator it calls may move value storage (retype, dimension, link);
// the steps are bound again when it did.
long CQXRealOptimizedResolver::Resolve(SQXRunProgram& tProgram, long& pc)
{
    const unsigned long ulCount = CountOf(tProgram);
    if (!tProgram.pSteps || !tProgram.bStepsBound || tProgram.ulBoundGeneration != CQXDatum::GetStorageGeneration() ||
        !IsWithin(pc, ulCount))
        return RunSteps(tProgram, pc);
    const SQXInlineStep* const pFirst = tProgram.pSteps;
    const SQXInlineStep* const pEnd = pFirst + ulCount;
    for (const SQXInlineStep* s = pFirst + pc; s != pEnd; ++s) {
        long lStatus = 0;
        if (!RunArithmeticStep(*s, &lStatus)) {
            pc = s - pFirst;
            return RunSteps(tProgram, pc);
        }
        if (lStatus != 0) {
            pc = s - pFirst;  // a failed inline operator leaves the counter on itself
            return lStatus;
        }
    }
    pc = static_cast<long>(ulCount);
    return 0;
}

// The counter lives in a local and goes out by reference only around a call.
long CQXRealOptimizedResolver::RunSteps(SQXRunProgram& tProgram, long& pc) const
{
    if (!tProgram.pSteps)
        return RunRealForms(tProgram, pc);
    if (!tProgram.bStepsBound || tProgram.ulBoundGeneration != CQXDatum::GetStorageGeneration())
        BindSteps(tProgram);
    const unsigned long ulCount = CountOf(tProgram);
    const double* pdToRadians = m_pdAngleToRadiansFactor;
    const SQXInlineStep* const pFirst = tProgram.pSteps;
    long lPc = pc;
    while (IsWithin(lPc, ulCount)) {
        const SQXInlineStep& s = pFirst[lPc];
        long lStatus = 0;
        if (s.eKind == eQXInlineCall) {
            pc = lPc;
            lStatus = tProgram.ppOperators[lPc]->DoOperation(pc);
            lPc = pc;
            if (lStatus != 0)
                return lStatus;
            if (tProgram.ulBoundGeneration != CQXDatum::GetStorageGeneration())
                BindSteps(tProgram);
            continue;
        }
        if (!RunArithmeticStep(s, &lStatus))
            lStatus = RunFunctionStep(s, *pdToRadians);
        if (lStatus != 0) {
            pc = lPc;  // a failed inline operator leaves the counter on itself
            return lStatus;
        }
        ++lPc;
    }
    pc = lPc;
    return FinishRun(lPc, ulCount);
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
