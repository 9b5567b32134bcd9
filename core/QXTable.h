// CQXTable: an in-memory table of named, typed columns with a row map and up to 31
// named indexes over key columns, each kept in order as rows come, change and go.
// SQXTableIndex: one index of a table.
//
// Three numberings meet here. A row's serial is given when it is made (1, 2, ...,
// never reused). Its row number is its place in the row map (deleting a row moves
// the later ones down). Its position is its place in the current index; with the row
// map selected position and row number agree. The current row is a position (0:
// none), and every access by row means a position in the current index. A row's
// values lie at one atom number in every column, its serial as long as no row was
// deleted; a deleted row's atom is taken by a later row, and atoms freed at the end
// are given back, so the columns hold what the live rows need.
//
// Every index is sorted once, at its first use, and then follows each row appended,
// inserted, deleted or set through the table at once, in O(log n): rows in key order
// with each key's direction, rows with equal keys in row-number order. A key column
// changed behind the table's back (through the column itself) leaves its indexes
// stale, and the next use sorts them again.
//
// Results: 0 success, -1 storage could not be allocated, -2 no such row, -3 no such
// column or index, -4 no row with that key. Lookups change the current index and the
// current row; each operation is complete in itself, so a guard may wrap any one call.
// A value pointer from a getter stays valid until its row is deleted or its column
// refilled or, for a heap-string row, until that row's text is replaced; live rows
// never move in storage.
#pragma once

#include "QXColumn.h"
#include "QXDataType.h"
#include "QXObject.h"
#include "QXRankTree.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

// One index: its key columns with their directions and its rows in order (for the
// row map the row order itself).
struct SQXTableIndex {
    static constexpr std::size_t kNameCapacity = 64;  // at most 63 characters
    static constexpr char kAscending = 'A';
    static constexpr char kDescending = 'D';

    SQXTableIndex();
    SQXTableIndex(const SQXTableIndex&) = delete;
    SQXTableIndex& operator=(const SQXTableIndex&) = delete;
    ~SQXTableIndex();

    char szName[kNameCapacity];
    long lKeyCount;
    CQXColumn** ppKeyColumns;  // not owned
    char* pcDirections;        // kDescending, or anything else for ascending
    // The index as a column, made when asked for ("**INDEX", dumps): for the row map
    // row number to serial, for any other index position to row number. Owned.
    CQXColumn* pRowMapColumn;
    CQXRankTree tOrder;  // the atoms of the rows, in index order
    bool bBuilt;         // sorted once; from then on kept in order
    long* plKeySnapshot;  // each key column's change count when the order was last right
};

template <typename T>
concept QXKeyPointer = std::is_pointer_v<T>;

class CQXTable : public CQXObject {
public:
    static constexpr long kIndexSlots = 32;  // slot 0 holds the row map
    static constexpr const char* kRowMapName = "*ROW_MAP";
    // The column name that stands for the current index's row-map column.
    static constexpr const char* kIndexColumnName = "**index";

    // 'lPendingRows' default rows are given to the first column appended.
    explicit CQXTable(long lPendingRows);
    ~CQXTable() override;

    // Makes the row map in slot 0 and selects it; 0.
    long DefineRowMap();

    // Columns, numbered from 1 in list order. Names are stored and looked up in lower
    // case. A new column is filled with default values for every atom of the rows.
    // Appending returns the new column count, or -3.
    long AppendColumn(const char* pszName, EQXDataType eType, long lLength);
    long AppendColumn(CQXColumn* pColumn);
    CQXColumn* GetColumn(long lColumn);
    // Also finds "**INDEX" (the current index as a column, filled by this call) and
    // "table.column".
    CQXColumn* GetColumn(const char* pszName);
    // The whole name only; -3 when no column has it.
    long GetColumnNumber(const char* pszName);
    const char* GetColumnName(long lColumn);
    bool VerifyColumn(long lColumn);
    bool VerifyColumn(const char* pszName);
    // Unlinks the column and hands it to the caller; the indexes keyed on it are
    // deleted with their keys gone.
    CQXColumn* ExtractColumn(long lColumn);
    CQXColumn* ExtractColumn(const char* pszName);
    long DeleteColumn(long lColumn);
    long DeleteColumn(const char* pszName);
    // Refills a column with copies of a value for every row; false when there is no
    // such column.
    bool InitializeColumn(long lColumn, const char* pszText);
    bool InitializeColumn(long lColumn, const void* pValue);
    bool InitializeColumn(const char* pszName, const char* pszText);
    bool InitializeColumn(const char* pszName, const void* pValue);
    long GetTableSize() const;
    long GetColumnCount() const { return m_lColumnCount; }

    // Rows. AppendRow returns the new row's serial (-1 when storage fails); the
    // others return 0 or an error. Appending and inserting select the row map.
    long AppendRow();
    long InsertRow(long lRow);
    // 'lPosition' 0 means the current row. The row's atom is freed for a later row.
    long DeleteRowByRowNumber(long lPosition);
    long DeleteRow();
    // The serial of the row at 'lPosition' (0: the current row); -2 for a bad position.
    long GetColumnRowNumber(long lPosition);
    long GetRowCount() const { return m_lRowCount; }

    // Values by position: 0 means the current row; any other valid position becomes
    // the current row, also when the column proves unknown.
    void* GetValueByRowNumber(long lColumn, long lPosition);
    void* GetValueByRowNumber(const char* pszColumn, long lPosition);
    void* GetValue(long lColumn);
    void* GetValue(const char* pszColumn);
    // Null for a bad row; the buffer unchanged for an unknown column.
    char* GetFormattedValueByRowNumber(long lColumn, char* pszText, std::size_t cbCapacity, long lPosition);
    char* GetFormattedValueByRowNumber(const char* pszColumn, char* pszText, std::size_t cbCapacity, long lPosition);
    char* GetFormattedValue(long lColumn, char* pszText, std::size_t cbCapacity);
    char* GetFormattedValue(const char* pszColumn, char* pszText, std::size_t cbCapacity);
    long SetValueByRowNumber(long lColumn, const char* pszText, long lPosition);
    long SetValueByRowNumber(long lColumn, const void* pValue, long lPosition);
    long SetValueByRowNumber(const char* pszColumn, const char* pszText, long lPosition);
    long SetValueByRowNumber(const char* pszColumn, const void* pValue, long lPosition);
    long SetValue(long lColumn, const char* pszText);
    long SetValue(long lColumn, const void* pValue);
    long SetValue(const char* pszColumn, const char* pszText);
    long SetValue(const char* pszColumn, const void* pValue);

    // Navigation over positions of the current index.
    long GetCurrentRow() const { return m_lCurrentRow; }
    void SetCurrentRowByNumber(long lPosition);
    long ResetCurrentRow();
    long GetFirstRow();
    long GetLastRow();
    long GetNextRow();
    long GetPreviousRow();
    // Moves to the next position when its keys equal the current row's; -4 (and no
    // current row when the keys differ) otherwise.
    long GetNextEqualRow();

    // Indexes. DefineIndex takes one column name and one direction text ("A" or "D")
    // per key: DefineIndex("token", 1, "token", "A"). A name already defined is
    // replaced; the current index does not change. 0; -1 when storage fails or all
    // slots are taken; -3 for an unknown key column, a key count that does not match
    // the pairs given, or a name that is empty, "*ROW_MAP" or 64 characters or longer.
    template <QXKeyPointer... TMore>
    long DefineIndex(const char* pszName, long lKeyCount, const char* pszColumn, const char* pszDirection,
                     TMore... pszMore)
    {
        const char* apszPairs[] = {pszColumn, pszDirection, static_cast<const char*>(pszMore)...};
        return DefineIndexFromPairs(pszName, lKeyCount, apszPairs, 2 + static_cast<long>(sizeof...(pszMore)));
    }
    // Null or empty selects the row map; -3 when no index has exactly that name.
    long SelectIndex(const char* pszName);
    void DeleteIndex(const char* pszName);
    void SwitchIndex(long lSlot);
    // Stale: never sorted yet, or a key column changed other than through the table.
    bool IndexIsStale() const;
    // Sorts the current index again; 0, or -1 without memory.
    long UpdateIndex();
    long GetIndexCount() const { return m_lIndexCount; }

    // Key lookups through the current index: one key per key column, in key order; a
    // text key is the text itself, any other key points at a value of its column's
    // type. The first matching position becomes the current row; after a miss the
    // current row is 0. -3 when the current index has no keys or takes another
    // number of them.
    long GetRowNumberByKey(const void* const* ppKeys, long lKeyCount);

    template <QXKeyPointer... TMore>
    void* GetValueByKey(const char* pszColumn, const void* pKey, TMore... pMore)
    {
        const void* apKeys[] = {pKey, static_cast<const void*>(pMore)...};
        return ValueByKeys(GetColumnNumber(pszColumn), apKeys, KeyCount(apKeys));
    }
    template <QXKeyPointer... TMore>
    void* GetValueByKey(long lColumn, const void* pKey, TMore... pMore)
    {
        const void* apKeys[] = {pKey, static_cast<const void*>(pMore)...};
        return ValueByKeys(lColumn, apKeys, KeyCount(apKeys));
    }
    // The text filled and returned; returned unchanged when no row has the key.
    template <QXKeyPointer... TMore>
    char* GetFormattedValueByKey(const char* pszColumn, char* pszText, std::size_t cbCapacity, const void* pKey,
                                 TMore... pMore)
    {
        const void* apKeys[] = {pKey, static_cast<const void*>(pMore)...};
        return FormattedValueByKeys(GetColumn(pszColumn), pszText, cbCapacity, apKeys, KeyCount(apKeys));
    }
    template <QXKeyPointer... TMore>
    char* GetFormattedValueByKey(long lColumn, char* pszText, std::size_t cbCapacity, const void* pKey,
                                 TMore... pMore)
    {
        const void* apKeys[] = {pKey, static_cast<const void*>(pMore)...};
        return FormattedValueByKeys(GetColumn(lColumn), pszText, cbCapacity, apKeys, KeyCount(apKeys));
    }
    template <QXKeyPointer... TMore>
    long SetValueByKey(const char* pszColumn, const char* pszText, const void* pKey, TMore... pMore)
    {
        const void* apKeys[] = {pKey, static_cast<const void*>(pMore)...};
        return SetValueByKeys(GetColumnNumber(pszColumn), pszText, nullptr, apKeys, KeyCount(apKeys));
    }
    template <QXKeyPointer... TMore>
    long SetValueByKey(const char* pszColumn, const void* pValue, const void* pKey, TMore... pMore)
    {
        const void* apKeys[] = {pKey, static_cast<const void*>(pMore)...};
        return SetValueByKeys(GetColumnNumber(pszColumn), nullptr, pValue, apKeys, KeyCount(apKeys));
    }
    template <QXKeyPointer... TMore>
    long SetValueByKey(long lColumn, const char* pszText, const void* pKey, TMore... pMore)
    {
        const void* apKeys[] = {pKey, static_cast<const void*>(pMore)...};
        return SetValueByKeys(lColumn, pszText, nullptr, apKeys, KeyCount(apKeys));
    }
    template <QXKeyPointer... TMore>
    long SetValueByKey(long lColumn, const void* pValue, const void* pKey, TMore... pMore)
    {
        const void* apKeys[] = {pKey, static_cast<const void*>(pMore)...};
        return SetValueByKeys(lColumn, nullptr, pValue, apKeys, KeyCount(apKeys));
    }
    // 0 when the found row was deleted, else the lookup's error.
    template <QXKeyPointer... TMore>
    long DeleteRowByKey(const void* pKey, TMore... pMore)
    {
        const void* apKeys[] = {pKey, static_cast<const void*>(pMore)...};
        long lPosition = GetRowNumberByKey(apKeys, KeyCount(apKeys));
        return lPosition > 0 ? DeleteRowByRowNumber(lPosition) : lPosition;
    }
    // The number of rows from the first match on whose keys are all equal; 0 for none.
    template <QXKeyPointer... TMore>
    long GetEqualRowCount(const void* pKey, TMore... pMore)
    {
        const void* apKeys[] = {pKey, static_cast<const void*>(pMore)...};
        return EqualRowCount(apKeys, KeyCount(apKeys));
    }
    // The found position, made current, or the lookup's error.
    template <QXKeyPointer... TMore>
    long SetCurrentRowByKey(const void* pKey, TMore... pMore)
    {
        const void* apKeys[] = {pKey, static_cast<const void*>(pMore)...};
        return GetRowNumberByKey(apKeys, KeyCount(apKeys));
    }
    // A key lookup that changes nothing, for readers that share the table: through
    // the index 'pszIndex' (not the current one), the address of the atom that holds
    // the value of 'pszColumn' in the first row with the keys. Null when no row has
    // them, for an unknown index or column and for a key count the index does not
    // take; also null, with '*pbStale' set, when the index must be sorted first,
    // which only a lookup that may change the table does.
    template <QXKeyPointer... TMore>
    const void* FindValueByKey(const char* pszIndex, const char* pszColumn, bool* pbStale, const void* pKey,
                               TMore... pMore) const
    {
        const void* apKeys[] = {pKey, static_cast<const void*>(pMore)...};
        return FindValueByKeys(pszIndex, pszColumn, apKeys, KeyCount(apKeys), pbStale);
    }

    // The search bound dumps report for 'lRows' rows: the whole part of ln(n) /
    // log10(2) + 1, 0 for none.
    static long GetSearchBound(long lRows);

    // Writes "table_<serial>_<dump>[_<suffix>].txt": the row count, the search bound,
    // the column names and every atom of the columns, by atom. False when the file
    // cannot be created.
    bool DumpTable(const char* pszSuffix);

private:
    template <std::size_t N>
    static long KeyCount(const void* const (&)[N])
    {
        return static_cast<long>(N);
    }

    long DefineIndexFromPairs(const char* pszName, long lKeyCount, const char* const* ppszPairs, long lTexts);
    long BuildIndex(const char* pszName, long lKeyCount, const char* const* ppszPairs, SQXTableIndex** ppIndex);
    long FindIndexSlot(const char* pszName) const;
    void DeleteIndexesKeyedOn(const CQXColumn* pColumn);
    SQXTableIndex* CurrentIndex() const { return m_apIndexes[m_lCurrentSlot]; }
    CQXRankTree& RowOrder() { return m_tRowMap.tOrder; }
    const CQXRankTree& RowOrder() const { return m_tRowMap.tOrder; }

    // Index order: the first order that is not 0 between the keys of two rows' atoms,
    // or between search keys and a row's atom, turned by its key's direction.
    static long KeyOrder(const SQXTableIndex* pIndex, long lAtomA, long lAtomB);
    static long SearchOrder(const SQXTableIndex* pIndex, const void* const* ppKeys, long lAtom);
    bool GoesBefore(const SQXTableIndex* pIndex, long lAtomA, long lAtomB) const;
    bool IsIndexStale(const SQXTableIndex* pIndex) const;
    void TakeSnapshot(SQXTableIndex* pIndex) const;
    long RebuildIndex(SQXTableIndex* pIndex);
    long RefreshCurrentIndex();
    // The slots of the indexes that are in order now, as bits.
    std::uint32_t FreshIndexes() const;
    // After a change the table made itself: the indexes of 'uFresh' are in order.
    void KeepFresh(std::uint32_t uFresh);
    void PlaceInIndexes(long lAtom);
    void RemoveFromIndexes(long lAtom);
    void ReplaceInIndexesKeyedOn(const CQXColumn* pColumn, long lAtom);
    CQXColumn* FillIndexColumn(SQXTableIndex* pIndex);

    // Atoms: a free atom of a deleted row, or a new one at the end of every column,
    // holding default values; 0 without memory, the table unchanged.
    long TakeAtom();
    long GrowAtoms();
    void FreeAtom(long lAtom);
    void TrimAtoms();
    // Makes the rows 1 to 'lRows' in atoms 1 to 'lRows'; false without memory.
    bool MakeRows(long lRows);
    // Makes a new row at 'lRowNumber' of the row map; its serial, or -1.
    long AddRow(long lRowNumber);

    long ResolvePosition(long lPosition);
    long AtomAtPosition(long lPosition) const;
    long SerialOf(long lAtom) const;
    long TakePosition(long lPosition);
    long FillNewColumn(CQXColumn* pColumn);
    void LinkColumn(CQXColumn* pColumn);
    CQXColumn* FindColumn(const char* pszName, long* plNumber) const;
    CQXColumn* SetCursor(CQXColumn* pColumn, long lNumber);

    // The atom of the first row of 'pIndex', which must be fresh, whose keys equal
    // the search keys; 0 for none.
    static long FirstAtomWithKeys(const SQXTableIndex* pIndex, const void* const* ppKeys);
    void* ValueByKeys(long lColumn, const void* const* ppKeys, long lKeyCount);
    const void* FindValueByKeys(const char* pszIndex, const char* pszColumn, const void* const* ppKeys,
                                long lKeyCount, bool* pbStale) const;
    char* FormattedValueAt(CQXColumn* pColumn, char* pszText, std::size_t cbCapacity, long lPosition);
    char* FormattedValueByKeys(CQXColumn* pColumn, char* pszText, std::size_t cbCapacity, const void* const* ppKeys,
                               long lKeyCount);
    long SetValueByKeys(long lColumn, const char* pszText, const void* pValue, const void* const* ppKeys,
                        long lKeyCount);
    long EqualRowCount(const void* const* ppKeys, long lKeyCount);
    // Sets the column from 'pszText' when it is given, else from the raw 'pValue'.
    long SetValueAt(long lColumn, const char* pszText, const void* pValue, long lPosition);

    CQXColumn* m_pFirstColumn = nullptr;
    CQXColumn* m_pLastColumn = nullptr;
    CQXColumn* m_pCursorColumn = nullptr;
    long m_lCursorNumber = 0;  // the cursor column's number; 0 when there is none
    long m_lColumnCount = 0;
    long m_lPendingRows;
    long m_lRowCount = 0;
    long m_lCurrentRow = 0;
    long m_lNextSerial = 1;
    long m_lChangeCount = 0;
    // Atoms every column holds: those of the live rows and the free ones among them.
    long m_lAtomCount = 0;
    std::vector<long> m_alSerials;    // by atom; 0 for a free atom
    std::vector<long> m_alFreeAtoms;  // a min-heap of free atoms, perhaps with some gone stale
    SQXTableIndex m_tRowMap;  // always in slot 0
    SQXTableIndex* m_apIndexes[kIndexSlots] = {};
    long m_lIndexCount = 0;
    long m_lCurrentSlot = 0;

    static std::atomic<long> sm_lDumpID;
};
