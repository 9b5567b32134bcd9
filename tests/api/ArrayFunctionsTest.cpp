// The array functions by scope letter and name: arrays of one to six dimensions in
// flat element order, with and without index inversion, linked arrays indexed by
// expressions, indices checked at every dimension, shapes refused whole, elements
// of every type and string arrays.

#include "ApiVariableFixture.h"

#include "AddressSanitizer.h"
#include "QXErrorID.h"

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

using ArrayFunctions = ApiVariableTest;

// Trailing positions beyond the dimension count carry this, to show they are ignored.
constexpr long kIgnored = 99;

// An array's dimension count and sizes, kIgnored beyond the count.
struct SShape {
    // The dimension count. Only values 1 to 6 make an array; the bad shapes below also give it 0,
    // 7 and -1 to see the shape refused.
    long lCount;
    // All six are passed to the library by Spread, but ElementCount, FlatIndex and ForEachIndex
    // read only the first lCount of them.
    long alSizes[6];
};

// Takes the first lCount sizes of kSizes; for example rank 3 gives {2, 3, 2, 99, 99, 99}, which is
// 12 elements, and rank 6 gives 144.
SShape ShapeOfRank(long lCount)
{
    constexpr long kSizes[6] = {2, 3, 2, 3, 2, 2};
    SShape tShape{lCount, {kIgnored, kIgnored, kIgnored, kIgnored, kIgnored, kIgnored}};
    for (long i = 0; i < lCount; ++i)
        tShape.alSizes[i] = kSizes[i];
    return tShape;
}

long ElementCount(const SShape& tShape)
{
    // Multiplies only the counted sizes, so the kIgnored tail never enters the product; a count of
    // 0 would give 1.
    long lCount = 1;
    for (long i = 0; i < tShape.lCount; ++i)
        lCount *= tShape.alSizes[i];
    return lCount;
}

// The element 'alIndex' names in the host's memory: the last index varies fastest,
// or the first one with 'bFirstFastest'.
long FlatIndex(const SShape& tShape, const long* plIndex, bool bFirstFastest)
{
    // Builds the flat position by Horner's rule, so the dimension visited last varies fastest.
    // Shape {2, 3} with index (1, 0) gives 0*2+1 = 1, then 1*3+0 = 3 in the plain order. With
    // bFirstFastest it gives 0*3+0 = 0, then 0*2+1 = 1.
    long lFlat = 0;
    for (long i = 0; i < tShape.lCount; ++i) {
        // Visits the dimensions from first to last, or from last to first when the first index is
        // to vary fastest.
        long d = bFirstFastest ? tShape.lCount - 1 - i : i;
        lFlat = lFlat * tShape.alSizes[d] + plIndex[d];
    }
    return lFlat;
}

// Calls fnVisit(alIndex) for every index list of the shape, kIgnored beyond its count.
template <typename F>
void ForEachIndex(const SShape& tShape, F fnVisit)
{
    long alIndex[6] = {0, 0, 0, 0, 0, 0};
    // Each visited index list carries kIgnored past the count, so every call made with it also
    // shows that those positions are not read.
    for (long i = tShape.lCount; i < 6; ++i)
        alIndex[i] = kIgnored;
    for (;;) {
        fnVisit(alIndex);
        // Counts like an odometer: it steps the last index and carries to the left when a size is
        // reached. Shape {2, 3} visits (0,0), (0,1), (0,2), (1,0), and so on, which is plain flat
        // order 0, 1, 2, 3.
        long d = tShape.lCount - 1;
        while (d >= 0 && ++alIndex[d] == tShape.alSizes[d])
            alIndex[d--] = 0;
        // d falls below 0 only when the first index has carried as well, that is after the last
        // index list has been visited.
        if (d < 0)
            return;
    }
}

// Calls 'fnCall' with the six positions at 'plPositions' as six arguments.
template <typename F>
auto Spread(const long* plPositions, F fnCall)
{
    return fnCall(plPositions[0], plPositions[1], plPositions[2], plPositions[3], plPositions[4], plPositions[5]);
}

// The calls of these tests on an array of 'tShape' in the context's table, the
// positions spread out.
QXHandle CreateNumbers(const std::string& strName, const SShape& tShape)
{
    // Passes all six sizes, including the kIgnored tail; the scope letter is always 'G'.
    return Spread(tShape.alSizes,
                  [&](auto... l) { return qxCreateNumArray('G', strName.c_str(), tShape.lCount, l...); });
}

QXHandle CreateTexts(const std::string& strName, long lLength, const SShape& tShape)
{
    return Spread(tShape.alSizes,
                  [&](auto... l) { return qxCreateStrArray('G', strName.c_str(), lLength, tShape.lCount, l...); });
}

bool LinkNumbers(const std::string& strName, double* pdHost, const SShape& tShape)
{
    return Spread(tShape.alSizes,
                  [&](auto... l) { return qxLinkNumArray('G', strName.c_str(), pdHost, tShape.lCount, l...); });
}

double GetNumber(const std::string& strName, const SShape& tShape, const long* plIndex)
{
    return Spread(plIndex, [&](auto... l) { return qxGetNumArrayElement('G', strName.c_str(), tShape.lCount, l...); });
}

bool SetNumber(const std::string& strName, double dValue, const SShape& tShape, const long* plIndex)
{
    return Spread(plIndex,
                  [&](auto... l) { return qxSetNumArrayElement('G', strName.c_str(), dValue, tShape.lCount, l...); });
}

char* GetText(const std::string& strName, const SShape& tShape, const long* plIndex)
{
    return Spread(plIndex, [&](auto... l) { return qxGetStrArrayElement('G', strName.c_str(), tShape.lCount, l...); });
}

bool SetText(const std::string& strName, const char* pszText, const SShape& tShape, const long* plIndex)
{
    return Spread(plIndex,
                  [&](auto... l) { return qxSetStrArrayElement('G', strName.c_str(), pszText, tShape.lCount, l...); });
}

// Leaves the thread in the new private context 'pszName', created with index
// inversion set to 'bInvert'.
void UseNewContext(const char* pszName, bool bInvert)
{
    // A failed ASSERT here returns only from this helper, so the calling test goes on in whatever
    // context is left.
    ASSERT_TRUE(qxClearContext());
    qxSetInvertArrayIndices(bInvert);
    ASSERT_NE(qxCreatePrivateContext(pszName), 0u);
    ASSERT_NE(qxSetContext(pszName, false), 0u);
    ASSERT_EQ(qxGetInvertArrayIndices(), bInvert);
}

// Runs fnTest(bInvert) in a new context created without, then with index inversion.
template <typename F>
void InBothOrders(F fnTest)
{
    // Each order gets a context of its own, so the arrays of the first pass, which use the same
    // names, do not meet the second.
    for (bool bInvert : {false, true}) {
        SCOPED_TRACE(bInvert ? "inverted" : "plain");
        UseNewContext(bInvert ? "Inverted" : "Plain", bInvert);
        fnTest(bInvert);
    }
}

// Runs fnTest(tShape, strName) for a shape of each rank from 1 to 6, with a name
// for an array of that rank.
template <typename F>
void ForEveryRank(F fnTest)
{
    for (long lCount = 1; lCount <= 6; ++lCount) {
        SCOPED_TRACE(lCount);
        // The arrays are named "a1" to "a6" by their rank.
        fnTest(ShapeOfRank(lCount), "a" + std::to_string(lCount));
    }
}

TEST_F(ArrayFunctions, LinkedArraysOfOneToSixDimensionsLieInFlatOrder)
{
    InBothOrders([](bool bInvert) {
        ForEveryRank([&](const SShape& tShape, const std::string& strName) {
            // Each element is its flat position plus 0.5. This keeps element 0 apart from the 0.0
            // that a failed read returns.
            std::vector<double> host(ElementCount(tShape));
            for (std::size_t i = 0; i < host.size(); ++i)
                host[i] = static_cast<double>(i) + 0.5;
            ASSERT_TRUE(LinkNumbers(strName, host.data(), tShape));
            ForEachIndex(tShape, [&](const long* plIndex) {
                // With inversion the first index varies fastest in the host's memory. For example,
                // (1, 0) of shape {2, 3} is host[1] instead of host[3].
                long lFlat = FlatIndex(tShape, plIndex, bInvert);
                EXPECT_EQ(GetNumber(strName, tShape, plIndex), lFlat + 0.5);
                EXPECT_TRUE(SetNumber(strName, -1.0 * lFlat, tShape, plIndex));
                // The write must land in the host's own vector at the same flat position that the
                // read came from.
                EXPECT_EQ(host[lFlat], -1.0 * lFlat);
            });
        });
    });
}

TEST_F(ArrayFunctions, ACubeOverHostMemoryReadsByIndexOrder)
{
    // Each value spells its index as digits: adHost[9i+3j+k] = 100i+10j+k.
    double adHost[27];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                adHost[9 * i + 3 * j + k] = 100 * i + 10 * j + k;
    ASSERT_TRUE(qxLinkNumArray('G', "cube", adHost, 3, 3, 3, 3, 0, 0, 0));
    // Plain order: (1, 2, 0) is flat 9*1+3*2+0 = 15, which holds 120.
    EXPECT_EQ(qxGetNumArrayElement('G', "cube", 3, 1, 2, 0, 0, 0, 0), 120.0);
    UseNewContext("Inverted", true);
    ASSERT_TRUE(qxLinkNumArray('G', "cube", adHost, 3, 3, 3, 3, 0, 0, 0));
    // Inverted order: (1, 2, 0) is flat 1+3*2+9*0 = 7, that is i=0, j=2, k=1, which holds 21.
    EXPECT_EQ(qxGetNumArrayElement('G', "cube", 3, 1, 2, 0, 0, 0, 0), 21.0);
}

TEST_F(ArrayFunctions, ExpressionsIndexLinkedArraysInTheHostsMemory)
{
    InBothOrders([](bool bInvert) {
        double adHost[6] = {0.0, 1.0, 2.0, 3.0, 4.0, 5.0};
        ASSERT_TRUE(qxLinkNumArray('G', "a", adHost, 2, 2, 3, 0, 0, 0, 0));
        // Element (1, 0): flat 3 with the last index fastest, 1 with the first.
        long lFlat = bInvert ? 1 : 3;
        // The expression's indices follow the context's inversion just as the API calls do.
        EXPECT_EQ(qxEvalExpStrToNum("a[1, 0] * 2"), 2.0 * lFlat);
        EXPECT_EQ(qxEvalExpStrToNum("a[1, 0] = 7.5"), 7.5);
        EXPECT_EQ(adHost[lFlat], 7.5);
        EXPECT_EQ(qxGetNumArrayElement('G', "a", 2, 1, 0, 0, 0, 0, 0), 7.5);
        // (1, 2) is flat 1*3+2 = 5 in the plain order and 2*2+1 = 5 in the inverted one.
        adHost[5] = -2.0;
        EXPECT_EQ(qxEvalExpStrToNum("a[1, 2] + 1"), -1.0) << "the last element in either order";
        EXPECT_EQ(CurrentContext()->GetLastErrorID(), 0);
    });
}

TEST_F(ArrayFunctions, ArraysInLibraryStorageTakeEveryElementInThePlainOrder)
{
    InBothOrders([](bool) {
        ForEveryRank([](const SShape& tShape, const std::string& strName) {
            ASSERT_NE(CreateNumbers(strName, tShape), 0u);
            ForEachIndex(tShape, [&](const long* plIndex) {
                // A new array in library storage reads 0.0 at every element before any write.
                EXPECT_EQ(GetNumber(strName, tShape, plIndex), 0.0) << "zeroed";
                // The values are laid out by the plain flat position in both contexts, and the
                // second pass reads each of them back.
                EXPECT_TRUE(SetNumber(strName, FlatIndex(tShape, plIndex, false) + 0.5, tShape, plIndex));
            });
            ForEachIndex(tShape, [&](const long* plIndex) {
                EXPECT_EQ(GetNumber(strName, tShape, plIndex), FlatIndex(tShape, plIndex, false) + 0.5);
            });
        });
        // The element storage shows the order: a string element is a pointer into it.
        ASSERT_NE(qxCreateStrArray('G', "texts", 8, 2, 2, 3, 0, 0, 0, 0), 0u);
        const char* pszFirst = qxGetStrArrayElement('G', "texts", 2, 0, 0, 0, 0, 0, 0);
        // Element (0, 1) lies one element of 8 characters past element (0, 0), so the stride
        // equals the given length.
        EXPECT_EQ(qxGetStrArrayElement('G', "texts", 2, 0, 1, 0, 0, 0, 0) - pszFirst, 8);
        // Element (1, 0) lies 3 elements, that is 24 characters, past element (0, 0), so the last
        // index varies fastest even in the inverted context.
        EXPECT_EQ(qxGetStrArrayElement('G', "texts", 2, 1, 0, 0, 0, 0, 0) - pszFirst, 24);
    });
}

TEST_F(ArrayFunctions, TrailingPositionsBeyondTheCountAreIgnored)
{
    // The trailing sizes -7, 0, LONG_MAX and -1 would each be refused if they were read as sizes
    // (see BadShapesLeaveNoVariable).
    ASSERT_NE(qxCreateNumArray('G', "a", 2, 2, 3, -7, 0, LONG_MAX, -1), 0u);
    EXPECT_TRUE(qxSetNumArrayElement('G', "a", 5.0, 2, 1, 0, 99, 99, 99, 99));
    // Trailing -1s and 99s reach the same element (1, 0).
    EXPECT_EQ(qxGetNumArrayElement('G', "a", 2, 1, 0, -1, -1, -1, -1), 5.0);
    EXPECT_EQ(qxGetNumArrayElement('G', "a", 2, 1, 0, 0, 0, 0, 0), 5.0);
}

TEST_F(ArrayFunctions, AnIndexOutsideItsDimensionIsRefusedAtEveryDimension)
{
    ForEveryRank([](const SShape& tShape, const std::string& strName) {
        const std::string strTexts = "s" + strName;
        ASSERT_NE(CreateNumbers(strName, tShape), 0u);
        ASSERT_NE(CreateTexts(strTexts, 4, tShape), 0u);
        for (long d = 0; d < tShape.lCount; ++d) {
            // The bad values are one past the last index, -1, and the two extremes of long; the
            // other indices stay 0.
            for (long lBad : {tShape.alSizes[d], -1L, LONG_MAX, LONG_MIN}) {
                SCOPED_TRACE(d);
                SCOPED_TRACE(lBad);
                long alIndex[6] = {0, 0, 0, 0, 0, 0};
                alIndex[d] = lBad;
                EXPECT_FALSE(SetNumber(strName, 1.0, tShape, alIndex));
                EXPECT_EQ(LastError(), kErrorIndexOutOfBounds);
                // The error is cleared before each read so that the read's own refusal sets
                // kErrorIndexOutOfBounds again.
                CurrentContext()->ClearLastError();
                // A refused numeric read gives 0.0.
                EXPECT_EQ(GetNumber(strName, tShape, alIndex), 0.0);
                EXPECT_EQ(LastError(), kErrorIndexOutOfBounds);
                EXPECT_FALSE(SetText(strTexts, "abc", tShape, alIndex));
                EXPECT_EQ(LastError(), kErrorIndexOutOfBounds);
                CurrentContext()->ClearLastError();
                // A refused string read gives a null pointer.
                EXPECT_EQ(GetText(strTexts, tShape, alIndex), nullptr);
                EXPECT_EQ(LastError(), kErrorIndexOutOfBounds);
            }
        }
        // All elements still read 0.0, so no refused write, even LONG_MAX or LONG_MIN, landed on
        // some other element.
        ForEachIndex(tShape, [&](const long* plIndex) {
            EXPECT_EQ(GetNumber(strName, tShape, plIndex), 0.0) << "unchanged";
        });
    });
}

TEST_F(ArrayFunctions, TheDimensionCountMustBeTheArrays)
{
    ASSERT_NE(qxCreateNumArray('G', "a", 2, 2, 3, 0, 0, 0, 0), 0u);
    ASSERT_NE(qxCreateNumVar('G', "n", 1.0), 0u);
    // The array has 2 dimensions; every other count, including the in-range counts 1, 3 and 6, is
    // refused.
    for (long lCount : {-1L, 0L, 1L, 3L, 6L, 7L, LONG_MAX}) {
        SCOPED_TRACE(lCount);
        EXPECT_FALSE(qxSetNumArrayElement('G', "a", 1.0, lCount, 0, 0, 0, 0, 0, 0));
        EXPECT_EQ(LastError(), kErrorIndexOutOfBounds);
        EXPECT_EQ(qxGetNumArrayElement('G', "a", lCount, 0, 0, 0, 0, 0, 0), 0.0);
        EXPECT_EQ(LastError(), kErrorIndexOutOfBounds);
    }
    EXPECT_FALSE(qxSetNumArrayElement('G', "n", 2.0, 1, 0, 0, 0, 0, 0, 0)) << "a scalar has no elements";
    EXPECT_EQ(LastError(), kErrorIndexOutOfBounds);
    EXPECT_EQ(qxGetNumArrayElement('G', "n", 1, 0, 0, 0, 0, 0, 0), 0.0);
    EXPECT_EQ(LastError(), kErrorIndexOutOfBounds);
    // The refused element write left the scalar's value as it was.
    EXPECT_EQ(qxGetNumVarValue('G', "n"), 1.0);
}

// Each way of making an array, over the shape 's' with string elements of 'lLength'.
struct SArrayMaker {
    const char* pszCall;
    // Whether the maker takes a string length; the shapes with a length below 1 are tried only on
    // these.
    bool bString;
    // Creates or links "a" in 'G' and tells whether an array was made. The lambdas capture
    // nothing, so they convert to this pointer.
    bool (*pfnMake)(const SShape& s, long lLength);
};

double g_adHost[2] = {1.0, 2.0};
bool g_abHost[2] = {true, false};
char g_szHost[16] = "";

const SArrayMaker kArrayMakers[] = {
    {"qxCreateNumArray", false,
     [](const SShape& s, long) {
         return Spread(s.alSizes, [&](auto... l) { return qxCreateNumArray('G', "a", s.lCount, l...) != 0; });
     }},
    {"qxCreateComplexArray", false,
     [](const SShape& s, long) {
         return Spread(s.alSizes, [&](auto... l) { return qxCreateComplexArray('G', "a", s.lCount, l...) != 0; });
     }},
    {"qxCreateBoolArray", false,
     [](const SShape& s, long) {
         return Spread(s.alSizes, [&](auto... l) { return qxCreateBoolArray('G', "a", s.lCount, l...) != 0; });
     }},
    {"qxCreateStrArray", true,
     [](const SShape& s, long lLength) {
         return Spread(s.alSizes,
                       [&](auto... l) { return qxCreateStrArray('G', "a", lLength, s.lCount, l...) != 0; });
     }},
    {"qxLinkNumArray", false,
     [](const SShape& s, long) {
         return Spread(s.alSizes, [&](auto... l) { return qxLinkNumArray('G', "a", g_adHost, s.lCount, l...); });
     }},
    {"qxLinkComplexArray", false,
     [](const SShape& s, long) {
         return Spread(s.alSizes, [&](auto... l) { return qxLinkComplexArray('G', "a", g_adHost, s.lCount, l...); });
     }},
    {"qxLinkBoolArray", false,
     [](const SShape& s, long) {
         return Spread(s.alSizes, [&](auto... l) { return qxLinkBoolArray('G', "a", g_abHost, s.lCount, l...); });
     }},
    {"qxLinkStrArray", true,
     [](const SShape& s, long lLength) {
         return Spread(s.alSizes,
                       [&](auto... l) { return qxLinkStrArray('G', "a", g_szHost, lLength, s.lCount, l...); });
     }},
};

TEST_F(ArrayFunctions, BadShapesLeaveNoVariable)
{
    struct SBadShape {
        const char* pszShape;
        long lLength;  // of a string element; below 1 only the string arrays are made
        SShape tShape;
    };
    const SBadShape kBadShapes[] = {
        {"no dimension", 8, {0, {2, 0, 0, 0, 0, 0}}},
        {"seven dimensions", 8, {7, {2, 2, 2, 2, 2, 2}}},
        {"a negative count", 8, {-1, {2, 0, 0, 0, 0, 0}}},
        {"a first size of 0", 8, {2, {0, 3, 0, 0, 0, 0}}},
        {"a later size of 0", 8, {2, {3, 0, 0, 0, 0, 0}}},
        {"a size of -1", 8, {3, {2, 2, -1, 0, 0, 0}}},
        {"a negative size", 8, {1, {LONG_MIN, 0, 0, 0, 0, 0}}},
        {"an element count past the range of long", 8, {3, {1L << 32, 1L << 32, 2, 0, 0, 0}}},
        {"a string length of 0", 0, {1, {2, 0, 0, 0, 0, 0}}},
        {"a negative string length", -8, {1, {2, 0, 0, 0, 0, 0}}},
    };
    // Each maker must refuse each shape with kErrorIndexOutOfBounds and leave no "a" behind, so
    // the next maker starts with a free name.
    for (const SBadShape& b : kBadShapes) {
        SCOPED_TRACE(b.pszShape);
        for (const SArrayMaker& m : kArrayMakers) {
            // Only the string makers take a length, so the two length cases have nothing to test
            // on the others.
            if (b.lLength < 1 && !m.bString)
                continue;
            SCOPED_TRACE(m.pszCall);
            EXPECT_FALSE(m.pfnMake(b.tShape, b.lLength));
            EXPECT_EQ(LastError(), kErrorIndexOutOfBounds);
            // With a 64-bit long, the overflowing case has 2^32 * 2^32 * 2 = 2^65 elements.
            EXPECT_FALSE(qxIsVar('G', "a"));
        }
    }
    // A byte count that overflows though the element count does not: elements of 8
    // bytes (booleans are too small for it).
    const SShape tTooManyBytes{1, {LONG_MAX / 4, 0, 0, 0, 0, 0}};
    for (const SArrayMaker& m : kArrayMakers) {
        // Skips qxCreateBoolArray and qxLinkBoolArray.
        if (std::strstr(m.pszCall, "Bool"))
            continue;
        SCOPED_TRACE(m.pszCall);
        EXPECT_FALSE(m.pfnMake(tTooManyBytes, 8));
        EXPECT_EQ(LastError(), kErrorIndexOutOfBounds);
        EXPECT_FALSE(qxIsVar('G', "a"));
    }
    EXPECT_EQ(g_adHost[0], 1.0);
    EXPECT_STREQ(g_szHost, "");
}

TEST_F(ArrayFunctions, EveryKindOfArrayIsMadeOverAGoodShape)
{
    // The shape {2, 1} has 2 elements; the -1s lie past the count and are not read.
    const SShape tShape{2, {2, 1, -1, -1, -1, -1}};
    for (const SArrayMaker& m : kArrayMakers) {
        SCOPED_TRACE(m.pszCall);
        EXPECT_TRUE(m.pfnMake(tShape, 4));
        EXPECT_EQ(LastError(), 0);
        EXPECT_TRUE(qxIsArray('G', "a"));
        // A second make under the same name is refused with kErrorAlreadyExists.
        EXPECT_FALSE(m.pfnMake(tShape, 4));
        EXPECT_EQ(LastError(), kErrorAlreadyExists);
        // Deletion returns 0, and the next maker's first make then succeeds under the same name.
        EXPECT_EQ(qxDeleteVar('G', "a"), 0);
    }
}

TEST_F(ArrayFunctions, AnArrayWithoutMemoryIsNotMade)
{
#ifdef KOVRA_ASAN
    GTEST_SKIP() << "AddressSanitizer aborts on an allocation this large";
#else
    // 2^20 * 2^20 * 2^10 = 2^50 elements, which is about 2^53 bytes at 8 each. That passes the
    // range checks, so only the allocation can fail.
    EXPECT_EQ(qxCreateNumArray('G', "huge", 3, 1L << 20, 1L << 20, 1L << 10, 0, 0, 0), 0u);
    EXPECT_EQ(LastError(), kErrorOutOfMemory);
    EXPECT_FALSE(qxIsVar('G', "huge"));
#endif
}

TEST_F(ArrayFunctions, ElementsOfEveryTypeTakeAndGiveTheirValues)
{
    ASSERT_NE(qxCreateComplexArray('G', "c", 2, 2, 2, 0, 0, 0, 0), 0u);
    ASSERT_NE(qxCreateBoolArray('G', "b", 1, 3, 0, 0, 0, 0, 0), 0u);
    ASSERT_NE(qxCreateNumArray('G', "n", 1, 3, 0, 0, 0, 0, 0), 0u);
    double dReal = 0.0;
    double dImag = 0.0;
    EXPECT_TRUE(qxSetComplexArrayElement('G', "c", 1.0, 2.0, 2, 1, 0, 0, 0, 0, 0));
    // A number written into a complex element replaces only the real part; the imaginary 2.0
    // stays.
    EXPECT_TRUE(qxSetNumArrayElement('G', "c", 3.0, 2, 1, 0, 0, 0, 0, 0)) << "the real part";
    EXPECT_TRUE(qxGetComplexArrayElement('G', "c", &dReal, &dImag, 2, 1, 0, 0, 0, 0, 0));
    EXPECT_EQ(dReal, 3.0);
    EXPECT_EQ(dImag, 2.0);
    EXPECT_TRUE(qxSetImagArrayElement('G', "c", -4.0, 2, 1, 0, 0, 0, 0, 0));
    EXPECT_TRUE(qxSetRealArrayElement('G', "c", -3.0, 2, 1, 0, 0, 0, 0, 0));
    // Either output pointer may be null; the other part is still returned.
    EXPECT_TRUE(qxGetComplexArrayElement('G', "c", &dReal, nullptr, 2, 1, 0, 0, 0, 0, 0));
    EXPECT_TRUE(qxGetComplexArrayElement('G', "c", nullptr, &dImag, 2, 1, 0, 0, 0, 0, 0));
    EXPECT_EQ(dReal, -3.0);
    EXPECT_EQ(dImag, -4.0);
    EXPECT_TRUE(qxGetComplexArrayElement('G', "c", &dReal, &dImag, 2, 0, 1, 0, 0, 0, 0));
    EXPECT_EQ(dReal, 0.0) << "the other elements stay zero";
    EXPECT_EQ(dImag, 0.0);
    EXPECT_TRUE(qxSetBoolArrayElement('G', "b", true, 1, 2, 0, 0, 0, 0, 0));
    EXPECT_TRUE(qxGetBoolArrayElement('G', "b", 1, 2, 0, 0, 0, 0, 0));
    EXPECT_FALSE(qxGetBoolArrayElement('G', "b", 1, 1, 0, 0, 0, 0, 0));

    struct SFailure {
        const char* pszCall;
        bool (*pfnFails)();
    };
    const SFailure kMismatches[] = {
        {"number of complex", [] { return qxGetNumArrayElement('G', "c", 2, 1, 0, 0, 0, 0, 0) == 0.0; }},
        {"complex into number", [] { return !qxSetComplexArrayElement('G', "n", 1.0, 1.0, 1, 0, 0, 0, 0, 0, 0); }},
        {"real into number", [] { return !qxSetRealArrayElement('G', "n", 1.0, 1, 0, 0, 0, 0, 0, 0); }},
        {"boolean into number", [] { return !qxSetBoolArrayElement('G', "n", true, 1, 0, 0, 0, 0, 0, 0); }},
        {"string into boolean", [] { return !qxSetStrArrayElement('G', "b", "x", 1, 0, 0, 0, 0, 0, 0); }},
        {"number into boolean", [] { return !qxSetNumArrayElement('G', "b", 1.0, 1, 0, 0, 0, 0, 0, 0); }},
        {"boolean of number", [] { return !qxGetBoolArrayElement('G', "n", 1, 0, 0, 0, 0, 0, 0); }},
        {"string of number", [] { return qxGetStrArrayElement('G', "n", 1, 0, 0, 0, 0, 0, 0) == nullptr; }},
        {"complex of number", [] {
             return IsNeutralComplexRead([](double* r, double* i) {
                 return qxGetComplexArrayElement('G', "n", r, i, 1, 0, 0, 0, 0, 0, 0);
             });
         }},
    };
    for (const SFailure& f : kMismatches) {
        SCOPED_TRACE(f.pszCall);
        // Each call must fail and set kErrorTypeMismatch.
        EXPECT_TRUE(f.pfnFails());
        EXPECT_EQ(LastError(), kErrorTypeMismatch);
    }
    EXPECT_FALSE(qxSetNumArrayElement('G', "none", 1.0, 1, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ(LastError(), kErrorNotDefined);
    // The refused writes left element 0 of "n" at 0.0.
    EXPECT_EQ(qxGetNumArrayElement('G', "n", 1, 0, 0, 0, 0, 0, 0), 0.0);
}

TEST_F(ArrayFunctions, CosmicArraysFollowTheScopeRules)
{
    ASSERT_NE(qxCreateNumArray('C', "cosmicArray", 1, 2, 0, 0, 0, 0, 0), 0u);
    EXPECT_TRUE(qxSetNumArrayElement('L', "cosmicArray", 2.5, 1, 1, 0, 0, 0, 0, 0));
    EXPECT_EQ(qxGetNumArrayElement('C', "cosmicArray", 1, 1, 0, 0, 0, 0, 0), 2.5);
    EXPECT_FALSE(qxSetNumArrayElement('G', "cosmicArray", 1.0, 1, 1, 0, 0, 0, 0, 0));
    EXPECT_EQ(LastError(), kErrorNotDefined);
    // 'L' finds the cosmic name and refuses to make another.
    EXPECT_EQ(qxCreateNumArray('L', "cosmicArray", 1, 2, 0, 0, 0, 0, 0), 0u);
    EXPECT_EQ(LastError(), kErrorAlreadyExists);
    // A global string array may hide a cosmic name, unlike a global scalar string.
    EXPECT_NE(qxCreateStrArray('G', "cosmicArray", 8, 1, 2, 0, 0, 0, 0, 0), 0u);
    // 'L' now finds the global string array first, while 'C' still finds the cosmic array.
    // TearDown deletes the cosmic one.
    EXPECT_EQ(qxGetVarType('L', "cosmicArray"), 'S');
    EXPECT_TRUE(qxIsArray('C', "cosmicArray"));
}

TEST_F(ArrayFunctions, StringArraysCutTextsToTheirLength)
{
    // A length of 32 holds 31 characters and the terminator, so a 40-character text keeps its
    // first 31.
    ASSERT_NE(qxCreateStrArray('G', "s", 32, 1, 10, 0, 0, 0, 0, 0), 0u);
    const std::string strText(40, 't');
    EXPECT_TRUE(qxSetStrArrayElement('G', "s", strText.c_str(), 1, 4, 0, 0, 0, 0, 0));
    EXPECT_EQ(std::string(qxGetStrArrayElement('G', "s", 1, 4, 0, 0, 0, 0, 0)), strText.substr(0, 31));
    EXPECT_STREQ(qxGetStrArrayElement('G', "s", 1, 5, 0, 0, 0, 0, 0), "") << "its neighbour is untouched";
    EXPECT_TRUE(qxSetStrArrayElement('G', "s", nullptr, 1, 4, 0, 0, 0, 0, 0));
    EXPECT_STREQ(qxGetStrArrayElement('G', "s", 1, 4, 0, 0, 0, 0, 0), "") << "a null text";

    char szHost[2 * 3 * 4];
    // The '#' fill shows which bytes a write touches.
    std::memset(szHost, '#', sizeof szHost);
    ASSERT_TRUE(qxLinkStrArray('G', "linked", szHost, 4, 2, 2, 3, 0, 0, 0, 0));
    // Element (1, 2) is the last of 2x3, which is flat 5 in either order, at character 5*4 = 20.
    // Its 4 characters take "abc" and the terminator.
    EXPECT_TRUE(qxSetStrArrayElement('G', "linked", "abcdef", 2, 1, 2, 0, 0, 0, 0));
    EXPECT_EQ(std::string(szHost + 20, 4), std::string("abc\0", 4)) << "element (1, 2) of 4 characters";
    // Character 19 is the last one of element (1, 1), which the write must leave as it was.
    EXPECT_EQ(szHost[19], '#');
    EXPECT_EQ(qxGetStrArrayElement('G', "linked", 2, 1, 2, 0, 0, 0, 0), szHost + 20) << "the host's memory";
    EXPECT_EQ(qxGetVarType('G', "linked"), 'S');
}

}  // namespace
