// CQXMemoryAuditor: the register's two lists of entries (recorded and struck off),
// its counters, and the statistics block and leak report it writes.

#include "QXMemoryAuditor.h"

#include "QXTextCopy.h"

#include <new>

// One recorded block; pPrevious and pNext link it into either the recorded list or the struck-off
// list, and an entry moves between them through UnlinkEntry and AppendEntry.
struct CQXMemoryAuditor::SEntry {
    long lSerialNumber;
    void* pAddress;
    long lSize;
    char szText[kEntryTextCapacity];
    char szSecondText[kEntryTextCapacity];
    char szDeletionNote[kEntryTextCapacity];
    SEntry* pPrevious;
    SEntry* pNext;
};

// Being static, the lists are not freed with the instance; DestroyMemoryAuditor frees them itself.
CQXMemoryAuditor* CQXMemoryAuditor::sm_pMemoryAuditor = nullptr;
CQXMemoryAuditor::SEntry* CQXMemoryAuditor::sm_pFirstItem = nullptr;
CQXMemoryAuditor::SEntry* CQXMemoryAuditor::sm_pLastItem = nullptr;
CQXMemoryAuditor::SEntry* CQXMemoryAuditor::sm_pFirstDeletedItem = nullptr;
CQXMemoryAuditor::SEntry* CQXMemoryAuditor::sm_pLastDeletedItem = nullptr;

namespace {

// The labels of the statistics block, in the order of its lines; the register's
// block and the leak report's are padded differently.
constexpr CQXMemoryAuditor::StatisticsLabels kRegisterLabels = {
    "Entries Added            ", "Failed Additions         ", "Entries Removed          ",
    "Multiple Deletions       ", "Non-Existent Deletions   ", "Total Entries            ",
    "Entries Listed           ", "Total Registered Memory: ",
};
constexpr CQXMemoryAuditor::StatisticsLabels kLeakReportLabels = {
    "Entries Added          ", "Failed Additions       ", "Entries Removed        ",
    "Multiple Deletions     ", "Non-Existent Deletions ", "Total Entries          ",
    "Entries Listed         ", "Total Leaked Memory:   ",
};

// Adds at the tail; on an empty list (no last entry) the entry also becomes the first.
template <typename TEntry>
void AppendEntry(TEntry*& pFirst, TEntry*& pLast, TEntry* pEntry)
{
    pEntry->pPrevious = pLast;
    pEntry->pNext = nullptr;
    if (pLast)
        pLast->pNext = pEntry;
    else
        pFirst = pEntry;
    pLast = pEntry;
}

// The entry must be in this list; its links are cleared so it can be appended to the other list.
template <typename TEntry>
void UnlinkEntry(TEntry*& pFirst, TEntry*& pLast, TEntry* pEntry)
{
    if (pEntry->pPrevious)
        pEntry->pPrevious->pNext = pEntry->pNext;
    else
        pFirst = pEntry->pNext;
    if (pEntry->pNext)
        pEntry->pNext->pPrevious = pEntry->pPrevious;
    else
        pLast = pEntry->pPrevious;
    pEntry->pPrevious = pEntry->pNext = nullptr;
}

// Walks from the tail backwards, so when an address was recorded more than once the newest entry
// is found.
template <typename TEntry>
TEntry* FindNewest(TEntry* pLast, const void* pAddress)
{
    for (TEntry* pEntry = pLast; pEntry; pEntry = pEntry->pPrevious)
        if (pEntry->pAddress == pAddress)
            return pEntry;
    return nullptr;
}

template <typename TEntry>
void FreeEntries(TEntry*& pFirst, TEntry*& pLast)
{
    // The next pointer is read before the entry is deleted.
    while (TEntry* pEntry = pFirst) {
        pFirst = pEntry->pNext;
        delete pEntry;
    }
    pLast = nullptr;
}

}  // namespace

CQXMemoryAuditor* CQXMemoryAuditor::GetMemoryAuditor()
{
    if (!sm_pMemoryAuditor)
        sm_pMemoryAuditor = new (std::nothrow) CQXMemoryAuditor();
    return sm_pMemoryAuditor;
}

void CQXMemoryAuditor::DestroyMemoryAuditor()
{
    // Freeing the lists here keeps old entries out of the next auditor's register.
    FreeEntries(sm_pFirstItem, sm_pLastItem);
    FreeEntries(sm_pFirstDeletedItem, sm_pLastDeletedItem);
    delete sm_pMemoryAuditor;
    sm_pMemoryAuditor = nullptr;
}

long CQXMemoryAuditor::AddEntry(void* pAddress, long lSize, const char* pszText, const char* pszSecondText)
{
    // A null address skips the allocation; both it and a failed allocation count one failed
    // addition and still return 1.
    SEntry* pEntry = pAddress ? new (std::nothrow) SEntry() : nullptr;
    if (!pEntry) {
        ++m_lFailedAdditions;
        return 1;
    }
    // Pre-increment makes the first serial number 1, and failed additions take no number.
    pEntry->lSerialNumber = ++m_lEntriesAdded;
    pEntry->pAddress = pAddress;
    pEntry->lSize = lSize;
    CopyTextBounded(pEntry->szText, sizeof pEntry->szText, pszText);
    CopyTextBounded(pEntry->szSecondText, sizeof pEntry->szSecondText, pszSecondText);
    AppendEntry(sm_pFirstItem, sm_pLastItem, pEntry);
    ++m_lTotalEntries;
    return 1;
}

long CQXMemoryAuditor::DeleteEntry(void* pAddress, const char* pszNote)
{
    if (SEntry* pEntry = FindNewest(sm_pLastItem, pAddress)) {
        UnlinkEntry(sm_pFirstItem, sm_pLastItem, pEntry);
        // Without a note the field stays empty, as SEntry() value-initializes the entry.
        if (pszNote)
            CopyTextBounded(pEntry->szDeletionNote, sizeof pEntry->szDeletionNote, pszNote);
        // Keeping the entry on the struck-off list lets a later delete of the same address count
        // as a multiple deletion.
        AppendEntry(sm_pFirstDeletedItem, sm_pLastDeletedItem, pEntry);
        ++m_lEntriesRemoved;
        --m_lTotalEntries;
        return 1;
    }
    // An address found only among struck-off entries was already deleted.
    if (FindNewest(sm_pLastDeletedItem, pAddress)) {
        ++m_lMultipleDeletions;
        return 1;
    }
    ++m_lNonExistentDeletions;
    return 0;
}

long CQXMemoryAuditor::GetTotalRegisteredMemory() const
{
    long lBytes = 0;
    for (const SEntry* pEntry = sm_pFirstItem; pEntry; pEntry = pEntry->pNext)
        lBytes += pEntry->lSize;
    return lBytes;
}

long CQXMemoryAuditor::DumpRegisterStats()
{
    // Listed entries are counted by walking the list rather than taken from m_lTotalEntries.
    long lListed = 0;
    for (const SEntry* pEntry = sm_pFirstItem; pEntry; pEntry = pEntry->pNext)
        ++lListed;
    WriteStatistics(kRegisterLabels, lListed, GetTotalRegisteredMemory());
    return 1;
}

long CQXMemoryAuditor::DumpMemoryRegister()
{
    long lListed = 0;
    long lBytes = 0;
    // Each entry is unlinked and deleted once printed, so the report empties the register while
    // the counters keep their values.
    while (SEntry* pEntry = sm_pFirstItem) {
        std::fprintf(m_pOutput, "%ld: %-30s %-27s %ld bytes\n", pEntry->lSerialNumber, pEntry->szSecondText,
                     pEntry->szText, pEntry->lSize);
        lBytes += pEntry->lSize;
        UnlinkEntry(sm_pFirstItem, sm_pLastItem, pEntry);
        delete pEntry;
        if (++lListed % kReportLinesPerPage == 0) {
            std::fflush(m_pOutput);
            std::fgetc(m_pInput);
        }
    }
    FreeEntries(sm_pFirstDeletedItem, sm_pLastDeletedItem);
    WriteStatistics(kLeakReportLabels, lListed, lBytes);
    return 1;
}

void CQXMemoryAuditor::SetConsoleStreams(std::FILE* pOutput, std::FILE* pInput)
{
    m_pOutput = pOutput;
    m_pInput = pInput;
}

void CQXMemoryAuditor::WriteStatistics(const StatisticsLabels& labels, long lListed, long lBytes)
{
    // The counts follow the label order; the byte line is written apart, after a blank line.
    const long kCounts[kStatisticsLines - 1] = {m_lEntriesAdded,      m_lFailedAdditions,      m_lEntriesRemoved,
                                                m_lMultipleDeletions, m_lNonExistentDeletions, m_lTotalEntries,
                                                lListed};
    std::fputs("\r\n", m_pOutput);
    for (int i = 0; i < kStatisticsLines - 1; ++i)
        std::fprintf(m_pOutput, "%s%ld\r\n", labels[i], kCounts[i]);
    std::fprintf(m_pOutput, "\r\n%s%ld bytes\r\n", labels[kStatisticsLines - 1], lBytes);
    WaitForKey();
}

void CQXMemoryAuditor::WaitForKey()
{
    std::fflush(m_pOutput);
    std::fgetc(m_pInput);
    // Clearing the end-of-file or error flag makes the next wait read again instead of failing at
    // once.
    std::clearerr(m_pInput);
}
