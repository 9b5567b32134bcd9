// CQXArena: blocks that grow in size as a build needs more; an array is zeroed, when
// its caller asks, as it is handed out, so that no block is zeroed past what a build
// uses.

#include "QXArena.h"

#include "QXObjectBlocks.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

struct CQXArena::SBlock {
    SBlock* pPrevious;
    bool bThreadKept;  // from TakeArenaBlock, so given back to it
};

namespace {

constexpr std::size_t kLargestBlockBytes = 64 * 1024;

}  // namespace

void* CQXArena::AllocateZeroed(std::size_t cCount, std::size_t cbItem)
{
    void* pRoom = AllocateUnfilled(cCount, cbItem);
    // AllocateUnfilled's overflow test guards the product.
    return pRoom ? std::memset(pRoom, 0, cCount * cbItem) : nullptr;
}

bool CQXArena::AddBlock(std::size_t cbNeeded)
{
    // The header, rounded up so that the room after it starts aligned.
    constexpr std::size_t kHeaderBytes = RoundUp(sizeof(SBlock));
    // The first block's room is that of the block each thread keeps for its next
    // arena, which the build of an expression of some dozens of operators fits in;
    // each later block has twice the room of the one before, up to the largest,
    // and more when one array needs it.
    constexpr std::size_t kFirstBlockBytes = kArenaBlockBytes - kHeaderBytes;
    std::size_t cbRoom = std::max({cbNeeded, m_cbNextBlock, kFirstBlockBytes});
    bool bThreadKept = cbRoom == kFirstBlockBytes;
    void* pMemory = bThreadKept ? TakeArenaBlock() : std::malloc(kHeaderBytes + cbRoom);
    if (!pMemory)
        return false;
    auto* pBlock = static_cast<SBlock*>(pMemory);
    pBlock->pPrevious = m_pNewest;
    pBlock->bThreadKept = bThreadKept;
    m_pNewest = pBlock;
    m_pbFree = static_cast<unsigned char*>(pMemory) + kHeaderBytes;
    m_cbFree = cbRoom;
    m_cbNextBlock = std::min(2 * std::max(m_cbNextBlock, kFirstBlockBytes), kLargestBlockBytes);
    return true;
}

void CQXArena::Release()
{
    while (m_pNewest) {
        SBlock* pPrevious = m_pNewest->pPrevious;
        if (m_pNewest->bThreadKept)
            GiveBackArenaBlock(m_pNewest);
        else
            std::free(m_pNewest);
        m_pNewest = pPrevious;
    }
    m_pbFree = nullptr;
    m_cbFree = 0;
    m_cbNextBlock = 0;
}
