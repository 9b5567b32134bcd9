// CQXStorageMoves: a count of the moves of the values whose addresses a holder keeps
// (a context's bound steps), which the holder compares with the count it read when
// it took them: while both are equal the addresses hold. A value tells its moves to
// the count that watches it (CQXDatum::WatchStorage) and to no other, so the holders
// of other counts are not disturbed by them.
#pragma once

#include <atomic>

// On a line of its own: a context's runs read its count, which another context's
// moves must not write beside.
class alignas(64) CQXStorageMoves {
public:
    // A new count held by its maker, who gives it back with Release; the shared one
    // without memory.
    static CQXStorageMoves* Create();
    // The count of the values that holders of different counts keep, which all of
    // them read. It lives as long as the process: holding it and giving it back do
    // nothing.
    static CQXStorageMoves& Shared() { return sm_tShared; }
    bool IsShared() const { return this == &sm_tShared; }

    unsigned long GetCount() const { return m_ulCount.load(std::memory_order_relaxed); }
    void NoteMove() { m_ulCount.fetch_add(1, std::memory_order_relaxed); }

    // A value that the count watches holds it, as its maker does; the last to give
    // it back deletes it.
    void Hold();
    void Release();

private:
    constexpr CQXStorageMoves() = default;

    std::atomic<unsigned long> m_ulCount{0};
    std::atomic<long> m_lHolders{1};

    static CQXStorageMoves sm_tShared;
};

// A count of its own for the lifetime of its holder (a context).
class CQXHeldStorageMoves {
public:
    CQXHeldStorageMoves()
        : m_pMoves(CQXStorageMoves::Create())
    {
    }
    ~CQXHeldStorageMoves() { m_pMoves->Release(); }
    CQXHeldStorageMoves(const CQXHeldStorageMoves&) = delete;
    CQXHeldStorageMoves& operator=(const CQXHeldStorageMoves&) = delete;

    CQXStorageMoves& Get() const { return *m_pMoves; }

private:
    CQXStorageMoves* m_pMoves;
};
