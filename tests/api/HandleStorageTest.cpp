// Hosts that call host operators in text, and parse, run and delete expressions,
// without end: the handles they are given are never handed out again and name
// nothing once their objects are gone, and the storage behind them comes back, so a
// long run ends where it started.

#include "ApiHarness.h"

#include "AddressSanitizer.h"
#include "HandleChurn.h"

#include <malloc.h>

#include <cstddef>

namespace {

using HandleStorage = ApiTest;

constexpr long kWarmUp = 4096;
// What a long run may keep besides handle storage: the last allocations' rounding.
constexpr std::size_t kHeapSlack = 64 * 1024;

QXHandle g_ullOperator = 0;  // the handle the host function was called with last

long SetOne(QXHandle ullOperator)
{
    g_ullOperator = ullOperator;
    return qxSetNumResult(ullOperator, 1.0);
}

// The heap in use, as the C library counts it.
std::size_t HeapInUse()
{
    return mallinfo2().uordblks;
}

#ifdef KOVRA_ASAN
// AddressSanitizer keeps a heap of its own, which mallinfo2 does not see, and runs a
// cycle ten times slower; a tenth of the cycles shows its memory errors as well.
constexpr bool kHeapIsCounted = false;
constexpr long kCycles = 100000;
#else
constexpr bool kHeapIsCounted = true;
constexpr long kCycles = 1000000;
#endif

// Runs 'fnCycle' (false when a cycle went wrong) kCycles times, once the handle
// pools and the context's buffers are filled, and expects the handle storage where
// it was and the heap within a rounding of it.
template <typename F>
void ExpectTheCyclesToEndWhereTheyStarted(F fnCycle)
{
    TakeHandlesAcrossTwoPages();
    for (long i = 0; i < kWarmUp; ++i)
        ASSERT_TRUE(fnCycle()) << i;
    std::size_t cbStorage = HandleStorageBytes();
    std::size_t cbHeap = HeapInUse();
    for (long i = 0; i < kCycles; ++i)
        ASSERT_TRUE(fnCycle()) << i;
    EXPECT_EQ(HandleStorageBytes(), cbStorage);
    std::size_t cbEnd = HeapInUse();
    if (kHeapIsCounted) {
        EXPECT_LE(cbEnd, cbHeap + kHeapSlack) << "kept " << (cbEnd - cbHeap) / kCycles << " bytes a cycle";
    }
}

TEST_F(HandleStorage, AMillionHostOperatorCallsInTextEndWhereTheyStarted)
{
    ASSERT_EQ(qxLinkCallbackOp('G', "cb", "prefix", "number", nullptr, nullptr, SetOne), 0);
    ASSERT_EQ(qxEvalExpStrToNum("cb() + 1"), 2.0);
    QXHandle ullFirst = g_ullOperator;
    ExpectTheCyclesToEndWhereTheyStarted([] { return qxEvalExpStrToNum("cb() + 1") == 2.0; });
    // The first operator's block has long served later ones.
    EXPECT_GT(CQXHandleList::DecodeLeft(g_ullOperator), CQXHandleList::DecodeLeft(ullFirst));
    ExpectNoCallbackOperator(ullFirst);
    ExpectNoCallbackOperator(g_ullOperator);  // its evaluation has ended too
    qxDeleteOp('G', "cb");
}

TEST_F(HandleStorage, AMillionParseRunDeleteCyclesEndWhereTheyStarted)
{
    ASSERT_EQ(qxLinkCallbackOp('G', "cb", "prefix", "number", nullptr, nullptr, SetOne), 0);
    QXHandle ullFirst = qxParseExp("cb() + 1");
    ASSERT_EQ(qxEvalExpHndlToNum(ullFirst), 2.0);
    QXHandle ullFirstOperator = g_ullOperator;
    qxDeleteExp(ullFirst);
    ExpectTheCyclesToEndWhereTheyStarted([] {
        QXHandle ullParsed = qxParseExp("cb() + 1");
        bool bRan = ullParsed != 0 && qxEvalExpHndlToNum(ullParsed) == 2.0;
        qxDeleteExp(ullParsed);
        return bRan;
    });
    ExpectNoParsedExpression(ullFirst);
    ExpectNoCallbackOperator(ullFirstOperator);
    qxDeleteOp('G', "cb");
}

// A thread keeps the lookup of an expression it ran; the expression is deleted, and
// a later one takes both its address and its slot, in the storage of a later block.
// The kept lookup must not find it.
TEST_F(HandleStorage, AKeptLookupIsNotTakenForTheExpressionThatReusesItsSlot)
{
    const CQXHandleList* pList = CQXLinkedObject::GetHandleList();
    for (int nTry = 0; nTry < 16; ++nTry) {
        QXHandle ullDeleted = qxParseExp("2 + 5");
        ASSERT_EQ(qxEvalExpHndlToNum(ullDeleted), 7.0);
        ASSERT_EQ(qxEvalExpHndlToNum(ullDeleted), 7.0);  // by the kept lookup
        const CQXHandleList::Slot* pSlot = pList->FindSlot(ullDeleted);
        const CQXLinkedObject* pExpression = CQXLinkedObject::GetObject(ullDeleted);
        qxDeleteExp(ullDeleted);
        // Up to the same slot of the next block, whose storage is the deleted one's.
        for (long i = 1; i < static_cast<long>(CQXHandleList::kSlotsPerBlock); ++i)
            CQXLinkedObject().GetObjectHandle();
        QXHandle ullLater = qxParseExp("3 + 5");
        ASSERT_NE(ullLater, 0u);
        if (pList->FindSlot(ullLater) == pSlot && CQXLinkedObject::GetObject(ullLater) == pExpression) {
            EXPECT_EQ(qxEvalExpHndlToNum(ullDeleted), 0.0);
            EXPECT_EQ(qxEvalExpHndlToNum(ullLater), 8.0);
            ExpectNoParsedExpression(ullDeleted);
            qxDeleteExp(ullLater);
            return;
        }
        qxDeleteExp(ullLater);
    }
    GTEST_SKIP() << "the heap gave the later expression another address every time";
}

}  // namespace
