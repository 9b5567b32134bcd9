// CQXDataSpace: chunk assignment by best fit over the free list, the master list of
// chunk records, and paging through a swap file with the RAM list.

#include "QXDataSpace.h"

#include "QXTextCopy.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>

namespace {

// Swap file names taken in turn when the one of this second is in use already.
constexpr long kSwapNameAttempts = 1000;

}  // namespace

CQXDataSpace::CQXDataSpace()
{
    SetObjectTag("__ODASP__");
    std::snprintf(m_szSwapFileName, sizeof m_szSwapFileName, "DS%ld.qxd", static_cast<long>(std::time(nullptr)));
}

// This form keeps the root's tag.
CQXDataSpace::CQXDataSpace(const char* pszDirectory)
{
    std::snprintf(m_szSwapFileName, sizeof m_szSwapFileName, "DS%ld.qxd", static_cast<long>(std::time(nullptr)));
    if (pszDirectory && std::strlen(pszDirectory) >= sizeof m_szSwapDirectory)
        return;  // cut short, it would name another directory
    CopyTextBounded(m_szSwapDirectory, sizeof m_szSwapDirectory, pszDirectory);
    m_bPaging = true;
    OpenDataSpaceFile();
}

CQXDataSpace::~CQXDataSpace()
{
    for (long i = 0; i < m_lChunkCount; ++i) {
        std::free(m_ppMasterList[i]->pBuffer);
        delete m_ppMasterList[i];
    }
    std::free(m_ppMasterList);
    CloseFile();
}

long CQXDataSpace::AssignChunk(long lSize)
{
    if (lSize <= 0)
        return -1;
    std::lock_guard<std::mutex> tGuard(m_tMutex);

    // Best fit: an exact size is taken at once, else the smallest larger record
    // (the first met among equals).
    SQXChunk* pExact = nullptr;
    SQXChunk* pLarger = nullptr;
    for (SQXChunk* pChunk = m_tFreeList.pHead; pChunk; pChunk = pChunk->pNext) {
        if (pChunk->lSize == lSize) {
            pExact = pChunk;
            break;
        }
        if (pChunk->lSize > lSize && (!pLarger || pChunk->lSize < pLarger->lSize))
            pLarger = pChunk;
    }

    unsigned char* pBuffer = static_cast<unsigned char*>(std::calloc(1, static_cast<std::size_t>(lSize)));
    if (!pBuffer)
        return -1;

    SQXChunk* pChosen = pExact;
    if (pExact) {
        RemoveFromFreeList(pExact);
        pExact->lDiskWrites = 0;
        pExact->lDiskReads = 0;
    } else if (pLarger) {
        pChosen = NewChunkRecord(pLarger->lFileOffset, lSize);
        if (pChosen) {
            // The larger record stays free with what remains of it.
            pLarger->lFileOffset += lSize;
            pLarger->lSize -= lSize;
            pLarger->lDiskWrites = 0;
            pLarger->lDiskReads = 0;
        }
    } else {
        pChosen = NewChunkRecord(m_lFileEnd, lSize);
    }
    if (!pChosen) {
        std::free(pBuffer);
        return -1;
    }
    if (!pChosen->bKeepInRAM)
        AppendToRAMList(pChosen);
    pChosen->pBuffer = pBuffer;
    PlaceInFile(pChosen);
    return pChosen->lIndex;
}

// A new chunk at the end of the file extends it; a recycled place is written over.
// Neither counts as a disk write. The place stays the chunk's even when the write
// fails, so that no other chunk is given it.
void CQXDataSpace::PlaceInFile(SQXChunk* pChunk)
{
    if (!m_bPaging)
        return;
    bool bWritten = WriteChunk(pChunk);
    if (pChunk->lFileOffset == m_lFileEnd)
        m_lFileEnd += pChunk->lSize;
    if (!bWritten) {
        RemoveFromRAMList(pChunk);
        pChunk->bKeepInRAM = true;
    }
}

void CQXDataSpace::FreeChunk(long lIndex)
{
    std::lock_guard<std::mutex> tGuard(m_tMutex);
    SQXChunk* pChunk = FindRecord(lIndex);
    if (!pChunk || pChunk->bOnFreeList)
        return;
    RemoveFromRAMList(pChunk);
    std::free(pChunk->pBuffer);
    pChunk->pBuffer = nullptr;
    pChunk->bNeedsFlush = false;
    AppendToFreeList(pChunk);
}

unsigned char* CQXDataSpace::FindChunk(long lIndex)
{
    std::lock_guard<std::mutex> tGuard(m_tMutex);
    SQXChunk* pChunk = FindRecord(lIndex);
    if (!pChunk || pChunk->bOnFreeList)
        return nullptr;
    if (!pChunk->pBuffer)
        CopyToRAM(pChunk);
    return pChunk->pBuffer;
}

bool CQXDataSpace::SetNeedsFlush(long lIndex)
{
    std::lock_guard<std::mutex> tGuard(m_tMutex);
    SQXChunk* pChunk = FindRecord(lIndex);
    if (!pChunk || !pChunk->pBuffer)
        return false;
    pChunk->bNeedsFlush = true;
    return true;
}

bool CQXDataSpace::OpenDataSpaceFile()
{
    std::lock_guard<std::mutex> tGuard(m_tMutex);
    return OpenFile();
}

// The file is made anew, never taken over: a name in use gives way to the next one.
bool CQXDataSpace::OpenFile()
{
    if (!m_bPaging)
        return false;
    if (m_pSwapFile)
        return true;
    const char* pszDirectory = m_szSwapDirectory[0] ? m_szSwapDirectory : ".";
    long lStamp = static_cast<long>(std::time(nullptr));
    for (long lAttempt = 0; lAttempt < kSwapNameAttempts; ++lAttempt) {
        std::snprintf(m_szSwapFileName, sizeof m_szSwapFileName, "DS%ld.qxd", lStamp + lAttempt);
        int nPath = std::snprintf(m_szSwapFilePath, sizeof m_szSwapFilePath, "%s/%s", pszDirectory, m_szSwapFileName);
        if (nPath < 0 || static_cast<std::size_t>(nPath) >= sizeof m_szSwapFilePath)
            break;
        errno = 0;
        m_pSwapFile = std::fopen(m_szSwapFilePath, "w+bx");
        if (m_pSwapFile)
            return true;
        if (errno != EEXIST)
            break;
    }
    m_szSwapFilePath[0] = '\0';
    m_bPaging = false;  // without its file the data space keeps every chunk in memory
    return false;
}

bool CQXDataSpace::CloseDataSpaceFile()
{
    std::lock_guard<std::mutex> tGuard(m_tMutex);
    CloseFile();
    return true;
}

void CQXDataSpace::CloseFile()
{
    if (!m_pSwapFile)
        return;
    std::fclose(m_pSwapFile);
    m_pSwapFile = nullptr;
    std::remove(m_szSwapFilePath);
    m_szSwapFilePath[0] = '\0';
}

bool CQXDataSpace::WriteChunk(SQXChunk* pChunk)
{
    return m_pSwapFile && pChunk->pBuffer && std::fseek(m_pSwapFile, pChunk->lFileOffset, SEEK_SET) == 0 &&
           std::fwrite(pChunk->pBuffer, 1, static_cast<std::size_t>(pChunk->lSize), m_pSwapFile) ==
               static_cast<std::size_t>(pChunk->lSize) &&
           std::fflush(m_pSwapFile) == 0;
}

bool CQXDataSpace::CopyChunkToDisk(long lIndex, bool bForce)
{
    std::lock_guard<std::mutex> tGuard(m_tMutex);
    SQXChunk* pChunk = FindRecord(lIndex);
    return pChunk && CopyToDisk(pChunk, bForce);
}

bool CQXDataSpace::CopyToDisk(SQXChunk* pChunk, bool bForce)
{
    if (!m_bPaging || !pChunk->pBuffer)
        return false;
    if (!pChunk->bNeedsFlush && !bForce)
        return true;
    if (!WriteChunk(pChunk))
        return false;
    pChunk->bNeedsFlush = false;
    ++pChunk->lDiskWrites;
    return true;
}

bool CQXDataSpace::CopyChunkToRAM(long lIndex)
{
    std::lock_guard<std::mutex> tGuard(m_tMutex);
    SQXChunk* pChunk = FindRecord(lIndex);
    return pChunk && !pChunk->bOnFreeList && CopyToRAM(pChunk);
}

// A short read leaves the chunk on disk as it was, for a later attempt.
bool CQXDataSpace::CopyToRAM(SQXChunk* pChunk)
{
    if (pChunk->pBuffer)
        return true;
    if (!m_bPaging || !m_pSwapFile)
        return false;
    auto* pBuffer = static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(pChunk->lSize)));
    if (!pBuffer)
        return false;
    if (std::fseek(m_pSwapFile, pChunk->lFileOffset, SEEK_SET) != 0 ||
        std::fread(pBuffer, 1, static_cast<std::size_t>(pChunk->lSize), m_pSwapFile) !=
            static_cast<std::size_t>(pChunk->lSize)) {
        std::free(pBuffer);
        return false;
    }
    if (!pChunk->bKeepInRAM)
        AppendToRAMList(pChunk);
    pChunk->pBuffer = pBuffer;
    pChunk->bNeedsFlush = false;
    ++pChunk->lDiskReads;
    return true;
}

bool CQXDataSpace::ReleaseRAM(long lLimit)
{
    std::lock_guard<std::mutex> tGuard(m_tMutex);
    if (!m_bPaging)
        return false;
    PageOut(lLimit);
    return true;
}

// Oldest first. A chunk whose changes cannot be written back keeps its memory and
// is kept in memory from then on.
void CQXDataSpace::PageOut(long lLimit)
{
    while (m_tRAMList.lLength >= lLimit && m_tRAMList.pHead) {
        SQXChunk* pChunk = m_tRAMList.pHead;
        RemoveFromRAMList(pChunk);
        if (pChunk->bNeedsFlush && !CopyToDisk(pChunk, false)) {
            pChunk->bKeepInRAM = true;
            continue;
        }
        std::free(pChunk->pBuffer);
        pChunk->pBuffer = nullptr;
    }
}

bool CQXDataSpace::ScramRAM()
{
    return ReleaseRAM(0);
}

// Without paging every chunk is kept in memory, and stays so.
bool CQXDataSpace::SetKeepInRAM(long lIndex, bool bKeep)
{
    std::lock_guard<std::mutex> tGuard(m_tMutex);
    SQXChunk* pChunk = FindRecord(lIndex);
    if (!pChunk || pChunk->bOnFreeList || (!bKeep && !m_bPaging))
        return false;
    if (bKeep)
        RemoveFromRAMList(pChunk);
    else if (pChunk->bKeepInRAM && pChunk->pBuffer)
        AppendToRAMList(pChunk);
    pChunk->bKeepInRAM = bKeep;
    return true;
}

CQXDataSpace::SQXChunk* CQXDataSpace::NewChunkRecord(long lFileOffset, long lSize)
{
    // The list grows as the record that fills it is made; a failure to grow matters
    // only once no entry is left.
    if (m_lChunkCount + 1 >= m_lMasterListCapacity)
        ExtendMasterList();
    if (m_lChunkCount >= m_lMasterListCapacity)
        return nullptr;
    SQXChunk* pChunk = new (std::nothrow) SQXChunk{m_lChunkCount, lFileOffset, nullptr, lSize, !m_bPaging, false, false,
                                                    false, 0, 0, nullptr, nullptr};
    if (!pChunk)
        return nullptr;
    m_ppMasterList[m_lChunkCount++] = pChunk;
    return pChunk;
}

bool CQXDataSpace::ExtendMasterList()
{
    long lCapacity = m_lMasterListCapacity + kMasterListGrowth;
    SQXChunk** ppList = static_cast<SQXChunk**>(
        std::calloc(static_cast<std::size_t>(lCapacity), sizeof(SQXChunk*)));
    if (!ppList)
        return false;
    if (m_ppMasterList)
        std::memcpy(ppList, m_ppMasterList, static_cast<std::size_t>(m_lChunkCount) * sizeof(SQXChunk*));
    std::free(m_ppMasterList);
    m_ppMasterList = ppList;
    m_lMasterListCapacity = lCapacity;
    ++m_lExtensionCount;
    return true;
}

void CQXDataSpace::AppendToFreeList(SQXChunk* pChunk)
{
    LinkAtTail(&m_tFreeList, pChunk);
    pChunk->bOnFreeList = true;
}

void CQXDataSpace::RemoveFromFreeList(SQXChunk* pChunk)
{
    Unlink(&m_tFreeList, pChunk);
    pChunk->bOnFreeList = false;
}

// The oldest chunks make room first, so that at most kRAMLimit are on the list.
void CQXDataSpace::AppendToRAMList(SQXChunk* pChunk)
{
    PageOut(kRAMLimit);
    LinkAtTail(&m_tRAMList, pChunk);
    pChunk->bOnRAMList = true;
}

void CQXDataSpace::RemoveFromRAMList(SQXChunk* pChunk)
{
    if (!pChunk->bOnRAMList)
        return;
    Unlink(&m_tRAMList, pChunk);
    pChunk->bOnRAMList = false;
}

void CQXDataSpace::LinkAtTail(SQXChunkList* pList, SQXChunk* pChunk)
{
    pChunk->pPrevious = pList->pTail;
    pChunk->pNext = nullptr;
    if (pList->pTail)
        pList->pTail->pNext = pChunk;
    else
        pList->pHead = pChunk;
    pList->pTail = pChunk;
    ++pList->lLength;
}

void CQXDataSpace::Unlink(SQXChunkList* pList, SQXChunk* pChunk)
{
    if (pChunk->pPrevious)
        pChunk->pPrevious->pNext = pChunk->pNext;
    else
        pList->pHead = pChunk->pNext;
    if (pChunk->pNext)
        pChunk->pNext->pPrevious = pChunk->pPrevious;
    else
        pList->pTail = pChunk->pPrevious;
    pChunk->pPrevious = nullptr;
    pChunk->pNext = nullptr;
    --pList->lLength;
}

CQXDataSpace::SQXChunk* CQXDataSpace::FindRecord(long lIndex) const
{
    if (lIndex < 0 || lIndex >= m_lChunkCount)
        return nullptr;
    return m_ppMasterList[lIndex];
}

bool CQXDataSpace::IsPaging() const
{
    std::lock_guard<std::mutex> tGuard(m_tMutex);
    return m_bPaging;
}

long CQXDataSpace::GetFileEnd() const
{
    std::lock_guard<std::mutex> tGuard(m_tMutex);
    return m_lFileEnd;
}

long CQXDataSpace::GetChunkCount() const
{
    std::lock_guard<std::mutex> tGuard(m_tMutex);
    return m_lChunkCount;
}

long CQXDataSpace::GetFreeListLength() const
{
    std::lock_guard<std::mutex> tGuard(m_tMutex);
    return m_tFreeList.lLength;
}

long CQXDataSpace::GetRAMListLength() const
{
    std::lock_guard<std::mutex> tGuard(m_tMutex);
    return m_tRAMList.lLength;
}

long CQXDataSpace::GetExtensionCount() const
{
    std::lock_guard<std::mutex> tGuard(m_tMutex);
    return m_lExtensionCount;
}

long CQXDataSpace::GetChunkSize(long lIndex) const
{
    return ReadRecord(lIndex, -1L, [](const SQXChunk& tChunk) { return tChunk.lSize; });
}

bool CQXDataSpace::IsChunkFree(long lIndex) const
{
    return ReadRecord(lIndex, false, [](const SQXChunk& tChunk) { return tChunk.bOnFreeList; });
}

bool CQXDataSpace::IsChunkInMemory(long lIndex) const
{
    return ReadRecord(lIndex, false, [](const SQXChunk& tChunk) { return tChunk.pBuffer != nullptr; });
}

bool CQXDataSpace::IsChunkKeptInRAM(long lIndex) const
{
    return ReadRecord(lIndex, false, [](const SQXChunk& tChunk) { return tChunk.bKeepInRAM; });
}

bool CQXDataSpace::ChunkNeedsFlush(long lIndex) const
{
    return ReadRecord(lIndex, false, [](const SQXChunk& tChunk) { return tChunk.bNeedsFlush; });
}

long CQXDataSpace::GetDiskWrites(long lIndex) const
{
    return ReadRecord(lIndex, 0L, [](const SQXChunk& tChunk) { return tChunk.lDiskWrites; });
}

long CQXDataSpace::GetDiskReads(long lIndex) const
{
    return ReadRecord(lIndex, 0L, [](const SQXChunk& tChunk) { return tChunk.lDiskReads; });
}
