// The one process-wide lock over the cosmic tables, which every context shares: the
// cosmic operator list, and the cosmic symbol and error tables. Readers that change
// nothing in a table (the converter's and the builder's lookups) share it; anything
// that may change a table (a definition, a deletion, or a lookup that moves a
// table's current row or sorts an index) holds it alone.
//
// A reader marks itself in the counter of its thread stripe, so that readers on
// different threads write no line in common; a writer raises its flag and waits
// until no stripe counts a reader. Writers are rare: they define or delete cosmic
// variables, operators and errors, and build or free the tables.
#pragma once

#include "QXThreadStripe.h"

#include <atomic>
#include <mutex>
#include <shared_mutex>

// Named as the standard lock types ask, so std::lock_guard, std::unique_lock and
// std::shared_lock work with it. Never held alone across a call that takes it again,
// in either way; a thread that reads may read again.
class CQXCosmicTablesLock {
public:
    constexpr CQXCosmicTablesLock() = default;
    CQXCosmicTablesLock(const CQXCosmicTablesLock&) = delete;
    CQXCosmicTablesLock& operator=(const CQXCosmicTablesLock&) = delete;

    void lock();
    void unlock();
    void lock_shared();
    void unlock_shared();

    // In the child of a fork, where only the calling thread lives: only its own
    // read, if it reads, counts; no other thread writes.
    void ForgetOtherThreads();

private:
    SQXStripeCounter m_aReaders[kThreadStripeCount];
    // Set while a writer waits for the readers or writes; read by every reader.
    alignas(kCacheLineSize) std::atomic<bool> m_bWriting{false};
    // Held by the writer for as long as it writes; a reader that meets the flag waits
    // on it.
    std::mutex m_tWriterMutex;
};

CQXCosmicTablesLock& CosmicTablesLock();

// Holds the cosmic tables' lock for its scope, in the way 'TLock' takes it.
template <template <typename> class TLock>
class CQXCosmicTablesHold {
public:
    CQXCosmicTablesHold()
        : m_lock(CosmicTablesLock())
    {
    }
    CQXCosmicTablesHold(const CQXCosmicTablesHold&) = delete;
    CQXCosmicTablesHold& operator=(const CQXCosmicTablesHold&) = delete;

private:
    TLock<CQXCosmicTablesLock> m_lock;
};

// Alone.
using CQXCosmicTablesGuard = CQXCosmicTablesHold<std::lock_guard>;
// Shared with other readers: what is found in a table stays valid, and unchanged,
// until the guard ends.
using CQXCosmicTablesReadGuard = CQXCosmicTablesHold<std::shared_lock>;
