// CQXContextOwner: waiting for a context another thread is inside.

#include "QXContextOwner.h"

void CQXContextOwner::WaitAndEnter(const void* pSelf)
{
    m_nWaiters.fetch_add(1, std::memory_order_seq_cst);
    {
        // The owner word is tested under the mutex that a leaving owner takes before
        // it wakes a waiter, so no wake-up falls between the test and the wait.
        std::unique_lock<std::mutex> tLock(m_tWaitMutex);
        for (;;) {
            const void* pFree = nullptr;
            if (m_pOwner.compare_exchange_strong(pFree, pSelf, std::memory_order_acquire))
                break;
            m_tWaitCondition.wait_for(tLock, kWaitSlice);
        }
    }
    m_nWaiters.fetch_sub(1, std::memory_order_relaxed);
    ++tCallingThread.lContextsEntered;
}

void CQXContextOwner::WakeWaiter()
{
    { std::lock_guard<std::mutex> tLock(m_tWaitMutex); }
    m_tWaitCondition.notify_one();
}
