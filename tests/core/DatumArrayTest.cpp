// Value cell arrays: shapes, index order and inversion, index checks, string arrays,
// host-linked arrays, conversion to complex, and proxies viewing one element.

#include "AddressSanitizer.h"
#include "QXDatum.h"
#include "QXErrorID.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

std::unique_ptr<CQXDatum> MakeCell(EQXDataType eType)
{
    auto pCell = std::make_unique<CQXDatum>();
    pCell->SetDatumType(eType);
    return pCell;
}

// Dereferences the pointer from GetValue without a null check, so callers pass only flat indices
// they know are valid. Part 1 is the imaginary half once the cell is complex.
double ReadNumber(CQXDatum& cell, long lFlat, long lPart = 0)
{
    return *static_cast<double*>(cell.GetValue(lPart, false, lFlat));
}

// Passes no flat index, so it reads the element chosen by SetCurrentElement, or the value itself
// on a scalar.
double ReadCurrent(CQXDatum& cell, long lPart = 0)
{
    return *static_cast<double*>(cell.GetValue(lPart, false));
}

// A number array whose element i holds i + 1.
std::unique_ptr<CQXDatum> MakeCountingArray(long lSize)
{
    auto pArray = MakeCell(eQXTypeNumber);
    // EXPECT is used rather than ASSERT because gtest's ASSERT macros can only be used in
    // functions that return void, and this helper returns the array.
    EXPECT_EQ(pArray->SetIsArray(1, lSize), 0);
    for (long i = 0; i < lSize; ++i) {
        // Element i holds i + 1 rather than i, so no element equals the zero that fresh or cleared
        // storage holds. Tests can then tell a written element from an untouched one.
        double dValue = static_cast<double>(i + 1);
        pArray->SetValue(0, &dValue, i);
    }
    return pArray;
}

TEST(DatumShape, ThreeDimensionsGiveZeroedElementsInRowOrder)
{
    auto pArray = MakeCell(eQXTypeNumber);
    ASSERT_EQ(pArray->SetIsArray(3, 2, 3, 4), 0);
    EXPECT_EQ(pArray->GetDimensionCount(), 3);
    EXPECT_EQ(pArray->GetArraySize(), 24);
    // Dimensions are numbered from 1. Positions 0 and 4 lie outside the three dimensions and
    // report 0.
    const long kExpectedDims[] = {0, 2, 3, 4, 0};
    for (long k = 0; k <= 4; ++k)
        EXPECT_EQ(pArray->GetArrayDim(k), kExpectedDims[k]) << k;
    for (long i = 0; i < 24; ++i)
        EXPECT_EQ(ReadNumber(*pArray, i), 0.0) << i;
    // Last index fastest: (1, 2, 3) in sizes 2 x 3 x 4 is 1*12 + 2*4 + 3 = 23, the last of the 24
    // elements.
    EXPECT_EQ(pArray->GetFlatIndex(3, 1, 2, 3), 23);
    EXPECT_EQ(pArray->VerifyElement(3, 1, 2, 3), 0);
    // Index 2 equals the first size, one past its last valid index. The flat index is therefore -1
    // and VerifyElement reports the bounds error.
    EXPECT_EQ(pArray->GetFlatIndex(3, 2, 0, 0), -1);
    EXPECT_EQ(pArray->VerifyElement(3, 2, 0, 0), kErrorIndexOutOfBounds);
}

TEST(DatumShape, FlatIndexOrderWithAndWithoutInversion)
{
    struct Case {
        std::vector<long> vlSizes;
        std::vector<long> vlIndices;
        long lPlainFlat;     // last index fastest
        long lInvertedFlat;  // first index fastest
    };
    // Worked rows: for sizes 2x2x2x2 and indices (1,0,1,0), plain strides 8,4,2,1 give 8+2 = 10
    // and inverted strides 1,2,4,8 give 1+4 = 5. For sizes (3,1,2,1,2) and indices (1,0,1,0,0),
    // plain strides 4,4,2,2,1 give 4+2 = 6 and inverted strides 1,3,3,6,6 give 1+3 = 4.
    const Case kCases[] = {
        {{5}, {3}, 3, 3},
        {{2, 3}, {1, 0}, 3, 1},
        {{2, 3, 4}, {1, 0, 0}, 12, 1},
        {{2, 2, 2, 2}, {1, 0, 1, 0}, 10, 5},
        {{3, 1, 2, 1, 2}, {1, 0, 1, 0, 0}, 6, 4},
        {{2, 2, 2, 2, 2, 2}, {1, 1, 0, 0, 0, 0}, 48, 3},
    };
    for (const Case& c : kCases) {
        for (bool bInvert : {false, true}) {
            long lCount = static_cast<long>(c.vlSizes.size());
            SCOPED_TRACE(testing::Message() << lCount << " dimensions, inverted " << bInvert);
            auto pArray = MakeCell(eQXTypeNumber);
            // Inversion is chosen before SetIsArray here. Dimension 1 then reports the last size
            // given, so the stored sizes come out reversed.
            pArray->SetInvertArrayIndices(bInvert);
            ASSERT_EQ(pArray->SetIsArray(lCount, c.vlSizes.data()), 0);
            EXPECT_EQ(pArray->GetArrayDim(1), bInvert ? c.vlSizes.back() : c.vlSizes.front());
            long lExpected = bInvert ? c.lInvertedFlat : c.lPlainFlat;
            EXPECT_EQ(pArray->GetFlatIndex(lCount, c.vlIndices.data()), lExpected);

            // A value written by index list is the element at that flat index.
            double dValue = 42.0;
            // A write by index list must land on the same element as the flat index computed
            // above. The two reads back check both addressing forms agree.
            ASSERT_EQ(pArray->SetValue(0, &dValue, lCount, c.vlIndices.data()), 0);
            EXPECT_EQ(ReadNumber(*pArray, lExpected), 42.0);
            void* pRead = pArray->GetValue(0, false, lCount, c.vlIndices.data());
            auto* pdRead = static_cast<double*>(pRead);
            ASSERT_NE(pdRead, nullptr);
            EXPECT_EQ(*pdRead, 42.0);
        }
    }
}

TEST(DatumShape, IndexOutsideEachDimensionIsRefused)
{
    // Dimension 3 has size 1, so 0 is its only valid index and every other value in it must be
    // refused.
    const long kSizes[] = {2, 3, 1, 4, 2, 3};
    for (long lCount = 1; lCount <= 6; ++lCount) {
        for (bool bInvert : {false, true}) {
            auto pArray = MakeCell(eQXTypeNumber);
            pArray->SetInvertArrayIndices(bInvert);
            ASSERT_EQ(pArray->SetIsArray(lCount, kSizes), 0);
            for (long k = 0; k < lCount; ++k) {
                // The size itself is one past the end, and -1 is just below zero. LONG_MAX and
                // LONG_MIN check that extreme indices are refused and do not wrap into range.
                for (long lBad : {kSizes[k], -1L, LONG_MAX, LONG_MIN}) {
                    SCOPED_TRACE(testing::Message() << lCount << " dimensions, index " << k << " = "
                                                    << lBad << ", inverted " << bInvert);
                    // All other indices stay 0, so only dimension k is out of range in each call.
                    long alIndices[6] = {0, 0, 0, 0, 0, 0};
                    alIndices[k] = lBad;
                    double dValue = 1.0;
                    // The same bad list must be refused by all five entry points, each with its
                    // own way of reporting it: an error code, -1 or a null pointer.
                    EXPECT_EQ(pArray->VerifyElement(lCount, alIndices), kErrorIndexOutOfBounds);
                    EXPECT_EQ(pArray->GetFlatIndex(lCount, alIndices), -1);
                    EXPECT_EQ(pArray->GetValue(0, false, lCount, alIndices), nullptr);
                    EXPECT_EQ(pArray->SetValue(0, &dValue, lCount, alIndices),
                              kErrorIndexOutOfBounds);
                    EXPECT_EQ(pArray->SetCurrentElement(lCount, alIndices), kErrorIndexOutOfBounds);
                }
            }
            // All the refused SetValue calls above must have left every element at its zeroed
            // start.
            for (long i = 0; i < pArray->GetArraySize(); ++i)
                ASSERT_EQ(ReadNumber(*pArray, i), 0.0);  // nothing was written
        }
    }
}

TEST(DatumShape, ListWithTheWrongCountIsRefused)
{
    auto pArray = MakeCell(eQXTypeNumber);
    ASSERT_EQ(pArray->SetIsArray(2, 3, 3), 0);
    // A count that differs from the array's two dimensions is refused, even when every index given
    // would be in range.
    EXPECT_EQ(pArray->VerifyElement(1, 0), kErrorIndexOutOfBounds);
    EXPECT_EQ(pArray->VerifyElement(3, 0, 0, 0), kErrorIndexOutOfBounds);
    EXPECT_EQ(pArray->VerifyElement(2, 1, 1), 0);
    // The count says how many of the arguments count; it may not exceed them.
    EXPECT_EQ(pArray->GetFlatIndex(2, 1L, 2L, -1L, -1L, -1L, -1L), 5);
    EXPECT_EQ(pArray->GetFlatIndex(3, 1L, 2L), -1);
}

TEST(DatumShape, WrittenOutListsKeepTheTypesTheyWereGiven)
{
    auto pArray = MakeCell(eQXTypeNumber);
    short nRows = 2;
    // Each variadic argument is read as the type it was passed. The double 4.9 truncates to 4, so
    // the shape is 2 x 3 x 4.
    ASSERT_EQ(pArray->SetIsArray(3, nRows, 3L, 4.9), 0);  // a short, a long, a double
    EXPECT_EQ(pArray->GetArrayDim(1), 2);
    EXPECT_EQ(pArray->GetArrayDim(3), 4);
    // 3.5 truncates to 3, giving 1*12 + 2*4 + 3 = 23, the same element the integer indices name.
    EXPECT_EQ(pArray->GetFlatIndex(3, 1, 2L, 3.5), 23);
    EXPECT_EQ(pArray->GetFlatIndex(3, 1u, static_cast<unsigned char>(2), 3.0f), 23);
    double dValue = 6.0;
    // 2.2 truncates to 2, so the value goes to (0, 1, 2), and the all-long read below finds it
    // there.
    ASSERT_EQ(pArray->SetValue(0, &dValue, 3, 0, 1, 2.2), 0);
    EXPECT_EQ(*static_cast<double*>(pArray->GetValue(0, false, 3, 0L, 1L, 2L)), 6.0);
}

TEST(DatumShape, ArrayBaseShiftsTheIndices)
{
    auto pArray = MakeCell(eQXTypeNumber);
    // The base is given before the shape. The reset to 0 after SetIsArray has no effect, as
    // GetArrayBase shows.
    pArray->SetArrayBase(1);
    ASSERT_EQ(pArray->SetIsArray(2, 2, 3), 0);
    pArray->SetArrayBase(0);  // too late: the shape is set
    EXPECT_EQ(pArray->GetArrayBase(), 1);
    // With base 1, index (1, 1) maps to flat 0 and (2, 3) maps to (2-1)*3 + (3-1) = 5.
    EXPECT_EQ(pArray->GetFlatIndex(2, 1, 1), 0);
    EXPECT_EQ(pArray->GetFlatIndex(2, 2, 3), 5);
    // 0 is below the base, and 4 is past size 3 plus base 1 less one, so both are refused.
    EXPECT_EQ(pArray->GetFlatIndex(2, 0, 1), -1);
    EXPECT_EQ(pArray->GetFlatIndex(2, 2, 4), -1);
}

TEST(DatumShape, DoubleIndicesTruncateTowardZero)
{
    auto pArray = MakeCell(eQXTypeNumber);
    // A size of 3.7 truncates to 3 elements, just as double indices truncate.
    ASSERT_EQ(pArray->SetIsArray(1, 3.7), 0);
    EXPECT_EQ(pArray->GetArraySize(), 3);
    struct Case { double dIndex; long lFlat; };
    const double kInfinity = std::numeric_limits<double>::infinity();
    // -0.5 truncates toward zero to the valid index 0, while -1.0 does not. NaN, the infinities,
    // ±1e300 and 2^63 (just past a 64-bit long) are all refused.
    const Case kCases[] = {
        {1.9, 1}, {-0.5, 0}, {2.999, 2}, {3.0, -1}, {-1.0, -1},
        {std::nan(""), -1}, {kInfinity, -1}, {-kInfinity, -1}, {1e300, -1}, {-1e300, -1},
        {9223372036854775808.0, -1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.dIndex);
        EXPECT_EQ(pArray->GetFlatIndex(1, c.dIndex), c.lFlat);
        // The double index is passed by address here, and VerifyElement must agree with
        // GetFlatIndex on each case.
        EXPECT_EQ(pArray->VerifyElement(1, &c.dIndex), c.lFlat < 0 ? kErrorIndexOutOfBounds : 0);
    }
}

TEST(DatumShape, SizesThatAreNoCountAreRefused)
{
    const double kInfinity = std::numeric_limits<double>::infinity();
    // None of these is a usable count: a negative, NaN, an infinity or a value beyond long. Each
    // is refused, and the cell stays scalar.
    const double kBadSizes[] = {-1.0, std::nan(""), kInfinity, -kInfinity, 1e300};
    for (double dSize : kBadSizes) {
        SCOPED_TRACE(dSize);
        auto pCell = MakeCell(eQXTypeNumber);
        EXPECT_EQ(pCell->SetIsArray(2, 2.0, dSize), kErrorIndexOutOfBounds);
        EXPECT_FALSE(pCell->IsArray());
    }
    auto pCell = MakeCell(eQXTypeNumber);
    // A count of 0 dimensions and a negative size are both refused.
    EXPECT_EQ(pCell->SetIsArray(0, 2), kErrorIndexOutOfBounds);
    EXPECT_EQ(pCell->SetIsArray(1, -2), kErrorIndexOutOfBounds);
    EXPECT_FALSE(pCell->IsArray());
}

TEST(DatumShape, ShapeIsSetOnlyOnceAndAtMostSixDimensions)
{
    auto pCell = MakeCell(eQXTypeNumber);
    // Seven dimensions are refused outright, and the cell stays scalar.
    EXPECT_EQ(pCell->SetIsArray(7, 1, 1, 1, 1, 1, 1, 1), kErrorIndexOutOfBounds);
    EXPECT_FALSE(pCell->IsArray());
    ASSERT_EQ(pCell->SetIsArray(6, 1, 2, 1, 2, 1, 2), 0);
    // Once a shape is set, a second SetIsArray is refused. The first shape stays: 1*2*1*2*1*2 = 8
    // elements.
    EXPECT_EQ(pCell->SetIsArray(1, 10), kErrorIndexOutOfBounds);
    EXPECT_EQ(pCell->GetDimensionCount(), 6);
    EXPECT_EQ(pCell->GetArraySize(), 8);
}

TEST(DatumShape, OverflowingSizeLeavesTheScalarAsItWas)
{
    struct Case { const char* pszName; long lFirst, lSecond; };
    // LONG_MAX * 2 overflows the element count. LONG_MAX / 4 elements times the 8-byte number size
    // overflows the byte count. Both are refused before anything changes.
    const Case kCases[] = {
        {"product of the sizes", LONG_MAX, 2},
        {"sizes times the element size", LONG_MAX / 4, 1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszName);
        auto pCell = MakeCell(eQXTypeNumber);
        double dValue = 5.0;
        // A scalar value is set first, so the refused shape can be seen to leave it in place.
        pCell->SetValue(&dValue);
        EXPECT_EQ(pCell->SetIsArray(2, c.lFirst, c.lSecond), kErrorIndexOutOfBounds);
        EXPECT_FALSE(pCell->IsArray());
        EXPECT_EQ(ReadCurrent(*pCell), 5.0);
    }
}

TEST(DatumShape, ArrayWithoutMemoryLeavesTheScalarAsItWas)
{
#ifdef KOVRA_ASAN
    GTEST_SKIP() << "AddressSanitizer aborts on an allocation this large";
#else
    auto pCell = MakeCell(eQXTypeBoolean);
    unsigned char uTrue = 1;
    pCell->SetValue(&uTrue);
    // 2^60 elements passes the size checks but cannot be allocated. The out-of-memory code is
    // returned, and the scalar true survives.
    EXPECT_EQ(pCell->SetIsArray(1, 1L << 60), kErrorOutOfMemory);
    EXPECT_FALSE(pCell->IsArray());
    EXPECT_EQ(*static_cast<unsigned char*>(pCell->GetValue()), 1);
#endif
}

TEST(DatumShape, TypingWithoutMemoryLeavesATypedCellWithoutStorage)
{
#ifdef KOVRA_ASAN
    GTEST_SKIP() << "AddressSanitizer aborts on an allocation this large";
#else
    CQXDatum text;
    // The atom size is set before typing, so SetDatumType tries to allocate one string of 2^60
    // bytes. The cell ends up typed but with no storage, which the null reads and the refused
    // write show.
    text.SetDatumAtomSize(1L << 60);
    text.SetDatumType(eQXTypeString);
    EXPECT_EQ(text.GetDataType(), eQXTypeString);
    EXPECT_EQ(text.GetValue(), nullptr);
    EXPECT_EQ(text.GetValue(0, false), nullptr);
    EXPECT_EQ(text.SetValue("abc"), kErrorOutOfMemory);

    // A conversion that finds no memory leaves the array real and in place.
    double adHost[2] = {1.0, 2.0};
    CQXDatum array;
    // Ownership is given up before the host pointer is linked, so the cell points at adHost and
    // does not allocate for the shape below.
    array.SetOwnsValue(false);
    array.SetDatumType(eQXTypeNumber);
    array.SetValuePointer(adHost);
    ASSERT_EQ(array.SetIsArray(1, 1L << 58), 0);
    // Complex elements take 16 bytes each, so 2^58 of them cannot be allocated. The cell stays a
    // real array that still points at the host memory, with its values readable.
    array.ChangeDatumType(eQXTypeComplex);
    EXPECT_EQ(array.GetDataType(), eQXTypeNumber);
    EXPECT_EQ(array.GetValue(), adHost);
    EXPECT_EQ(ReadNumber(array, 1), 2.0);
#endif
}

TEST(DatumShape, ZeroSizeAfterTheFirstGivesNoElements)
{
    auto pArray = MakeCell(eQXTypeNumber);
    // A zero second size makes 3 x 0 = 0 elements. There is no storage, every index is refused,
    // and clearing succeeds with nothing to clear.
    ASSERT_EQ(pArray->SetIsArray(2, 3, 0), 0);
    EXPECT_EQ(pArray->GetArraySize(), 0);
    EXPECT_EQ(pArray->GetValue(), nullptr);
    EXPECT_EQ(pArray->VerifyElement(2, 0, 0), kErrorIndexOutOfBounds);
    EXPECT_EQ(pArray->GetValue(0, false), nullptr);
    EXPECT_EQ(pArray->SetCurrentElement(0L), kErrorIndexOutOfBounds);
    EXPECT_EQ(pArray->ClearValue(), 0);
}

// A count alone renews the storage for that many elements and leaves the shape.
TEST(DatumShape, AnElementCountAloneGivesFreshRoomUnderTheSameShape)
{
    auto pArray = MakeCountingArray(6);
    // Called with one long, SetIsArray takes an element count. It gives fresh zeroed room for 4
    // elements, while GetArraySize still reports the old 6.
    ASSERT_EQ(pArray->SetIsArray(4L), 0);
    EXPECT_EQ(pArray->GetArraySize(), 6);
    EXPECT_EQ(ReadNumber(*pArray, 3), 0.0);
    double dValue = 2.5;
    EXPECT_EQ(pArray->SetValue(0, &dValue, 3L), 0);
    EXPECT_EQ(ReadNumber(*pArray, 3), 2.5);
    // The room holds 4 elements, so flat 4 is refused and flat 5 reads null, even though the shape
    // still counts 6.
    EXPECT_NE(pArray->SetValue(0, &dValue, 4L), 0);  // beyond the room
    EXPECT_EQ(pArray->GetValue(0, false, 5L), nullptr);
    // A count of zero elements is refused.
    EXPECT_EQ(pArray->SetIsArray(0L), kErrorIndexOutOfBounds);

    // Host memory is given up, never written or freed.
    double adHost[2] = {7.0, 8.0};
    auto pLinked = MakeCell(eQXTypeNumber);
    pLinked->SetOwnsValue(false);
    pLinked->SetValuePointer(adHost);
    // A host-linked cell given a count takes storage of its own. OwnsValue turns true, the pointer
    // leaves adHost, and the host values stay as they were.
    ASSERT_EQ(pLinked->SetIsArray(2L), 0);
    EXPECT_TRUE(pLinked->OwnsValue());
    EXPECT_NE(pLinked->GetValue(), static_cast<void*>(adHost));
    EXPECT_EQ(adHost[0], 7.0);

    // Constructing from another cell makes a proxy, as the proxy tests show, and a proxy refuses
    // to take new room.
    CQXDatum proxy(*pArray);
    EXPECT_EQ(proxy.SetIsArray(2L), kErrorIndexOutOfBounds);
}

TEST(DatumShape, HasArrayShapeTellsWhatSetIsArrayWouldMake)
{
    auto pGrid = MakeCell(eQXTypeNumber);
    ASSERT_EQ(pGrid->SetIsArray(2, 3, 4), 0);
    auto pInverted = MakeCell(eQXTypeNumber);
    pInverted->SetInvertArrayIndices(true);
    ASSERT_EQ(pInverted->SetIsArray(2, 3, 4), 0);
    auto pTexts = MakeCell(eQXTypeString);
    // On a string cell the last size is the capacity, so (5, 21) means five strings of 21
    // characters.
    ASSERT_EQ(pTexts->SetIsArray(2, 5, 21), 0);
    auto pText = MakeCell(eQXTypeString);
    // A single size on a string cell gives a scalar string of capacity 40, and HasArrayShape
    // matches {40}.
    ASSERT_EQ(pText->SetIsArray(1, 40), 0);
    auto pScalar = MakeCell(eQXTypeNumber);
    struct Case { const char* pszName; CQXDatum* pCell; std::vector<double> adSizes; bool bShape; };
    const Case kCases[] = {
        {"grid", pGrid.get(), {3, 4}, true},
        {"grid turned", pGrid.get(), {4, 3}, false},
        {"grid flat", pGrid.get(), {12}, false},
        {"grid, sizes truncated", pGrid.get(), {3.9, 4.2}, true},
        {"inverted grid", pInverted.get(), {3, 4}, true},
        {"inverted grid turned", pInverted.get(), {4, 3}, false},
        {"texts", pTexts.get(), {5, 21}, true},
        {"texts of another capacity", pTexts.get(), {5, 20}, false},
        {"scalar text", pText.get(), {40}, true},
        {"scalar text of another capacity", pText.get(), {41}, false},
        {"scalar number", pScalar.get(), {1}, false},
        {"no sizes", pGrid.get(), {}, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszName);
        // A match needs the same sizes in the order they were given, truncated like indices. The
        // inverted grid matches {3, 4} even though its dimensions are stored reversed. A scalar
        // number and an empty list never match.
        EXPECT_EQ(c.pCell->HasArrayShape(static_cast<long>(c.adSizes.size()), c.adSizes.data()), c.bShape);
    }
}

TEST(DatumElements, FlatIndexIsCheckedOnArraysAndIgnoredOnScalars)
{
    auto pArray = MakeCountingArray(4);
    double dValue = 9.0;
    // On an array, the flat index is checked: 4 (the size) and -1 are refused, and element 3 keeps
    // its 4.
    EXPECT_EQ(pArray->GetValue(0, false, 4L), nullptr);
    EXPECT_EQ(pArray->GetValue(0, false, -1L), nullptr);
    EXPECT_EQ(pArray->SetValue(0, &dValue, 4L), kErrorIndexOutOfBounds);
    EXPECT_EQ(pArray->SetValue(0, &dValue, -1L), kErrorIndexOutOfBounds);
    EXPECT_EQ(ReadNumber(*pArray, 3), 4.0);

    auto pScalar = MakeCell(eQXTypeNumber);
    // On a scalar, the flat index 7 is ignored and the write lands on the value, which reads back
    // at index 3 too.
    EXPECT_EQ(pScalar->SetValue(0, &dValue, 7L), 0);
    EXPECT_EQ(ReadNumber(*pScalar, 3), 9.0);
}

TEST(DatumElements, CurrentElementAddressesTheOperationsWithoutIndex)
{
    auto pArray = MakeCountingArray(5);
    // Element 3 holds 4 in the counting array.
    ASSERT_EQ(pArray->SetCurrentElement(3L), 0);
    EXPECT_EQ(ReadCurrent(*pArray), 4.0);
    double dValue = -1.0;
    // SetValue without an index writes the current element, 3.
    pArray->SetValue(&dValue);
    EXPECT_EQ(ReadNumber(*pArray, 3), -1.0);
    // Both refused moves leave the current element at 3.
    EXPECT_EQ(pArray->SetCurrentElement(5L), kErrorIndexOutOfBounds);
    EXPECT_EQ(pArray->SetCurrentElement(-1L), kErrorIndexOutOfBounds);
    EXPECT_EQ(pArray->GetCurrentElement(), 3);

    auto pScalar = MakeCell(eQXTypeNumber);
    // A scalar accepts only element 0.
    EXPECT_EQ(pScalar->SetCurrentElement(0L), 0);
    EXPECT_EQ(pScalar->SetCurrentElement(1L), kErrorIndexOutOfBounds);
}

TEST(DatumElements, ClearValueZeroesEveryElement)
{
    auto pArray = MakeCountingArray(6);
    // ClearValue zeroes every element, not just the current one.
    EXPECT_EQ(pArray->ClearValue(), 0);
    for (long i = 0; i < 6; ++i)
        EXPECT_EQ(ReadNumber(*pArray, i), 0.0) << i;
}

TEST(DatumElements, RetypingAnArrayKeepsItsShape)
{
    auto pArray = MakeCountingArray(3);
    pArray->SetDatumAtomSize(0);  // else the 8-byte element size becomes the capacity
    // Retyping keeps the 3 elements. Because the atom size was zeroed, the string capacity falls
    // back to 256.
    pArray->SetDatumType(eQXTypeString);
    EXPECT_EQ(pArray->GetArraySize(), 3);
    EXPECT_EQ(pArray->GetAtomSize(), 256);
    // A string is written by its character pointer into element 2 of the retyped array.
    ASSERT_EQ(pArray->SetValue(0, "last", 2L), 0);
    EXPECT_STREQ(static_cast<char*>(pArray->GetValue(0, false, 2L)), "last");
}

TEST(DatumStringArrays, LastSizeIsTheCapacity)
{
    auto pArray = MakeCell(eQXTypeString);
    // The two sizes give one dimension of 5 strings with a capacity of 21.
    ASSERT_EQ(pArray->SetIsArray(2, 5, 21), 0);
    EXPECT_EQ(pArray->GetDimensionCount(), 1);
    EXPECT_EQ(pArray->GetArraySize(), 5);
    EXPECT_EQ(pArray->GetAtomSize(), 21);
    std::string sLong(40, 'y');
    // A count of 1 with index 4 addresses the last string. The 40 characters are cut to 20,
    // leaving room for the terminator in 21.
    ASSERT_EQ(pArray->SetValue(0, sLong.c_str(), 1, 4), 0);
    EXPECT_EQ(std::strlen(static_cast<char*>(pArray->GetValue(0, false, 4L))), 20u);
    // An untouched element reads as an empty string.
    EXPECT_STREQ(static_cast<char*>(pArray->GetValue(0, false, 3L)), "");
}

TEST(DatumStringArrays, CapacityAloneGivesAScalarString)
{
    auto pCell = MakeCell(eQXTypeString);
    // The old value "old" is cleared when the capacity changes.
    pCell->SetValue("old");
    // A single size on a string cell changes only the capacity. The cell stays scalar and its
    // value reads empty.
    ASSERT_EQ(pCell->SetIsArray(1, 40), 0);
    EXPECT_FALSE(pCell->IsArray());
    EXPECT_EQ(pCell->GetAtomSize(), 40);
    EXPECT_STREQ(static_cast<char*>(pCell->GetValue()), "");
    // Still a scalar, so a shape may follow.
    EXPECT_EQ(pCell->SetIsArray(2, 3, 8), 0);
    EXPECT_EQ(pCell->GetArraySize(), 3);
    EXPECT_EQ(pCell->GetAtomSize(), 8);
}

TEST(DatumStringArrays, CapacityWithoutRoomForATerminatorIsRefused)
{
    auto pCell = MakeCell(eQXTypeString);
    // A capacity of 0 or -4 leaves no room for a terminator and is refused. The default capacity
    // of 256 stays.
    EXPECT_EQ(pCell->SetIsArray(2, 3, 0), kErrorIndexOutOfBounds);
    EXPECT_EQ(pCell->SetIsArray(1, -4), kErrorIndexOutOfBounds);
    EXPECT_FALSE(pCell->IsArray());
    EXPECT_EQ(pCell->GetAtomSize(), 256);
    // Six dimensions and the capacity are seven sizes.
    EXPECT_EQ(pCell->SetIsArray(7, 1, 1, 1, 1, 1, 2, 11), 0);
    EXPECT_EQ(pCell->GetDimensionCount(), 6);
}

TEST(DatumConversion, RealArrayBecomesComplexElementByElement)
{
    auto pArray = MakeCountingArray(3);
    // Each real value becomes part 0 of its element, part 1 starts at 0, and the size stays 3.
    pArray->ChangeDatumType(eQXTypeComplex);
    EXPECT_TRUE(pArray->IsComplex());
    EXPECT_EQ(pArray->GetArraySize(), 3);
    for (long i = 0; i < 3; ++i) {
        EXPECT_EQ(ReadNumber(*pArray, i, 0), static_cast<double>(i + 1)) << i;
        EXPECT_EQ(ReadNumber(*pArray, i, 1), 0.0) << i;
    }
    double dImaginary = 5.0;
    // Part 1 is written by flat index. Element 2's real part must stay untouched, which the next
    // check confirms.
    ASSERT_EQ(pArray->SetValue(1, &dImaginary, 1L), 0);
    EXPECT_EQ(ReadNumber(*pArray, 1, 1), 5.0);
    EXPECT_EQ(ReadNumber(*pArray, 2, 0), 3.0);
}

TEST(DatumConversion, WritingAnElementsImaginaryPartConvertsTheArray)
{
    auto pArray = MakeCountingArray(4);
    double dImaginary = -2.0;
    // Writing part 1 into a real array converts the whole array first. Element 2 keeps its real 3,
    // and the others get imaginary 0.
    ASSERT_EQ(pArray->SetValue(1, &dImaginary, 1, 2), 0);
    EXPECT_TRUE(pArray->IsComplex());
    EXPECT_EQ(ReadNumber(*pArray, 2, 0), 3.0);
    EXPECT_EQ(ReadNumber(*pArray, 2, 1), -2.0);
    EXPECT_EQ(ReadNumber(*pArray, 3, 1), 0.0);
}

// A 3 x 3 x 3 host array whose element (i, j, k) holds 100i + 10j + k, laid out
// with the last index fastest.
class HostArrayTest : public ::testing::Test {
protected:
    // gtest runs SetUp before each test body, so the host memory is filled before any Link call.
    void SetUp() override
    {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                for (int k = 0; k < 3; ++k)
                    m_adHost[i * 9 + j * 3 + k] = 100.0 * i + 10.0 * j + k;
    }
    // Ownership is given up before the pointer is linked, and the shape comes last. The cell then
    // uses m_adHost in place, as the first check below shows.
    std::unique_ptr<CQXDatum> Link(bool bInvert)
    {
        auto pArray = std::make_unique<CQXDatum>();
        pArray->SetOwnsValue(false);
        pArray->SetDatumType(eQXTypeNumber);
        pArray->SetInvertArrayIndices(bInvert);
        pArray->SetValuePointer(m_adHost);
        EXPECT_EQ(pArray->SetIsArray(3, 3, 3, 3), 0);
        return pArray;
    }
    // 27 = 3 x 3 x 3 doubles, laid out i*9 + j*3 + k.
    double m_adHost[27];
};

TEST_F(HostArrayTest, LinkedArrayReadsTheHostMemoryInEitherOrder)
{
    auto pPlain = Link(false);
    EXPECT_EQ(pPlain->GetValue(), m_adHost);
    // Plain: (1,2,0) maps to 1*9 + 2*3 = 15, which holds 120. Inverted: the first index is
    // fastest, giving 1 + 2*3 = 7, which holds (0, 2, 1) = 21.
    EXPECT_EQ(*static_cast<double*>(pPlain->GetValue(0, false, 3, 1, 2, 0)), 120.0);
    auto pInverted = Link(true);
    EXPECT_EQ(*static_cast<double*>(pInverted->GetValue(0, false, 3, 1, 2, 0)), 21.0);
}

TEST_F(HostArrayTest, WritesReachTheHostMemory)
{
    auto pArray = Link(false);
    double dValue = -7.0;
    // (2,2,2) is flat 26 in either order. The write goes straight into m_adHost.
    ASSERT_EQ(pArray->SetValue(0, &dValue, 3, 2, 2, 2), 0);
    EXPECT_EQ(m_adHost[26], -7.0);
    pArray.reset();
    EXPECT_EQ(m_adHost[26], -7.0);  // never freed, never cleared
}

TEST(DatumProxies, ProxyViewsOneElementOfItsTarget)
{
    auto pArray = MakeCountingArray(6);
    // The name, constant flag and scope are set on the target, so the proxy can be seen to report
    // the target's values for them.
    pArray->SetDatumName("a");
    pArray->SetConstant(true);
    pArray->SetScope('G');
    // Copy construction from a cell makes a proxy of it that holds no storage of its own. The
    // target counts the proxy as a child.
    auto pProxy = std::make_unique<CQXDatum>(*pArray);
    EXPECT_TRUE(pProxy->IsProxy());
    EXPECT_EQ(pProxy->GetProxyTarget(), pArray.get());
    EXPECT_STREQ(pProxy->GetDatumName(), "a");
    EXPECT_STREQ(pProxy->GetObjectTag(), "__OLOD__");
    EXPECT_TRUE(pProxy->IsConstant());
    EXPECT_EQ(pProxy->GetScope(), 'G');
    EXPECT_FALSE(pProxy->OwnsValue());
    EXPECT_EQ(pArray->GetChildCount(), 1);
    EXPECT_EQ(pProxy->GetArraySize(), 6);

    // The proxy keeps its own current element, 4, which holds 5 in the target.
    ASSERT_EQ(pProxy->SetCurrentElement(4L), 0);
    EXPECT_EQ(ReadCurrent(*pProxy), 5.0);
    EXPECT_EQ(*static_cast<double*>(pProxy->GetValue()), 5.0);
    double dValue = 50.0;
    // A write through the proxy changes only element 4 of the target, and element 3 keeps its 4.
    ASSERT_EQ(pProxy->SetValue(&dValue), 0);
    EXPECT_EQ(ReadNumber(*pArray, 4), 50.0);
    EXPECT_EQ(ReadNumber(*pArray, 3), 4.0);
    // The refused move leaves the proxy on element 4, which now holds the 50 written above.
    EXPECT_EQ(pProxy->SetCurrentElement(6L), kErrorIndexOutOfBounds);
    EXPECT_EQ(ReadCurrent(*pProxy), 50.0);

    // Destroying the proxy removes it from the target's child count.
    pProxy.reset();
    EXPECT_EQ(pArray->GetChildCount(), 0);
}

TEST(DatumProxies, ProxyFollowsItsTargetIntoComplex)
{
    auto pArray = MakeCountingArray(6);
    CQXDatum proxy(*pArray);
    ASSERT_EQ(proxy.SetCurrentElement(4L), 0);
    // The conversion happens after the proxy exists. The proxy still reports complex with 16-byte
    // atoms and points at element 4 in the new storage.
    pArray->ChangeDatumType(eQXTypeComplex);
    EXPECT_TRUE(proxy.IsComplex());
    EXPECT_EQ(proxy.GetAtomSize(), 16);
    EXPECT_EQ(ReadCurrent(proxy, 0), 5.0);
    EXPECT_EQ(ReadCurrent(proxy, 1), 0.0);
    EXPECT_EQ(proxy.GetValue(), pArray->GetValue(0, false, 4L));
    double dImaginary = 8.0;
    ASSERT_EQ(proxy.SetValue(1, &dImaginary), 0);
    EXPECT_EQ(ReadNumber(*pArray, 4, 1), 8.0);
}

TEST(DatumProxies, ImaginaryWriteThroughAProxyConvertsItsTarget)
{
    auto pArray = MakeCountingArray(3);
    CQXDatum proxy(*pArray);
    ASSERT_EQ(proxy.SetCurrentElement(2L), 0);
    // Asking for part 1 with true returns a writable pointer into element 2's imaginary half, and
    // it converts the target to complex, as the checks below show.
    auto* pdImaginary = static_cast<double*>(proxy.GetValue(1, true));
    ASSERT_NE(pdImaginary, nullptr);
    *pdImaginary = 4.0;
    EXPECT_TRUE(pArray->IsComplex());
    EXPECT_EQ(ReadNumber(*pArray, 2, 0), 3.0);
    EXPECT_EQ(ReadNumber(*pArray, 2, 1), 4.0);
}

TEST(DatumProxies, TypingThroughAProxyRetypesTheTarget)
{
    auto pArray = MakeCountingArray(3);
    CQXDatum proxy(*pArray);
    ASSERT_EQ(proxy.SetCurrentElement(1L), 0);
    // Typing a proxy retypes its whole target. The proxy then points at element 1 of the retyped
    // storage.
    proxy.SetDatumType(eQXTypeBoolean);
    EXPECT_EQ(pArray->GetDataType(), eQXTypeBoolean);
    EXPECT_EQ(proxy.GetDataType(), eQXTypeBoolean);
    EXPECT_EQ(proxy.GetValue(), pArray->GetValue(0, false, 1L));
    // Clearing through the proxy leaves the target's three elements in place.
    proxy.ClearValue();
    EXPECT_EQ(pArray->GetArraySize(), 3);
}

TEST(DatumProxies, ProxyMadeBeforeTheShapeSeesTheArray)
{
    auto pCell = MakeCell(eQXTypeNumber);
    // The proxy is made while the target is still scalar. It picks up the later shape without
    // being rebuilt.
    CQXDatum proxy(*pCell);
    EXPECT_FALSE(proxy.IsArray());
    ASSERT_EQ(pCell->SetIsArray(1, 10), 0);
    EXPECT_TRUE(proxy.IsArray());
    EXPECT_EQ(proxy.GetArraySize(), 10);
    // Flat 9 is the last of 10 elements, and the proxy accepts it as its current element.
    long lLast = pCell->GetFlatIndex(1, 9);
    ASSERT_EQ(proxy.SetCurrentElement(lLast), 0);
    double dValue = 3.0;
    proxy.SetValue(&dValue);
    EXPECT_EQ(ReadNumber(*pCell, 9), 3.0);
    EXPECT_EQ(proxy.SetIsArray(1, 4), kErrorIndexOutOfBounds);  // a proxy takes no shape
}

TEST(DatumProxies, ProxyOfAProxyViewsTheFinalTarget)
{
    auto pArray = MakeCountingArray(4);
    CQXDatum first(*pArray);
    ASSERT_EQ(first.SetCurrentElement(2L), 0);
    // A proxy of a proxy targets the array itself, not the first proxy, and copies the first
    // proxy's current element. The array therefore counts two children.
    CQXDatum second(first);
    EXPECT_EQ(second.GetProxyTarget(), pArray.get());
    EXPECT_EQ(second.GetCurrentElement(), 2);
    EXPECT_EQ(ReadCurrent(second), 3.0);
    EXPECT_EQ(second.GetValue(), first.GetValue());
    EXPECT_EQ(pArray->GetChildCount(), 2);
}

TEST(DatumProxies, ProxyFollowsNewlyLinkedStorage)
{
    double adFirst[] = {1.0, 2.0, 3.0};
    double adSecond[] = {10.0, 20.0, 30.0};
    CQXDatum array;
    array.SetOwnsValue(false);
    array.SetDatumType(eQXTypeNumber);
    array.SetValuePointer(adFirst);
    ASSERT_EQ(array.SetIsArray(1, 3), 0);
    CQXDatum proxy(array);
    ASSERT_EQ(proxy.SetCurrentElement(1L), 0);
    EXPECT_EQ(proxy.GetValue(), &adFirst[1]);
    // The proxy finds its address through the target each time. Relinking the target moves the
    // proxy to element 1 of the new host array.
    array.SetValuePointer(adSecond);
    EXPECT_EQ(proxy.GetValue(), &adSecond[1]);
    EXPECT_EQ(ReadCurrent(proxy), 20.0);
}

TEST(DatumProxies, ProxyIsDetachedWhenItsTargetIsDestroyed)
{
    auto pArray = MakeCountingArray(5);
    auto pProxy = std::make_unique<CQXDatum>(*pArray);
    ASSERT_EQ(pProxy->SetCurrentElement(3L), 0);
    // A second proxy is kept alive as a comparison partner once the target is gone.
    CQXDatum other(*pArray);
    // Destroying the target detaches both proxies. Each still reports IsProxy but has a null
    // target.
    pArray.reset();

    EXPECT_TRUE(pProxy->IsProxy());
    EXPECT_EQ(pProxy->GetProxyTarget(), nullptr);
    // A detached proxy reads null and refuses writes and moves with the object-not-found code.
    // Clearing, typing and conversion are still accepted, and its size is 0.
    EXPECT_EQ(pProxy->GetValue(), nullptr);
    EXPECT_EQ(pProxy->GetValue(0, false), nullptr);
    EXPECT_EQ(pProxy->GetValue(1, true), nullptr);
    double dValue = 1.0;
    EXPECT_EQ(pProxy->SetValue(&dValue), kErrorObjectNotFound);
    EXPECT_EQ(pProxy->SetCurrentElement(0L), kErrorObjectNotFound);
    EXPECT_EQ(pProxy->ClearValue(), 0);
    pProxy->SetDatumType(eQXTypeNumber);
    pProxy->ChangeDatumType(eQXTypeComplex);
    EXPECT_EQ(pProxy->GetArraySize(), 0);
    // Two detached proxies compare as equal.
    EXPECT_EQ(pProxy->CompareValue(&other), 0);
    // Copying a detached proxy gives another detached proxy.
    CQXDatum copy(*pProxy);
    EXPECT_EQ(copy.GetProxyTarget(), nullptr);
    pProxy.reset();  // and the proxy itself goes without touching the target
}

TEST(DatumProxies, AssignmentTurnsACellIntoAProxy)
{
    auto pArray = MakeCountingArray(4);
    // The undefined flag is set on the target, so it can be seen through the proxy after
    // assignment.
    pArray->SetUndefined(true);
    auto pCell = MakeCell(eQXTypeString);
    // viewer is a proxy of pCell taken before the assignment.
    CQXDatum viewer(*pCell);
    *pCell = *pArray;
    EXPECT_TRUE(pCell->IsProxy());
    EXPECT_EQ(pCell->GetProxyTarget(), pArray.get());
    EXPECT_TRUE(pCell->IsUndefined());
    EXPECT_EQ(pCell->GetDataType(), eQXTypeNumber);
    EXPECT_EQ(viewer.GetProxyTarget(), nullptr);  // its old viewers are detached
    ASSERT_EQ(pCell->SetCurrentElement(3L), 0);
    EXPECT_EQ(ReadCurrent(*pCell), 4.0);

    // Never a proxy of itself or of its own proxy.
    CQXDatum own(*pArray);
    *pArray = own;
    *pArray = *pArray;
    // Assigning the array its own proxy, or itself, leaves it a plain array with its values
    // intact.
    EXPECT_FALSE(pArray->IsProxy());
    EXPECT_EQ(ReadNumber(*pArray, 0), 1.0);
}

}  // namespace
