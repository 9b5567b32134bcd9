// The kept blocks of object memory: every block holds the size asked for, apart from
// every other, whatever class it was kept in; a block given back serves the next
// object of its class on the thread that gave it back, not on another; the kept
// arena block serves one arena at a time.

#include "AddressSanitizer.h"
#include "QXArena.h"
#include "QXDatum.h"
#include "QXObjectBlocks.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

struct SBlock {
    unsigned char* pbRoom;
    std::size_t cbSize;
    unsigned char ucFill;
};

SBlock TakeFilled(std::size_t cbSize, unsigned char ucFill)
{
    auto* pbRoom = static_cast<unsigned char*>(TakeObjectBlock(cbSize));
    if (pbRoom)
        std::memset(pbRoom, ucFill, cbSize);
    return {pbRoom, cbSize, ucFill};
}

bool HoldsItsFill(const SBlock& tBlock)
{
    for (std::size_t k = 0; k < tBlock.cbSize; ++k)
        if (tBlock.pbRoom[k] != tBlock.ucFill)
            return false;
    return true;
}

// Sizes on both sides of each class's edge and past the largest kept class, given
// back and taken again in another order, so that a block kept in one class serves
// sizes of its neighbours' too if the classes were wrong.
TEST(ObjectBlocks, EveryBlockHoldsItsSizeApartFromTheOthers)
{
    std::vector<SBlock> blocks;
    for (int nRound = 0; nRound < 3; ++nRound) {
        for (std::size_t i = 0; i < 200; ++i) {
            std::size_t cbSize = 1 + (i * 37 + static_cast<std::size_t>(nRound) * 11) % 700;
            blocks.push_back(TakeFilled(cbSize, static_cast<unsigned char>(blocks.size() % 251 + 1)));
            ASSERT_NE(blocks.back().pbRoom, nullptr);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(blocks.back().pbRoom) % alignof(std::max_align_t), 0u);
        }
        for (const SBlock& tBlock : blocks)
            ASSERT_TRUE(HoldsItsFill(tBlock)) << "a block of " << tBlock.cbSize << " bytes was overwritten";
        // Every other block goes back; the next round takes their room again.
        std::vector<SBlock> kept;
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            if (i % 2 == 0)
                GiveBackObjectBlock(blocks[i].pbRoom, blocks[i].cbSize);
            else
                kept.push_back(blocks[i]);
        }
        blocks = kept;
    }
    for (const SBlock& tBlock : blocks)
        GiveBackObjectBlock(tBlock.pbRoom, tBlock.cbSize);
}

#if !defined(KOVRA_ASAN)
TEST(ObjectBlocks, AKeptBlockServesTheNextObjectOfItsClassOnItsThread)
{
    void* pBlock = TakeObjectBlock(sizeof(CQXDatum));
    ASSERT_NE(pBlock, nullptr);
    GiveBackObjectBlock(pBlock, sizeof(CQXDatum));
    auto pDatum = std::make_unique<CQXDatum>();
    EXPECT_EQ(static_cast<void*>(pDatum.get()), pBlock) << "a datum takes the kept block of its class";
    pDatum.reset();

    // Given back on another thread, the block is that thread's to hand out.
    void* pOther = TakeObjectBlock(sizeof(CQXDatum));
    void* pTakenThere = nullptr;
    std::thread([&] {
        GiveBackObjectBlock(pOther, sizeof(CQXDatum));
        pTakenThere = TakeObjectBlock(sizeof(CQXDatum));
    }).join();
    EXPECT_EQ(pTakenThere, pOther);
    void* pTakenHere = TakeObjectBlock(sizeof(CQXDatum));
    EXPECT_NE(pTakenHere, pOther);
    GiveBackObjectBlock(pTakenHere, sizeof(CQXDatum));
    GiveBackObjectBlock(pTakenThere, sizeof(CQXDatum));
}

// An arena starts in the block the arena before it gave back, and two arenas alive
// together never share it.
TEST(ObjectBlocks, TheKeptArenaBlockServesOneArenaAtATime)
{
    std::uintptr_t uGivenBack = 0;
    {
        CQXArena arena;
        uGivenBack = reinterpret_cast<std::uintptr_t>(arena.AllocateUnfilled(1, 8));
    }
    CQXArena first;
    CQXArena second;
    auto* pbFirst = static_cast<unsigned char*>(first.AllocateUnfilled(kArenaBlockBytes / 2, 1));
    auto* pbSecond = static_cast<unsigned char*>(second.AllocateUnfilled(kArenaBlockBytes / 2, 1));
    ASSERT_NE(pbFirst, nullptr);
    ASSERT_NE(pbSecond, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pbFirst), uGivenBack);
    std::memset(pbFirst, 1, kArenaBlockBytes / 2);
    std::memset(pbSecond, 2, kArenaBlockBytes / 2);
    EXPECT_EQ(pbFirst[kArenaBlockBytes / 2 - 1], 1) << "the arenas' room overlaps";
}
#endif

}  // namespace
