// Where the kernel offers no process barrier (membarrier), the library takes its
// other way: no context is given to a thread, every entry takes the owner word, no
// lookup by handle is kept, and lookup windows open by a read-modify-write, which a
// destroyer waits out all the same. Run with KOVRA_TEST_WITHOUT_MEMBARRIER=1 to take
// the barrier away; the tests of that way are skipped where it is to be had.

#include "api/ApiHarness.h"

#include "QXCallingThread.h"
#include "QXContextOwner.h"
#include "QXExpressionLookup.h"
#include "QXProcessBarrier.h"

#include <linux/membarrier.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// More entries in a row than a thread needs to be given a context where the
// barrier is to be had.
constexpr int kEntriesAlone = 2000;

constexpr const char* kWithBarrier =
    "the process barrier is to be had here; KOVRA_TEST_WITHOUT_MEMBARRIER=1 takes it away";

TEST(ProcessBarrierFallback, TheBarrierIsThereExactlyWhereTheKernelOffersIt)
{
    long lCommands = syscall(__NR_membarrier, MEMBARRIER_CMD_QUERY, 0, 0);
    bool bOffered = lCommands > 0 && (lCommands & MEMBARRIER_CMD_PRIVATE_EXPEDITED) != 0;
    EXPECT_EQ(HasProcessBarrier(), bOffered);
}

// Were the context given without the barrier, a thread coming later could not see
// the given thread's mark of being inside, and both would run in it.
TEST(ProcessBarrierFallback, AThreadEnteringAloneIsNeverGivenTheContext)
{
    if (HasProcessBarrier())
        GTEST_SKIP() << kWithBarrier;
    CQXContextOwner owner;
    int nNotByOwnerWord = 0;
    for (int i = 0; i < kEntriesAlone; ++i) {
        CQXContextOwner::EEntry eEntry = owner.Enter();
        if (eEntry != CQXContextOwner::eEnteredOwned)
            ++nNotByOwnerWord;
        owner.Leave(eEntry);
    }
    EXPECT_EQ(nNotByOwnerWord, 0);
    EXPECT_FALSE(owner.IsGivenToCallingThread());
    std::thread([&] {
        CQXContextOwner::EEntry eEntry = owner.TryEnter();
        EXPECT_EQ(eEntry, CQXContextOwner::eEnteredOwned) << "another thread enters at once";
        owner.Leave(eEntry);
    }).join();
}

// A kept lookup is read in a window opened by plain stores, which a destroyer sees
// only through the barrier: without it, calls by handle go through the handle list
// every time, and the context they run in is not given to the calling thread.
TEST(ProcessBarrierFallback, CallsByHandleKeepNoLookupAndAreGivenNoContext)
{
    if (HasProcessBarrier())
        GTEST_SKIP() << kWithBarrier;
    qxInitialize(nullptr);
    RunOnNewThread([] {
        ASSERT_NE(qxCreatePrivateContext("Alone"), 0u);
        ASSERT_NE(qxSetContext("Alone", false), 0u);
        ASSERT_NE(qxCreateNumVar('G', "x", 3.0), 0u);
        QXHandle ullParsed = qxParseExp("x * 2 + 1");
        int nWrong = 0;
        for (int i = 0; i < kEntriesAlone; ++i)
            nWrong += qxEvalExpHndlToNum(ullParsed) != 7.0;
        EXPECT_EQ(nWrong, 0);
        EXPECT_EQ(uFindKeptParsedExpression(ullParsed), nullptr);
        EXPECT_FALSE(CurrentContext()->GetOwner().IsGivenToCallingThread());
        EXPECT_TRUE(qxDestroyPrivateContext("Alone"));
        EXPECT_EQ(qxEvalExpHndlToNum(ullParsed), 0.0) << "the handle names nothing";
    });
    qxReset();
}

// The window a call by handle opens (by a read-modify-write where there is no
// barrier) holds its destroyer until it closes.
TEST(ProcessBarrierFallback, ADestroyerWaitsOutALookupWindowOpenedBeforeIt)
{
    std::atomic<bool> bOpen{false};
    std::atomic<bool> bClose{false};
    std::atomic<bool> bWaitedOut{false};
    std::thread looker([&] {
        unsigned long ulWindow = OpenRegisteredLookupWindow();
        bOpen = true;
        while (!bClose)
            std::this_thread::yield();
        CloseLookupWindow(ulWindow);
    });
    while (!bOpen)
        std::this_thread::yield();
    std::thread destroyer([&] {
        WaitOutLookupWindows();
        bWaitedOut = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(bWaitedOut) << "the destroyer went on while the window was open";
    bClose = true;
    looker.join();
    destroyer.join();
    EXPECT_TRUE(bWaitedOut);
}

}  // namespace
