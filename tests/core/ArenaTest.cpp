// The arena a build keeps its arrays in: each array handed out is aligned and apart
// from every other, however many blocks they take, and zeroed unless asked for
// unfilled; sizes that overflow are refused; after a release the arena hands out
// fresh zeroed room.

#include "QXArena.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

struct SArray {
    unsigned char* pbRoom;
    std::size_t cbSize;
    unsigned char ucFill;
};

bool IsAligned(const void* p)
{
    return reinterpret_cast<std::uintptr_t>(p) % alignof(std::max_align_t) == 0;
}

// Arrays of many sizes, small ones and ones larger than any block, every third
// one unfilled, each filled with its own byte once handed out; none may change
// another.
TEST(Arena, ArraysAreZeroedAlignedAndApartAcrossBlocks)
{
    CQXArena arena;
    std::vector<SArray> arrays;
    for (std::size_t i = 0; i < 400; ++i) {
        std::size_t cbSize = i % 37 == 0 ? 70000 + i : 1 + i * 7 % 300;
        bool bUnfilled = i % 3 == 0;
        auto* pbRoom = bUnfilled ? arena.AllocateUnfilledArray<unsigned char>(cbSize)
                                 : arena.AllocateArray<unsigned char>(cbSize);
        ASSERT_NE(pbRoom, nullptr);
        EXPECT_TRUE(IsAligned(pbRoom));
        for (std::size_t k = 0; k < cbSize && !bUnfilled; ++k)
            ASSERT_EQ(pbRoom[k], 0) << "array " << i << " byte " << k;
        auto ucFill = static_cast<unsigned char>(i % 251 + 1);
        for (std::size_t k = 0; k < cbSize; ++k)
            pbRoom[k] = ucFill;
        arrays.push_back({pbRoom, cbSize, ucFill});
    }
    for (const SArray& a : arrays)
        for (std::size_t k = 0; k < a.cbSize; ++k)
            ASSERT_EQ(a.pbRoom[k], a.ucFill);
}

TEST(Arena, SizesThatOverflowAreRefused)
{
    CQXArena arena;
    constexpr std::size_t kMax = std::numeric_limits<std::size_t>::max();
    EXPECT_EQ(arena.AllocateZeroed(kMax / 2, 3), nullptr);
    EXPECT_EQ(arena.AllocateZeroed(kMax, 1), nullptr);
    EXPECT_EQ(arena.AllocateArray<long>(kMax / 4), nullptr);
    EXPECT_EQ(arena.AllocateUnfilled(kMax / 2, 3), nullptr);
    auto* plRoom = arena.AllocateArray<long>(4);
    ASSERT_NE(plRoom, nullptr) << "the arena works on";
    EXPECT_EQ(plRoom[3], 0);
}

TEST(Arena, AfterAReleaseTheRoomIsFreshAndZeroed)
{
    CQXArena arena;
    for (int nRound = 0; nRound < 3; ++nRound) {
        SCOPED_TRACE(nRound);
        for (int i = 0; i < 50; ++i) {
            auto* pdRoom = arena.AllocateArray<double>(100);
            ASSERT_NE(pdRoom, nullptr);
            EXPECT_EQ(pdRoom[0], 0.0);
            EXPECT_EQ(pdRoom[99], 0.0);
            pdRoom[0] = pdRoom[99] = 1.5;
            auto* pdUnfilled = arena.AllocateUnfilledArray<double>(100);
            ASSERT_NE(pdUnfilled, nullptr);
            std::fill_n(pdUnfilled, 100, 2.5);
        }
        arena.Release();
    }
    EXPECT_NE(arena.AllocateZeroed(0, 8), nullptr) << "an empty array still has an address";
}

}  // namespace
