// A context's owner word under contention: one thread at a time is inside, the
// thread inside enters again without waiting, and every waiter gets its turn.

#include "ThreadHarness.h"

#include "QXContextOwner.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int kThreads = 8;
constexpr int kRounds = 20000;

TEST(ContextOwnerConcurrency, OneThreadAtATimeIsInsideAndItEntersAgain)
{
    CQXContextOwner owner;
    long lCount = 0;  // no atomic: only the thread inside touches it
    std::vector<int> failures(kThreads, 0);
    RunThreads(kThreads, [&](int nThread, auto& sync) {
        sync.arrive_and_wait();
        for (int i = 0; i < kRounds; ++i) {
            CQXContextEntry tEntry(owner);
            if (!owner.IsHeldByCallingThread() || !IsCallingThreadInsideAContext())
                ++failures[nThread];
            long lSeen = lCount;
            {
                CQXContextEntry tAgain(owner);
                lCount = lSeen + 1;
            }
            // Leaving the inner entry does not let go.
            if (!owner.IsHeldByCallingThread())
                ++failures[nThread];
        }
        if (owner.IsHeldByCallingThread() || IsCallingThreadInsideAContext())
            ++failures[nThread];
    });
    EXPECT_EQ(lCount, static_cast<long>(kThreads) * kRounds);
    for (int nThread = 0; nThread < kThreads; ++nThread)
        EXPECT_EQ(failures[nThread], 0) << "thread " << nThread;
}

}  // namespace
