// Kept object blocks: one list per size class for each thread, bounded in bytes, and
// one arena block, all freed when the thread ends or the library does. Under
// AddressSanitizer every block goes to the allocator, so that a use after delete
// still shows.

#include "QXObjectBlocks.h"

#include "QXThreadEnd.h"

#include <cstdlib>
#include <mutex>
#include <new>

namespace {

#if defined(__SANITIZE_ADDRESS__)
#define KOVRA_BLOCKS_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KOVRA_BLOCKS_SANITIZED 1
#endif
#endif
#if defined(KOVRA_BLOCKS_SANITIZED)
constexpr bool kKeepsBlocks = false;
#else
constexpr bool kKeepsBlocks = true;
#endif

// Sizes are kept in classes this many bytes apart, up to the largest; a larger
// object goes to the allocator.
constexpr std::size_t kClassStep = 64;
constexpr std::size_t kClassCount = 8;
constexpr std::size_t kLargestKeptSize = kClassStep * kClassCount;
// What a thread keeps at most, in bytes: the objects of a build of some fifty
// operators and operands.
constexpr std::size_t kMaxKeptBytes = 32 * 1024;

struct SKeptBlock {
    SKeptBlock* pNext;
};

// How far the thread's lists are: none kept yet, kept and to be freed at the
// thread's end, or freed already (the thread or the library is ending, and keeps
// nothing more).
enum EListState : unsigned char { eNoneKept, eKeeping, eEnded };

// Trivial, so that it is ready on any thread at any time, thread exit included.
struct SThreadBlocks {
    SKeptBlock* apHeads[kClassCount];
    std::size_t cbKept;
    void* pArenaBlock;
    EListState eState;
    // The threads that keep blocks, for the library's end to reach them.
    SThreadBlocks* pPreviousKeeper;
    SThreadBlocks* pNextKeeper;
};
thread_local SThreadBlocks t_tBlocks;

// Guards the keepers' links, and a keeper's state while it ends.
constinit std::mutex tKeepersMutex;
SThreadBlocks* pFirstKeeper = nullptr;

// 1 to kLargestKeptSize bytes, in one unsigned compare.
bool IsKeptSize(std::size_t cbSize)
{
    return cbSize - 1 < kLargestKeptSize;
}

std::size_t ClassOf(std::size_t cbSize)
{
    return (cbSize - 1) / kClassStep;
}

std::size_t ClassBytes(std::size_t nClass)
{
    return (nClass + 1) * kClassStep;
}

// Frees what 'blocks' keeps; it keeps nothing more.
void FreeKeptBlocks(SThreadBlocks& blocks)
{
    for (SKeptBlock*& pHead : blocks.apHeads) {
        for (SKeptBlock* pBlock = pHead; pBlock;) {
            SKeptBlock* pNext = pBlock->pNext;
            ::operator delete(pBlock);
            pBlock = pNext;
        }
        pHead = nullptr;
    }
    blocks.cbKept = 0;
    std::free(blocks.pArenaBlock);
    blocks.pArenaBlock = nullptr;
    blocks.eState = eEnded;
}

// The keepers' mutex is held.
void JoinKeepers(SThreadBlocks& blocks)
{
    blocks.pPreviousKeeper = nullptr;
    blocks.pNextKeeper = pFirstKeeper;
    if (pFirstKeeper)
        pFirstKeeper->pPreviousKeeper = &blocks;
    pFirstKeeper = &blocks;
}

void LeaveKeepers(SThreadBlocks& blocks)
{
    (blocks.pPreviousKeeper ? blocks.pPreviousKeeper->pNextKeeper : pFirstKeeper) = blocks.pNextKeeper;
    if (blocks.pNextKeeper)
        blocks.pNextKeeper->pPreviousKeeper = blocks.pPreviousKeeper;
}

// A thread's first keep; false once the thread is ending, or when its end could not
// give the blocks back. Out of line, so that the keeps after it save no registers
// for it.
[[gnu::noinline]] bool StartKeeping()
{
    if (t_tBlocks.eState == eEnded)
        return false;
    if (!WatchThreadEnd()) {
        t_tBlocks.eState = eEnded;
        return false;
    }
    std::lock_guard<std::mutex> tHold(tKeepersMutex);
    JoinKeepers(t_tBlocks);
    t_tBlocks.eState = eKeeping;
    return true;
}

// Whether the calling thread may keep a block it is given back.
bool MayKeep()
{
    if (!kKeepsBlocks)
        return false;
    if (t_tBlocks.eState != eKeeping)
        return StartKeeping();
    return true;
}

}  // namespace

void* TakeObjectBlock(std::size_t cbSize) noexcept
{
    if (kKeepsBlocks && IsKeptSize(cbSize)) {
        std::size_t nClass = ClassOf(cbSize);
        if (SKeptBlock* pBlock = t_tBlocks.apHeads[nClass]) {
            t_tBlocks.apHeads[nClass] = pBlock->pNext;
            t_tBlocks.cbKept -= ClassBytes(nClass);
            return pBlock;
        }
        // Every block of a class has the class's size, so any of them fits later.
        return ::operator new(ClassBytes(nClass), std::nothrow);
    }
    return ::operator new(cbSize, std::nothrow);
}

void GiveBackObjectBlock(void* pBlock, std::size_t cbSize) noexcept
{
    if (pBlock && IsKeptSize(cbSize)) {
        std::size_t nClass = ClassOf(cbSize);
        if (t_tBlocks.cbKept + ClassBytes(nClass) <= kMaxKeptBytes && MayKeep()) {
            auto* pKept = static_cast<SKeptBlock*>(pBlock);
            pKept->pNext = t_tBlocks.apHeads[nClass];
            t_tBlocks.apHeads[nClass] = pKept;
            t_tBlocks.cbKept += ClassBytes(nClass);
            return;
        }
    }
    ::operator delete(pBlock);
}

void* TakeArenaBlock() noexcept
{
    if (void* pBlock = t_tBlocks.pArenaBlock) {
        t_tBlocks.pArenaBlock = nullptr;
        return pBlock;
    }
    return std::malloc(kArenaBlockBytes);
}

void GiveBackArenaBlock(void* pBlock) noexcept
{
    if (pBlock && !t_tBlocks.pArenaBlock && MayKeep()) {
        t_tBlocks.pArenaBlock = pBlock;
        return;
    }
    std::free(pBlock);
}

void EndThreadBlocks() noexcept
{
    std::lock_guard<std::mutex> tHold(tKeepersMutex);
    // The library's end may have freed them already.
    if (t_tBlocks.eState == eKeeping) {
        LeaveKeepers(t_tBlocks);
        FreeKeptBlocks(t_tBlocks);
    }
    t_tBlocks.eState = eEnded;
}

void FreeEveryThreadsBlocks() noexcept
{
    std::lock_guard<std::mutex> tHold(tKeepersMutex);
    for (SThreadBlocks* pBlocks = pFirstKeeper; pBlocks; pBlocks = pBlocks->pNextKeeper)
        FreeKeptBlocks(*pBlocks);
    pFirstKeeper = nullptr;
    // A thread that never kept any keeps none from here on either.
    t_tBlocks.eState = eEnded;
}

void HoldThreadBlocksForFork() noexcept
{
    tKeepersMutex.lock();
}

void ReleaseThreadBlocksAfterFork(bool bInChild) noexcept
{
    if (bInChild) {
        for (SThreadBlocks* pBlocks = pFirstKeeper; pBlocks; pBlocks = pBlocks->pNextKeeper)
            if (pBlocks != &t_tBlocks)
                FreeKeptBlocks(*pBlocks);
        pFirstKeeper = nullptr;
        if (t_tBlocks.eState == eKeeping)
            JoinKeepers(t_tBlocks);
    }
    tKeepersMutex.unlock();
}
