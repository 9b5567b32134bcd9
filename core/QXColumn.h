// CQXColumn: one named, typed field of a table: one value per physical row, kept as
// the atoms of a region. It knows its type's atom size, how a value is written as
// text and read back, how two values compare, and how texts are joined.
//
// Rows are atom numbers counted from 1. A value pointer handed out by a getter stays
// valid until the column is refilled or cut below its row, or, for a heap-string row,
// until that row's text is replaced or deleted.
#pragma once

#include "QXDataType.h"
#include "QXLinkedObject.h"

#include <cstddef>

class CQXDataSpaceRegion;

class CQXColumn : public CQXLinkedObject {
public:
    // Fixed-length strings: the longest capacity, and the atom size a length below 1
    // or above it gives.
    static constexpr long kMaxTextCapacity = 32766;
    static constexpr long kOversizeTextAtom = 32767;
    // Modes of SetColumnValue; they matter only for the text types.
    static constexpr long kReplace = 0;
    static constexpr long kAppend = 1;
    static constexpr long kPrepend = -1;

    CQXColumn();
    // 'lLength' is the capacity of a fixed-length string column and ignored otherwise.
    CQXColumn(const char* pszName, EQXDataType eType, long lLength);
    ~CQXColumn() override;

    // Names the column (in lower case) and types it; returns the atom size. A column
    // keeps its type: once it has storage, this changes nothing.
    long SetColumnAttributes(const char* pszName, EQXDataType eType, long lLength);
    EQXDataType GetDataType() const { return m_eDataType; }
    EQXDataType GetTypeClass() const { return m_eTypeClass; }
    long GetAtomSize() const { return m_lAtomSize; }
    bool HasStorage() const { return m_pRegion != nullptr; }
    // Grows with every set, append and delete of a value; tables read it to tell
    // whether an index is stale.
    long GetChangeCount() const { return m_lChangeCount; }
    void NoteChange() { ++m_lChangeCount; }

    long GetAtomsInColumn() const;
    long GetBytesInColumn() const;
    long GetChunksInColumn() const;
    bool IsValidRow(long lRow) const;
    // Makes room for one more atom; 0, or -1 when no chunk could be added. An append
    // right after a successful reservation cannot fail for want of storage.
    long ReserveAtom();

    // The value of 'lRow': for a heap string the text itself (a row without text is
    // first given an empty one), else the atom's address. Null for an invalid row.
    void* GetColumnValue(long lRow);
    void* GetColumnValueLocation(long lRow) const;

    // Writes the value as text into 'pszText' (at most 'cbCapacity' - 1 characters and
    // a terminator); returns the length of the whole text, as snprintf does. An
    // invalid row gives an empty text.
    std::size_t FormatColumnValue(long lRow, char* pszText, std::size_t cbCapacity) const;
    // The same, returning 'pszText' (null stays null).
    char* GetFormatedColumnValue(long lRow, char* pszText, std::size_t cbCapacity) const;
    long GetColumnValueString(long lRow, char* pszText, std::size_t cbCapacity) const;
    // Appends the value's text to the text in 'pszText' within 'cbCapacity'; 1 for an
    // invalid row, else 0.
    long AppendFormattedColumnValue(long lRow, char* pszText, std::size_t cbCapacity) const;

    // Sets 'lRow' from a raw value ('pValue' is the text itself for the text types; a
    // null value is the default value) with the mode above. -2 for an invalid row,
    // -1 when a heap text cannot be allocated, else 0; a text too long for a
    // fixed-length cell leaves the cell as it was and still gives 0.
    long SetColumnValue(long lRow, const void* pValue, long lMode);
    // Sets 'lRow' from text converted to the column's type.
    long SetColumnValue(long lRow, const char* pszText, long lMode);
    // A value of the column's type read from 'pszText', made with malloc (the caller
    // frees it): for the text types a copy of the text. Null when allocation fails.
    void* ConvertStringToLocalDataType(const char* pszText) const;

    // Appends one atom: a raw value (the text itself for the text types; a fixed-length
    // text is cut to the capacity), the default value, or a value converted from text.
    // 0, or -1 when storage cannot be allocated.
    long AppendValue(const void* pValue);
    long AppendValue();
    long AppendValue(const char* pszText);
    // Marks the row deleted (its atom keeps its place) and frees a heap text.
    long DeleteValue(long lRow);
    // Gives 'lRow' the default value again and clears its flags, for a new row that
    // takes a deleted row's atom. -2 for an invalid row.
    long ResetValue(long lRow);
    // Drops the rows above 'lRows', freeing their heap texts, and gives back the
    // chunks that then hold none.
    void TruncateColumn(long lRows);

    // Refills the column with exactly 'lCount' atoms numbered from 1: the numbers 1 to
    // 'lCount' (or 'lCount' down to 1) in a 64-bit integer column, copies of a value
    // converted from text, copies of a raw value, or default values. 0, -1 when
    // storage fails (the column then holds the atoms made so far); InflateIndex gives
    // -3 and changes nothing on a column of another type.
    long InflateIndex(long lCount, bool bReverse);
    long InflateColumn(long lCount, const char* pszText);
    long InflateColumn(long lCount, const void* pValue);
    long InflateColumn(long lCount);

    // Three-way comparisons, always -1, 0 or 1 (1 when the first is greater). A key
    // points at a value of the column's type (the text itself for the text types). A
    // row that is invalid or holds no value is below every value; a null key and a
    // heap-string row without text are below every text.
    long CompareValue(const void* pKey, long lRow) const;
    long CompareValue(long lRowA, long lRowB) const;

    // Range tests of the value of 'lRow': -1 below the range (also for a row without a
    // value), 0 inside, 1 above. Dates and times are tested field by field.
    long CompareRangeMaxIn(const void* pLow, const void* pHigh, long lRow) const;   // low < v <= high
    long CompareRangeMinIn(const void* pLow, const void* pHigh, long lRow) const;   // low <= v < high
    long CompareRangeBothIn(const void* pLow, const void* pHigh, long lRow) const;  // low <= v <= high
    long CompareRangeBothOut(const void* pLow, const void* pHigh, long lRow) const; // low < v < high

    // Writes the column to "'pszName'.txt", or "column_<serial>.txt" for a null name:
    // the name, then one line "<atom>: <value>" per atom. False when the file cannot
    // be created.
    bool DumpColumn(const char* pszName) const;

private:
    const unsigned char* ComparableValue(long lRow) const;
    long CompareRange(const void* pLow, const void* pHigh, long lRow, bool bLowIn, bool bHighIn) const;
    bool IsTextType() const { return m_eDataType == eQXTypeString || m_eDataType == eQXTypeHeapString; }
    char* HeapText(long lRow) const;
    void StoreHeapText(long lRow, char* pszText);
    void FreeHeapTexts();
    long SetFixedText(long lRow, const char* pszText, long lMode);
    long SetHeapText(long lRow, const char* pszText, long lMode);
    long StartRefill();

    EQXDataType m_eDataType = eQXTypeInt;
    EQXDataType m_eTypeClass = eQXTypeNumeric;
    long m_lAtomSize = 0;
    CQXDataSpaceRegion* m_pRegion = nullptr;
    long m_lChangeCount = 0;
};
