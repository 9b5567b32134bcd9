// A call by handle from one of a thread's exit hooks races the destruction of the
// context: from a host thread_local's destructor, which runs while the library's
// state of the thread is whole, and from a host thread key's destructor that runs
// after the library's hook, once that state is gone. The call either finds the
// expression and holds its context in a lookup window the destroyer waits out, or
// finds nothing; the context is never freed under it.

#include "QXCallingThread.h"
#include "QXExpressionLookup.h"
#include "kovra.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <thread>

namespace {

std::atomic<QXHandle> ullRacingExpression{0};
// Calls that would read a kept lookup in a window no destroyer sees, and calls
// that gave neither the result nor the neutral value.
std::atomic<long> lUnseenWindows{0};
std::atomic<long> lWrongResults{0};

void CallByHandleAtThreadEnd()
{
    QXHandle ullHandle = ullRacingExpression.load();
    if (uFindKeptParsedExpression(ullHandle) && !tCallingThread.bRegistered)
        lUnseenWindows.fetch_add(1);
    double dResult = qxEvalExpHndlToNum(ullHandle);
    if (dResult != 14.0 && dResult != 0.0)
        lWrongResults.fetch_add(1);
}

struct SCallsAtThreadEnd {
    ~SCallsAtThreadEnd() { CallByHandleAtThreadEnd(); }
};

// Made after the library's own key, so that it runs after the library's hook.
pthread_key_t tHostKey;

void CallAfterTheLibrary(void*)
{
    CallByHandleAtThreadEnd();
}

// Arms the hook at the thread's start, before its first call: the host's hook is
// made before anything of the library's.
struct SExitHook {
    const char* pszHook;
    void (*pfnArm)();
};

const SExitHook kExitHooks[] = {
    {"a thread_local's destructor",
     [] {
         thread_local SCallsAtThreadEnd tCalls;
         (void)tCalls;
     }},
    {"a thread key's destructor after the library's", [] { pthread_setspecific(tHostKey, &tHostKey); }},
};

TEST(ExitHookCallConcurrency, ACallByHandleFromAnExitHookRacesTheDestructionOfItsContext)
{
    qxInitialize(nullptr);
    ASSERT_EQ(pthread_key_create(&tHostKey, CallAfterTheLibrary), 0);
    constexpr int kRounds = 100;
    // More evaluations in a row than it takes to be given the context, so that the
    // thread's calls take the fast way, through a kept lookup.
    constexpr int kEvaluationsBeforeTheEnd = 1100;
    for (const SExitHook& hook : kExitHooks) {
        SCOPED_TRACE(hook.pszHook);
        for (int nRound = 0; nRound < kRounds && !HasFailure(); ++nRound) {
            ASSERT_NE(qxCreatePublicContext("Racing"), 0u);
            ASSERT_NE(qxSetContext("Racing", false), 0u);
            QXHandle ullExpression = qxParseExp("2*(3+4)");
            ASSERT_NE(ullExpression, 0u);
            qxClearContext();
            ullRacingExpression = ullExpression;
            std::atomic<bool> bEnding{false};
            std::thread worker([&] {
                hook.pfnArm();
                for (int i = 0; i < kEvaluationsBeforeTheEnd; ++i)
                    qxEvalExpHndlToNum(ullExpression);
                bEnding = true;
            });
            while (!bEnding)
                std::this_thread::yield();
            EXPECT_TRUE(qxDestroyPublicContext("Racing"));
            worker.join();
        }
    }
    EXPECT_EQ(lUnseenWindows.load(), 0);
    EXPECT_EQ(lWrongResults.load(), 0);
    pthread_key_delete(tHostKey);
    qxReset();
}

}  // namespace
