// CQXDataSpace: chunk assignment by best fit over the free list, and the master list
// of chunk records.

#include "QXDataSpace.h"

#include <cstdlib>
#include <cstring>
#include <new>

CQXDataSpace::CQXDataSpace()
{
    SetObjectTag("__ODASP__");
}

CQXDataSpace::~CQXDataSpace()
{
    for (long i = 0; i < m_lChunkCount; ++i) {
        if (m_ppMasterList[i])
            std::free(m_ppMasterList[i]->pBuffer);
        delete m_ppMasterList[i];
    }
    std::free(m_ppMasterList);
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
    for (SQXChunk* pChunk = m_pFreeListHead; pChunk; pChunk = pChunk->pNext) {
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
    } else if (pLarger) {
        pChosen = NewChunkRecord(pLarger->lFileOffset, lSize);
        if (pChosen) {
            // The larger record stays free with what remains of it.
            pLarger->lFileOffset += lSize;
            pLarger->lSize -= lSize;
        }
    } else {
        pChosen = NewChunkRecord(m_lFileEnd, lSize);
    }
    if (!pChosen) {
        std::free(pBuffer);
        return -1;
    }
    pChosen->pBuffer = pBuffer;
    return pChosen->lIndex;
}

void CQXDataSpace::FreeChunk(long lIndex)
{
    std::lock_guard<std::mutex> tGuard(m_tMutex);
    SQXChunk* pChunk = FindRecord(lIndex);
    if (!pChunk || pChunk->bOnFreeList)
        return;
    std::free(pChunk->pBuffer);
    pChunk->pBuffer = nullptr;
    AppendToFreeList(pChunk);
}

unsigned char* CQXDataSpace::FindChunk(long lIndex) const
{
    std::lock_guard<std::mutex> tGuard(m_tMutex);
    SQXChunk* pChunk = FindRecord(lIndex);
    return pChunk ? pChunk->pBuffer : nullptr;
}

long CQXDataSpace::GetChunkCount() const
{
    std::lock_guard<std::mutex> tGuard(m_tMutex);
    return m_lChunkCount;
}

long CQXDataSpace::GetFreeListLength() const
{
    std::lock_guard<std::mutex> tGuard(m_tMutex);
    return m_lFreeListLength;
}

long CQXDataSpace::GetExtensionCount() const
{
    std::lock_guard<std::mutex> tGuard(m_tMutex);
    return m_lExtensionCount;
}

long CQXDataSpace::GetChunkSize(long lIndex) const
{
    std::lock_guard<std::mutex> tGuard(m_tMutex);
    SQXChunk* pChunk = FindRecord(lIndex);
    return pChunk ? pChunk->lSize : -1;
}

bool CQXDataSpace::IsChunkFree(long lIndex) const
{
    std::lock_guard<std::mutex> tGuard(m_tMutex);
    SQXChunk* pChunk = FindRecord(lIndex);
    return pChunk && pChunk->bOnFreeList;
}

CQXDataSpace::SQXChunk* CQXDataSpace::NewChunkRecord(long lFileOffset, long lSize)
{
    if (m_lChunkCount >= m_lMasterListCapacity && !ExtendMasterList())
        return nullptr;
    SQXChunk* pChunk = new (std::nothrow) SQXChunk{m_lChunkCount, lFileOffset, nullptr, lSize,
                                                    false, nullptr, nullptr};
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
    pChunk->pPrevious = m_pFreeListTail;
    pChunk->pNext = nullptr;
    if (m_pFreeListTail)
        m_pFreeListTail->pNext = pChunk;
    else
        m_pFreeListHead = pChunk;
    m_pFreeListTail = pChunk;
    pChunk->bOnFreeList = true;
    ++m_lFreeListLength;
}

void CQXDataSpace::RemoveFromFreeList(SQXChunk* pChunk)
{
    if (pChunk->pPrevious)
        pChunk->pPrevious->pNext = pChunk->pNext;
    else
        m_pFreeListHead = pChunk->pNext;
    if (pChunk->pNext)
        pChunk->pNext->pPrevious = pChunk->pPrevious;
    else
        m_pFreeListTail = pChunk->pPrevious;
    pChunk->pPrevious = nullptr;
    pChunk->pNext = nullptr;
    pChunk->bOnFreeList = false;
    --m_lFreeListLength;
}

CQXDataSpace::SQXChunk* CQXDataSpace::FindRecord(long lIndex) const
{
    if (lIndex < 0 || lIndex >= m_lChunkCount)
        return nullptr;
    return m_ppMasterList[lIndex];
}
