// CQXArena: room for arrays that all end together, handed out from a few blocks and
// given back at once. A build keeps its expression's arrays in one, so that they
// cost a block or two in place of an allocation each.
#pragma once

#include <cstddef>
#include <cstdint>

class CQXArena {
public:
    CQXArena() = default;
    ~CQXArena() { Release(); }
    CQXArena(const CQXArena&) = delete;
    CQXArena& operator=(const CQXArena&) = delete;

    // Room for 'cCount' items of 'cbItem' bytes, aligned for any type, its bytes
    // unset: for an array whose caller writes each item before it reads it. Null,
    // with nothing taken, when the size overflows or no memory can be had.
    void* AllocateUnfilled(std::size_t cCount, std::size_t cbItem)
    {
        std::size_t cbNeeded = 0;
        if (__builtin_mul_overflow(cCount, cbItem, &cbNeeded) || cbNeeded > kMaxRequestBytes)
            return nullptr;
        cbNeeded = RoundUp(cbNeeded > 0 ? cbNeeded : 1);
        if (cbNeeded > m_cbFree && !AddBlock(cbNeeded))
            return nullptr;
        void* pRoom = m_pbFree;
        m_pbFree += cbNeeded;
        m_cbFree -= cbNeeded;
        return pRoom;
    }
    // The same room zeroed.
    void* AllocateZeroed(std::size_t cCount, std::size_t cbItem);
    template <typename T>
    T* AllocateUnfilledArray(std::size_t cCount)
    {
        return static_cast<T*>(AllocateUnfilled(cCount, sizeof(T)));
    }
    template <typename T>
    T* AllocateArray(std::size_t cCount)
    {
        return static_cast<T*>(AllocateZeroed(cCount, sizeof(T)));
    }
    // Gives back every block: all room handed out before is gone.
    void Release();

private:
    static constexpr std::size_t kAlignment = alignof(std::max_align_t);
    // Larger requests fail at once: no build needs them, and the sums of sizes stay
    // far from overflowing.
    static constexpr std::size_t kMaxRequestBytes = PTRDIFF_MAX / 4;

    static constexpr std::size_t RoundUp(std::size_t cbSize)
    {
        return (cbSize + kAlignment - 1) / kAlignment * kAlignment;
    }

    struct SBlock;
    // Takes a block with room for at least 'cbNeeded' bytes; false without memory.
    bool AddBlock(std::size_t cbNeeded);

    SBlock* m_pNewest = nullptr;  // each block names the one before
    unsigned char* m_pbFree = nullptr;
    std::size_t m_cbFree = 0;
    std::size_t m_cbNextBlock = 0;
};
