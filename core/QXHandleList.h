// CQXHandleList: the process-wide map from 64-bit object handles to linked objects.
// A handle is block + slot * 2^32 with blocks of 1024 slots; block 0 is never
// assigned from, so 0 names nothing, and handles are never reused.
#pragma once

#include "QXObject.h"

#include <atomic>
#include <mutex>

class CQXLinkedObject;

class CQXHandleList : public CQXObject {
public:
    static constexpr unsigned int kSlotsPerBlock = 1024;
    static constexpr long kBlockListGrowth = 128;

    CQXHandleList();
    ~CQXHandleList() override;

    // Gives 'pObject' its handle unless it already has one, and returns it; 0 when
    // no slot could be allocated.
    unsigned long long AssignHandle(CQXLinkedObject* pObject);
    using Slot = std::atomic<CQXLinkedObject*>;

    // The slot that keeps the handle's object; null for a handle outside the blocks.
    // A slot lives as long as the list and holds null once its object is destroyed,
    // so a lookup kept elsewhere stays good while the slot still holds its object.
    // Lock-free: readers never wait for an assignment or a retirement. Inline, since
    // every call by handle starts with it: a few loads.
    const Slot* FindSlot(unsigned long long ullHandle) const
    {
        // Blocks beyond the current one are null and slots not yet handed out hold
        // null, so bounds checks alone give the answer of the full validity rule.
        unsigned int uBlock = DecodeLeft(ullHandle);
        unsigned int uSlot = DecodeRight(ullHandle);
        if (uSlot >= kSlotsPerBlock)
            return nullptr;
        const SQXBlockList* pList = m_pBlockList.load(std::memory_order_acquire);
        if (!pList || static_cast<long>(uBlock) >= pList->lCapacity)
            return nullptr;
        const Slot* pBlock = pList->pBlocks[uBlock].load(std::memory_order_acquire);
        return pBlock ? pBlock + uSlot : nullptr;
    }
    // The object in the handle's slot; null for an invalid handle or a destroyed
    // object.
    CQXLinkedObject* GetObjectFromHandle(unsigned long long ullHandle) const
    {
        const Slot* pSlot = FindSlot(ullHandle);
        return pSlot ? pSlot->load(std::memory_order_acquire) : nullptr;
    }
    // The same under the mutex, counting one user of the object found; retirement
    // takes the mutex too, so the object cannot go between the lookup and the count.
    CQXLinkedObject* UseObjectFromHandle(unsigned long long ullHandle);
    // Clears the handle's slot; returns whether the handle was valid.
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

    // Changes whenever a handle list is made or destroyed: a lookup kept from an
    // earlier list, whose slots may be gone, is told by it.
    static unsigned long GetListEpoch() { return sm_ulListEpoch.load(std::memory_order_acquire); }

    long GetBlockListCapacity() const;
    long GetExtensionCount() const;

private:
    // One generation of the block list. Readers may still hold an older one after
    // the list grows, so older generations live until the handle list dies.
    struct SQXBlockList {
        long lCapacity;
        std::atomic<Slot*>* pBlocks;
        SQXBlockList* pOlder;
    };

    // Splits 'ullHandle' and applies the validity rule: a slot of an earlier block,
    // or a slot already handed out in the current block. The mutex is held.
    bool DecodeHandle(unsigned long long ullHandle, unsigned int* puBlock, unsigned int* puSlot) const;
    bool AppendHandleList();
    bool ExtendHandleListList();
    static SQXBlockList* NewBlockList(long lCapacity);

    static std::atomic<unsigned long> sm_ulListEpoch;

    std::atomic<SQXBlockList*> m_pBlockList{nullptr};
    long m_lCurrentBlock = 1;
    long m_lUsedSlots = 0;
    long m_lExtensionCount = 0;
    mutable std::mutex m_tMutex;
};
