// A public context that one thread creates and destroys over and over while other
// threads look it up, select it (with and without its lock), make it the default
// and read their current context: each of them finds the context whole or not at
// all, a destroyed context is never the default, and a thread whose context went
// has none. A context is not destroyed under the callback that runs in it.

#include "ThreadHarness.h"
#include "api/ApiHarness.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kReaders = 4;
constexpr int kRounds = 10000;

// Creates and destroys the public context 'pszName' until 'bStop' is set; the
// count of destructions that found nothing to destroy.
int ChurnPublicContext(const char* pszName, const std::atomic<bool>& bStop)
{
    int nFailures = 0;
    while (!bStop.load()) {
        if (qxCreatePublicContext(pszName) == 0 || !qxDestroyPublicContext(pszName))
            ++nFailures;
    }
    return nFailures;
}

// Runs fnRead(nReader) on kReaders threads while another thread churns the public
// context 'pszName'; fnRead returns its count of failures.
template <typename F>
void ExpectReadsSoundWhileChurning(const char* pszName, F fnRead)
{
    qxInitialize(nullptr);
    AttachThread();
    std::atomic<bool> bStop{false};
    std::atomic<int> nReadersLeft{kReaders};
    std::vector<int> failures(kReaders + 1, 0);
    RunThreads(kReaders + 1, [&](int nThread, auto& sync) {
        sync.arrive_and_wait();
        if (nThread == kReaders) {
            failures[nThread] = ChurnPublicContext(pszName, bStop);
            return;
        }
        failures[nThread] = fnRead(nThread);
        if (--nReadersLeft == 0)
            bStop = true;
    });
    for (int nThread = 0; nThread <= kReaders; ++nThread)
        EXPECT_EQ(failures[nThread], 0) << "thread " << nThread;
    qxReset();
}

// Whether the calling thread's current context is 'ullSelected' named 'pszName',
// or none: the context may have gone since it was selected.
bool IsSelectedOrGone(QXHandle ullSelected, const char* pszName)
{
    QXHandle ullCurrent = qxGetCurrentContextHandle();
    const char* pszCurrent = qxGetCurrentContextName();
    bool bSelected = ullCurrent == ullSelected && std::strcmp(pszCurrent, pszName) == 0;
    bool bGone = ullCurrent == 0 && pszCurrent[0] == '\0';
    // The two reads may fall on either side of the destruction.
    bool bGoneBetween = ullCurrent == ullSelected && pszCurrent[0] == '\0';
    return bSelected || bGone || bGoneBetween;
}

TEST(ContextLifetimeConcurrency, LookupsAndSelectionsRacingDestructionFindItWholeOrNotAtAll)
{
    ExpectReadsSoundWhileChurning("Churned", [](int nReader) {
        int nFailures = 0;
        for (int i = 0; i < kRounds; ++i) {
            qxGetContextHandle("Churned");
            bool bLock = (i + nReader) % 4 == 0;
            QXHandle ullSelected = qxSetContext("Churned", bLock);
            if (ullSelected != 0 && !IsSelectedOrGone(ullSelected, "Churned"))
                ++nFailures;
            if (bLock)
                qxReleaseContext();
            // In the selected context, or the default one once it has gone.
            if (i % 8 == 0 && qxEvalExpStrToNum("6*7") != 42.0)
                ++nFailures;
            qxClearContext();
        }
        return nFailures;
    });
}

TEST(ContextLifetimeConcurrency, ThreadsReadTheirCurrentContextWhileAnotherDestroysIt)
{
    ExpectReadsSoundWhileChurning("Current", [](int) {
        int nFailures = 0;
        for (int i = 0; i < kRounds; ++i) {
            QXHandle ullSelected = qxSetContext("Current", false);
            for (int nRead = 0; ullSelected != 0 && nRead < 4; ++nRead)
                if (!IsSelectedOrGone(ullSelected, "Current"))
                    ++nFailures;
        }
        return nFailures;
    });
}

TEST(ContextLifetimeConcurrency, ADestroyedContextIsNeverTheDefault)
{
    ExpectReadsSoundWhileChurning("Default", [](int nReader) {
        int nFailures = 0;
        for (int i = 0; i < kRounds; ++i) {
            if (nReader % 2 == 0) {
                qxSetDefaultContext("Default");
                continue;
            }
            // Attaches to the default: the public context or, once it has gone, "Kovra".
            qxClearContext();
            if (qxEvalExpStrToNum("6*7") != 42.0)
                ++nFailures;
            const char* pszName = qxGetCurrentContextName();
            if (std::strcmp(pszName, "Default") != 0 && std::strcmp(pszName, "Kovra") != 0 && pszName[0] != '\0')
                ++nFailures;
        }
        return nFailures;
    });
    // The churn ended with a destruction, so a thread that attaches now gets "Kovra".
    std::string strAttached;
    RunOnNewThread([&] {
        AttachThread();
        strAttached = qxGetCurrentContextName();
    });
    EXPECT_EQ(strAttached, "Kovra");
}

// Set by the callbacks below.
bool bDestroyed = true;

TEST(ContextLifetimeConcurrency, AContextIsNotDestroyedUnderTheCallbackRunningInIt)
{
    qxInitialize(nullptr);
    const struct {
        const char* pszCase;
        QXErrorCallback pfnCallback;
        bool (*pfnCreate)();
    } kCases[] = {
        {"public", [](long) { bDestroyed = qxDestroyPublicContext("Running"); },
         [] { return qxCreatePublicContext("Running") != 0; }},
        {"private", [](long) { bDestroyed = qxDestroyPrivateContext("Running"); },
         [] { return qxCreatePrivateContext("Running") != 0; }},
        {"every context, by a reset", [](long) { bDestroyed = qxReset(); },
         [] { return qxCreatePublicContext("Running") != 0; }},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.pszCase);
        ASSERT_TRUE(c.pfnCreate());
        ASSERT_NE(qxSetContext("Running", false), 0u);
        ASSERT_TRUE(qxSetErrorCallback(c.pfnCallback));
        bDestroyed = true;
        qxEvalExpStrToNum("(1+");
        EXPECT_FALSE(bDestroyed);
        EXPECT_STREQ(qxGetCurrentContextName(), "Running");
        EXPECT_EQ(qxEvalExpStrToNum("2*(3+4)"), 14.0) << "the context works on";
        qxClearErrorCallback();
        qxReset();
    }
}

TEST(ContextLifetimeConcurrency, AThreadCancelledWhileWaitingForTheLockLetsTheContextGo)
{
    qxInitialize(nullptr);
    ASSERT_NE(qxCreatePublicContext("Held"), 0u);
    ASSERT_NE(qxSetContext("Held", true), 0u);
    CancelWhileWaitingForLock([](void* pWaiting) -> void* {
        static_cast<std::atomic<bool>*>(pWaiting)->store(true);
        qxSetContext("Held", true);
        return nullptr;
    });
    CancelWhileWaitingForLock([](void* pWaiting) -> void* {
        qxSetContext("Held", false);
        static_cast<std::atomic<bool>*>(pWaiting)->store(true);
        qxLockContext();
        return nullptr;
    });
    // A waiter that kept its hold on the context would keep the destruction waiting;
    // the destroyer may outlive the test then.
    static std::atomic<bool> bDestroyed;
    bDestroyed = false;
    std::thread([&] { bDestroyed = qxDestroyPublicContext("Held"); }).detach();
    auto tEnd = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!bDestroyed && std::chrono::steady_clock::now() < tEnd)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(bDestroyed);
    EXPECT_EQ(qxGetCurrentContextHandle(), 0u);
    qxReset();
}

}  // namespace
