// CQXHandleList: handle assignment, lock-free lookup and retirement.

#include "QXHandleList.h"

#include "QXLinkedObject.h"

#include <new>

namespace {

std::atomic<CQXLinkedObject*>* NewBlock()
{
    // Value-initialised atomics hold null.
    return new (std::nothrow) std::atomic<CQXLinkedObject*>[CQXHandleList::kSlotsPerBlock]();
}

}  // namespace

std::atomic<unsigned long> CQXHandleList::sm_ulListEpoch{0};

CQXHandleList::CQXHandleList()
{
    sm_ulListEpoch.fetch_add(1, std::memory_order_acq_rel);
    SetObjectTag("__OHAL__");
    SQXBlockList* pList = NewBlockList(kBlockListGrowth);
    if (pList) {
        pList->pBlocks[0].store(NewBlock(), std::memory_order_relaxed);
        pList->pBlocks[1].store(NewBlock(), std::memory_order_relaxed);
    }
    m_pBlockList.store(pList, std::memory_order_release);
}

CQXHandleList::~CQXHandleList()
{
    sm_ulListEpoch.fetch_add(1, std::memory_order_acq_rel);
    SQXBlockList* pList = m_pBlockList.load(std::memory_order_acquire);
    if (pList)
        for (long i = 0; i < pList->lCapacity; ++i)
            delete[] pList->pBlocks[i].load(std::memory_order_relaxed);
    while (pList) {
        SQXBlockList* pOlder = pList->pOlder;
        delete[] pList->pBlocks;
        delete pList;
        pList = pOlder;
    }
}

CQXHandleList::SQXBlockList* CQXHandleList::NewBlockList(long lCapacity)
{
    SQXBlockList* pList = new (std::nothrow) SQXBlockList{lCapacity, nullptr, nullptr};
    if (!pList)
        return nullptr;
    pList->pBlocks = new (std::nothrow) std::atomic<Slot*>[lCapacity]();
    if (!pList->pBlocks) {
        delete pList;
        return nullptr;
    }
    return pList;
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
    SQXBlockList* pList = m_pBlockList.load(std::memory_order_relaxed);
    if (!pList)
        return 0;
    if (m_lUsedSlots == static_cast<long>(kSlotsPerBlock) && !AppendHandleList())
        return 0;
    pList = m_pBlockList.load(std::memory_order_relaxed);
    Slot* pBlock = pList->pBlocks[m_lCurrentBlock].load(std::memory_order_relaxed);
    if (!pBlock)
        return 0;
    pBlock[m_lUsedSlots].store(pObject, std::memory_order_release);
    ullHandle = EncodeHandle(static_cast<unsigned int>(m_lCurrentBlock),
                             static_cast<unsigned int>(m_lUsedSlots));
    ++m_lUsedSlots;
    pObject->m_ullHandle.store(ullHandle, std::memory_order_release);
    return ullHandle;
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
    SQXBlockList* pList = m_pBlockList.load(std::memory_order_relaxed);
    Slot* pBlock = pList->pBlocks[uBlock].load(std::memory_order_relaxed);
    if (pBlock)
        pBlock[uSlot].store(nullptr, std::memory_order_release);
    return true;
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
    if (!m_pBlockList.load(std::memory_order_relaxed))
        bValid = false;
    *puBlock = bValid ? static_cast<unsigned int>(lBlock) : 0;
    *puSlot = bValid ? static_cast<unsigned int>(lSlot) : 0;
    return bValid;
}

bool CQXHandleList::AppendHandleList()
{
    SQXBlockList* pList = m_pBlockList.load(std::memory_order_relaxed);
    if (m_lCurrentBlock == pList->lCapacity - 1) {
        if (!ExtendHandleListList())
            return false;
        pList = m_pBlockList.load(std::memory_order_relaxed);
    }
    Slot* pBlock = NewBlock();
    if (!pBlock)
        return false;
    pList->pBlocks[m_lCurrentBlock + 1].store(pBlock, std::memory_order_release);
    ++m_lCurrentBlock;
    m_lUsedSlots = 0;
    return true;
}

bool CQXHandleList::ExtendHandleListList()
{
    SQXBlockList* pOld = m_pBlockList.load(std::memory_order_relaxed);
    SQXBlockList* pNew = NewBlockList(pOld->lCapacity + kBlockListGrowth);
    if (!pNew)
        return false;
    for (long i = 0; i < pOld->lCapacity; ++i)
        pNew->pBlocks[i].store(pOld->pBlocks[i].load(std::memory_order_relaxed),
                               std::memory_order_relaxed);
    pNew->pOlder = pOld;
    m_pBlockList.store(pNew, std::memory_order_release);
    ++m_lExtensionCount;
    return true;
}

long CQXHandleList::GetBlockListCapacity() const
{
    std::lock_guard<std::mutex> tGuard(m_tMutex);
    const SQXBlockList* pList = m_pBlockList.load(std::memory_order_relaxed);
    return pList ? pList->lCapacity : 0;
}

long CQXHandleList::GetExtensionCount() const
{
    std::lock_guard<std::mutex> tGuard(m_tMutex);
    return m_lExtensionCount;
}
