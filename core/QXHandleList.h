// CQXHandleList: the process-wide map from 64-bit object handles to linked objects.
// A handle is block + slot * 2^32 with blocks of 1024 slots; block 0 is never
// assigned from, so 0 names nothing, and handles are never reused. The storage of a
// block whose every slot was handed out and released serves a later block, so what
// the list holds follows the objects alive, not the handles ever handed out.
#pragma once

#include "QXObject.h"

#include <atomic>
#include <cstddef>
#include <mutex>

class CQXLinkedObject;

class CQXHandleList : public CQXObject {
public:
    static constexpr unsigned int kSlotsPerBlock = 1024;

    CQXHandleList();
    ~CQXHandleList() override;

    // Gives 'pObject' its handle unless it already has one, and returns it; 0 when
    // no slot could be allocated or every handle was handed out.
    unsigned long long AssignHandle(CQXLinkedObject* pObject);
    using Slot = std::atomic<CQXLinkedObject*>;

    // The slot that holds the handle's object; null for a handle whose object is gone
    // or was never there. Until the slot is emptied it holds the object; after that
    // its storage may come to serve another block, which changes GetListEpoch first.
    // Lock-free: readers never wait for an assignment or a retirement. Inline, since
    // every call by handle starts with it: a few loads.
    const Slot* FindSlot(unsigned long long ullHandle) const
    {
        const Slot* pSlot = nullptr;
        return ReadHandle(ullHandle, &pSlot) ? pSlot : nullptr;
    }
    // The handle's object and, at '*ppSlot', the slot it was read from, as one read:
    // null, with '*ppSlot' untouched, where FindSlot gives null.
    CQXLinkedObject* FindObjectAndSlot(unsigned long long ullHandle, const Slot** ppSlot) const
    {
        return ReadHandle(ullHandle, ppSlot);
    }
    // The object in the handle's slot; null for an invalid handle or a destroyed
    // object, also while its block's storage is being recycled.
    CQXLinkedObject* GetObjectFromHandle(unsigned long long ullHandle) const
    {
        const Slot* pSlot = nullptr;
        return ReadHandle(ullHandle, &pSlot);
    }
    // The same under the mutex, counting one user of the object found; retirement
    // takes the mutex too, so the object cannot go between the lookup and the count.
    CQXLinkedObject* UseObjectFromHandle(unsigned long long ullHandle);
    // Empties the handle's slot; returns whether the handle was valid.
    bool MarkHandleDeleted(unsigned long long ullHandle);
    // Whether a handle, or its block and slot, was handed out: a slot of an earlier
    // block, or one already given in the current block. A destroyed object's handle
    // stays valid and names nothing.
    bool ValidateHandle(unsigned long long ullHandle) const;
    bool ValidateHandle(unsigned int uBlock, unsigned int uSlot) const;
    // Hold the list: no handle is assigned, retired or validated meanwhile (lookups
    // go on). The holder must not call those itself; the mutex is not recursive.
    void AcquireHandleList() const { m_tMutex.lock(); }
    void ReleaseHandleList() const { m_tMutex.unlock(); }

    static unsigned long long EncodeHandle(unsigned int uBlock, unsigned int uSlot)
    {
        return static_cast<unsigned long long>(uBlock) |
               (static_cast<unsigned long long>(uSlot) << 32);
    }
    static unsigned int DecodeLeft(unsigned long long ullHandle)
    {
        return static_cast<unsigned int>(ullHandle & 0xFFFFFFFFull);
    }
    static unsigned int DecodeRight(unsigned long long ullHandle)
    {
        return static_cast<unsigned int>(ullHandle >> 32);
    }

    // Changes whenever a handle list is made or destroyed, and whenever a block's
    // storage is recycled: a slot found before may then be gone or serve another
    // handle.
    static unsigned long GetListEpoch() { return sm_ulListEpoch.load(std::memory_order_acquire); }
    // Changes the epoch, so that no slot found before holds any more.
    static void AdvanceListEpoch() { sm_ulListEpoch.fetch_add(1, std::memory_order_acq_rel); }
    // Whether 'pSlot', found by FindSlot in epoch 'ulEpoch', still holds 'pObject'.
    // The epoch is read before the slot, since a destroyed list freed its slots, and
    // again after it: recycled storage takes new objects only once the epoch has
    // changed, so a slot holding an object stored since (which may lie at the very
    // address kept) makes the change visible to the second read, which comes after
    // the acquiring load of the slot. With the first read alone, a reader could take
    // the epoch, sleep through a recycling and find a new object at the old address.
    static bool StillHolds(const Slot* pSlot, const CQXLinkedObject* pObject, unsigned long ulEpoch)
    {
        return GetListEpoch() == ulEpoch && pSlot->load(std::memory_order_acquire) == pObject &&
               GetListEpoch() == ulEpoch;
    }

    // Bytes of slot storage and of the tables above it, pooled storage included:
    // what the handles cost beyond the list itself.
    std::size_t GetStorageBytes() const;

private:
    // Block b is entry b % 1024 of page b / 1024 % 1024 of volume b / 2^20: three
    // loads from the volume list reach a block, and every level is recycled like
    // the blocks once the handles under it are all handed out and released.
    static constexpr unsigned int kFanOut = 1024;
    static constexpr unsigned int kBlocksPerVolume = kFanOut * kFanOut;
    static constexpr unsigned int kVolumes = 4096;
    static_assert(static_cast<unsigned long long>(kVolumes) * kBlocksPerVolume == 1ull << 32,
                  "the volumes cover every 32-bit block index");
    // Block indices are 32 bits: the block after the last one is never opened.
    static constexpr long kBlockLimit = 1L << 32;
    // The index of a block's storage while it serves none.
    static constexpr long kNoBlock = -1;

    struct SQXBlock {
        // The block the storage serves: set before readers can reach it, kNoBlock
        // before it serves another, so a reader that came the wrong way finds out.
        std::atomic<long> lIndex{kNoBlock};
        Slot aSlots[kSlotsPerBlock]{};
        // The mutex holder's. These change with every assignment and release; on a
        // line of their own, readers of the last slots do not feel them.
        alignas(64) unsigned int uLiveSlots = 0;  // slots holding an object
        SQXBlock* pNextPooled = nullptr;
    };
    // A page (of blocks) or a volume (of pages).
    template <typename TChild>
    struct SQXNode {
        std::atomic<TChild*> apChildren[kFanOut]{};
        unsigned int uLiveChildren = 0;  // children placed
        SQXNode* pNextPooled = nullptr;
    };
    using SQXPage = SQXNode<SQXBlock>;
    using SQXVolume = SQXNode<SQXPage>;

    // The storage serving block 'uBlock'; null when it has none. A reader that races
    // a recycling may get storage that serves another block by now: ReadHandle tells.
    SQXBlock* FindBlock(unsigned int uBlock) const
    {
        const SQXVolume* pVolume = m_apVolumes[uBlock / kBlocksPerVolume].load(std::memory_order_acquire);
        if (!pVolume)
            return nullptr;
        const SQXPage* pPage = pVolume->apChildren[uBlock / kFanOut % kFanOut].load(std::memory_order_acquire);
        return pPage ? pPage->apChildren[uBlock % kFanOut].load(std::memory_order_acquire) : nullptr;
    }
    // The handle's object, and its slot at '*ppSlot'. The block's index is read after
    // the slot. Storage is reached through entries placed while it served the block
    // asked for, or through nodes recycled since, and a node is recycled only once
    // every block under it was handed out and released, never to be served again; so
    // when the index read after the slot is the one asked for, the way was current,
    // and the object read was stored while the block served that index.
    CQXLinkedObject* ReadHandle(unsigned long long ullHandle, const Slot** ppSlot) const
    {
        unsigned int uBlock = DecodeLeft(ullHandle);
        unsigned int uSlot = DecodeRight(ullHandle);
        const SQXBlock* pBlock = uSlot < kSlotsPerBlock ? FindBlock(uBlock) : nullptr;
        if (!pBlock)
            return nullptr;
        CQXLinkedObject* pObject = pBlock->aSlots[uSlot].load(std::memory_order_acquire);
        if (pBlock->lIndex.load(std::memory_order_acquire) != static_cast<long>(uBlock))
            return nullptr;
        *ppSlot = &pBlock->aSlots[uSlot];
        return pObject;
    }

    // Splits 'ullHandle' and applies the validity rule: a slot of an earlier block,
    // or a slot already handed out in the current block. The mutex is held.
    bool DecodeHandle(unsigned long long ullHandle, unsigned int* puBlock, unsigned int* puSlot) const;
    // Places storage for the current block, and the page and volume above it where
    // they are missing; null when the memory cannot be had.
    SQXBlock* OpenCurrentBlock();
    // The node at 'rEntry', placed from 'pPool' or made when there is none; a node
    // placed counts in '*puPlaced'.
    template <typename T>
    T* OpenNode(std::atomic<T*>& rEntry, T*& pPool, unsigned int* puPlaced);
    // Empties slot 'uSlot' of 'block', block 'uBlock', and recycles the block and
    // the levels above it that no handle needs any more.
    void ReleaseSlot(SQXBlock& block, unsigned int uBlock, unsigned int uSlot);
    // Whether every block of the 'ulSpan' blocks that hold 'uBlock' was handed out
    // whole: no handle will ever come from them again.
    bool IsHandedOut(unsigned int uBlock, unsigned long ulSpan) const
    {
        return (uBlock / ulSpan + 1) * ulSpan <= static_cast<unsigned long>(m_lCurrentBlock);
    }
    template <typename T>
    T* TakeFromPool(T*& pPool);
    template <typename T>
    static void Pool(T*& pPool, T* pNode);
    template <typename T>
    static void FreePool(T* pPool);
    // Frees a volume, page or block and everything under it.
    template <typename T>
    static void FreeTree(T* pNode);

    static std::atomic<unsigned long> sm_ulListEpoch;

    std::atomic<SQXVolume*> m_apVolumes[kVolumes]{};
    // The block that new handles come from and the slots handed out from it; a full
    // block makes the next one current at once.
    long m_lCurrentBlock = 1;
    long m_lUsedSlots = 0;
    SQXBlock* m_pCurrentBlock = nullptr;
    SQXBlock* m_pPooledBlocks = nullptr;
    SQXPage* m_pPooledPages = nullptr;
    SQXVolume* m_pPooledVolumes = nullptr;
    std::size_t m_cbStorage = 0;
    mutable std::mutex m_tMutex;
};
