// Host threads on the exported interface at once: first attachments, private
// contexts evaluating side by side, one public context and its variable shared
// through its lock, variables by handle, public contexts created under one name,
// name buffers of their own, and threads that end while they hold a record.

#include "ThreadHarness.h"
#include "api/ApiHarness.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kThreads = 8;
constexpr int kRounds = 2000;

// Creates a private context of the calling thread's own and makes it current.
void UsePrivateContext(int nThread)
{
    std::string strName = "Private" + std::to_string(nThread);
    qxCreatePrivateContext(strName.c_str());
    qxSetContext(strName.c_str(), false);
}

TEST(InterfaceConcurrency, ThreadsAttachingAtOnceCreateOnePrimaryContext)
{
    ASSERT_EQ(CQXExecutor::GetExecutorCount(), 0) << "must run in a process of its own";
    std::vector<QXHandle> contexts(kThreads, 0);
    RunThreads(kThreads, [&](int nThread, auto& sync) {
        sync.arrive_and_wait();
        AttachThread();
        contexts[nThread] = qxGetCurrentContextHandle();
    });
    EXPECT_EQ(CQXExecutor::GetExecutorCount(), 1);
    for (QXHandle ullContext : contexts) {
        EXPECT_NE(ullContext, 0u);
        EXPECT_EQ(ullContext, contexts[0]);
    }
    EXPECT_TRUE(qxInitialize(nullptr)) << "starting up after the primary context exists";
    EXPECT_EQ(CQXExecutor::GetExecutorCount(), 1);
    EXPECT_TRUE(qxUnloadKovra());
}

TEST(InterfaceConcurrency, PrivateContextsEvaluateSideBySideExactly)
{
    qxInitialize(nullptr);
    std::vector<int> failures(kThreads, 0);
    RunThreads(kThreads, [&](int nThread, auto& sync) {
        UsePrivateContext(nThread);
        QXHandle ullNext = qxParseExp("last + 1");
        sync.arrive_and_wait();
        char szText[64];
        for (int i = 0; i < kRounds; ++i) {
            // Every number here is an exact double.
            std::snprintf(szText, sizeof szText, "%d*(%d+4) - 1/4", i, nThread);
            double dExpected = i * (nThread + 4) - 0.25;
            if (qxEvalExpStrToNum(szText) != dExpected)
                ++failures[nThread];
            if (qxEvalExpHndlToNum(ullNext) != dExpected + 1)
                ++failures[nThread];
        }
    });
    for (int nFailures : failures)
        EXPECT_EQ(nFailures, 0);
    qxReset();
}

TEST(InterfaceConcurrency, ThreadsSharingAPublicContextTakeTurnsThroughItsLock)
{
    qxInitialize(nullptr);
    QXHandle ullShared = qxCreatePublicContext("Shared");
    ASSERT_NE(ullShared, 0u);
    ASSERT_NE(qxSetContext("Shared", false), 0u);
    ASSERT_EQ(qxEvalExpStrToNum("0"), 0.0);
    QXHandle ullIncrement = qxParseExp("last + 1");
    ASSERT_NE(ullIncrement, 0u);
    ASSERT_NE(qxCreateNumVar('G', "count", 0.0), 0u);
    QXHandle ullCount = qxParseExp("count = count + 1");
    ASSERT_NE(ullCount, 0u);
    // Guarded by the context lock alone: a lost update or a race shows here, in the
    // host's counter, in the context's variable and in its last result.
    long lCounter = 0;
    std::vector<int> failures(kThreads, 0);
    RunThreads(kThreads, [&](int nThread, auto& sync) {
        sync.arrive_and_wait();
        for (int i = 0; i < kRounds; ++i) {
            if (qxSetContext("Shared", true) != ullShared)
                ++failures[nThread];
            long lSeen = lCounter;
            std::this_thread::yield();
            lCounter = lSeen + 1;
            // By text and by handle in turn, both in the shared context.
            double dLast = i % 2 ? qxEvalExpStrToNum("last + 1") : qxEvalExpHndlToNum(ullIncrement);
            if (dLast != static_cast<double>(lCounter))
                ++failures[nThread];
            double dCount = i % 2 ? qxEvalExpHndlToNum(ullCount) : qxEvalExpStrToNum("count = count + 1");
            if (dCount != static_cast<double>(lCounter))
                ++failures[nThread];
            if (!qxReleaseContext())
                ++failures[nThread];
        }
    });
    EXPECT_EQ(lCounter, static_cast<long>(kThreads) * kRounds);
    EXPECT_EQ(qxGetLastNumResult(), static_cast<double>(lCounter));
    EXPECT_EQ(qxGetNumVarValue('G', "count"), static_cast<double>(lCounter));
    for (int nFailures : failures)
        EXPECT_EQ(nFailures, 0);
    qxReset();
}

TEST(InterfaceConcurrency, ThreadsUseVariablesByHandleAtOnce)
{
    qxInitialize(nullptr);
    std::vector<int> failures(kThreads, 0);
    RunThreads(kThreads, [&](int nThread, auto& sync) {
        UsePrivateContext(nThread);
        QXHandle ullHandle = qxCreateNumVar('G', "n", 0.0);
        sync.arrive_and_wait();
        // Every thread records its failures in the primary context at once, each as
        // its own outcome there.
        for (int i = 0; i < kRounds; ++i) {
            if (!qxSetNumVarByHandle(ullHandle, qxGetNumVarValueByHandle(ullHandle) + 1))
                ++failures[nThread];
            if (qxGetBoolVarValueByHandle(ullHandle))
                ++failures[nThread];
        }
        if (qxGetNumVarValue('G', "n") != kRounds)
            ++failures[nThread];
    });
    for (int nFailures : failures)
        EXPECT_EQ(nFailures, 0);
    qxReset();
}

TEST(InterfaceConcurrency, ThreadsCreatingOneNameAtOnceGetOneContext)
{
    qxInitialize(nullptr);
    for (int nRound = 0; nRound < 20; ++nRound) {
        SCOPED_TRACE(nRound);
        long lContexts = CQXExecutor::GetExecutorCount();
        std::string strName = "Public" + std::to_string(nRound);
        std::vector<QXHandle> handles(kThreads, 0);
        RunThreads(kThreads, [&](int nThread, auto& sync) {
            sync.arrive_and_wait();
            handles[nThread] = qxCreatePublicContext(strName.c_str());
        });
        EXPECT_EQ(CQXExecutor::GetExecutorCount(), lContexts + 1);
        for (QXHandle ullHandle : handles)
            EXPECT_EQ(ullHandle, handles[0]);
    }
    qxReset();
}

TEST(InterfaceConcurrency, EachThreadReadsItsOwnContextName)
{
    qxInitialize(nullptr);
    std::vector<int> failures(kThreads, 0);
    RunThreads(kThreads, [&](int nThread, auto& sync) {
        std::string strName(100, static_cast<char>('a' + nThread));
        QXHandle ullHandle = qxCreatePrivateContext(strName.c_str());
        qxSetContext(strName.c_str(), false);
        sync.arrive_and_wait();
        for (int i = 0; i < kRounds; ++i) {
            if (strName != qxGetCurrentContextName())
                ++failures[nThread];
            if (strName != qxGetContextName(ullHandle))
                ++failures[nThread];
        }
    });
    for (int nFailures : failures)
        EXPECT_EQ(nFailures, 0);
    qxReset();
}

TEST(InterfaceConcurrency, RecordsGoWithThreadsThatEndAtOnce)
{
    qxInitialize(nullptr);
    ASSERT_NE(qxCreatePublicContext("Shared"), 0u);
    long lContexts = CQXExecutor::GetExecutorCount();
    for (int nRound = 0; nRound < 10; ++nRound) {
        SCOPED_TRACE(nRound);
        std::vector<QXHandle> privates(kThreads, 0);
        RunThreads(kThreads, [&](int nThread, auto& sync) {
            privates[nThread] = qxCreatePrivateContext("Private");
            qxSetContext("Private", false);
            sync.arrive_and_wait();
            // One thread ends holding the lock; the waits of the others end when
            // its record goes.
            qxSetContext("Shared", true);
            if (nThread != kThreads - 1)
                qxReleaseContext();
        });
        EXPECT_EQ(CQXExecutor::GetExecutorCount(), lContexts);
        for (QXHandle ullPrivate : privates)
            EXPECT_EQ(CQXLinkedObject::GetObject(ullPrivate), nullptr);
        EXPECT_TRUE(IsLockFree("Shared"));
    }
    qxReset();
}

}  // namespace
