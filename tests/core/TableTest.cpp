// Tables: rows and serials, index order and stability, the bounded binary search,
// stale indexes, column lookups, index definitions and the error results.

#include "QXTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A table with a text column "name" and a 64-bit column "value".
class TableTest : public ::testing::Test {
protected:
    // Zero pending rows, so rows exist only once AddRow adds them. The columns are created as
    // "Name" and "Value" but used in lower case, which works because column names match in any
    // case.
    TableTest()
        : m_table(0)
    {
        // A text column 32 wide. The size check in the first test counts 33 bytes a row for it and
        // 8 for the long column.
        m_table.AppendColumn("Name", eQXTypeString, 32);
        m_table.AppendColumn("Value", eQXTypeLong, 0);
    }

    // The appended row becomes current, so the two SetValue calls without a row number fill that
    // row. Returns the new row's serial.
    long AddRow(const char* pszName, long lValue)
    {
        long lSerial = m_table.AppendRow();
        m_table.SetValue("name", pszName);
        m_table.SetValue("value", &lValue);
        return lSerial;
    }

    // Reads the row at a position of the current index; position 0 reads the current row, as the
    // find test shows. A bad position gives null, which becomes "<bad row>" so comparisons fail
    // readably instead of crashing.
    std::string NameAt(long lPosition)
    {
        char szText[64];
        const char* pszName = m_table.GetFormattedValueByRowNumber("name", szText, sizeof szText, lPosition);
        return pszName ? pszName : "<bad row>";
    }

    // A key lookup through the current index, which needs a keyed index selected. No row with the
    // key gives -1, never a stored value in these tests.
    long ValueOf(const char* pszName)
    {
        const void* pValue = m_table.GetValueByKey("value", pszName);
        return pValue ? *static_cast<const long*>(pValue) : -1;
    }

    CQXTable m_table;
};

TEST_F(TableTest, AppendedRowsTakeSerialsAndBecomeCurrent)
{
    EXPECT_EQ(AddRow("a", 1), 1);
    EXPECT_EQ(AddRow("b", 2), 2);
    EXPECT_EQ(m_table.GetRowCount(), 2);
    EXPECT_EQ(m_table.GetCurrentRow(), 2);
    EXPECT_EQ(NameAt(1), "a");
    EXPECT_EQ(m_table.GetColumnRowNumber(2), 2);
    // Two rows of 33 text bytes and 8 long bytes: 2 × 33 + 2 × 8 = 82.
    EXPECT_EQ(m_table.GetTableSize(), 2 * 33 + 2 * 8);
}

TEST_F(TableTest, IndexOrdersRowsByKeyAndDirection)
{
    AddRow("b", 1);
    AddRow("a", 2);
    AddRow("c", 3);
    struct Case { const char* pszDirection; const char* pszOrder; long lFirstSerial; };
    // Rows b, a, c hold serials 1, 2, 3. Ascending puts "a" (serial 2) first, and descending puts
    // "c" (serial 3) first.
    const Case kCases[] = {{"A", "abc", 2}, {"D", "cba", 3}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszDirection);
        // In the second case the same name redefines the index, replacing the ascending
        // definition.
        ASSERT_EQ(m_table.DefineIndex("name", 1, "name", c.pszDirection), 0);
        ASSERT_EQ(m_table.SelectIndex("name"), 0);
        std::string strOrder;
        for (long lPosition = 1; lPosition <= 3; ++lPosition)
            strOrder += NameAt(lPosition);
        EXPECT_EQ(strOrder, c.pszOrder);
        EXPECT_EQ(m_table.GetColumnRowNumber(1), c.lFirstSerial);
    }
}

TEST_F(TableTest, EqualKeysComeInTheOrderTheyWereAdded)
{
    // "x" at rows 2, 5 and 7, among other keys on both sides.
    const char* apszNames[] = {"m", "x", "a", "z", "x", "b", "x", "y"};
    for (long i = 0; i < 8; ++i)
        AddRow(apszNames[i], i + 1);
    ASSERT_EQ(m_table.DefineIndex("name", 1, "name", "A"), 0);
    ASSERT_EQ(m_table.SelectIndex("name"), 0);

    // The result is the index position of the first "x"; its serial, 2, is the earliest of the
    // three.
    long lPosition = m_table.SetCurrentRowByKey("x");
    ASSERT_GT(lPosition, 0);
    EXPECT_EQ(m_table.GetColumnRowNumber(0), 2);
    // Each step moves one position while the key stays equal, and the current row's serial follows
    // added order: 2, 5, 7.
    EXPECT_EQ(m_table.GetNextEqualRow(), lPosition + 1);
    EXPECT_EQ(m_table.GetColumnRowNumber(0), 5);
    EXPECT_EQ(m_table.GetNextEqualRow(), lPosition + 2);
    EXPECT_EQ(m_table.GetColumnRowNumber(0), 7);
    // Past the last equal key the result is -4, and the current row is cleared to 0.
    EXPECT_EQ(m_table.GetNextEqualRow(), -4);
    EXPECT_EQ(m_table.GetCurrentRow(), 0);
    EXPECT_EQ(m_table.GetEqualRowCount("x"), 3);
    EXPECT_EQ(m_table.GetEqualRowCount("y"), 1);
    EXPECT_EQ(m_table.GetEqualRowCount("q"), 0);
}

TEST_F(TableTest, ManyEqualKeysStayInAddedOrderUnderBothDirections)
{
    // Shell sort moves rows far apart; the row-number tie-break keeps equal keys in order.
    const long kRows = 500;
    for (long i = 1; i <= kRows; ++i)
        AddRow(i % 3 == 0 ? "same" : (i % 2 ? "odd" : "even"), i);
    for (const char* pszDirection : {"A", "D"}) {
        SCOPED_TRACE(pszDirection);
        ASSERT_EQ(m_table.DefineIndex("name", 1, "name", pszDirection), 0);
        ASSERT_EQ(m_table.SelectIndex("name"), 0);
        for (const char* pszKey : {"same", "odd", "even"}) {
            SCOPED_TRACE(pszKey);
            ASSERT_GT(m_table.SetCurrentRowByKey(pszKey), 0);
            long lPrevious = m_table.GetColumnRowNumber(0);
            long lCount = 1;
            while (m_table.GetNextEqualRow() > 0) {
                long lSerial = m_table.GetColumnRowNumber(0);
                // Serials must rise inside a run of equal keys in both directions, so a descending
                // index does not reverse ties.
                ASSERT_GT(lSerial, lPrevious);
                lPrevious = lSerial;
                ++lCount;
            }
            EXPECT_EQ(lCount, m_table.GetEqualRowCount(pszKey));
        }
        EXPECT_EQ(m_table.GetEqualRowCount("same"), kRows / 3);
    }
}

TEST(TableSearch, SearchBoundPerRowCount)
{
    struct Case { long lRows, lBound; };
    // The bounds are pinned exactly for six row counts, from 0 rows (0) up to 1000 rows (23).
    const Case kCases[] = {{0, 0}, {1, 1}, {2, 3}, {10, 8}, {100, 16}, {1000, 23}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.lRows);
        EXPECT_EQ(CQXTable::GetSearchBound(c.lRows), c.lBound);
    }
}

// Within its bound the search finds every key, first of its equals, and misses every
// absent key, below, between and above the present ones.
TEST(TableSearch, FindsEveryKeyWithinTheBound)
{
    for (long lRows : {1L, 2L, 3L, 10L, 100L, 1000L}) {
        for (long lRepeat : {1L, 3L}) {
            for (const char* pszDirection : {"A", "D"}) {
                SCOPED_TRACE(testing::Message() << lRows << " rows, keys repeated " << lRepeat << ", " << pszDirection);
                CQXTable table(0);
                table.AppendColumn("key", eQXTypeLong, 0);
                std::vector<long> alKeys(lRows);
                for (long i = 0; i < lRows; ++i)
                    alKeys[i] = 10 * (i / lRepeat);  // even gaps leave room for misses
                // The fixed seed makes the shuffled order the same on every run.
                std::shuffle(alKeys.begin(), alKeys.end(), std::mt19937(7));
                for (long lKey : alKeys) {
                    table.AppendRow();
                    table.SetValue("key", &lKey);
                }
                ASSERT_EQ(table.DefineIndex("key", 1, "key", pszDirection), 0);
                ASSERT_EQ(table.SelectIndex("key"), 0);
                // Probes run in steps of 5 from -5 to 10 × (lRows / lRepeat) + 5, so each odd
                // multiple of 5 lies between two stored keys, and the ends fall below and above
                // them all.
                for (long lKey = -5; lKey <= 10 * (lRows / lRepeat) + 5; lKey += 5) {
                    // A probe is present when it is a non-negative multiple of 10 whose tenth is
                    // below the number of distinct keys, rounded up. With 10 rows repeated 3 times
                    // there are 4 distinct keys, so 0 to 30 are present.
                    bool bPresent = lKey >= 0 && lKey % 10 == 0 && lKey / 10 < (lRows + lRepeat - 1) / lRepeat;
                    long lPosition = table.SetCurrentRowByKey(&lKey);
                    if (!bPresent) {
                        ASSERT_EQ(lPosition, -4) << "key " << lKey;
                        ASSERT_EQ(table.GetCurrentRow(), 0);
                        continue;
                    }
                    ASSERT_GT(lPosition, 0) << "key " << lKey;
                    ASSERT_EQ(*static_cast<const long*>(table.GetValue("key")), lKey);
                    // The first of equal keys means the position before it holds a different key,
                    // or there is no such position.
                    if (lPosition > 1) {
                        ASSERT_NE(*static_cast<const long*>(table.GetValueByRowNumber("key", lPosition - 1)), lKey);
                    }
                }
            }
        }
    }
}

// An index is sorted at its first use and from then on follows every change made
// through the table at once; only a key column changed through the column itself,
// or refilled, leaves it stale until the next use sorts it again.
TEST_F(TableTest, AnIndexIsSortedOnceThenFollowsEveryChange)
{
    AddRow("b", 1);
    AddRow("a", 2);
    ASSERT_EQ(m_table.DefineIndex("name", 1, "name", "A"), 0);
    ASSERT_EQ(m_table.SelectIndex("name"), 0);
    // A freshly defined index has never been sorted, so it reports stale until its first lookup.
    EXPECT_TRUE(m_table.IndexIsStale());  // never sorted
    EXPECT_EQ(ValueOf("a"), 2);
    EXPECT_FALSE(m_table.IndexIsStale());

    long lValue = 20;
    // Through the index, position 1 is "a" (serial 2). Both writes go through the table, so the
    // row is placed again at once and the index never goes stale.
    EXPECT_EQ(m_table.SetValueByRowNumber("value", &lValue, 1), 0);
    EXPECT_EQ(m_table.SetValueByRowNumber("name", "c", 1), 0);  // position 1 holds "a"
    EXPECT_FALSE(m_table.IndexIsStale());
    EXPECT_EQ(ValueOf("a"), -1);
    EXPECT_EQ(ValueOf("c"), 20);
    EXPECT_EQ(NameAt(1) + NameAt(2), "bc");

    m_table.SelectIndex(nullptr);
    // The row map is selected for the add and the delete, yet the named index follows both. Left
    // are "c" (serial 2) and "a" (serial 3), in the order "ac".
    AddRow("a", 4);
    m_table.DeleteRowByRowNumber(1);  // "b"
    ASSERT_EQ(m_table.SelectIndex("name"), 0);
    EXPECT_FALSE(m_table.IndexIsStale());
    EXPECT_EQ(NameAt(1) + NameAt(2), "ac");

    // Behind the table's back: position 1 is the row of atom 3.
    CQXColumn* pName = m_table.GetColumn("name");
    // A write straight into the column, which the table does not see, so the index is stale until
    // the next read sorts it into "cz".
    pName->SetColumnValue(3, static_cast<const void*>("z"), CQXColumn::kReplace);
    EXPECT_TRUE(m_table.IndexIsStale());
    EXPECT_EQ(NameAt(1) + NameAt(2), "cz");
    EXPECT_FALSE(m_table.IndexIsStale());
    // Refilling the key column with one value also leaves the index stale; the next lookup sorts
    // it and finds both rows.
    EXPECT_TRUE(m_table.InitializeColumn("name", "same"));
    EXPECT_TRUE(m_table.IndexIsStale());
    EXPECT_EQ(m_table.GetEqualRowCount("same"), 2);
    m_table.SelectIndex(nullptr);
    EXPECT_FALSE(m_table.IndexIsStale());  // the row map never is
}

// A reader's lookup finds what the key lookup finds, through an index that need not
// be current, and moves neither the current index nor the current row; an index
// that must be sorted first it leaves to a lookup that may change the table.
TEST_F(TableTest, AFindThatChangesNothingAgreesWithTheKeyLookup)
{
    AddRow("b", 1);
    AddRow("a", 2);
    AddRow("a", 3);
    ASSERT_EQ(m_table.DefineIndex("name", 1, "name", "A"), 0);
    // FindValueByKey takes the index, the column, an out flag for staleness and the keys. A null
    // result becomes -1.
    auto find = [this](const char* pszIndex, const char* pszColumn, const char* pszKey, bool* pbStale) {
        const void* pValue = m_table.FindValueByKey(pszIndex, pszColumn, pbStale, pszKey);
        return pValue ? *static_cast<const long*>(pValue) : -1;
    };
    bool bStale = false;
    // The index has never been sorted, so this reader returns nothing and raises the flag instead
    // of sorting.
    EXPECT_EQ(find("name", "value", "a", &bStale), -1);
    EXPECT_TRUE(bStale) << "never sorted";
    ASSERT_EQ(m_table.SelectIndex("name"), 0);
    EXPECT_EQ(ValueOf("a"), 2);  // sorts it
    m_table.SelectIndex(nullptr);
    // With the row map and row 1 current, every case can check that neither was moved.
    m_table.SetCurrentRowByNumber(1);

    struct Case { const char* pszIndex; const char* pszColumn; const char* pszKey; long lExpected; };
    const Case kCases[] = {
        {"name", "value", "a", 2},    // the first of equal keys
        {"name", "VALUE", "b", 1},    // columns in any case
        {"name", "value", "c", -1},   // no row has the key
        {"nosuch", "value", "a", -1},
        {"name", "nosuch", "a", -1},
        {"", "value", "a", -1},       // the row map has no keys
        {nullptr, "value", "a", -1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << (c.pszIndex ? c.pszIndex : "(null)") << " " << c.pszColumn << " "
                                        << c.pszKey);
        EXPECT_EQ(find(c.pszIndex, c.pszColumn, c.pszKey, &bStale), c.lExpected);
        EXPECT_FALSE(bStale);
        EXPECT_EQ(m_table.GetCurrentRow(), 1);
        EXPECT_EQ(NameAt(0), "b") << "the row map stays current";
    }
    // A one-key index given two keys returns null.
    EXPECT_EQ(m_table.FindValueByKey("name", "value", &bStale, "a", "a"), nullptr) << "one key too many";

    // Behind the table's back the index goes stale again.
    m_table.GetColumn("name")->SetColumnValue(1, static_cast<const void*>("z"), CQXColumn::kReplace);
    // A stale index gives null even for a key that a sorted index would find.
    EXPECT_EQ(find("name", "value", "b", &bStale), -1);
    EXPECT_TRUE(bStale);
}

TEST_F(TableTest, DeleteMovesLaterRowsDownAndSerialsGoOn)
{
    for (long i = 1; i <= 5; ++i)
        AddRow(std::string(1, static_cast<char>('a' + i - 1)).c_str(), i);
    // Deleting "b" at row 2 leaves row 2 current, which now holds "c" (serial 3).
    EXPECT_EQ(m_table.DeleteRowByRowNumber(2), 0);
    EXPECT_EQ(m_table.GetRowCount(), 4);
    EXPECT_EQ(m_table.GetCurrentRow(), 2);
    EXPECT_EQ(NameAt(1) + NameAt(2) + NameAt(3) + NameAt(4), "acde");
    EXPECT_EQ(m_table.GetColumnRowNumber(2), 3);
    // The new row gets serial 6, not the freed 2: serials keep rising after deletes.
    EXPECT_EQ(AddRow("f", 6), 6);
    EXPECT_EQ(NameAt(5), "f");
    EXPECT_EQ(m_table.GetColumnRowNumber(5), 6);

    // Deleting the last row leaves the new last row current.
    EXPECT_EQ(m_table.DeleteRowByRowNumber(5), 0);
    EXPECT_EQ(m_table.GetCurrentRow(), 4);
    // DeleteRow removes the current row, position 4 ("e"), left current by the delete above.
    EXPECT_EQ(m_table.DeleteRow(), 0);
    EXPECT_EQ(m_table.GetRowCount(), 3);
    EXPECT_EQ(NameAt(3), "d");
    // Only 3 rows remain, so row 4 is out of range, giving -2.
    EXPECT_EQ(m_table.DeleteRowByRowNumber(4), -2);
    EXPECT_EQ(AddRow("g", 7), 7);
    EXPECT_EQ(NameAt(4), "g");
}

TEST_F(TableTest, DeleteThroughAnIndexDeletesTheRowAtThatPosition)
{
    AddRow("b", 1);
    AddRow("a", 2);
    AddRow("c", 3);
    ASSERT_EQ(m_table.DefineIndex("name", 1, "name", "A"), 0);
    ASSERT_EQ(m_table.SelectIndex("name"), 0);
    EXPECT_EQ(m_table.DeleteRowByKey("b"), 0);
    EXPECT_EQ(m_table.DeleteRowByKey("b"), -4);
    EXPECT_EQ(ValueOf("a"), 2);
    EXPECT_EQ(ValueOf("c"), 3);
    EXPECT_EQ(NameAt(1) + NameAt(2), "ac");
    m_table.SelectIndex(nullptr);
    EXPECT_EQ(NameAt(1) + NameAt(2), "ac");  // the row map: row 1 was "b"
}

// A deleted row's atom waits for the next row; a column added meanwhile covers it.
TEST_F(TableTest, ANewRowTakesADeletedRowsAtom)
{
    for (long i = 1; i <= 5; ++i)
        AddRow("r", i);
    m_table.DeleteRowByRowNumber(2);
    // The new column gets number 3 and is filled to 5 atoms, one of them the deleted row's,
    // although only 4 rows are live.
    ASSERT_EQ(m_table.AppendColumn("Extra", eQXTypeHeapString, 0), 3);
    EXPECT_EQ(m_table.GetColumn("extra")->GetAtomsInColumn(), 5);
    // The new row's serial is 6, but it reuses the freed atom, so no column grows past 5 atoms.
    EXPECT_EQ(AddRow("new", 6), 6);
    EXPECT_EQ(m_table.SetValue("extra", "six"), 0);
    EXPECT_EQ(m_table.GetColumn("extra")->GetAtomsInColumn(), 5);
    EXPECT_EQ(m_table.GetColumn("name")->GetAtomsInColumn(), 5);
    char szText[16];
    // The new row sits at position 5, after the 4 rows that survived.
    EXPECT_STREQ(m_table.GetFormattedValueByRowNumber("extra", szText, sizeof szText, 5), "six");
    EXPECT_STREQ(m_table.GetFormattedValueByRowNumber("name", szText, sizeof szText, 5), "new");
    // The atom came back with default values, not the deleted row's.
    EXPECT_STREQ(m_table.GetFormattedValueByRowNumber("value", szText, sizeof szText, 1), "1");

    // Refilling rewrites the atoms in place: the count stays 5 and the new row reads "all". A
    // missing column gives false.
    EXPECT_TRUE(m_table.InitializeColumn("extra", "all"));
    EXPECT_EQ(m_table.GetColumn("extra")->GetAtomsInColumn(), 5);
    EXPECT_STREQ(m_table.GetFormattedValueByRowNumber("extra", szText, sizeof szText, 5), "all");
    EXPECT_FALSE(m_table.InitializeColumn("missing", "all"));
}

TEST_F(TableTest, InsertRowTakesTheNextSerialAtItsPlace)
{
    AddRow("a", 1);
    AddRow("c", 3);
    // The inserted row takes position 2 and becomes current. Its serial is 3, the next one after 1
    // and 2.
    EXPECT_EQ(m_table.InsertRow(2), 0);
    EXPECT_EQ(m_table.GetCurrentRow(), 2);
    EXPECT_EQ(m_table.SetValue("name", "b"), 0);
    EXPECT_EQ(NameAt(1) + NameAt(2) + NameAt(3), "abc");
    EXPECT_EQ(m_table.GetColumnRowNumber(2), 3);
    // Insert accepts only positions 1 to the row count; 0 and 4 (with 3 rows) give -2, so it
    // cannot stand in for an append.
    EXPECT_EQ(m_table.InsertRow(0), -2);
    EXPECT_EQ(m_table.InsertRow(4), -2);
    // Serials go on from the inserted row's 3.
    EXPECT_EQ(AddRow("d", 4), 4);
}

TEST(TablePendingRows, TheFirstColumnReceivesThePendingRows)
{
    // Three pending rows: the first column is filled to 3, and the later column is padded to
    // match.
    CQXTable table(3);
    ASSERT_EQ(table.AppendColumn("a", eQXTypeNumber, 0), 1);
    EXPECT_EQ(table.GetRowCount(), 3);
    ASSERT_EQ(table.AppendColumn("b", eQXTypeNumber, 0), 2);
    EXPECT_EQ(table.GetColumn("b")->GetAtomsInColumn(), 3);
    EXPECT_EQ(table.GetColumnRowNumber(3), 3);
    // The pending rows used serials 1 to 3, so the first appended row gets 4.
    EXPECT_EQ(table.AppendRow(), 4);
}

TEST(TableColumns, AdoptedColumnsAlignWithTheSerials)
{
    CQXTable table(0);
    auto* pFirst = new CQXColumn("first", eQXTypeLong, 0);
    for (const char* pszValue : {"10", "20", "30"})
        pFirst->AppendValue(pszValue);
    // Adopting a filled column into an empty table sets the row count to its 3 atoms. The heap
    // columns are not deleted here, because the table now keeps them.
    ASSERT_EQ(table.AppendColumn(pFirst), 1);
    EXPECT_EQ(table.GetRowCount(), 3);
    EXPECT_EQ(table.AppendRow(), 4);

    auto* pShort = new CQXColumn("short", eQXTypeLong, 0);
    pShort->AppendValue("1");
    ASSERT_EQ(table.AppendColumn(pShort), 2);
    // A column shorter than the row count is padded up to 4 atoms.
    EXPECT_EQ(pShort->GetAtomsInColumn(), 4);  // padded with default values

    CQXColumn tooLong("long", eQXTypeLong, 0);
    for (int i = 0; i < 5; ++i)
        tooLong.AppendValue();
    // A column longer than the row count is refused with -3, as is a null column; neither refusal
    // changes the column count.
    EXPECT_EQ(table.AppendColumn(&tooLong), -3);
    EXPECT_EQ(table.AppendColumn(static_cast<CQXColumn*>(nullptr)), -3);
    EXPECT_EQ(table.GetColumnCount(), 2);
}

TEST_F(TableTest, ColumnNamesAreFoundInAnyCaseIndexNamesExactly)
{
    AddRow("a", 1);
    // Column names match in any case, but only whole names: "nam", the empty name and null all
    // give -3.
    EXPECT_EQ(m_table.GetColumnNumber("NAME"), 1);
    EXPECT_EQ(m_table.GetColumnNumber("value"), 2);
    EXPECT_EQ(m_table.GetColumnNumber("nam"), -3);
    EXPECT_EQ(m_table.GetColumnNumber(""), -3);
    EXPECT_EQ(m_table.GetColumnNumber(nullptr), -3);
    // The column appended as "Value" is reported as "value".
    EXPECT_STREQ(m_table.GetColumnName(2), "value");
    EXPECT_EQ(m_table.GetColumnName(3), nullptr);

    // GetColumn also knows table.column and the current index's column.
    EXPECT_EQ(m_table.GetColumn("Table.Value"), m_table.GetColumn(2L));
    // The dotted form is understood only by GetColumn; GetColumnNumber refuses it.
    EXPECT_EQ(m_table.GetColumnNumber("table.value"), -3);
    ASSERT_EQ(m_table.DefineIndex("name", 1, "name", "A"), 0);
    // Index names must match exactly, so "Name" is unknown while "name" selects.
    EXPECT_EQ(m_table.SelectIndex("Name"), -3);
    ASSERT_EQ(m_table.SelectIndex("name"), 0);
    // "**INDEX" gives the selected index's own column, named after the index, not the key column
    // it sorts.
    CQXColumn* pIndexColumn = m_table.GetColumn("**INDEX");
    ASSERT_NE(pIndexColumn, nullptr);
    EXPECT_STREQ(pIndexColumn->GetObjectName(), "name");
    EXPECT_NE(pIndexColumn, m_table.GetColumn("name"));
}

TEST(TableColumns, CursorStaysRightThroughWalksAndExtraction)
{
    CQXTable table(0);
    const char* apszNames[] = {"c1", "c2", "c3", "c4", "c5", "c6"};
    for (const char* pszName : apszNames)
        table.AppendColumn(pszName, eQXTypeNumber, 0);
    // Names are read out of order, forward and back, so any cursor the table keeps must move both
    // ways to the right column.
    for (long n : {3L, 5L, 2L, 4L, 1L, 6L, 3L})
        EXPECT_STREQ(table.GetColumnName(n), apszNames[n - 1]);

    // ExtractColumn removes the column and hands it to the caller, who deletes it.
    CQXColumn* pExtracted = table.ExtractColumn(3L);
    ASSERT_NE(pExtracted, nullptr);
    EXPECT_STREQ(pExtracted->GetObjectName(), "c3");
    delete pExtracted;
    const char* apszLeft[] = {"c1", "c2", "c4", "c5", "c6"};
    // After the extraction, later columns move down one number with no gap.
    for (long n : {2L, 3L, 4L, 2L, 5L, 1L, 3L})
        EXPECT_STREQ(table.GetColumnName(n), apszLeft[n - 1]);
    EXPECT_EQ(table.DeleteColumn("c1"), 0);
    // A deleted name is gone, so a second delete gives -3, as does a column number past the end.
    EXPECT_EQ(table.DeleteColumn("c1"), -3);
    EXPECT_EQ(table.DeleteColumn(9L), -3);
    EXPECT_STREQ(table.GetColumnName(1), "c2");
    EXPECT_EQ(table.GetColumnCount(), 4);
    // VerifyColumn matches names in any case. Four columns remain, so number 5 does not exist.
    EXPECT_TRUE(table.VerifyColumn("C6"));
    EXPECT_FALSE(table.VerifyColumn(5L));
}

TEST_F(TableTest, ExtractingAKeyColumnDropsItsIndexes)
{
    AddRow("a", 1);
    ASSERT_EQ(m_table.DefineIndex("name", 1, "name", "A"), 0);
    ASSERT_EQ(m_table.DefineIndex("value", 1, "value", "A"), 0);
    ASSERT_EQ(m_table.SelectIndex("name"), 0);
    // Three indexes: the row map and the two named ones.
    EXPECT_EQ(m_table.GetIndexCount(), 3);
    // Extracting a key column also drops every index keyed on it, here the selected "name" index.
    delete m_table.ExtractColumn("name");
    EXPECT_EQ(m_table.GetIndexCount(), 2);
    EXPECT_EQ(m_table.SelectIndex("name"), -3);
    EXPECT_EQ(m_table.SelectIndex("value"), 0);
    long lKey = 1;
    // The surviving "value" index still works: key 1 is at position 1.
    EXPECT_EQ(m_table.SetCurrentRowByKey(&lKey), 1);
}

TEST_F(TableTest, DefineIndexRefusesBadDefinitions)
{
    // A 63-character index name is accepted; 64 characters leave no room and are refused.
    const std::string str63(63, 'i');
    const std::string str64(64, 'i');
    struct Case { const char* pszName; const char* pszColumn; long lKeyCount; long lExpected; };
    const Case kCases[] = {
        {str63.c_str(), "name", 1, 0},
        {str64.c_str(), "name", 1, -3},  // no room for the name
        {"", "name", 1, -3},
        {nullptr, "name", 1, -3},
        {"*ROW_MAP", "name", 1, -3},
        {"bad", "missing", 1, -3},
        {"bad", "**INDEX", 1, -3},
        {"bad", nullptr, 1, -3},
        {"bad", "name", 0, -3},
        {"bad", "name", 2, -3},          // two keys, one pair given
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszName ? c.pszName : "(null)");
        EXPECT_EQ(m_table.DefineIndex(c.pszName, c.lKeyCount, c.pszColumn, "A"), c.lExpected);
    }
    // Only the 63-character definition succeeded, so the count is the row map plus that one index.
    EXPECT_EQ(m_table.GetIndexCount(), 2);
    EXPECT_EQ(m_table.SelectIndex("bad"), -3);
}

TEST_F(TableTest, ThirtyOneNamedIndexesFitAndRedefiningReplaces)
{
    for (int i = 1; i <= 31; ++i) {
        char szName[8];
        std::snprintf(szName, sizeof szName, "i%d", i);
        ASSERT_EQ(m_table.DefineIndex(szName, 1, "name", "A"), 0) << i;
    }
    // 31 named indexes plus the row map make 32, and a 32nd named index is refused with -1.
    EXPECT_EQ(m_table.GetIndexCount(), 32);
    EXPECT_EQ(m_table.DefineIndex("i32", 1, "name", "A"), -1);

    AddRow("a", 2);
    AddRow("b", 1);
    ASSERT_EQ(m_table.SelectIndex("i7"), 0);
    // Redefining the selected index over "value" keeps it selected. Values 2 ("a") and 1 ("b") now
    // put "b" first.
    EXPECT_EQ(m_table.DefineIndex("i7", 1, "value", "A"), 0);
    EXPECT_EQ(m_table.GetIndexCount(), 32);
    EXPECT_EQ(NameAt(1), "b");  // still current, now over "value"
    // A failed redefinition leaves the old index in place.
    EXPECT_EQ(m_table.DefineIndex("i7", 1, "missing", "A"), -3);
    long lKey = 2;
    // Without a buffer the formatted lookup returns null, even for a key that exists.
    EXPECT_EQ(m_table.GetFormattedValueByKey("name", nullptr, 0, &lKey), nullptr);
    char szText[8];
    // Key 2 finds "a" through "i7", which is still keyed on "value" after the failed redefinition.
    EXPECT_STREQ(m_table.GetFormattedValueByKey("name", szText, sizeof szText, &lKey), "a");

    // Deleting the selected index makes the row map current, so position 1 is again the first row
    // added, "a".
    m_table.DeleteIndex("i7");
    EXPECT_EQ(m_table.GetIndexCount(), 31);
    EXPECT_EQ(m_table.SelectIndex("i7"), -3);
    EXPECT_EQ(NameAt(1), "a");  // the row map became current
    // The row map, an unknown name and null are all ignored, so the count stays 31.
    m_table.DeleteIndex("*ROW_MAP");
    m_table.DeleteIndex("unknown");
    m_table.DeleteIndex(nullptr);
    EXPECT_EQ(m_table.GetIndexCount(), 31);
    EXPECT_EQ(m_table.DefineIndex("i32", 1, "name", "A"), 0);  // the freed slot is taken again
}

TEST_F(TableTest, TwoKeysWithTheirOwnDirections)
{
    AddRow("a", 1);
    AddRow("b", 2);
    AddRow("a", 3);
    AddRow("b", 1);
    ASSERT_EQ(m_table.DefineIndex("both", 2, "name", "A", "value", "D"), 0);
    ASSERT_EQ(m_table.SelectIndex("both"), 0);
    std::string strOrder;
    for (long lPosition = 1; lPosition <= 4; ++lPosition) {
        strOrder += NameAt(lPosition);
        strOrder += std::to_string(*static_cast<const long*>(m_table.GetValue("value")));
    }
    // Names ascend and, within a name, values descend: a3, a1, b2, b1.
    EXPECT_EQ(strOrder, "a3a1b2b1");
    long lOne = 1;
    long lThree = 3;
    // Both keys must match: ("b", 1) is at position 4 and ("a", 3) at position 1.
    EXPECT_EQ(m_table.SetCurrentRowByKey("b", &lOne), 4);
    EXPECT_EQ(m_table.SetCurrentRowByKey("a", &lThree), 1);
    EXPECT_EQ(m_table.SetCurrentRowByKey("c", &lOne), -4);
    const void* apKeys[] = {"a"};
    // One key for a two-key index is refused with -3.
    EXPECT_EQ(m_table.GetRowNumberByKey(apKeys, 1), -3);  // one key for a two-key index
}

TEST_F(TableTest, ErrorResultsLeaveTheTableUsable)
{
    AddRow("a", 1);
    AddRow("b", 2);
    m_table.SetCurrentRowByNumber(2);
    long lValue = 5;
    // An out-of-range row gives -2 and leaves row 2 current.
    EXPECT_EQ(m_table.SetValueByRowNumber("value", &lValue, 3), -2);
    EXPECT_EQ(m_table.GetCurrentRow(), 2);  // a bad row leaves the current row
    // Row 1 is valid, so it becomes current before the missing column is found and -3 is returned.
    // The order of these steps shows in the current row.
    EXPECT_EQ(m_table.SetValueByRowNumber("missing", &lValue, 1), -3);
    EXPECT_EQ(m_table.GetCurrentRow(), 1);  // a good row became current first
    EXPECT_EQ(m_table.SetValueByRowNumber(7L, "x", 1), -3);
    EXPECT_EQ(m_table.GetValueByRowNumber("value", 9), nullptr);
    EXPECT_EQ(m_table.GetValueByRowNumber("missing", 1), nullptr);
    char szText[8] = "keep";
    // The buffer holds "keep": a bad row returns null.
    EXPECT_EQ(m_table.GetFormattedValueByRowNumber("name", szText, sizeof szText, 9), nullptr);
    // A missing column returns the buffer with its old text.
    EXPECT_STREQ(m_table.GetFormattedValueByRowNumber("missing", szText, sizeof szText, 1), "keep");
    EXPECT_EQ(m_table.GetColumnRowNumber(3), -2);

    // Key lookups need an index with keys.
    EXPECT_EQ(m_table.SetCurrentRowByKey("a"), -3);
    EXPECT_EQ(m_table.GetValueByKey("value", "a"), nullptr);
    ASSERT_EQ(m_table.DefineIndex("name", 1, "name", "A"), 0);
    ASSERT_EQ(m_table.SelectIndex("name"), 0);
    // An absent key gives -4 and clears the current row to 0.
    EXPECT_EQ(m_table.SetValueByKey("value", &lValue, "zz"), -4);
    EXPECT_EQ(m_table.GetCurrentRow(), 0);
    EXPECT_EQ(m_table.SetValueByKey("missing", &lValue, "a"), -3);
    EXPECT_EQ(m_table.GetValueByKey("missing", "a"), nullptr);
    EXPECT_STREQ(m_table.GetFormattedValueByKey("name", szText, sizeof szText, "zz"), "keep");

    EXPECT_EQ(m_table.SetValueByKey("value", &lValue, "b"), 0);
    EXPECT_EQ(ValueOf("b"), 5);
    // Here the column is given by number and the value as text; "7" is stored in the long column.
    EXPECT_EQ(m_table.SetValueByKey(2L, "7", "b"), 0);
    EXPECT_EQ(ValueOf("b"), 7);
}

TEST(TableSearch, AnEmptyTableHasNoRowForAnyKey)
{
    CQXTable table(0);
    table.AppendColumn("k", eQXTypeString, 8);
    ASSERT_EQ(table.DefineIndex("k", 1, "k", "A"), 0);
    ASSERT_EQ(table.SelectIndex("k"), 0);
    EXPECT_EQ(table.SetCurrentRowByKey("a"), -4);
    EXPECT_EQ(table.GetCurrentRow(), 0);
    EXPECT_EQ(table.GetEqualRowCount("a"), 0);
    EXPECT_EQ(table.DeleteRowByKey("a"), -4);
    // Nothing is current in an empty table, so DeleteRow gives -2.
    EXPECT_EQ(table.DeleteRow(), -2);
}

TEST(TableSearch, HeapTextKeysWithoutTextComeFirst)
{
    CQXTable table(0);
    table.AppendColumn("h", eQXTypeHeapString, 0);
    table.AppendRow();
    table.SetValue("h", "b");
    // This row's heap text is never set, so it sorts before both texts: serial 2 is at position 1.
    table.AppendRow();  // no text
    table.AppendRow();
    table.SetValue("h", "a");
    ASSERT_EQ(table.DefineIndex("h", 1, "h", "A"), 0);
    ASSERT_EQ(table.SelectIndex("h"), 0);
    EXPECT_EQ(table.GetColumnRowNumber(1), 2);
    // The rows with text follow it: "a" is at position 2 and "b" at position 3.
    EXPECT_EQ(table.SetCurrentRowByKey("a"), 2);
    EXPECT_EQ(table.SetCurrentRowByKey("b"), 3);
}

TEST_F(TableTest, NavigationOverPositions)
{
    // An empty table has no first row (0) and no next equal row (-4).
    EXPECT_EQ(m_table.GetFirstRow(), 0);
    EXPECT_EQ(m_table.GetNextEqualRow(), -4);
    AddRow("a", 1);
    AddRow("b", 2);
    AddRow("c", 3);
    EXPECT_EQ(m_table.GetFirstRow(), 1);
    // Stepping before the first row gives 0 but leaves row 1 current; stepping past the last gives
    // 0 and leaves row 3 current.
    EXPECT_EQ(m_table.GetPreviousRow(), 0);
    EXPECT_EQ(m_table.GetCurrentRow(), 1);
    EXPECT_EQ(m_table.GetNextRow(), 2);
    EXPECT_EQ(m_table.GetLastRow(), 3);
    EXPECT_EQ(m_table.GetNextRow(), 0);
    EXPECT_EQ(m_table.GetCurrentRow(), 3);
    EXPECT_EQ(m_table.GetPreviousRow(), 2);
    // Position 4 does not exist with 3 rows, so the current row is cleared to 0.
    m_table.SetCurrentRowByNumber(4);
    EXPECT_EQ(m_table.GetCurrentRow(), 0);
    // ResetCurrentRow makes position 1 current and returns it.
    EXPECT_EQ(m_table.ResetCurrentRow(), 1);
    EXPECT_EQ(m_table.GetNextEqualRow(), 2);  // the row map has no keys to differ
}

TEST_F(TableTest, DumpListsRowsBySerial)
{
    AddRow("b", 1);
    AddRow("a", 2);
    ASSERT_EQ(m_table.DefineIndex("name", 1, "name", "A"), 0);
    ASSERT_EQ(m_table.SelectIndex("name"), 0);
    // Sorts the selected index before the dump.
    m_table.UpdateIndex();
    const std::string strSuffix = "kovra_dump_test";
    // DumpTable writes a file in the working directory. Its name starts with "table_", the table's
    // serial and an underscore, and contains the suffix; the loop finds it by both, reads it and
    // removes it.
    ASSERT_TRUE(m_table.DumpTable(strSuffix.c_str()));

    const std::string strPrefix = "table_" + std::to_string(m_table.GetSerialNumber()) + "_";
    std::string strContents;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        std::string strFile = entry.path().filename().string();
        if (strFile.rfind(strPrefix, 0) == 0 && strFile.find(strSuffix) != std::string::npos) {
            std::ifstream file(entry.path());
            std::stringstream contents;
            contents << file.rdbuf();
            strContents = contents.str();
            file.close();
            std::filesystem::remove(entry.path());
        }
    }
    // The dump text is pinned exactly. Its "Binary chops" line shows 3 for two rows, the same
    // number GetSearchBound gives for two rows.
    EXPECT_EQ(strContents,
              "Total rows: 2\nBinary chops: 3\n"
              "name\tname\tvalue\t\n"
              "2\tb\t1\t\n"
              "1\ta\t2\t\n");
    EXPECT_FALSE(m_table.DumpTable(std::string(5000, 's').c_str()));  // no such path
}

}  // namespace
