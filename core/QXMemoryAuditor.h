// CQXMemoryAuditor: a diagnostic register of memory blocks, process-wide, that code
// records when it allocates and strikes off when it frees, with a statistics block and
// a leak report for the console. Nothing in the library calls it; it is not locked.
#pragma once

#include <cstdio>

class CQXMemoryAuditor {
public:
    // Texts of an entry keep at most this many bytes, their terminator included.
    static constexpr long kEntryTextCapacity = 128;
    // The leak report waits for a key after this many lines.
    static constexpr long kReportLinesPerPage = 16;
    // The labels of the statistics block: seven counter lines and the byte line.
    static constexpr int kStatisticsLines = 8;
    using StatisticsLabels = const char* const[kStatisticsLines];

    // The auditor, made with all counters 0 on first use.
    static CQXMemoryAuditor* GetMemoryAuditor();
    // Deletes the auditor and every entry it holds, so a later one starts empty.
    static void DestroyMemoryAuditor();

    // Records the block at 'pAddress' of 'lSize' bytes with a text and an optional
    // second text; a null address (or no room for the entry) counts a failed
    // addition. Returns 1.
    long AddEntry(void* pAddress, long lSize, const char* pszText, const char* pszSecondText);
    // Strikes off the newest entry of 'pAddress', keeping 'pszNote' when given: 1. An
    // address struck off before counts a multiple deletion (1); one never recorded a
    // non-existent deletion (0).
    long DeleteEntry(void* pAddress, const char* pszNote);
    // The sum of the sizes of the recorded entries.
    long GetTotalRegisteredMemory() const;
    // Writes the counters and the recorded bytes, then waits for one character.
    // Returns 1.
    long DumpRegisterStats();
    // Writes one line per recorded entry, oldest first, waiting for a character after
    // every page; frees every entry, then writes the counters and the leaked bytes and
    // waits for one character. Returns 1.
    long DumpMemoryRegister();

    // Where the auditor writes and reads its key presses: standard output and
    // standard input until this is called (tests give streams of their own).
    void SetConsoleStreams(std::FILE* pOutput, std::FILE* pInput);

private:
    struct SEntry;

    CQXMemoryAuditor() = default;
    ~CQXMemoryAuditor() = default;

    void WriteStatistics(const StatisticsLabels& labels, long lListed, long lBytes);
    void WaitForKey();

    long m_lEntriesAdded = 0;  // also the source of serial numbers
    long m_lEntriesRemoved = 0;
    long m_lTotalEntries = 0;
    long m_lFailedAdditions = 0;
    long m_lNonExistentDeletions = 0;
    long m_lMultipleDeletions = 0;
    std::FILE* m_pOutput = stdout;
    std::FILE* m_pInput = stdin;

    static CQXMemoryAuditor* sm_pMemoryAuditor;
    // Recorded entries, oldest first; struck-off entries in order of deletion.
    static SEntry* sm_pFirstItem;
    static SEntry* sm_pLastItem;
    static SEntry* sm_pFirstDeletedItem;
    static SEntry* sm_pLastDeletedItem;
};
