// The context lock: a binary lock that waits, that any thread may release, and
// that keeps waiting when a signal interrupts the wait.

#include "QXExecutor.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Long enough for a waiter that wrongly got through to show it.
constexpr auto kSettleTime = 100ms;

std::atomic<int> g_nSignalsSeen{0};

void CountSignal(int)
{
    g_nSignalsSeen.fetch_add(1);
}

TEST(ContextLock, AcquireWaitsUntilTheLockIsReleased)
{
    CQXExecutor executor;
    executor.AcquireExecutor();
    std::atomic<bool> bAcquired{false};
    std::thread waiter([&] {
        executor.AcquireExecutor();
        bAcquired = true;
        executor.ReleaseExecutor();
    });
    std::this_thread::sleep_for(kSettleTime);
    EXPECT_FALSE(bAcquired.load());
    executor.ReleaseExecutor();
    waiter.join();
    EXPECT_TRUE(bAcquired.load());
}

TEST(ContextLock, AnotherThreadMayReleaseTheLock)
{
    CQXExecutor executor;
    executor.AcquireExecutor();
    std::thread([&] { executor.ReleaseExecutor(); }).join();
    // Would wait for ever if the release had not counted.
    executor.AcquireExecutor();
    executor.ReleaseExecutor();
}

TEST(ContextLock, ASignalDoesNotEndTheWait)
{
    struct sigaction tAction = {};
    tAction.sa_handler = CountSignal;
    sigemptyset(&tAction.sa_mask);
    tAction.sa_flags = 0;  // no SA_RESTART: the wait is interrupted with EINTR
    struct sigaction tPrevious = {};
    ASSERT_EQ(sigaction(SIGUSR1, &tAction, &tPrevious), 0);

    CQXExecutor executor;
    executor.AcquireExecutor();
    std::atomic<bool> bWaiting{false};
    std::atomic<bool> bAcquired{false};
    std::thread waiter([&] {
        bWaiting = true;
        executor.AcquireExecutor();
        bAcquired = true;
    });
    while (!bWaiting.load())
        std::this_thread::yield();
    for (int i = 0; i < 3; ++i) {
        std::this_thread::sleep_for(kSettleTime);
        pthread_kill(waiter.native_handle(), SIGUSR1);
    }
    std::this_thread::sleep_for(kSettleTime);
    EXPECT_GE(g_nSignalsSeen.load(), 1);
    EXPECT_FALSE(bAcquired.load()) << "the wait ended without the lock";
    executor.ReleaseExecutor();
    waiter.join();
    EXPECT_TRUE(bAcquired.load());
    sigaction(SIGUSR1, &tPrevious, nullptr);
}

TEST(ContextLock, AcquireAndReleaseReturnAtOnceAfterCleanUp)
{
    CQXExecutor executor;
    executor.CleanUp();
    executor.AcquireExecutor();
    executor.AcquireExecutor();
    executor.ReleaseExecutor();
    executor.ReleaseExecutor();
    EXPECT_FALSE(executor.Initialize());
}

}  // namespace
