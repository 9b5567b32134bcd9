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

// Empties the chain and returns its first object; the objects stay linked to each
// other.
template <typename T>
T* DetachChain(T*& pHead, T*& pTail)
{
    T* pFirst = pHead;
    pHead = nullptr;
    pTail = nullptr;
    return pFirst;
}

// Runs 'fnUse' on every object from 'pFirst' on; the next object is read first, so
// 'fnUse' may delete the object it is given.
template <typename T, typename F>
void ForEachInChain(T* pFirst, F fnUse)
{
    while (pFirst) {
        T* pNext = NextInChain(pFirst);
        fnUse(pFirst);
        pFirst = pNext;
    }
}
