// Thread stripes: threads alive at the same time hold different stripes, however
// many threads came and went before, until more threads live than there are stripes.

#include "QXThreadStripe.h"
#include "ThreadHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <barrier>
#include <set>
#include <thread>
#include <vector>

namespace {

int StripeOfNewThread()
{
    int nStripe = -1;
    std::thread([&] { nStripe = ThreadStripe(); }).join();
    return nStripe;
}

// Dealt in turn, the stripes of threads that come and go would come round to the
// stripe a long-lived thread holds.
TEST(ThreadStripes, ThreadsThatComeAndGoNeverTakeTheStripeOfALivingThread)
{
    const int nMain = ThreadStripe();
    std::barrier sync(2);
    int nKept = -1;
    std::thread kept([&] {
        nKept = ThreadStripe();
        sync.arrive_and_wait();
        sync.arrive_and_wait();
    });
    sync.arrive_and_wait();
    EXPECT_NE(nKept, nMain);
    for (int i = 0; i < 3 * kThreadStripeCount && !HasFailure(); ++i) {
        SCOPED_TRACE(i);
        int nStripe = StripeOfNewThread();
        EXPECT_GE(nStripe, 0);
        EXPECT_LT(nStripe, kThreadStripeCount);
        EXPECT_NE(nStripe, nMain);
        EXPECT_NE(nStripe, nKept);
    }
    sync.arrive_and_wait();
    kept.join();
    EXPECT_EQ(ThreadStripe(), nMain) << "a thread keeps its stripe for its life";
}

TEST(ThreadStripes, AsManyLivingThreadsAsStripesHoldEveryStripe)
{
    const int nThreads = kThreadStripeCount - 1;  // with this one
    std::vector<int> vStripes(nThreads, -1);
    vStripes.push_back(ThreadStripe());
    RunThreads(nThreads, [&](int nThread, auto& sync) {
        vStripes[nThread] = ThreadStripe();
        sync.arrive_and_wait();  // all alive at once
    });
    std::set<int> sDistinct(vStripes.begin(), vStripes.end());
    EXPECT_EQ(sDistinct.size(), vStripes.size());
    EXPECT_TRUE(std::all_of(vStripes.begin(), vStripes.end(), [](int n) { return n >= 0 && n < kThreadStripeCount; }));
}

// Past the count, threads share stripes: every thread still gets one.
TEST(ThreadStripes, MoreLivingThreadsThanStripesShareThem)
{
    const int nThreads = kThreadStripeCount + 8;
    std::vector<int> vStripes(nThreads, -1);
    RunThreads(nThreads, [&](int nThread, auto& sync) {
        vStripes[nThread] = ThreadStripe();
        sync.arrive_and_wait();
    });
    EXPECT_TRUE(std::all_of(vStripes.begin(), vStripes.end(), [](int n) { return n >= 0 && n < kThreadStripeCount; }));
    EXPECT_EQ(StripeOfNewThread(), StripeOfNewThread()) << "the stripes of ended threads are free again";
}

}  // namespace
