// Object handles: encoding, lookup, retirement and what a request does to the object.

#include "QXHandleList.h"
#include "QXLinkedObject.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(HandleEncoding, BlockLowSlotHigh)
{
    struct Case { unsigned int uBlock, uSlot; unsigned long long ullHandle; };
    const Case kCases[] = {
        {1, 0, 1ull},
        {1, 1, 4294967297ull},
        {2, 0, 2ull},
        {128, 1023, 128ull + (1023ull << 32)},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.ullHandle);
        EXPECT_EQ(CQXHandleList::EncodeHandle(c.uBlock, c.uSlot), c.ullHandle);
        EXPECT_EQ(CQXHandleList::DecodeLeft(c.ullHandle), c.uBlock);
        EXPECT_EQ(CQXHandleList::DecodeRight(c.ullHandle), c.uSlot);
    }
}

TEST(HandleLookup, SameHandleTwiceAndTheObjectFound)
{
    CQXLinkedObject object;
    unsigned long long ullHandle = object.GetObjectHandle();
    EXPECT_NE(ullHandle, 0u);
    EXPECT_EQ(object.GetObjectHandle(), ullHandle);
    EXPECT_EQ(CQXLinkedObject::GetObject(ullHandle), &object);
    EXPECT_EQ(CQXLinkedObject::GetObject(0), nullptr);
}

TEST(HandleLookup, HandleRequestReservesNoReference)
{
    CQXLinkedObject object;
    object.GetObjectHandle();
    object.GetObjectHandle();
    EXPECT_EQ(object.GetRefCount(), 0);
}

TEST(HandleLookup, DestroyedObjectResolvesToNull)
{
    auto pObject = std::make_unique<CQXLinkedObject>();
    CQXLinkedObject keeper;  // keeps the services alive across the deletion
    unsigned long long ullHandle = pObject->GetObjectHandle();
    ASSERT_EQ(CQXLinkedObject::GetObject(ullHandle), pObject.get());  // the latest lookup
    pObject.reset();
    EXPECT_EQ(CQXLinkedObject::GetObject(ullHandle), nullptr);
}

TEST(HandleLookup, HandlesNotYetAssignedResolveToNull)
{
    CQXLinkedObject object;
    unsigned long long ullHandle = object.GetObjectHandle();
    unsigned int uBlock = CQXHandleList::DecodeLeft(ullHandle);
    unsigned int uSlot = CQXHandleList::DecodeRight(ullHandle);
    struct Case { const char* pszWhat; unsigned long long ullHandle; };
    const Case kCases[] = {
        {"next slot of the current block", CQXHandleList::EncodeHandle(uBlock, uSlot + 1)},
        {"a block beyond the current one", CQXHandleList::EncodeHandle(uBlock + 1, 0)},
        {"a slot of 1024", CQXHandleList::EncodeHandle(uBlock, 1024)},
        {"block 0, never assigned from", CQXHandleList::EncodeHandle(0, 5)},
        {"far beyond the block list", CQXHandleList::EncodeHandle(0xFFFFFFFFu, 0)},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszWhat);
        EXPECT_EQ(CQXLinkedObject::GetObject(c.ullHandle), nullptr);
    }
}

TEST(HandleRetirement, OnlyValidHandlesAreRetired)
{
    CQXLinkedObject object;
    CQXHandleList* pList = CQXLinkedObject::GetHandleList();
    unsigned long long ullHandle = object.GetObjectHandle();
    unsigned int uBlock = CQXHandleList::DecodeLeft(ullHandle);
    EXPECT_FALSE(pList->MarkHandleDeleted(CQXHandleList::EncodeHandle(uBlock + 1, 0)));
    EXPECT_FALSE(pList->MarkHandleDeleted(CQXHandleList::EncodeHandle(uBlock, 1024)));
    EXPECT_EQ(CQXLinkedObject::GetObject(ullHandle), &object);
}

}  // namespace
