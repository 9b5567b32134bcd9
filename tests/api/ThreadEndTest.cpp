// A thread's end gives back all the thread kept of the library, whatever it did and
// in whichever order the exit hooks of the thread run: the library's own, a host
// thread_local's destructor (which runs before every thread key's), or a host
// thread key's destructor that runs after the library's and calls it again.

#include "AddressSanitizer.h"
#include "ApiHarness.h"
#include "ResidentMemory.h"

#include <pthread.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using ThreadEnd = ApiTest;

double EvaluateOnePlusOne()
{
    return qxEvalExpStrToNum("1+1");
}

// Evaluates when the thread's C++ thread-local objects are destroyed.
struct SEvaluatesAtThreadEnd {
    ~SEvaluatesAtThreadEnd() { EvaluateOnePlusOne(); }
};

// A host thread key whose destructor evaluates; made after the library's own key,
// so that the C library runs it after the library's hook. Counts the destructor
// runs that found the library's state of the thread gone, as it should be then.
pthread_key_t tHostKey;
std::atomic<long> lRunsAfterTheLibrary{0};

void EvaluateAfterTheLibrary(void*)
{
    if (!FindOwnThreadInfo())
        lRunsAfterTheLibrary.fetch_add(1, std::memory_order_relaxed);
    EvaluateOnePlusOne();
}

// Some 250 bytes a thread when each leaves its record behind: the rows of threads
// that call from exit hooks show that too, well past the bound below.
constexpr int kHookThreads = 5000;
constexpr int kWarmUpThreads = 1000;

struct SThreadWork {
    const char* pszWork;
    void (*pfnWork)();
    int nThreads;
};

const SThreadWork kShortLivedThreads[] = {
    {"reads a setting", [] { qxGetOutputBase(); }, 20000},
    {"evaluates 1+1 in the default context", [] { EvaluateOnePlusOne(); }, 20000},
    {"evaluates in a thread_local's destructor",
     [] {
         thread_local SEvaluatesAtThreadEnd tEvaluates;
         (void)tEvaluates;
     },
     kHookThreads},
    {"evaluates, and again in a key's destructor after the library's",
     [] {
         EvaluateOnePlusOne();
         pthread_setspecific(tHostKey, &tHostKey);
     },
     kHookThreads},
};

// A few at a time, each batch ended before the next starts.
void RunShortLivedThreads(const SThreadWork& work, int nThreads)
{
    constexpr int kBatch = 8;
    for (int nStarted = 0; nStarted < nThreads; nStarted += kBatch) {
        std::vector<std::thread> batch;
        for (int i = 0; i < kBatch; ++i)
            batch.emplace_back(work.pfnWork);
        for (std::thread& thread : batch)
            thread.join();
    }
}

TEST_F(ThreadEnd, ShortLivedThreadsLeaveNothingBehind)
{
#if defined(KOVRA_ASAN)
    GTEST_SKIP() << "under AddressSanitizer no block is kept for a thread, so none can be left behind";
#endif
    ASSERT_EQ(pthread_key_create(&tHostKey, EvaluateAfterTheLibrary), 0);
    for (const SThreadWork& work : kShortLivedThreads) {
        SCOPED_TRACE(work.pszWork);
        RunShortLivedThreads(work, kWarmUpThreads);
        long lObjects = qxGetKovraObjectCount();
        long lResident = ResidentBytes();
        RunShortLivedThreads(work, work.nThreads);
        EXPECT_EQ(qxGetKovraObjectCount(), lObjects);
        EXPECT_LT(ResidentBytes() - lResident, 512L << 10);
    }
    EXPECT_EQ(lRunsAfterTheLibrary.load(), kWarmUpThreads + kHookThreads) << "the host's key ran after the library's";
    pthread_key_delete(tHostKey);
}

}  // namespace
