// What needs a process of its own: the settings a thread makes before start-up, the
// first qxInitialize, and everything after qxUnloadKovra, which is final.

#include "ApiHarness.h"

#include <cstring>

namespace {

// Every call refused after unloading, with whether it gave its neutral value.
struct SRefusedCall {
    const char* pszCall;
    bool (*pfnIsNeutral)();
};

const SRefusedCall kRefusedAfterUnload[] = {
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
    RunOnNewThread([] { qxCreatePrivateContext("Theirs"); });

    EXPECT_TRUE(qxUnloadKovra());
    EXPECT_EQ(qxGetKovraObjectCount(), 0) << "every object is gone";
    EXPECT_EQ(CQXExecutor::GetExecutorCount(), 0);
    EXPECT_EQ(CQXLinkedObject::GetObject(ullPublic), nullptr);

    for (const SRefusedCall& c : kRefusedAfterUnload) {
        SCOPED_TRACE(c.pszCall);
        EXPECT_TRUE(c.pfnIsNeutral());
    }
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

}  // namespace
