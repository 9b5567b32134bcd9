// CQXDataSpace: the store of zero-filled chunks from which every table column takes
// its memory. Chunks are named by index; the records of freed chunks are recycled by
// best fit. A data space made without a swap directory, as the linked objects make
// the process-wide one, keeps every chunk in memory.
//
// A data space made with a swap directory pages: its chunks have their place in a
// swap file there, and at most kRAMLimit of those not kept in memory are in memory
// at once, the oldest going back to the file first. The buffer of a pageable chunk
// is valid until the chunk is paged out; a region keeps its chunks in memory, so the
// addresses of its atoms hold. A chunk whose copy to the file fails stays in memory.
#pragma once

#include "QXObject.h"

#include <cstddef>
#include <cstdio>
#include <mutex>

class CQXDataSpace : public CQXObject {
public:
    static constexpr long kMasterListGrowth = 128;
    static constexpr long kRAMLimit = 128;
    static constexpr std::size_t kSwapDirectoryCapacity = 255;
    static constexpr std::size_t kSwapFileNameCapacity = 33;

    CQXDataSpace();
    // Pages in a swap file created in 'pszDirectory' (the working directory when null
    // or empty). A directory too long for its buffer, or one the file cannot be
    // created in, leaves the data space without paging.
    explicit CQXDataSpace(const char* pszDirectory);
    ~CQXDataSpace() override;

    // Index of a new chunk of 'lSize' zero-filled bytes; -1 when it could not be made.
    long AssignChunk(long lSize);
    // Frees the chunk's memory and puts its record on the free list.
    void FreeChunk(long lIndex);
    // The chunk's memory, read back from the swap file first when it was paged out;
    // null for a free chunk, an unknown index or a failed read.
    unsigned char* FindChunk(long lIndex);
    // Marks a chunk in memory as changed; false when it is not in memory.
    bool SetNeedsFlush(long lIndex);
    // Hold the data space: no chunk is assigned, freed or paged meanwhile. The holder
    // must not call those itself; the mutex is not recursive.
    void AcquireDataSpace() const { m_tMutex.lock(); }
    void ReleaseDataSpace() const { m_tMutex.unlock(); }

    // Paging. Each is true when done, or when there was nothing to do; false when the
    // data space does not page, the chunk cannot take part, or the file refused.
    bool OpenDataSpaceFile();
    bool CloseDataSpaceFile();
    // Writes the chunk's memory to its place in the file when it changed, or always
    // with 'bForce'.
    bool CopyChunkToDisk(long lIndex, bool bForce);
    // Reads a paged-out chunk back into new memory.
    bool CopyChunkToRAM(long lIndex);
    // Pages out the oldest chunks of the RAM list until fewer than 'lLimit' are left.
    bool ReleaseRAM(long lLimit);
    // Pages out every chunk of the RAM list.
    bool ScramRAM();
    // A chunk kept in memory is never paged out; one not kept joins the RAM list.
    bool SetKeepInRAM(long lIndex, bool bKeep);

    bool IsPaging() const;
    // The file's path; empty while none is open.
    const char* GetSwapFilePath() const { return m_szSwapFilePath; }
    // Where the next new chunk goes in the swap file; 0 while the data space does not page.
    long GetFileEnd() const;
    long GetChunkCount() const;
    long GetFreeListLength() const;
    long GetRAMListLength() const;
    long GetExtensionCount() const;
    // The size of the chunk record 'lIndex' (free or not); -1 for an unknown index.
    long GetChunkSize(long lIndex) const;
    bool IsChunkFree(long lIndex) const;
    bool IsChunkInMemory(long lIndex) const;
    bool IsChunkKeptInRAM(long lIndex) const;
    bool ChunkNeedsFlush(long lIndex) const;
    long GetDiskWrites(long lIndex) const;
    long GetDiskReads(long lIndex) const;

private:
    // One record per chunk index, kept for the life of the data space, on the free
    // list or the RAM list at most.
    struct SQXChunk {
        long lIndex;
        long lFileOffset;
        unsigned char* pBuffer;
        long lSize;
        bool bKeepInRAM;
        bool bNeedsFlush;
        bool bOnFreeList;
        bool bOnRAMList;
        long lDiskWrites;
        long lDiskReads;
        SQXChunk* pPrevious;
        SQXChunk* pNext;
    };
    // The two lists the records are linked into.
    struct SQXChunkList {
        SQXChunk* pHead = nullptr;
        SQXChunk* pTail = nullptr;
        long lLength = 0;
    };

    SQXChunk* NewChunkRecord(long lFileOffset, long lSize);
    bool ExtendMasterList();
    void AppendToFreeList(SQXChunk* pChunk);
    void RemoveFromFreeList(SQXChunk* pChunk);
    void AppendToRAMList(SQXChunk* pChunk);
    void RemoveFromRAMList(SQXChunk* pChunk);
    static void LinkAtTail(SQXChunkList* pList, SQXChunk* pChunk);
    static void Unlink(SQXChunkList* pList, SQXChunk* pChunk);
    SQXChunk* FindRecord(long lIndex) const;
    // 'fnRead' of the record 'lIndex' under the mutex; 'tMissing' for an unknown index.
    template <typename T, typename F>
    T ReadRecord(long lIndex, T tMissing, F fnRead) const
    {
        std::lock_guard<std::mutex> tGuard(m_tMutex);
        const SQXChunk* pChunk = FindRecord(lIndex);
        return pChunk ? fnRead(*pChunk) : tMissing;
    }
    // The same operations, with the mutex held.
    bool OpenFile();
    void CloseFile();
    bool WriteChunk(SQXChunk* pChunk);
    bool CopyToDisk(SQXChunk* pChunk, bool bForce);
    bool CopyToRAM(SQXChunk* pChunk);
    void PageOut(long lLimit);
    // Gives a new chunk its place in the file; one that cannot be written stays in memory.
    void PlaceInFile(SQXChunk* pChunk);

    bool m_bPaging = false;
    std::FILE* m_pSwapFile = nullptr;
    char m_szSwapDirectory[kSwapDirectoryCapacity] = {};
    char m_szSwapFileName[kSwapFileNameCapacity] = {};
    char m_szSwapFilePath[kSwapDirectoryCapacity + 1 + kSwapFileNameCapacity] = {};
    long m_lFileEnd = 0;
    SQXChunk** m_ppMasterList = nullptr;
    SQXChunkList m_tFreeList;
    SQXChunkList m_tRAMList;
    long m_lMasterListCapacity = 0;
    long m_lChunkCount = 0;
    long m_lExtensionCount = 0;
    mutable std::mutex m_tMutex;
};
