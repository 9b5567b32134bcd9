// A context's owner word under contention: one thread at a time is inside, the
// thread inside enters again without waiting, every waiter gets its turn, and a
// thread given the context by entering it alone gives it back to the others.

#include "ThreadHarness.h"

#include "QXContextOwner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

constexpr int kThreads = 8;
constexpr int kRounds = 20000;
// More entries in a row than any thread needs to be given the context.
constexpr int kEntriesAlone = 5000;

// Enters 'owner' 'nRounds' times, each time adding one to 'lCount' (no atomic: only
// the thread inside touches it) through a nested entry; a round that finds the owner
// word not its own counts in 'nFailures'.
void CountInside(CQXContextOwner& owner, long& lCount, int nRounds, int& nFailures)
{
    for (int i = 0; i < nRounds; ++i) {
        CQXContextEntry tEntry(owner);
        if (!owner.IsHeldByCallingThread())
            ++nFailures;
        long lSeen = lCount;
        {
            CQXContextEntry tAgain(owner);
            lCount = lSeen + 1;
        }
        // Leaving the inner entry does not let go.
        if (!owner.IsHeldByCallingThread())
            ++nFailures;
    }
    if (owner.IsHeldByCallingThread())
        ++nFailures;
}

TEST(ContextOwnerConcurrency, OneThreadAtATimeIsInsideAndItEntersAgain)
{
    CQXContextOwner owner;
    long lCount = 0;
    std::vector<int> failures(kThreads, 0);
    RunThreads(kThreads, [&](int nThread, auto& sync) {
        sync.arrive_and_wait();
        CountInside(owner, lCount, kRounds, failures[nThread]);
    });
    EXPECT_EQ(lCount, static_cast<long>(kThreads) * kRounds);
    for (int nThread = 0; nThread < kThreads; ++nThread)
        EXPECT_EQ(failures[nThread], 0) << "thread " << nThread;
}

// Thread 0 enters alone long enough to be given the context, then the others come
// while it goes on: each of them takes it back in turn, and thread 0 earns it again.
TEST(ContextOwnerConcurrency, AThreadGivenTheContextGivesItBackToOthers)
{
    CQXContextOwner owner;
    long lCount = 0;
    std::vector<int> failures(kThreads, 0);
    RunThreads(kThreads, [&](int nThread, auto& sync) {
        if (nThread == 0)
            CountInside(owner, lCount, kEntriesAlone, failures[nThread]);
        sync.arrive_and_wait();
        for (int nBurst = 0; nBurst < 4; ++nBurst)
            CountInside(owner, lCount, nThread == 0 ? kEntriesAlone : kRounds / 40, failures[nThread]);
    });
    EXPECT_EQ(lCount, static_cast<long>(kEntriesAlone) * 5 + static_cast<long>(kThreads - 1) * 4 * (kRounds / 40));
    for (int nThread = 0; nThread < kThreads; ++nThread)
        EXPECT_EQ(failures[nThread], 0) << "thread " << nThread;
}

// Two threads, each in long runs of entries alone by turns, so that each would earn
// the context in its runs: one at a time is inside all the same.
TEST(ContextOwnerConcurrency, ThreadsEnteringInLongRunsByTurnsAreInsideOneAtATime)
{
    constexpr int kTurns = 20;
    CQXContextOwner owner;
    long lCount = 0;
    std::atomic<int> nTurn{0};
    std::vector<int> failures(2, 0);
    RunThreads(2, [&](int nThread, auto& sync) {
        sync.arrive_and_wait();
        for (int nMine = nThread; nMine < kTurns; nMine += 2) {
            while (nTurn.load() < nMine)
                std::this_thread::yield();
            // The other thread may still be in its run: the runs overlap at their ends.
            nTurn.store(nMine + 1);
            CountInside(owner, lCount, kEntriesAlone, failures[nThread]);
        }
    });
    EXPECT_EQ(lCount, static_cast<long>(kTurns) * kEntriesAlone);
    EXPECT_EQ(failures[0] + failures[1], 0);
}

}  // namespace
