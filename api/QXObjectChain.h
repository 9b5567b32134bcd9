// The interface's lists (thread records, public contexts, a record's private
// contexts) are doubly linked through the sibling links of their objects.
#pragma once

#include "QXLinkedObject.h"

template <typename T>
T* NextInChain(const T* pObject)
{
    return static_cast<T*>(pObject->GetNextObject());
}

template <typename T>
void AppendToChain(T*& pHead, T*& pTail, T* pObject)
{
    pObject->SetPreviousObject(pTail);
    pObject->SetNextObject(nullptr);
    if (pTail)
        pTail->SetNextObject(pObject);
    else
        pHead = pObject;
    pTail = pObject;
}

// 'pObject' must be on the chain.
template <typename T>
void UnlinkFromChain(T*& pHead, T*& pTail, T* pObject)
{
    auto* pPrevious = static_cast<T*>(pObject->GetPreviousObject());
    T* pNext = NextInChain(pObject);
    if (pPrevious)
        pPrevious->SetNextObject(pNext);
    else
        pHead = pNext;
    if (pNext)
        pNext->SetPreviousObject(pPrevious);
    else
        pTail = pPrevious;
    pObject->SetPreviousObject(nullptr);
    pObject->SetNextObject(nullptr);
}

// Deletes every object of the chain, head to tail, and empties it.
template <typename T>
void DeleteChain(T*& pHead, T*& pTail)
{
    T* pObject = pHead;
    pHead = nullptr;
    pTail = nullptr;
    while (pObject) {
        T* pNext = NextInChain(pObject);
        delete pObject;
        pObject = pNext;
    }
}
