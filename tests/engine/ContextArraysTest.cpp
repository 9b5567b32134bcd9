// Context arrays and access by handle: shapes of one to six dimensions and their
// flat order, index inversion for linked arrays, index and shape refusals, string
// arrays, element types, and every variable operation through a handle, with
// variables' handles and with handles that name no variable.

#include "AddressSanitizer.h"
#include "QXDatum.h"
#include "QXErrorID.h"
#include "QXExecutor.h"
#include "QXSymbolTable.h"
#include "VariableFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

// The index list of flat element 'lFlat' over 'sizes', the last index varying
// fastest ('bFirstFastest': the first).
std::vector<long> IndicesOf(long lFlat, const std::vector<long>& sizes, bool bFirstFastest)
{
    // Splits lFlat by repeated remainder and division, taking the fastest dimension first. For
    // example, with sizes {2, 3} and flat 4, the last-fastest order gives 4 % 3 = 1 and then 1 % 2
    // = 1, so {1, 1}, which is 1*3 + 1. The first-fastest order gives 4 % 2 = 0 and then 2 % 3 =
    // 2, so {0, 2}, which is 0 + 2*2.
    std::vector<long> indices(sizes.size());
    for (std::size_t k = 0; k < sizes.size(); ++k) {
        std::size_t d = bFirstFastest ? k : sizes.size() - 1 - k;
        indices[d] = lFlat % sizes[d];
        lFlat /= sizes[d];
    }
    return indices;
}

long ElementCount(const std::vector<long>& sizes)
{
    // This is the product of all sizes, so an empty list gives 1. The full six sizes used below
    // give 2*3*2*3*2*2 = 144 elements.
    long lCount = 1;
    for (long lSize : sizes)
        lCount *= lSize;
    return lCount;
}

class ContextArraysTest : public ::testing::Test {
protected:
    // Each test starts from a freshly initialized executor, and a failed Initialize stops that
    // test before its body runs.
    void SetUp() override { ASSERT_TRUE(m_executor.Initialize()); }

    CQXExecutor m_executor;
};

TEST_F(ContextArraysTest, ArraysOfOneToSixDimensionsLieInFlatOrder)
{
    const std::vector<long> kAllSizes = {2, 3, 2, 3, 2, 2};
    for (std::size_t n = 1; n <= kAllSizes.size(); ++n) {
        SCOPED_TRACE(n);
        std::vector<long> sizes(kAllSizes.begin(), kAllSizes.begin() + n);
        std::string name = "a" + std::to_string(n);
        // The count of indices passed to each element call equals the number of dimensions, n.
        long lCount = static_cast<long>(n);
        CQXDatum* pDatum = DatumOf(m_executor.CrtNumericArray('G', name.c_str(), lCount, sizes.data()));
        ASSERT_NE(pDatum, nullptr);
        EXPECT_TRUE(m_executor.IsArray('G', name.c_str()));
        ASSERT_EQ(pDatum->GetArraySize(), ElementCount(sizes));
        const auto* pdStorage = static_cast<const double*>(pDatum->GetValue());
        for (long lFlat = 0; lFlat < ElementCount(sizes); ++lFlat) {
            // Each element is read before this loop writes it, so this also proves that creation
            // zeroes the storage.
            EXPECT_EQ(pdStorage[lFlat], 0.0);  // zeroed
            std::vector<long> indices = IndicesOf(lFlat, sizes, false);
            // Each element gets a distinct value, lFlat + 0.5. The indices come from the
            // last-fastest order, so the value at storage position lFlat confirms that library
            // arrays lie in row-major order.
            ASSERT_TRUE(m_executor.SetNumericArrayElement('G', name.c_str(), lFlat + 0.5, lCount, indices.data()));
            EXPECT_EQ(pdStorage[lFlat], lFlat + 0.5);
            EXPECT_EQ(m_executor.GetNumericArrayElement('G', name.c_str(), lCount, indices.data()), lFlat + 0.5);
        }
    }
}

TEST_F(ContextArraysTest, ElementsOfEveryTypeTakeAndGiveTheirValues)
{
    const long alSizes[] = {2, 2};
    const long alIndex[] = {1, 0};
    // A complex array, a boolean array and a string array with 8 bytes per element share the index
    // {1, 0}, which is flat element 1*2 + 0 = 2 in each.
    ASSERT_NE(m_executor.CrtComplexArray('G', "c", 2, alSizes), 0u);
    ASSERT_NE(m_executor.CrtBooleanArray('G', "b", 2, alSizes), 0u);
    ASSERT_NE(m_executor.CrtStringArray('G', "s", 8, 2, alSizes), 0u);

    EXPECT_TRUE(m_executor.SetComplexArrayElement('G', "c", 1.0, 2.0, 2, alIndex));
    // Only the real part changes, so the imaginary 2.0 from the line before survives.
    EXPECT_TRUE(m_executor.SetRealArrayElement('G', "c", 3.0, 2, alIndex));
    double dReal = 0.0;
    double dImag = 0.0;
    EXPECT_TRUE(m_executor.GetComplexArrayElement('G', "c", &dReal, &dImag, 2, alIndex));
    EXPECT_EQ(dReal, 3.0);
    EXPECT_EQ(dImag, 2.0);
    EXPECT_TRUE(m_executor.SetImagArrayElement('G', "c", 4.0, 2, alIndex));
    // A number written into a complex element is its real part.
    EXPECT_TRUE(m_executor.SetNumericArrayElement('G', "c", 5.0, 2, alIndex));
    // A null pointer for either part is accepted, and each call fills only the part it is given.
    EXPECT_TRUE(m_executor.GetComplexArrayElement('G', "c", &dReal, nullptr, 2, alIndex));
    EXPECT_TRUE(m_executor.GetComplexArrayElement('G', "c", nullptr, &dImag, 2, alIndex));
    EXPECT_EQ(dReal, 5.0);
    EXPECT_EQ(dImag, 4.0);
    const auto* pdStorage = static_cast<const double*>(DatumOf(m_executor.GetVariableHandle('G', "c"))->GetValue());
    EXPECT_EQ(pdStorage[4], 5.0);  // flat element 2, two doubles each
    EXPECT_EQ(pdStorage[5], 4.0);

    EXPECT_TRUE(m_executor.SetBooleanArrayElement('G', "b", true, 2, alIndex));
    EXPECT_TRUE(m_executor.GetBooleanArrayElement('G', "b", 2, alIndex));
    const long alOther[] = {0, 1};
    // The unset element reads false while the last error stays 0, which tells a false value apart
    // from a failed read.
    EXPECT_FALSE(m_executor.GetBooleanArrayElement('G', "b", 2, alOther));
    EXPECT_EQ(m_executor.GetLastErrorID(), 0);

    EXPECT_TRUE(m_executor.SetStringArrayElement('G', "s", "text", 2, alIndex));
    char* pszElement = m_executor.GetStringArrayElement('G', "s", 2, alIndex);
    EXPECT_STREQ(pszElement, "text");
    // The returned text points straight into the array's storage, 8 bytes per element, so flat
    // element 2 starts at byte 16.
    EXPECT_EQ(pszElement, static_cast<char*>(DatumOf(m_executor.GetVariableHandle('G', "s"))->GetValue()) + 2 * 8);
    // A null text empties the element in place, and the pointer fetched earlier sees that change.
    EXPECT_TRUE(m_executor.SetStringArrayElement('G', "s", nullptr, 2, alIndex));
    EXPECT_STREQ(pszElement, "");
}

TEST_F(ContextArraysTest, ElementOperationsCheckTheType)
{
    const long alSizes[] = {2};
    const long alIndex[] = {1};
    ASSERT_NE(m_executor.CrtNumericArray('G', "n", 1, alSizes), 0u);
    ASSERT_NE(m_executor.CrtComplexArray('G', "c", 1, alSizes), 0u);
    ASSERT_NE(m_executor.CrtNumericVariable('G', "scalar", 1.0), 0u);

    // Each entry pairs a label, a call that must report failure, and the error ID it must leave. A
    // missing name gives kErrorNotDefined, and an element call on a scalar gives
    // kErrorIndexOutOfBounds rather than a type mismatch.
    ExpectFailures(m_executor, {
        {"number of complex", [&](CQXExecutor& e) { return e.GetNumericArrayElement('G', "c", 1, alIndex) == 0.0; },
         kErrorTypeMismatch},
        {"real into number", [&](CQXExecutor& e) { return !e.SetRealArrayElement('G', "n", 1.0, 1, alIndex); },
         kErrorTypeMismatch},
        {"imaginary into number", [&](CQXExecutor& e) { return !e.SetImagArrayElement('G', "n", 1.0, 1, alIndex); },
         kErrorTypeMismatch},
        {"text into number", [&](CQXExecutor& e) { return !e.SetStringArrayElement('G', "n", "x", 1, alIndex); },
         kErrorTypeMismatch},
        {"boolean of number", [&](CQXExecutor& e) { return !e.GetBooleanArrayElement('G', "n", 1, alIndex); },
         kErrorTypeMismatch},
        {"text of number", [&](CQXExecutor& e) { return !e.GetStringArrayElement('G', "n", 1, alIndex); },
         kErrorTypeMismatch},
        {"complex of number",
         [&](CQXExecutor& e) { return !e.GetComplexArrayElement('G', "n", nullptr, nullptr, 1, alIndex); },
         kErrorTypeMismatch},
        {"missing", [&](CQXExecutor& e) { return !e.SetNumericArrayElement('G', "none", 1.0, 1, alIndex); },
         kErrorNotDefined},
        {"element of a scalar", [&](CQXExecutor& e) { return !e.SetNumericArrayElement('G', "scalar", 1.0, 1, alIndex); },
         kErrorIndexOutOfBounds},
        {"element of a scalar without indices",
         [&](CQXExecutor& e) { return e.GetNumericArrayElement('G', "scalar", 0, nullptr) == 0.0; },
         kErrorIndexOutOfBounds},
    });
    // The refused element writes left the scalar's own value as it was.
    EXPECT_EQ(m_executor.GetNumericVariableValue('G', "scalar"), 1.0);
}

TEST_F(ContextArraysTest, ElementReadsRecordOnlyTheirFailures)
{
    const long alSizes[] = {3};
    const long alIndex[] = {2};
    const long alOutside[] = {3};
    ASSERT_NE(m_executor.CrtNumericArray('G', "n", 1, alSizes), 0u);
    ASSERT_NE(m_executor.CrtComplexArray('G', "c", 1, alSizes), 0u);
    ASSERT_NE(m_executor.CrtStringArray('G', "s", 4, 1, alSizes), 0u);

    // A preset error shows which reads touch the last error. The successful number and string
    // reads leave it in place, while the successful complex read resets it to 0.
    m_executor.SetLastError(kErrorDivisionByZero);
    EXPECT_EQ(m_executor.GetNumericArrayElement('G', "n", 1, alIndex), 0.0);
    EXPECT_STREQ(m_executor.GetStringArrayElement('G', "s", 1, alIndex), "");
    EXPECT_EQ(m_executor.GetLastErrorID(), kErrorDivisionByZero);
    EXPECT_TRUE(m_executor.GetComplexArrayElement('G', "c", nullptr, nullptr, 1, alIndex));
    EXPECT_EQ(m_executor.GetLastErrorID(), 0);
    // A string read outside the array is a failure like any other.
    EXPECT_EQ(m_executor.GetStringArrayElement('G', "s", 1, alOutside), nullptr);
    EXPECT_EQ(m_executor.GetLastErrorID(), kErrorIndexOutOfBounds);
}

TEST_F(ContextArraysTest, IndicesOutsideTheirDimensionAreRefusedAtEveryDimension)
{
    const std::vector<long> sizes = {2, 3, 1, 2, 4, 3};
    const std::vector<long> last = {1, 2, 0, 1, 3, 2};
    // Each element of the host vector holds its own flat position. Because the vector has exactly
    // 144 entries, any stray write would change one of them, and the check after the loops would
    // catch it.
    std::vector<double> host(ElementCount(sizes));  // exactly the room the shape needs
    for (std::size_t i = 0; i < host.size(); ++i)
        host[i] = static_cast<double>(i);
    const std::vector<double> before = host;
    // The same shape is used twice, once linked onto host memory and once in library storage, so
    // both kinds of array are checked for the same refusals.
    ASSERT_TRUE(m_executor.LinkNumericArray('G', "a", host.data(), 6, sizes.data()));
    ASSERT_NE(m_executor.CrtNumericArray('G', "own", 6, sizes.data()), 0u);

    // These bad values are tried in every dimension, along with each dimension's size, which is
    // one past its last valid index.
    const long kBadIndices[] = {-1, std::numeric_limits<long>::min(), std::numeric_limits<long>::max()};
    for (const char* pszName : {"a", "own"}) {
        for (std::size_t k = 0; k < sizes.size(); ++k) {
            std::vector<long> bads(std::begin(kBadIndices), std::end(kBadIndices));
            bads.push_back(sizes[k]);  // one past the last
            for (long lBad : bads) {
                SCOPED_TRACE(testing::Message() << pszName << " dimension " << k << " index " << lBad);
                // Starting from the last valid index list makes dimension k the only one out of
                // range.
                std::vector<long> indices = last;
                indices[k] = lBad;
                EXPECT_FALSE(m_executor.SetNumericArrayElement('G', pszName, -1.0, 6, indices.data()));
                EXPECT_EQ(m_executor.GetLastErrorID(), kErrorIndexOutOfBounds);
                // The error is cleared so that the read below must record kErrorIndexOutOfBounds
                // by itself.
                m_executor.ClearLastError();
                EXPECT_EQ(m_executor.GetNumericArrayElement('G', pszName, 6, indices.data()), 0.0);
                EXPECT_EQ(m_executor.GetLastErrorID(), kErrorIndexOutOfBounds);
            }
        }
        // The number of indices must be the number of dimensions.
        const long alIndices[] = {1, 2, 0, 1, 3, 2, 0};
        // Every count except 6 is refused. alIndices holds 7 entries, so a count of 7 still reads
        // only valid memory.
        for (long lCount : {0L, 1L, 5L, 7L, -1L}) {
            SCOPED_TRACE(testing::Message() << pszName << " count " << lCount);
            EXPECT_FALSE(m_executor.SetNumericArrayElement('G', pszName, -1.0, lCount, alIndices));
            EXPECT_EQ(m_executor.GetLastErrorID(), kErrorIndexOutOfBounds);
        }
        // A null index list is refused even when the count matches the rank.
        EXPECT_FALSE(m_executor.SetNumericArrayElement('G', pszName, -1.0, 6, nullptr));
        EXPECT_EQ(m_executor.GetLastErrorID(), kErrorIndexOutOfBounds);
    }
    // No element was written.
    EXPECT_EQ(host, before);
    const auto* pdOwn = static_cast<const double*>(DatumOf(m_executor.GetVariableHandle('G', "own"))->GetValue());
    EXPECT_EQ(std::vector<double>(pdOwn, pdOwn + host.size()), std::vector<double>(host.size(), 0.0));
    // The last index list {1, 2, 0, 1, 3, 2} is flat ((((1*3+2)*1+0)*2+1)*4+3)*3+2 = 143, the
    // final host entry, so the linked array still reads the host's values.
    EXPECT_EQ(m_executor.GetNumericArrayElement('G', "a", 6, last.data()), static_cast<double>(host.size() - 1));
}

TEST_F(ContextArraysTest, DoubleIndicesOutsideTheRangeOfLongAddressNothing)
{
    const long alSizes[] = {4, 4};
    CQXDatum* pDatum = DatumOf(m_executor.CrtNumericArray('G', "a", 2, alSizes));
    ASSERT_NE(pDatum, nullptr);
    const double kInfinity = std::numeric_limits<double>::infinity();
    // The list holds NaN, both infinities, values far past the range of long, values just beyond
    // the roughly 9.22e18 limit of a 64-bit long, the size 4 (one past the end) and -1. Each one
    // makes GetFlatIndex give -1, GetValue give nullptr and SetValue give kErrorIndexOutOfBounds.
    const double kBad[] = {std::nan(""), kInfinity, -kInfinity, 1e300, -1e300, 9.3e18, -9.3e18, 4.0, -1.0};
    for (double dBad : kBad) {
        SCOPED_TRACE(dBad);
        const double adIndices[] = {1.0, dBad};
        EXPECT_EQ(pDatum->GetFlatIndex(2, adIndices), -1);
        EXPECT_EQ(pDatum->GetValue(0, false, 2, adIndices), nullptr);
        double dValue = 7.0;
        EXPECT_EQ(pDatum->SetValue(0, &dValue, 2, adIndices), kErrorIndexOutOfBounds);
    }
    // In range they are truncated toward zero.
    const double adIndices[] = {1.9, -0.5};
    // The indices 1.9 and -0.5 truncate to 1 and 0, so the flat index is 1*4 + 0 = 4. -0.5 is
    // taken as 0, while -1.0 above is refused.
    EXPECT_EQ(pDatum->GetFlatIndex(2, adIndices), 4);
    double dValue = 7.0;
    // SetValue returns 0 on success, and the read by name at {1, 0} below finds the value written
    // through the double indices.
    EXPECT_EQ(pDatum->SetValue(0, &dValue, 2, adIndices), 0);
    const long alIndices[] = {1, 0};
    EXPECT_EQ(m_executor.GetNumericArrayElement('G', "a", 2, alIndices), 7.0);
}

TEST_F(ContextArraysTest, BadShapesLeaveNoVariable)
{
    // kHuge is 2^32, so kHuge * kHuge = 2^64 passes the range of a 64-bit long. In the late case
    // the product reaches 2^68 only at the last size. In the bytes case, 2^61 elements of 8 bytes
    // need 2^64 bytes.
    constexpr long kHuge = 1L << 32;
    struct Case { const char* pszName; long lCount; std::vector<long> sizes; };
    const Case kCases[] = {
        {"no dimension", 0, {2}},
        {"negative count", -1, {2}},
        {"seven dimensions", 7, {1, 1, 1, 1, 1, 1, 1}},
        {"first size 0", 2, {0, 3}},
        {"later size 0", 2, {3, 0}},
        {"size -1", 3, {2, 2, -1}},
        {"negative size", 1, {std::numeric_limits<long>::min()}},
        {"element count overflows", 2, {kHuge, kHuge}},
        {"element count overflows late", 6, {kHuge, 2, 2, 2, 2, kHuge}},
        {"bytes overflow", 1, {1L << 61}},
    };
    double dHost = 0.0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszName);
        // Each refused creation gives a zero handle and kErrorIndexOutOfBounds, and linking the
        // same shape onto host memory is refused in the same way.
        EXPECT_EQ(m_executor.CrtNumericArray('G', "a", c.lCount, c.sizes.data()), 0u);
        EXPECT_EQ(m_executor.GetLastErrorID(), kErrorIndexOutOfBounds);
        EXPECT_FALSE(m_executor.LinkNumericArray('C', "a", &dHost, c.lCount, c.sizes.data()));
        EXPECT_EQ(m_executor.GetLastErrorID(), kErrorIndexOutOfBounds);
        // No variable named "a" is found through the 'L' lookup, so none of the refused calls left
        // a symbol behind.
        EXPECT_FALSE(m_executor.IsVariable('L', "a"));
    }
    // A null size list is refused even with a count of 1.
    EXPECT_EQ(m_executor.CrtBooleanArray('G', "a", 1, nullptr), 0u);
    EXPECT_EQ(m_executor.GetLastErrorID(), kErrorIndexOutOfBounds);
    // The string length counts in the bytes.
    const long alSizes[] = {1L << 40};
    // 2^40 elements fit in a long, but with 2^30 bytes each they need 2^70 bytes, so the creation
    // is still refused.
    EXPECT_EQ(m_executor.CrtStringArray('G', "a", 1L << 30, 1, alSizes), 0u);
    EXPECT_EQ(m_executor.GetLastErrorID(), kErrorIndexOutOfBounds);
    // A symbol count of 0 confirms that every refusal above left nothing in the table.
    EXPECT_EQ(m_executor.GetSymbolTable()->GetSymbolCount(), 0);

    // Six dimensions are taken.
    const long alSix[] = {1, 2, 1, 2, 1, 2};
    // Six dimensions are the most accepted, since seven were refused above.
    EXPECT_NE(m_executor.CrtNumericArray('G', "six", 6, alSix), 0u);
    EXPECT_EQ(DatumOf(m_executor.GetVariableHandle('G', "six"))->GetDimensionCount(), 6);
}

TEST_F(ContextArraysTest, ArraysAreCreatedAndLinkedOnlyUnderNewNames)
{
    const long alSizes[] = {2};
    double adHost[2] = {};
    // "cosmic" lives under 'C' and "global" under 'G'. The cases show that 'L' collides with a
    // name in either table, while 'G' and 'C' each collide only with their own.
    ASSERT_NE(m_executor.CrtNumericVariable('C', "cosmic", 1.0), 0u);
    ASSERT_NE(m_executor.CrtNumericArray('G', "global", 1, alSizes), 0u);
    struct Case { const char* pszName; char cScope; bool bRefused; };
    const Case kCases[] = {
        {"global", 'G', true}, {"global", 'L', true}, {"global", 'C', false},
        {"cosmic", 'C', true}, {"cosmic", 'L', true}, {"cosmic", 'G', false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.pszName << " " << c.cScope);
        // The result of the link must match the case, refused with kErrorAlreadyExists or accepted
        // with error 0.
        EXPECT_EQ(m_executor.LinkNumericArray(c.cScope, c.pszName, adHost, 1, alSizes), !c.bRefused);
        EXPECT_EQ(m_executor.GetLastErrorID(), c.bRefused ? kErrorAlreadyExists : 0);
        if (!c.bRefused) {
            // An accepted link is deleted so that the string array below can take the same name.
            // DeleteVariable returns 0 on success.
            ASSERT_EQ(m_executor.DeleteVariable(c.cScope, c.pszName), 0);
        }
        // String arrays too read 'G' as the context's table alone.
        EXPECT_EQ(m_executor.CrtStringArray(c.cScope, c.pszName, 4, 1, alSizes) != 0, !c.bRefused);
        EXPECT_EQ(m_executor.GetLastErrorID(), c.bRefused ? kErrorAlreadyExists : 0);
        if (!c.bRefused) {
            ASSERT_EQ(m_executor.DeleteVariable(c.cScope, c.pszName), 0);
        }
    }
}

TEST_F(ContextArraysTest, StringArraysCutTextsToTheirLength)
{
    const long alTen[] = {10};
    const long alFour[] = {4};
    // 32 bytes per element leaves room for 31 characters and a terminator, so the 40-character
    // text below is cut to 31.
    ASSERT_NE(m_executor.CrtStringArray('G', "names", 32, 1, alTen), 0u);
    const std::string forty(40, 'x');
    EXPECT_TRUE(m_executor.SetStringArrayElement('G', "names", forty.c_str(), 1, alFour));
    EXPECT_EQ(std::string(m_executor.GetStringArrayElement('G', "names", 1, alFour)), forty.substr(0, 31));
    const long alThree[] = {3};
    // Writing element 4 left element 3 empty.
    EXPECT_STREQ(m_executor.GetStringArrayElement('G', "names", 1, alThree), "");
    // The atom size is the length as given, terminator included.
    EXPECT_EQ(DatumOf(m_executor.GetVariableHandle('G', "names"))->GetAtomSize(), 32);

    // Three 8-byte host elements are filled with '#', so any write past an element's end would
    // show.
    char szHost[3 * 8];
    std::memset(szHost, '#', sizeof szHost);
    const long alThreeElements[] = {3};
    const long alOne[] = {1};
    ASSERT_TRUE(m_executor.LinkStringArray('G', "linked", szHost, 8, 1, alThreeElements));
    // Element 1 occupies bytes 8 to 15, so "abcdefghij" is cut to seven characters and a
    // terminator.
    EXPECT_TRUE(m_executor.SetStringArrayElement('G', "linked", "abcdefghij", 1, alOne));
    EXPECT_STREQ(szHost + 8, "abcdefg");
    EXPECT_EQ(szHost[7], '#');  // the neighbours are untouched
    EXPECT_EQ(szHost[16], '#');
    // The element pointer points into the host buffer, not into a copy.
    EXPECT_EQ(m_executor.GetStringArrayElement('G', "linked", 1, alOne), szHost + 8);

    struct Case { const char* pszName; long lLength; };
    // Lengths of 0 and -1 are refused with kErrorIndexOutOfBounds, both for creating and for
    // linking, and leave no variable.
    const Case kCases[] = {{"length 0", 0}, {"length -1", -1}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszName);
        EXPECT_EQ(m_executor.CrtStringArray('G', "bad", c.lLength, 1, alTen), 0u);
        EXPECT_EQ(m_executor.GetLastErrorID(), kErrorIndexOutOfBounds);
        EXPECT_FALSE(m_executor.LinkStringArray('G', "bad", szHost, c.lLength, 1, alThreeElements));
        EXPECT_EQ(m_executor.GetLastErrorID(), kErrorIndexOutOfBounds);
        EXPECT_FALSE(m_executor.IsVariable('G', "bad"));
    }
    // A null host buffer gives a different error, kErrorObjectNotFound.
    EXPECT_FALSE(m_executor.LinkStringArray('G', "bad", nullptr, 8, 1, alThreeElements));
    EXPECT_EQ(m_executor.GetLastErrorID(), kErrorObjectNotFound);
}

TEST_F(ContextArraysTest, LinkedArraysAreTheHostsMemory)
{
    double adNumbers[4] = {1.0, 2.0, 3.0, 4.0};
    double adPairs[4] = {1.0, 2.0, 3.0, 4.0};
    bool abFlags[3] = {false, true, false};
    const long alFour[] = {4};
    const long alTwo[] = {2};
    const long alThree[] = {3};
    ASSERT_TRUE(m_executor.LinkNumericArray('G', "n", adNumbers, 1, alFour));
    // The four doubles form two complex elements, real before imaginary, so element 1 is
    // adPairs[2] and adPairs[3].
    ASSERT_TRUE(m_executor.LinkComplexArray('G', "c", adPairs, 1, alTwo));
    ASSERT_TRUE(m_executor.LinkBooleanArray('G', "b", abFlags, 1, alThree));

    const long alIndex[] = {1};
    EXPECT_EQ(m_executor.GetNumericArrayElement('G', "n", 1, alIndex), 2.0);
    // A host write is seen by the next read, and a write through the executor lands in the host
    // array.
    adNumbers[1] = 20.0;
    EXPECT_EQ(m_executor.GetNumericArrayElement('G', "n", 1, alIndex), 20.0);
    EXPECT_TRUE(m_executor.SetNumericArrayElement('G', "n", 30.0, 1, alIndex));
    EXPECT_EQ(adNumbers[1], 30.0);

    double dReal = 0.0;
    double dImag = 0.0;
    EXPECT_TRUE(m_executor.GetComplexArrayElement('G', "c", &dReal, &dImag, 1, alIndex));
    EXPECT_EQ(dReal, 3.0);
    EXPECT_EQ(dImag, 4.0);
    EXPECT_TRUE(m_executor.SetComplexArrayElement('G', "c", 5.0, 6.0, 1, alIndex));
    EXPECT_EQ(adPairs[2], 5.0);
    EXPECT_EQ(adPairs[3], 6.0);
    // Writing element 1 left element 0 untouched.
    EXPECT_EQ(adPairs[0], 1.0);

    EXPECT_TRUE(m_executor.GetBooleanArrayElement('G', "b", 1, alIndex));
    // The temporary vector lives until the end of the full expression, so its data stays valid for
    // the whole call.
    EXPECT_TRUE(m_executor.SetBooleanArrayElement('G', "b", true, 1, std::vector<long>{2}.data()));
    EXPECT_TRUE(abFlags[2]);
    // Clearing the host flag is seen by the next read through the executor.
    abFlags[1] = false;
    EXPECT_FALSE(m_executor.GetBooleanArrayElement('G', "b", 1, alIndex));
}

// A 3 x 3 x 3 host array holding 100i + 10j + k at the place of (i, j, k) when the
// last index varies fastest.
std::vector<double> HostCube()
{
    // Flat position i*9 + j*3 + k holds 100i + 10j + k, so each value spells out the indices it
    // lies at.
    std::vector<double> cube;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                cube.push_back(100.0 * i + 10.0 * j + k);
    return cube;
}

TEST(ContextArrays, IndexInversionReachesLinkedArraysOnly)
{
    const long alCube[] = {3, 3, 3};
    const long alIndices[] = {1, 2, 0};
    struct Case { bool bInvert; double dExpected; };
    // Without inversion, {1, 2, 0} is flat 1*9 + 2*3 + 0 = 15, which holds 120. With inversion the
    // first index is fastest, giving flat 1 + 2*3 + 0*9 = 7, which holds 21.
    const Case kCases[] = {{false, 120.0}, {true, 21.0}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.bInvert);
        CQXExecutor executor;
        // Inversion is set on the executor before Initialize is called and before anything is
        // linked.
        executor.SetInvertArrayIndices(c.bInvert);
        ASSERT_TRUE(executor.Initialize());
        std::vector<double> cube = HostCube();
        ASSERT_TRUE(executor.LinkNumericArray('G', "cube", cube.data(), 3, alCube));
        EXPECT_EQ(executor.GetNumericArrayElement('G', "cube", 3, alIndices), c.dExpected);

        // A 2 x 3 array: with inversion the first index varies fastest in the
        // host's memory; an array in library storage keeps the plain order.
        const long alShape[] = {2, 3};
        const long alElement[] = {1, 0};
        double adHost[6] = {};
        ASSERT_TRUE(executor.LinkNumericArray('G', "linked", adHost, 2, alShape));
        EXPECT_TRUE(executor.SetNumericArrayElement('G', "linked", 9.0, 2, alElement));
        // With inversion, {1, 0} is flat 1 + 0*2 = 1; without it, 1*3 + 0 = 3.
        EXPECT_EQ(adHost[c.bInvert ? 1 : 3], 9.0);
        CQXDatum* pOwn = DatumOf(executor.CrtNumericArray('G', "own", 2, alShape));
        ASSERT_NE(pOwn, nullptr);
        EXPECT_TRUE(executor.SetNumericArrayElement('G', "own", 9.0, 2, alElement));
        // The array in library storage puts {1, 0} at 3 whether or not inversion is on.
        EXPECT_EQ(static_cast<const double*>(pOwn->GetValue())[3], 9.0);
        // Either way the first index belongs to the first size.
        const long alLast[] = {1, 2};
        const long alPastFirst[] = {2, 0};
        // {1, 2} is flat 5 in both orders: 1 + 2*2 with inversion, or 1*3 + 2 without.
        EXPECT_TRUE(executor.SetNumericArrayElement('G', "linked", 8.0, 2, alLast));
        EXPECT_EQ(adHost[5], 8.0);
        // Index 2 is refused because it reaches the first size, 2. With inversion, {2, 0} would
        // otherwise point to flat 2, which lies inside the six doubles.
        EXPECT_FALSE(executor.SetNumericArrayElement('G', "linked", 8.0, 2, alPastFirst));
    }
}

TEST(ContextArrays, InvertedLinkedArraysOfEveryRankLieWithTheFirstIndexFastest)
{
    CQXExecutor executor;
    executor.SetInvertArrayIndices(true);
    ASSERT_TRUE(executor.Initialize());
    const std::vector<long> kAllSizes = {2, 3, 2, 3, 2, 2};
    for (std::size_t n = 1; n <= kAllSizes.size(); ++n) {
        SCOPED_TRACE(n);
        std::vector<long> sizes(kAllSizes.begin(), kAllSizes.begin() + n);
        std::vector<double> host(ElementCount(sizes));
        for (std::size_t i = 0; i < host.size(); ++i)
            host[i] = static_cast<double>(i);
        std::string name = "a" + std::to_string(n);
        long lCount = static_cast<long>(n);
        ASSERT_TRUE(executor.LinkNumericArray('G', name.c_str(), host.data(), lCount, sizes.data()));
        for (long lFlat = 0; lFlat < ElementCount(sizes); ++lFlat) {
            // The first-fastest decomposition is how an inverted link lays out host memory, and
            // host[i] holds i, so every read must give lFlat back.
            std::vector<long> indices = IndicesOf(lFlat, sizes, true);
            EXPECT_EQ(executor.GetNumericArrayElement('G', name.c_str(), lCount, indices.data()), lFlat);
        }
    }
}

// Every variable operation by handle, against the same operation by name.
TEST_F(ContextArraysTest, ByHandleReachesTheVariableAsByName)
{
    unsigned long long ullNumber = m_executor.CrtNumericVariable('G', "n", 1.0);
    // A handle needs no scope, so the complex variable in 'C' is reached by handle in the same way
    // as the ones in 'G'.
    unsigned long long ullComplex = m_executor.CrtComplexVariable('C', "c", 1.0, 2.0);
    unsigned long long ullBoolean = m_executor.CrtBooleanVariable('G', "b", false);
    // A length of 6 holds five characters and a terminator, which is why "abcdefgh" is stored
    // below as "abcde".
    unsigned long long ullString = m_executor.CrtStringVariable('G', "s", 6, "abc");

    EXPECT_TRUE(m_executor.SetNumericVariableByHandle(ullNumber, 4.0));
    EXPECT_EQ(m_executor.GetNumericVariableValue('G', "n"), 4.0);
    EXPECT_EQ(m_executor.GetNumericVariableValueByHandle(ullNumber), 4.0);

    EXPECT_TRUE(m_executor.SetRealVariableByHandle(ullComplex, 5.0));
    EXPECT_TRUE(m_executor.SetImagVariableByHandle(ullComplex, 6.0));
    double dReal = 0.0;
    double dImag = 0.0;
    EXPECT_TRUE(m_executor.GetComplexVariableValue('C', "c", &dReal, &dImag));
    EXPECT_EQ(dReal, 5.0);
    EXPECT_EQ(dImag, 6.0);
    EXPECT_TRUE(m_executor.SetComplexVariableByHandle(ullComplex, 7.0, 8.0));
    EXPECT_TRUE(m_executor.GetComplexVariableValueByHandle(ullComplex, &dReal, &dImag));
    EXPECT_EQ(dReal, 7.0);
    EXPECT_EQ(dImag, 8.0);

    EXPECT_TRUE(m_executor.SetBooleanVariableByHandle(ullBoolean, true));
    EXPECT_TRUE(m_executor.GetBooleanVariableValue('G', "b"));
    EXPECT_TRUE(m_executor.GetBooleanVariableValueByHandle(ullBoolean));

    char* pszText = m_executor.GetStringVariableValueByHandle(ullString);
    // The handle and the name give the same buffer, so pszText sees every later write.
    EXPECT_EQ(pszText, m_executor.GetStringVariableValue('G', "s"));
    EXPECT_TRUE(m_executor.SetStringVariableByHandle(ullString, "abcdefgh"));
    EXPECT_STREQ(pszText, "abcde");
    EXPECT_TRUE(m_executor.SetStringVariableByHandle(ullString, "x"));
    EXPECT_STREQ(pszText, "x");
    // Writing "x" over "abcde" leaves a zero in the third byte, not the former 'c'.
    EXPECT_EQ(pszText[2], '\0');  // cleared, not overwritten
    EXPECT_EQ(m_executor.GetLastErrorID(), 0);

    const long alSizes[] = {2, 3};
    const long alIndex[] = {1, 2};
    unsigned long long ullNumbers = m_executor.CrtNumericArray('G', "na", 2, alSizes);
    unsigned long long ullPairs = m_executor.CrtComplexArray('G', "ca", 2, alSizes);
    unsigned long long ullFlags = m_executor.CrtBooleanArray('G', "ba", 2, alSizes);
    unsigned long long ullTexts = m_executor.CrtStringArray('G', "sa", 4, 2, alSizes);
    // Array handles are told apart from scalar handles, and the scalar still counts as a variable
    // handle.
    EXPECT_TRUE(m_executor.IsArrayHandle(ullNumbers));
    EXPECT_FALSE(m_executor.IsArrayHandle(ullNumber));
    EXPECT_TRUE(m_executor.IsVariableHandle(ullNumber));
    EXPECT_EQ(m_executor.GetVariableTypeByHandle(ullTexts), 'S');

    EXPECT_TRUE(m_executor.SetNumericArrayElementByHandle(ullNumbers, 9.0, 2, alIndex));
    EXPECT_EQ(m_executor.GetNumericArrayElement('G', "na", 2, alIndex), 9.0);
    EXPECT_EQ(m_executor.GetNumericArrayElementByHandle(ullNumbers, 2, alIndex), 9.0);
    EXPECT_TRUE(m_executor.SetComplexArrayElementByHandle(ullPairs, 1.0, 2.0, 2, alIndex));
    // Real, imaginary and number writes each change one part of the complex element. The number
    // write replaces the real part, so the element ends as 5 + 4i.
    EXPECT_TRUE(m_executor.SetRealArrayElementByHandle(ullPairs, 3.0, 2, alIndex));
    EXPECT_TRUE(m_executor.SetImagArrayElementByHandle(ullPairs, 4.0, 2, alIndex));
    EXPECT_TRUE(m_executor.SetNumericArrayElementByHandle(ullPairs, 5.0, 2, alIndex));
    EXPECT_TRUE(m_executor.GetComplexArrayElementByHandle(ullPairs, &dReal, &dImag, 2, alIndex));
    EXPECT_EQ(dReal, 5.0);
    EXPECT_EQ(dImag, 4.0);
    EXPECT_TRUE(m_executor.SetBooleanArrayElementByHandle(ullFlags, true, 2, alIndex));
    const long alOther[] = {0, 2};
    // The by-handle and by-name reads agree both for the set element {1, 2} and for the unset
    // element {0, 2}.
    for (const long* plIndices : {alIndex, alOther})
        EXPECT_EQ(m_executor.GetBooleanArrayElementByHandle(ullFlags, 2, plIndices),
                  m_executor.GetBooleanArrayElement('G', "ba", 2, plIndices));
    EXPECT_TRUE(m_executor.GetBooleanArrayElementByHandle(ullFlags, 2, alIndex));
    EXPECT_TRUE(m_executor.SetStringArrayElementByHandle(ullTexts, "wxyz", 2, alIndex));
    // With 4 bytes per element, "wxyz" is cut to "wxy", and the handle returns the same pointer as
    // the name.
    EXPECT_STREQ(m_executor.GetStringArrayElementByHandle(ullTexts, 2, alIndex), "wxy");
    EXPECT_EQ(m_executor.GetStringArrayElementByHandle(ullTexts, 2, alIndex),
              m_executor.GetStringArrayElement('G', "sa", 2, alIndex));
    EXPECT_EQ(m_executor.GetLastErrorID(), 0);
}

TEST_F(ContextArraysTest, ByHandleTestsTheTypeBeforeTheShape)
{
    const long alSizes[] = {2};
    const long alIndex[] = {0};
    unsigned long long ullArray = m_executor.CrtNumericArray('G', "a", 1, alSizes);
    unsigned long long ullScalar = m_executor.CrtNumericVariable('G', "n", 1.0);
    // The expected errors show the order of the checks. A wrong element type gives
    // kErrorTypeMismatch even on an array, and also on a bad index, as in the boolean read at
    // index 2. Only when the type fits does the shape or index give kErrorIndexOutOfBounds.
    ExpectFailures(m_executor, {
        {"boolean into number array", [&](CQXExecutor& e) { return !e.SetBooleanVariableByHandle(ullArray, true); },
         kErrorTypeMismatch},
        {"number into number array", [&](CQXExecutor& e) { return !e.SetNumericVariableByHandle(ullArray, 1.0); },
         kErrorIndexOutOfBounds},
        {"number of number array", [&](CQXExecutor& e) { return e.GetNumericVariableValueByHandle(ullArray) == 0.0; },
         kErrorIndexOutOfBounds},
        {"text of number array", [&](CQXExecutor& e) { return !e.GetStringVariableValueByHandle(ullArray); },
         kErrorTypeMismatch},
        {"imaginary into number", [&](CQXExecutor& e) { return !e.SetImagVariableByHandle(ullScalar, 1.0); },
         kErrorTypeMismatch},
        {"element of a scalar",
         [&](CQXExecutor& e) { return !e.SetNumericArrayElementByHandle(ullScalar, 1.0, 1, alIndex); },
         kErrorIndexOutOfBounds},
        {"boolean of number array",
         [&](CQXExecutor& e) { return !e.GetBooleanArrayElementByHandle(ullArray, 1, alSizes); }, kErrorTypeMismatch},
        {"index outside", [&](CQXExecutor& e) { return e.GetNumericArrayElementByHandle(ullArray, 1, alSizes) == 0.0; },
         kErrorIndexOutOfBounds},
    });
    // None of the refused calls changed the scalar's type or its value.
    EXPECT_EQ(m_executor.GetVariableType('G', "n"), 'N');
    EXPECT_EQ(m_executor.GetNumericVariableValue('G', "n"), 1.0);
}

TEST_F(ContextArraysTest, HandlesThatNameNoVariableAreRefused)
{
    unsigned long long ullDeleted = m_executor.CrtNumericVariable('G', "gone", 1.0);
    ASSERT_EQ(m_executor.DeleteVariable('G', "gone"), 0);
    // A handle from a context destroyed at the end of this block names no variable in m_executor.
    unsigned long long ullOrphan = 0;
    {
        CQXExecutor other;
        ASSERT_TRUE(other.Initialize());
        ullOrphan = other.CrtNumericVariable('G', "orphan", 1.0);
    }
    struct Case { const char* pszName; unsigned long long ullHandle; };
    // The cases are zero, the handles of the context and the symbol table (objects that are not
    // variables), a deleted variable, a variable of a destroyed context, and a value never handed
    // out.
    const Case kCases[] = {
        {"none", 0},
        {"context", m_executor.GetObjectHandle()},
        {"symbol table", m_executor.GetSymbolTable()->GetObjectHandle()},
        {"deleted variable", ullDeleted},
        {"variable of a destroyed context", ullOrphan},
        {"never handed out", 0x7FFFFFFF7FFFFFFFULL},
    };
    const long alIndex[] = {0};
    // dReal starts at 3.0, so the failing complex read can be seen to leave it unwritten.
    double dReal = 3.0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszName);
        std::vector<std::function<bool()>> failures = {
            [&] { return m_executor.GetNumericVariableValueByHandle(c.ullHandle) == 0.0; },
            [&] { return !m_executor.GetBooleanVariableValueByHandle(c.ullHandle); },
            [&] { return !m_executor.GetStringVariableValueByHandle(c.ullHandle); },
            [&] { return !m_executor.GetComplexVariableValueByHandle(c.ullHandle, &dReal, nullptr) && dReal == 3.0; },
            [&] { return !m_executor.SetNumericVariableByHandle(c.ullHandle, 1.0); },
            [&] { return !m_executor.SetComplexVariableByHandle(c.ullHandle, 1.0, 2.0); },
            [&] { return !m_executor.SetStringVariableByHandle(c.ullHandle, "x"); },
            [&] { return !m_executor.SetBooleanArrayElementByHandle(c.ullHandle, true, 1, alIndex); },
            [&] { return !m_executor.GetStringArrayElementByHandle(c.ullHandle, 1, alIndex); },
        };
        for (std::size_t i = 0; i < failures.size(); ++i) {
            // The error is cleared before each call, so the kErrorNotDefined checked next belongs
            // to that call alone.
            m_executor.ClearLastError();
            EXPECT_TRUE(failures[i]()) << i;
            EXPECT_EQ(m_executor.GetLastErrorID(), kErrorNotDefined) << i;
        }
        m_executor.ClearLastError();
        // 'X' is the type given for a handle that names no variable.
        EXPECT_EQ(m_executor.GetVariableTypeByHandle(c.ullHandle), 'X');
        EXPECT_FALSE(m_executor.IsVariableHandle(c.ullHandle));
        EXPECT_FALSE(m_executor.IsArrayHandle(c.ullHandle));
        EXPECT_EQ(m_executor.GetLastErrorID(), 0);  // the queries record nothing
    }
    // After every refused handle, the context is still initialized and still knows its operators.
    EXPECT_TRUE(m_executor.IsInitialized());
    EXPECT_TRUE(m_executor.IsOperator('C', "sin"));
}

TEST_F(ContextArraysTest, ByHandleErrorsGoToTheContextTheyRunOn)
{
    CQXExecutor primary;
    ASSERT_TRUE(primary.Initialize());
    unsigned long long ullNumber = m_executor.CrtNumericVariable('G', "n", 1.0);
    // m_executor's handle works on another executor. The type mismatch is recorded on the executor
    // that ran the call, not on the one that made the variable.
    EXPECT_FALSE(primary.GetBooleanVariableValueByHandle(ullNumber));
    EXPECT_EQ(primary.GetLastErrorID(), kErrorTypeMismatch);
    EXPECT_EQ(m_executor.GetLastErrorID(), 0);
    // A write through the other executor changes m_executor's variable, yet that executor finds no
    // "n" by name.
    EXPECT_TRUE(primary.SetNumericVariableByHandle(ullNumber, 2.0));
    EXPECT_EQ(m_executor.GetNumericVariableValue('G', "n"), 2.0);
    EXPECT_FALSE(primary.IsVariable('L', "n"));
}

TEST_F(ContextArraysTest, AnArrayWithoutMemoryIsNotMade)
{
#ifdef KOVRA_ASAN
    // This case is skipped under AddressSanitizer builds, where the huge allocation would abort
    // the run.
    GTEST_SKIP() << "AddressSanitizer aborts on an allocation this large";
#else
    // 2^57 doubles need 2^60 bytes. That passes the overflow checks but cannot be allocated, so
    // the error is kErrorOutOfMemory, not kErrorIndexOutOfBounds.
    const long alSizes[] = {1L << 57};
    EXPECT_EQ(m_executor.CrtNumericArray('G', "huge", 1, alSizes), 0u);
    EXPECT_EQ(m_executor.GetLastErrorID(), kErrorOutOfMemory);
    EXPECT_FALSE(m_executor.IsVariable('G', "huge"));
    // The failed allocation left no symbol in the table.
    EXPECT_EQ(m_executor.GetSymbolTable()->GetSymbolCount(), 0);
#endif
}

}  // namespace
