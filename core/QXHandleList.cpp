// CQXHandleList: handle assignment, lock-free lookup, retirement, and the recycling
// of block storage whose handles are all handed out and released. Storage is never
// given back to the allocator while the list lives: a lock-free reader may still be
// reading it, and finds by the block's index that it serves another block.

#include "QXHandleList.h"

#include "QXLinkedObject.h"

#include <new>
#include <type_traits>

std::atomic<unsigned long> CQXHandleList::sm_ulListEpoch{0};

CQXHandleList::CQXHandleList()
{
    AdvanceListEpoch();
    SetObjectTag("__OHAL__");
}

CQXHandleList::~CQXHandleList()
{
    AdvanceListEpoch();
    for (std::atomic<SQXVolume*>& rVolume : m_apVolumes)
        FreeTree(rVolume.load(std::memory_order_relaxed));
    FreePool(m_pPooledBlocks);
    FreePool(m_pPooledPages);
    FreePool(m_pPooledVolumes);
}

unsigned long long CQXHandleList::AssignHandle(CQXLinkedObject* pObject)
{
    if (!pObject)
        return 0;
    std::lock_guard<std::mutex> tGuard(m_tMutex);
    // Tested again under the mutex, so one object never gets two handles.
    unsigned long long ullHandle = pObject->m_ullHandle.load(std::memory_order_acquire);
    if (ullHandle != 0)
        return ullHandle;
    if (!m_pCurrentBlock)
        m_pCurrentBlock = OpenCurrentBlock();
    if (!m_pCurrentBlock)
        return 0;
    m_pCurrentBlock->aSlots[m_lUsedSlots].store(pObject, std::memory_order_release);
    ++m_pCurrentBlock->uLiveSlots;
    ullHandle = EncodeHandle(static_cast<unsigned int>(m_lCurrentBlock), static_cast<unsigned int>(m_lUsedSlots));
    if (++m_lUsedSlots == static_cast<long>(kSlotsPerBlock)) {
        ++m_lCurrentBlock;
        m_lUsedSlots = 0;
        m_pCurrentBlock = nullptr;
    }
    pObject->m_ullHandle.store(ullHandle, std::memory_order_release);
    return ullHandle;
}

CQXHandleList::SQXBlock* CQXHandleList::OpenCurrentBlock()
{
    if (m_lCurrentBlock >= kBlockLimit)
        return nullptr;  // every handle was handed out
    unsigned int uBlock = static_cast<unsigned int>(m_lCurrentBlock);
    SQXVolume* pVolume = OpenNode(m_apVolumes[uBlock / kBlocksPerVolume], m_pPooledVolumes, nullptr);
    SQXPage* pPage = pVolume ? OpenNode(pVolume->apChildren[uBlock / kFanOut % kFanOut], m_pPooledPages,
                                        &pVolume->uLiveChildren)
                             : nullptr;
    SQXBlock* pBlock = pPage ? TakeFromPool(m_pPooledBlocks) : nullptr;
    if (!pBlock)
        return nullptr;
    pBlock->lIndex.store(m_lCurrentBlock, std::memory_order_release);
    pPage->apChildren[uBlock % kFanOut].store(pBlock, std::memory_order_release);
    ++pPage->uLiveChildren;
    return pBlock;
}

template <typename T>
T* CQXHandleList::OpenNode(std::atomic<T*>& rEntry, T*& pPool, unsigned int* puPlaced)
{
    T* pNode = rEntry.load(std::memory_order_relaxed);
    if (pNode)
        return pNode;
    pNode = TakeFromPool(pPool);
    if (!pNode)
        return nullptr;
    rEntry.store(pNode, std::memory_order_release);
    if (puPlaced)
        ++*puPlaced;
    return pNode;
}

CQXLinkedObject* CQXHandleList::UseObjectFromHandle(unsigned long long ullHandle)
{
    std::lock_guard<std::mutex> tGuard(m_tMutex);
    CQXLinkedObject* pObject = GetObjectFromHandle(ullHandle);
    if (pObject)
        pObject->m_lHandleUsers.fetch_add(1, std::memory_order_relaxed);
    return pObject;
}

bool CQXHandleList::MarkHandleDeleted(unsigned long long ullHandle)
{
    std::lock_guard<std::mutex> tGuard(m_tMutex);
    unsigned int uBlock = 0;
    unsigned int uSlot = 0;
    if (!DecodeHandle(ullHandle, &uBlock, &uSlot))
        return false;
    // Under the mutex the tables are current: a block found serves 'uBlock'. A slot
    // already empty was released before and counts no more.
    SQXBlock* pBlock = FindBlock(uBlock);
    if (pBlock && pBlock->aSlots[uSlot].load(std::memory_order_relaxed))
        ReleaseSlot(*pBlock, uBlock, uSlot);
    return true;
}

void CQXHandleList::ReleaseSlot(SQXBlock& block, unsigned int uBlock, unsigned int uSlot)
{
    block.aSlots[uSlot].store(nullptr, std::memory_order_release);
    if (--block.uLiveSlots != 0 || !IsHandedOut(uBlock, 1))
        return;
    std::atomic<SQXVolume*>& rVolume = m_apVolumes[uBlock / kBlocksPerVolume];
    SQXVolume* pVolume = rVolume.load(std::memory_order_relaxed);
    std::atomic<SQXPage*>& rPage = pVolume->apChildren[uBlock / kFanOut % kFanOut];
    SQXPage* pPage = rPage.load(std::memory_order_relaxed);
    // Out of reach, then marked as serving no block, then the epoch: every kept slot
    // of the block is dropped before its storage takes another object.
    pPage->apChildren[uBlock % kFanOut].store(nullptr, std::memory_order_release);
    block.lIndex.store(kNoBlock, std::memory_order_release);
    AdvanceListEpoch();
    Pool(m_pPooledBlocks, &block);
    // Readers keep no page or volume, so those go back without a change of epoch.
    if (--pPage->uLiveChildren != 0 || !IsHandedOut(uBlock, kFanOut))
        return;
    rPage.store(nullptr, std::memory_order_release);
    Pool(m_pPooledPages, pPage);
    if (--pVolume->uLiveChildren != 0 || !IsHandedOut(uBlock, kBlocksPerVolume))
        return;
    rVolume.store(nullptr, std::memory_order_release);
    Pool(m_pPooledVolumes, pVolume);
}

// Pooled storage is empty: every slot and child entry was cleared before it went.
template <typename T>
T* CQXHandleList::TakeFromPool(T*& pPool)
{
    T* pNode = pPool;
    if (pNode) {
        pPool = pNode->pNextPooled;
        pNode->pNextPooled = nullptr;
        return pNode;
    }
    pNode = new (std::nothrow) T();
    if (pNode)
        m_cbStorage += sizeof(T);
    return pNode;
}

template <typename T>
void CQXHandleList::Pool(T*& pPool, T* pNode)
{
    pNode->pNextPooled = pPool;
    pPool = pNode;
}

template <typename T>
void CQXHandleList::FreePool(T* pPool)
{
    while (pPool) {
        T* pNext = pPool->pNextPooled;
        delete pPool;
        pPool = pNext;
    }
}

template <typename T>
void CQXHandleList::FreeTree(T* pNode)
{
    if constexpr (!std::is_same_v<T, SQXBlock>) {
        if (pNode)
            for (auto& rChild : pNode->apChildren)
                FreeTree(rChild.load(std::memory_order_relaxed));
    }
    delete pNode;
}

bool CQXHandleList::ValidateHandle(unsigned long long ullHandle) const
{
    std::lock_guard<std::mutex> tGuard(m_tMutex);
    unsigned int uBlock = 0;
    unsigned int uSlot = 0;
    return DecodeHandle(ullHandle, &uBlock, &uSlot);
}

bool CQXHandleList::ValidateHandle(unsigned int uBlock, unsigned int uSlot) const
{
    return ValidateHandle(EncodeHandle(uBlock, uSlot));
}

bool CQXHandleList::DecodeHandle(unsigned long long ullHandle, unsigned int* puBlock,
                                 unsigned int* puSlot) const
{
    long lBlock = DecodeLeft(ullHandle);
    long lSlot = DecodeRight(ullHandle);
    bool bValid = (lBlock < m_lCurrentBlock && lSlot < static_cast<long>(kSlotsPerBlock)) ||
                  (lBlock == m_lCurrentBlock && lSlot < m_lUsedSlots);
    *puBlock = bValid ? static_cast<unsigned int>(lBlock) : 0;
    *puSlot = bValid ? static_cast<unsigned int>(lSlot) : 0;
    return bValid;
}

std::size_t CQXHandleList::GetStorageBytes() const
{
    std::lock_guard<std::mutex> tGuard(m_tMutex);
    return m_cbStorage;
}
