// Tables under long runs of appends, inserts, key changes and deletes: every index
// order and every key lookup equal to those of a sorted reference, and the columns
// holding no more atoms than the rows need.

#include "QXTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// The rows in row-map order, each with its key and serial.
struct SReferenceRow {
    long lKey;
    long lSerial;
};

// A table with a 64-bit column "key" and an index over it in each direction,
// followed by the reference that tells what it must hold.
class TableChurnTest : public ::testing::Test {
protected:
    TableChurnTest()
        : m_table(0)
    {
        m_table.AppendColumn("key", eQXTypeLong, 0);
        m_table.DefineIndex("up", 1, "key", "A");
        m_table.DefineIndex("down", 1, "key", "D");
    }

    void Append(long lKey)
    {
        long lSerial = m_table.AppendRow();
        ASSERT_GT(lSerial, 0);
        ASSERT_EQ(m_table.SetValue("key", &lKey), 0);
        m_rows.push_back({lKey, lSerial});
    }
    void Insert(long lRowNumber, long lKey)
    {
        ASSERT_EQ(m_table.InsertRow(lRowNumber), 0);
        ASSERT_EQ(m_table.SetValue("key", &lKey), 0);
        m_rows.insert(m_rows.begin() + (lRowNumber - 1), {lKey, m_table.GetColumnRowNumber(0)});
    }
    void DeleteRowNumber(long lRowNumber)
    {
        m_table.SelectIndex(nullptr);
        ASSERT_EQ(m_table.DeleteRowByRowNumber(lRowNumber), 0);
        m_rows.erase(m_rows.begin() + (lRowNumber - 1));
    }
    // Deletes the first row of 'lKey' in the order of 'pszIndex'.
    void DeleteFirstOfKey(const char* pszIndex, long lKey)
    {
        m_table.SelectIndex(pszIndex);
        std::vector<SReferenceRow> sorted = Sorted(pszIndex);
        auto it = std::find_if(sorted.begin(), sorted.end(), [&](const SReferenceRow& r) { return r.lKey == lKey; });
        if (it == sorted.end()) {
            ASSERT_EQ(m_table.DeleteRowByKey(&lKey), -4);
            return;
        }
        ASSERT_EQ(m_table.DeleteRowByKey(&lKey), 0);
        m_rows.erase(std::find_if(m_rows.begin(), m_rows.end(),
                                  [&](const SReferenceRow& r) { return r.lSerial == it->lSerial; }));
    }
    // Sets the key of the row at 'lPosition' of 'pszIndex'.
    void SetKeyAt(const char* pszIndex, long lPosition, long lKey)
    {
        long lSerial = Sorted(pszIndex)[lPosition - 1].lSerial;
        m_table.SelectIndex(pszIndex);
        ASSERT_EQ(m_table.SetValueByRowNumber("key", &lKey, lPosition), 0);
        std::find_if(m_rows.begin(), m_rows.end(), [&](const SReferenceRow& r) { return r.lSerial == lSerial; })
            ->lKey = lKey;
    }

    // The reference order of an index: by key in its direction, equal keys in row order.
    std::vector<SReferenceRow> Sorted(const char* pszIndex) const
    {
        bool bDown = std::string(pszIndex) == "down";
        std::vector<SReferenceRow> sorted = m_rows;
        std::stable_sort(sorted.begin(), sorted.end(), [bDown](const SReferenceRow& a, const SReferenceRow& b) {
            return bDown ? a.lKey > b.lKey : a.lKey < b.lKey;
        });
        return sorted;
    }

    // Every position of both indexes and of the row map, and the lookup of every key
    // from below the smallest to above the largest, with the count of its equals.
    void ExpectSameAsReference(long lKeyRange)
    {
        ASSERT_EQ(m_table.GetRowCount(), static_cast<long>(m_rows.size()));
        m_table.SelectIndex(nullptr);
        for (std::size_t i = 0; i < m_rows.size(); ++i)
            ASSERT_EQ(m_table.GetColumnRowNumber(static_cast<long>(i + 1)), m_rows[i].lSerial) << "row " << i + 1;
        for (const char* pszIndex : {"up", "down"}) {
            SCOPED_TRACE(pszIndex);
            std::vector<SReferenceRow> sorted = Sorted(pszIndex);
            ASSERT_EQ(m_table.SelectIndex(pszIndex), 0);
            for (std::size_t i = 0; i < sorted.size(); ++i) {
                ASSERT_EQ(m_table.GetColumnRowNumber(static_cast<long>(i + 1)), sorted[i].lSerial) << "position " << i + 1;
                ASSERT_EQ(*static_cast<const long*>(m_table.GetValueByRowNumber("key", static_cast<long>(i + 1))),
                          sorted[i].lKey);
            }
            for (long lKey = -1; lKey <= lKeyRange; ++lKey) {
                auto first = std::find_if(sorted.begin(), sorted.end(), [&](const SReferenceRow& r) { return r.lKey == lKey; });
                long lExpected = first == sorted.end() ? -4 : static_cast<long>(first - sorted.begin()) + 1;
                ASSERT_EQ(m_table.SetCurrentRowByKey(&lKey), lExpected) << "key " << lKey;
                ASSERT_EQ(m_table.GetEqualRowCount(&lKey), std::count_if(sorted.begin(), sorted.end(), [&](const SReferenceRow& r) {
                              return r.lKey == lKey;
                          })) << "key " << lKey;
            }
        }
    }

    CQXTable m_table;
    std::vector<SReferenceRow> m_rows;
};

// Few keys for many rows, so that long runs of equal keys must keep row order.
TEST_F(TableChurnTest, OrderAndSearchResultsMatchASortedReference)
{
    constexpr long kKeyRange = 40;
    std::mt19937 random(17);
    auto pick = [&random](long lBelow) { return static_cast<long>(random() % static_cast<unsigned long>(lBelow)); };
    for (int i = 0; i < 200; ++i)
        Append(pick(kKeyRange));
    ExpectSameAsReference(kKeyRange);  // the first use sorts both indexes
    for (int lRound = 0; lRound < 20; ++lRound) {
        for (int i = 0; i < 300; ++i) {
            long lRows = static_cast<long>(m_rows.size());
            switch (pick(6)) {
            case 0:
            case 1:
                Append(pick(kKeyRange));
                break;
            case 2:
                if (lRows > 0)
                    Insert(1 + pick(lRows), pick(kKeyRange));
                break;
            case 3:
                if (lRows > 0)
                    DeleteRowNumber(1 + pick(lRows));
                break;
            case 4:
                DeleteFirstOfKey(pick(2) ? "up" : "down", pick(kKeyRange));
                break;
            default:
                if (lRows > 0)
                    SetKeyAt(pick(2) ? "up" : "down", 1 + pick(lRows), pick(kKeyRange));
                break;
            }
            ASSERT_FALSE(HasFatalFailure());
        }
        SCOPED_TRACE(lRound);
        ExpectSameAsReference(kKeyRange);
    }
}

// Deleted rows' atoms are taken again, lowest first, and the atoms that fall free at
// the end go back with their chunks; serials go on regardless.
TEST_F(TableChurnTest, ColumnsHoldTheAtomsTheRowsNeed)
{
    CQXColumn* pKey = m_table.GetColumn("key");
    for (long i = 0; i < 3000; ++i)
        Append(i);
    EXPECT_EQ(pKey->GetAtomsInColumn(), 3000);
    EXPECT_EQ(pKey->GetChunksInColumn(), 3);  // 1024 atoms of 8 bytes a chunk
    m_table.SelectIndex("up");
    for (long i = 0; i < 1000; ++i)
        ASSERT_EQ(m_table.DeleteRowByKey(&i), 0);
    for (long i = 0; i < 100000; ++i) {
        Append(i % 7);
        m_table.SelectIndex(nullptr);
        ASSERT_EQ(m_table.DeleteRowByRowNumber(m_table.GetRowCount()), 0);
        m_rows.pop_back();
    }
    EXPECT_EQ(pKey->GetAtomsInColumn(), 3000);
    EXPECT_EQ(m_table.AppendRow(), 103001);

    m_table.SelectIndex(nullptr);
    while (m_table.GetRowCount() > 0)
        ASSERT_EQ(m_table.DeleteRow(), 0);
    m_rows.clear();
    EXPECT_EQ(pKey->GetAtomsInColumn(), 0);
    EXPECT_EQ(pKey->GetChunksInColumn(), 1);
    Append(5);
    Append(3);
    EXPECT_EQ(pKey->GetAtomsInColumn(), 2);
    ExpectSameAsReference(6);
}

}  // namespace
