// The data space's chunks and best fit, and region addressing and growth.

#include "QXDataSpace.h"
#include "QXDataSpaceRegion.h"
#include "QXLinkedObject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

TEST(DataSpaceChunks, AssignedChunksAreZeroFilled)
{
    CQXDataSpace space;
    // The first chunk gets index 0 and comes zero-filled.
    long lIndex = space.AssignChunk(100);
    ASSERT_EQ(lIndex, 0);
    unsigned char* pBuffer = space.FindChunk(lIndex);
    ASSERT_NE(pBuffer, nullptr);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(pBuffer[i], 0);
    // A size of 0 is refused with -1, and an index that was never assigned gives null.
    EXPECT_EQ(space.AssignChunk(0), -1);
    EXPECT_EQ(space.FindChunk(99), nullptr);
}

TEST(DataSpaceChunks, ExactFitReusesTheRecord)
{
    CQXDataSpace space;
    long lFirst = space.AssignChunk(9216);
    // A freed chunk keeps its record and index but gives no buffer until it is assigned again.
    space.FreeChunk(lFirst);
    EXPECT_TRUE(space.IsChunkFree(lFirst));
    EXPECT_EQ(space.FindChunk(lFirst), nullptr);
    // A request of the same size takes the free record back whole, so the record count stays 1 and
    // the free list empties.
    EXPECT_EQ(space.AssignChunk(9216), lFirst);
    EXPECT_FALSE(space.IsChunkFree(lFirst));
    EXPECT_EQ(space.GetChunkCount(), 1);
    EXPECT_EQ(space.GetFreeListLength(), 0);
}

TEST(DataSpaceChunks, LargerFitSplitsTheFreeRecord)
{
    CQXDataSpace space;
    long lFirst = space.AssignChunk(9216);
    space.FreeChunk(lFirst);
    // 4000 bytes are cut from the 9216-byte free record under a new index, and the rest, 9216 −
    // 4000 = 5216, stays on the free list under the old index.
    long lSecond = space.AssignChunk(4000);
    EXPECT_NE(lSecond, lFirst);
    EXPECT_EQ(space.GetChunkSize(lSecond), 4000);
    EXPECT_TRUE(space.IsChunkFree(lFirst));
    EXPECT_EQ(space.GetChunkSize(lFirst), 5216);
    EXPECT_EQ(space.GetFreeListLength(), 1);
}

TEST(DataSpaceChunks, BestFitTakesTheSmallestLargerRecord)
{
    CQXDataSpace space;
    long lBig = space.AssignChunk(3000);
    long lSmall = space.AssignChunk(1200);
    long lMiddle = space.AssignChunk(2000);
    for (long l : {lBig, lSmall, lMiddle})
        space.FreeChunk(l);
    // The free records hold 3000, 1200 and 2000 bytes. A request for 1000 splits the 1200 one,
    // leaving 200, and the other two stay whole.
    space.AssignChunk(1000);
    EXPECT_EQ(space.GetChunkSize(lSmall), 200);
    EXPECT_EQ(space.GetChunkSize(lMiddle), 2000);
    EXPECT_EQ(space.GetChunkSize(lBig), 3000);
}

// The list grows by 128 entries as the record that fills it is made: the first
// record makes 128 entries, the 128th makes 256.
TEST(DataSpaceChunks, MasterListGrowsWhenThe128thRecordIsMade)
{
    CQXDataSpace space;
    for (int i = 0; i < 127; ++i)
        ASSERT_EQ(space.AssignChunk(16), i);
    EXPECT_EQ(space.GetExtensionCount(), 1);
    ASSERT_EQ(space.AssignChunk(16), 127);
    EXPECT_EQ(space.GetChunkCount(), 128);
    EXPECT_EQ(space.GetExtensionCount(), 2);
    // The 129th record still fits in the 256 entries made at the 128th.
    ASSERT_EQ(space.AssignChunk(16), 128);
    EXPECT_EQ(space.GetExtensionCount(), 2);
}

// Regions use the process-wide data space, which lives while a linked object does.
class RegionTest : public ::testing::Test {
protected:
    CQXLinkedObject m_keeper;
};

TEST_F(RegionTest, AtomsPerChunkBySize)
{
    struct Case { long lAtomSize, lAtomsPerChunk, lChunkBytes; };
    // Each atom takes one byte more than its size in the chunk: 1024 × (8 + 1) = 9216 and 2 ×
    // (32767 + 1) = 65536.
    const Case kCases[] = {
        {8, 1024, 9216},
        {65, 1008, 1008 * 66},
        {32767, 2, 2 * 32768},
        {1, 1024, 2048},
        {70000, 1, 70001},  // larger than a chunk's atom bytes: one atom per chunk
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.lAtomSize);
        CQXDataSpaceRegion region(c.lAtomSize, nullptr);
        EXPECT_EQ(region.GetAtomsPerChunk(), c.lAtomsPerChunk);
        EXPECT_EQ(region.GetChunkBytes(), c.lChunkBytes);
        // A new region already holds one chunk and no atoms.
        EXPECT_EQ(region.GetChunksInUse(), 1);
        EXPECT_EQ(region.GetAtomCount(), 0);
    }
}

TEST_F(RegionTest, ItemNumbersRunFromOneToCount)
{
    CQXDataSpaceRegion region(8, nullptr);
    EXPECT_FALSE(region.ValidateItemNumber(0));
    EXPECT_FALSE(region.ValidateItemNumber(1));
    EXPECT_EQ(region.AppendAtom(), 1);
    EXPECT_EQ(region.AppendAtom(), 2);
    EXPECT_TRUE(region.ValidateItemNumber(2));
    EXPECT_FALSE(region.ValidateItemNumber(3));
    // Only atom bytes count here: 2 × 8 = 16, without the extra byte each atom has in its chunk.
    EXPECT_EQ(region.GetBytesUsed(), 16);
}

TEST_F(RegionTest, Atom1025OpensTheSecondChunk)
{
    CQXDataSpaceRegion region(8, nullptr);
    for (int i = 0; i < 1024; ++i)
        region.AppendAtom();
    EXPECT_EQ(region.GetChunksInUse(), 1);
    // With 1024 atoms of 8 bytes a chunk, atom 1025 is the first one in a second chunk, which has
    // an index of its own.
    EXPECT_EQ(region.AppendAtom(), 1025);
    EXPECT_EQ(region.GetChunksInUse(), 2);
    EXPECT_NE(region.GetChunkIndex(0), region.GetChunkIndex(1));
}

TEST_F(RegionTest, GrowthKeepsEarlierAtomAddresses)
{
    // Atom size 32767 puts two atoms in each chunk: 258 atoms need 129 chunks,
    // one more than the first block of the chunk table.
    CQXDataSpaceRegion region(32767, nullptr);
    std::vector<unsigned char*> addresses;
    for (long n = 1; n <= 256; ++n) {
        ASSERT_EQ(region.AppendAtom(), n);
        addresses.push_back(region.GetAtomPtr(n));
        std::memset(addresses.back(), static_cast<int>(n & 0xFF), 32767);
    }
    // 256 atoms at two a chunk use exactly the 128 slots of the first block.
    EXPECT_EQ(region.GetSlotCapacity(), 128);
    region.AppendAtom();
    region.AppendAtom();
    EXPECT_EQ(region.GetChunksInUse(), 129);
    // When the chunk table grows, atoms already handed out keep their addresses and bytes.
    EXPECT_EQ(region.GetSlotCapacity(), 256);
    for (long n = 1; n <= 256; ++n) {
        ASSERT_EQ(region.GetAtomPtr(n), addresses[n - 1]);
        ASSERT_EQ(addresses[n - 1][32766], static_cast<unsigned char>(n & 0xFF));
    }
}

TEST_F(RegionTest, FlagsSetClearTestAndDelete)
{
    CQXDataSpaceRegion region(8, nullptr);
    region.AppendAtom();
    region.AppendAtom();
    // A new atom has none of the flags set.
    EXPECT_FALSE(region.TestAtomFlags(1, 3));
    region.SetAtomFlags(1, 3);
    // Clearing the deleted flag leaves the empty flag that SetAtomFlags(1, 3) set along with it.
    region.ClearAtomFlags(1, CQXDataSpaceRegion::kAtomDeleted);
    EXPECT_TRUE(region.TestAtomFlags(1, CQXDataSpaceRegion::kAtomEmpty));
    EXPECT_FALSE(region.TestAtomFlags(1, CQXDataSpaceRegion::kAtomDeleted));
    region.DeleteAtom(2);
    EXPECT_TRUE(region.TestAtomFlags(2, CQXDataSpaceRegion::kAtomDeleted));
    EXPECT_EQ(region.GetAtomCount(), 2);  // a deleted atom keeps its place
}

TEST_F(RegionTest, ReleaseGivesChunksBackForReuse)
{
    CQXDataSpace* pSpace = CQXLinkedObject::GetDataSpace();
    CQXDataSpaceRegion region(8, nullptr);
    for (int i = 0; i < 2000; ++i)
        region.AppendAtom();
    long lChunks = pSpace->GetChunkCount();
    // Release gives the chunks back to the data space but keeps the atom size, so ExtendRegion(0)
    // can rebuild without it being given again.
    EXPECT_EQ(region.ReleaseRegion(), 0);
    EXPECT_EQ(region.GetAtomCount(), 0);
    EXPECT_EQ(region.GetAtomSize(), 8);
    // Rebuilding takes the freed records back by exact fit.
    EXPECT_EQ(region.ExtendRegion(0), 0);
    for (int i = 0; i < 2000; ++i)
        region.AppendAtom();
    // 2000 atoms need two chunks; both come from the free list, so the data space makes no new
    // records.
    EXPECT_EQ(pSpace->GetChunkCount(), lChunks);
}

TEST_F(RegionTest, TruncatingGivesBackTheChunksBeyondTheAtomsKept)
{
    CQXDataSpace* pSpace = CQXLinkedObject::GetDataSpace();
    CQXDataSpaceRegion region(8, nullptr);
    for (int i = 0; i < 3000; ++i)
        std::memset(region.GetAtomPtr(region.AppendAtom()), 0xAB, 8);
    // 3000 atoms take three chunks, and the third is about to be dropped.
    long lThirdChunk = region.GetChunkIndex(2);
    // Keeping 1025 atoms keeps two chunks: 1024 atoms in the first and one in the second.
    region.TruncateRegion(1025);
    EXPECT_EQ(region.GetAtomCount(), 1025);
    EXPECT_EQ(region.GetChunksInUse(), 2);
    EXPECT_TRUE(pSpace->IsChunkFree(lThirdChunk));
    // The atoms dropped from the chunk kept come back zeroed.
    EXPECT_EQ(region.AppendAtom(), 1026);
    // Atom 1026 held 0xAB before the truncation and is zeroed when it comes back, while atom 1025
    // keeps its bytes.
    EXPECT_EQ(*region.GetAtomPtr(1026), 0);
    EXPECT_EQ(*region.GetAtomPtr(1025), 0xAB);
    region.TruncateRegion(0);
    // Truncating to zero still leaves one chunk, so appends start again at atom 1.
    EXPECT_EQ(region.GetChunksInUse(), 1);
    EXPECT_EQ(region.AppendAtom(), 1);
    region.TruncateRegion(5);  // more than there are: nothing changes
    EXPECT_EQ(region.GetAtomCount(), 1);
}

TEST_F(RegionTest, AppendAfterReleaseWithoutExtendStillHasAChunk)
{
    CQXDataSpaceRegion region(8, nullptr);
    region.ReleaseRegion();
    // Even after a release with no ExtendRegion, an append finds a chunk, and writing to atom 1
    // works.
    EXPECT_EQ(region.AppendAtom(), 1);
    *region.GetAtomPtr(1) = 7;
    EXPECT_EQ(region.GetChunksInUse(), 1);
}

}  // namespace
