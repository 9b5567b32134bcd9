// What needs a process of its own: the settings a thread makes before start-up, the
// first qxInitialize, and everything after qxUnloadKovra, which is final.

#include "ApiHarness.h"

#include <cstring>
#include <span>

namespace {

// Every call refused after unloading besides the evaluation calls, with whether it
// gave its neutral value.
const SNeutralCall kRefusedAfterUnload[] = {
    {"qxInitialize", [] { return !qxInitialize(nullptr); }},
    {"qxReset", [] { return !qxReset(); }},
    {"qxRelease", [] { return !qxRelease(); }},
    {"qxUnloadKovra", [] { return !qxUnloadKovra(); }},
    {"qxResetDefaultContext", [] { return !qxResetDefaultContext(); }},
    {"qxSetOutputBase", [] { qxSetOutputBase('H'); return true; }},
    {"qxSetForceComplexResults", [] { qxSetForceComplexResults(); return true; }},
    {"qxGetAllowImpliedMult", [] { return !qxGetAllowImpliedMult(); }},
    {"qxGetRadixMark", [] { return qxGetRadixMark() == ' '; }},
    {"qxGetQuoteMark", [] { return qxGetQuoteMark() == ' '; }},
    {"qxGetBooleanTrue", [] { return qxGetBooleanTrue() == ' '; }},
    {"qxGetInvertArrayIndices", [] { return !qxGetInvertArrayIndices(); }},
    {"qxGetOutputBase", [] { return qxGetOutputBase() == ' '; }},
    {"qxGetAngleUnit", [] { return qxGetAngleUnit() == ' '; }},
    {"qxGetCoordinateFormat", [] { return qxGetCoordinateFormat() == ' '; }},
    {"qxGetDefaultVariableScope", [] { return qxGetDefaultVariableScope() == ' '; }},
    {"qxGetFormattedResultPrecisionLimit", [] { return qxGetFormattedResultPrecisionLimit() == 0; }},
    {"qxGetAllowComplexResults", [] { return !qxGetAllowComplexResults(); }},
    {"qxGetForceComplexResults", [] { return !qxGetForceComplexResults(); }},
    {"qxCreatePublicContext", [] { return qxCreatePublicContext("Public") == 0; }},
    {"qxCreatePrivateContext", [] { return qxCreatePrivateContext("Private") == 0; }},
    {"qxDestroyPublicContext", [] { return !qxDestroyPublicContext("Public"); }},
    {"qxDestroyPrivateContext", [] { return !qxDestroyPrivateContext("Private"); }},
    {"qxSetContext", [] { return qxSetContext("Kovra", true) == 0; }},
    {"qxGetContextHandle", [] { return qxGetContextHandle("Kovra") == 0; }},
    {"qxSetDefaultContext", [] { return !qxSetDefaultContext("Kovra"); }},
    {"qxClearContext", [] { return !qxClearContext(); }},
    {"qxLockContext", [] { return !qxLockContext(); }},
    {"qxReleaseContext", [] { return !qxReleaseContext(); }},
    {"qxGetCurrentContextName", [] { return std::strcmp(qxGetCurrentContextName(), "") == 0; }},
    {"qxGetCurrentContextHandle", [] { return qxGetCurrentContextHandle() == 0; }},
    {"qxGetContextName", [] { return std::strcmp(qxGetContextName(1), "") == 0; }},
};

TEST(ApiFreshProcess, SettingsMadeBeforeStartUpConfigureThePrimaryContext)
{
    ASSERT_EQ(CQXExecutor::GetExecutorCount(), 0) << "must run in a process of its own";
    SetMirrorAwayFromDefaults();
    qxSetForceComplexResults();
    qxSetAllowComplexResults(true);
    EXPECT_EQ(qxGetCurrentContextHandle(), 0u) << "setting calls attach no thread";

    ASSERT_TRUE(qxInitialize(nullptr));
    CQXExecutor* pPrimary = CurrentContext();
    ASSERT_NE(pPrimary, nullptr);
    EXPECT_STREQ(qxGetCurrentContextName(), "Kovra");
    ExpectCopiedSettings(*pPrimary, &SCopiedSetting::bPrimary);
    EXPECT_FALSE(pPrimary->GetForceComplexResults()) << "never copied into the primary context";
    // Attached, the thread reads the primary context's settings.
    EXPECT_EQ(qxGetFormattedResultPrecisionLimit(), 12);
    EXPECT_EQ(qxGetRadixMark(), 'C');
    EXPECT_FALSE(qxInitialize(nullptr));
    EXPECT_TRUE(qxUnloadKovra());
}

TEST(ApiFreshProcess, UnloadingIsFinalAndLeavesNothing)
{
    ASSERT_EQ(CQXExecutor::GetExecutorCount(), 0) << "must run in a process of its own";
    ASSERT_TRUE(qxInitialize(nullptr));
    QXHandle ullPublic = qxCreatePublicContext("Public");
    ASSERT_NE(qxCreatePrivateContext("Private"), 0u);
    ASSERT_NE(qxSetContext("Public", true), 0u);
    QXHandle ullExpression = qxParseExp("2*(3+4)");
    // Runs enough for the context to be given to this thread: the call after the
    // unloading starts from a kept lookup, on the way that holds no lock.
    for (int i = 0; i < 4096; ++i)
        ASSERT_EQ(qxEvalExpHndlToNum(ullExpression), 14.0);
    QXHandle ullVariable = qxCreateNumVar('C', "cosmic", 1.5);
    ASSERT_EQ(qxGetNumVarValueByHandle(ullVariable), 1.5);
    static QXHandle s_ullCallback = 0;
    ASSERT_EQ(qxLinkCallbackOp('G', "hosted", "prefix", "number", "1", nullptr, [](QXHandle ullOperator) {
        s_ullCallback = ullOperator;
        return 0L;
    }), 0);
    QXHandle ullHosted = qxParseExp("hosted 1");
    ASSERT_EQ(qxEvalExpHndlToNum(ullHosted), 0.0);
    ASSERT_EQ(qxGetParmCount(s_ullCallback), 1) << "the kept expression keeps its operator";
    RunOnNewThread([] { qxCreatePrivateContext("Theirs"); });

    EXPECT_TRUE(qxUnloadKovra());
    EXPECT_EQ(qxGetKovraObjectCount(), 0) << "every object is gone";
    EXPECT_EQ(CQXExecutor::GetExecutorCount(), 0);
    EXPECT_EQ(CQXLinkedObject::GetObject(ullPublic), nullptr);

    for (std::span<const SNeutralCall> calls : {std::span<const SNeutralCall>(kRefusedAfterUnload),
                                                std::span<const SNeutralCall>(kEvaluationNeutrals),
                                                std::span<const SNeutralCall>(kVariableNeutrals),
                                                std::span<const SNeutralCall>(kOperatorNeutrals),
                                                std::span<const SNeutralCall>(kErrorNeutrals)}) {
        for (const SNeutralCall& c : calls) {
            SCOPED_TRACE(c.pszCall);
            EXPECT_TRUE(c.pfnIsNeutral());
        }
    }
    ExpectNoParsedExpression(ullExpression);
    ExpectNoVariableReached(ullVariable);
    ExpectNoCallbackOperator(s_ullCallback);
    EXPECT_EQ(qxGetKovraObjectCount(), 0) << "the refused calls made nothing";
    EXPECT_EQ(CQXExecutor::GetExecutorCount(), 0);
    // A thread that starts and ends now finds nothing to remove.
    RunOnNewThread([] { EXPECT_EQ(qxGetCurrentContextHandle(), 0u); });

    // The four calls that stay allowed.
    EXPECT_TRUE(qxLoadKovra());
    EXPECT_EQ(qxVersion(), 2.5);
    long lNextSerial = qxGetNextKovraObjectSerialNumber();
    EXPECT_GT(lNextSerial, 0);
}

// A failed parse gives 0, and a host may evaluate what it got before anything else:
// calls by handle of nothing give their neutral values as a process's first calls,
// before start-up and after it, on any thread.
TEST(ApiFreshProcess, CallsByHandleOfNothingAsTheFirstCallsGiveNeutralValues)
{
    ASSERT_EQ(CQXExecutor::GetExecutorCount(), 0) << "must run in a process of its own";
    EXPECT_EQ(qxEvalExpHndlToNum(0), 0.0);
    for (QXHandle ullNothing : {0ULL, 1ULL, ~0ULL})
        ExpectNoParsedExpression(ullNothing);
    ASSERT_TRUE(qxInitialize(nullptr));
    ExpectNoParsedExpression(0);
    RunOnNewThread([] {
        EXPECT_EQ(qxEvalExpHndlToNum(0), 0.0);
        ExpectNoParsedExpression(0);
    });
    EXPECT_EQ(qxEvalExpStrToNum("2*(3+4)"), 14.0);
    EXPECT_TRUE(qxUnloadKovra());
}

// By-handle calls go through the primary context; until it exists they reach no
// variable, not even one a context of the engine holds.
TEST(ApiFreshProcess, VariableHandlesReachNothingBeforeThePrimaryContextExists)
{
    ASSERT_EQ(CQXExecutor::GetExecutorCount(), 0) << "must run in a process of its own";
    {
        CQXExecutor context;
        ASSERT_TRUE(context.Initialize());
        QXHandle ullVariable = context.CrtNumericVariable('G', "x", 1.5);
        ASSERT_NE(ullVariable, 0u);
        ExpectNoVariableReached(ullVariable);
        EXPECT_EQ(context.GetNumericVariableValue('G', "x"), 1.5) << "nothing was written";
        EXPECT_EQ(CQXExecutor::GetExecutorCount(), 1) << "no primary context was made";
    }
    ASSERT_TRUE(qxInitialize(nullptr));
    QXHandle ullVariable = qxCreateNumVar('G', "x", 1.5);
    EXPECT_EQ(qxGetNumVarValueByHandle(ullVariable), 1.5);
    EXPECT_TRUE(qxUnloadKovra());
}

// Under the sanitizers' build LeakSanitizer checks the end of this process: a host
// session that ends with qxUnloadKovra leaves no block behind.
TEST(ApiFreshProcess, AWholeHostSessionLeavesNothingBehind)
{
    ASSERT_EQ(CQXExecutor::GetExecutorCount(), 0) << "must run in a process of its own";
    qxSetOutputBase('H');
    ASSERT_TRUE(qxInitialize(nullptr));
    EXPECT_STREQ(qxEvalExpStrToStr("2*(3+4)"), "0xE.0");
    ASSERT_NE(qxCreatePublicContext("Public"), 0u);
    ASSERT_NE(qxCreatePrivateContext("Private"), 0u);
    ASSERT_NE(qxSetContext("Public", true), 0u);
    QXHandle ullKept = qxParseExp("last * 2");
    QXHandle ullDeleted = qxParseExp("(1+2)*3");
    EXPECT_EQ(qxEvalExpStrToNum("21"), 21.0);
    EXPECT_EQ(qxEvalExpHndlToNum(ullKept), 42.0);
    EXPECT_EQ(qxEvalExpHndlToNum(ullDeleted), 9.0);
    qxDeleteExp(ullDeleted);
    EXPECT_EQ(qxParseExp("(1+2"), 0u);
    EXPECT_STREQ(qxCheckExp("(1+2"), "Postfixer: missing right parenthesis");
    EXPECT_NE(std::strlen(qxAnnotateExp("1+2")), 0u);
    ASSERT_NE(qxSetContext("Private", false), 0u);
    EXPECT_TRUE(qxEvalExpStrToBool("true"));
    RunOnNewThread([ullKept] {
        qxCreatePrivateContext("Theirs");
        qxSetContext("Theirs", false);
        EXPECT_NE(qxParseExp("1/4"), 0u) << "kept by a context that goes with the thread";
        EXPECT_EQ(qxEvalExpHndlToNum(ullKept), 18.0) << "the public context last gave 9";
    });
    EXPECT_TRUE(qxUnloadKovra());
    EXPECT_EQ(qxGetKovraObjectCount(), 0);
}

}  // namespace
