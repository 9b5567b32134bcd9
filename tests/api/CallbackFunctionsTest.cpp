// The callback functions, as a host function calls them: operands and results by
// the handle it is given, handles that name no callback operator, host error IDs and
// the error callback, a host function that evaluates in the context running it,
// which may not delete what runs it, and one that throws.

#include "ApiHarness.h"

#include "QXErrorID.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using CallbackFunctions = ApiTest;
using CallbackReentry = ApiTest;

// What the next host call does.
std::function<long(QXHandle)> g_fnHost;

// Every host operator in these tests links this one function, which forwards to whatever g_fnHost
// holds, so a test changes the body by assigning g_fnHost and never relinks.
long CallHost(QXHandle ullOperator)
{
    return g_fnHost(ullOperator);
}

// A prefix operator of the primary context carried out by CallHost, deleted with
// the fixture's object.
class CHostOperator {
public:
    // Links the operator in the current context's 'G' scope, where 0 from qxLinkCallbackOp means
    // it was accepted; the destructor deletes it by name so no operator outlives its test.
    CHostOperator(const char* pszName, const char* pszParameters, const char* pszReturnType = "number")
        : m_strName(pszName)
    {
        EXPECT_EQ(qxLinkCallbackOp('G', pszName, "prefix", pszReturnType, pszParameters, nullptr, CallHost), 0);
    }
    ~CHostOperator() { qxDeleteOp('G', m_strName.c_str()); }

private:
    std::string m_strName;
};

TEST_F(CallbackFunctions, AHostFunctionReadsItsOperandsAndSetsItsResult)
{
    // yfunc(6, 3) reaches the lambda with two numbers, signature "NN", and sets 6 / 3 = 2.
    CHostOperator yfunc("yfunc", "number first, number second");
    g_fnHost = [](QXHandle h) {
        EXPECT_EQ(qxGetParmCount(h), 2);
        EXPECT_STREQ(qxGetParmSig(h), "NN");
        EXPECT_EQ(qxGetParmType(h, 0), 'N');
        return qxSetNumResult(h, qxGetNumParm(h, 0) / qxGetNumParm(h, 1));
    };
    EXPECT_EQ(qxEvalExpStrToNum("yfunc(6, 3)"), 2.0);
    EXPECT_EQ(qxGetLastErrorID(), 0);

    // Declared with "4" where the other operators name their parameters; the call passes a
    // complex, a string, a boolean and a number, so the signature reads "CSBN".
    CHostOperator mixed("mixed", "4", "string");
    ASSERT_TRUE(qxCreateComplexVar('G', "z", 1.0, -2.0));
    g_fnHost = [](QXHandle h) {
        // With z = 1 - 2i the text is "1" + "-2" + "s" + "T" + "CSBN" = "1-2sTCSBN".
        std::string strText = std::to_string(static_cast<int>(qxGetRealParm(h, 0))) +
                              std::to_string(static_cast<int>(qxGetImagParm(h, 0))) + qxGetStrParm(h, 1) +
                              (qxGetBoolParm(h, 2) ? "T" : "F") + qxGetParmSig(h);
        return qxSetStrResult(h, strText.c_str());
    };
    EXPECT_STREQ(qxEvalExpStrToStr("mixed(z, \"s\", true, 4)"), "1-2sTCSBN");
    qxDeleteVar('G', "z");
}

TEST_F(CallbackFunctions, ABadIndexOrKindIsRecordedInTheRunningContext)
{
    CHostOperator pair("pair", "number first, number second");
    // Each case reads past the two operands or as the wrong kind, checking the neutral value
    // handed back and the ID left in the last error; the two result setters instead return
    // kErrorTypeMismatch themselves and leave lError at 0.
    struct Case { const char* pszRead; std::function<bool(QXHandle)> fnIsNeutral; long lError; };
    const Case kCases[] = {
        {"qxGetParmType at 5", [](QXHandle h) { return qxGetParmType(h, 5) == 'X'; }, kErrorTooFewOperands},
        {"qxGetNumParm at 2", [](QXHandle h) { return qxGetNumParm(h, 2) == 0.0; }, kErrorTooFewOperands},
        {"qxGetStrParm of a number", [](QXHandle h) { return qxGetStrParm(h, 0) == nullptr; }, kErrorTypeMismatch},
        {"qxGetBoolParm of a number", [](QXHandle h) { return !qxGetBoolParm(h, 1); }, kErrorTypeMismatch},
        {"qxSetBoolResult of a number", [](QXHandle h) { return qxSetBoolResult(h, true) == kErrorTypeMismatch; }, 0},
        {"qxSetStrResult of a number", [](QXHandle h) { return qxSetStrResult(h, "a") == kErrorTypeMismatch; }, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszRead);
        // c is captured by reference, which holds because the evaluation two lines down calls the
        // lambda before the loop moves on.
        g_fnHost = [&](QXHandle h) {
            // Cleared first so the ID checked next comes from the bad read alone.
            qxClearLastError();
            EXPECT_TRUE(c.fnIsNeutral(h));
            EXPECT_EQ(qxGetLastErrorID(), c.lError);
            return 0L;
        };
        qxEvalExpStrToNum("pair(1, 2)");
        // The lambda returns 0, so the run succeeds even though a read inside it recorded an
        // error.
        EXPECT_EQ(qxGetLastErrorID(), 0) << "the host function decides what the run gives";
    }
}

TEST_F(CallbackFunctions, AHandleThatNamesNoCallbackOperatorGivesNeutralValues)
{
    CHostOperator keep("keep", "1");
    QXHandle ullKept = 0;
    // Keeps the operator's handle so it can be tried again once the expression that ran it is
    // deleted.
    g_fnHost = [&](QXHandle h) {
        ullKept = h;
        return 0L;
    };
    QXHandle ullParsed = qxParseExp("keep 1");
    ASSERT_NE(ullParsed, 0u);
    qxEvalExpHndlToNum(ullParsed);
    ASSERT_NE(ullKept, 0u);
    EXPECT_EQ(qxGetParmCount(ullKept), 1) << "a kept expression's operator answers";
    qxDeleteExp(ullParsed);
    QXHandle ullVariable = qxCreateNumVar('G', "v", 1.0);
    // Zero, a variable's handle, a context's handle, the deleted expression's operator handle and
    // all bits set: none names a callback operator.
    for (QXHandle ullHandle : {QXHandle{0}, ullVariable, qxGetCurrentContextHandle(), ullKept, ~QXHandle{0}}) {
        SCOPED_TRACE(ullHandle);
        ExpectNoCallbackOperator(ullHandle);
    }
    qxDeleteVar('G', "v");
}

TEST_F(CallbackFunctions, AHostErrorIDCarriesTheTextTheHostGaveIt)
{
    ASSERT_TRUE(qxDefineError('G', 10501, "the host's own failure: 100%s"));
    CHostOperator fail("fail", "number x");
    g_fnHost = [](QXHandle) { return 10501L; };
    // Makes the last result 42 so the failing run below can be seen handing it back.
    EXPECT_EQ(qxEvalExpStrToNum("6 * 7"), 42.0);
    EXPECT_EQ(qxEvalExpStrToNum("fail 1"), 42.0) << "a failure leaves the last result";
    EXPECT_EQ(qxGetLastErrorID(), 10501);
    EXPECT_STREQ(qxGetLastErrorText(), "the host's own failure: 100%s");
    g_fnHost = [](QXHandle) { return 10502L; };
    qxEvalExpStrToNum("fail 1");
    EXPECT_EQ(qxGetLastErrorID(), 10502);
    // No text was defined for 10502, so it reads "Unknown error".
    EXPECT_STREQ(qxGetLastErrorText(), "Unknown error");
}

// IDs handed to the error callback, in order; each test that sets the callback clears it first.
std::vector<long> g_vlNotified;

TEST_F(CallbackFunctions, TheErrorCallbackHearsOfEachFailedEvaluationOnce)
{
    g_vlNotified.clear();
    // A lambda without captures converts to the plain function pointer qxSetErrorCallback takes,
    // which is why it appends to a global.
    ASSERT_TRUE(qxSetErrorCallback([](long lError) { g_vlNotified.push_back(lError); }));
    CHostOperator fail("fail", "number x");
    g_fnHost = [](QXHandle) { return 10501L; };
    qxEvalExpStrToNum("fail 1");
    qxEvalExpStrToNum("fail(");
    qxEvalExpStrToNum("1 + 1");
    QXHandle ullParsed = qxParseExp("fail 2");
    qxEvalExpHndlToNum(ullParsed);
    qxEvalExpHndlToNum(ullParsed);
    qxDeleteExp(ullParsed);
    // "fail 1" gives 10501, "fail(" the missing parenthesis, "1 + 1" nothing, parsing "fail 2"
    // nothing, and each of its two runs 10501: four calls in all.
    EXPECT_EQ(g_vlNotified, (std::vector<long>{10501, kErrorMissingRightParen, 10501, 10501}));
    qxClearErrorCallback();
}

TEST_F(CallbackReentry, AHostFunctionMayEvaluateInTheContextRunningIt)
{
    CHostOperator twice("twice", "number x");
    char cInnerType = 0;
    // Evaluates inside the host call: 20 + 1 = 21, so twice(0.5) sets 21 * 2 + 0.5 = 42.5 and the
    // outer run gives 43.5; twice(1) * 2 gives (42 + 1) * 2 = 86, so the inner runs leave the
    // outer result alone.
    g_fnHost = [&](QXHandle h) {
        double dInner = qxEvalExpStrToNum("20 + 1");
        cInnerType = qxGetLastResultType();
        EXPECT_STREQ(qxEvalExpStrToStr("\"inner\""), "inner");
        return qxSetNumResult(h, dInner * 2 + qxGetNumParm(h, 0));
    };
    EXPECT_EQ(qxEvalExpStrToNum("twice(0.5) + 1"), 43.5);
    EXPECT_EQ(cInnerType, 'N');
    QXHandle ullParsed = qxParseExp("twice(1) * 2");
    EXPECT_EQ(qxEvalExpHndlToNum(ullParsed), 86.0);
    EXPECT_EQ(qxEvalExpHndlToNum(ullParsed), 86.0);
    qxDeleteExp(ullParsed);
}

TEST_F(CallbackReentry, TheRunningParsedExpressionIsNeitherDeletedNorRunAgain)
{
    CHostOperator probe("probe", "number x");
    QXHandle ullParsed = qxParseExp("probe 1 + 1");
    ASSERT_NE(ullParsed, 0u);
    g_fnHost = [&](QXHandle h) {
        // While ullParsed runs, deleting it and running it again are both refused with
        // kErrorVariableInUse.
        qxDeleteExp(ullParsed);
        EXPECT_EQ(qxGetLastErrorID(), kErrorVariableInUse);
        // The run of "0" below made the last result a number, so the refused run reports 'N'.
        EXPECT_EQ(qxEvalExpHndl(ullParsed), 'N') << "the last result's type, the run refused";
        EXPECT_EQ(qxGetLastErrorID(), kErrorVariableInUse);
        return qxSetNumResult(h, 5.0);
    };
    qxEvalExpStrToNum("0");
    // probe sets 5, so "probe 1 + 1" gives 6, and the handle still evaluates afterwards.
    EXPECT_EQ(qxEvalExpHndlToNum(ullParsed), 6.0);
    EXPECT_EQ(qxGetLastErrorID(), 0);
    EXPECT_EQ(qxEvalExpHndlToNum(ullParsed), 6.0) << "it is still there";
    qxDeleteExp(ullParsed);
    EXPECT_EQ(qxEvalExpHndl(ullParsed), 'X') << "deleted once it no longer runs";
}

// A C++ host function that throws fails its evaluation with 3130, as any failure:
// the last result stays, the error callback hears of it once, the evaluation's own
// objects go with it, and the context runs on.
TEST_F(CallbackReentry, AHostFunctionThatThrowsFailsItsEvaluation)
{
    CHostOperator thrower("thrower", "number x");
    g_fnHost = [](QXHandle) -> long { throw std::runtime_error("host failure"); };
    g_vlNotified.clear();
    ASSERT_TRUE(qxSetErrorCallback([](long lError) { g_vlNotified.push_back(lError); }));
    QXHandle ullParsed = qxParseExp("thrower 1 + 1");
    ASSERT_NE(ullParsed, 0u);
    // Makes the last result 1.0, which the throwing runs hand back; the object count taken next
    // shows the failed run leaves no object behind.
    qxEvalExpStrToNum("1");
    long lObjectsBefore = qxGetKovraObjectCount();
    EXPECT_EQ(qxEvalExpStrToNum("thrower 1 + 1"), 1.0);
    EXPECT_EQ(qxGetLastErrorID(), kErrorInvocationFailed);
    EXPECT_EQ(qxGetKovraObjectCount(), lObjectsBefore);
    EXPECT_EQ(qxEvalExpHndlToNum(ullParsed), 1.0);
    EXPECT_EQ(qxGetLastErrorID(), kErrorInvocationFailed);
    // One notification per failed run: the string's and the parsed expression's.
    EXPECT_EQ(g_vlNotified, (std::vector<long>{kErrorInvocationFailed, kErrorInvocationFailed}));
    g_fnHost = [](QXHandle h) { return qxSetNumResult(h, 4.0); };
    // With the lambda no longer throwing, "thrower 1 + 1" gives 4 + 1 = 5.
    EXPECT_EQ(qxEvalExpStrToNum("thrower 1 + 1"), 5.0) << "the context runs on";
    EXPECT_EQ(qxGetLastErrorID(), 0);
    EXPECT_EQ(qxEvalExpHndlToNum(ullParsed), 5.0);
    qxClearErrorCallback();
}

TEST_F(CallbackReentry, TheRunningContextIsNotDestroyed)
{
    // Each context in turn is selected and runs an operator that tries to destroy it from inside;
    // both destroy calls are refused with kErrorVariableInUse and the context stays current.
    ASSERT_NE(qxCreatePublicContext("Public"), 0u);
    ASSERT_NE(qxCreatePrivateContext("Private"), 0u);
    for (const char* pszName : {"Public", "Private"}) {
        SCOPED_TRACE(pszName);
        ASSERT_NE(qxSetContext(pszName, false), 0u);
        CHostOperator destroy("destroy", "number x");
        g_fnHost = [&](QXHandle h) {
            EXPECT_FALSE(qxDestroyPublicContext(pszName));
            EXPECT_FALSE(qxDestroyPrivateContext(pszName));
            EXPECT_EQ(qxGetLastErrorID(), kErrorVariableInUse);
            EXPECT_STREQ(qxGetCurrentContextName(), pszName);
            return qxSetNumResult(h, 3.0);
        };
        EXPECT_EQ(qxEvalExpStrToNum("destroy 1"), 3.0);
        EXPECT_EQ(qxGetLastErrorID(), 0);
    }
    // Once nothing runs in them, both contexts can be destroyed from the primary context.
    ASSERT_NE(qxSetContext("Kovra", false), 0u);
    EXPECT_TRUE(qxDestroyPublicContext("Public"));
    EXPECT_TRUE(qxDestroyPrivateContext("Private"));
}

TEST_F(CallbackReentry, AHostFunctionMayDeleteItsOwnOperator)
{
    // Linked directly rather than through CHostOperator, since the host function deletes the
    // operator itself.
    ASSERT_EQ(qxLinkCallbackOp('G', "once", "prefix", "number", "number x", nullptr, CallHost), 0);
    g_fnHost = [](QXHandle h) {
        EXPECT_EQ(qxDeleteOp('G', "once"), 0);
        EXPECT_EQ(qxGetNumParm(h, 0), 4.0) << "the operator reads on";
        return qxSetNumResult(h, 9.0);
    };
    QXHandle ullParsed = qxParseExp("once 4");
    EXPECT_EQ(qxEvalExpHndlToNum(ullParsed), 9.0);
    EXPECT_FALSE(qxIsOp('G', "once"));
    g_fnHost = [](QXHandle h) { return qxSetNumResult(h, 10.0); };
    // Though the operator can no longer be found by name, the parsed expression still holds it and
    // calls the host function again.
    EXPECT_EQ(qxEvalExpHndlToNum(ullParsed), 10.0) << "the kept expression still runs it";
    qxDeleteExp(ullParsed);
}

}  // namespace
