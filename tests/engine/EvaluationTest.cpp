// The context's evaluation: text evaluated once and parsed expressions kept by the
// context, the last result each entry point stores by the value's type, failures
// that leave it and call the error callback once, the conversion buffer, the switch
// to complex mode, and the constant "last".

#include "ExpressionFixture.h"

#include "QXErrorID.h"
#include "QXOperatorID.h"
#include "QXPostFixer.h"
#include "QXResolver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

namespace {

// What the error callback saw.
std::vector<long> g_vCallbackIDs;

// Each ID is appended in call order, so a test can compare the whole vector to count the calls per
// failure.
void RecordError(long lErrorID)
{
    g_vCallbackIDs.push_back(lErrorID);
}

class Evaluation : public ::testing::Test {
protected:
    // The vector is global and shared by every test, so each fixture empties it first. z holds 1 +
    // 2i and w holds 0 + 2i, so w's truth rests only on its imaginary part.
    Evaluation()
    {
        g_vCallbackIDs.clear();
        m_context->SetErrorFunction(RecordError);
        const double adZ[] = {1.0, 2.0};
        const double adW[] = {0.0, 2.0};
        CTestContext::AddVariable(m_context->GetSymbolTable(), "z", eQXTypeComplex, adZ);
        CTestContext::AddVariable(m_context->GetSymbolTable(), "w", eQXTypeComplex, adW);
    }

    CTestContext m_context;
};

TEST_F(Evaluation, NumberResult)
{
    EXPECT_EQ(m_context->EvaluateToNumber("2*(3+4)"), 14.0);
    EXPECT_EQ(m_context->GetLastResultType(), 'N');
    EXPECT_EQ(m_context->GetLastErrorID(), 0);
    EXPECT_EQ(m_context->Evaluate("5-2"), 'N');
    EXPECT_EQ(m_context->GetLastRealResult(), 3.0);
    double dImaginary = -1.0;
    // A real 7 through the complex entry point gives imaginary part 0 and the letter 'C': for a
    // real value the stored letter follows the entry point.
    EXPECT_EQ(m_context->EvaluateToComplex("7", &dImaginary), 7.0);
    EXPECT_EQ(dImaginary, 0.0);
    EXPECT_EQ(m_context->GetLastResultType(), 'C');
    EXPECT_EQ(m_context->GetLastImagResult(), 0.0);
    EXPECT_TRUE(m_context->EvaluateToBoolean("0.5"));
    EXPECT_EQ(m_context->GetLastResultType(), 'B');
    EXPECT_FALSE(m_context->EvaluateToBoolean("1-1"));
    // 1E300 * 1E300 overflows to infinity, and infinity minus infinity is NaN, so the sum is NaN
    // without any error.
    EXPECT_TRUE(m_context->EvaluateToBoolean("0/1 + (1E300*1E300 - 1E300*1E300)"));  // NaN counts as true
    EXPECT_TRUE(g_vCallbackIDs.empty());
}

TEST_F(Evaluation, ComplexResult)
{
    EXPECT_EQ(m_context->Evaluate("z"), 'C');
    EXPECT_EQ(m_context->GetLastRealResult(), 1.0);
    EXPECT_EQ(m_context->GetLastImagResult(), 2.0);
    // The number entry point hands back the real part, 1, yet the letter stays 'C' because the
    // value is complex.
    EXPECT_EQ(m_context->EvaluateToNumber("z"), 1.0);
    EXPECT_EQ(m_context->GetLastResultType(), 'C');
    double dImaginary = 0.0;
    EXPECT_EQ(m_context->EvaluateToComplex("z", &dImaginary), 1.0);
    EXPECT_EQ(dImaginary, 2.0);
    // Only a context that allows complex results counts the imaginary part as truth.
    EXPECT_FALSE(m_context->EvaluateToBoolean("w"));
    EXPECT_EQ(m_context->GetLastResultType(), 'B');
    m_context->SetAllowComplexResults(true);
    EXPECT_TRUE(m_context->EvaluateToBoolean("w"));
}

TEST_F(Evaluation, StringResult)
{
    EXPECT_EQ(m_context->Evaluate("\"12.5abc\""), 'S');
    EXPECT_STREQ(m_context->GetLastStringResult(), "12.5abc");
    // A string is read as its leading number, 12.5, and the stored string result survives this
    // number evaluation unchanged.
    EXPECT_EQ(m_context->EvaluateToNumber("\"12.5abc\""), 12.5);
    EXPECT_EQ(m_context->GetLastResultType(), 'N');
    EXPECT_STREQ(m_context->GetLastStringResult(), "12.5abc");
    // Leading blanks are skipped and the exponent is read, giving -300; a null imaginary pointer
    // is accepted.
    EXPECT_EQ(m_context->EvaluateToComplex("\"  -3e2x\"", nullptr), -300.0);
    EXPECT_EQ(m_context->GetLastResultType(), 'C');
    // A string with no leading number gives 0, and so does a sign followed by a second sign.
    EXPECT_EQ(m_context->EvaluateToNumber("\"abc\""), 0.0);
    EXPECT_EQ(m_context->EvaluateToNumber("\"+-5\""), 0.0);
    // A string is true when it is non-empty.
    EXPECT_TRUE(m_context->EvaluateToBoolean("\"x\""));
    EXPECT_FALSE(m_context->EvaluateToBoolean("\"\""));
}

TEST_F(Evaluation, BooleanResult)
{
    EXPECT_EQ(m_context->Evaluate("true"), 'B');
    EXPECT_TRUE(m_context->GetLastBooleanResult());
    EXPECT_EQ(m_context->EvaluateToNumber("true"), 1.0);
    EXPECT_EQ(m_context->EvaluateToNumber("false"), 0.0);
    EXPECT_EQ(m_context->GetLastResultType(), 'N');
    EXPECT_FALSE(m_context->EvaluateToBoolean("false"));

    // This separate context has its truth setting changed before use; its true then converts to -1
    // through both number entry points.
    CTestContext negative([](CQXExecutor& context) { context.SetBooleanTrue('N'); });
    EXPECT_EQ(negative->EvaluateToNumber("true"), -1.0);
    EXPECT_EQ(negative->EvaluateToComplex("true", nullptr), -1.0);
}

TEST_F(Evaluation, StringResultIsTheFormattedText)
{
    struct Case {
        const char* pszText;
        const char* pszResult;
        char cType;
    };
    // Numbers print with twelve decimals, and a complex value prints both parts inside the bracket
    // form. A result that is no value prints empty, with letter 'X'.
    const Case kCases[] = {
        {"2*(3+4)", "14.000000000000", 'N'},
        {"pi", "3.141592653590", 'N'},
        {"phi", "1.618033988750", 'N'},
        {"euler", "0.577215664902", 'N'},
        {"z", "( 1.000000000000 |_ 2.000000000000 )", 'C'},
        {"\"abc\"", "abc", 'S'},
        {"true", "true", 'B'},
        {"nothing", "", 'X'},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszText);
        EXPECT_STREQ(m_context->EvaluateToString(c.pszText), c.pszResult);
        EXPECT_EQ(m_context->GetLastResultType(), c.cType);
        // The parsed form must give the same text as the text form.
        EXPECT_STREQ(m_context->EvaluateToString(m_context.Parse(c.pszText)), c.pszResult);
    }
    EXPECT_EQ(m_context->EvaluateToNumber("7"), 7.0);
    EXPECT_STREQ(m_context->EvaluateToString("7"), "7.000000000000");
    // Division by zero fails, so the string result still holds the text of the earlier 7 and the
    // letter stays 'N'.
    EXPECT_STREQ(m_context->EvaluateToString("1/0"), "7.000000000000");  // a failure keeps it
    EXPECT_EQ(m_context->GetLastResultType(), 'N');
}

TEST_F(Evaluation, ResultThatIsNoValueLeavesTheTypeLetterAtX)
{
    EXPECT_EQ(m_context->EvaluateToNumber("3"), 3.0);
    // A name with no value is not an error: it yields 0 and the letter 'X', replacing the earlier
    // 3.
    EXPECT_EQ(m_context->EvaluateToNumber("nothing"), 0.0);
    EXPECT_EQ(m_context->GetLastErrorID(), 0);
    EXPECT_EQ(m_context->GetLastResultType(), 'X');
}

TEST_F(Evaluation, FailureLeavesTheLastResultAndCallsTheCallbackOnce)
{
    // A string result is stored before the number 42, to show that a later failure leaves both
    // kinds of last result in place.
    EXPECT_EQ(m_context->Evaluate("\"kept\""), 'S');
    EXPECT_EQ(m_context->EvaluateToNumber("42"), 42.0);
    struct Case {
        const char* pszText;
        long lError;
    };
    const Case kCases[] = {
        {"1/0", kErrorDivisionByZero},
        {"nothing + 1", kErrorNotDefined},
        {"2 +* 3", kErrorUnknownOperator},
        {"a.b", kErrorUnimplementedOperator},
        {"   ", kErrorBadExpression},
        {nullptr, kErrorBadExpression},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszText ? c.pszText : "null");
        g_vCallbackIDs.clear();
        double dImaginary = 5.0;
        // Each failing call returns the previous real result, 42, and sets the imaginary part to 0
        // instead of leaving the caller's 5.
        EXPECT_EQ(m_context->EvaluateToComplex(c.pszText, &dImaginary), 42.0);
        EXPECT_EQ(dImaginary, 0.0);
        EXPECT_EQ(m_context->EvaluateToNumber(c.pszText), 42.0);
        // Evaluate returns the letter of the kept result, 'N'.
        EXPECT_EQ(m_context->Evaluate(c.pszText), 'N');
        EXPECT_EQ(m_context->GetLastErrorID(), c.lError);
        EXPECT_STREQ(m_context->GetLastStringResult(), "kept");
        // Three failing calls give three callback entries with the same ID, so the callback runs
        // once per failing call.
        EXPECT_EQ(g_vCallbackIDs, std::vector<long>(3, c.lError));
    }
    g_vCallbackIDs.clear();
    EXPECT_EQ(m_context->EvaluateToNumber("1+1"), 2.0);
    EXPECT_TRUE(g_vCallbackIDs.empty());
}

TEST_F(Evaluation, ConversionBufferGrowsToWhatTheTextNeedsAndNeverShrinks)
{
    // Before any evaluation the buffer has its initial size; 10000 characters then give 3 * 10000
    // + 64 = 30064.
    EXPECT_EQ(m_context->GetConversionBufferSize(), CQXExecutor::kInitialBufferSize);
    std::string strPadded = "1" + std::string(9999, ' ');
    EXPECT_EQ(m_context->EvaluateToNumber(strPadded.c_str()), 1.0);
    EXPECT_EQ(m_context->GetConversionBufferSize(), 30064);
    EXPECT_EQ(m_context->EvaluateToNumber("2"), 2.0);
    EXPECT_EQ(m_context->GetConversionBufferSize(), 30064);

    // Postfix text longer than the first estimate: the buffer grows further and
    // holds all of it.
    std::string strSum = "1";
    // The loop stops at 10001 characters, 5001 ones joined by 5000 plus signs, so the sum is 5001.
    while (strSum.size() < 10000)
        strSum += "+1";
    EXPECT_EQ(m_context->EvaluateToNumber(strSum.c_str()), 5001.0);
    std::string strPostfix = m_context.Convert(strSum.c_str());
    EXPECT_GT(strPostfix.size(), 30064u);
    // Strictly larger than the postfix text, which leaves room for its terminator.
    EXPECT_GT(m_context->GetConversionBufferSize(), static_cast<long>(strPostfix.size()));
    EXPECT_EQ(strPostfix.substr(strPostfix.size() - 8), "!1101.2;");
}

TEST_F(Evaluation, ConversionReportsWhereItStopped)
{
    EXPECT_STREQ(m_context->ConvertExpression("a = 2*(3+4)"), "@a#d2#d3#d4!1101.2!1301.2!101.2;");
    EXPECT_EQ(m_context->GetLastErrorID(), 0);
    EXPECT_STREQ(m_context->ConvertExpression("2 +* 3"), "");
    EXPECT_EQ(m_context->GetLastErrorID(), kErrorUnknownOperator);
    // A failed conversion returns an empty string, and the parse index points past the start, to
    // where it stopped.
    EXPECT_GT(m_context->GetLastParseIndex(), 0);
    EXPECT_TRUE(g_vCallbackIDs.empty());  // conversion alone never calls it
}

TEST_F(Evaluation, ParsedExpressionIsKeptUntilDeleted)
{
    CQXDatum* pX = m_context.AddNumber("x", 2.0);
    // A zero handle would mean failure; a valid handle resolves back to the expression object,
    // whose parent is the context.
    unsigned long long ullHandle = m_context->ParseExpression("x * 10 + 1");
    ASSERT_NE(ullHandle, 0u);
    auto* pParsed = dynamic_cast<CQXExpression*>(CQXLinkedObject::GetObject(ullHandle));
    ASSERT_NE(pParsed, nullptr);
    EXPECT_EQ(pParsed->GetParentObject(), &*m_context);
    EXPECT_EQ(m_context->EvaluateToNumber(pParsed), 21.0);
    const double dThree = 3.0;
    // The parsed expression reads x at each run, so the new value gives 3 * 10 + 1 = 31 without
    // parsing again.
    pX->SetValue(&dThree);
    EXPECT_EQ(m_context->EvaluateToNumber(pParsed), 31.0);
    EXPECT_EQ(m_context->Evaluate(pParsed), 'N');
    EXPECT_STREQ(m_context->GetParsedExpression(pParsed), "@x#d10!1301.2#d1!1101.2;");
    // The parsed expression holds one reference to x; deleting it drops that reference and
    // invalidates the handle.
    EXPECT_EQ(pX->GetRefCount(), 1);

    m_context->DeleteExpression(pParsed);
    EXPECT_EQ(CQXLinkedObject::GetObject(ullHandle), nullptr);
    EXPECT_EQ(pX->GetRefCount(), 0);
    EXPECT_TRUE(g_vCallbackIDs.empty());
}

// An index that dimensions a value of the build's own (a literal, a keyword's or an
// operator's result) finds on the next run of the parsed expression the array its
// first run made, and takes it as a new build of the text would: every run gives
// what the text gives.
TEST_F(Evaluation, AParsedIndexOfItsOwnValueRunsAgainAsTheTextRuns)
{
    // Each text gets a fresh context, so a name declared by one text cannot affect the next one.
    // Its parsed form runs three times, which checks the later runs that reuse what the first
    // made.
    for (const char* pszText : {"local v[3]; 7 * 1", "local a[2]", "global g[2]; 1", "(2+3)[2]; 1", "5[2]", "5[2,3]"}) {
        SCOPED_TRACE(pszText);
        CTestContext tContext;
        ASSERT_TRUE(tContext.IsReady());
        const double dText = tContext->EvaluateToNumber(pszText);
        ASSERT_EQ(tContext->GetLastErrorID(), 0);
        auto* pParsed = dynamic_cast<CQXExpression*>(CQXLinkedObject::GetObject(tContext->ParseExpression(pszText)));
        ASSERT_NE(pParsed, nullptr);
        for (int nRun = 0; nRun < 3; ++nRun) {
            EXPECT_EQ(tContext->EvaluateToNumber(pParsed), dText) << "run " << nRun;
            EXPECT_EQ(tContext->GetLastErrorID(), 0) << "run " << nRun;
        }
    }
}

TEST_F(Evaluation, ParseFailureGivesNoHandleAndCallsTheCallback)
{
    // Both failures return handle 0, each calls the callback once in order, and the context keeps
    // no child for either.
    EXPECT_EQ(m_context->ParseExpression("2 +* 3"), 0u);
    EXPECT_EQ(m_context->ParseExpression("nothing + 1"), 0u);
    EXPECT_EQ(g_vCallbackIDs, (std::vector<long>{kErrorUnknownOperator, kErrorNotDefined}));
    EXPECT_EQ(m_context->GetChildCount(), 0);
}

TEST_F(Evaluation, ParsedFormsRefuseAnExpressionTheContextDoesNotKeep)
{
    CTestContext other;
    CQXExpression* pForeign = other.Parse("1+1");
    ASSERT_NE(pForeign, nullptr);
    EXPECT_EQ(m_context->EvaluateToNumber("5"), 5.0);
    // An expression owned by another context and a null pointer are both unknown to this context.
    for (CQXExpression* pExpression : {pForeign, static_cast<CQXExpression*>(nullptr)}) {
        g_vCallbackIDs.clear();
        // The failed call returns the previous result, 5, and calls the callback once with the
        // not-found ID.
        EXPECT_EQ(m_context->EvaluateToNumber(pExpression), 5.0);
        EXPECT_EQ(m_context->GetLastErrorID(), kErrorObjectNotFound);
        EXPECT_EQ(g_vCallbackIDs, std::vector<long>{kErrorObjectNotFound});
        EXPECT_STREQ(m_context->GetParsedExpression(pExpression), "");
        m_context->DeleteExpression(pExpression);  // ignored
    }
    // The foreign expression still works in its own context, so the delete through this context
    // did nothing to it.
    EXPECT_EQ(other->EvaluateToNumber(pForeign), 2.0);
}

TEST_F(Evaluation, AnnotatedListingOfTextAndOfParsedExpressions)
{
    const char* const kListing = "\n#d2\t\td2\n#d3\t\td3\n!1101.2\t\t+\n;";
    EXPECT_STREQ(m_context->AnnotateExpression("2+3"), kListing);
    EXPECT_EQ(m_context->GetLastErrorID(), 0);
    CQXExpression* pParsed = m_context.Parse("2+3");
    ASSERT_NE(pParsed, nullptr);
    EXPECT_STREQ(m_context->AnnotateExpression(pParsed), kListing);

    EXPECT_STREQ(m_context->AnnotateExpression("2 +* 3"), "");
    EXPECT_EQ(m_context->GetLastErrorID(), kErrorUnknownOperator);
    // A null text is a bad expression and a null parsed expression is not found; no annotation
    // failure here calls the callback.
    EXPECT_STREQ(m_context->AnnotateExpression(static_cast<const char*>(nullptr)), "");
    EXPECT_EQ(m_context->GetLastErrorID(), kErrorBadExpression);
    EXPECT_STREQ(m_context->AnnotateExpression(static_cast<CQXExpression*>(nullptr)), "");
    EXPECT_EQ(m_context->GetLastErrorID(), kErrorObjectNotFound);
    EXPECT_TRUE(g_vCallbackIDs.empty());

    // A listing longer than its first estimate still comes whole.
    std::string strSum = "1";
    // 4001 characters give a first estimate of 3 * 4001 + 64 = 12067; the listing exceeds it and
    // still ends with the last operator and separator.
    while (strSum.size() < 4000)
        strSum += "+1";
    std::string strListing = m_context->AnnotateExpression(strSum.c_str());
    EXPECT_EQ(m_context->GetLastErrorID(), 0);
    EXPECT_GT(strListing.size(), 3 * strSum.size() + 64);
    EXPECT_EQ(strListing.substr(strListing.size() - 12), "!1101.2\t\t+\n;");
}

TEST_F(Evaluation, RevertedTextOfPostfixTextAndOfParsedExpressions)
{
    EXPECT_STREQ(m_context->RevertExpression("@a#d2#d31#d4!1101.2!1301.2!101.2;"), "a=2*(31+4)");
    EXPECT_EQ(m_context->GetLastErrorID(), 0);
    m_context.AddNumber("x", 1.0);
    CQXExpression* pParsed = m_context.Parse("(x + 1) * 2");
    ASSERT_NE(pParsed, nullptr);
    // Reverting the parsed expression must match reverting the postfix text converted from the
    // same source.
    std::string strFromText = m_context->RevertExpression(m_context->ConvertExpression("(x + 1) * 2"));
    EXPECT_EQ(m_context->RevertExpression(pParsed), strFromText);
    EXPECT_STREQ(m_context->RevertExpression(static_cast<const char*>(nullptr)), "");
    EXPECT_EQ(m_context->GetLastErrorID(), kErrorBadExpression);
    EXPECT_STREQ(m_context->RevertExpression(static_cast<CQXExpression*>(nullptr)), "");
    EXPECT_EQ(m_context->GetLastErrorID(), kErrorObjectNotFound);

    // One operand is followed by 600 repetitions of an operand and an operator; each repetition
    // reverts to two characters and the first operand to one, giving 1201.
    std::string strPostfix = "#d1";
    for (int i = 0; i < 600; ++i)
        strPostfix += "#d1!1101.2";
    strPostfix += ";";
    std::string strInfix = m_context->RevertExpression(strPostfix.c_str());
    EXPECT_EQ(m_context->GetLastErrorID(), 0);
    EXPECT_EQ(strInfix.size(), 2 * 600u + 1);
    // The revert buffer never falls below its initial size.
    EXPECT_GE(m_context->GetRevertBufferSize(), CQXExecutor::kInitialBufferSize);
}

// A host may hand a context's own buffer back to it, also to the call that is about
// to grow or empty that very buffer: the call reads it as it would read a copy.
TEST_F(Evaluation, TextInTheBufferTheCallWritesIsReadFirst)
{
    std::string strSum = "1";
    while (strSum.size() < 3000)
        strSum += "+1";
    using FCall = const char* (CQXExecutor::*)(const char*);
    struct Case {
        const char* pszName;
        FCall pfnFill;  // puts a text into the buffer
        FCall pfnCall;  // reads a text and writes the buffer
        const char* (CQXExecutor::*pfnBuffer)() const;
    };
    const Case kCases[] = {
        // The postfix text of a long sum needs a larger buffer when converted again.
        {"conversion", &CQXExecutor::ConvertExpression, &CQXExecutor::ConvertExpression,
         &CQXExecutor::GetConversionBuffer},
        {"revert", &CQXExecutor::ConvertExpression, &CQXExecutor::RevertExpression, &CQXExecutor::GetRevertBuffer},
        {"annotation", &CQXExecutor::AnnotateExpression, &CQXExecutor::AnnotateExpression,
         &CQXExecutor::GetAnnotationBuffer},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszName);
        // In the revert case the sum is converted and then reverted, so the revert buffer holds
        // infix text.
        const char* pszFilled = (*m_context.*c.pfnFill)(strSum.c_str());
        if (c.pfnBuffer == &CQXExecutor::GetRevertBuffer)
            pszFilled = m_context->RevertExpression(pszFilled);
        std::string strCopy = pszFilled;
        // The reference result comes from the call made on a copy that lives outside the context.
        std::string strFromCopy = (*m_context.*c.pfnCall)(strCopy.c_str());
        long lCopyError = m_context->GetLastErrorID();
        (*m_context.*c.pfnFill)(strSum.c_str());
        if (c.pfnBuffer == &CQXExecutor::GetRevertBuffer)
            m_context->RevertExpression(m_context->GetConversionBuffer());
        ASSERT_EQ(strCopy, (*m_context.*c.pfnBuffer)());
        // The argument points into the very buffer this call writes; its result and error must
        // match those from the copy.
        EXPECT_EQ((*m_context.*c.pfnCall)((*m_context.*c.pfnBuffer)()), strFromCopy);
        EXPECT_EQ(m_context->GetLastErrorID(), lCopyError);
    }
    // Each step reads the previous step's buffer: the conversion output feeds the revert, whose
    // output evaluates to 5.
    EXPECT_EQ(m_context->EvaluateToNumber(m_context->RevertExpression(m_context->ConvertExpression("2+3"))), 5.0);
}

TEST_F(Evaluation, UninitialisedContextRefusesEveryEvaluation)
{
    // This context is constructed without setup. Both the evaluation and the parse fail as not
    // initialized, the parse with handle 0, and each one calls the callback.
    CQXExecutor context;
    context.SetErrorFunction(RecordError);
    EXPECT_EQ(context.EvaluateToNumber("1+1"), 0.0);
    EXPECT_EQ(context.GetLastErrorID(), kErrorNotInitialized);
    EXPECT_EQ(context.ParseExpression("1+1"), 0u);
    EXPECT_EQ(g_vCallbackIDs, std::vector<long>(2, kErrorNotInitialized));
}

TEST_F(Evaluation, NegativeBaseUnderAFractionalPowerSwitchesToComplexModeWhenAllowed)
{
    // An integer power of a negative base stays real; the half power would be complex and is
    // refused while complex results are not allowed.
    EXPECT_EQ(m_context->EvaluateToNumber("(-8)^2"), 64.0);
    m_context->EvaluateToNumber("(-8)^0.5");
    EXPECT_EQ(m_context->GetLastErrorID(), kErrorResultIsComplex);
    CQXExpression* pRefused = m_context.Parse("(-8)^0.5");
    ASSERT_NE(pRefused, nullptr);
    m_context->EvaluateToNumber(pRefused);
    EXPECT_EQ(m_context->GetLastErrorID(), kErrorResultIsComplex);
    // The refused run leaves the parsed expression in real mode.
    EXPECT_FALSE(pRefused->IsComplex());

    m_context->SetAllowComplexResults(true);
    const double dRoot = std::sqrt(8.0);
    double dImaginary = 0.0;
    // The square root of -8 is sqrt(8) times i, so the real part is zero within rounding.
    EXPECT_NEAR(m_context->EvaluateToComplex("(-8)^0.5", &dImaginary), 0.0, 1e-15);
    EXPECT_DOUBLE_EQ(dImaginary, dRoot);
    CQXExpression* pParsed = m_context.Parse("(-8)^0.5");
    ASSERT_NE(pParsed, nullptr);
    // Parsing after complex results are allowed still gives an expression in real mode; it
    // switches on its first run.
    EXPECT_FALSE(pParsed->IsComplex());
    for (int nRun = 0; nRun < 2; ++nRun) {
        SCOPED_TRACE(nRun);
        dImaginary = 0.0;
        EXPECT_NEAR(m_context->EvaluateToComplex(pParsed, &dImaginary), 0.0, 1e-15);
        EXPECT_DOUBLE_EQ(dImaginary, dRoot);
        // The switch lasts: later runs start in complex mode.
        EXPECT_TRUE(pParsed->IsComplex());
        // After the switch the expression uses the context's complex baseline resolver.
        EXPECT_EQ(pParsed->GetResolver(), m_context->GetResolver(eQXComplexBaselineResolver));
    }
}

TEST_F(Evaluation, Constants)
{
    struct Case {
        const char* pszText;
        double dValue;
    };
    // These are exact double values, which the text form and the parsed form must both give to the
    // bit.
    const Case kCases[] = {{"pi", std::numbers::pi}, {"phi", 1.618033988749895}, {"euler", 0.5772156649015329}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszText);
        EXPECT_EQ(m_context->EvaluateToNumber(c.pszText), c.dValue);
        EXPECT_EQ(m_context->EvaluateToNumber(m_context.Parse(c.pszText)), c.dValue);
    }
}

TEST_F(Evaluation, LastReadsThePreviousResultOfEachType)
{
    // With no earlier result, last reads as the number 0.
    EXPECT_EQ(m_context->EvaluateToNumber("last"), 0.0);  // before any result
    EXPECT_EQ(m_context->GetLastResultType(), 'N');
    EXPECT_EQ(m_context->EvaluateToNumber("14"), 14.0);
    // last is the 14 stored just before, so last + 1 gives 15.
    EXPECT_EQ(m_context->EvaluateToNumber("last + 1"), 15.0);
    EXPECT_EQ(m_context->Evaluate("\"text\""), 'S');
    EXPECT_EQ(m_context->Evaluate("last"), 'S');
    EXPECT_STREQ(m_context->GetLastStringResult(), "text");
    EXPECT_EQ(m_context->Evaluate("true"), 'B');
    EXPECT_EQ(m_context->Evaluate("last"), 'B');
    EXPECT_TRUE(m_context->GetLastBooleanResult());

    // A complex last result needs complex mode.
    EXPECT_EQ(m_context->Evaluate("z"), 'C');
    // A real-only context refuses a complex last. The failure leaves z's result stored, so once
    // complex results are allowed last reads 1 + 2i.
    m_context->Evaluate("last");
    EXPECT_EQ(m_context->GetLastErrorID(), kErrorResultIsComplex);
    m_context->SetAllowComplexResults(true);
    double dImaginary = 0.0;
    EXPECT_EQ(m_context->EvaluateToComplex("last", &dImaginary), 1.0);
    EXPECT_EQ(dImaginary, 2.0);
}

// A parsed expression types "last" when it is built; a later last result of another
// kind cannot go into that value.
TEST_F(Evaluation, ParsedLastRefusesALastResultOfAnotherKind)
{
    EXPECT_EQ(m_context->EvaluateToNumber("3"), 3.0);
    CQXExpression* pLast = m_context.Parse("last * 2");
    ASSERT_NE(pLast, nullptr);
    // Each run reads the result of the run before it: 3 * 2 = 6, then 6 * 2 = 12.
    EXPECT_EQ(m_context->EvaluateToNumber(pLast), 6.0);
    EXPECT_EQ(m_context->EvaluateToNumber(pLast), 12.0);
    EXPECT_EQ(m_context->Evaluate("\"now a text\""), 'S');
    // The parsed last was typed as a number when it was built, so it cannot take the string result
    // that follows.
    m_context->EvaluateToNumber(pLast);
    EXPECT_EQ(m_context->GetLastErrorID(), kErrorTypeMismatch);
    EXPECT_EQ(m_context->EvaluateToNumber("nothing"), 0.0);  // no last result: 'X'
    // After a result that is no value, last has the letter 'X', and the parsed expression gives 0.
    EXPECT_EQ(m_context->EvaluateToNumber(pLast), 0.0);
}

}  // namespace
