// The steps of the optimized resolver that call nothing, run inline wherever a
// loop needs them: the resolver's own loops and the call by handle, which runs a
// parsed expression's plain steps without passing through the resolver.
#pragma once

#include "QXArithmeticKernels.h"
#include "QXBitwiseKernels.h"
#include "QXLogicalKernels.h"
#include "QXMathKernels.h"
#include "QXRelationalKernels.h"
#include "QXResolver.h"

// The step after 's' where it may skip ahead. A predicted jump reaches the step
// right after it by an addition, without waiting for the load of pNext; marking
// that way likely keeps the compiler from making a select of it.
[[gnu::always_inline]] inline const SQXInlineStep* QXS_NextOf(const SQXInlineStep& s)
{
    if (s.bFollows) [[likely]]
        return &s + 1;
    return s.pNext;
}

// The way of a branch on 'uByte'. A jump, not a select: the processor predicts it
// and starts the next step before the condition is known, where a select would
// make it wait. Marking one way likely keeps the compiler from turning it into one.
[[gnu::always_inline]] inline const SQXInlineStep* QXS_TakeBranch(const SQXInlineStep& s, unsigned char uByte)
{
    if (uByte == s.ucTakenByte) [[likely]]
        return s.pTaken;
    return s.pOther;
}

// A boolean step's result, and the way on: the branch it feeds, or the next step.
[[gnu::always_inline]] inline bool QXS_FinishTruth(const SQXInlineStep& s, bool bTruth, const SQXInlineStep** ppNext)
{
    unsigned char uByte = bTruth ? kTrueByte : kFalseByte;
    *s.pbResult = uByte;
    *ppNext = s.bFollows ? &s + 1 : QXS_TakeBranch(s, uByte);
    return true;
}

using ArithmeticKernel = long (*)(double, double, double*);

// An arithmetic step that makes the assignment after it: the assignment's result
// and target take the value, unless the kernel failed.
template <ArithmeticKernel pfnKernel>
[[gnu::always_inline]] inline bool QXS_RunAndAssign(const SQXInlineStep& s, const SQXInlineStep** ppNext, long* plStatus)
{
    double dResult = 0.0;
    long lStatus = pfnKernel(*s.pdFirst, *s.pdSecond, &dResult);
    *plStatus = lStatus;
    *s.pdResult = dResult;
    if (lStatus == 0) {
        *s.pdAssignResult = dResult;
        *s.pdTarget = dResult;
    }
    *ppNext = s.pNext;
    return true;
}

// A product that the next step adds or subtracts, and that sum, in the next step's
// operand order; neither can fail. The sum is the number the step hands over.
template <ArithmeticKernel pfnSum>
[[gnu::always_inline]] inline bool QXS_RunProductThenSum(const SQXInlineStep& s, const SQXInlineStep** ppNext,
                                                     double* pdNumber)
{
    double dProduct = 0.0;
    QXK_Multiply(*s.pdFirst, *s.pdSecond, &dProduct);
    *s.pdResult = dProduct;
    double dAddend = *s.pdAddend;  // read after the product: it may be the product itself
    double dSum = 0.0;
    if (s.bProductFirst)
        pfnSum(dProduct, dAddend, &dSum);
    else
        pfnSum(dAddend, dProduct, &dSum);
    *s.pdSumResult = dSum;
    *pdNumber = dSum;
    *ppNext = s.pNext;
    return true;
}

// Runs a step of a kind that calls nothing: its status into '*plStatus' (left
// alone when it cannot fail), the step to run next into '*ppNext' and the number a
// kind of MakesNumberAndFollows computed into '*pdNumber'. False for the other
// kinds. Always inlined: the loop keeps all of these in registers.
[[gnu::always_inline]] inline bool QXS_RunPlainStep(const SQXInlineStep& s, const SQXInlineStep** ppNext, long* plStatus,
                                                double* pdNumber)
{
    long lStatus = 0;
    double dResult = 0.0;
    const double* a = s.pdFirst;
    const double* b = s.pdSecond;
    switch (s.eKind) {
    case eQXInlineAdd: lStatus = QXK_Add(*a, *b, &dResult); break;
    case eQXInlineSubtract: lStatus = QXK_Subtract(*a, *b, &dResult); break;
    case eQXInlineMultiply: lStatus = QXK_Multiply(*a, *b, &dResult); break;
    case eQXInlineDivide: lStatus = QXK_Divide(*a, *b, &dResult); break;
    case eQXInlineRemainder: lStatus = QXK_Remainder(*a, *b, &dResult); break;
    case eQXInlineNegate: lStatus = QXK_Negate(*a, &dResult); break;
    case eQXInlineAbsoluteValue: lStatus = QXK_AbsoluteValue(*a, &dResult); break;
    case eQXInlineSquare: lStatus = QXK_Square(*a, &dResult); break;
    case eQXInlineCube: lStatus = QXK_Cube(*a, &dResult); break;
    case eQXInlineSquareRoot: lStatus = QXK_SquareRoot(*a, &dResult); break;  // inline without errno
    case eQXInlineMinimum: lStatus = QXK_Minimum(*a, *b, &dResult); break;
    case eQXInlineMaximum: lStatus = QXK_Maximum(*a, *b, &dResult); break;
    case eQXInlineBitwiseAnd: lStatus = QXK_BitwiseAnd(*a, *b, &dResult); break;
    case eQXInlineBitwiseOr: lStatus = QXK_BitwiseOr(*a, *b, &dResult); break;
    case eQXInlineBitwiseExOr: lStatus = QXK_BitwiseExclusiveOr(*a, *b, &dResult); break;
    case eQXInlineBitwiseImplication: lStatus = QXK_BitwiseImplication(*a, *b, &dResult); break;
    case eQXInlineBitwiseEquivalence: lStatus = QXK_BitwiseEquivalence(*a, *b, &dResult); break;
    case eQXInlineOnesComplement: lStatus = QXK_OnesComplement(*a, &dResult); break;
    case eQXInlineAddThenAssign: return QXS_RunAndAssign<QXK_Add>(s, ppNext, plStatus);
    case eQXInlineSubtractThenAssign: return QXS_RunAndAssign<QXK_Subtract>(s, ppNext, plStatus);
    case eQXInlineMultiplyThenAssign: return QXS_RunAndAssign<QXK_Multiply>(s, ppNext, plStatus);
    case eQXInlineDivideThenAssign: return QXS_RunAndAssign<QXK_Divide>(s, ppNext, plStatus);
    case eQXInlineMultiplyThenAdd: return QXS_RunProductThenSum<QXK_Add>(s, ppNext, pdNumber);
    case eQXInlineMultiplyThenSubtract: return QXS_RunProductThenSum<QXK_Subtract>(s, ppNext, pdNumber);
    case eQXInlineAssign: {
        // The result takes the value first, as the operator writes them.
        double dValue = *b;
        *s.pdResult = dValue;
        *s.pdTarget = dValue;
        *ppNext = QXS_NextOf(s);
        return true;
    }
    case eQXInlineEqual: return QXS_FinishTruth(s, QXK_IsEqual(*a, *b), ppNext);
    case eQXInlineNotEqual: return QXS_FinishTruth(s, QXK_IsNotEqual(*a, *b), ppNext);
    case eQXInlineLess: return QXS_FinishTruth(s, QXK_IsLess(*a, *b), ppNext);
    case eQXInlineGreater: return QXS_FinishTruth(s, QXK_IsGreater(*a, *b), ppNext);
    case eQXInlineLessOrEqual: return QXS_FinishTruth(s, QXK_IsLessOrEqual(*a, *b), ppNext);
    case eQXInlineGreaterOrEqual: return QXS_FinishTruth(s, QXK_IsGreaterOrEqual(*a, *b), ppNext);
    case eQXInlineAnd: return QXS_FinishTruth(s, QXK_And(*s.pbFirst, *s.pbSecond), ppNext);
    case eQXInlineOr: return QXS_FinishTruth(s, QXK_Or(*s.pbFirst, *s.pbSecond), ppNext);
    case eQXInlineExOr: return QXS_FinishTruth(s, QXK_ExclusiveOr(*s.pbFirst, *s.pbSecond), ppNext);
    case eQXInlineNot: return QXS_FinishTruth(s, QXK_Not(*s.pbFirst), ppNext);
    case eQXInlineJump: *ppNext = s.pNext; return true;
    case eQXInlineBranch: *ppNext = QXS_TakeBranch(s, *s.pbFirst); return true;
    default: return false;
    }
    // A number kind.
    *plStatus = lStatus;
    *s.pdResult = dResult;
    *pdNumber = dResult;
    *ppNext = &s + 1;
    return true;
}

// The number a finished run hands over when the last step did not leave it at hand.
inline double QXS_ReadLastResult(const SQXRunProgram& tProgram)
{
    return tProgram.pdLastResult ? *tProgram.pdLastResult : 0.0;
}

// How a run of plain steps ended: at 'pStopped' with a status, when a step failed
// ('lStatus') or is of a kind that calls out (0); else past the last step (null),
// with the number of the last operator's result.
struct SQXPlainRun {
    const SQXInlineStep* pStopped;
    long lStatus;
    double dNumber;
};

// Runs the plain steps of 'tProgram' from 's', one of them, while the steps hold:
// a loop that calls nothing, so that it keeps everything in registers wherever it
// is inlined. The caller goes on from the step it stopped at.
[[gnu::always_inline]] inline SQXPlainRun QXS_RunPlainSteps(const SQXRunProgram& tProgram, const SQXInlineStep* s)
{
    const SQXInlineStep* const pEnd = tProgram.pSteps + tProgram.lCount;
    const SQXInlineStep* pRan = s;
    double dNumber = 0.0;
    do {  // tested at the bottom, where each step's way on leads
        long lStatus = 0;
        const SQXInlineStep* pNext = nullptr;
        if (!QXS_RunPlainStep(*s, &pNext, &lStatus, &dNumber) || lStatus != 0) [[unlikely]]
            return {s, lStatus, 0.0};
        pRan = s;
        s = pNext;
    } while (s != pEnd);
    // The result's number stays in a register when the last step run computed it.
    return {nullptr, 0, pRan->bGivesLastResult ? dNumber : QXS_ReadLastResult(tProgram)};
}
