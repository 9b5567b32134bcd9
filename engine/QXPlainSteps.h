// The steps of the optimized resolver that run no operator, run inline wherever a
// loop needs them: the resolver's own loops and a parsed expression's run to a
// number (CQXExecutor::RunToNumber), which runs its plain steps without passing
// through the resolver.
#pragma once

#include "QXArithmeticKernels.h"
#include "QXBitwiseKernels.h"
#include "QXLogicalKernels.h"
#include "QXMathKernels.h"
#include "QXRelationalKernels.h"
#include "QXResolver.h"

// The way on 'pWay' of step 's', which lies 'ucSpan' steps on when that is 1 to
// kMaxStepSpan (0 when it does not): a predicted branch on the span reaches it by
// an addition, so the next step's loads do not wait for the load of the way. Only
// the jumps back and far go by the loaded way.
[[gnu::always_inline]] inline const SQXInlineStep* QXS_Ahead(const SQXInlineStep& s, unsigned char ucSpan,
                                                         const SQXInlineStep* pWay)
{
    static_assert(kMaxStepSpan == 3, "a case for every span");
    switch (ucSpan) {
    case 1: return &s + 1;
    case 2: return &s + 2;
    case 3: return &s + 3;
    default: return pWay;
    }
}

// The next step of a kind that, with no jump after it, goes 'kSpan' steps on: one
// test of the span.
template <unsigned char kSpan>
[[gnu::always_inline]] inline const SQXInlineStep* QXS_NextOf(const SQXInlineStep& s)
{
    if (s.ucNextSpan == kSpan) [[likely]]
        return &s + kSpan;
    return s.pNext;
}

// The way of a branch on 'uByte'. A jump, not a select: the processor predicts it
// and starts the next step before the condition is known, where a select would
// make it wait. Marking one way likely keeps the compiler from turning it into one.
[[gnu::always_inline]] inline const SQXInlineStep* QXS_TakeBranch(const SQXInlineStep& s, bool bTaken)
{
    if (bTaken) [[likely]]
        return QXS_Ahead(s, s.ucTakenSpan, s.pTaken);
    return QXS_Ahead(s, s.ucOtherSpan, s.pOther);
}

// A boolean step's result, and the way on: the branch it feeds, or the next step.
[[gnu::always_inline]] inline bool QXS_FinishTruth(const SQXInlineStep& s, bool bTruth, const SQXInlineStep** ppNext)
{
    unsigned char uByte = bTruth ? kTrueByte : kFalseByte;
    *s.pbResult = uByte;
    *ppNext = QXS_TakeBranch(s, uByte == s.ucTakenByte);
    return true;
}

using RelationKernel = bool (*)(double, double);

// A comparison that only the branch after it reads: the branch's way, with no
// boolean written.
template <RelationKernel pfnRelation>
[[gnu::always_inline]] inline bool QXS_CompareThenBranch(const SQXInlineStep& s, const SQXInlineStep** ppNext)
{
    *ppNext = QXS_TakeBranch(s, pfnRelation(*s.pdFirst, *s.pdSecond));
    return true;
}

using ArithmeticKernel = long (*)(double, double, double*);

// The end of a number kind: its status, its result, the number it hands over, and
// the step right after it.
[[gnu::always_inline]] inline bool QXS_FinishNumber(const SQXInlineStep& s, long lStatus, double dResult,
                                                const SQXInlineStep** ppNext, long* plStatus, double* pdNumber)
{
    *plStatus = lStatus;
    *s.pdResult = dResult;
    *pdNumber = dResult;
    *ppNext = &s + 1;
    return true;
}

// A step whose kernel, 'fnKernel'(double* pdResult), calls out of line, which a
// loop that calls nothing (without kCallsKernels) stops at.
template <bool kCallsKernels, typename TKernel>
[[gnu::always_inline]] inline bool QXS_RunKernel(const SQXInlineStep& s, TKernel fnKernel, const SQXInlineStep** ppNext,
                                             long* plStatus, double* pdNumber)
{
    if (!kCallsKernels)
        return false;
    double dResult = 0.0;
    long lStatus = fnKernel(&dResult);
    return QXS_FinishNumber(s, lStatus, dResult, ppNext, plStatus, pdNumber);
}

using FunctionKernel = long (*)(double, double*);

// An arithmetic step and the circular function in radians after it, which takes
// the arithmetic's number as it is and cannot fail: the step stops where the
// arithmetic fails, with that number unstored, as the fused steps leave it.
template <bool kCallsKernels, ArithmeticKernel pfnArithmetic, FunctionKernel pfnFunction>
[[gnu::always_inline]] inline bool QXS_RunArithmeticThenFunction(const SQXInlineStep& s, const SQXInlineStep** ppNext,
                                                             long* plStatus, double* pdNumber)
{
    if (!kCallsKernels)
        return false;
    double dOperand = 0.0;
    long lStatus = pfnArithmetic(*s.pdFirst, *s.pdSecond, &dOperand);
    if (lStatus != 0) [[unlikely]] {
        *plStatus = lStatus;
        return true;
    }
    double dResult = 0.0;
    pfnFunction(dOperand, &dResult);
    *s.pdResult = dResult;
    *pdNumber = dResult;
    *ppNext = QXS_NextOf<2>(s);
    return true;
}

// An arithmetic step that makes the assignment after it, whose result no one reads:
// the target takes the value, unless the kernel failed.
template <ArithmeticKernel pfnKernel>
[[gnu::always_inline]] inline bool QXS_RunAndAssign(const SQXInlineStep& s, const SQXInlineStep** ppNext, long* plStatus)
{
    double dResult = 0.0;
    long lStatus = pfnKernel(*s.pdFirst, *s.pdSecond, &dResult);
    *plStatus = lStatus;
    if (lStatus == 0)
        *s.pdTarget = dResult;
    *ppNext = QXS_NextOf<2>(s);
    return true;
}

// A product that the next step adds or subtracts, and that sum, in the next step's
// operand order; neither can fail. With kAssigns, the target of the assignment
// after the sum takes it; else the sum's result does, and it is the number the
// step hands over.
template <ArithmeticKernel pfnSum, bool kAssigns>
[[gnu::always_inline]] inline bool QXS_RunProductThenSum(const SQXInlineStep& s, const SQXInlineStep** ppNext,
                                                     double* pdNumber)
{
    double dProduct = 0.0;
    QXK_Multiply(*s.pdFirst, *s.pdSecond, &dProduct);
    double dAddend = *s.pdAddend;
    double dSum = 0.0;
    if (s.bProductFirst)
        pfnSum(dProduct, dAddend, &dSum);
    else
        pfnSum(dAddend, dProduct, &dSum);
    if (kAssigns) {
        *s.pdTarget = dSum;
    } else {
        *s.pdSumResult = dSum;
        *pdNumber = dSum;
    }
    *ppNext = QXS_NextOf<kAssigns ? 3 : 2>(s);
    return true;
}

// A product, the product after it, and their sum (or difference); none can fail.
template <ArithmeticKernel pfnSum>
[[gnu::always_inline]] inline bool QXS_RunSumOfProducts(const SQXInlineStep& s, const SQXInlineStep** ppNext,
                                                    double* pdNumber)
{
    double dFirst = 0.0;
    double dSecond = 0.0;
    double dSum = 0.0;
    QXK_Multiply(*s.pdFirst, *s.pdSecond, &dFirst);
    QXK_Multiply(*s.pdOtherFirst, *s.pdOtherSecond, &dSecond);
    pfnSum(dFirst, dSecond, &dSum);
    *s.pdSumResult = dSum;
    *pdNumber = dSum;
    *ppNext = QXS_NextOf<3>(s);
    return true;
}

// A sum, which cannot fail, assigned, and then the comparison and branch that the
// step after the assignment makes, its operands read after the assignment. The
// ways of a loop's test, which this mostly is, lie back at the loop's body and past
// its end, so they go by the loaded way, with no test of a span first.
template <RelationKernel pfnRelation>
[[gnu::always_inline]] inline bool QXS_AddAssignThenBranch(const SQXInlineStep& s, const SQXInlineStep** ppNext)
{
    double dSum = 0.0;
    QXK_Add(*s.pdFirst, *s.pdSecond, &dSum);
    *s.pdTarget = dSum;
    if (pfnRelation(*s.pdOtherFirst, *s.pdOtherSecond)) [[likely]]
        *ppNext = s.pTaken;
    else
        *ppNext = s.pOther;
    return true;
}

// Runs a step of a kind that runs no operator: its status into '*plStatus' (left
// alone when it cannot fail), the step to run next into '*ppNext' and the number a
// kind of MakesNumberAndFollows computed into '*pdNumber', or at the end step the
// number the run gives. False for a call and for the end step, and without
// kCallsKernels for a kind that calls a kernel out of line: a loop that calls
// nothing saves no register. Always inlined: the loop keeps all of these in
// registers.
// Every kind has its case: the switch has no range test, and a kind left out would
// not be caught at run time.
#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wswitch-enum"
template <bool kCallsKernels>
[[gnu::always_inline]] inline bool QXS_RunPlainStep(const SQXInlineStep& s, const SQXInlineStep** ppNext, long* plStatus,
                                                double* pdNumber)
{
    double dResult = 0.0;
    const double* a = s.pdFirst;
    const double* b = s.pdSecond;
    auto FinishNumber = [&](long lStatus) {
        return QXS_FinishNumber(s, lStatus, dResult, ppNext, plStatus, pdNumber);
    };
    auto RunKernel = [&](auto fnKernel) {
        return QXS_RunKernel<kCallsKernels>(s, fnKernel, ppNext, plStatus, pdNumber);
    };
    switch (s.eKind) {
    case eQXInlineAdd: return FinishNumber(QXK_Add(*a, *b, &dResult));
    case eQXInlineSubtract: return FinishNumber(QXK_Subtract(*a, *b, &dResult));
    case eQXInlineMultiply: return FinishNumber(QXK_Multiply(*a, *b, &dResult));
    case eQXInlineDivide: return FinishNumber(QXK_Divide(*a, *b, &dResult));
    case eQXInlineRemainder: return FinishNumber(QXK_Remainder(*a, *b, &dResult));
    case eQXInlineNegate: return FinishNumber(QXK_Negate(*a, &dResult));
    case eQXInlineAbsoluteValue: return FinishNumber(QXK_AbsoluteValue(*a, &dResult));
    case eQXInlineSquare: return FinishNumber(QXK_Square(*a, &dResult));
    case eQXInlineCube: return FinishNumber(QXK_Cube(*a, &dResult));
    case eQXInlineSquareRoot: return FinishNumber(QXK_SquareRoot(*a, &dResult));  // inline without errno
    case eQXInlineMinimum: return FinishNumber(QXK_Minimum(*a, *b, &dResult));
    case eQXInlineMaximum: return FinishNumber(QXK_Maximum(*a, *b, &dResult));
    case eQXInlinePower: return RunKernel([&](double* r) { return QXK_Power(*a, *b, r); });
    case eQXInlineFirstPower: return RunKernel([&](double* r) { return QXK_FirstPower(*a, r); });
    case eQXInlineSine: return RunKernel([&](double* r) { return QXK_Sine(*a, *b, r); });
    case eQXInlineCosine: return RunKernel([&](double* r) { return QXK_Cosine(*a, *b, r); });
    case eQXInlineTangent: return RunKernel([&](double* r) { return QXK_Tangent(*a, *b, r); });
    case eQXInlineSineOfRadians: return RunKernel([&](double* r) { return QXK_SineOfRadians(*a, r); });
    case eQXInlineCosineOfRadians: return RunKernel([&](double* r) { return QXK_CosineOfRadians(*a, r); });
    case eQXInlineTangentOfRadians: return RunKernel([&](double* r) { return QXK_TangentOfRadians(*a, r); });
    case eQXInlineFunction: return RunKernel([&](double* r) { return s.pfnFunction(*a, r); });
    case eQXInlineScaledFunction: return RunKernel([&](double* r) { return s.pfnScaledFunction(*a, *b, r); });
    case eQXInlineBitwiseAnd: return FinishNumber(QXK_BitwiseAnd(*a, *b, &dResult));
    case eQXInlineBitwiseOr: return FinishNumber(QXK_BitwiseOr(*a, *b, &dResult));
    case eQXInlineBitwiseExOr: return FinishNumber(QXK_BitwiseExclusiveOr(*a, *b, &dResult));
    case eQXInlineBitwiseImplication: return FinishNumber(QXK_BitwiseImplication(*a, *b, &dResult));
    case eQXInlineBitwiseEquivalence: return FinishNumber(QXK_BitwiseEquivalence(*a, *b, &dResult));
    case eQXInlineOnesComplement: return FinishNumber(QXK_OnesComplement(*a, &dResult));
    case eQXInlineAddThenAssign: return QXS_RunAndAssign<QXK_Add>(s, ppNext, plStatus);
    case eQXInlineSubtractThenAssign: return QXS_RunAndAssign<QXK_Subtract>(s, ppNext, plStatus);
    case eQXInlineMultiplyThenAssign: return QXS_RunAndAssign<QXK_Multiply>(s, ppNext, plStatus);
    case eQXInlineDivideThenAssign: return QXS_RunAndAssign<QXK_Divide>(s, ppNext, plStatus);
    case eQXInlineMultiplyThenAdd: return QXS_RunProductThenSum<QXK_Add, false>(s, ppNext, pdNumber);
    case eQXInlineMultiplyThenSubtract: return QXS_RunProductThenSum<QXK_Subtract, false>(s, ppNext, pdNumber);
    case eQXInlineMultiplyThenAddThenAssign: return QXS_RunProductThenSum<QXK_Add, true>(s, ppNext, pdNumber);
    case eQXInlineMultiplyThenSubtractThenAssign:
        return QXS_RunProductThenSum<QXK_Subtract, true>(s, ppNext, pdNumber);
    case eQXInlineAddThenSine:
        return QXS_RunArithmeticThenFunction<kCallsKernels, QXK_Add, QXK_SineOfRadians>(s, ppNext, plStatus, pdNumber);
    case eQXInlineAddThenCosine:
        return QXS_RunArithmeticThenFunction<kCallsKernels, QXK_Add, QXK_CosineOfRadians>(s, ppNext, plStatus, pdNumber);
    case eQXInlineAddThenTangent:
        return QXS_RunArithmeticThenFunction<kCallsKernels, QXK_Add, QXK_TangentOfRadians>(s, ppNext, plStatus, pdNumber);
    case eQXInlineSubtractThenSine:
        return QXS_RunArithmeticThenFunction<kCallsKernels, QXK_Subtract, QXK_SineOfRadians>(s, ppNext, plStatus, pdNumber);
    case eQXInlineSubtractThenCosine:
        return QXS_RunArithmeticThenFunction<kCallsKernels, QXK_Subtract, QXK_CosineOfRadians>(s, ppNext, plStatus, pdNumber);
    case eQXInlineSubtractThenTangent:
        return QXS_RunArithmeticThenFunction<kCallsKernels, QXK_Subtract, QXK_TangentOfRadians>(s, ppNext, plStatus, pdNumber);
    case eQXInlineMultiplyThenSine:
        return QXS_RunArithmeticThenFunction<kCallsKernels, QXK_Multiply, QXK_SineOfRadians>(s, ppNext, plStatus, pdNumber);
    case eQXInlineMultiplyThenCosine:
        return QXS_RunArithmeticThenFunction<kCallsKernels, QXK_Multiply, QXK_CosineOfRadians>(s, ppNext, plStatus, pdNumber);
    case eQXInlineMultiplyThenTangent:
        return QXS_RunArithmeticThenFunction<kCallsKernels, QXK_Multiply, QXK_TangentOfRadians>(s, ppNext, plStatus, pdNumber);
    case eQXInlineDivideThenSine:
        return QXS_RunArithmeticThenFunction<kCallsKernels, QXK_Divide, QXK_SineOfRadians>(s, ppNext, plStatus, pdNumber);
    case eQXInlineDivideThenCosine:
        return QXS_RunArithmeticThenFunction<kCallsKernels, QXK_Divide, QXK_CosineOfRadians>(s, ppNext, plStatus, pdNumber);
    case eQXInlineDivideThenTangent:
        return QXS_RunArithmeticThenFunction<kCallsKernels, QXK_Divide, QXK_TangentOfRadians>(s, ppNext, plStatus, pdNumber);
    case eQXInlineSumOfProducts: return QXS_RunSumOfProducts<QXK_Add>(s, ppNext, pdNumber);
    case eQXInlineDifferenceOfProducts: return QXS_RunSumOfProducts<QXK_Subtract>(s, ppNext, pdNumber);
    case eQXInlineAssign: {
        // The result takes the value first, as the operator writes them.
        double dValue = *b;
        *s.pdResult = dValue;
        *s.pdTarget = dValue;
        *ppNext = QXS_NextOf<1>(s);
        return true;
    }
    case eQXInlineEqual: return QXS_FinishTruth(s, QXK_IsEqual(*a, *b), ppNext);
    case eQXInlineNotEqual: return QXS_FinishTruth(s, QXK_IsNotEqual(*a, *b), ppNext);
    case eQXInlineLess: return QXS_FinishTruth(s, QXK_IsLess(*a, *b), ppNext);
    case eQXInlineGreater: return QXS_FinishTruth(s, QXK_IsGreater(*a, *b), ppNext);
    case eQXInlineLessOrEqual: return QXS_FinishTruth(s, QXK_IsLessOrEqual(*a, *b), ppNext);
    case eQXInlineGreaterOrEqual: return QXS_FinishTruth(s, QXK_IsGreaterOrEqual(*a, *b), ppNext);
    case eQXInlineEqualThenBranch: return QXS_CompareThenBranch<QXK_IsEqual>(s, ppNext);
    case eQXInlineNotEqualThenBranch: return QXS_CompareThenBranch<QXK_IsNotEqual>(s, ppNext);
    case eQXInlineLessThenBranch: return QXS_CompareThenBranch<QXK_IsLess>(s, ppNext);
    case eQXInlineGreaterThenBranch: return QXS_CompareThenBranch<QXK_IsGreater>(s, ppNext);
    case eQXInlineLessOrEqualThenBranch: return QXS_CompareThenBranch<QXK_IsLessOrEqual>(s, ppNext);
    case eQXInlineGreaterOrEqualThenBranch: return QXS_CompareThenBranch<QXK_IsGreaterOrEqual>(s, ppNext);
    case eQXInlineAddThenAssignThenEqualBranch: return QXS_AddAssignThenBranch<QXK_IsEqual>(s, ppNext);
    case eQXInlineAddThenAssignThenNotEqualBranch: return QXS_AddAssignThenBranch<QXK_IsNotEqual>(s, ppNext);
    case eQXInlineAddThenAssignThenLessBranch: return QXS_AddAssignThenBranch<QXK_IsLess>(s, ppNext);
    case eQXInlineAddThenAssignThenGreaterBranch: return QXS_AddAssignThenBranch<QXK_IsGreater>(s, ppNext);
    case eQXInlineAddThenAssignThenLessOrEqualBranch: return QXS_AddAssignThenBranch<QXK_IsLessOrEqual>(s, ppNext);
    case eQXInlineAddThenAssignThenGreaterOrEqualBranch:
        return QXS_AddAssignThenBranch<QXK_IsGreaterOrEqual>(s, ppNext);
    case eQXInlineAnd: return QXS_FinishTruth(s, QXK_And(*s.pbFirst, *s.pbSecond), ppNext);
    case eQXInlineOr: return QXS_FinishTruth(s, QXK_Or(*s.pbFirst, *s.pbSecond), ppNext);
    case eQXInlineExOr: return QXS_FinishTruth(s, QXK_ExclusiveOr(*s.pbFirst, *s.pbSecond), ppNext);
    case eQXInlineNot: return QXS_FinishTruth(s, QXK_Not(*s.pbFirst), ppNext);
    case eQXInlineJump: *ppNext = QXS_Ahead(s, s.ucNextSpan, s.pNext); return true;
    case eQXInlineBranch: *ppNext = QXS_TakeBranch(s, *s.pbFirst == s.ucTakenByte); return true;
    case eQXInlineOpenLoop:
        s.pOpener->SetState(s.bOpenState);
        if (s.pbResult)
            *s.pbResult = kTrueByte;  // always
        *ppNext = QXS_NextOf<1>(s);
        return true;
    case eQXInlineEnterOrBranch:
        if (!s.pOpener->GetState()) {
            s.pOpener->SetState(true);  // the first pass goes in untested
            *ppNext = QXS_TakeBranch(s, true);
        } else {
            *ppNext = QXS_TakeBranch(s, *s.pbFirst == s.ucTakenByte);
        }
        return true;
    case eQXInlineExit: *plStatus = kStatusNormalExit; return true;
    case eQXInlineCall: return false;
    case eQXInlineEnd:
        // The number stays in a register when the step that led here computed it.
        if (!s.bGivesLastResult)
            *pdNumber = *s.pdFirst;
        return false;
    default: __builtin_unreachable();  // the binding gives every step one of the kinds above
    }
}
#pragma GCC diagnostic pop

// The number a finished run hands over when the last step did not leave it at hand.
inline double QXS_ReadLastResult(const SQXRunProgram& tProgram)
{
    return tProgram.pdLastResult ? *tProgram.pdLastResult : 0.0;
}

// How a run of plain steps ended: at 'pStopped' with a status, when a step failed
// or ended the run ('lStatus') or runs an operator (0); else past the last step
// (null), with the number of the last operator's result.
struct SQXPlainRun {
    const SQXInlineStep* pStopped;
    long lStatus;
    double dNumber;
};

// Runs the plain steps of a program from 's', one of them, while the steps hold,
// till the end step: a loop that runs no operator, so that no host code runs inside
// it, and without kCallsKernels calls nothing at all. The caller goes on from the
// step it stopped at.
template <bool kCallsKernels = false>
[[gnu::always_inline]] inline SQXPlainRun QXS_RunPlainSteps(const SQXInlineStep* s)
{
    double dNumber = 0.0;
    for (;;) {
        long lStatus = 0;
        const SQXInlineStep* pNext = nullptr;
        if (!QXS_RunPlainStep<kCallsKernels>(*s, &pNext, &lStatus, &dNumber)) [[unlikely]] {
            if (s->eKind != eQXInlineEnd)
                return {s, 0, 0.0};
            return {nullptr, 0, dNumber};
        }
        if (lStatus != 0) [[unlikely]]
            return {s, lStatus, 0.0};
        s = pNext;
    }
}
