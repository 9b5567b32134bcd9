// Object handles: encoding, lookup, retirement, what a request does to the object,
// and the recycling of the storage behind handles whose objects are gone.

#include "HandleChurn.h"
#include "QXHandleList.h"
#include "QXLinkedObject.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

TEST(HandleEncoding, BlockLowSlotHigh)
{
    struct Case { unsigned int uBlock, uSlot; unsigned long long ullHandle; };
    // The block goes in the low 32 bits and the slot in the high 32, so block 1, slot 1 is 1 +
    // 2^32 = 4294967297.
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
    // Zero is never handed out as a handle, and GetObject(0) resolves to null.
    EXPECT_NE(ullHandle, 0u);
    // Asking again returns the handle already assigned, not a new one.
    EXPECT_EQ(object.GetObjectHandle(), ullHandle);
    EXPECT_EQ(CQXLinkedObject::GetObject(ullHandle), &object);
    EXPECT_EQ(CQXLinkedObject::GetObject(0), nullptr);
}

// A request takes no reference, so releasing the handle gives none back: the
// references the object holds belong to others (a parsed expression that uses it).
TEST(HandleLookup, HandleRequestAndReleaseLeaveTheReferencesAlone)
{
    CQXLinkedObject object;
    EXPECT_FALSE(object.ReleaseObjectHandle());  // no handle yet
    object.GetObjectHandle();
    object.GetObjectHandle();
    EXPECT_EQ(object.GetRefCount(), 0);
    object.ReserveRef();
    // Both releases report true and leave alone the reference taken by ReserveRef.
    EXPECT_TRUE(object.ReleaseObjectHandle());
    EXPECT_TRUE(object.ReleaseObjectHandle());
    EXPECT_EQ(object.GetRefCount(), 1);
}

TEST(HandleLookup, DestroyedObjectResolvesToNull)
{
    auto pObject = std::make_unique<CQXLinkedObject>();
    CQXLinkedObject keeper;  // keeps the services alive across the deletion
    unsigned long long ullHandle = pObject->GetObjectHandle();
    ASSERT_EQ(CQXLinkedObject::GetObject(ullHandle), pObject.get());  // the latest lookup
    // Destroying the object empties its slot, so the same handle now resolves to null.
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
    // Slots run from 0 to 1023 in each block, so slot 1024 is out. Block 0 is never assigned from,
    // and places past the current block or slot have not been handed out.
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

// The validity rule: slots handed out are valid, also once their object is gone.
TEST(HandleValidation, HandlesHandedOutAreValid)
{
    CQXLinkedObject keeper;
    auto pObject = std::make_unique<CQXLinkedObject>();
    CQXHandleList* pList = CQXLinkedObject::GetHandleList();
    unsigned long long ullHandle = pObject->GetObjectHandle();
    unsigned int uBlock = CQXHandleList::DecodeLeft(ullHandle);
    unsigned int uSlot = CQXHandleList::DecodeRight(ullHandle);
    pObject.reset();
    struct Case { const char* pszWhat; unsigned int uBlock, uSlot; bool bValid; };
    // Validity is judged by position against the next slot to assign, not by a live object. A
    // destroyed object's handle and the slots of block 0 stay valid, while slot 1024 is invalid in
    // any block.
    const Case kCases[] = {
        {"the handle of a destroyed object", uBlock, uSlot, true},
        {"next slot of the current block", uBlock, uSlot + 1, false},
        {"a block beyond the current one", uBlock + 1, 0, false},
        {"a slot of 1024 in an earlier block", 0, 1024, false},
        {"block 0, below the current one", 0, 5, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszWhat);
        EXPECT_EQ(pList->ValidateHandle(c.uBlock, c.uSlot), c.bValid);
        EXPECT_EQ(pList->ValidateHandle(CQXHandleList::EncodeHandle(c.uBlock, c.uSlot)), c.bValid);
    }
    EXPECT_EQ(CQXLinkedObject::GetObject(ullHandle), nullptr);
}

// A held list lets no handle be assigned until it is released; lookups go on.
TEST(HandleValidation, AHeldListHoldsBackAssignment)
{
    CQXLinkedObject known;
    CQXLinkedObject fresh;
    CQXHandleList* pList = CQXLinkedObject::GetHandleList();
    unsigned long long ullKnown = known.GetObjectHandle();
    std::atomic<bool> bAssigned{false};
    // Holding the list blocks the assigner thread inside GetObjectHandle, while GetObject lookups
    // from this thread still succeed.
    pList->AcquireHandleList();
    std::thread assigner([&] {
        fresh.GetObjectHandle();
        bAssigned = true;
    });
    EXPECT_EQ(CQXLinkedObject::GetObject(ullKnown), &known);
    // The pause gives the thread time to reach assignment; bAssigned still false shows it is
    // waiting.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(bAssigned);
    pList->ReleaseHandleList();
    assigner.join();
    EXPECT_TRUE(bAssigned);
    EXPECT_TRUE(pList->ValidateHandle(fresh.GetObjectHandle()));
}

TEST(HandleRetirement, OnlyValidHandlesAreRetired)
{
    CQXLinkedObject object;
    CQXHandleList* pList = CQXLinkedObject::GetHandleList();
    unsigned long long ullHandle = object.GetObjectHandle();
    unsigned int uBlock = CQXHandleList::DecodeLeft(ullHandle);
    // Places past the current assignment point are refused, and the live handle keeps resolving.
    EXPECT_FALSE(pList->MarkHandleDeleted(CQXHandleList::EncodeHandle(uBlock + 1, 0)));
    EXPECT_FALSE(pList->MarkHandleDeleted(CQXHandleList::EncodeHandle(uBlock, 1024)));
    EXPECT_EQ(CQXLinkedObject::GetObject(ullHandle), &object);
}

constexpr long kBlock = CQXHandleList::kSlotsPerBlock;

TEST(HandleRecycling, StaleHandlesOfARecycledBlockNameNothing)
{
    CQXLinkedObject keeper;
    CQXHandleList* pList = CQXLinkedObject::GetHandleList();
    // Three blocks' worth of handles whose objects are gone; the storage measured after them is
    // the baseline.
    std::vector<unsigned long long> stale = TakeAndReleaseHandles(3 * kBlock);
    std::size_t cbStart = pList->GetStorageBytes();
    // Eight more blocks are served from the storage the first three left, so the byte count does
    // not grow.
    std::vector<unsigned long long> later = TakeAndReleaseHandles(8 * kBlock);
    EXPECT_EQ(pList->GetStorageBytes(), cbStart) << "the later blocks are served by the storage of the first";
    // Never handed out twice: every later handle lies in a later block.
    EXPECT_GT(CQXHandleList::DecodeLeft(later.front()), CQXHandleList::DecodeLeft(stale.back()));
    for (unsigned long long ullHandle : stale) {
        SCOPED_TRACE(ullHandle);
        ASSERT_EQ(CQXLinkedObject::GetObject(ullHandle), nullptr);
        ASSERT_EQ(pList->FindSlot(ullHandle), nullptr);
        ASSERT_EQ(CQXHandleUse(ullHandle).Get(), nullptr);
        ASSERT_TRUE(pList->ValidateHandle(ullHandle));
        ASSERT_TRUE(pList->MarkHandleDeleted(ullHandle));  // valid, with nothing to release
    }
}

// Its block-mates come and go, and are retired once more: a slot released twice
// counts once, so the block stays.
TEST(HandleRecycling, ABlockIsKeptWhileOneOfItsObjectsLives)
{
    CQXLinkedObject keeper;
    CQXHandleList* pList = CQXLinkedObject::GetHandleList();
    std::vector<unsigned long long> before = TakeAndReleaseHandles(kBlock / 2);
    CQXLinkedObject lasting;
    unsigned long long ullLasting = lasting.GetObjectHandle();
    // The slot's address is kept to show that the block itself survives, not a copy of it.
    const CQXHandleList::Slot* pSlot = pList->FindSlot(ullLasting);
    ASSERT_NE(pSlot, nullptr);
    std::vector<unsigned long long> after = TakeAndReleaseHandles(kBlock);
    for (unsigned long long ullHandle : before)
        pList->MarkHandleDeleted(ullHandle);
    // More churn, which recycles any block whose slots are all released.
    TakeAndReleaseHandles(3 * kBlock);
    EXPECT_EQ(CQXLinkedObject::GetObject(ullLasting), &lasting);
    EXPECT_EQ(pList->FindSlot(ullLasting), pSlot);
    EXPECT_EQ(pSlot->load(), &lasting);
    for (unsigned long long ullHandle : {before.front(), before.back(), after.front(), after.back()})
        EXPECT_EQ(CQXLinkedObject::GetObject(ullHandle), nullptr) << ullHandle;
}

// Past a page of 1024 blocks, the page and the blocks under it come back as well.
TEST(HandleRecycling, PagesOfReleasedBlocksComeBackToo)
{
    CQXLinkedObject keeper;
    // Two passes over handles spanning two pages; the second runs in the storage the first
    // released.
    TakeHandlesAcrossTwoPages();
    std::size_t cbStart = HandleStorageBytes();
    TakeHandlesAcrossTwoPages();
    EXPECT_EQ(HandleStorageBytes(), cbStart);
}

}  // namespace
