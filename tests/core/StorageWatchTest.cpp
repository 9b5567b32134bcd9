// A value cell tells the moves of its storage to the count that watches it and to
// no other; a cell that holders of two counts keep is watched by the shared count;
// a count lives while its maker or a cell it watches holds it.

#include "QXDatum.h"
#include "QXStorageMoves.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

std::unique_ptr<CQXDatum> MakeNumber(double dValue)
{
    auto pCell = std::make_unique<CQXDatum>();
    pCell->SetDatumType(eQXTypeNumber);
    pCell->SetValue(&dValue);
    return pCell;
}

// A count of its own for a test's length.
struct SCount {
    CQXStorageMoves* pMoves = CQXStorageMoves::Create();
    ~SCount() { pMoves->Release(); }
    unsigned long Get() const { return pMoves->GetCount(); }
};

TEST(StorageWatch, EveryMoveOfAWatchedCellIsCountedAndAWriteIsNot)
{
    double dHost = 0.0;
    CQXDatum target;
    target.SetDatumType(eQXTypeNumber);
    struct Case {
        const char* pszMove;
        std::function<void(CQXDatum&)> fnMove;
    };
    const Case kCases[] = {
        {"retyped", [](CQXDatum& c) { c.SetDatumType(eQXTypeNumber); }},
        {"turned complex", [](CQXDatum& c) { c.ChangeDatumType(eQXTypeComplex); }},
        {"given the host's storage", [&](CQXDatum& c) { c.SetValuePointer(&dHost); }},
        {"made an array", [](CQXDatum& c) { c.SetIsArray(1, 3L); }},
        {"its element size set again", [](CQXDatum& c) { c.SetDatumAtomSize(0); }},
        {"made a proxy", [&](CQXDatum& c) { c = target; }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszMove);
        SCount tWatching;
        SCount tOther;
        auto pCell = MakeNumber(1.5);
        ASSERT_TRUE(pCell->WatchStorage(*tWatching.pMoves));
        const unsigned long ulBefore = tWatching.Get();
        const double dValue = 2.5;
        pCell->SetValue(&dValue);
        EXPECT_EQ(tWatching.Get(), ulBefore) << "a write moves nothing";
        c.fnMove(*pCell);
        EXPECT_GT(tWatching.Get(), ulBefore);
        EXPECT_EQ(tOther.Get(), 0u);
    }
}

TEST(StorageWatch, ACellKeptByHoldersOfTwoCountsIsWatchedByTheSharedOne)
{
    SCount tFirst;
    SCount tSecond;
    CQXStorageMoves& shared = CQXStorageMoves::Shared();
    auto pCell = MakeNumber(1.0);
    EXPECT_EQ(pCell->GetStorageWatch(), nullptr);
    EXPECT_TRUE(pCell->WatchStorage(*tFirst.pMoves));
    EXPECT_TRUE(pCell->WatchStorage(*tFirst.pMoves)) << "watched already";
    EXPECT_FALSE(pCell->WatchStorage(*tSecond.pMoves));
    EXPECT_EQ(pCell->GetStorageWatch(), tFirst.pMoves);

    const unsigned long ulFirst = tFirst.Get();
    pCell->ShareStorageWatch();
    EXPECT_EQ(pCell->GetStorageWatch(), &shared);
    EXPECT_EQ(tFirst.Get(), ulFirst + 1) << "the first count's holders look again";
    EXPECT_FALSE(pCell->WatchStorage(*tSecond.pMoves));
    EXPECT_TRUE(pCell->WatchStorage(shared));

    const unsigned long ulShared = shared.GetCount();
    pCell->SetDatumType(eQXTypeNumber);
    EXPECT_GT(shared.GetCount(), ulShared);
    EXPECT_EQ(tFirst.Get(), ulFirst + 1);
    EXPECT_EQ(tSecond.Get(), 0u);
}

// Under the address sanitizer a count given back too early, or never, shows.
TEST(StorageWatch, ACountLivesWhileACellItWatchesDoes)
{
    CQXStorageMoves* pMoves = CQXStorageMoves::Create();
    auto pCell = MakeNumber(1.0);
    ASSERT_TRUE(pCell->WatchStorage(*pMoves));
    pMoves->Release();  // the maker goes first
    pCell->SetDatumType(eQXTypeNumber);
    EXPECT_EQ(pCell->GetStorageWatch()->GetCount(), 1u);
    pCell.reset();
}

}  // namespace
