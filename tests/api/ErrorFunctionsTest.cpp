// The error functions: the last error after each kind of call, its text, host error
// texts in the cosmic and the context's table, setting and clearing the last error,
// and the error callback.

#include "ApiHarness.h"

#include "QXErrorID.h"

#include <vector>

namespace {

using LastError = ApiTest;
using HostErrorTexts = ApiTest;
using ErrorCallback = ApiTest;

// One row: the text to evaluate, the error ID it should leave, and that ID's text.
struct SOutcome {
    const char* pszText;
    long lErrorID;
    const char* pszErrorText;
};

// Failures of each stage of an evaluation, each followed by a success.
const SOutcome kOutcomes[] = {
    {"2*(3+4)", 0, "No error"},
    {"(1+2", kErrorMissingRightParen, "Postfixer: missing right parenthesis"},
    {"1/0", kErrorDivisionByZero, "Executor: division by zero attempted"},
    {"y = undefinedname", kErrorNotDefined, "Executor: target variable is not defined"},
    {"3 = 4", kErrorNotLValue, "Executor: assignment target is not an l-value"},
};

// After each row a successful evaluation resets the last error to 0, whose text qxGetErrorText
// gives as "No error".
TEST_F(LastError, EachEvaluationLeavesItsOwnOutcomeAndText)
{
    for (const SOutcome& c : kOutcomes) {
        SCOPED_TRACE(c.pszText);
        qxEvalExpStrToNum(c.pszText);
        EXPECT_EQ(qxGetLastErrorID(), c.lErrorID);
        EXPECT_STREQ(qxGetLastErrorText(), c.pszErrorText);
        EXPECT_STREQ(qxGetErrorText(c.lErrorID), c.pszErrorText);
        EXPECT_EQ(qxEvalExpStrToNum("2*(3+4)"), 14.0);
        EXPECT_EQ(qxGetLastErrorID(), 0) << "a success clears the last error";
    }
}

TEST_F(LastError, AFailedEvaluationIsToldApartFromAResultByItsID)
{
    EXPECT_EQ(qxEvalExpStrToNum("6*7"), 42.0);
    // The failure hands back the previous result; only the last error tells.
    EXPECT_EQ(qxEvalExpStrToNum("6*"), 42.0);
    EXPECT_NE(qxGetLastErrorID(), 0);
    // A failed parse gives handle 0 and leaves the converter's error.
    EXPECT_EQ(qxParseExp("(1+2"), 0u);
    EXPECT_EQ(qxGetLastErrorID(), kErrorMissingRightParen);
}

TEST_F(LastError, SettingItIgnoresNegativeIDsAndClearingGivesNoError)
{
    qxSetLastError(kErrorTypeMismatch);
    EXPECT_EQ(qxGetLastErrorID(), kErrorTypeMismatch);
    // A negative ID is ignored, so kErrorTypeMismatch stays.
    qxSetLastError(-5);
    EXPECT_EQ(qxGetLastErrorID(), kErrorTypeMismatch);
    qxClearLastError();
    EXPECT_EQ(qxGetLastErrorID(), 0);
    EXPECT_STREQ(qxGetLastErrorText(), "No error");
}

TEST_F(LastError, AnIDWithoutATextReadsAsUnknown)
{
    // None of these IDs has a text; -7 is ignored by qxSetLastError, so the last error stays 0
    // from the previous clear and reads "No error".
    for (long lID : {1L, 3011L, 9998L, 12345L, -7L}) {
        SCOPED_TRACE(lID);
        EXPECT_STREQ(qxGetErrorText(lID), "Unknown error");
        qxSetLastError(lID);
        EXPECT_STREQ(qxGetLastErrorText(), lID < 0 ? "No error" : "Unknown error");
        qxClearLastError();
    }
}

// cScope is 'G' for the current context's table or 'C' for the cosmic one; bAccepted is what
// qxDefineError should return.
struct SDefinition {
    char cScope;
    long lErrorID;
    const char* pszText;
    bool bAccepted;
};

// In order: a row may depend on the ones before it.
const SDefinition kDefinitions[] = {
    {'G', 9999, "mine", false},   // the library's range
    {'G', 0, "mine", false},
    {'C', 3060, "mine", false},
    {'G', 10000, "ten thousand", true},
    {'G', 10001, "first", true},
    {'G', 10001, "again", false},  // one text per ID
    {'G', -5, "negative", true},   // compared as unsigned
    {'G', 10002, "", false},
    {'G', 10003, nullptr, false},
    {'C', 20001, "shared", true},
    {'G', 20001, "shadow", false},  // the context's table reaches the cosmic one
};

// Refused: IDs below 10000, 0, a duplicate, an empty or null text, and a 'G' ID already in the
// cosmic table; accepted: 10000, 10001, -5 and 20001.
TEST_F(HostErrorTexts, DefinitionsAreAcceptedOnlyForNewHostIDs)
{
    for (const SDefinition& c : kDefinitions) {
        SCOPED_TRACE(c.lErrorID);
        EXPECT_EQ(qxDefineError(c.cScope, c.lErrorID, c.pszText), c.bAccepted);
    }
    EXPECT_STREQ(qxGetErrorText(10001), "first");
    EXPECT_STREQ(qxGetErrorText(-5), "negative");
    EXPECT_STREQ(qxGetErrorText(20001), "shared");
    // 9999 was refused, so it has no text.
    EXPECT_STREQ(qxGetErrorText(9999), "Unknown error");
    qxSetLastError(10001);
    EXPECT_STREQ(qxGetLastErrorText(), "first");
}

TEST_F(HostErrorTexts, ACosmicTextReachesEveryContextAndAGlobalOneOnlyItsOwn)
{
    // 30001 goes to the cosmic table, 30002 to Kovra's own; Other sees the first but not the
    // second, and its own text for 30002 stays unseen from Kovra.
    ASSERT_TRUE(qxDefineError('C', 30001, "everywhere"));
    ASSERT_TRUE(qxDefineError('G', 30002, "here only"));
    ASSERT_NE(qxCreatePublicContext("Other"), 0u);
    ASSERT_NE(qxSetContext("Other", false), 0u);
    EXPECT_STREQ(qxGetErrorText(30001), "everywhere");
    EXPECT_STREQ(qxGetErrorText(30002), "Unknown error");
    EXPECT_TRUE(qxDefineError('G', 30002, "the other's own"));
    EXPECT_STREQ(qxGetErrorText(30002), "the other's own");
    ASSERT_NE(qxSetContext("Kovra", false), 0u);
    EXPECT_STREQ(qxGetErrorText(30002), "here only");
}

TEST_F(HostErrorTexts, AHostTextIsKeptAsDataNeverAsAFormat)
{
    const char* pszText = "%s%n%d%%%x";
    ASSERT_TRUE(qxDefineError('G', 40001, pszText));
    // Format specifiers come back unchanged, character for character.
    EXPECT_STREQ(qxGetErrorText(40001), pszText);
}

std::vector<long> g_vlNotified;

// Has the plain signature the callback takes and appends each ID it is given.
void RecordError(long lErrorID)
{
    g_vlNotified.push_back(lErrorID);
}

TEST_F(ErrorCallback, IsCalledOnceForEachFailedEvaluationOrParse)
{
    g_vlNotified.clear();
    ASSERT_TRUE(qxSetErrorCallback(RecordError));
    // Success calls nothing; evaluating "(1+2" and parsing "(2+3" give two missing-parenthesis
    // calls, evaluating "1/0" one division call, and the parsed "1/0" parses silently and calls
    // once when run.
    qxEvalExpStrToNum("2*(3+4)");
    EXPECT_TRUE(g_vlNotified.empty()) << "not called on success";
    qxEvalExpStrToNum("(1+2");
    EXPECT_EQ(qxParseExp("(2+3"), 0u);
    qxEvalExpStrToNum("1/0");
    QXHandle ullParsed = qxParseExp("1/0");
    ASSERT_NE(ullParsed, 0u);
    qxEvalExpHndlToNum(ullParsed);
    qxDeleteExp(ullParsed);
    EXPECT_EQ(g_vlNotified, (std::vector<long>{kErrorMissingRightParen, kErrorMissingRightParen,
                                               kErrorDivisionByZero, kErrorDivisionByZero}));
}

TEST_F(ErrorCallback, ClearingItOrSettingNullStopsTheCalls)
{
    g_vlNotified.clear();
    ASSERT_TRUE(qxSetErrorCallback(RecordError));
    // Clearing and setting null both leave no callback, while the failed runs still set the last
    // error.
    ASSERT_TRUE(qxClearErrorCallback());
    qxEvalExpStrToNum("(1+2");
    ASSERT_TRUE(qxSetErrorCallback(nullptr));
    qxEvalExpStrToNum("(1+2");
    EXPECT_TRUE(g_vlNotified.empty());
    EXPECT_EQ(qxGetLastErrorID(), kErrorMissingRightParen);
}

TEST_F(ErrorCallback, BelongsToTheContextItWasSetIn)
{
    g_vlNotified.clear();
    // Set while Kovra is current, the callback belongs to Kovra: Quiet's failure is not reported,
    // Kovra's is, once.
    ASSERT_TRUE(qxSetErrorCallback(RecordError));
    ASSERT_NE(qxCreatePrivateContext("Quiet"), 0u);
    ASSERT_NE(qxSetContext("Quiet", false), 0u);
    qxEvalExpStrToNum("(1+2");
    EXPECT_TRUE(g_vlNotified.empty());
    ASSERT_NE(qxSetContext("Kovra", false), 0u);
    qxEvalExpStrToNum("(1+2");
    EXPECT_EQ(g_vlNotified, std::vector<long>{kErrorMissingRightParen});
    qxClearErrorCallback();
}

}  // namespace
