// CQXContextOwner: the owner word of a context, which lets one thread at a time run
// in it. The thread inside may enter again (a host callback that evaluates in its own
// context); any other thread waits until it has left. Uncontended, entering is one
// compare-and-swap and leaving one store.
#pragma once

#include "QXCallingThread.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

class CQXContextOwner {
public:
    CQXContextOwner() = default;
    CQXContextOwner(const CQXContextOwner&) = delete;
    CQXContextOwner& operator=(const CQXContextOwner&) = delete;

    void Enter()
    {
        const void* pSelf = &tCallingThread;
        const void* pSeen = nullptr;
        if (m_pOwner.compare_exchange_strong(pSeen, pSelf, std::memory_order_acquire))
            ++tCallingThread.lContextsEntered;
        else if (pSeen != pSelf)
            WaitAndEnter(pSelf);
        ++m_lDepth;
    }
    void Leave()
    {
        if (--m_lDepth != 0)
            return;
        --tCallingThread.lContextsEntered;
        m_pOwner.store(nullptr, std::memory_order_release);
        if (m_nWaiters.load(std::memory_order_relaxed) != 0)
            WakeWaiter();
    }
    bool IsHeldByCallingThread() const { return m_pOwner.load(std::memory_order_relaxed) == &tCallingThread; }

private:
    // Leave tests the waiter count without a fence after its store (a second locked
    // instruction on the uncontended path), so a waiter that comes just as the owner
    // leaves can miss its wake-up; it looks again after this long.
    static constexpr std::chrono::milliseconds kWaitSlice{1};

    void WaitAndEnter(const void* pSelf);
    void WakeWaiter();

    std::atomic<const void*> m_pOwner{nullptr};  // the inside thread's place, null when free
    long m_lDepth = 0;                           // only the thread inside touches it
    std::atomic<int> m_nWaiters{0};
    std::mutex m_tWaitMutex;
    std::condition_variable m_tWaitCondition;
};

// Inside a context for its scope.
class CQXContextEntry {
public:
    explicit CQXContextEntry(CQXContextOwner& owner)
        : m_owner(owner)
    {
        m_owner.Enter();
    }
    ~CQXContextEntry() { m_owner.Leave(); }
    CQXContextEntry(const CQXContextEntry&) = delete;
    CQXContextEntry& operator=(const CQXContextEntry&) = delete;

private:
    CQXContextOwner& m_owner;
};
