// The evaluation functions: text in the current context, parsed expressions by
// handle in the context that owns them, the last results, conversion failures with
// their error and parse index, annotation and the check of a text.

#include "ApiHarness.h"

#include "QXErrorID.h"

#include <string>
#include <vector>

namespace {

using Evaluation = ApiTest;
using ParsedExpressions = ApiTest;

// Each row gives the expected result of one text in every form: the type letter, the number, the
// text with twelve decimals, and the boolean. As the "1-1" row shows, a number of 0.0 gives false.
struct SCase {
    const char* pszText;
    char cType;
    double dNumber;
    const char* pszResultText;
    bool bBoolean;
};

// The "true" row shows that a boolean result still has the number 1.0 and reads back as "true".
const SCase kCases[] = {
    {"2*(3+4)", 'N', 14.0, "14.000000000000", true},
    {"1/4", 'N', 0.25, "0.250000000000", true},
    {"3 4", 'N', 12.0, "12.000000000000", true},  // implied multiplication
    {"1-1", 'N', 0.0, "0.000000000000", false},
    {"true", 'B', 1.0, "true", true},
};

// Each conversion of a text is checked together with the matching last-result getter, so every
// getter must agree with the call just made.
TEST_F(Evaluation, TextGivesItsResultInEveryForm)
{
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.pszText);
        EXPECT_EQ(qxEvalExpStr(c.pszText), c.cType);
        EXPECT_EQ(qxGetLastResultType(), c.cType);
        EXPECT_EQ(qxEvalExpStrToNum(c.pszText), c.dNumber);
        EXPECT_EQ(qxGetLastNumResult(), c.dNumber);
        EXPECT_EQ(qxGetLastRealResult(), c.dNumber);
        EXPECT_EQ(qxGetLastImagResult(), 0.0);
        // The imaginary part is set to 7.0 beforehand, so a zero afterwards shows that the call
        // wrote it.
        double dImag = 7.0;
        EXPECT_EQ(qxEvalExpStrToComp(c.pszText, &dImag), c.dNumber);
        EXPECT_EQ(dImag, 0.0);
        // A null pointer for the imaginary part is accepted, and the real part is still returned.
        EXPECT_EQ(qxEvalExpStrToComp(c.pszText, nullptr), c.dNumber);
        EXPECT_STREQ(qxEvalExpStrToStr(c.pszText), c.pszResultText);
        EXPECT_STREQ(qxGetLastStrResult(), c.pszResultText);
        EXPECT_EQ(qxEvalExpStrToBool(c.pszText), c.bBoolean);
        EXPECT_EQ(qxGetLastBoolResult(), c.bBoolean);
    }
}

// Each text is parsed once and its handle run twice, so a second run must give the same results as
// the first. Afterwards the handle reads back exactly the text it was parsed from, and it is
// deleted before the next case.
TEST_F(ParsedExpressions, AParsedExpressionAgreesWithItsTextRunAfterRun)
{
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.pszText);
        QXHandle ullHandle = qxParseExp(c.pszText);
        ASSERT_NE(ullHandle, 0u);
        for (int nRun = 0; nRun < 2; ++nRun) {
            SCOPED_TRACE(nRun);
            EXPECT_EQ(qxEvalExpHndl(ullHandle), c.cType);
            EXPECT_EQ(qxEvalExpHndlToNum(ullHandle), c.dNumber);
            EXPECT_EQ(qxGetLastNumResult(), c.dNumber);
            double dImag = 7.0;
            EXPECT_EQ(qxEvalExpHndlToComp(ullHandle, &dImag), c.dNumber);
            EXPECT_EQ(dImag, 0.0);
            EXPECT_STREQ(qxEvalExpHndlToStr(ullHandle), c.pszResultText);
            EXPECT_EQ(qxEvalExpHndlToBool(ullHandle), c.bBoolean);
        }
        EXPECT_STREQ(qxRevertParsedExp(ullHandle), c.pszText);
        qxDeleteExp(ullHandle);
    }
}

// Before its first call, a new thread reports radix mark 'P' and context handle 0. Its first
// evaluation attaches it to the context named "Kovra".
TEST_F(Evaluation, AFreshThreadIsAttachedByItsFirstEvaluation)
{
    RunOnNewThread([] {
        EXPECT_EQ(qxGetRadixMark(), 'P');
        EXPECT_EQ(qxGetCurrentContextHandle(), 0u);
        EXPECT_EQ(qxEvalExpStrToNum("2*(3+4)"), 14.0);
        EXPECT_STREQ(qxGetCurrentContextName(), "Kovra");
    });
}

// With complex results allowed, (-4)^0.5 is 2i. The type becomes 'C', and the imaginary part 2
// appears both in the out-parameter and in the last result, within 1e-12.
TEST_F(Evaluation, AComplexResultGivesBothParts)
{
    qxSetAllowComplexResults(true);
    double dImag = 0.0;
    qxEvalExpStrToComp("(-4)^0.5", &dImag);
    EXPECT_EQ(qxGetLastResultType(), 'C');
    EXPECT_NEAR(dImag, 2.0, 1e-12);
    EXPECT_NEAR(qxGetLastImagResult(), 2.0, 1e-12);
    EXPECT_EQ(qxEvalExpStr("(-4)^0.5"), 'C');
}

// Where conversion stops, with the converter's error; the last result stays.
struct SFailure {
    const char* pszText;
    long lErrorID;
    long lParseIndex;
};

const SFailure kConversionFailures[] = {
    {"(2+3", kErrorMissingRightParen, 4},
    {"2+3)", kErrorMissingLeftParen, 4},
    {"2+", kErrorAddOperator, 2},
};

// The error function is a lambda without captures, so it reaches the local vector through the
// static pointer. It is reset at the end, so later tests never write into this vector after it is
// gone.
TEST_F(Evaluation, AConversionFailureKeepsTheLastResultAndTellsWhereItStopped)
{
    std::vector<long> errorsSeen;
    static std::vector<long>* s_pErrorsSeen;
    s_pErrorsSeen = &errorsSeen;
    CurrentContext()->SetErrorFunction([](long lErrorID) { s_pErrorsSeen->push_back(lErrorID); });
    for (const SFailure& f : kConversionFailures) {
        SCOPED_TRACE(f.pszText);
        errorsSeen.clear();
        // The last result is set to 5.0 first, so a failed conversion can be seen returning that
        // value rather than a fresh zero.
        ASSERT_EQ(qxEvalExpStrToNum("5"), 5.0);
        EXPECT_EQ(qxEvalExpStrToNum(f.pszText), 5.0);
        EXPECT_EQ(CurrentContext()->GetLastErrorID(), f.lErrorID);
        EXPECT_EQ(qxGetLastParseIndex(), f.lParseIndex);
        // Parsing the same text fails with handle 0 and gives the same error and index. As a
        // result, the error function has been called twice for each case.
        EXPECT_EQ(qxParseExp(f.pszText), 0u);
        EXPECT_EQ(CurrentContext()->GetLastErrorID(), f.lErrorID);
        EXPECT_EQ(qxGetLastParseIndex(), f.lParseIndex);
        EXPECT_EQ(errorsSeen, (std::vector<long>{f.lErrorID, f.lErrorID})) << "one call back per failure";
        // Annotating a text that fails to convert gives an empty listing.
        EXPECT_STREQ(qxAnnotateExp(f.pszText), "");
        EXPECT_EQ(qxGetLastNumResult(), 5.0);
        EXPECT_EQ(qxEvalExpStrToNum("2*(3+4)"), 14.0) << "the next evaluation works";
    }
    CurrentContext()->SetErrorFunction(nullptr);
}

TEST_F(Evaluation, CheckGivesTheTextReadBackOrTheError)
{
    EXPECT_STREQ(qxCheckExp("2*(3+4)"), "2*(3+4)");
    EXPECT_EQ(CurrentContext()->GetLastErrorID(), 0);
    // On a failure, the check returns the converter's message instead of the text. The index 4 is
    // the length of "(2+3", the point where conversion stopped.
    EXPECT_STREQ(qxCheckExp("(2+3"), "Postfixer: missing right parenthesis");
    EXPECT_EQ(CurrentContext()->GetLastErrorID(), kErrorMissingRightParen);
    EXPECT_EQ(qxGetLastParseIndex(), 4);
    // A comment that runs to the end of the text is read to one past its end.
    EXPECT_STREQ(qxCheckExp("x // c"), "x");
    EXPECT_EQ(qxGetLastParseIndex(), 7);
}

TEST_F(Evaluation, AnnotationListsThePostfixItems)
{
    std::string strListing = qxAnnotateExp("2+3");
    // Annotating the text and annotating its parsed handle must give the same listing.
    EXPECT_NE(strListing.find("!1101.2\t\t+"), std::string::npos) << strListing;
    QXHandle ullHandle = qxParseExp("2+3");
    EXPECT_EQ(std::string(qxAnnotateParsedExp(ullHandle)), strListing);
}

TEST_F(ParsedExpressions, ADeletedHandleNamesNothing)
{
    QXHandle ullHandle = qxParseExp("2*(3+4)");
    ASSERT_EQ(qxEvalExpHndlToNum(ullHandle), 14.0);
    qxDeleteExp(ullHandle);
    // A new last result of 5.0 is set, so any run of the stale handle would show as a change.
    ASSERT_EQ(qxEvalExpStrToNum("5"), 5.0);
    ExpectNoParsedExpression(ullHandle);
    EXPECT_EQ(qxGetLastNumResult(), 5.0) << "nothing ran";
}

TEST_F(ParsedExpressions, HandlesOfOtherObjectsAreRefused)
{
    ASSERT_EQ(qxEvalExpStrToNum("5"), 5.0);
    CQXLinkedObject notAnExpression;
    // None of these handles names a parsed expression: zero, a context, a new public context, a
    // plain linked object, and all bits set.
    const QXHandle kOtherHandles[] = {0, qxGetCurrentContextHandle(), qxCreatePublicContext("Public"),
                                      notAnExpression.GetObjectHandle(), 0xFFFFFFFFFFFFFFFFull};
    for (QXHandle ullHandle : kOtherHandles) {
        SCOPED_TRACE(ullHandle);
        ExpectNoParsedExpression(ullHandle);
    }
    EXPECT_EQ(qxGetLastNumResult(), 5.0) << "nothing ran";
    EXPECT_EQ(CurrentContext()->GetLastErrorID(), 0) << "nothing recorded";
    // Refusing a context's handle must not destroy that context.
    EXPECT_NE(ContextOf(qxGetContextHandle("Public")), nullptr) << "nothing deleted";
}

TEST_F(ParsedExpressions, AnExpressionRunsInItsOwnContextFromAnyThread)
{
    qxCreatePublicContext("Public");
    // The expression is parsed in "Public" while that context's last result is 41.
    ASSERT_NE(qxSetContext("Public", false), 0u);
    ASSERT_EQ(qxEvalExpStrToNum("41"), 41.0);
    QXHandle ullHandle = qxParseExp("last + 1");
    ASSERT_NE(ullHandle, 0u);
    // The other thread runs the handle in "Public", not in its own context, so the public result
    // goes 41, 42, 43 while the thread's own result stays 7.
    RunOnNewThread([&] {
        ASSERT_EQ(qxEvalExpStrToNum("7"), 7.0);
        ASSERT_STREQ(qxGetCurrentContextName(), "Kovra");
        // The public context's last result is read and written.
        EXPECT_EQ(qxEvalExpHndlToNum(ullHandle), 42.0);
        EXPECT_EQ(qxEvalExpHndlToNum(ullHandle), 43.0);
        EXPECT_EQ(qxGetLastNumResult(), 7.0) << "the thread's own context is untouched";
    });
    // The main thread is still in "Public" and sees the 43.
    EXPECT_EQ(qxGetLastNumResult(), 43.0);
    EXPECT_TRUE(qxDestroyPublicContext("Public"));
    // Destroying the public context takes its parsed expressions with it.
    ExpectNoParsedExpression(ullHandle);
}

TEST_F(ParsedExpressions, APrivateContextTakesItsParsedExpressionsWithIt)
{
    qxCreatePrivateContext("Private");
    ASSERT_NE(qxSetContext("Private", false), 0u);
    QXHandle ullHandle = qxParseExp("2*(3+4)");
    ASSERT_EQ(qxEvalExpHndlToNum(ullHandle), 14.0);
    EXPECT_TRUE(qxDestroyPrivateContext("Private"));
    ExpectNoParsedExpression(ullHandle);
}

}  // namespace
