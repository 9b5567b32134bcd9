// The control-flow keywords through a context: conditional blocks, loops, break and
// continue, selections, jumps to labels, return and exit, the script's own error
// codes, and the structures and conditions that are refused. Every script runs as
// text and as a parsed expression run twice, which must start each structure anew;
// one whose run might not end runs first in a death test's child, which an alarm
// stops.

#include "LogicHarness.h"
#include "QXControlFlowOperators.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct NumberCase {
    const char* pszText;
    double dExpected;
};

void ExpectNumbers(CTestContext& context, std::initializer_list<NumberCase> cases)
{
    for (const NumberCase& c : cases)
        ExpectNumberOnEveryPath(context, c.pszText, c.dExpected);
}

void ExpectErrors(CTestContext& context, std::initializer_list<SErrorCase> cases)
{
    for (const SErrorCase& c : cases)
        ExpectErrorOnEveryPath(context, c.pszText, c.lError);
}

TEST(ControlFlow, ConditionalBlocksChooseTheirBranch)
{
    CTestContext context;
    ExpectNumbers(context, {
        {"x = 5; if (x > 0) then y = 1; else y = 2; end; return y", 1.0},
        {"x = -5; if (x > 0) then y = 1; else y = 2; end; return y", 2.0},
        {"x = 5; unless (x > 0) then y = 1; else y = 2; end; return y", 2.0},
        {"x = -5; unless (x > 0) then y = 1; end; return y", 1.0},
        {"y = 0; if (1 > 2) then y = 1; end; return y", 0.0},
        {"y = 0; if (1 < 2) then y = 1; return y", 1.0},  // a missing end closes at the end
        {"y = 0; if (1 > 2); y = 1; return y", 0.0},      // without then the block is skipped
        {"b = 1 < 2; if (b) then y = 1; else y = 2; end; return y", 1.0},
        {"y = 0; if (1 < 2) then y = y + 1; end; if (2 < 3) then y = y + 10; end; return y", 11.0},
    });
    context->CrtNumericVariable('G', "x", 0.0);
    for (double x : {3.0, 1.0, -1.0}) {
        context->SetNumericVariable('G', "x", x);
        ExpectNumberOnEveryPath(
            context, "if (x > 0) then if (x > 2) then y = 2; else y = 1; end; else y = 0; end; return y",
            x > 2 ? 2.0 : x > 0 ? 1.0 : 0.0);
    }
}

TEST(ControlFlow, LoopsRepeatWhileTheirConditionAllows)
{
    CTestContext context;
    ExpectNumbers(context, {
        {"x = 0; while (x < 3) do x++; next; return x", 3.0},
        {"x = 5; while (x < 3) do x++; next; return x", 5.0},
        {"x = 0; until (x >= 3) do x++; next; return x", 3.0},
        {"x = 5; until true do x++; next; return x", 6.0},  // the first pass is not tested
        {"i = 0; always do i++; if (i == 10) then break; end; next; return i", 10.0},
        {"s = 0; i = 1; while (i <= 100) do s = s + i*i; i = i + 1; next; return s", 338350.0},
        {"s = 0; i = 0; while (i < 3) do j = 0; while (j < 4) do s = s + 1; j = j + 1; next; i = i + 1; next; "
         "return s",
         12.0},
        {"s = 0; i = 0; until (i == 3) do j = 0; always do j = j + 1; if (j > 2) then break; end; s = s + 1; "
         "next; i = i + 1; next; return s",
         6.0},
    });
}

TEST(ControlFlow, BreakAndContinueLeaveOrRestartTheInnermostStructure)
{
    CTestContext context;
    ExpectNumbers(context, {
        // break inside an if inside a while leaves the while
        {"i = 0; while (i < 100) do i = i + 1; if (i == 5) then break; end; next; return i", 5.0},
        // an inner loop's break leaves only the inner loop
        {"n = 0; i = 0; while (i < 3) do i = i + 1; j = 0; always do j = j + 1; if (j == 2) then break; end; "
         "n = n + 1; next; next; return (n * 10 + i)",
         33.0},
        {"i = 0; n = 0; while (i < 10) do i = i + 1; if (i % 2 == 0) then continue; end; n = n + 1; next; "
         "return n",
         5.0},
        // continue goes to the until itself, so the body runs once more untested
        {"x = 0; n = 0; until (x >= 3) do x = x + 1; if (x == 3) then continue; end; n = n + 1; next; "
         "return (x * 10 + n)",
         43.0},
        // break inside a select leaves the select; continue inside it goes to the loop
        {"n = 0; i = 0; while (i < 3) do i = i + 1; select i; case 2; n = n + 10; break; default; n = n + 1; "
         "end; next; return n",
         12.0},
        {"n = 0; i = 0; while (i < 4) do i = i + 1; select i; case 2; continue; default; n = n + 1; end; next; "
         "return n",
         3.0},
    });
}

// Mended reading: only an until loop lets its first pass go in untested; a while
// loop entered by a jump into its body still tests before its next pass.
TEST(ControlFlow, WhileLoopTestsItsConditionHoweverItWasEntered)
{
    CTestContext context;
    ExpectNumberOnEveryPath(context, "n = 0; i = 5; goto body; while (i < 3) do label body; n = n + 1; next; return n",
                            1.0);
}

TEST(ControlFlow, SelectionsRunTheMatchingClauseAndFallThrough)
{
    CTestContext context;
    context->CrtComplexVariable('G', "z", 3.0, 4.0);
    context->CrtComplexVariable('G', "w", 4.0, 3.0);
    ExpectNumbers(context, {
        {"select 2; case 1; a = 1; case 2; a = 2; case 3; a = 3; end; return a", 3.0},  // falls through
        {"select 2; case 1; a = 1; break; case 2; a = 2; break; case 3; a = 3; end; return a", 2.0},
        {"a = 0; select 9; case 1; a = 1; case 2; a = 2; end; return a", 0.0},  // no match, no default
        {"select 9; default; a = 0; break; case 1; a = 1; break; end; return a", 0.0},
        {"select 1; default; a = 0; break; case 1; a = 1; break; end; return a", 1.0},
        {"select 3; case 1; a = 1; break; default; a = 0; break; case 3; a = 3; break; end; return a", 3.0},
        {"select 7; case 1; a = 1; break; default; a = 0; break; case 3; a = 3; break; end; return a", 0.0},
        {"select 7; case 1; a = 1; break; default; a = 0; end; return a", 0.0},
        {"select 1; case 1; a = 1; default; a = a + 10; end; return a", 11.0},  // into the default
        {"when 9; otherwise; a = 0; break; is 1; a = 1; break; end; return a", 0.0},
        {"when 1; otherwise; a = 0; break; is 1; a = 1; break; end; return a", 1.0},
        {"select \"b\"; case \"a\"; r = 1; break; case \"b\"; r = 2; break; end; return r", 2.0},
        // a case of another class never matches
        {"a = 0; select 1; case \"1\"; a = 1; break; case true; a = 2; break; default; a = 3; end; return a", 3.0},
        // complex cases match part by part
        {"select z; case w; a = 1; break; case z; a = 2; break; end; return a", 2.0},
        {"select 2; case 2; select 5; case 4; a = 4; break; default; a = 5; end; a = a * 10; end; return a", 50.0},
        {"s = 0; i = 0; while (i < 3) do i = i + 1; select i; case 1; s = s + 1; case 2; s = s + 2; break; "
         "default; s = s + 100; end; next; return s",
         105.0},
    });
}

// A clause that does not apply jumps to the steps that compute the next case's
// value, so a computed case is tested like a plain one.
TEST(ControlFlow, ACaseWhoseValueIsComputedIsTestedAfterAClauseThatDidNotApply)
{
    CTestContext context;
    ExpectNumbers(context, {
        {"select 2; case 1; a = 1; break; case (1+1); a = 2; break; end; return a", 2.0},
        {"x = 3; select 6; case x; a = 1; break; case (x*2); a = 2; break; end; return a", 2.0},
        {"select 5; case (1+1); a = 1; break; case (abs(-5)); a = 5; break; end; return a", 5.0},
        {"a = 0; select true; case false; a = 1; break; case true; a = 2; break; end; return a", 2.0},
        {"select 4; case 1; a = 1; break; default; a = 0; break; case (2*2); a = 4; end; return a", 4.0},
        {"select 1; case 1; a = 1; case (1+1); a = a + 10; end; return a", 11.0},  // falls through
        {"a = 0; select 9; case (1+1); a = 1; break; case (2+1); a = 2; end; return a", 0.0},
    });
}

TEST(ControlFlow, GotoJumpsToTheLastLabelOfItsName)
{
    CTestContext context;
    ExpectNumbers(context, {
        {"a = 5; goto skip; a = 1; label skip; return a", 5.0},
        {"i = 0; label top; i = i + 1; if (i < 5) then goto top; end; return i", 5.0},
        {"a = 0; goto L; label L; a = a + 1; label L; a = a + 10; return a", 10.0},  // defined twice
        {"a = 0; goto two; label one; a = a + 1; goto done; label two; a = a + 10; goto one; label done; return a",
         11.0},
    });
    context->CrtNumericVariable('G', "v", 1.0);
    ExpectErrors(context, {
        {"goto nowhere", kErrorLabelNotDefined},
        {"label here; goto there", kErrorLabelNotDefined},
        {"goto v; label v", kErrorLabelNotDefined},  // a variable is no label
    });
}

TEST(ControlFlow, ReturnAndExitEndTheRun)
{
    CTestContext context;
    context->CrtNumericVariable('G', "a", 0.0);
    ExpectNumberOnEveryPath(context, "return 5; a = 1", 5.0);
    EXPECT_EQ(context->GetNumericVariableValue('G', "a"), 0.0);
    ExpectNumbers(context, {
        {"i = 0; always do i = i + 1; if (i == 7) then return (i * 2); end; next", 14.0},
        {"x = 2; return x; x = 3", 2.0},
    });
    EXPECT_EQ(context->Evaluate("return (1 < 2)"), 'B');
    EXPECT_STREQ(context->EvaluateToString("return \"abc\"; 1"), "abc");

    // exit leaves the run without a result value.
    for (int nRun = 0; nRun < 2; ++nRun) {
        EXPECT_EQ(context->Evaluate("a = 5; exit; a = 1"), 'X');
        EXPECT_EQ(context->GetLastErrorID(), 0);
        EXPECT_EQ(context->GetNumericVariableValue('G', "a"), 5.0);
        context->SetNumericVariable('G', "a", 0.0);
    }
    CQXExpression* pParsed = context.Parse("exit");
    ASSERT_NE(pParsed, nullptr);
    EXPECT_EQ(context->Evaluate(pParsed), 'X');
    EXPECT_EQ(context->GetLastErrorID(), 0);
    context->DeleteExpression(pParsed);
}

// The code is read by the operand's type: a number truncated toward zero (the least
// long for NaN, infinities and numbers beyond the long range), a boolean as 1 or 0;
// a string is refused. A code other than 0 ends the run with that error.
TEST(ControlFlow, SetErrorEndsTheRunWithTheScriptsCode)
{
    CTestContext context;
    context->CrtNumericVariable('G', "nan", NAN);
    ExpectErrors(context, {
        {"seterror 10001", 10001},
        {"seterror 10001.9", 10001},
        {"seterror (-5)", -5},
        {"b = 1 < 2; seterror b", 1},
        {"seterror nan", LONG_MIN},
        {"seterror 1E300", LONG_MIN},
        {"i = 0; always do i++; if (i == 3) then seterror (20000 + i); end; next", 20003},
        {"seterror \"x\"", kErrorTypeMismatch},
        {"seterror y", kErrorNotDefined},
    });
    ExpectNumbers(context, {{"seterror 0; 3 + 0", 3.0}, {"b = 1 > 2; seterror b; 2 + 0", 2.0}});
}

// The decision of the issue: a code the run would read as a status of its own ends
// the run as that error, in real and in complex mode, rather than asking for complex
// mode or ending normally.
TEST(ControlFlow, CodesThatCollideWithRunStatusesStillEndTheRunAsErrors)
{
    CTestContext allowing([](CQXExecutor& context) { context.SetAllowComplexResults(true); });
    CTestContext forcing([](CQXExecutor& context) { context.SetForceComplexResults(true); });
    for (CTestContext* pContext : {&allowing, &forcing}) {
        CTestContext& context = *pContext;
        context->CrtNumericVariable('G', "a", 0.0);
        ExpectErrors(context, {
            {"seterror 200; a = 1", kStatusResultNeedsComplex},
            {"seterror 1000; a = 2", kStatusNormalExit},
            {"seterror 1001; a = 3", kStatusErrorCodeSet},
            {"seterror 5; a = 4", 5},
        });
        EXPECT_EQ(context->GetNumericVariableValue('G', "a"), 0.0);
    }
}

// A run that turned complex on its way (sqrt of a negative number, complex results
// allowed) still ends with the script's code, not with the status carrying it.
TEST(ControlFlow, CodesThatCollideWithRunStatusesEndARunThatTurnedComplex)
{
    CTestContext context([](CQXExecutor& context) { context.SetAllowComplexResults(true); });
    context->CrtNumericVariable('G', "a", 0.0);
    ExpectErrors(context, {
        {"z = sqrt(-1); seterror 200; a = 1", kStatusResultNeedsComplex},
        {"z = sqrt(-1); seterror 1000; a = 2", kStatusNormalExit},
        {"z = sqrt(-1); seterror 1001; a = 3", kStatusErrorCodeSet},
    });
    EXPECT_EQ(context->GetNumericVariableValue('G', "a"), 0.0);
}

// clearerror gives the expression's error state back to 0, which a parsed script
// that failed before finds set.
TEST(ControlFlow, ClearErrorClearsTheExpressionsErrorState)
{
    CTestContext context;
    bool bFail = true;
    ASSERT_TRUE(context->LinkBooleanVariable('G', "fail", &bFail));
    CQXExpression* pParsed = context.Parse("clearerror; if (fail) then seterror 10002; end; 1 + 0");
    ASSERT_NE(pParsed, nullptr);
    context->EvaluateToNumber(pParsed);
    EXPECT_EQ(context->GetLastErrorID(), 10002);
    EXPECT_EQ(pParsed->GetErrorState(), 10002);
    bFail = false;
    EXPECT_EQ(context->EvaluateToNumber(pParsed), 1.0);
    EXPECT_EQ(context->GetLastErrorID(), 0);
    EXPECT_EQ(pParsed->GetErrorState(), 0);
    context->DeleteExpression(pParsed);
}

TEST(ControlFlow, ConditionsMustBeBooleans)
{
    CTestContext context;
    ExpectErrors(context, {
        {"if 1 then 2; end", kErrorNotABoolean},
        {"unless (2 + 2) then 1; end", kErrorNotABoolean},
        {"x = 1; while x do x = 0; next", kErrorNotABoolean},
        {"until \"a\" do 1; next", kErrorNotABoolean},
        {"if c then 1; end", kErrorNotABoolean},  // still undefined
    });
}

// The link pass refuses structures that do not nest; an if without then has nowhere
// to go when its condition holds and fails when it runs.
TEST(ControlFlow, StructuresThatDoNotNestAreRefused)
{
    CTestContext context;
    ExpectErrors(context, {
        {"x = 1; then", kErrorInvocationFailed},
        {"next", kErrorInvocationFailed},
        {"break", kErrorInvocationFailed},
        {"continue", kErrorInvocationFailed},
        {"x = 1; end", kErrorInvocationFailed},
        {"if (1 < 2) then a = 1; next", kErrorInvocationFailed},
        {"while (1 < 2) do a = 1; end", kErrorInvocationFailed},
        {"if (1 < 2) then a = 1; then a = 2; end", kErrorInvocationFailed},
        {"if (1 < 2); a = 1; else a = 2; end", kErrorInvocationFailed},
        {"if (1 < 2); a = 1; end", kErrorInvocationFailed},
        {"select 1; default; a = 1; default; a = 2; end", kErrorInvocationFailed},
        {"case 1; a = 1", kErrorInvocationFailed},
        {"select 1; case 1; continue; end", kErrorInvocationFailed},
        {"if (1 < 2); a = 1", kErrorInvocationFailed},  // refused when it runs
    });
}

// Misplaced select keywords, and cases whose value a clause that did not apply
// could reach only by jumping back (the select itself, or an earlier clause, among
// the steps that compute it): refused when the text is linked, so parsing refuses
// them too and no run starts.
TEST(ControlFlow, MisplacedSelectKeywordsAreRefusedWhenLinked)
{
    CTestContext context;
    context->CrtNumericVariable('G', "x", 1.0);
    const char* const kCases[] = {
        "x = 1; y = 2; case case select 3",
        "select 3; case 1; y = 1; case select 4; end",
        "select 3; case 1; y = 1; case 2; case case 3; end",
        "select 3; case 1; y = 1; case label L; end",
        "case 1; select 1; end",                       // a clause before its select
        "default; select 1; end",
        "select 1; end; case 1",                       // a clause after its select
        "select 1; end; default",
        "select 1; case 1; end; end",                  // a second end
        "select 1; case 1; next",                      // a select closed by next
        "x = 0; while (x < 1) do select 1; case 1; next",
        "select 1; case 1; break; continue; end",      // continue without a loop
        "select 3; case 1; y = 1; break; end; break",  // break after the select
        "select 1; if (x > 0) then case 1; end; end",  // a case inside an if
        "select 1; while (x < 3) do case 1; next; end",
        "select 1; default; otherwise; end",           // a second default
        "select 1; case 1; else; end",
        "select 1; case 1; then; end",
    };
    for (const char* pszText : kCases) {
        SCOPED_TRACE(pszText);
        ASSERT_EQ(context.Parse(pszText), nullptr);
        ASSERT_EQ(context->GetLastErrorID(), kErrorInvocationFailed);
        ExpectErrorOnEveryPath(context, pszText, kErrorInvocationFailed);
    }
}

constexpr unsigned kSecondsForARun = 10;
const char* volatile g_pszRunning = "";

// Ends the child process of a death test whose run did not end, naming its text.
void StopTheRun(int)
{
    const char kStopped[] = "a run did not end: ";
    [[maybe_unused]] bool bWritten = write(STDERR_FILENO, kStopped, sizeof kStopped - 1) > 0 &&
                                     write(STDERR_FILENO, g_pszRunning, std::strlen(g_pszRunning)) > 0;
    std::_Exit(1);
}

// The child process of a death test: runs each text as text and parsed, twice,
// and exits with 0; an alarm stops a run that does not end.
[[noreturn]] void RunEveryPathThenExit(CTestContext& context, const std::vector<std::string>& texts)
{
    std::signal(SIGALRM, StopTheRun);
    for (const std::string& strText : texts) {
        g_pszRunning = strText.c_str();
        alarm(kSecondsForARun);
        context->EvaluateToNumber(g_pszRunning);
        if (CQXExpression* pParsed = context.Parse(g_pszRunning)) {
            context->EvaluateToNumber(pParsed);
            context->EvaluateToNumber(pParsed);
        }
    }
    std::_Exit(0);
}

// Selects of odd shapes that link: a break before any clause, a jump past the
// cases, no case at all, nesting. A select that nothing matched goes back to its
// default once, which then runs its body, so every run ends.
TEST(ControlFlow, SelectsOfOddShapesEndAndRunTheirDefaultOnce)
{
    CTestContext context;
    const NumberCase kCases[] = {
        {"select 3; break; case 1; default; y = 7; end; return y", 7.0},
        {"select 3; break; default; y = 7; case 1; end; return y", 7.0},
        {"when 3; break; is 1; otherwise; y = 9; end; return y", 9.0},
        {"y = 0; select 3; case 3; select 4; break; case 1; default; y = y + 7; end; end; return y", 7.0},
        {"select 3; goto past; case 1; label past; default; y = 8; end; return y", 8.0},
        {"y = 0; select 3; case 1; y = 1; break; default; y = y + 10; end; return y", 10.0},
        {"select 3; end; return 1", 1.0},                // no clause
        {"select 3; default; y = 1; end; return y", 1.0},  // only a default
        {"select 3; y = 4; end; return y", 4.0},         // a statement before any clause
        {"select 1; select 2; end; end; return 1", 1.0},   // nested, no clauses
        {"y = 1; select 1; case 1; y = 2", 2.0},           // never closed
    };
    for (const NumberCase& c : kCases) {
        SCOPED_TRACE(c.pszText);
        ASSERT_EXIT(RunEveryPathThenExit(context, {c.pszText}), ::testing::ExitedWithCode(0), "");
        ExpectNumberOnEveryPath(context, c.pszText, c.dExpected);
    }
}

// Texts of select keywords, values and forward jumps, put together at random: with
// no loop keyword among them, every run ends, or the text is refused.
TEST(ControlFlow, TextsWithoutALoopKeywordAlwaysEnd)
{
    const char* const kPieces[] = {
        "select 3", "when x", "case 3", "case 1", "case (1+2)", "case", "case case", "is 1",
        "default", "otherwise", "break", "end", "if (x > 0) then", "else", "goto past",
        "y = y + 1", "x", "3",
    };
    constexpr int kTexts = 10000;
    constexpr int kMaxPieces = 8;
    std::minstd_rand generator(25);
    auto pick = [&](std::size_t uCount) { return static_cast<std::size_t>(generator() % uCount); };
    std::vector<std::string> texts;
    for (int n = 0; n < kTexts; ++n) {
        std::string strText = "y = 0; ";
        for (std::size_t k = 0, uPieces = 1 + pick(kMaxPieces); k < uPieces; ++k)
            strText += std::string(kPieces[pick(std::size(kPieces))]) + (pick(4) != 0 ? "; " : " ");
        texts.push_back(strText + "; label past");  // goto jumps forward only
    }
    CTestContext context;
    context->CrtNumericVariable('G', "x", 3.0);
    EXPECT_EXIT(RunEveryPathThenExit(context, texts), ::testing::ExitedWithCode(0), "");
}

// A constant after a keyword is the keyword's operand, though the keyword binds
// tighter than the constant.
TEST(ControlFlow, AConstantAfterAKeywordIsItsOperand)
{
    CTestContext context;
    ExpectTruthOnEveryPath(context, "return true", true);
    ExpectTruthOnEveryPath(context, "return false", false);
    ExpectNumbers(context, {
        {"return pi", M_PI},
        {"if true then a = 1; else a = 2; end; return a", 1.0},
        {"if false then a = 1; else a = 2; end; return a", 2.0},
        {"select true; case true; a = 1; break; default; a = 2; end; return a", 1.0},
        {"select false; case true; a = 1; break; default; a = 2; end; return a", 2.0},
        {"x = 3; while (x > 0) do x--; if (x == 1) then return true; end; next; return false", 1.0},
    });
}

TEST(ControlFlow, FactoryGivesEachIDItsClass)
{
    const SFactoryRow kRows[] = {
        {5001, IsA<CQXIfOperator>, "__OLOIOB__"},         {5002, IsA<CQXUnlessOperator>, "__OLOUOB__"},
        {5003, IsA<CQXThenOperator>, "__OLOTOC__"},       {5004, IsA<CQXElseOperator>, "__OLOEOB__"},
        {5011, IsA<CQXWhileOperator>, "__OLOWO__"},       {5012, IsA<CQXUntilOperator>, "__OLOUOC__"},
        {5013, IsA<CQXAlwaysOperator>, "__OLOAO__"},      {5014, IsA<CQXDoOperator>, "__OLODOG__"},
        {5021, IsA<CQXEndOperator>, "__OLOEOC__"},        {5022, IsA<CQXNextOperator>, "__OLONOC__"},
        {5031, IsA<CQXGotoOperator>, "__OLOGOH__"},       {5032, IsA<CQXLabelOperator>, "__OLOLOB__"},
        {5041, IsA<CQXSelectOperator>, "__OLOSOC__"},     {5042, IsA<CQXCaseOperator>, "__OLOBOG__"},
        {5043, IsA<CQXDefaultOperator>, "__OLODOC__"},    {5044, IsA<CQXSelectOperator>, "__OLOSOC__"},
        {5045, IsA<CQXCaseOperator>, "__OLOBOG__"},       {5046, IsA<CQXDefaultOperator>, "__OLODOC__"},
        {5051, IsA<CQXBreakOperator>, "__OLOBOD__"},      {5052, IsA<CQXContinueOperator>, "__OLOCOD__"},
        {5061, IsA<CQXReturnOperator>, "__OLOROK__"},     {5062, IsA<CQXExitOperator>, "__OLOEOG__"},
        {5071, IsA<CQXSetErrorOperator>, "__OLOSEO__"},   {5072, IsA<CQXClearErrorOperator>, "__OLOCEO__"},
    };
    ExpectFactoryRows(kRows);
}

}  // namespace
