// CQXDataSpace: the process-wide store of zero-filled chunks from which every table
// column takes its memory. Chunks are named by index; the records of freed chunks
// are recycled by best fit. Chunks never move, and every chunk stays in memory.
#pragma once

#include "QXObject.h"

#include <mutex>

class CQXDataSpace : public CQXObject {
public:
    static constexpr long kMasterListGrowth = 128;

    CQXDataSpace();
    ~CQXDataSpace() override;

    // Index of a new chunk of 'lSize' zero-filled bytes; -1 when it could not be made.
    long AssignChunk(long lSize);
    // Frees the chunk's memory and puts its record on the free list.
    void FreeChunk(long lIndex);
    // The chunk's memory; null for a free chunk or an unknown index.
    unsigned char* FindChunk(long lIndex) const;

    long GetChunkCount() const;
    long GetFreeListLength() const;
    long GetExtensionCount() const;
    // The size of the chunk record 'lIndex' (free or not); -1 for an unknown index.
    long GetChunkSize(long lIndex) const;
    bool IsChunkFree(long lIndex) const;

private:
    // One record per chunk index, kept for the life of the data space. The file
    // offset tracks where the chunk would lie in a swap file; splitting a larger
    // free record advances it.
    struct SQXChunk {
        long lIndex;
        long lFileOffset;
        unsigned char* pBuffer;
        long lSize;
        bool bOnFreeList;
        SQXChunk* pPrevious;
        SQXChunk* pNext;
    };

    SQXChunk* NewChunkRecord(long lFileOffset, long lSize);
    bool ExtendMasterList();
    void AppendToFreeList(SQXChunk* pChunk);
    void RemoveFromFreeList(SQXChunk* pChunk);
    SQXChunk* FindRecord(long lIndex) const;

    long m_lFileEnd = 0;  // the offset a new chunk would take; no chunk is ever paged
    SQXChunk** m_ppMasterList = nullptr;
    SQXChunk* m_pFreeListHead = nullptr;
    SQXChunk* m_pFreeListTail = nullptr;
    long m_lMasterListCapacity = 0;
    long m_lChunkCount = 0;
    long m_lFreeListLength = 0;
    long m_lExtensionCount = 0;
    mutable std::mutex m_tMutex;
};
