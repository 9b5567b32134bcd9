// The child of a fork made while other threads use the library keeps the forking
// thread's state alone: its threads never start in a parent thread's private
// context, a context another parent thread held locked is free, and destroying,
// resetting and unloading return, as in a new process with the same contexts.

#include "AddressSanitizer.h"
#include "ApiHarness.h"
#include "ChildProcess.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Parent threads that made their calls and wait, alive, until the fork is done.
class CParentThreads {
public:
    template <typename F>
    void Start(F fnCalls)
    {
        m_vThreads.emplace_back([this, fnCalls] {
            fnCalls();
            std::unique_lock<std::mutex> tLock(m_tMutex);
            ++m_nReady;
            m_tChanged.notify_all();
            m_tChanged.wait(tLock, [this] { return m_bDone; });
        });
        std::unique_lock<std::mutex> tLock(m_tMutex);
        m_tChanged.wait(tLock, [this] { return m_nReady == static_cast<int>(m_vThreads.size()); });
    }
    ~CParentThreads()
    {
        {
            std::lock_guard<std::mutex> tLock(m_tMutex);
            m_bDone = true;
            m_tChanged.notify_all();
        }
        for (std::thread& thread : m_vThreads)
            thread.join();
    }

private:
    std::vector<std::thread> m_vThreads;
    std::mutex m_tMutex;
    std::condition_variable m_tChanged;
    int m_nReady = 0;
    bool m_bDone = false;
};

// What a child thread found that only a parent thread had; 0 when it found none.
int CheckChildThread(QXHandle ullParsed)
{
    if (qxGetCurrentContextHandle() != 0 || qxGetContextHandle("Secret") != 0)
        return 10;  // a parent thread's private context
    if (qxEvalExpHndlToNum(ullParsed) != 14.0)
        return 11;
    if (qxEvalExpStrToNum("2*(3+4)") != 14.0 || qxEvalExpStrToNum("secret") == 42.0)
        return 12;
    if (qxSetContext("Locked", true) == 0 || !qxReleaseContext())
        return 13;  // the parent thread's lock
    return 0;
}

using ForkChild = ApiTest;

TEST_F(ForkChild, KeepsTheForkingThreadsStateAlone)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ThreadSanitizer starts no thread in the child of a multithreaded fork";
#endif
    ASSERT_NE(qxCreatePublicContext("Shared"), 0u);
    ASSERT_NE(qxCreatePublicContext("Locked"), 0u);
    ASSERT_NE(qxSetContext("Shared", false), 0u);
    QXHandle ullParsed = qxParseExp("2*(3+4)");
    ASSERT_NE(ullParsed, 0u);
    qxClearContext();
    {
        CParentThreads parents;
        // More calls in a row than it takes to be given the context, with the lookup kept.
        parents.Start([=] {
            for (int i = 0; i < 1100; ++i)
                qxEvalExpHndlToNum(ullParsed);
        });
        parents.Start([] {
            qxCreatePrivateContext("Secret");
            qxSetContext("Secret", false);
            qxEvalExpStrToNum("secret = 42");
        });
        parents.Start([] { qxSetContext("Locked", true); });

        SChildEnd tEnd = RunInChild([=] {
            // Thread ids are reused: the first threads of the child often get the
            // parent threads' ones.
            for (int i = 0; i < 8; ++i) {
                int nFound = 0;
                std::thread([&] { nFound = CheckChildThread(ullParsed); }).join();
                if (nFound != 0)
                    return nFound;
            }
            if (!qxDestroyPublicContext("Shared") || qxEvalExpHndlToNum(ullParsed) != 0.0)
                return 20;
            if (qxCreatePrivateContext("Mine") == 0 || !qxDestroyPrivateContext("Mine"))
                return 21;
            if (!qxReset() || !qxUnloadKovra())
                return 22;
            return 0;
        });
        EXPECT_TRUE(tEnd.Succeeded()) << tEnd.Describe();
    }
    EXPECT_EQ(qxEvalExpHndlToNum(ullParsed), 14.0) << "the parent goes on as it was";
}

// A fork made while other threads make and destroy contexts and variables: the
// mutexes under the values' storage were held by whichever thread was inside, and a
// child found them locked for ever (in its own start, which frees the other threads'
// contexts, or in its first new variable).
TEST_F(ForkChild, NeverWaitsForStorageAParentThreadWasChanging)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ThreadSanitizer starts no thread in the child of a multithreaded fork";
#endif
#if defined(KOVRA_ASAN)
    GTEST_SKIP() << "AddressSanitizer's allocator is not held across a fork: the child of a parent whose "
                    "threads allocate can wait for it for ever";
#endif
    constexpr int kForks = 200;
    std::atomic<bool> bStop{false};
    std::vector<std::thread> vChurners;
    for (int n = 0; n < 4; ++n)
        vChurners.emplace_back([&bStop, n] {
            const std::string strName = "Churn" + std::to_string(n);
            while (!bStop.load(std::memory_order_relaxed)) {
                qxCreatePrivateContext(strName.c_str());
                qxSetContext(strName.c_str(), false);
                qxCreateStrVar('G', "s", 10, "abc");
                qxEvalExpStrToNum("local number q[20]; q[3] = 1; q[3] + 1");
                qxDestroyPrivateContext(strName.c_str());
            }
        });
    int nFork = 0;
    for (; nFork < kForks; ++nFork) {
        SChildEnd tEnd = RunInChild(
            [] {
                if (qxCreatePrivateContext("Mine") == 0 || qxSetContext("Mine", false) == 0)
                    return 1;
                if (qxCreateNumVar('G', "w", 2.0) == 0 || qxEvalExpStrToNum("local number z[5]; z[1] = w; z[1] * 3") != 6.0)
                    return 2;
                return qxDestroyPrivateContext("Mine") ? 0 : 3;
            },
            std::chrono::seconds(10));
        if (!tEnd.Succeeded()) {
            ADD_FAILURE() << "fork " << nFork << ": " << tEnd.Describe();
            break;
        }
    }
    bStop = true;
    for (std::thread& thread : vChurners)
        thread.join();
}

}  // namespace
