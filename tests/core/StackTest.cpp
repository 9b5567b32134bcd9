// Stacks: growth, refusals and their error IDs, order of items, ownership; the stack
// items: counted strings and boxed numbers.

#include "QXErrorID.h"
#include "QXStack.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

// An item that counts its own destruction, to see who deleted it.
class CountedItem : public CQXObject {
public:
    // Only the caller's counter is remembered, so that counter must outlive the item.
    explicit CountedItem(int* pnDeleted) : m_pnDeleted(pnDeleted) {}
    ~CountedItem() override { ++*m_pnDeleted; }

private:
    // Points at a counter the test owns; the item never frees it.
    int* m_pnDeleted;
};

// The items from the bottom up.
std::vector<CQXObject*> ItemsOf(const CQXStack& stack)
{
    // Index 0 is the bottom. Each read must succeed, and reading leaves the stack unchanged.
    std::vector<CQXObject*> vItems;
    for (long i = 0; i < stack.GetItemCount(); ++i) {
        CQXObject* pItem = nullptr;
        EXPECT_EQ(stack.GetStackItem(i, &pItem), kErrorNone);
        vItems.push_back(pItem);
    }
    return vItems;
}

// A stack of four slots holding a, b, c, which it owns.
class StackOfThree : public ::testing::Test {
protected:
    // Three items in four slots leave one free slot, so one more push fills the stack without
    // growing it and the push after that grows it.
    void SetUp() override
    {
        ASSERT_EQ(stack.InitStack(4), kErrorNone);
        for (CQXObject* pItem : {pA, pB, pC})
            ASSERT_EQ(stack.Push(pItem), kErrorNone);
    }

    // Declared before the stack, so it is destroyed after the stack. It must not remain on the
    // owning stack then, because the stack would delete a member that was never allocated on the
    // heap.
    CQXStackNumber x{9};  // never left on the stack
    // Owns its items, so its destructor deletes a, b, c and anything else still on it.
    CQXStack stack;
    CQXObject* pA = new CQXStackNumber(1);
    CQXObject* pB = new CQXStackNumber(2);
    CQXObject* pC = new CQXStackNumber(3);
};

// The depth grows only when a push finds the stack full. Four pushes fit exactly. The fifth grows
// the depth by the default chunk of 16, to 20. Twenty pushes then fit, and the 21st grows it to
// 36. The initial depth is still reported as 4.
TEST(StackGrowth, FullStackGrowsBySixteen)
{
    CQXStack stack;
    ASSERT_EQ(stack.InitStack(4), kErrorNone);
    std::vector<CQXObject*> vPushed;
    struct Case { long lPushes; long lDepth; };
    const Case kCases[] = {{4, 4}, {5, 20}, {20, 20}, {21, 36}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.lPushes);
        while (static_cast<long>(vPushed.size()) < c.lPushes) {
            // The stack owns these items; vPushed only records their addresses for the order
            // check.
            vPushed.push_back(new CQXStackNumber(static_cast<long>(vPushed.size())));
            ASSERT_EQ(stack.Push(vPushed.back()), kErrorNone);
        }
        EXPECT_EQ(stack.GetStackDepth(), c.lDepth);
    }
    EXPECT_EQ(ItemsOf(stack), vPushed);  // growth keeps every item in its place
    EXPECT_EQ(stack.GetInitialDepth(), 4);
}

// A chunk of 0 or below is refused with kErrorStackGrowChunk, and the default of 16 stays. With a
// chunk of 3, a one-slot stack grows to 1 + 3 = 4 on its second push.
TEST(StackGrowth, ChunkBelowOneIsRefusedAndTheOldOneKept)
{
    CQXStack stack;
    ASSERT_EQ(stack.InitStack(1), kErrorNone);
    EXPECT_EQ(stack.SetDepthAutoGrowChunk(0), kErrorStackGrowChunk);
    EXPECT_EQ(stack.SetDepthAutoGrowChunk(-3), kErrorStackGrowChunk);
    EXPECT_EQ(stack.GetGrowChunk(), 16);
    EXPECT_EQ(stack.SetDepthAutoGrowChunk(3), kErrorNone);
    CQXStackNumber a, b;
    // Ownership is off because a and b live on the C++ stack and must not be deleted.
    stack.SetOwnsItems(false);
    stack.Push(&a);
    stack.Push(&b);
    EXPECT_EQ(stack.GetStackDepth(), 4);
}

// With auto-grow off, Push, Slide and Expand on a full stack all return kErrorStackFull and change
// neither the depth nor the items.
TEST(StackGrowth, AutoGrowOffRefusesAFullStackAndLeavesItAsItWas)
{
    CQXStack stack;
    ASSERT_EQ(stack.InitStack(2), kErrorNone);
    stack.SetAutoGrow(false);
    CQXStackNumber a, b, c;
    stack.SetOwnsItems(false);
    ASSERT_EQ(stack.Push(&a), kErrorNone);
    ASSERT_EQ(stack.Push(&b), kErrorNone);
    EXPECT_EQ(stack.Push(&c), kErrorStackFull);
    EXPECT_EQ(stack.Slide(0, &c), kErrorStackFull);
    EXPECT_EQ(stack.Expand(1), kErrorStackFull);
    EXPECT_EQ(stack.GetStackDepth(), 2);
    EXPECT_EQ(ItemsOf(stack), (std::vector<CQXObject*>{&a, &b}));
}

// A depth above kMaxStackDepth is refused. A LONG_MAX chunk is accepted, but growing from depth 1
// by that chunk would overflow, so Push and GrowDepth return kErrorStackGrowDepth. The checks at
// the end show none of these failures, including the refused InitStack calls, emptied the stack or
// changed its depth.
TEST(StackGrowth, DepthPastTheLargestFailsSoftWithItsID)
{
    CQXStack stack;
    CQXStackNumber a, b;
    stack.SetOwnsItems(false);
    ASSERT_EQ(stack.InitStack(1), kErrorNone);
    ASSERT_EQ(stack.Push(&a), kErrorNone);

    EXPECT_EQ(stack.SetStackDepth(LONG_MAX), kErrorStackSetDepth);
    EXPECT_EQ(stack.SetStackDepth(CQXStack::kMaxStackDepth + 1), kErrorStackSetDepth);
    // A chunk that would carry the depth past a long's range.
    ASSERT_EQ(stack.SetDepthAutoGrowChunk(LONG_MAX), kErrorNone);
    EXPECT_EQ(stack.Push(&b), kErrorStackGrowDepth);
    EXPECT_EQ(stack.GrowDepth(), kErrorStackGrowDepth);
    EXPECT_EQ(stack.InitStack(-1), kErrorStackCreate);
    EXPECT_EQ(stack.InitStack(LONG_MAX), kErrorStackCreate);

    EXPECT_EQ(stack.GetStackDepth(), 1);
    EXPECT_EQ(ItemsOf(stack), std::vector<CQXObject*>{&a});
    // With a chunk of 1 the depth grows to 2, so the next push succeeds.
    ASSERT_EQ(stack.SetDepthAutoGrowChunk(1), kErrorNone);
    EXPECT_EQ(stack.Push(&b), kErrorNone);  // the next call works
}

// ShrinkDepth, Compress and a smaller SetStackDepth all report success, yet the depth stays 40.
// ResetStack empties the items but keeps the depth.
TEST_F(StackOfThree, NeverShrinks)
{
    ASSERT_EQ(stack.SetStackDepth(40), kErrorNone);
    EXPECT_EQ(stack.ShrinkDepth(), kErrorNone);
    EXPECT_EQ(stack.Compress(), kErrorNone);
    EXPECT_EQ(stack.SetStackDepth(2), kErrorNone);
    EXPECT_EQ(stack.GetStackDepth(), 40);
    EXPECT_EQ(stack.ResetStack(), kErrorNone);
    EXPECT_EQ(stack.GetItemCount(), 0);
    EXPECT_EQ(stack.GetStackDepth(), 40);
}

// The out pointer is preset to a sentinel, &stack. An empty Pop returns kErrorStackEmpty and
// leaves it untouched.
TEST(StackErrors, PopFromAnEmptyStack)
{
    CQXStack stack;
    ASSERT_EQ(stack.InitStack(4), kErrorNone);
    CQXObject* pItem = &stack;
    EXPECT_EQ(stack.Pop(&pItem), kErrorStackEmpty);
    EXPECT_EQ(pItem, &stack);  // nothing handed out
    EXPECT_EQ(stack.Pop(), kErrorStackEmpty);
}

// Each call is refused with kErrorStackItemNull, and the items stay a, b, c in place.
TEST_F(StackOfThree, NullItemsAndNullOutPointersAreRefused)
{
    EXPECT_EQ(stack.Push(nullptr), kErrorStackItemNull);
    EXPECT_EQ(stack.Slide(1, nullptr), kErrorStackItemNull);
    EXPECT_EQ(stack.Pop(nullptr), kErrorStackItemNull);
    EXPECT_EQ(stack.GetStackItem(0, nullptr), kErrorStackItemNull);
    EXPECT_EQ(stack.Thunk(0, nullptr), kErrorStackItemNull);
    EXPECT_EQ(ItemsOf(stack), (std::vector<CQXObject*>{pA, pB, pC}));
}

// Items can be read at indices 0 to count - 1, and a failed read sets the out pointer to null.
// Slide also accepts index count, so with three items 4 is refused while 3 would push.
TEST_F(StackOfThree, IndicesOutsideTheStackAreRefused)
{
    CQXObject* pItem = pA;
    EXPECT_EQ(stack.GetStackItem(-1, &pItem), kErrorStackNoSuchIndex);
    EXPECT_EQ(pItem, nullptr);
    pItem = pA;
    EXPECT_EQ(stack.GetStackItem(3, &pItem), kErrorStackNoSuchIndex);
    EXPECT_EQ(pItem, nullptr);
    EXPECT_EQ(stack.Thunk(3), kErrorStackNoSuchIndex);
    EXPECT_EQ(stack.Thunk(-1, &pItem), kErrorStackNoSuchIndex);
    EXPECT_EQ(stack.Contract(3), kErrorStackNoSuchIndex);
    EXPECT_EQ(stack.Slide(4, &x), kErrorStackNoSuchIndex);
    EXPECT_EQ(stack.Slide(-1, &x), kErrorStackNoSuchIndex);
    EXPECT_EQ(stack.Expand(4), kErrorStackNoSuchIndex);
    EXPECT_EQ(ItemsOf(stack), (std::vector<CQXObject*>{pA, pB, pC}));
}

// Popping into an out pointer hands the item to the caller without deleting it, top first (3, 2,
// 1), so the test deletes each one itself.
TEST_F(StackOfThree, PopHandsOutTheTopWithoutDeletingIt)
{
    for (long lExpected : {3L, 2L, 1L}) {
        CQXObject* pItem = nullptr;
        ASSERT_EQ(stack.Pop(&pItem), kErrorNone);
        auto* pNumber = static_cast<CQXStackNumber*>(pItem);
        EXPECT_EQ(pNumber->GetValue(), lExpected);
        delete pNumber;
    }
    EXPECT_EQ(stack.GetItemCount(), 0);
}

// Slide inserts at the index and shifts the items above it up one slot: Slide(1, x) over a, b, c
// gives a, x, b, c and fills the fourth slot. Slide(4) then pushes, growing the depth from 4 to
// 20, and Slide(0) puts z at the bottom.
TEST_F(StackOfThree, SlideInsertsAtTheIndex)
{
    CQXObject* pX = new CQXStackNumber;
    CQXObject* pY = new CQXStackNumber;
    CQXObject* pZ = new CQXStackNumber;
    ASSERT_EQ(stack.Slide(1, pX), kErrorNone);
    EXPECT_EQ(ItemsOf(stack), (std::vector<CQXObject*>{pA, pX, pB, pC}));
    ASSERT_EQ(stack.Slide(4, pY), kErrorNone);  // top + 1 pushes, growing the full stack
    ASSERT_EQ(stack.Slide(0, pZ), kErrorNone);
    EXPECT_EQ(ItemsOf(stack), (std::vector<CQXObject*>{pZ, pA, pX, pB, pC, pY}));
    EXPECT_EQ(stack.GetStackDepth(), 20);
}

// Thunk with an out pointer removes the item and hands it over without deleting it; without one,
// the item is deleted.
TEST_F(StackOfThree, ThunkRemovesAnItemAndClosesTheGap)
{
    CQXObject* pItem = nullptr;
    ASSERT_EQ(stack.Thunk(1, &pItem), kErrorNone);
    EXPECT_EQ(pItem, pB);
    delete pB;
    EXPECT_EQ(ItemsOf(stack), (std::vector<CQXObject*>{pA, pC}));
    ASSERT_EQ(stack.Thunk(0), kErrorNone);  // deletes a
    EXPECT_EQ(ItemsOf(stack), std::vector<CQXObject*>{pC});
    ASSERT_EQ(stack.Push(&x), kErrorNone);
    // Popping x back off also keeps the owning stack from deleting the fixture's member at
    // teardown.
    EXPECT_EQ(stack.Pop(&pItem), kErrorNone);  // the freed slots hold nothing stale
    EXPECT_EQ(pItem, &x);
}

// Only an owning stack deletes its items when destroyed. A stack that does not own them leaves
// both to the test to delete.
TEST(StackOwnership, DestructorDeletesOnlyOwnedItems)
{
    for (bool bOwns : {true, false}) {
        SCOPED_TRACE(bOwns);
        int nDeleted = 0;
        CountedItem* pItems[] = {new CountedItem(&nDeleted), new CountedItem(&nDeleted)};
        {
            CQXStack stack;
            ASSERT_EQ(stack.InitStack(1), kErrorNone);
            stack.SetOwnsItems(bOwns);
            for (CountedItem* pItem : pItems)
                stack.Push(pItem);
        }
        EXPECT_EQ(nDeleted, bOwns ? 2 : 0);
        if (!bOwns)
            for (CountedItem* pItem : pItems)
                delete pItem;
    }
}

// Even with ownership off, Pop and Thunk without an out pointer, and ClearStack, delete the items
// they remove: one item each from Pop and Thunk, then the remaining three, for five in all.
TEST(StackOwnership, PopThunkAndClearDeleteEvenWithoutOwnership)
{
    int nDeleted = 0;
    CQXStack stack;
    ASSERT_EQ(stack.InitStack(8), kErrorNone);
    stack.SetOwnsItems(false);
    for (int i = 0; i < 5; ++i)
        stack.Push(new CountedItem(&nDeleted));
    EXPECT_EQ(stack.Pop(), kErrorNone);
    EXPECT_EQ(stack.Thunk(0), kErrorNone);
    EXPECT_EQ(nDeleted, 2);
    EXPECT_EQ(stack.ClearStack(), kErrorNone);
    EXPECT_EQ(nDeleted, 5);
    EXPECT_EQ(stack.GetItemCount(), 0);
}

// Calling InitStack again on a used stack deletes its owned item. It also resets the user tag to
// 0, the chunk to 16 and auto-grow to on, and sets the new depth of 8. The ninth push then grows
// the depth to 8 + 16 = 24.
TEST(StackInit, InitAgainEmptiesTheStackAndRestoresTheDefaults)
{
    int nDeleted = 0;
    CQXStack stack;
    ASSERT_EQ(stack.InitStack(2), kErrorNone);
    stack.Push(new CountedItem(&nDeleted));
    stack.SetUserTag(7);
    stack.SetAutoGrow(false);
    stack.SetDepthAutoGrowChunk(3);

    ASSERT_EQ(stack.InitStack(8), kErrorNone);
    EXPECT_EQ(nDeleted, 1);  // owned items go as in the destructor
    EXPECT_EQ(stack.GetItemCount(), 0);
    EXPECT_EQ(stack.GetUserTag(), 0);
    EXPECT_EQ(stack.GetGrowChunk(), 16);
    EXPECT_EQ(stack.GetStackDepth(), 8);
    for (int i = 0; i < 9; ++i)
        ASSERT_EQ(stack.Push(new CQXStackNumber(i)), kErrorNone);  // auto-grow is on again
    EXPECT_EQ(stack.GetStackDepth(), 24);
}

// A depth of zero is allowed, and the first push grows it by the chunk, to 16.
TEST(StackInit, ZeroDepthGrowsOnTheFirstPush)
{
    CQXStack stack;
    ASSERT_EQ(stack.InitStack(0), kErrorNone);
    EXPECT_EQ(stack.Push(new CQXStackNumber(1)), kErrorNone);
    EXPECT_EQ(stack.GetStackDepth(), 16);
}

// The copy takes at most the given length and stops at the first NUL, so 100 gives 3 and the
// embedded NUL gives 2. A zero or negative length, or null bytes, give an empty string rather than
// null. SetString follows the same rules, replaces the earlier text and reports success even when
// the result is empty.
TEST(StackStringLengths, CountedCopiesTakeNoMoreThanTheTextHolds)
{
    static const char kEmbeddedNul[] = {'a', 'b', '\0', 'c', 'd'};
    struct Case { const char* pszName; const char* pszBytes; long lLength; const char* pszText; long lExpected; };
    const Case kCases[] = {
        {"whole", "abc", 3, "abc", 3},
        {"prefix", "abc", 2, "ab", 2},
        {"zero length empties", "abc", 0, "", 0},
        {"negative length empties", "abc", -1, "", 0},
        {"length past the terminator", "abc", 100, "abc", 3},
        {"stops at a NUL", kEmbeddedNul, 5, "ab", 2},
        {"null bytes", nullptr, 3, "", 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszName);
        CQXStackString built(c.pszBytes, c.lLength);
        EXPECT_STREQ(built.GetText(), c.pszText);
        EXPECT_EQ(built.GetLength(), c.lExpected);

        CQXStackString set("previous text");
        EXPECT_TRUE(set.SetString(c.pszBytes, c.lLength));
        EXPECT_STREQ(set.GetText(), c.pszText);
        EXPECT_EQ(set.GetLength(), c.lExpected);
    }
}

// A null text constructs an empty string. Assigning text replaces it (length 10). A copy keeps its
// own text after the source changes, and survives assignment from itself. Assigning null empties
// the string to length 0.
TEST(StackStringAssign, TextsReplaceNullEmptiesAndCopiesAreIndependent)
{
    CQXStackString item(nullptr);
    EXPECT_STREQ(item.GetText(), "");
    item = "error text";
    EXPECT_STREQ(item.GetText(), "error text");
    EXPECT_EQ(item.GetLength(), 10);

    CQXStackString copy;
    copy = item;
    item = "changed";
    EXPECT_STREQ(copy.GetText(), "error text");
    EXPECT_EQ(copy.GetLength(), 10);

    const CQXStackString& self = copy;
    copy = self;
    EXPECT_STREQ(copy.GetText(), "error text");

    item = static_cast<const char*>(nullptr);
    EXPECT_STREQ(item.GetText(), "");
    EXPECT_EQ(item.GetLength(), 0);
}

}  // namespace
