// The library's lifecycle: start-up, the primary context, reset and release, and
// thread records that go with their threads.

#include "ApiHarness.h"

#include "QXErrorID.h"

#include <functional>

namespace {

using Lifecycle = ApiTest;
using ThreadRecords = ApiTest;

TEST(LifecycleConstants, LoadAndVersion)
{
    EXPECT_TRUE(qxLoadKovra());
    EXPECT_EQ(qxVersion(), 2.5);
}

// By this point the library has already been started, so both later qxInitialize calls return
// false, with a null argument or with text, and the thread stays in the context named Kovra.
TEST_F(Lifecycle, TheInitialisingThreadWorksInThePrimaryContext)
{
    EXPECT_STREQ(qxGetCurrentContextName(), "Kovra");
    EXPECT_EQ(qxGetCurrentContextHandle(), qxGetContextHandle("Kovra"));
    EXPECT_FALSE(qxInitialize(nullptr)) << "only the first call starts the library";
    EXPECT_FALSE(qxInitialize("any text"));
}

// qxReset and qxRelease are one operation.
struct SResetFunction {
    const char* pszName;
    bool (*pfnReset)();
};
// Both entries go through the same loop body below, so each check holds for qxReset and for
// qxRelease alike.
const SResetFunction kResetFunctions[] = {{"qxReset", qxReset}, {"qxRelease", qxRelease}};

TEST_F(Lifecycle, ResetKeepsOnlyThePrimaryContextAndTheDefaults)
{
    for (const SResetFunction& r : kResetFunctions) {
        SCOPED_TRACE(r.pszName);
        // Re-attached on every pass because the previous pass's reset left this thread with a new
        // record that has no context.
        AttachThread();
        QXHandle ullPrimary = qxGetContextHandle("Kovra");
        QXHandle ullPublic = qxCreatePublicContext("Public");
        QXHandle ullPrivate = qxCreatePrivateContext("Private");
        ASSERT_TRUE(qxSetDefaultContext("Public"));
        qxSetOutputBase('H');
        // Counted after the two extra contexts exist, so a reset that keeps only the primary
        // context lowers this count by exactly 2.
        long lContexts = CQXExecutor::GetExecutorCount();

        EXPECT_TRUE(r.pfnReset());
        EXPECT_EQ(CQXLinkedObject::GetObject(ullPublic), nullptr);
        EXPECT_EQ(CQXLinkedObject::GetObject(ullPrivate), nullptr);
        EXPECT_EQ(CQXExecutor::GetExecutorCount(), lContexts - 2);
        EXPECT_EQ(qxGetCurrentContextHandle(), 0u) << "a new record, without a context";
        EXPECT_EQ(qxGetOutputBase(), 'D');
        EXPECT_EQ(qxGetContextHandle("Kovra"), ullPrimary);
        // A fresh thread shows whether the default went back from "Public" to the primary context.
        RunOnNewThread([&] {
            AttachThread();
            EXPECT_EQ(qxGetCurrentContextHandle(), ullPrimary) << "the primary context is the default again";
        });
    }
}

// What the host operator "host" does while an evaluation runs it.
std::function<void()> g_fnInsideHost;

// Runs the case's checks first, then gives 1.0, so "host 0 + kept" is 1 + 7 = 8 and "host 0 *
// kept" is 1 * 7 = 7.
long RunInsideHost(QXHandle ullOperator)
{
    g_fnInsideHost();
    return qxSetNumResult(ullOperator, 1.0);
}

// A host function must not take the library down under the evaluation that calls
// it: reset, release and unload refuse, the context runs on, and the library works
// afterwards.
TEST_F(Lifecycle, AHostFunctionCannotResetOrUnloadTheLibrary)
{
    struct SCase {
        const char* pszName;
        bool (*pfnEnd)();
    };
    const SCase kCases[] = {{"qxReset", qxReset}, {"qxRelease", qxRelease}, {"qxUnloadKovra", qxUnloadKovra}};
    ASSERT_NE(qxCreatePublicContext("Running"), 0u);
    ASSERT_NE(qxSetContext("Running", false), 0u);
    ASSERT_EQ(qxLinkCallbackOp('G', "host", "prefix", "number", "number x", nullptr, RunInsideHost), 0);
    ASSERT_TRUE(qxCreateNumVar('G', "kept", 7.0));
    // Each ending call is tried twice: inside an evaluation by text and inside one by parsed
    // handle.
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.pszName);
        g_fnInsideHost = [&] {
            EXPECT_FALSE(c.pfnEnd());
            EXPECT_EQ(qxGetLastErrorID(), kErrorVariableInUse);
            EXPECT_STREQ(qxGetCurrentContextName(), "Running");
        };
        EXPECT_EQ(qxEvalExpStrToNum("host 0 + kept"), 8.0);
        EXPECT_EQ(qxGetLastErrorID(), 0);
        QXHandle ullParsed = qxParseExp("host 0 * kept");
        EXPECT_EQ(qxEvalExpHndlToNum(ullParsed), 7.0) << "run by its handle";
        qxDeleteExp(ullParsed);
    }
    EXPECT_EQ(qxEvalExpStrToNum("kept"), 7.0) << "the context and its variables stayed";
    // Outside any evaluation the same call succeeds and removes "Running".
    EXPECT_TRUE(qxReset()) << "outside the host function";
    EXPECT_EQ(qxGetContextHandle("Running"), 0u);
}

// What the error callback does when an evaluation fails.
std::function<void()> g_fnInsideErrorCallback;

// The error number is ignored; only the moment the callback runs matters here.
void RunInsideErrorCallback(long)
{
    g_fnInsideErrorCallback();
}

// The error callback is host code the library runs inside the failed call's context
// too: it cannot take the library down either.
TEST_F(Lifecycle, AnErrorCallbackCannotResetOrUnloadTheLibrary)
{
    ASSERT_TRUE(qxCreateNumVar('G', "kept", 7.0));
    qxSetErrorCallback(RunInsideErrorCallback);
    int nRefusals = 0;
    g_fnInsideErrorCallback = [&] {
        // Each refused call adds 1, so one run of the callback adds 3; expecting exactly 3 shows
        // the callback ran once for "1/0".
        nRefusals += !qxReset() + !qxRelease() + !qxUnloadKovra();
        EXPECT_STREQ(qxGetCurrentContextName(), "Kovra");
    };
    qxEvalExpStrToNum("1/0");
    EXPECT_EQ(nRefusals, 3);
    qxClearErrorCallback();
    EXPECT_EQ(qxEvalExpStrToNum("kept"), 7.0) << "the context and its variables stayed";
    EXPECT_TRUE(qxReset()) << "outside the callback";
}

TEST_F(ThreadRecords, ARecordGoesWithItsThread)
{
    qxCreatePublicContext("Shared");
    long lContexts = CQXExecutor::GetExecutorCount();
    QXHandle ullPrivate = 0;
    RunOnNewThread([&] {
        ullPrivate = qxCreatePrivateContext("Private");
        ASSERT_NE(qxSetContext("Shared", true), 0u);
        // One more than before: the thread's private context.
        ASSERT_EQ(CQXExecutor::GetExecutorCount(), lContexts + 1);
    });
    EXPECT_EQ(CQXLinkedObject::GetObject(ullPrivate), nullptr) << "its private contexts are deleted";
    EXPECT_EQ(CQXExecutor::GetExecutorCount(), lContexts);
    EXPECT_TRUE(IsLockFree("Shared")) << "the lock it held is released";
}

TEST_F(ThreadRecords, ANewThreadInheritsNothingFromAnEndedOne)
{
    qxCreatePublicContext("Shared");
    // Thread ids are reused: the second thread often gets the first one's id.
    for (int i = 0; i < 8; ++i) {
        // Threads run one after another, so any output base, lock or context left in a reused
        // record would show in the next thread.
        RunOnNewThread([] {
            EXPECT_EQ(qxGetCurrentContextHandle(), 0u);
            EXPECT_FALSE(qxReleaseContext()) << "no lock to give back";
            qxSetOutputBase('H');
            qxSetContext("Shared", true);
        });
    }
    EXPECT_TRUE(IsLockFree("Shared"));
}

TEST_F(ThreadRecords, AThreadEndingAfterAResetLeavesTheOthersAlone)
{
    std::atomic<bool> bReset{false};
    std::atomic<bool> bRecorded{false};
    std::thread late([&] {
        qxCreatePrivateContext("Private");
        bRecorded = true;
        while (!bReset)
            std::this_thread::yield();
    });
    // Waiting here makes sure the late thread's record exists before the reset.
    while (!bRecorded)
        std::this_thread::yield();
    qxReset();
    AttachThread();
    qxCreatePrivateContext("Mine");
    // Released only after the reset and after "Mine" exists, so the late thread's end must not
    // delete "Mine" or change this thread's context.
    bReset = true;
    late.join();
    EXPECT_NE(qxGetContextHandle("Mine"), 0u);
    EXPECT_STREQ(qxGetCurrentContextName(), "Kovra");
}

}  // namespace
