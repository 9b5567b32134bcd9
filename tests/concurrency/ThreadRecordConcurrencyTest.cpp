// The thread records found without the thread-list mutex: threads that keep
// evaluating in their private contexts and in the primary one while other threads
// start, make a private context, evaluate, and end (their records going with them),
// and while a reset takes every record; each result exact.

#include "ThreadHarness.h"

#include "QXErrorID.h"
#include "kovra.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kSteadyThreads = 4;
constexpr int kShortLivedThreads = 200;
constexpr int kEvaluationsPerShortThread = 20;

// Evaluates text naming the calling thread's own variable, again and again (the
// compiled form kept) and new (another constant each time); the failures counted.
int EvaluateOwnTexts(double dOwn, int nEvaluations)
{
    int nFailures = 0;
    for (int i = 0; i < nEvaluations; ++i) {
        std::string strNew = "own * 2 + " + std::to_string(i);
        if (qxEvalExpStrToNum("own * 2") != dOwn * 2 || qxEvalExpStrToNum(strNew.c_str()) != dOwn * 2 + i)
            ++nFailures;
    }
    return nFailures;
}

// A thread that starts, works in a private context of its own and ends; with
// 'bDestroy' it destroys the context itself, else its record takes it when it ends.
int RunShortLivedThread(int nThread, bool bDestroy)
{
    if (qxCreatePrivateContext("brief") == 0 || qxSetContext("brief", false) == 0)
        return 1;
    double dOwn = 1000.0 + nThread;
    if (qxCreateNumVar('G', "own", dOwn) == 0)
        return 1;
    int nFailures = EvaluateOwnTexts(dOwn, kEvaluationsPerShortThread);
    if (bDestroy && !qxDestroyPrivateContext("brief"))
        ++nFailures;
    return nFailures;
}

TEST(ThreadRecordConcurrency, ThreadsStartAndEndWhileOthersEvaluate)
{
    qxInitialize(nullptr);
    std::atomic<bool> bSpawning{true};
    std::atomic<int> nFailures{0};
    std::vector<std::thread> steady;
    for (int nThread = 0; nThread < kSteadyThreads; ++nThread)
        steady.emplace_back([&, nThread] {
            // Half in a private context, half in the primary one by default (where
            // they take turns, each with a variable of its own name).
            bool bPrivate = nThread % 2 == 0;
            if (bPrivate && (qxCreatePrivateContext("steady") == 0 || qxSetContext("steady", false) == 0)) {
                ++nFailures;
                return;
            }
            double dOwn = 10.0 + nThread;
            std::string strName = bPrivate ? "own" : "own" + std::to_string(nThread);
            qxCreateNumVar('G', strName.c_str(), dOwn);
            std::string strText = strName + " * 2";
            while (bSpawning.load())
                if (qxEvalExpStrToNum(strText.c_str()) != dOwn * 2)
                    ++nFailures;
        });
    for (int nThread = 0; nThread < kShortLivedThreads; ++nThread) {
        std::thread brief([&, nThread] { nFailures += RunShortLivedThread(nThread, nThread % 2 == 0); });
        brief.join();
    }
    bSpawning = false;
    for (std::thread& thread : steady)
        thread.join();
    EXPECT_EQ(nFailures.load(), 0);
    qxReset();
}

// A reset takes every record while their threads evaluate in their private
// contexts (which go once their threads are done with them): each evaluation is exact, or finds no variable once the
// thread is in the primary context (where a failure returns whatever last result
// another thread left), and none uses a context that went. One reset per round:
// what a thread does after a reset (a new record, attached to the primary context)
// is its own to order against another reset.
TEST(ThreadRecordConcurrency, AResetWhileThreadsEvaluateLeavesThemSound)
{
    constexpr int kRounds = 10;
    constexpr int kEvaluations = 2000;
    for (int nRound = 0; nRound < kRounds; ++nRound) {
        SCOPED_TRACE(nRound);
        qxInitialize(nullptr);
        std::atomic<int> nWrong{0};
        RunThreads(kSteadyThreads + 1, [&](int nThread, auto& sync) {
            if (nThread == kSteadyThreads) {
                sync.arrive_and_wait();
                std::this_thread::sleep_for(std::chrono::microseconds(200 * (nRound % 5)));
                qxReset();
                return;
            }
            double dOwn = 100.0 + nThread;
            std::string strName = "mine" + std::to_string(nThread);
            std::string strText = strName + " + 1";
            if (qxCreatePrivateContext("reset") == 0 || qxSetContext("reset", false) == 0 ||
                qxCreateNumVar('G', strName.c_str(), dOwn) == 0)
                ++nWrong;
            sync.arrive_and_wait();
            for (int i = 0; i < kEvaluations; ++i) {
                double dResult = qxEvalExpStrToNum(strText.c_str());
                if (dResult != dOwn + 1 && qxGetLastErrorID() != kErrorNotDefined)
                    ++nWrong;
            }
        });
        EXPECT_EQ(nWrong.load(), 0);
        qxReset();
    }
}

// A reset leaves another thread's record and private contexts to that thread: they
// go with its next call (which makes it a new record) and, at the latest, its end.
TEST(ThreadRecordConcurrency, AnotherThreadsRecordTakenByAResetGoesWithItsNextCall)
{
    qxInitialize(nullptr);
    std::barrier step(2);
    long lAfterNextCall = 0;
    std::thread worker([&] {
        qxCreatePrivateContext("kept");
        qxSetContext("kept", false);
        qxCreateNumVar('G', "v", 1.0);
        step.arrive_and_wait();  // made
        step.arrive_and_wait();  // reset
        qxEvalExpStrToNum("2+2");
        lAfterNextCall = qxGetKovraObjectCount();
        step.arrive_and_wait();  // counted
    });
    step.arrive_and_wait();
    const long lWithPrivateContext = qxGetKovraObjectCount();
    EXPECT_TRUE(qxReset());
    qxSetContext("Kovra", false);  // this thread's own record, which the reset took, again
    EXPECT_EQ(qxGetKovraObjectCount(), lWithPrivateContext) << "the worker may be using its record";
    step.arrive_and_wait();
    step.arrive_and_wait();
    worker.join();
    EXPECT_LT(lAfterNextCall, lWithPrivateContext);
    EXPECT_EQ(qxGetKovraObjectCount(), lAfterNextCall - 1) << "the new record went with the thread";
    qxReset();
}

// Resets racing the calls that work on a thread's own record: making and selecting
// contexts, settings, the current context's name. A reset never frees a record
// that its thread is still using; each call either works or fails cleanly.
TEST(ThreadRecordConcurrency, ResetsRacingContextCallsOnOtherThreadsUseNoFreedRecord)
{
    constexpr int kWorkers = 4;
    constexpr int kCalls = 3000;
    qxInitialize(nullptr);
    std::atomic<bool> bWorking{true};
    std::atomic<int> nWrong{0};
    RunThreads(kWorkers + 1, [&](int nThread, auto& sync) {
        sync.arrive_and_wait();
        if (nThread == kWorkers) {
            while (bWorking.load())
                qxReset();
            return;
        }
        for (int i = 0; i < kCalls; ++i) {
            qxCreatePrivateContext("mine");
            qxSetContext("mine", false);
            qxCreatePublicContext("shared");
            qxSetAngleUnit('R');
            const char* pszName = qxGetCurrentContextName();
            if (!pszName)
                ++nWrong;
            double dResult = qxEvalExpStrToNum("2*(3+4)");
            if (dResult != 14.0 && qxGetLastErrorID() == 0)
                ++nWrong;
            qxSetContext("shared", false);
            qxDestroyPrivateContext("mine");
        }
        if (nThread == 0)
            bWorking = false;
    });
    bWorking = false;
    EXPECT_EQ(nWrong.load(), 0);
    qxReset();
}

}  // namespace
