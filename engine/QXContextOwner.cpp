// CQXContextOwner: the owner word, waiting for a context another thread is inside,
// and giving a context to the thread that keeps entering it alone.

#include "QXContextOwner.h"

#include "QXBackoff.h"
#include "QXProcessBarrier.h"

#include <new>

namespace {

std::atomic<unsigned long long> ullLastThreadNumber{kUnnumberedThread};

unsigned long long NumberCallingThread()
{
    if (tCallingThread.ullThreadNumber == kUnnumberedThread)
        tCallingThread.ullThreadNumber = ullLastThreadNumber.fetch_add(1, std::memory_order_relaxed) + 1;
    return tCallingThread.ullThreadNumber;
}

}  // namespace

CQXContextOwner::EEntry CQXContextOwner::WaitToEnter()
{
    const unsigned long long ullSelf = NumberCallingThread();
    WaitAndEnter(ullSelf);
    unsigned long long ullGivenTo = m_ullGivenTo.load(std::memory_order_relaxed);
    if (ullGivenTo != kNobody)
        TakeBackGift(ullGivenTo);
    CountEntry(ullSelf);
    return eEnteredOwned;
}

CQXContextOwner::EEntry CQXContextOwner::TryEnterByOwnerWord()
{
    const unsigned long long ullSelf = NumberCallingThread();
    if (m_ullOwner.load(std::memory_order_relaxed) == ullSelf)
        return eEnteredAgain;
    unsigned long long ullFree = kNobody;
    if (!m_ullOwner.compare_exchange_strong(ullFree, ullSelf, std::memory_order_acquire))
        return eNotEntered;
    // Only a holder of the owner word gives the context, so this is the last word.
    if (m_ullGivenTo.load(std::memory_order_relaxed) != kNobody) {
        ReleaseOwnerWord();
        return eNotEntered;
    }
    CountEntry(ullSelf);
    return eEnteredOwned;
}

void CQXContextOwner::CountEntry(unsigned long long ullSelf)
{
    m_lEntriesInARow = m_ullLastOwner == ullSelf ? m_lEntriesInARow + 1 : 1;
    m_ullLastOwner = ullSelf;
}

void CQXContextOwner::LeaveOwnerWord()
{
    if (m_lEntriesInARow >= kEntriesBeforeGift && (m_ullGiftee == kNobody || m_ullGiftee == m_ullLastOwner) &&
        HasProcessBarrier()) {
        m_ullGiftee = m_ullLastOwner;
        m_ullGivenTo.store(m_ullGiftee, std::memory_order_relaxed);
        m_lEntriesInARow = 0;
    }
    ReleaseOwnerWord();
}

void CQXContextOwner::ReleaseOwnerWord()
{
    m_ullOwner.store(kNobody, std::memory_order_release);
    if (m_nWaiters.load(std::memory_order_relaxed) != 0)
        WakeWaiter();
}

void CQXContextOwner::TakeBackGift(unsigned long long ullGivenTo)
{
    m_ullGivenTo.store(kNobody, std::memory_order_relaxed);
    // From here on the given thread sees that the context is no longer its own, or
    // its mark of being inside is visible here.
    RunProcessBarrier();
    for (CQXBackoff tBackoff; m_ullInsideGiven.load(std::memory_order_acquire) == ullGivenTo;)
        tBackoff.Pause();
}

void CQXContextOwner::WaitAndEnter(unsigned long long ullSelf)
{
    m_nWaiters.fetch_add(1, std::memory_order_seq_cst);
    {
        // The owner word is tested under the mutex that a leaving owner takes before
        // it wakes a waiter, so no wake-up falls between the test and the wait.
        std::unique_lock<std::mutex> tLock(m_tWaitMutex);
        for (;;) {
            unsigned long long ullFree = kNobody;
            if (m_ullOwner.compare_exchange_strong(ullFree, ullSelf, std::memory_order_acquire))
                break;
            m_tWaitCondition.wait_for(tLock, kWaitSlice);
        }
    }
    m_nWaiters.fetch_sub(1, std::memory_order_relaxed);
}

void CQXContextOwner::WakeWaiter()
{
    { std::lock_guard<std::mutex> tLock(m_tWaitMutex); }
    m_tWaitCondition.notify_one();
}

void CQXContextOwner::ForgetOtherThreads()
{
    const unsigned long long ullSelf = tCallingThread.ullThreadNumber;
    auto fnForget = [&](std::atomic<unsigned long long>& ullThread) {
        if (ullThread.load(std::memory_order_relaxed) != ullSelf)
            ullThread.store(kNobody, std::memory_order_relaxed);
    };
    fnForget(m_ullOwner);
    fnForget(m_ullGivenTo);
    fnForget(m_ullInsideGiven);
    if (m_ullGiftee != ullSelf && m_ullGiftee != kNoMoreGifts)
        m_ullGiftee = kNobody;
    m_ullLastOwner = kNobody;
    m_lEntriesInARow = 0;
    // Their waits are gone with them, and the mutex may have been taken by one.
    m_nWaiters.store(0, std::memory_order_relaxed);
    new (&m_tWaitMutex) std::mutex;
    new (&m_tWaitCondition) std::condition_variable;
}
