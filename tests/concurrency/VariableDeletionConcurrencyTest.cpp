// Variables that one thread creates and deletes over and over while other threads
// read them by handle: a read finds the variable whole or finds nothing, and the
// deletion waits for the reads in flight instead of being refused.

#include "ThreadHarness.h"
#include "api/ApiHarness.h"

#include "QXDatum.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr int kReaders = 4;
constexpr int kCycles = 20000;
constexpr double kNumber = 1234.5;
constexpr const char kText[] = "the whole text";

// The handles of the variables of one cycle, published by the creating thread.
struct SPublished {
    std::atomic<QXHandle> ullNumber{0};
    std::atomic<QXHandle> ullText{0};
    std::atomic<QXHandle> ullLinked{0};
};

// Makes and deletes the variables kCycles times in a private context; the count of
// calls that failed.
int CreateAndDelete(SPublished& published, char* pszLinkedBuffer, long lLength)
{
    int nFailures = qxCreatePrivateContext("Owner") == 0 || qxSetContext("Owner", false) == 0 ? 1 : 0;
    for (int i = 0; nFailures == 0 && i < kCycles; ++i) {
        published.ullNumber = qxCreateNumVar('G', "number", kNumber);
        published.ullText = qxCreateStrVar('G', "text", sizeof kText, kText);
        if (!qxLinkStrVar('G', "linked", pszLinkedBuffer, lLength))
            ++nFailures;
        published.ullLinked = qxGetVarHandle('G', "linked");
        // Never refused: a read in flight is waited for.
        for (const char* pszName : {"number", "text", "linked"})
            if (qxDeleteVar('G', pszName) != 0)
                ++nFailures;
    }
    return nFailures;
}

// Reads the published variables until 'bStop'; the count of reads that saw anything
// but the whole variable or nothing.
int ReadByHandle(const SPublished& published, const char* pszLinkedBuffer, const std::atomic<bool>& bStop)
{
    int nFailures = 0;
    while (!bStop.load()) {
        double dNumber = qxGetNumVarValueByHandle(published.ullNumber);
        if (dNumber != kNumber && dNumber != 0.0)
            ++nFailures;
        QXHandle ullText = published.ullText;
        char cType = qxGetVarTypeByHandle(ullText);
        if (cType != 'S' && cType != 'X')
            ++nFailures;
        // Only the presence: the text is the variable's storage, which goes with it.
        qxGetStrVarValueByHandle(ullText);
        // A linked string's storage is the host's buffer, which stays.
        const char* pszLinked = qxGetStrVarValueByHandle(published.ullLinked);
        if (pszLinked && (pszLinked != pszLinkedBuffer || std::strcmp(pszLinked, kText) != 0))
            ++nFailures;
    }
    return nFailures;
}

TEST(VariableDeletionConcurrency, ReadsByHandleRacingDeletionFindTheVariableWholeOrNothing)
{
    qxInitialize(nullptr);
    AttachThread();
    SPublished published;
    char szLinked[sizeof kText];
    std::memcpy(szLinked, kText, sizeof kText);
    std::atomic<bool> bStop{false};
    std::vector<int> failures(kReaders + 1, 0);
    RunThreads(kReaders + 1, [&](int nThread, auto& sync) {
        sync.arrive_and_wait();
        if (nThread == kReaders) {
            failures[nThread] = CreateAndDelete(published, szLinked, sizeof szLinked);
            bStop = true;
        } else {
            failures[nThread] = ReadByHandle(published, szLinked, bStop);
        }
    });
    for (int nThread = 0; nThread <= kReaders; ++nThread)
        EXPECT_EQ(failures[nThread], 0) << "thread " << nThread;
    qxReset();
}

TEST(VariableDeletionConcurrency, DeletionWaitsForAUseThroughTheHandle)
{
    auto* pDatum = new CQXDatum();
    unsigned long long ullHandle = pDatum->GetObjectHandle();
    std::atomic<bool> bInUse{false};
    std::atomic<bool> bUseEnded{false};
    std::thread user([&] {
        CQXHandleUse tUse(ullHandle);
        EXPECT_EQ(tUse.Get(), pDatum);
        bInUse = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        bUseEnded = true;
    });
    while (!bInUse)
        std::this_thread::yield();
    delete pDatum;
    EXPECT_TRUE(bUseEnded) << "the object went while a call used it";
    user.join();
    EXPECT_EQ(CQXHandleUse(ullHandle).Get(), nullptr);
}

}  // namespace
