// CQXContextOwner: the owner word of a context, which lets one thread at a time run
// in it. The thread inside may enter again (a host callback that evaluates in its own
// context); any other thread waits until it has left.
//
// The first thread that keeps entering a context alone is given the context: it
// then enters with plain stores and loads, no locked instruction. Another thread that
// comes takes the gift back first, paying with one process-wide memory barrier
// (membarrier), which makes the given thread's stores visible to it before it looks
// whether that thread is inside. Only that one thread is ever given the context
// again: its mark of being inside has one writer, so no thread that was given the
// context before can overwrite another's. Where the barrier is not to be had, every
// entry takes the owner word by compare-and-swap. A context on its way to deletion
// is closed by its destroyer from inside: it is given to no other thread any more (a
// destroyer that was the giftee and entered by the gift still has it), and a thread
// that takes the owner word after the destroyer finds it closed.
#pragma once

#include "QXCallingThread.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

class CQXContextOwner {
public:
    // How an entry found the context; what leaving it gives back.
    enum EEntry : char {
        eNotEntered,    // TryEnter only: the context cannot be had without waiting
        eEnteredAgain,  // the thread was inside already: nothing
        eEnteredGiven,  // the context was given to the thread: its inside mark
        eEnteredOwned,  // the owner word
    };

    CQXContextOwner() = default;
    CQXContextOwner(const CQXContextOwner&) = delete;
    CQXContextOwner& operator=(const CQXContextOwner&) = delete;

    EEntry Enter()
    {
        EEntry eEntry = TryEnter();
        return eEntry != eNotEntered ? eEntry : WaitToEnter();
    }
    // Enter's ways that do not wait; eNotEntered, with nothing changed, when another
    // thread is inside, or the context is given to another thread (taking the gift
    // back waits for it to leave).
    EEntry TryEnter()
    {
        const unsigned long long ullSelf = tCallingThread.ullThreadNumber;
        if (m_ullInsideGiven.load(std::memory_order_relaxed) == ullSelf)
            return eEnteredAgain;
        if (m_ullGivenTo.load(std::memory_order_relaxed) == ullSelf && MarkInsideGiven(ullSelf))
            return eEnteredGiven;
        return TryEnterByOwnerWord();
    }
    void Leave(EEntry eEntry)
    {
        if (eEntry == eEnteredGiven)
            LeaveGiven();
        else if (eEntry == eEnteredOwned)
            LeaveOwnerWord();
    }
    // Enter's way for a thread the context is given to and that is not inside it
    // yet; false, with nothing done, for any other. LeaveGiven leaves. 'tThread' is
    // the calling thread's record.
    bool EnterGiven(const SQXCallingThread& tThread = tCallingThread)
    {
        const unsigned long long ullSelf = tThread.ullThreadNumber;
        return m_ullGivenTo.load(std::memory_order_relaxed) == ullSelf &&
               m_ullInsideGiven.load(std::memory_order_relaxed) != ullSelf && MarkInsideGiven(ullSelf);
    }
    void LeaveGiven() { m_ullInsideGiven.store(kNobody, std::memory_order_release); }
    bool IsGivenToCallingThread() const
    {
        return m_ullGivenTo.load(std::memory_order_relaxed) == tCallingThread.ullThreadNumber;
    }
    // For the thread inside: one holding the owner word, which took any gift back on
    // entering, or the giftee inside by the gift, to which the context stays given.
    // No other thread is given it from then on.
    void Close()
    {
        m_ullGiftee = kNoMoreGifts;
        m_bClosed = true;
    }
    // Whether the entry 'eEntry' found the context closed: only one that took the
    // owner word after the closer did can; a thread inside already goes on.
    bool IsClosedTo(EEntry eEntry) const { return eEntry == eEnteredOwned && m_bClosed; }
    // In the child of a fork, where only the calling thread lives: forgets every
    // other thread that held, was given or waited for the context.
    void ForgetOtherThreads();
    bool IsHeldByCallingThread() const
    {
        const unsigned long long ullSelf = tCallingThread.ullThreadNumber;
        return m_ullOwner.load(std::memory_order_relaxed) == ullSelf ||
               m_ullInsideGiven.load(std::memory_order_relaxed) == ullSelf;
    }

private:
    // What the words below hold while no thread is there: no thread, numbered or
    // not yet (kUnnumberedThread), has this number.
    static constexpr unsigned long long kNobody = ~0ULL;
    // The giftee of a context given to no thread any more: every thread that enters
    // by the owner word has a number, so none is this one.
    static constexpr unsigned long long kNoMoreGifts = kUnnumberedThread;
    // Entries by one thread, with no other thread's between them, after which the
    // context is given to it. Taking a gift back costs a barrier on every processor,
    // so threads that take turns never get one.
    static constexpr long kEntriesBeforeGift = 1024;
    // Leave tests the waiter count without a fence after its store (a second locked
    // instruction on the uncontended path), so a waiter that comes just as the owner
    // leaves can miss its wake-up; it looks again after this long.
    static constexpr std::chrono::milliseconds kWaitSlice{1};

    // The given thread 'ullSelf' marks itself inside; false, unmarked, when the gift
    // was taken back meanwhile.
    bool MarkInsideGiven(unsigned long long ullSelf)
    {
        m_ullInsideGiven.store(ullSelf, std::memory_order_relaxed);
        // Only the compiler is kept from moving the load above the store: a thread
        // taking the gift back runs the barrier that orders them for the processor.
        std::atomic_signal_fence(std::memory_order_seq_cst);
        if (m_ullGivenTo.load(std::memory_order_acquire) == ullSelf)
            return true;
        m_ullInsideGiven.store(kNobody, std::memory_order_release);
        return false;
    }
    EEntry TryEnterByOwnerWord();
    // Enter's way once TryEnter found the context taken or given to another thread.
    EEntry WaitToEnter();
    // With the owner word newly taken by 'ullSelf'.
    void CountEntry(unsigned long long ullSelf);
    void LeaveOwnerWord();
    void ReleaseOwnerWord();
    void WaitAndEnter(unsigned long long ullSelf);
    // With the owner word held: takes the context back from the thread it is given to
    // and waits until that thread is outside.
    void TakeBackGift(unsigned long long ullGivenTo);
    void WakeWaiter();

    std::atomic<unsigned long long> m_ullOwner{kNobody};  // the thread holding the owner word
    std::atomic<unsigned long long> m_ullGivenTo{kNobody};
    std::atomic<unsigned long long> m_ullInsideGiven{kNobody};  // written by m_ullGiftee only
    // Only the owner word's holder touches these: the one thread the context may be
    // given to, once one has earned it; whose entries in a row, how many; whether
    // the context is closed.
    unsigned long long m_ullGiftee = kNobody;
    unsigned long long m_ullLastOwner = kNobody;
    long m_lEntriesInARow = 0;
    bool m_bClosed = false;
    std::atomic<int> m_nWaiters{0};
    std::mutex m_tWaitMutex;
    std::condition_variable m_tWaitCondition;
};

// Inside a context for its scope.
class CQXContextEntry {
public:
    explicit CQXContextEntry(CQXContextOwner& owner)
        : m_owner(owner),
          m_eEntry(owner.Enter())
    {
    }
    ~CQXContextEntry() { m_owner.Leave(m_eEntry); }
    bool FoundClosed() const { return m_owner.IsClosedTo(m_eEntry); }
    CQXContextEntry(const CQXContextEntry&) = delete;
    CQXContextEntry& operator=(const CQXContextEntry&) = delete;

private:
    CQXContextOwner& m_owner;
    const CQXContextOwner::EEntry m_eEntry;
};
