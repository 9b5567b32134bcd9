// The library's lifecycle: start-up, the primary context, reset and release, and
// thread records that go with their threads.

#include "ApiHarness.h"

namespace {

using Lifecycle = ApiTest;
using ThreadRecords = ApiTest;

TEST(LifecycleConstants, LoadAndVersion)
{
    EXPECT_TRUE(qxLoadKovra());
    EXPECT_EQ(qxVersion(), 2.5);
}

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
const SResetFunction kResetFunctions[] = {{"qxReset", qxReset}, {"qxRelease", qxRelease}};

TEST_F(Lifecycle, ResetKeepsOnlyThePrimaryContextAndTheDefaults)
{
    for (const SResetFunction& r : kResetFunctions) {
        SCOPED_TRACE(r.pszName);
        AttachThread();
        QXHandle ullPrimary = qxGetContextHandle("Kovra");
        QXHandle ullPublic = qxCreatePublicContext("Public");
        QXHandle ullPrivate = qxCreatePrivateContext("Private");
        ASSERT_TRUE(qxSetDefaultContext("Public"));
        qxSetOutputBase('H');
        long lContexts = CQXExecutor::GetExecutorCount();

        EXPECT_TRUE(r.pfnReset());
        EXPECT_EQ(CQXLinkedObject::GetObject(ullPublic), nullptr);
        EXPECT_EQ(CQXLinkedObject::GetObject(ullPrivate), nullptr);
        EXPECT_EQ(CQXExecutor::GetExecutorCount(), lContexts - 2);
        EXPECT_EQ(qxGetCurrentContextHandle(), 0u) << "a new record, without a context";
        EXPECT_EQ(qxGetOutputBase(), 'D');
        EXPECT_EQ(qxGetContextHandle("Kovra"), ullPrimary);
        RunOnNewThread([&] {
            AttachThread();
            EXPECT_EQ(qxGetCurrentContextHandle(), ullPrimary) << "the primary context is the default again";
        });
    }
}

TEST_F(ThreadRecords, ARecordGoesWithItsThread)
{
    qxCreatePublicContext("Shared");
    long lContexts = CQXExecutor::GetExecutorCount();
    QXHandle ullPrivate = 0;
    RunOnNewThread([&] {
        ullPrivate = qxCreatePrivateContext("Private");
        ASSERT_NE(qxSetContext("Shared", true), 0u);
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
    while (!bRecorded)
        std::this_thread::yield();
    qxReset();
    AttachThread();
    qxCreatePrivateContext("Mine");
    bReset = true;
    late.join();
    EXPECT_NE(qxGetContextHandle("Mine"), 0u);
    EXPECT_STREQ(qxGetCurrentContextName(), "Kovra");
}

}  // namespace
