// The memory auditor: what it records and strikes off, its counters as its statistics
// block shows them, the leak report's lines and pages, and starting afresh.

#include "QXMemoryAuditor.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// An auditor that writes into a temporary file and reads its key presses from
// 'm_strKeys'; it is destroyed after each test.
class MemoryAuditorTest : public ::testing::Test {
protected:
    // Each test starts with an input already at its end, so any key wait returns at once.
    void SetUp() override { UseKeys(""); }
    void TearDown() override
    {
        // Destroying the auditor after each test lets the next test begin with a fresh auditor.
        CQXMemoryAuditor::DestroyMemoryAuditor();
        std::fclose(m_pOutput);
        std::fclose(m_pInput);
    }

    // Replaces the key presses the auditor reads next; none gives an input that has
    // ended.
    void UseKeys(const std::string& strKeys)
    {
        if (m_pInput)
            std::fclose(m_pInput);
        m_strKeys = strKeys;
        // /dev/null gives no keys. fmemopen reads the bytes of m_strKeys, which is a member so it
        // outlives the stream.
        m_pInput = m_strKeys.empty() ? std::fopen("/dev/null", "r")
                                     : fmemopen(m_strKeys.data(), m_strKeys.size(), "r");
        // The auditor is handed each new input, since it reads from the stream it was given.
        Auditor().SetConsoleStreams(m_pOutput, m_pInput);
    }

    CQXMemoryAuditor& Auditor() { return *CQXMemoryAuditor::GetMemoryAuditor(); }

    // Everything written so far.
    std::string Output()
    {
        std::fflush(m_pOutput);
        std::string strOutput;
        // The flush makes every write visible, and rewinding reads the file from its start.
        std::rewind(m_pOutput);
        for (int c; (c = std::fgetc(m_pOutput)) != EOF;)
            strOutput += static_cast<char>(c);
        return strOutput;
    }

    // The input's position counts the keys consumed.
    long KeysRead() { return std::ftell(m_pInput); }

    std::FILE* m_pOutput = std::tmpfile();
    std::FILE* m_pInput = nullptr;
    std::string m_strKeys;
    // Distinct addresses, one per entry; the paging test records kReportLinesPerPage + 1 of them.
    char m_aBlocks[40] = {};  // addresses to record
};

// The counters of a statistics block, in the order of its lines.
struct SCounts {
    long lAdded, lFailed, lRemoved, lMultiple, lNonExistent, lTotal, lListed, lBytes;
};

// A statistics block of the labels 'ppszLabels', the eight of the block's lines.
std::string StatisticsBlock(const char* const* ppszLabels, const SCounts& counts)
{
    const long kValues[] = {counts.lAdded,        counts.lFailed, counts.lRemoved, counts.lMultiple,
                            counts.lNonExistent, counts.lTotal,  counts.lListed};
    // The seven counters take one line each. The byte total comes last, after a blank line, with "
    // bytes" appended.
    std::string strBlock = "\r\n";
    for (int i = 0; i < 7; ++i)
        strBlock += ppszLabels[i] + std::to_string(kValues[i]) + "\r\n";
    return strBlock + "\r\n" + ppszLabels[7] + std::to_string(counts.lBytes) + " bytes\r\n";
}

std::string RegisterStats(const SCounts& counts)
{
    // The register's labels are padded to 25 characters, the leak report's to 23.
    const char* const kLabels[] = {"Entries Added            ", "Failed Additions         ",
                                   "Entries Removed          ", "Multiple Deletions       ",
                                   "Non-Existent Deletions   ", "Total Entries            ",
                                   "Entries Listed           ", "Total Registered Memory: "};
    return StatisticsBlock(kLabels, counts);
}

std::string LeakStats(const SCounts& counts)
{
    const char* const kLabels[] = {"Entries Added          ", "Failed Additions       ", "Entries Removed        ",
                                   "Multiple Deletions     ", "Non-Existent Deletions ", "Total Entries          ",
                                   "Entries Listed         ", "Total Leaked Memory:   "};
    return StatisticsBlock(kLabels, counts);
}

TEST_F(MemoryAuditorTest, RecordsBlocksAndSumsTheirSizes)
{
    // AddEntry returns 1, and the sizes add into the registered total: 100 + 24 = 124.
    EXPECT_EQ(Auditor().AddEntry(&m_aBlocks[0], 100, "buffer", "parser"), 1);
    EXPECT_EQ(Auditor().AddEntry(&m_aBlocks[1], 24, "node", nullptr), 1);
    EXPECT_EQ(Auditor().GetTotalRegisteredMemory(), 124);

    EXPECT_EQ(Auditor().DeleteEntry(&m_aBlocks[0], "freed"), 1);
    EXPECT_EQ(Auditor().GetTotalRegisteredMemory(), 24);
    Auditor().DumpRegisterStats();
    // Two added, one removed, and one of 24 bytes left, which is also the one listed.
    EXPECT_EQ(Output(), RegisterStats({2, 0, 1, 0, 0, 1, 1, 24}));
}

TEST_F(MemoryAuditorTest, ANullAddressCountsAFailedAddition)
{
    // A null address still returns 1, but it is counted as a failed addition, not as an entry.
    EXPECT_EQ(Auditor().AddEntry(nullptr, 10, "nothing", nullptr), 1);
    EXPECT_EQ(Auditor().AddEntry(&m_aBlocks[0], 8, "one", nullptr), 1);
    Auditor().DumpMemoryRegister();
    // The failed addition took no serial number: the first entry is 1.
    EXPECT_EQ(Output(), "1:                                one                         8 bytes\n" +
                            LeakStats({1, 1, 0, 0, 0, 1, 1, 8}));
}

TEST_F(MemoryAuditorTest, TheFirstStrikeOffOfATwiceRecordedAddressRemovesTheNewerEntry)
{
    Auditor().AddEntry(&m_aBlocks[0], 10, "older", "first");
    Auditor().AddEntry(&m_aBlocks[0], 20, "newer", "second");
    // The newer entry goes first, so the older one's 10 bytes remain.
    EXPECT_EQ(Auditor().DeleteEntry(&m_aBlocks[0], nullptr), 1);
    EXPECT_EQ(Auditor().GetTotalRegisteredMemory(), 10);
    Auditor().DumpMemoryRegister();
    EXPECT_EQ(Output(), "1: first                          older                       10 bytes\n" +
                            LeakStats({2, 0, 1, 0, 0, 1, 1, 10}));
}

TEST_F(MemoryAuditorTest, StrikingOffTwiceCountsOneRemovalAndOneMultipleDeletion)
{
    Auditor().AddEntry(&m_aBlocks[0], 10, "block", nullptr);
    EXPECT_EQ(Auditor().DeleteEntry(&m_aBlocks[0], nullptr), 1);
    // A second strike-off of the same address returns 1 and counts as a multiple deletion. An
    // address never recorded returns 0 and counts as non-existent.
    EXPECT_EQ(Auditor().DeleteEntry(&m_aBlocks[0], nullptr), 1);
    EXPECT_EQ(Auditor().DeleteEntry(&m_aBlocks[1], nullptr), 0);
    Auditor().DumpRegisterStats();
    EXPECT_EQ(Output(), RegisterStats({1, 0, 1, 1, 1, 0, 0, 0}));
}

TEST_F(MemoryAuditorTest, TextsAreCutToTheirCapacity)
{
    const std::string strLong(300, 'x');
    Auditor().AddEntry(&m_aBlocks[0], 1, strLong.c_str(), strLong.c_str());
    Auditor().DumpMemoryRegister();
    // Each text keeps kEntryTextCapacity − 1 characters, leaving room for its terminator.
    const std::string strKept(CQXMemoryAuditor::kEntryTextCapacity - 1, 'x');
    EXPECT_EQ(Output(), "1: " + strKept + " " + strKept + " 1 bytes\n" + LeakStats({1, 0, 0, 0, 0, 1, 1, 1}));
}

TEST_F(MemoryAuditorTest, AnEmptyRegisterReportsOnlyItsStatistics)
{
    Auditor().DumpMemoryRegister();
    EXPECT_EQ(Output(), LeakStats({0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(MemoryAuditorTest, TheLeakReportWaitsForAKeyAfterEachPageAndAtItsEnd)
{
    // One entry more than a page makes the report wait after the full page and again at its end,
    // so two keys are read.
    const long lEntries = CQXMemoryAuditor::kReportLinesPerPage + 1;
    for (long i = 0; i < lEntries; ++i)
        Auditor().AddEntry(&m_aBlocks[i], i + 1, "block", "page");
    UseKeys("abcd");
    Auditor().DumpMemoryRegister();
    EXPECT_EQ(KeysRead(), 2);

    const std::string strOutput = Output();
    EXPECT_EQ(strOutput.find("1: page"), 0u);
    EXPECT_NE(strOutput.find("\n17: page "), std::string::npos);
    // Entry i records i + 1 bytes, so the total is lEntries × (lEntries + 1) / 2.
    EXPECT_NE(strOutput.find(LeakStats({lEntries, 0, 0, 0, 0, lEntries, lEntries, lEntries * (lEntries + 1) / 2})),
              std::string::npos);
}

TEST_F(MemoryAuditorTest, TheStatisticsBlockWaitsForAKeyAndClearsTheInputState)
{
    UseKeys("k");
    Auditor().DumpRegisterStats();
    // One key is consumed by the wait after the block.
    EXPECT_EQ(KeysRead(), 1);
    Auditor().DumpRegisterStats();  // reads the end of the input
    // The auditor clears the end-of-file state it met while waiting.
    EXPECT_FALSE(std::feof(m_pInput));
}

TEST_F(MemoryAuditorTest, TheLeakReportEmptiesTheRegister)
{
    Auditor().AddEntry(&m_aBlocks[0], 5, "kept", nullptr);
    Auditor().AddEntry(&m_aBlocks[1], 7, "freed", nullptr);
    Auditor().DeleteEntry(&m_aBlocks[1], nullptr);
    Auditor().DumpMemoryRegister();
    // The report strikes off every entry, leaving nothing registered.
    EXPECT_EQ(Auditor().GetTotalRegisteredMemory(), 0);
    // The struck-off entry went too: striking it off again finds nothing.
    EXPECT_EQ(Auditor().DeleteEntry(&m_aBlocks[1], nullptr), 0);
}

TEST_F(MemoryAuditorTest, ANewAuditorStartsWithAnEmptyRegister)
{
    Auditor().AddEntry(&m_aBlocks[0], 5, "left behind", nullptr);
    Auditor().AddEntry(&m_aBlocks[1], 6, "struck off", nullptr);
    Auditor().DeleteEntry(&m_aBlocks[1], nullptr);
    CQXMemoryAuditor::DestroyMemoryAuditor();

    UseKeys("");
    EXPECT_EQ(Auditor().GetTotalRegisteredMemory(), 0);
    EXPECT_EQ(Auditor().DeleteEntry(&m_aBlocks[1], nullptr), 0);
    Auditor().DumpRegisterStats();
    // Only the strike-off of an address the new auditor never saw is counted, as a non-existent
    // deletion.
    EXPECT_EQ(Output(), RegisterStats({0, 0, 0, 0, 1, 0, 0, 0}));
}

}  // namespace
