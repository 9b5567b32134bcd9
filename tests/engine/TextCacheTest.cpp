// Text evaluated again through the compiled form the context kept: the same scripts
// run in a context that keeps compiled text and in one that converts every text
// afresh must report the same results and errors at every step, whatever changes
// between the evaluations; and what the context keeps never holds a variable.

#include "ExpressionFixture.h"

#include "QXDatum.h"
#include "QXErrorID.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Everything an evaluation leaves for the host to read.
struct SOutcome {
    std::string strReturned;
    long lErrorID = 0;
    std::string strErrorText;
    char cResultType = 0;
    double dReal = 0.0;
    double dImaginary = 0.0;
    std::string strLastString;
    bool bLastBoolean = false;
    long lParseIndex = 0;
    std::string strConversion;

    bool operator==(const SOutcome&) const = default;
};

std::string Bits(double dValue)
{
    unsigned long long ullBits = 0;
    std::memcpy(&ullBits, &dValue, sizeof ullBits);
    return std::to_string(ullBits);
}

// Every evaluation entry point, with what it returns as text.
const std::function<std::string(CQXExecutor&, const char*)> kForms[] = {
    [](CQXExecutor& e, const char* p) { return Bits(e.EvaluateToNumber(p)); },
    [](CQXExecutor& e, const char* p) { return std::string(1, e.Evaluate(p)); },
    [](CQXExecutor& e, const char* p) { return std::string(e.EvaluateToString(p)); },
    [](CQXExecutor& e, const char* p) { return std::string(e.EvaluateToBoolean(p) ? "true" : "false"); },
    [](CQXExecutor& e, const char* p) {
        double dImaginary = -1.0;
        double dReal = e.EvaluateToComplex(p, &dImaginary);
        return Bits(dReal) + "," + Bits(dImaginary);
    },
};

SOutcome Evaluate(CQXExecutor& context, const std::function<std::string(CQXExecutor&, const char*)>& fnForm,
                  const char* pszText)
{
    SOutcome tOutcome;
    tOutcome.strReturned = fnForm(context, pszText);
    tOutcome.lErrorID = context.GetLastErrorID();
    const char* pszError = context.GetLastErrorText();
    tOutcome.strErrorText = pszError ? pszError : "";
    tOutcome.cResultType = context.GetLastResultType();
    tOutcome.dReal = context.GetLastRealResult();
    tOutcome.dImaginary = context.GetLastImagResult();
    tOutcome.strLastString = context.GetLastStringResult();
    tOutcome.bLastBoolean = context.GetLastBooleanResult();
    tOutcome.lParseIndex = context.GetLastParseIndex();
    tOutcome.strConversion = context.GetConversionBuffer();
    return tOutcome;
}

// A step evaluates its text, or changes what texts depend on in both contexts.
struct SStep {
    const char* pszText;
    std::function<void(CQXExecutor&)> fnChange;
};

struct SScript {
    const char* pszName;
    std::vector<SStep> vSteps;
};

SStep Text(const char* pszText)
{
    return {pszText, nullptr};
}

SStep Do(std::function<void(CQXExecutor&)> fnChange)
{
    return {nullptr, std::move(fnChange)};
}

// A change whose own outcome must be success.
SStep Expect0(std::function<long(CQXExecutor&)> fnChange)
{
    return Do([fnChange](CQXExecutor& e) { EXPECT_EQ(fnChange(e), 0); });
}

const SScript kScripts[] = {
    {"a variable deleted and made again with another type",
     {Do([](CQXExecutor& e) { e.CrtNumericVariable('G', "v", 2.0); }), Text("v * 3"), Text("v + 1"),
      Expect0([](CQXExecutor& e) { return e.DeleteVariable('G', "v"); }),
      Do([](CQXExecutor& e) { e.CrtStringVariable('G', "v", 8, "ab"); }), Text("v * 3"), Text("v + 1"),
      Expect0([](CQXExecutor& e) { return e.DeleteVariable('G', "v"); }),
      Do([](CQXExecutor& e) { e.CrtBooleanVariable('G', "v", true); }), Text("v * 3"),
      Expect0([](CQXExecutor& e) { return e.DeleteVariable('G', "v"); }), Text("v * 3")}},
    {"a linked variable linked again to other memory",
     {Do([](CQXExecutor& e) {
          static double s_dFirst = 5.0;
          e.LinkNumericVariable('G', "h", &s_dFirst);
      }),
      Text("h * 2"), Expect0([](CQXExecutor& e) { return e.DeleteVariable('G', "h"); }), Do([](CQXExecutor& e) {
          static double s_dSecond = 7.0;
          e.LinkNumericVariable('G', "h", &s_dSecond);
      }),
      Text("h * 2")}},
    {"an operator defined over a variable's name, then deleted",
     {Do([](CQXExecutor& e) { e.CrtNumericVariable('G', "life", 1.0); }), Text("life + 1"),
      Do([](CQXExecutor& e) { e.DefineOperator('G', "life", "nofix", "number", nullptr, nullptr, "42"); }),
      Text("life + 1"), Do([](CQXExecutor& e) { e.DeleteOperator('G', "life"); }), Text("life + 1")}},
    {"run-time settings changed",
     {Text("sin(30) * 2"), Do([](CQXExecutor& e) { e.SetAngleUnit('R'); }), Text("sin(30) * 2"),
      Text("10 + 1"), Do([](CQXExecutor& e) { e.SetNumberBase('H'); }), Text("10 + 1"),
      Do([](CQXExecutor& e) { e.SetNumberBase('D'); }), Text("q = 5; q"),
      Do([](CQXExecutor& e) { e.SetDefaultVariableScope('G'); }), Text("q = 5; q"), Text("q + 1")}},
    {"local variables start afresh at each evaluation",
     {Text("local number n; n = n + 1; n"), Text("m = m + 1"), Text("k = 2; k * k")}},
    {"complex mode entered by a run, then not allowed",
     {Do([](CQXExecutor& e) { e.SetAllowComplexResults(true); }), Text("sqrt(-4) + 1"), Text("sqrt(4) + 1"),
      Do([](CQXExecutor& e) { e.SetAllowComplexResults(false); }), Text("sqrt(-4) + 1")}},
    {"complex mode entered by a later run of a kept text",
     {Do([](CQXExecutor& e) { e.SetAllowComplexResults(true); }),
      Do([](CQXExecutor& e) { e.CrtNumericVariable('G', "w", 4.0); }), Text("sqrt(w) + 1"),
      Do([](CQXExecutor& e) { e.SetNumericVariable('G', "w", -4.0); }), Text("sqrt(w) + 1"),
      Do([](CQXExecutor& e) { e.SetNumericVariable('G', "w", 9.0); }), Text("sqrt(w) + 1")}},
    {"failures of conversion, of the build and of the run",
     {Text("(1 +"), Text("1 + )"), Text("nothing + 1"), Text("1 / 0"), Text("\"a\" * 2"), Text("2 * 21")}},
    // The first run takes the branch, the later ones skip its last statement.
    {"a last statement that a later run skips",
     {Do([](CQXExecutor& e) { e.CrtNumericVariable('G', "x", 3.0); }), Text("if (x == 3) then x - 1"),
      Do([](CQXExecutor& e) { e.SetNumericVariable('G', "x", 2.0); }), Text("if (x == 3) then x - 1")}},
    // The cosmic table is shared: the first context makes and deletes it for both.
    {"a cosmic variable deleted",
     {Do([](CQXExecutor& e) { e.CrtNumericVariable('C', "cosmo", 3.0); }), Text("cosmo * 2"),
      Do([](CQXExecutor& e) { e.DeleteVariable('C', "cosmo"); }), Text("cosmo * 2")}},
};

TEST(TextCache, KeptTextReportsWhatFreshConversionReports)
{
    for (const SScript& tScript : kScripts) {
        SCOPED_TRACE(tScript.pszName);
        for (const auto& fnForm : kForms) {
            CTestContext tKeeping;
            CTestContext tFresh;
            ASSERT_TRUE(tKeeping.IsReady() && tFresh.IsReady());
            for (const SStep& tStep : tScript.vSteps) {
                if (tStep.fnChange) {
                    tStep.fnChange(*tKeeping);
                    tStep.fnChange(*tFresh);
                    continue;
                }
                SCOPED_TRACE(tStep.pszText);
                // The second evaluation keeps the compiled text, the third runs it.
                for (int nRun = 0; nRun < 3; ++nRun) {
                    SOutcome tKept = Evaluate(*tKeeping, fnForm, tStep.pszText);
                    tFresh->ForgetCompiledTexts();
                    SOutcome tConverted = Evaluate(*tFresh, fnForm, tStep.pszText);
                    EXPECT_EQ(tKept, tConverted) << "run " << nRun << ": " << tKept.strReturned << " / "
                                                 << tConverted.strReturned << ", error " << tKept.lErrorID
                                                 << " / " << tConverted.lErrorID;
                }
            }
        }
    }
}

// A run that dimensions or writes a value of the build's own, no variable (the
// result of a keyword or an operator, a literal), changes the build: from the same
// state, every run gives what the first gives.
TEST(TextCache, EveryRunOfATextThatChangesNoVariableGivesWhatItsFirstRunGives)
{
    constexpr int kRuns = 6;
    for (const char* pszText :
         {"local v[3]; 7 * 1", "local a[2]", "global g[2]; 1", "(2+3)[2]; 1", "5[2]", "++precision 2"}) {
        SCOPED_TRACE(pszText);
        CTestContext tContext;
        ASSERT_TRUE(tContext.IsReady());
        const SOutcome tFirst = Evaluate(*tContext, kForms[0], pszText);
        EXPECT_EQ(tFirst.lErrorID, 0);
        for (int nRun = 1; nRun < kRuns; ++nRun)
            EXPECT_EQ(Evaluate(*tContext, kForms[0], pszText), tFirst) << "run " << nRun;
    }
}

// A script is kept unless a run may jump past the step that gives its result, which
// would then give what an earlier run left there; the kept text holds references
// on the variable it reads.
TEST(TextCache, AScriptIsKeptUnlessARunMayJumpPastTheStepThatGivesItsResult)
{
    struct Case {
        const char* pszText;
        bool bKept;
    };
    const Case kCases[] = {
        {"if (w > 0) then w = 4; end; w * 2", true},
        {"while (w < 0) do w = 4; next; w * 2", true},
        {"select w; case 1; w = 4; end; w * 2", true},
        {"if (w > 0) then w * 2", false},
        {"if (w > 0) then 1; else w * 2", false},
        {"select w; case 1; w * 2", false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszText);
        CTestContext tContext;
        CQXDatum* pVariable = tContext.AddNumber("w", 4.0);
        ASSERT_NE(pVariable, nullptr);
        for (int nRun = 0; nRun < 2; ++nRun)
            tContext->EvaluateToNumber(c.pszText);
        EXPECT_EQ(tContext->GetLastErrorID(), 0);
        EXPECT_EQ(pVariable->GetRefCount() > 0, c.bKept);
    }
}

// The kept text holds a reference on the variable it reads, which a deletion gives
// back first: the deletion succeeds, and the same text then finds no variable.
TEST(TextCache, AVariableOnlyKeptTextUsesCanBeDeleted)
{
    CTestContext tContext;
    ASSERT_TRUE(tContext.IsReady());
    CQXDatum* pVariable = tContext.AddNumber("kept", 4.0);
    ASSERT_NE(pVariable, nullptr);
    EXPECT_EQ(tContext->EvaluateToNumber("kept * 2"), 8.0);
    EXPECT_EQ(tContext->EvaluateToNumber("kept * 2"), 8.0);
    EXPECT_EQ(pVariable->GetRefCount(), 1) << "the compiled text is kept";
    EXPECT_EQ(tContext->DeleteVariable('G', "kept"), 0);
    tContext->EvaluateToNumber("kept * 2");
    EXPECT_EQ(tContext->GetLastErrorID(), kErrorNotDefined);
    ASSERT_NE(tContext.AddNumber("kept", 5.0), nullptr);
    EXPECT_EQ(tContext->EvaluateToNumber("kept * 2"), 10.0);
}

// A cosmic variable may be deleted from another context, which cannot reach this
// context's kept texts: text that reads one is not kept.
TEST(TextCache, TextReadingACosmicVariableIsNotKept)
{
    CTestContext tContext;
    ASSERT_TRUE(tContext.IsReady());
    CQXDatum* pCosmic = tContext.AddCosmicNumber("shared_c", 3.0);
    ASSERT_NE(pCosmic, nullptr);
    EXPECT_EQ(tContext->EvaluateToNumber("shared_c + 1"), 4.0);
    EXPECT_EQ(tContext->EvaluateToNumber("shared_c + 1"), 4.0);
    EXPECT_EQ(pCosmic->GetRefCount(), 0);
    CTestContext tOther;
    EXPECT_EQ(tOther->DeleteVariable('C', "shared_c"), 0);
}

// Text in a buffer the evaluation writes: the last string result evaluated as text.
TEST(TextCache, TextInTheContextsOwnBufferIsEvaluatedAsItReads)
{
    CTestContext tContext;
    ASSERT_TRUE(tContext.IsReady());
    for (int nRun = 0; nRun < 3; ++nRun) {
        SCOPED_TRACE(nRun);
        EXPECT_STREQ(tContext->EvaluateToString("\"2 + 3\""), "2 + 3");
        EXPECT_EQ(tContext->EvaluateToNumber(tContext->GetLastStringResult()), 5.0);
        EXPECT_EQ(tContext->GetLastErrorID(), 0);
    }
}

// More distinct texts than the cache has places, then the first again.
TEST(TextCache, TextsBeyondTheCacheStillEvaluate)
{
    CTestContext tContext;
    ASSERT_TRUE(tContext.IsReady());
    constexpr int kTexts = static_cast<int>(CQXTextCache::kSlotCount) * 4;
    for (int nRound = 0; nRound < 2; ++nRound)
        for (int i = 0; i < kTexts; ++i) {
            std::string strText = std::to_string(i) + " + 1";
            ASSERT_EQ(tContext->EvaluateToNumber(strText.c_str()), i + 1.0) << strText;
        }
}

// A text at the longest length kept and one past it give the same results again.
TEST(TextCache, TextsAtAndPastTheLongestKeptLengthEvaluate)
{
    CTestContext tContext;
    ASSERT_TRUE(tContext.IsReady());
    CQXDatum* pVariable = tContext.AddNumber("w", 1.0);
    for (std::size_t cchText : {CQXTextCache::kMaxTextLength, CQXTextCache::kMaxTextLength + 1}) {
        SCOPED_TRACE(cchText);
        std::string strText = "w + 1";
        strText.resize(cchText, ' ');
        for (int nRun = 0; nRun < 2; ++nRun)
            EXPECT_EQ(tContext->EvaluateToNumber(strText.c_str()), 2.0);
        EXPECT_EQ(pVariable->GetRefCount(), cchText <= CQXTextCache::kMaxTextLength ? 1 : 0);
        tContext->ForgetCompiledTexts();
    }
}

}  // namespace
