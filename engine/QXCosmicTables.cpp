// The cosmic tables' lock: readers counted by thread stripe, one writer at a time.

#include "QXCosmicTables.h"

#include "QXBackoff.h"

#include <new>

namespace {

// How deep the calling thread reads: a thread that reads already counts in its
// stripe, and must not wait for a writer that waits for it.
thread_local int t_nReadDepth = 0;

}  // namespace

// The reader counts itself and then looks at the flag; the writer raises the flag
// and then looks at the counts. Both in one order for all threads (sequentially
// consistent), so that at least one of them sees the other.
void CQXCosmicTablesLock::lock_shared()
{
    if (t_nReadDepth++ > 0)
        return;
    std::atomic<long>& lReaders = m_aReaders[ThreadStripe()].lCount;
    for (;;) {
        lReaders.fetch_add(1, std::memory_order_seq_cst);
        if (!m_bWriting.load(std::memory_order_seq_cst))
            return;
        lReaders.fetch_sub(1, std::memory_order_seq_cst);
        // The writer holds its mutex while it writes: taking it waits for the end.
        std::lock_guard<std::mutex> tWait(m_tWriterMutex);
    }
}

void CQXCosmicTablesLock::unlock_shared()
{
    if (--t_nReadDepth > 0)
        return;
    m_aReaders[ThreadStripe()].lCount.fetch_sub(1, std::memory_order_seq_cst);
}

void CQXCosmicTablesLock::lock()
{
    m_tWriterMutex.lock();
    m_bWriting.store(true, std::memory_order_seq_cst);
    for (const SQXStripeCounter& tReaders : m_aReaders)
        for (CQXBackoff tBackoff; tReaders.lCount.load(std::memory_order_seq_cst) != 0;)
            tBackoff.Pause();
}

void CQXCosmicTablesLock::unlock()
{
    m_bWriting.store(false, std::memory_order_seq_cst);
    m_tWriterMutex.unlock();
}

void CQXCosmicTablesLock::ForgetOtherThreads()
{
    for (SQXStripeCounter& tReaders : m_aReaders)
        tReaders.lCount.store(0, std::memory_order_relaxed);
    if (t_nReadDepth > 0)
        m_aReaders[ThreadStripe()].lCount.store(1, std::memory_order_relaxed);
    m_bWriting.store(false, std::memory_order_relaxed);
    new (&m_tWriterMutex) std::mutex;
}

CQXCosmicTablesLock& CosmicTablesLock()
{
    // A function-local static is ready before its first use, whichever unit's static
    // initialisation asks for it first.
    static CQXCosmicTablesLock s_lock;
    return s_lock;
}
