// Value cells: types and their layout, strings, the imaginary part, host-linked
// storage, conversion to complex, comparison and complexity codes.

#include "QXDatum.h"
#include "QXErrorID.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

namespace {

// Turns a numeric type code into EQXDataType so the table-driven tests can step through types by
// number.
EQXDataType Type(int nCode)
{
    return static_cast<EQXDataType>(nCode);
}

// Typing a default-constructed cell gives it zeroed storage sized by the type, as
// TypingGivesZeroedStorage checks.
std::unique_ptr<CQXDatum> MakeCell(EQXDataType eType)
{
    auto pCell = std::make_unique<CQXDatum>();
    pCell->SetDatumType(eType);
    return pCell;
}

// The one-argument SetValue writes part 0, the real part, from dValue's bytes.
std::unique_ptr<CQXDatum> MakeNumber(double dValue)
{
    auto pCell = MakeCell(eQXTypeNumber);
    pCell->SetValue(&dValue);
    return pCell;
}

// Writing part 1 turns the number cell into a complex one (see WriteAlwaysConverts), and the real
// part written first is kept.
std::unique_ptr<CQXDatum> MakeComplex(double dReal, double dImaginary)
{
    auto pCell = MakeNumber(dReal);
    pCell->SetValue(1, &dImaginary);
    return pCell;
}

// The element size must be set before the type, because SetDatumType uses a size set ahead. A
// capacity of 0 sets none, so the string default of 256 applies.
std::unique_ptr<CQXDatum> MakeText(const char* pszText, long lCapacity = 0)
{
    auto pCell = std::make_unique<CQXDatum>();
    pCell->SetDatumAtomSize(lCapacity);
    pCell->SetDatumType(eQXTypeString);
    pCell->SetValue(pszText);
    return pCell;
}

// Booleans are stored as one byte, 1 for true and 0 for false.
std::unique_ptr<CQXDatum> MakeBoolean(bool bValue)
{
    auto pCell = MakeCell(eQXTypeBoolean);
    unsigned char uByte = bValue ? 1 : 0;
    pCell->SetValue(&uByte);
    return pCell;
}

// A cell of 'eType' whose value is the bytes of 'tValue'.
template <typename T>
std::unique_ptr<CQXDatum> MakeRaw(EQXDataType eType, T tValue)
{
    auto pCell = MakeCell(eType);
    // Copies sizeof tValue bytes into storage sized by eType, so callers pass a T no wider than
    // that type's element.
    std::memcpy(pCell->GetValue(), &tValue, sizeof tValue);
    return pCell;
}

// Makes 'cell' a number over the host's 'pdHost'.
void LinkNumber(CQXDatum& cell, double* pdHost)
{
    // Ownership is turned off before typing. With it off, the typed cell gets no storage (GetValue
    // is null) until SetValuePointer points it at the host's double.
    cell.SetOwnsValue(false);
    cell.SetDatumType(eQXTypeNumber);
    cell.SetValuePointer(pdHost);
}

double Real(CQXDatum& cell)
{
    // Index 0 with conversion off reads the real part as it stands. The cell must be typed with a
    // double-sized part, since an untyped cell gives null here.
    return *static_cast<double*>(cell.GetValue(0, false));
}

double Imaginary(CQXDatum& cell)
{
    // Passing false keeps a real cell real: the read yields a zero rather than converting the cell
    // to complex.
    return *static_cast<double*>(cell.GetValue(1, false));
}

const char* Text(CQXDatum& cell)
{
    return static_cast<const char*>(cell.GetValue());
}

// 'pA' compared with 'pB' gives 'lExpected', and the other way round its negation.
struct OrderCase {
    const char* pszName;
    // Each case owns its two cells, so the array of cases keeps them alive while ExpectOrders
    // runs.
    std::unique_ptr<CQXDatum> pA, pB;
    long lExpected;
};

// Checks both directions, so every case also proves the comparison antisymmetric. For example, "2
// > 1" expects 1 one way and -1 the other.
template <std::size_t kCount>
void ExpectOrders(const OrderCase (&aCases)[kCount])
{
    for (const OrderCase& c : aCases) {
        SCOPED_TRACE(c.pszName);
        EXPECT_EQ(c.pA->CompareValue(c.pB.get()), c.lExpected);
        EXPECT_EQ(c.pB->CompareValue(c.pA.get()), -c.lExpected);
    }
}

TEST(DatumTypes, NewCellIsUndefinedWithoutStorage)
{
    CQXDatum cell;
    EXPECT_STREQ(cell.GetObjectTag(), "__OLOD__");
    EXPECT_EQ(cell.GetDataType(), eQXTypeUndefined);
    EXPECT_EQ(cell.GetTypeClass(), eQXTypeUndefined);
    EXPECT_EQ(cell.GetAtomSize(), 0);
    EXPECT_EQ(cell.GetValue(), nullptr);
    EXPECT_EQ(cell.GetScope(), 'D');
    EXPECT_TRUE(cell.OwnsValue());
    // Clearing a cell with no storage still reports 0.
    EXPECT_EQ(cell.ClearValue(), 0);
    double dValue = 1.0;
    EXPECT_EQ(cell.SetValue(&dValue), 0);  // nothing to write into
    // Part 0 without conversion on an untyped cell has no storage behind it, so the read is null.
    EXPECT_EQ(cell.GetValue(0, false), nullptr);
}

TEST(DatumTypes, EachTypeGetsItsElementSizePartSizeAndClass)
{
    struct Case { int nType; long lAtomSize, lPartSize; int nClass; };
    // Each row is type code, element size, part size and class. Code 17 holds two 8-byte parts in
    // a 16-byte element, code 19 a 256-byte element read in 1-byte parts, and code 36 has no size
    // at all.
    const Case kCases[] = {
        {0, 1, 1, 18},   {5, 1, 1, 18},    {6, 2, 2, 18},    {8, 2, 2, 18},
        {9, 4, 4, 18},   {11, 4, 4, 18},   {12, 8, 8, 18},   {14, 8, 8, 18},
        {15, 4, 4, 18},  {16, 8, 8, 18},   {17, 16, 8, 18},  {18, 8, 8, 18},
        {19, 256, 1, 19}, {20, 1, 1, 20},  {21, 1, 1, 18},   {22, 6, 6, 22},
        {23, 6, 6, 22},  {24, 16, 16, 22}, {25, 8, 8, 25},   {26, 8, 8, 26},
        {27, 1, 1, 18},  {32, 8, 8, 18},   {34, 1, 1, 18},   {35, 1, 1, 18},
        {36, 0, 0, 36},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.nType);
        auto pCell = MakeCell(Type(c.nType));
        EXPECT_EQ(pCell->GetDataType(), c.nType);
        EXPECT_EQ(pCell->GetAtomSize(), c.lAtomSize);
        EXPECT_EQ(pCell->GetPartSize(), c.lPartSize);
        EXPECT_EQ(pCell->GetTypeClass(), c.nClass);
        // Storage exists exactly when the element size is positive, so code 36 stays without
        // storage.
        EXPECT_EQ(pCell->GetValue() != nullptr, c.lAtomSize > 0);
    }
}

TEST(DatumTypes, TypingGivesZeroedStorage)
{
    auto pCell = MakeNumber(7.0);
    // Retyping, even to the same type, replaces the storage with zeroed storage, so the 7.0
    // written before is gone.
    pCell->SetDatumType(eQXTypeNumber);
    EXPECT_EQ(Real(*pCell), 0.0);
    auto pText = MakeText("abc");
    // The same holds for strings: "abc" becomes the empty string.
    pText->SetDatumType(eQXTypeString);
    EXPECT_STREQ(Text(*pText), "");
}

TEST(DatumStrings, CapacityIsTheDefaultOrTheOneSetBefore)
{
    EXPECT_EQ(MakeCell(eQXTypeString)->GetAtomSize(), 256);
    EXPECT_EQ(MakeText("", 11)->GetAtomSize(), 11);
}

TEST(DatumStrings, ElementSizeIsSetOnceAndZeroClearsIt)
{
    CQXDatum cell;
    cell.SetDatumAtomSize(11);
    // While a size is set, a second nonzero size is ignored and 11 stays.
    cell.SetDatumAtomSize(40);
    EXPECT_EQ(cell.GetAtomSize(), 11);
    // Negative sizes are ignored as well.
    cell.SetDatumAtomSize(-5);
    EXPECT_EQ(cell.GetAtomSize(), 11);
    // Zero clears the set size, so 40 can then take its place.
    cell.SetDatumAtomSize(0);
    cell.SetDatumAtomSize(40);
    cell.SetDatumType(eQXTypeString);
    EXPECT_EQ(cell.GetAtomSize(), 40);
}

TEST(DatumStrings, TextIsCutToCapacityLessOneAndTerminated)
{
    struct Case { long lCapacity; std::size_t cchText; std::size_t cchKept; };
    // Text as long as the capacity or longer keeps capacity − 1 characters, leaving room for the
    // terminator. So 300 or 256 characters in 256 keep 255, 11 in 11 keep 10, and capacity 1 keeps
    // none.
    const Case kCases[] = {
        {256, 300, 255}, {256, 255, 255}, {256, 256, 255},
        {11, 10, 10},    {11, 11, 10},    {1, 5, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.lCapacity << "/" << c.cchText);
        std::string sText(c.cchText, 'x');
        auto pCell = MakeText(sText.c_str(), c.lCapacity);
        EXPECT_EQ(std::strlen(Text(*pCell)), c.cchKept);
        // CopyDataLength gives the count SetValue would keep for this cell, so it matches the
        // stored length.
        EXPECT_EQ(pCell->CopyDataLength(sText.c_str()), static_cast<long>(c.cchKept));
    }
}

TEST(DatumStrings, ShorterTextReplacesLongerOne)
{
    auto pCell = MakeText("hello");
    // The shorter text must be terminated at its own end; otherwise "abllo" would remain.
    pCell->SetValue("ab");
    EXPECT_STREQ(Text(*pCell), "ab");
}

TEST(DatumStrings, TextStoredIntoItselfStaysWhole)
{
    auto pCell = MakeText("same text");
    // Source and destination are the same buffer, and the stored text must come out unchanged.
    pCell->SetValue(pCell->GetValue());
    EXPECT_STREQ(Text(*pCell), "same text");
}

TEST(DatumStrings, NullTextStoresEmptyText)
{
    auto pCell = MakeText("abc");
    // A null source returns 0 and empties the text rather than failing.
    EXPECT_EQ(pCell->SetValue(nullptr), 0);
    EXPECT_STREQ(Text(*pCell), "");
}

TEST(DatumImaginary, ReadWithoutConversionGivesZeroAndStaysReal)
{
    auto pCell = MakeNumber(5.0);
    EXPECT_EQ(Imaginary(*pCell), 0.0);
    EXPECT_EQ(pCell->GetDataType(), eQXTypeNumber);
}

TEST(DatumImaginary, ReadWithConversionMakesComplex)
{
    auto pCell = MakeNumber(5.0);
    // Part 1 with conversion on turns the number into a complex cell of 16 bytes, keeping the real
    // part. The returned pointer is live storage of the cell.
    double* pdImaginary = static_cast<double*>(pCell->GetValue(1, true));
    ASSERT_NE(pdImaginary, nullptr);
    EXPECT_EQ(*pdImaginary, 0.0);
    EXPECT_EQ(pCell->GetDataType(), eQXTypeComplex);
    EXPECT_EQ(pCell->GetAtomSize(), 16);
    EXPECT_EQ(Real(*pCell), 5.0);
    *pdImaginary = 2.0;
    EXPECT_EQ(Imaginary(*pCell), 2.0);
}

TEST(DatumImaginary, WriteAlwaysConverts)
{
    auto pCell = MakeComplex(5.0, -3.0);
    EXPECT_EQ(pCell->GetDataType(), eQXTypeComplex);
    EXPECT_EQ(Real(*pCell), 5.0);
    EXPECT_EQ(Imaginary(*pCell), -3.0);
}

TEST(DatumImaginary, CellThatCannotBeComplexIgnoresThePart)
{
    auto pText = MakeText("abc");
    double dImaginary = 9.0;
    // A string cannot become complex: writing part 1 returns 0, keeps the type and leaves the text
    // alone.
    EXPECT_EQ(pText->SetValue(1, &dImaginary), 0);
    EXPECT_EQ(pText->GetDataType(), eQXTypeString);
    EXPECT_STREQ(Text(*pText), "abc");

    // What is written through the zero cell is gone by the next read.
    auto* pdZero = static_cast<double*>(pText->GetValue(1, true));
    ASSERT_NE(pdZero, nullptr);
    *pdZero = 4.0;
    EXPECT_EQ(Imaginary(*pText), 0.0);
    EXPECT_EQ(pText->GetDataType(), eQXTypeString);
}

TEST(DatumImaginary, PartOutsideZeroAndOneIsRefused)
{
    auto pCell = MakeComplex(1.0, 2.0);
    double dValue = 3.0;
    // Only parts 0 and 1 exist. Reads outside them give null, and writes give
    // kErrorIndexOutOfBounds with the value unchanged.
    EXPECT_EQ(pCell->GetValue(2, false), nullptr);
    EXPECT_EQ(pCell->GetValue(-1, false), nullptr);
    EXPECT_EQ(pCell->SetValue(2, &dValue), kErrorIndexOutOfBounds);
    EXPECT_EQ(Imaginary(*pCell), 2.0);
}

TEST(DatumConversion, OnlyRealCellsBecomeComplex)
{
    // Cells of these codes keep their type when asked to become complex.
    const int kUnchanged[] = {9, 15, 19, 20, 22, 36};
    for (int nType : kUnchanged) {
        SCOPED_TRACE(nType);
        auto pCell = MakeCell(Type(nType));
        pCell->ChangeDatumType(eQXTypeComplex);
        EXPECT_EQ(pCell->GetDataType(), nType);
    }
    // A numeric cell holding 2.5 converts, carrying 2.5 into the real part.
    auto pNumeric = MakeRaw(eQXTypeNumeric, 2.5);
    pNumeric->ChangeDatumType(eQXTypeComplex);
    EXPECT_EQ(pNumeric->GetDataType(), eQXTypeComplex);
    EXPECT_EQ(Real(*pNumeric), 2.5);

    auto pNumber = MakeNumber(1.0);
    // Retyping a number to a string this way is refused too, and the number stays.
    pNumber->ChangeDatumType(eQXTypeString);
    EXPECT_EQ(pNumber->GetDataType(), eQXTypeNumber);
}

TEST(DatumHostStorage, LinkedStorageIsWrittenInPlaceAndNeverFreed)
{
    double dHost = 1.5;
    {
        CQXDatum cell;
        cell.SetOwnsValue(false);
        cell.SetDatumType(eQXTypeNumber);
        EXPECT_EQ(cell.GetValue(), nullptr);
        double dValue = 8.0;
        EXPECT_EQ(cell.SetValue(&dValue), kErrorOutOfMemory);  // no storage yet
        cell.SetValuePointer(&dHost);
        EXPECT_EQ(Real(cell), 1.5);
        dValue = 4.0;
        cell.SetValue(&dValue);
        EXPECT_EQ(dHost, 4.0);
        // ClearValue zeroes the linked memory in place.
        EXPECT_EQ(cell.ClearValue(), 0);
        EXPECT_EQ(dHost, 0.0);
    }
    EXPECT_EQ(dHost, 0.0);  // the cell went without touching the host's memory
}

TEST(DatumHostStorage, RetypingDropsTheLink)
{
    double dHost = 2.0;
    CQXDatum cell;
    LinkNumber(cell, &dHost);
    // Retyping drops the link. With ownership still off, the cell is left without storage, and
    // dHost keeps its value.
    cell.SetDatumType(eQXTypeNumber);
    EXPECT_EQ(cell.GetValue(), nullptr);
}

TEST(DatumHostStorage, ConversionToComplexLeavesTheHostMemory)
{
    double dHost = 3.0;
    CQXDatum cell;
    LinkNumber(cell, &dHost);
    // A complex value needs 16 bytes that the 8-byte host double cannot hold. The cell copies the
    // value into storage it owns, so later writes no longer reach dHost.
    cell.ChangeDatumType(eQXTypeComplex);
    EXPECT_TRUE(cell.OwnsValue());
    EXPECT_NE(cell.GetValue(), &dHost);
    EXPECT_EQ(Real(cell), 3.0);
    double dValue = 7.0;
    cell.SetValue(&dValue);
    EXPECT_EQ(dHost, 3.0);
}

TEST(DatumHostStorage, LinkingReplacesOwnedStorage)
{
    double dHost = 6.0;
    auto pCell = MakeNumber(1.0);  // owned storage, freed by the link
    // The cell stays a number and reads through the new pointer.
    pCell->SetValuePointer(&dHost);
    EXPECT_EQ(Real(*pCell), 6.0);
}

TEST(DatumCompare, ValuesOfOneTypeCompareThreeWay)
{
    // Text compares by sign only, so "c" against "a" gives 1, not 2, and capacity plays no part.
    // Complex values compare by modulus signed by the real part: -3+4i is -5 against 5. The int64
    // pair differs only past 2^53, where doubles cannot tell them apart.
    const OrderCase kCases[] = {
        {"2 > 1", MakeNumber(2.0), MakeNumber(1.0), 1},
        {"1 = 1", MakeNumber(1.0), MakeNumber(1.0), 0},
        {"-1 < 0", MakeNumber(-1.0), MakeNumber(0.0), -1},
        {"c > a, not the difference", MakeText("c"), MakeText("a"), 1},
        {"abc < abd", MakeText("abc"), MakeText("abd"), -1},
        {"ab < abc", MakeText("ab"), MakeText("abc"), -1},
        {"same text", MakeText("xyz"), MakeText("xyz", 11), 0},
        {"signed modulus -5 < 5", MakeComplex(-3.0, 4.0), MakeComplex(3.0, 4.0), -1},
        {"3+4i = 4+3i by modulus", MakeComplex(3.0, 4.0), MakeComplex(4.0, 3.0), 0},
        {"true > false", MakeBoolean(true), MakeBoolean(false), 1},
        {"false < true", MakeBoolean(false), MakeBoolean(true), -1},
        {"true = true", MakeBoolean(true), MakeBoolean(true), 0},
        {"int8 -1 < 1", MakeRaw(Type(3), std::int8_t{-1}), MakeRaw(Type(3), std::int8_t{1}), -1},
        {"uint8 200 > 100", MakeRaw(eQXTypeUTinyInt, std::uint8_t{200}),
         MakeRaw(eQXTypeUTinyInt, std::uint8_t{100}), 1},
        {"int16 -300 < 300", MakeRaw(eQXTypeShort, std::int16_t{-300}),
         MakeRaw(eQXTypeShort, std::int16_t{300}), -1},
        {"uint32 max > 1", MakeRaw(eQXTypeUInt, std::uint32_t{0xFFFFFFFFu}),
         MakeRaw(eQXTypeUInt, std::uint32_t{1}), 1},
        {"int64 exact beyond 2^53", MakeRaw(eQXTypeLong, std::int64_t{(1LL << 53) + 1}),
         MakeRaw(eQXTypeLong, std::int64_t{1LL << 53}), 1},
        {"uint64 max > 0", MakeRaw(eQXTypeULong, std::numeric_limits<std::uint64_t>::max()),
         MakeRaw(eQXTypeULong, std::uint64_t{0}), 1},
        {"float 0.5 < 1.5", MakeRaw(eQXTypeFloat, 0.5f), MakeRaw(eQXTypeFloat, 1.5f), -1},
    };
    ExpectOrders(kCases);
}

TEST(DatumCompare, ComplexAndRealCompareBySignedModulus)
{
    // Mixed complex and real cells use the same rule: -3+4i is -5 < 4, 3+4i is 5 = 5.0, and an int
    // cell of 7 equals the number 7.0.
    EXPECT_EQ(MakeComplex(-3.0, 4.0)->CompareValue(MakeNumber(4.0).get()), -1);
    EXPECT_EQ(MakeComplex(3.0, 4.0)->CompareValue(MakeNumber(5.0).get()), 0);
    EXPECT_EQ(MakeNumber(5.5)->CompareValue(MakeComplex(3.0, 4.0).get()), 1);
    EXPECT_EQ(MakeRaw(eQXTypeInt, std::int32_t{7})->CompareValue(MakeNumber(7.0).get()), 0);
}

TEST(DatumCompare, DifferentClassesCompareByElementSize)
{
    auto pNumber = MakeNumber(0.0);
    auto pText = MakeText("");
    auto pBoolean = MakeBoolean(false);
    EXPECT_EQ(pNumber->CompareValue(pText.get()), 1);    // 256 bytes against 8
    EXPECT_EQ(pText->CompareValue(pNumber.get()), -1);
    // The cell with the smaller element size is the greater: the boolean's 1 byte beats the
    // number's 8, as the number's 8 beats the text's 256.
    EXPECT_EQ(pBoolean->CompareValue(pNumber.get()), 1);
    EXPECT_EQ(pNumber->CompareValue(pBoolean.get()), -1);
    // Equal sizes never compare equal across classes.
    auto pOneByteText = MakeText("", 1);
    EXPECT_EQ(pBoolean->CompareValue(pOneByteText.get()), -1);
    // With equal sizes, both directions report -1.
    EXPECT_EQ(pOneByteText->CompareValue(pBoolean.get()), -1);
}

TEST(DatumCompare, DatesAndTimesCompareAsTimeStamps)
{
    // Three 16-bit fields, read as year, month and day for dates and as hour, minute and second
    // for times.
    struct SFields { std::uint16_t u1, u2, u3; };
    SQXTimeStamp tNoon{2024, 5, 17, 12, 0, 0, 0};
    SQXTimeStamp tFraction{2024, 5, 17, 12, 0, 0, 1};
    // A year of 0xFFFF reads as -1 and sorts before year 1. A date widens to midnight of its day,
    // so it falls below noon that day. A time gets year 0, so it falls before any date of year 1.
    const OrderCase kCases[] = {
        {"later day", MakeRaw(eQXTypeDate, SFields{2024, 5, 18}),
         MakeRaw(eQXTypeDate, SFields{2024, 5, 17}), 1},
        {"year is signed", MakeRaw(eQXTypeDate, SFields{0xFFFF, 1, 1}),
         MakeRaw(eQXTypeDate, SFields{1, 1, 1}), -1},
        {"time by minute", MakeRaw(eQXTypeTime, SFields{10, 30, 0}),
         MakeRaw(eQXTypeTime, SFields{10, 29, 59}), 1},
        {"fraction last", MakeRaw(eQXTypeTimeStamp, tFraction),
         MakeRaw(eQXTypeTimeStamp, tNoon), 1},
        {"date is midnight of its day", MakeRaw(eQXTypeDate, SFields{2024, 5, 17}),
         MakeRaw(eQXTypeTimeStamp, tNoon), -1},
        {"time has year 0", MakeRaw(eQXTypeTime, SFields{23, 0, 0}),
         MakeRaw(eQXTypeDate, SFields{1, 1, 1}), -1},
    };
    ExpectOrders(kCases);
    SQXTimeStamp tWidened{};
    CQXDatum::ConvertToTimeStamp(MakeRaw(eQXTypeTime, SFields{8, 9, 10}).get(), &tWidened);
    EXPECT_EQ(tWidened.uYear, 0);
    EXPECT_EQ(tWidened.uHour, 8);
    EXPECT_EQ(tWidened.uSecond, 10);
    // A number cell sets no time of day: the hour comes back 0.
    CQXDatum::ConvertToTimeStamp(MakeNumber(3.0).get(), &tWidened);
    EXPECT_EQ(tWidened.uHour, 0);
}

TEST(DatumCompare, ObjectsCompareBySerialNumber)
{
    CQXLinkedObject first;
    CQXLinkedObject second;
    auto pFirst = MakeRaw(eQXTypeObject, static_cast<CQXObject*>(&first));
    auto pSecond = MakeRaw(eQXTypeObject, static_cast<CQXObject*>(&second));
    // The object made first has the lower serial number, so it compares less.
    EXPECT_EQ(pFirst->CompareValue(pSecond.get()), -1);
    EXPECT_EQ(pSecond->CompareValue(pFirst.get()), 1);
}

TEST(DatumCompare, RelationalOperatorsFollowTheThreeWayResult)
{
    auto pOne = MakeNumber(1.0);
    auto pTwo = MakeNumber(2.0);
    // Each operator follows the sign of CompareValue.
    EXPECT_TRUE(*pTwo > *pOne);
    EXPECT_TRUE(*pTwo >= *pOne);
    EXPECT_FALSE(*pTwo == *pOne);
    EXPECT_TRUE(*pOne <= *pTwo);
    EXPECT_TRUE(*pOne < *pTwo);
    EXPECT_TRUE(*pOne == *MakeNumber(1.0));
}

TEST(DatumComplexity, CodesOfRealAndComplexValues)
{
    struct Case { const char* pszName; std::unique_ptr<CQXDatum> pCell; long lCode; };
    // A complex 0+0i gets the same code as the real 0, and text, boolean and undefined cells all
    // get 0.
    const Case kCases[] = {
        {"-2", MakeNumber(-2.0), 21},
        {"0", MakeNumber(0.0), 22},
        {"7", MakeNumber(7.0), 23},
        {"NaN counts as positive", MakeNumber(std::nan("")), 23},
        {"1-1i", MakeComplex(1.0, -1.0), 13},
        {"-1+2i", MakeComplex(-1.0, 2.0), 31},
        {"0+0i", MakeComplex(0.0, 0.0), 22},
        {"text", MakeText("1"), 0},
        {"boolean", MakeBoolean(true), 0},
        {"undefined", std::make_unique<CQXDatum>(), 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszName);
        EXPECT_EQ(c.pCell->GetDatumComplexity(), c.lCode);
    }
}

TEST(DatumConvertToDouble, ValuesOfEachNumericKind)
{
    struct Case { const char* pszName; std::unique_ptr<CQXDatum> pCell; double dExpected; };
    // Text is not parsed, so "12" converts to 0. A complex cell gives its real part, and true
    // gives 1.
    const Case kCases[] = {
        {"int16", MakeRaw(eQXTypeShort, std::int16_t{-12}), -12.0},
        {"uint8", MakeRaw(eQXTypeUTinyInt, std::uint8_t{250}), 250.0},
        {"float", MakeRaw(eQXTypeFloat, 0.25f), 0.25},
        {"complex real part", MakeComplex(2.0, 9.0), 2.0},
        {"boolean", MakeBoolean(true), 1.0},
        {"text", MakeText("12"), 0.0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszName);
        EXPECT_EQ(CQXDatum::ConvertToDouble(c.pCell.get()), c.dExpected);
    }
}

// The sizes of the types a size belongs to; the host 32-bit integers and the number
// are as wide as their values, 4 and 8 bytes.
TEST(DatumTypeSize, TypesWithASizeOfTheirOwn)
{
    struct Case { int nFirst, nLast; long lSize; };
    // Ranges are inclusive. Codes 18, 19 and 21 give 0 here, although a typed cell of 18 gets 8
    // bytes, 19 gets 256 and 21 gets 1; codes 26 to 40 and -1 give 0 too.
    const Case kCases[] = {
        {0, 5, 1}, {6, 8, 2}, {9, 11, 4}, {12, 14, 8}, {15, 15, 4}, {16, 16, 8}, {17, 17, 16}, {18, 19, 0},
        {20, 20, 1}, {21, 21, 0}, {22, 23, 6}, {24, 24, 16}, {25, 25, 8}, {26, 40, 0}, {-1, -1, 0},
    };
    for (const Case& c : kCases) {
        for (int nType = c.nFirst; nType <= c.nLast; ++nType) {
            SCOPED_TRACE(nType);
            EXPECT_EQ(CQXDatum::GetDatumTypeSize(static_cast<EQXDataType>(nType)), c.lSize);
        }
    }
}

}  // namespace
