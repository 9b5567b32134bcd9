// Helpers for tests of handle storage: what the handle list holds, and a run of
// handles that brings its pools to where an endless churn finds them.
#pragma once

#include "QXHandleList.h"
#include "QXLinkedObject.h"

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

// Bytes of handle storage the process holds, pooled storage included.
inline std::size_t HandleStorageBytes()
{
    const CQXHandleList* pList = CQXLinkedObject::GetHandleList();
    return pList ? pList->GetStorageBytes() : 0;
}

// The page of 1024 blocks that a handle's block lies in.
inline unsigned int HandlePage(unsigned long long ullHandle)
{
    return CQXHandleList::DecodeLeft(ullHandle) / 1024;
}

// 'lCount' objects one after another, each taking a handle and going; their handles.
inline std::vector<unsigned long long> TakeAndReleaseHandles(long lCount)
{
    std::vector<unsigned long long> handles;
    for (long i = 0; i < lCount; ++i) {
        CQXLinkedObject object;
        handles.push_back(object.GetObjectHandle());
    }
    return handles;
}

// Takes handles, two objects alive at a time, until they have moved on by two pages.
// Storage is made only when its pool is empty: at a page change that two live
// handles straddle, the page left is still in use, and the one before it may be
// held by longer-lived objects, so the first two changes may each make a page. From
// here on, a churn of at most two live handles finds every page and block it needs
// in the pools.
inline void TakeHandlesAcrossTwoPages()
{
    auto pPrevious = std::make_unique<CQXLinkedObject>();
    unsigned int uFirstPage = HandlePage(pPrevious->GetObjectHandle());
    for (;;) {
        auto pNext = std::make_unique<CQXLinkedObject>();
        unsigned long long ullHandle = pNext->GetObjectHandle();
        pPrevious = std::move(pNext);
        if (ullHandle == 0 || HandlePage(ullHandle) >= uFirstPage + 2)
            return;
    }
}
