// Columns: shapes per type, text forms in and out, fixed and heap texts, comparisons,
// range tests and refills.

#include "QXColumn.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Casts a raw code so the tables can list types by number, including code 30, which the tables
// treat as unknown.
EQXDataType Type(int nCode)
{
    return static_cast<EQXDataType>(nCode);
}

// Rows are numbered from 1; the formatted text comes back through a 512-byte buffer and is copied
// into a string.
std::string Formatted(const CQXColumn& column, long lRow)
{
    char szText[512];
    return column.GetFormatedColumnValue(lRow, szText, sizeof szText);
}

// Each case appends exactly one chunk's worth of atoms and then one more, so a single table row
// checks the atom size, the class and the point where a second chunk opens. For type 19 with
// length 128 the atom size is 129, and 508 × 129 = 65532. With length 64, 1008 × 65 = 65520.
// Either way, one more atom would pass 65535 bytes. Lengths 0, 32766 and 32767 all give an atom
// size of 32767.
TEST(ColumnShape, AtomSizeClassAndChunksPerType)
{
    struct Case { int nType; long lLength; long lAtomSize; int nClass; long lAtomsPerChunk; };
    const Case kCases[] = {
        {0, 0, 1, 18, 1024},      {5, 0, 1, 18, 1024},      {6, 0, 2, 18, 1024},
        {11, 0, 4, 18, 1024},     {12, 0, 8, 18, 1024},     {15, 0, 4, 18, 1024},
        {16, 0, 8, 18, 1024},     {17, 0, 16, 18, 1024},    {18, 0, 8, 18, 1024},
        {19, 128, 129, 19, 508},  {19, 64, 65, 19, 1008},   {19, 0, 32767, 19, 2},
        {19, 32767, 32767, 19, 2}, {19, 32766, 32767, 19, 2}, {20, 0, 1, 18, 1024},
        {21, 0, 8, 19, 1024},     {22, 0, 6, 22, 1024},     {23, 0, 6, 22, 1024},
        {24, 0, 16, 22, 1024},    {25, 0, 8, 25, 1024},     {26, 0, 8, 26, 1024},
        {30, 0, 1, 18, 1024},     // an unknown code
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "type " << c.nType << " length " << c.lLength);
        CQXColumn column("Value", Type(c.nType), c.lLength);
        EXPECT_EQ(column.GetAtomSize(), c.lAtomSize);
        EXPECT_EQ(column.GetTypeClass(), Type(c.nClass));
        // A new column already has one chunk and no atoms, so the chunk count alone doesn't show
        // whether any rows exist.
        EXPECT_EQ(column.GetChunksInColumn(), 1);
        EXPECT_EQ(column.GetAtomsInColumn(), 0);
        for (long i = 0; i < c.lAtomsPerChunk; ++i)
            ASSERT_EQ(column.AppendValue(), 0);
        EXPECT_EQ(column.GetChunksInColumn(), 1);
        ASSERT_EQ(column.AppendValue(), 0);
        EXPECT_EQ(column.GetChunksInColumn(), 2);
        EXPECT_EQ(column.GetAtomsInColumn(), c.lAtomsPerChunk + 1);
        // Bytes count atoms times atom size only. For 8-byte atoms, 1025 × 8 = 8200.
        EXPECT_EQ(column.GetBytesInColumn(), (c.lAtomsPerChunk + 1) * c.lAtomSize);
    }
}

TEST(ColumnShape, NamesAreLowered)
{
    CQXColumn column("ToKen", eQXTypeString, 64);
    // "ToKen" is stored as "token", so a lookup must use the lowered form.
    EXPECT_STREQ(column.GetObjectName(), "token");
    EXPECT_STREQ(column.GetObjectTag(), "__OLOC__");
}

TEST(ColumnShape, TypeIsKeptOnceTheColumnHasStorage)
{
    CQXColumn column("n", eQXTypeNumber, 0);
    // On a column that already has storage the call returns 8 and changes neither the type nor the
    // name.
    EXPECT_EQ(column.SetColumnAttributes("other", eQXTypeTimeStamp, 0), 8);
    EXPECT_EQ(column.GetDataType(), eQXTypeNumber);
    EXPECT_STREQ(column.GetObjectName(), "n");

    // A default-built column has no storage: appends fail with -1 and reads give null until
    // SetColumnAttributes gives it a type, returning 16.
    CQXColumn plain;
    EXPECT_FALSE(plain.HasStorage());
    EXPECT_EQ(plain.AppendValue(), -1);
    EXPECT_EQ(plain.GetColumnValue(1), nullptr);
    EXPECT_EQ(plain.SetColumnAttributes("Late", eQXTypeTimeStamp, 0), 16);
    EXPECT_TRUE(plain.HasStorage());
    EXPECT_EQ(plain.AppendValue(), 0);
}

// Each text goes in by append and by set, and both read back the same text.
TEST(ColumnText, FormattingAndParsingPerType)
{
    struct Case { int nType; const char* pszIn; const char* pszOut; };
    const Case kCases[] = {
        {0, "Apple", "A"},                // one character
        {3, "65", "A"},                   // a number, written as its character
        {4, "321", "A"},                  // 321 keeps its low byte 65
        {5, "66", "B"},
        {6, "-123", "-123"},
        {7, "70000", "4464"},             // low 16 bits
        {8, "65535", "65535"},
        {8, "-1", "65535"},
        {9, "-2147483648", "-2147483648"},
        {11, "4294967295", "4294967295"},
        {12, "-9223372036854775808", "-9223372036854775808"},
        {12, "99999999999999999999", "9223372036854775807"},  // saturates
        {14, "18446744073709551615", "18446744073709551615"},
        {15, "1.5", "1.500000"},
        {16, "2.25", "2.250000"},
        {16, "abc", "0.000000"},
        {17, "-3.5", "-3.500000"},
        {18, "7", ""},
        {19, "hello", "hello"},
        {20, "yes", "true"},
        {20, "Yes", "true"},
        {20, "T", "true"},
        {20, "1", "true"},
        {20, "no", "false"},
        {20, "0", "false"},
        {20, "", "false"},
        {21, "heap text", "heap text"},
        {22, "07/04/99", "07/04/99"},
        {22, "7/4/1999", "07/04/19"},     // two digits a field
        {23, "13:05:09", "13:05:09"},
        {24, "12/31/99 23:59:58", "12/31/99 23:59:58"},
        {25, "x", ""},
        {26, "x", ""},
        {30, "x", ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "type " << c.nType << " text \"" << c.pszIn << "\"");
        // Every case uses a length of 32, which only matters for the types whose atom size follows
        // the length.
        CQXColumn column("v", Type(c.nType), 32);
        // Row 1 is filled by append, row 2 is appended empty and then replaced, so both paths of
        // parsing are checked against the same output.
        ASSERT_EQ(column.AppendValue(c.pszIn), 0);
        ASSERT_EQ(column.AppendValue(), 0);
        ASSERT_EQ(column.SetColumnValue(2, c.pszIn, CQXColumn::kReplace), 0);
        EXPECT_EQ(Formatted(column, 1), c.pszOut);
        EXPECT_EQ(Formatted(column, 2), c.pszOut);
    }
}

TEST(ColumnText, DateFieldsLieYearMonthDay)
{
    CQXColumn column("d", eQXTypeDate, 0);
    // The three 16-bit fields lie in the order year, month and day, yet they print as
    // month/day/year: {99, 7, 4} gives "07/04/99".
    const std::uint16_t auDate[3] = {99, 7, 4};
    ASSERT_EQ(column.AppendValue(static_cast<const void*>(auDate)), 0);
    EXPECT_EQ(Formatted(column, 1), "07/04/99");

    CQXColumn stamps("t", eQXTypeTimeStamp, 0);
    // The text "01/02/03 04:05:06" is read as month 1, day 2, year 3 and then the time, and the
    // fraction stays 0.
    ASSERT_EQ(stamps.AppendValue("01/02/03 04:05:06"), 0);
    SQXTimeStamp tStamp;
    // Copies the cell's bytes into a local struct before reading its fields.
    std::memcpy(&tStamp, stamps.GetColumnValue(1), sizeof tStamp);
    EXPECT_EQ(tStamp.uYear, 3);
    EXPECT_EQ(tStamp.uMonth, 1);
    EXPECT_EQ(tStamp.uDay, 2);
    EXPECT_EQ(tStamp.uHour, 4);
    EXPECT_EQ(tStamp.uMinute, 5);
    EXPECT_EQ(tStamp.uSecond, 6);
    EXPECT_EQ(tStamp.uFraction, 0u);
}

TEST(ColumnText, FormattedValuesAreBoundedByTheCapacity)
{
    CQXColumn numbers("n", eQXTypeNumber, 0);
    double dHuge = 1e300;
    numbers.AppendValue(static_cast<const void*>(&dHuge));
    char szSmall[8];
    std::memset(szSmall, 'x', sizeof szSmall);
    // The return value is the length of the whole text, while only 7 characters and the terminator
    // go into the 8-byte buffer.
    std::size_t cchWhole = numbers.FormatColumnValue(1, szSmall, sizeof szSmall);
    EXPECT_EQ(cchWhole, 308u);  // 301 digits, the point and six decimals
    EXPECT_STREQ(szSmall, "1000000");

    CQXColumn texts("t", eQXTypeHeapString, 0);
    texts.AppendValue("hello");
    char szText[10] = "abcd";
    // "abcd" plus "hello" is 9 characters plus the terminator, which fills the 10-byte buffer
    // exactly.
    EXPECT_EQ(texts.AppendFormattedColumnValue(1, szText, sizeof szText), 0);
    EXPECT_STREQ(szText, "abcdhello");
    // A full buffer still gives 0 and the text is left as it was.
    EXPECT_EQ(texts.AppendFormattedColumnValue(1, szText, sizeof szText), 0);
    EXPECT_STREQ(szText, "abcdhello");  // full: nothing more fits
    // Row 2 doesn't exist, so the append returns 1.
    EXPECT_EQ(texts.AppendFormattedColumnValue(2, szText, sizeof szText), 1);

    // A null buffer gives null. An invalid row writes an empty text into the buffer and returns
    // it.
    EXPECT_EQ(texts.GetFormatedColumnValue(1, nullptr, 10), nullptr);
    char szInvalid[4] = "xyz";
    EXPECT_STREQ(texts.GetFormatedColumnValue(9, szInvalid, sizeof szInvalid), "");
}

TEST(ColumnText, ConvertedTextsGetRoomForTheWholeText)
{
    const std::string strLong(300, 'q');
    for (EQXDataType eType : {eQXTypeHeapString, eQXTypeString}) {
        SCOPED_TRACE(eType);
        CQXColumn column("t", eType, 8);
        // The converted value is allocated and owned by the caller, who frees it with std::free.
        // Its length doesn't depend on the column's capacity of 8, so all 300 characters come
        // back.
        char* pszValue = static_cast<char*>(column.ConvertStringToLocalDataType(strLong.c_str()));
        ASSERT_NE(pszValue, nullptr);
        EXPECT_EQ(pszValue, strLong);
        std::free(pszValue);
    }
}

TEST(ColumnFixedText, StoresUpToItsCapacity)
{
    CQXColumn column("Name", eQXTypeString, 128);
    // The atom is one byte larger than the capacity of 128.
    EXPECT_EQ(column.GetAtomSize(), 129);
    column.AppendValue("old");
    const std::string str128(128, 'a');
    const std::string str129(129, 'b');
    EXPECT_EQ(column.SetColumnValue(1, str128.c_str(), CQXColumn::kReplace), 0);
    EXPECT_EQ(Formatted(column, 1), str128);
    long lChanges = column.GetChangeCount();
    // A text longer than the capacity leaves the cell as it was, but the call still returns 0 and
    // the change count still goes up by one.
    EXPECT_EQ(column.SetColumnValue(1, str129.c_str(), CQXColumn::kReplace), 0);
    EXPECT_EQ(Formatted(column, 1), str128);  // too long: the cell stays
    EXPECT_EQ(column.GetChangeCount(), lChanges + 1);

    // An append cuts the text to the capacity.
    column.AppendValue(str129.c_str());
    EXPECT_EQ(Formatted(column, 2), std::string(128, 'b'));
}

TEST(ColumnFixedText, JoinedTextMustStayBelowTheCapacity)
{
    struct Case { long lCapacity; long lMode; const char* pszExpected; };
    const Case kCases[] = {
        {4, CQXColumn::kAppend, "ab"},   // "abcd" has length 4, not below 4
        {5, CQXColumn::kAppend, "abcd"},
        {4, CQXColumn::kPrepend, "ab"},
        {5, CQXColumn::kPrepend, "cdab"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "capacity " << c.lCapacity << " mode " << c.lMode);
        CQXColumn column("s", eQXTypeString, c.lCapacity);
        column.AppendValue("ab");
        // The joined length must stay below the capacity. With capacity 4, "ab" joined with "cd"
        // has length 4 and is refused. With capacity 5 it fits, after the old text for append and
        // before it for prepend.
        EXPECT_EQ(column.SetColumnValue(1, "cd", c.lMode), 0);
        EXPECT_EQ(Formatted(column, 1), c.pszExpected);
    }
}

TEST(ColumnHeapText, PrependAndAppendToARowWithoutText)
{
    CQXColumn column("h", eQXTypeHeapString, 0);
    column.AppendValue();
    EXPECT_EQ(Formatted(column, 1), "");
    // On a row without text, a prepend or an append just stores the given text, so "x" then "y"
    // gives "xy".
    EXPECT_EQ(column.SetColumnValue(1, "x", CQXColumn::kPrepend), 0);
    EXPECT_EQ(column.SetColumnValue(1, "y", CQXColumn::kAppend), 0);
    EXPECT_EQ(Formatted(column, 1), "xy");
    // The prepend makes "<xy", and the replace then drops all of it for "z".
    EXPECT_EQ(column.SetColumnValue(1, "<", CQXColumn::kPrepend), 0);
    EXPECT_EQ(column.SetColumnValue(1, "z", CQXColumn::kReplace), 0);
    EXPECT_EQ(Formatted(column, 1), "z");
}

TEST(ColumnHeapText, ReadingARowWithoutTextGivesAnEmptyTextAndCountsAChange)
{
    CQXColumn column("h", eQXTypeHeapString, 0);
    column.AppendValue();
    long lChanges = column.GetChangeCount();
    // Reading a row without text allocates an empty text for it, which counts as a change; later
    // reads return that same pointer.
    const char* pszValue = static_cast<const char*>(column.GetColumnValue(1));
    ASSERT_NE(pszValue, nullptr);
    EXPECT_STREQ(pszValue, "");
    EXPECT_EQ(column.GetChangeCount(), lChanges + 1);
    EXPECT_EQ(column.GetColumnValue(1), pszValue);  // the second read makes nothing
    EXPECT_EQ(column.GetColumnValue(2), nullptr);
}

TEST(ColumnText, JoiningATextWithItselfKeepsBothCopies)
{
    for (EQXDataType eType : {eQXTypeHeapString, eQXTypeString}) {
        SCOPED_TRACE(eType);
        CQXColumn column("t", eType, 16);
        column.AppendValue("ab");
        const void* pCell = column.GetColumnValue(1);
        // The source is the cell's own storage. Appending it to itself gives "abab", and
        // prepending doubles that to 8 characters, which is still below the capacity of 16.
        EXPECT_EQ(column.SetColumnValue(1, pCell, CQXColumn::kAppend), 0);
        EXPECT_EQ(Formatted(column, 1), "abab");
        pCell = column.GetColumnValue(1);
        EXPECT_EQ(column.SetColumnValue(1, pCell, CQXColumn::kPrepend), 0);
        EXPECT_EQ(Formatted(column, 1), "abababab");
    }
}

TEST(ColumnValues, InvalidRowsAreRefused)
{
    CQXColumn column("n", eQXTypeNumber, 0);
    double d = 1.0;
    // On an empty column, row 1 is out of range just as row 0 is, so the set returns -2 whether
    // the value is a pointer or a text.
    EXPECT_EQ(column.SetColumnValue(1, static_cast<const void*>(&d), CQXColumn::kReplace), -2);
    EXPECT_EQ(column.SetColumnValue(0, "1", CQXColumn::kReplace), -2);
    EXPECT_EQ(column.GetColumnValue(0), nullptr);
    // A location is given only for rows from 1 to the atom count.
    EXPECT_EQ(column.GetColumnValueLocation(1), nullptr);
    EXPECT_EQ(column.DeleteValue(1), -2);
    column.AppendValue(static_cast<const void*>(&d));
    EXPECT_EQ(column.GetColumnValueLocation(2), nullptr);
    EXPECT_NE(column.GetColumnValueLocation(1), nullptr);
}

TEST(ColumnValues, DeleteFreesTheTextAndKeepsTheAtom)
{
    CQXColumn column("h", eQXTypeHeapString, 0);
    column.AppendValue("one");
    column.AppendValue("two");
    long lChanges = column.GetChangeCount();
    // DeleteValue frees the row's text but keeps the atom, so the atom count stays 2 and later
    // rows keep their numbers.
    EXPECT_EQ(column.DeleteValue(1), 0);
    EXPECT_EQ(column.GetAtomsInColumn(), 2);
    EXPECT_EQ(column.GetChangeCount(), lChanges + 1);
    EXPECT_EQ(Formatted(column, 1), "");
    EXPECT_EQ(Formatted(column, 2), "two");
}

TEST(ColumnRefill, InflateIndexCountsUpOrDown)
{
    CQXColumn column("map", eQXTypeLong, 0);
    column.AppendValue("77");
    // InflateIndex replaces the whole column, including the earlier "77", with 5 atoms. Counting
    // down, row n holds 6 − n, so row 1 holds 5.
    ASSERT_EQ(column.InflateIndex(5, true), 0);
    ASSERT_EQ(column.GetAtomsInColumn(), 5);
    for (long n = 1; n <= 5; ++n)
        EXPECT_EQ(Formatted(column, n), std::to_string(6 - n));
    // Counting up, row n holds n, and the atom count becomes 3.
    ASSERT_EQ(column.InflateIndex(3, false), 0);
    EXPECT_EQ(column.GetAtomsInColumn(), 3);
    EXPECT_EQ(Formatted(column, 3), "3");

    CQXColumn numbers("n", eQXTypeNumber, 0);
    numbers.AppendValue("1.5");
    // This column type is refused with -3, and its one atom stays.
    EXPECT_EQ(numbers.InflateIndex(3, false), -3);
    EXPECT_EQ(numbers.GetAtomsInColumn(), 1);
}

TEST(ColumnRefill, HeapTextsAreFreedAndEachCopyIsItsOwn)
{
    CQXColumn column("h", eQXTypeHeapString, 0);
    column.AppendValue("gone");
    // The three rows replace "gone". Changing row 2 below leaves rows 1 and 3 alone, which shows
    // each row got its own copy of "same".
    ASSERT_EQ(column.InflateColumn(3, "same"), 0);
    ASSERT_EQ(column.GetAtomsInColumn(), 3);
    column.SetColumnValue(2, "other", CQXColumn::kReplace);
    EXPECT_EQ(Formatted(column, 1), "same");
    EXPECT_EQ(Formatted(column, 2), "other");
    EXPECT_EQ(Formatted(column, 3), "same");
    // Without a text, the refilled rows have no text and format as "".
    ASSERT_EQ(column.InflateColumn(2), 0);
    EXPECT_EQ(Formatted(column, 2), "");
}

// Comparisons between two rows and between a key and a row agree, and give only
// -1, 0 and 1.
TEST(ColumnCompare, OrderPerType)
{
    struct Case { int nType; const char* pszA; const char* pszB; long lExpected; };
    const Case kCases[] = {
        {19, "abc", "abd", -1},       // never another negative number
        {19, "b", "a", 1},
        {21, "same", "same", 0},
        {21, "z", "zz", -1},
        {11, "4294967295", "1", -1},  // compared as signed 32-bit: -1 < 1
        {5, "200", "100", -1},        // signed 8-bit: -56 < 100
        {14, "18446744073709551615", "0", -1},
        {12, "-5", "-7", 1},
        {16, "2.5", "2.25", 1},
        {16, "nan", "1", 0},          // neither greater nor less
        {17, "3", "3", 0},            // real parts only
        {15, "-1.5", "1.5", -1},
        {18, "1", "2", 0},
        {20, "true", "false", 1},
        {22, "12/31/98", "01/01/99", -1},  // the year decides first
        {22, "02/01/99", "01/31/99", 1},
        {23, "10:00:00", "09:59:59", 1},
        {24, "01/01/99 10:00:01", "01/01/99 10:00:00", 1},
        {26, "1", "2", 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "type " << c.nType << ": " << c.pszA << " vs " << c.pszB);
        // A length of 16 leaves room for the short texts in every case.
        CQXColumn column("v", Type(c.nType), 16);
        column.AppendValue(c.pszA);
        column.AppendValue(c.pszB);
        // The long literals pick the row-against-row overload. Swapping the rows must negate the
        // result, and for the nan case both directions give 0.
        EXPECT_EQ(column.CompareValue(1L, 2L), c.lExpected);
        EXPECT_EQ(column.CompareValue(2L, 1L), -c.lExpected);
        // A key built from row 1's text must compare with row 2 the same way row 1 does; the key
        // is allocated and freed with std::free.
        void* pKey = column.ConvertStringToLocalDataType(c.pszA);
        EXPECT_EQ(column.CompareValue(pKey, 2L), c.lExpected);
        std::free(pKey);
    }
}

TEST(ColumnCompare, RowsWithoutAValueAreBelowEveryValue)
{
    CQXColumn column("h", eQXTypeHeapString, 0);
    column.AppendValue();  // no text
    column.AppendValue("");
    // Row 1 has no text and row 2 holds "". An empty key is above row 1, and row 1 is below row 2.
    EXPECT_EQ(column.CompareValue("", 1L), 1);
    EXPECT_EQ(column.CompareValue(1L, 2L), -1);
    // An invalid row counts as lower than any key or row, and two invalid rows compare equal.
    EXPECT_EQ(column.CompareValue("x", 9L), 1);   // an invalid row
    EXPECT_EQ(column.CompareValue(9L, 2L), -1);
    EXPECT_EQ(column.CompareValue(8L, 9L), 0);
    EXPECT_EQ(column.CompareValue(nullptr, 2L), -1);  // a null key is below every text

    CQXColumn numbers("n", eQXTypeNumber, 0);
    numbers.AppendValue("1");
    EXPECT_EQ(numbers.CompareValue(nullptr, 1L), -1);
}

TEST(ColumnCompare, RangeTests)
{
    struct Case { const char* pszValue; long lMaxIn, lMinIn, lBothIn, lBothOut; };
    // The range runs from 2 to 5.
    const Case kCases[] = {
        {"1", -1, -1, -1, -1},
        {"2", -1, 0, 0, -1},
        {"3", 0, 0, 0, 0},
        {"5", 0, 1, 0, 1},
        {"6", 1, 1, 1, 1},
    };
    const double dLow = 2.0;
    const double dHigh = 5.0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszValue);
        CQXColumn column("n", eQXTypeNumber, 0);
        column.AppendValue(c.pszValue);
        EXPECT_EQ(column.CompareRangeMaxIn(&dLow, &dHigh, 1), c.lMaxIn);
        EXPECT_EQ(column.CompareRangeMinIn(&dLow, &dHigh, 1), c.lMinIn);
        EXPECT_EQ(column.CompareRangeBothIn(&dLow, &dHigh, 1), c.lBothIn);
        EXPECT_EQ(column.CompareRangeBothOut(&dLow, &dHigh, 1), c.lBothOut);
        // Row 2 doesn't exist, and a missing row gives -1.
        EXPECT_EQ(column.CompareRangeBothIn(&dLow, &dHigh, 2), -1);
    }
}

TEST(ColumnCompare, DateRangesAreTestedFieldByField)
{
    CQXColumn column("d", eQXTypeDate, 0);
    column.AppendValue("06/15/50");  // year 50, month 6, day 15
    const std::uint16_t auLow[3] = {40, 1, 1};
    const std::uint16_t auHigh[3] = {60, 12, 10};
    // The day 15 lies above the days' range, though the date lies between the bounds.
    EXPECT_EQ(column.CompareRangeBothIn(auLow, auHigh, 1), 1);
    const std::uint16_t auWideHigh[3] = {60, 12, 31};
    EXPECT_EQ(column.CompareRangeBothIn(auLow, auWideHigh, 1), 0);

    CQXColumn texts("h", eQXTypeHeapString, 0);
    texts.AppendValue();
    texts.AppendValue("m");
    EXPECT_EQ(texts.CompareRangeBothIn("a", "z", 1), -1);  // no text
    EXPECT_EQ(texts.CompareRangeBothIn("a", "z", 2), 0);
    // "m" equals the high bound, and BothOut excludes that bound, so the result is 1.
    EXPECT_EQ(texts.CompareRangeBothOut("a", "m", 2), 1);
}

TEST(ColumnDump, WritesOneLinePerAtom)
{
    CQXColumn column("Dumped", eQXTypeHeapString, 0);
    column.AppendValue("first");
    column.AppendValue();
    const std::string strName = testing::TempDir() + "kovra_column_dump";
    // DumpColumn adds ".txt" to the name it is given. It writes the lowered column name, then one
    // "n: text" line per atom, with an empty text for a row without one.
    ASSERT_TRUE(column.DumpColumn(strName.c_str()));
    std::ifstream file(strName + ".txt");
    std::stringstream contents;
    contents << file.rdbuf();
    EXPECT_EQ(contents.str(), "dumped\n1: first\n2: \n");
    std::remove((strName + ".txt").c_str());
    // A path whose file can't be opened makes DumpColumn return false.
    EXPECT_FALSE(column.DumpColumn("/nonexistent-directory/x"));
}

}  // namespace
