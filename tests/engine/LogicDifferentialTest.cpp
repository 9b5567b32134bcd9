// One table of logic and control flow run every way that must agree: as text (new,
// whose one run calls the operators until a loop binds the steps, and served by
// the cache), as a parsed expression run twice (the optimized resolver with its
// inline steps, which also do the jumps, branches and assignments that follow
// them), on its fast path
// and its general one, with the real and the complex baseline resolvers in place of
// the optimized one, and in a context that forces complex mode. Value and status agree to the bit.

#include "DifferentialFixture.h"

#include "QXErrorID.h"
#include "QXResolver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kLeastInt64 = -9223372036854775808.0;

struct Case {
    const char* pszText;
    long lStatus;
    double dValue;
};

const Case kCases[] = {
    // Logical operators, also feeding a branch.
    {"true && false", 0, 0.0},
    {"b = 1 < 2; c = 2 < 1; (b || c) && !c", 0, 1.0},
    {"b = 1 < 2; b xor b", 0, 0.0},
    {"b = 1 < 2; not b", 0, 0.0},
    {"b = 1 < 2; if (!b) then r = 1; else r = 2; end; return r", 0, 2.0},
    // Comparisons: numbers, NaN, strings, booleans.
    {"2 <= 2", 0, 1.0},
    {"x < 0", 0, 1.0},
    {"x == -1.5", 0, 1.0},
    {"nan == nan", 0, 0.0},
    {"nan != nan", 0, 1.0},
    {"nan <= 1", 0, 0.0},
    {"\"a\" < \"b\"", 0, 1.0},
    {"(1 < 2) > (2 < 1)", 0, 1.0},
    // Bitwise operators, also feeding an assignment.
    {"6 & 3", 0, 2.0},
    {"~x", 0, 0.0},
    {"x | 4", 0, -1.0},
    {"6 <-> 3", 0, -6.0},
    {"0 -> 0", 0, -1.0},
    {"nan | 0", 0, kLeastInt64},
    {"y = 6 \\ 3; return y", 0, 5.0},
    // Loops, breaks, continues.
    {"s = 0; i = 1; while (i <= 100) do s = s + i*i; i = i + 1; next; return s", 0, 338350.0},
    {"i = 0; always do i = i + 1; if (i >= 10) then break; end; next; return i", 0, 10.0},
    {"n = 0; i = 0; while (i < 10) do i = i + 1; if (i % 3 == 0) then continue; end; n = n + i; next; return n", 0,
     37.0},
    {"k = 0; until (k >= 3) do k = k + 1; next; return k", 0, 3.0},
    {"k = 0; n = 0; until (k >= 3) do k = k + 1; if (k == 3) then continue; end; n = n + 1; next; return (k * 10 + n)",
     0, 43.0},
    {"b = 1 < 2; n = 0; i = 0; while (i < 5 && b) do i = i + 1; n = n + 2; next; return n", 0, 10.0},
    {"s = 0; i = 0; while (i < 3) do j = 0; while (j < 4) do s = s + 1; j = j + 1; next; i = i + 1; next; return s", 0,
     12.0},
    // Loops on plain steps: the opener's state, a do whose condition is a variable,
    // loops never entered, a first pass untested, breaks and continues in nested
    // loops, assignments whose results are read and the one that ends the script.
    {"k = 0; until (1 < 2) do k = k + 1; next; return k", 0, 1.0},
    {"i = 0; while (i < 0) do i = i + 1; next; return i", 0, 0.0},
    {"b = 1 < 2; i = 0; while (b) do i = i + 1; b = i < 4; next; return i", 0, 4.0},
    {"b = 2 < 1; i = 0; until (b) do i = i + 1; b = i >= 3; next; return i", 0, 3.0},
    {"s = 0; i = 0; always do i = i + 1; if (i > 5) then break; end; if (i % 2 == 0) then continue; end; s = s + i; "
     "next; return s",
     0, 9.0},
    {"n = 0; i = 0; while (i < 4) do i = i + 1; j = 0; while (1 < 2) do j = j + 1; if (j >= i) then break; end; "
     "n = n + 1; next; next; return n",
     0, 6.0},
    {"t = 0; i = 0; while (i < 3) do i = i + 1; k = 0; until (k >= i) do k = k + 1; t = t + 1; next; next; return t", 0,
     6.0},
    {"k = 0; n = 0; until (k >= 4) do k = k + 1; if (k < 3) then continue; end; n = n + k; next; return n", 0, 7.0},
    {"a = 0; b = 0; i = 0; while (i < 3) do a = b = i * 2; i = i + 1; next; return (a + b)", 0, 8.0},
    {"s = 1; i = 0; while (i < 3) do s = s * 2 + i * i; i = i + 1; next; return s", 0, 14.0},
    {"s = 0; i = 0; while (i < 3) do i = i + 1; next; s = s + i", 0, 3.0},
    {"i = 0; always do i = i + 1; if (i == 3) then return (i * 10); end; next", 0, 30.0},
    {"s = 0; i = 10; while (i > 0) do s = s - i * x; i = i - 1; next; return s", 0, 82.5},
    // An increment that runs the loop's test after it, by every comparison: the
    // test reads the value just assigned, or another, or NaN; the body is the
    // increment alone; the loop fails inside.
    {"n = 0; i = 0; while (i != 5) do n = n + 2; i = i + 1; next; return n", 0, 10.0},
    {"i = 0; while (i < 7) do i = i + 1; next; return i", 0, 7.0},
    {"d = -1; n = 0; i = 10; while (i > 3) do n = n + 1; i = i + d; next; return n", 0, 7.0},
    {"n = 0; i = -3; while (0 >= i) do n = n + i; i = i + 1; next; return n", 0, -6.0},
    {"i = 0; while (i == 0) do i = i + 1; next; return i", 0, 1.0},
    {"j = 0; k = 0; while (j < 3) do j = j + 1; k = k + 2; next; return k", 0, 6.0},
    {"n = 0; i = 0; while (i <= 3) do n = n + 1; i = i + nan; next; return n", 0, 1.0},
    {"d = -1; q = 8; i = 2; while (i >= 0) do q = q / i; i = i + d; next; return q", kErrorDivisionByZero, 0.0},
    // Selections, jumps, the end of a run.
    {"select 2; case 1; a = 1; case 2; a = 2; case 3; a = 3; end; return a", 0, 3.0},
    {"select 9; default; a = 0; break; case 1; a = 1; break; end; return a", 0, 0.0},
    {"a = 0; goto s; a = 1; label s; return a", 0, 0.0},
    {"i = 0; label t; i = i + 1; unless (i >= 4) then goto t; end; return i", 0, 4.0},
    {"return 7; 8", 0, 7.0},
    // A last statement the run skips leaves its result as the build made it, folded
    // or not.
    {"if (1 == 2) then 5 - 1", 0, 0.0},
    {"if (1 == 1) then 2; else 5 - 1", 0, 0.0},
    {"unless (1 == 1) then 2 + 3", 0, 0.0},
    {"select 1; case 2; 2^0", 0, 0.0},
    {"if (1 == 1) then 5 - 1", 0, 4.0},
    // Arithmetic that makes the assignment after it, and the failure of one.
    {"m = 5; m = m - 2; m = m * 3; m = m / 2; return m", 0, 4.5},
    {"q = 8; i = 2; while (i >= 0) do q = q / i; i = i - 1; next; return q", kErrorDivisionByZero, 0.0},
    // A run of a new text goes on through the steps from the operator that moved the
    // counter back: a jump to a loop's head, a goto, the end of a select with a
    // default; one fails before its loop.
    {"s = x * 2; i = 0; while (i < 3) do s = s * 2 + i; i = i + 1; next; s + x", 0, -21.5},
    {"i = 0; label t; i = i + 2; if (i < 7) then goto t; end; b = i > 7; b && (i == 8)", 0, 1.0},
    {"n = 0; i = 0; while (i < 2) do i = i + 1; select i; default; n = n + 10; break; case 2; n = n + 1; "
     "break; end; next; return n",
     0, 11.0},
    {"d = 0; r = 1 / d; i = 0; while (i < 2) do i = i + 1; next; return r", kErrorDivisionByZero, 0.0},
    // Failures inside structures.
    {"d = 0; i = 0; while (i < 3) do i = i + 1; d = d + 1/(2 - i); next; return d", kErrorDivisionByZero, 0.0},
    {"i = 0; always do i = i + 1; if (i == 4) then seterror (10000 + i); end; next", 10004, 0.0},
    {"seterror 200", kStatusResultNeedsComplex, 0.0},
    {"b = 1 < 2; if (1 < 2); b = 2 < 1", kErrorInvocationFailed, 0.0},  // an if without then
};

TEST(LogicDifferential, TextParsedBaselineAndComplexRunsAgree)
{
    CTestContext context;
    CTestContext forcing([](CQXExecutor& c) { c.SetForceComplexResults(true); });
    for (CTestContext* pContext : {&context, &forcing}) {
        (*pContext).AddNumber("x", -1.5);
        (*pContext).AddNumber("nan", kNaN);
    }
    CQXResolver& baseline = *context->GetResolver(eQXRealBaselineResolver);
    CQXResolver& complex = *context->GetResolver(eQXComplexBaselineResolver);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszText);
        const SOutcome expected{c.lStatus, c.dValue};
        ExpectTextAgrees(*context, c.pszText, expected);
        {
            SCOPED_TRACE("forced complex");
            ExpectTextAgrees(*forcing, c.pszText, expected);
        }

        for (CTestContext* pContext : {&context, &forcing}) {
            CQXExpression* pParsed = pContext->Parse(c.pszText);
            ASSERT_NE(pParsed, nullptr);
            for (int nRun = 0; nRun < 2; ++nRun) {
                double dParsed = (*pContext)->EvaluateToNumber(pParsed);
                ExpectSame({(*pContext)->GetLastErrorID(), dParsed}, expected,
                           pContext == &context ? "parsed" : "parsed, forced complex");
            }
            if (pContext == &context) {
                ExpectSame(RunThrough(*pParsed, baseline), expected, "parsed, baseline resolver");
                ExpectSame(RunThrough(*pParsed, complex), expected, "parsed, complex resolver");
                ExpectFastPathAgrees(*context, *pParsed, c.pszText);
            }
            (*pContext)->DeleteExpression(pParsed);
        }
        auto pBuilt = context.Build(context.Convert(c.pszText).c_str());
        ASSERT_EQ(pBuilt->GetErrorState(), 0);
        ExpectSame(RunThrough(*pBuilt, baseline), expected, "text, baseline resolver");

        if (c.lStatus != 0) {
            EXPECT_EQ(context->EvaluateToNumber("1+1"), 2.0);
            EXPECT_EQ(context->GetLastErrorID(), 0);
        }
    }
}

long g_lTicks = 0;

// A host function that counts its calls.
long CountTick(unsigned long long)
{
    ++g_lTicks;
    return 0;
}

// Loops whose bodies call a host function, and loops in the bodies of user
// operators, through every resolver and in a context that forces complex mode; the
// host function runs as often on every path.
TEST(LogicDifferential, LoopsWithHostFunctionsAndInUserOperatorsAgree)
{
    CTestContext context;
    CTestContext forcing([](CQXExecutor& c) { c.SetForceComplexResults(true); });
    for (CTestContext* pContext : {&context, &forcing}) {
        CQXExecutor& c = **pContext;
        ASSERT_EQ(c.AttachOperator('G', "tick", "prefix", "number", "number n", nullptr, CountTick), 0);
        ASSERT_EQ(c.DefineOperator('G', "sumsq", "prefix", "number", "number n", nullptr,
                                   "s = 0; k = 1; while (k <= n) do s = s + k*k; k = k + 1; next; return s"),
                  0);
        ASSERT_EQ(c.DefineOperator('G', "count", "prefix", "number", "number n", nullptr,
                                   "c = 0; until (c >= n) do c = c + 1; next; return c"),
                  0);
    }
    struct LoopCase {
        const char* pszText;
        double dValue;
        long lTicks;  // per run
    };
    const LoopCase kLoops[] = {
        {"i = 0; while (i < 5) do tick(i); i = i + 1; next; return i", 5.0, 5},
        {"i = 0; always do i = i + 1; if (i > 3) then break; end; tick(i); next; return i", 4.0, 3},
        {"sumsq(10)", 385.0, 0},
        {"t = 0; j = 0; while (j < 3) do j = j + 1; t = t + sumsq(j); next; return t", 20.0, 0},
        {"count(4) * 10 + count(0)", 41.0, 0},
        {"t = 0; j = 0; until (j >= 2) do j = j + 1; t = t + count(j); tick(t); next; return t", 3.0, 2},
    };
    CQXResolver& baseline = *context->GetResolver(eQXRealBaselineResolver);
    CQXResolver& complex = *context->GetResolver(eQXComplexBaselineResolver);
    for (const LoopCase& c : kLoops) {
        SCOPED_TRACE(c.pszText);
        const SOutcome expected{0, c.dValue};
        auto ExpectRun = [&](const SOutcome& outcome, const char* pszPath) {
            g_lTicks = 0;
            ExpectSame(outcome, expected, pszPath);
        };
        auto ExpectTicks = [&](const char* pszPath) {
            EXPECT_EQ(g_lTicks, c.lTicks) << pszPath;
            g_lTicks = 0;
        };
        g_lTicks = 0;
        double dText = context->EvaluateToNumber(c.pszText);
        ExpectSame({context->GetLastErrorID(), dText}, expected, "text");
        ExpectTicks("text");
        dText = forcing->EvaluateToNumber(c.pszText);
        ExpectSame({forcing->GetLastErrorID(), dText}, expected, "text, forced complex");
        ExpectTicks("text, forced complex");
        CQXExpression* pParsed = context.Parse(c.pszText);
        ASSERT_NE(pParsed, nullptr);
        for (int nRun = 0; nRun < 2; ++nRun) {
            double dParsed = context->EvaluateToNumber(pParsed);
            ExpectSame({context->GetLastErrorID(), dParsed}, expected, "parsed");
            ExpectTicks("parsed");
        }
        ExpectRun(RunThrough(*pParsed, baseline), "parsed, baseline resolver");
        ExpectRun(RunThrough(*pParsed, complex), "parsed, complex resolver");
        ExpectFastPathAgrees(*context, *pParsed, c.pszText);
        context->DeleteExpression(pParsed);
    }
}

// The inline steps move the counter themselves: built with stand-ins that only move
// on in place of the keywords, the loop still loops through the optimized resolver,
// while the baseline resolver, which calls the stand-ins, runs the body once.
TEST(LogicDifferential, InlineStepsDoTheJumpsAndBranches)
{
    CTestContext context;
    CStandInFactory factory(*context);
    const char* pszLoop = "s = 0; i = 1; while (i <= 10) do s = s + i; i = i + 1; next; return s";
    auto pExpression = context.Build(context.Convert(pszLoop).c_str(), false, &factory);
    ASSERT_EQ(pExpression->GetErrorState(), 0);
    ASSERT_EQ(pExpression->Resolve(), 0);
    EXPECT_EQ(context->GetLastErrorID(), 0);
    const CQXDatum* pSum = pExpression->GetSymbol("s");
    double dSum = 0.0;
    CQXOperator::ReadReal(pSum, &dSum);
    EXPECT_EQ(dSum, 55.0);
    ExpectSame(RunThrough(*pExpression, *context->GetResolver(eQXRealBaselineResolver)), {0, kNaN}, "baseline");
    CQXOperator::ReadReal(pSum, &dSum);
    EXPECT_EQ(dSum, 1.0);
}

}  // namespace
