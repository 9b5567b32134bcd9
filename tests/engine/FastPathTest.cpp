// The fast path of a parsed expression: which expressions take it (real ones whose
// bound steps call no operator), and that its outcomes reach the context as the
// general path's do: the last result, the last error and the error function.

#include "ExpressionFixture.h"

#include "QXErrorID.h"

#include <gtest/gtest.h>

#include <string>

namespace {

long g_lErrorsHeard = 0;
long g_lLastErrorHeard = 0;

void HearError(long lErrorID)
{
    ++g_lErrorsHeard;
    g_lLastErrorHeard = lErrorID;
}

// Taken once the first run has bound the steps, by arithmetic, functions the
// resolver computes inline or through their kernels, folded constants and control
// flow (loops and return included) alike, and by an operand alone, which has no
// step at all.
TEST(FastPath, ExpressionsWithoutOperatorCallsTakeItOnceBound)
{
    CTestContext context;
    context.AddNumber("x", 1.5);
    context.AddNumber("y", 2.5);
    struct Case {
        const char* pszText;
        double dValue;
    };
    const Case kCases[] = {
        {"(y + x) * 2 - 2 / 4", 7.5},
        {"sqrt(abs(x - y)) + min(x, y)", 2.5},
        {"x^3", 3.375},
        {"r = 0; if (x < y) then r = x + y; else r = 1; end; r * 2", 8.0},
        {"floor(y) + ceil(x) + cosh(0) + sin(0) + arctan(0)", 5.0},
        {"s = 0; i = 1; while (i <= 3) do s = s + i; i = i + 1; next; return s", 6.0},
        {"k = 0; until (k >= 2) do k = k + 1; next; always do break; next; return k", 2.0},
        {"x", 1.5},
        {"2.25", 2.25},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszText);
        CQXExpression* pParsed = context.Parse(c.pszText);
        ASSERT_NE(pParsed, nullptr);
        long lStatus = -1;
        double dNumber = 0.0;
        EXPECT_FALSE(pParsed->ResolveWithoutCalls(&lStatus, &dNumber));  // nothing bound yet
        EXPECT_EQ(context->EvaluateToNumber(pParsed), c.dValue);
        ASSERT_TRUE(pParsed->ResolveWithoutCalls(&lStatus, &dNumber));
        EXPECT_EQ(lStatus, 0);
        EXPECT_EQ(ResultNumber(*pParsed), c.dValue);
        if (pParsed->GetBoundResultNumber()) {  // a return's result is its operand's, read where it is
            EXPECT_EQ(dNumber, c.dValue) << "the number handed over";
        }
        context->DeleteExpression(pParsed);
    }
}

// An operator call, a complex run, or a run that switched to complex mode goes the
// general way.
TEST(FastPath, ExpressionsThatCallOperatorsOrRunComplexDoNot)
{
    CTestContext context([](CQXExecutor& e) { e.SetAllowComplexResults(true); });
    context.AddNumber("x", -4.0);
    const double adComplex[2] = {1.0, 2.0};
    CTestContext::AddVariable(context->GetSymbolTable(), "z", eQXTypeComplex, adComplex);
    const char* const kTexts[] = {
        "x! + 1",      // factorial runs through its operator
        "root(3, x)",  // so do the functions whose operators give no real kernel
        "z * 2",       // a complex operand
        "sqrt(x)",     // real at first, complex once it has run
    };
    for (const char* pszText : kTexts) {
        SCOPED_TRACE(pszText);
        CQXExpression* pParsed = context.Parse(pszText);
        ASSERT_NE(pParsed, nullptr);
        context->EvaluateToNumber(pParsed);
        long lStatus = -1;
        double dNumber = 0.0;
        EXPECT_FALSE(pParsed->ResolveWithoutCalls(&lStatus, &dNumber));
        context->DeleteExpression(pParsed);
    }
}

// A failure on the fast path is the last error and reaches the error function once;
// the next run that succeeds clears it and stores its result.
TEST(FastPath, AFailureIsTheLastErrorAndReachesTheErrorFunction)
{
    CTestContext context;
    CQXDatum* pDivisor = context.AddNumber("d", 0.0);
    ASSERT_NE(pDivisor, nullptr);
    CQXExpression* pParsed = context.Parse("6 / d");
    ASSERT_NE(pParsed, nullptr);
    const double dOne = 1.0;
    pDivisor->SetValue(&dOne);
    EXPECT_EQ(context->EvaluateToNumber(pParsed), 6.0);  // binds the steps
    long lStatus = -1;
    double dNumber = 0.0;
    ASSERT_TRUE(pParsed->ResolveWithoutCalls(&lStatus, &dNumber));

    context->SetErrorFunction(HearError);
    g_lErrorsHeard = 0;
    const double dZero = 0.0;
    pDivisor->SetValue(&dZero);
    context->EvaluateToNumber(pParsed);
    EXPECT_EQ(context->GetLastErrorID(), kErrorDivisionByZero);
    EXPECT_EQ(g_lErrorsHeard, 1);
    EXPECT_EQ(g_lLastErrorHeard, kErrorDivisionByZero);

    const double dTwo = 2.0;
    pDivisor->SetValue(&dTwo);
    EXPECT_EQ(context->EvaluateToNumber(pParsed), 3.0);
    EXPECT_EQ(context->GetLastErrorID(), 0);
    EXPECT_EQ(context->GetLastResultType(), 'N');
    EXPECT_EQ(g_lErrorsHeard, 1);
    context->SetErrorFunction(nullptr);
}

// Every result form reads the fast path's result as the general path's.
TEST(FastPath, EveryResultFormReadsItsResult)
{
    CTestContext context;
    context.AddNumber("x", 1.5);
    CQXExpression* pNumber = context.Parse("x * 2");
    CQXExpression* pTruth = context.Parse("x < 2");
    ASSERT_NE(pNumber, nullptr);
    ASSERT_NE(pTruth, nullptr);
    for (int nRun = 0; nRun < 2; ++nRun) {
        SCOPED_TRACE(nRun == 0 ? "general path" : "fast path");
        EXPECT_EQ(context->Evaluate(pNumber), 'N');
        std::string sText = context->EvaluateToString("x * 2");
        EXPECT_EQ(context->EvaluateToString(pNumber), sText);
        double dImaginary = 1.0;
        EXPECT_EQ(context->EvaluateToComplex(pNumber, &dImaginary), 3.0);
        EXPECT_EQ(dImaginary, 0.0);
        EXPECT_TRUE(context->EvaluateToBoolean(pTruth));
        EXPECT_EQ(context->Evaluate(pTruth), 'B');
        EXPECT_EQ(context->EvaluateToNumber(pTruth), 1.0);
    }
    long lStatus = -1;
    double dNumber = 0.0;
    EXPECT_TRUE(pTruth->ResolveWithoutCalls(&lStatus, &dNumber)) << "a result that is no number takes it too";
    EXPECT_EQ(lStatus, 0);
}

}  // namespace
