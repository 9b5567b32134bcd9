// A data space made with a swap directory: its swap file, chunks copied to disk and
// back, the RAM list and its limit, chunks kept in memory, and regions over it; and
// the data space without one, which keeps everything in memory.

#include "QXDataSpace.h"
#include "QXDataSpaceRegion.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A swap directory of its own for each test, removed with what is left in it.
class DataSpacePagingTest : public ::testing::Test {
protected:
    DataSpacePagingTest()
    {
        std::string strTemplate = (fs::temp_directory_path() / "kovra_swap_XXXXXX").string();
        m_strDirectory = mkdtemp(strTemplate.data()) ? strTemplate : std::string();
    }
    ~DataSpacePagingTest() override
    {
        if (!m_strDirectory.empty())
            fs::remove_all(m_strDirectory);
    }
    void SetUp() override { ASSERT_FALSE(m_strDirectory.empty()); }

    std::vector<std::string> FilesInDirectory() const
    {
        std::vector<std::string> files;
        for (const fs::directory_entry& entry : fs::directory_iterator(m_strDirectory))
            files.push_back(entry.path().filename().string());
        return files;
    }

    std::string m_strDirectory;
};

void Fill(CQXDataSpace& space, long lIndex, unsigned char uByte)
{
    std::memset(space.FindChunk(lIndex), uByte, static_cast<std::size_t>(space.GetChunkSize(lIndex)));
}

bool HoldsOnly(CQXDataSpace& space, long lIndex, unsigned char uByte)
{
    const unsigned char* pBuffer = space.FindChunk(lIndex);
    if (!pBuffer)
        return false;
    for (long i = 0; i < space.GetChunkSize(lIndex); ++i)
        if (pBuffer[i] != uByte)
            return false;
    return true;
}

TEST_F(DataSpacePagingTest, TheSwapFileLivesInItsDirectoryAsLongAsTheDataSpace)
{
    std::string strPath;
    {
        CQXDataSpace space(m_strDirectory.c_str());
        ASSERT_TRUE(space.IsPaging());
        strPath = space.GetSwapFilePath();
        std::vector<std::string> files = FilesInDirectory();
        ASSERT_EQ(files.size(), 1u);
        EXPECT_EQ(fs::path(strPath).parent_path(), fs::path(m_strDirectory));
        EXPECT_EQ(files[0].rfind("DS", 0), 0u) << files[0];
        EXPECT_EQ(fs::path(files[0]).extension(), ".qxd");
        // Each new chunk takes its place at the end of the file.
        EXPECT_EQ(space.GetFileEnd(), 0);
        space.AssignChunk(1000);
        space.AssignChunk(500);
        EXPECT_EQ(space.GetFileEnd(), 1500);
        EXPECT_EQ(fs::file_size(strPath), 1500u);
    }
    EXPECT_FALSE(fs::exists(strPath));
    EXPECT_TRUE(FilesInDirectory().empty());
}

// Two data spaces made in one second never share a file.
TEST_F(DataSpacePagingTest, EachDataSpaceHasAFileOfItsOwn)
{
    CQXDataSpace first(m_strDirectory.c_str());
    CQXDataSpace second(m_strDirectory.c_str());
    ASSERT_TRUE(first.IsPaging());
    ASSERT_TRUE(second.IsPaging());
    EXPECT_STRNE(first.GetSwapFilePath(), second.GetSwapFilePath());
    long lFirst = first.AssignChunk(256);
    long lSecond = second.AssignChunk(256);
    Fill(first, lFirst, 0x11);
    Fill(second, lSecond, 0x22);
    first.SetNeedsFlush(lFirst);
    second.SetNeedsFlush(lSecond);
    ASSERT_TRUE(first.ScramRAM());
    ASSERT_TRUE(second.ScramRAM());
    EXPECT_TRUE(HoldsOnly(first, lFirst, 0x11));
    EXPECT_TRUE(HoldsOnly(second, lSecond, 0x22));
}

// A changed chunk goes to disk when it needs flushing or is forced, and comes back
// when it is asked for; a change that was never marked is not written.
TEST_F(DataSpacePagingTest, ChunksGoToDiskAndComeBack)
{
    CQXDataSpace space(m_strDirectory.c_str());
    long lChunk = space.AssignChunk(4096);
    ASSERT_GE(lChunk, 0);
    EXPECT_FALSE(space.IsChunkKeptInRAM(lChunk));
    EXPECT_EQ(space.GetRAMListLength(), 1);
    Fill(space, lChunk, 0x5A);
    EXPECT_FALSE(space.ChunkNeedsFlush(lChunk));
    EXPECT_TRUE(space.SetNeedsFlush(lChunk));
    EXPECT_TRUE(space.ChunkNeedsFlush(lChunk));
    EXPECT_TRUE(space.CopyChunkToDisk(lChunk, false));
    EXPECT_FALSE(space.ChunkNeedsFlush(lChunk));
    EXPECT_EQ(space.GetDiskWrites(lChunk), 1);
    EXPECT_TRUE(space.CopyChunkToDisk(lChunk, false));  // nothing changed since
    EXPECT_EQ(space.GetDiskWrites(lChunk), 1);
    EXPECT_TRUE(space.CopyChunkToDisk(lChunk, true));
    EXPECT_EQ(space.GetDiskWrites(lChunk), 2);

    ASSERT_TRUE(space.ReleaseRAM(0));
    EXPECT_FALSE(space.IsChunkInMemory(lChunk));
    EXPECT_FALSE(space.SetNeedsFlush(lChunk));
    EXPECT_EQ(space.GetRAMListLength(), 0);
    EXPECT_TRUE(HoldsOnly(space, lChunk, 0x5A));  // read back on demand
    EXPECT_EQ(space.GetDiskReads(lChunk), 1);
    EXPECT_EQ(space.GetRAMListLength(), 1);

    Fill(space, lChunk, 0x77);  // not marked as changed
    ASSERT_TRUE(space.ScramRAM());
    EXPECT_TRUE(HoldsOnly(space, lChunk, 0x5A));
    EXPECT_TRUE(space.CopyChunkToRAM(lChunk));  // in memory already
    EXPECT_EQ(space.GetDiskReads(lChunk), 2);

    // A freed chunk's place is taken again with fresh zeros.
    space.FreeChunk(lChunk);
    EXPECT_EQ(space.GetRAMListLength(), 0);
    EXPECT_FALSE(space.CopyChunkToRAM(lChunk));
    EXPECT_EQ(space.AssignChunk(4096), lChunk);
    EXPECT_EQ(space.GetFileEnd(), 4096);
    EXPECT_TRUE(HoldsOnly(space, lChunk, 0));
}

// At most 128 pageable chunks are in memory, the oldest going to disk first.
TEST_F(DataSpacePagingTest, TheRAMListHoldsAtMost128Chunks)
{
    CQXDataSpace space(m_strDirectory.c_str());
    constexpr long kChunks = 200;
    for (long i = 0; i < kChunks; ++i) {
        ASSERT_EQ(space.AssignChunk(64), i);
        Fill(space, i, static_cast<unsigned char>(i));
        space.SetNeedsFlush(i);
    }
    EXPECT_EQ(space.GetRAMListLength(), CQXDataSpace::kRAMLimit);
    for (long i = 0; i < kChunks; ++i)
        ASSERT_EQ(space.IsChunkInMemory(i), i >= kChunks - CQXDataSpace::kRAMLimit) << i;
    EXPECT_EQ(space.GetDiskWrites(0), 1);

    EXPECT_TRUE(HoldsOnly(space, 0, 0));
    EXPECT_EQ(space.GetRAMListLength(), CQXDataSpace::kRAMLimit);
    EXPECT_FALSE(space.IsChunkInMemory(kChunks - CQXDataSpace::kRAMLimit));  // the oldest made room

    // Down to fewer than the limit given.
    ASSERT_TRUE(space.ReleaseRAM(100));
    EXPECT_EQ(space.GetRAMListLength(), 99);
    ASSERT_TRUE(space.ReleaseRAM(100));
    EXPECT_EQ(space.GetRAMListLength(), 99);
    for (long i = 0; i < kChunks; ++i)
        ASSERT_TRUE(HoldsOnly(space, i, static_cast<unsigned char>(i))) << i;
}

TEST_F(DataSpacePagingTest, AChunkKeptInMemoryIsNeverPagedOut)
{
    CQXDataSpace space(m_strDirectory.c_str());
    long lKept = space.AssignChunk(128);
    long lOther = space.AssignChunk(128);
    ASSERT_TRUE(space.SetKeepInRAM(lKept, true));
    EXPECT_TRUE(space.IsChunkKeptInRAM(lKept));
    EXPECT_EQ(space.GetRAMListLength(), 1);
    Fill(space, lKept, 0x33);  // changed, and never written
    ASSERT_TRUE(space.ScramRAM());
    EXPECT_TRUE(space.IsChunkInMemory(lKept));
    EXPECT_FALSE(space.IsChunkInMemory(lOther));
    EXPECT_TRUE(HoldsOnly(space, lKept, 0x33));

    ASSERT_TRUE(space.SetKeepInRAM(lKept, false));
    EXPECT_EQ(space.GetRAMListLength(), 1);
    space.SetNeedsFlush(lKept);
    ASSERT_TRUE(space.ScramRAM());
    EXPECT_FALSE(space.IsChunkInMemory(lKept));
    EXPECT_TRUE(HoldsOnly(space, lKept, 0x33));
    EXPECT_FALSE(space.SetKeepInRAM(99, true));
}

// A region keeps its chunks in memory, so the addresses of its atoms hold.
TEST_F(DataSpacePagingTest, ARegionOverAPagingDataSpaceKeepsItsAtoms)
{
    CQXDataSpace space(m_strDirectory.c_str());
    CQXDataSpaceRegion region;
    EXPECT_EQ(region.GetAtomSize(), 0);
    EXPECT_EQ(region.GetChunksInUse(), 0);
    EXPECT_EQ(region.AppendAtom(), 0);  // no atom size yet
    region.SetRegionAttributes(8, &space);
    region.SetRegionAttributes(16, nullptr);  // taken once only
    EXPECT_EQ(region.GetAtomSize(), 8);
    std::vector<unsigned char*> addresses;
    for (long n = 1; n <= 3000; ++n) {
        ASSERT_EQ(region.AppendAtom(), n);
        addresses.push_back(region.GetAtomPtr(n));
        std::memset(addresses.back(), static_cast<int>(n & 0xFF), 8);
    }
    ASSERT_TRUE(space.ScramRAM());
    for (long lSlot = 0; lSlot < region.GetChunksInUse(); ++lSlot)
        EXPECT_TRUE(space.IsChunkKeptInRAM(region.GetChunkIndex(lSlot)));
    for (long n = 1; n <= 3000; ++n) {
        ASSERT_EQ(region.GetAtomPtr(n), addresses[n - 1]);
        ASSERT_EQ(*addresses[n - 1], static_cast<unsigned char>(n & 0xFF));
    }
}

// Without a usable swap directory, and without one at all, nothing pages.
TEST_F(DataSpacePagingTest, WithoutASwapFileEveryChunkStaysInMemory)
{
    const std::string strTooLong(CQXDataSpace::kSwapDirectoryCapacity, 'd');
    const std::string strMissing = m_strDirectory + "/missing";
    CQXDataSpace plain;
    CQXDataSpace tooLong(strTooLong.c_str());
    CQXDataSpace missing(strMissing.c_str());
    for (CQXDataSpace* pSpace : {&plain, &tooLong, &missing}) {
        EXPECT_FALSE(pSpace->IsPaging());
        EXPECT_STREQ(pSpace->GetSwapFilePath(), "");
        long lChunk = pSpace->AssignChunk(100);
        ASSERT_GE(lChunk, 0);
        EXPECT_TRUE(pSpace->IsChunkKeptInRAM(lChunk));
        EXPECT_EQ(pSpace->GetRAMListLength(), 0);
        EXPECT_FALSE(pSpace->SetKeepInRAM(lChunk, false));
        EXPECT_FALSE(pSpace->CopyChunkToDisk(lChunk, true));
        EXPECT_FALSE(pSpace->ReleaseRAM(0));
        EXPECT_FALSE(pSpace->ScramRAM());
        EXPECT_FALSE(pSpace->OpenDataSpaceFile());
        EXPECT_TRUE(pSpace->IsChunkInMemory(lChunk));
        EXPECT_EQ(pSpace->GetFileEnd(), 0);
    }
    EXPECT_TRUE(FilesInDirectory().empty());
}

}  // namespace
