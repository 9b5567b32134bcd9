// CQXTable: columns in a sibling list, rows through the row map, indexes sorted
// lazily by a Shell sort and searched by a bounded binary search.

#include "QXTable.h"

#include "QXTextCopy.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

std::atomic<long> CQXTable::sm_lDumpID{0};

namespace {

constexpr long kRowMapSlot = 0;
// The search bound divides the natural logarithm of the row count by this.
constexpr double kSearchBoundDivisor = 0.301029995664;
// Working storage of DumpTable for one value text; longer texts are cut.
constexpr std::size_t kDumpValueCapacity = 256;
// The longest path a dump file may have.
constexpr std::size_t kDumpPathCapacity = 4096;

// Entry 'lAtom' of a row-map column (a row number or a serial); 0 when there is none.
long ReadEntry(const CQXColumn* pColumn, long lAtom)
{
    const void* pEntry = pColumn ? pColumn->GetColumnValueLocation(lAtom) : nullptr;
    if (!pEntry)
        return 0;
    std::int64_t iEntry;
    std::memcpy(&iEntry, pEntry, sizeof iEntry);
    return static_cast<long>(iEntry);
}

void WriteEntry(CQXColumn* pColumn, long lAtom, long lEntry)
{
    std::int64_t iEntry = lEntry;
    pColumn->SetColumnValue(lAtom, static_cast<const void*>(&iEntry), CQXColumn::kReplace);
}

// Whether a stored (lower-case) name equals 'pszRequested' in any case.
bool NameMatches(const char* pszStored, const char* pszRequested)
{
    for (; *pszRequested; ++pszStored, ++pszRequested)
        if (*pszStored != static_cast<char>(std::tolower(static_cast<unsigned char>(*pszRequested))))
            return false;
    return *pszStored == '\0';
}

CQXColumn* NextColumn(const CQXColumn* pColumn)
{
    return static_cast<CQXColumn*>(pColumn->GetNextObject());
}

CQXColumn* PreviousColumn(const CQXColumn* pColumn)
{
    return static_cast<CQXColumn*>(pColumn->GetPreviousObject());
}

}  // namespace

SQXTableIndex::SQXTableIndex()
    : szName{}
    , lKeyCount(0)
    , ppKeyColumns(nullptr)
    , pcDirections(nullptr)
    , pRowMapColumn(nullptr)
    , lRowsAtLastUpdate(-1)
    , lChangeCountAtLastUpdate(0)
    , plKeySnapshot(nullptr)
{
}

SQXTableIndex::~SQXTableIndex()
{
    delete pRowMapColumn;
    delete[] ppKeyColumns;
    delete[] pcDirections;
    delete[] plKeySnapshot;
}

CQXTable::CQXTable(long lPendingRows)
    : m_lPendingRows(std::max(lPendingRows, 0L))
{
    SetObjectTag("__OT__");
    DefineRowMap();
}

CQXTable::~CQXTable()
{
    for (long lSlot = kRowMapSlot + 1; lSlot < kIndexSlots; ++lSlot)
        delete m_apIndexes[lSlot];
    delete m_tRowMap.pRowMapColumn;
    m_tRowMap.pRowMapColumn = nullptr;
    CQXColumn* pColumn = m_pFirstColumn;
    while (pColumn) {
        CQXColumn* pNext = NextColumn(pColumn);
        delete pColumn;
        pColumn = pNext;
    }
}

long CQXTable::DefineRowMap()
{
    if (!m_tRowMap.pRowMapColumn) {
        CopyTextBounded(m_tRowMap.szName, SQXTableIndex::kNameCapacity, kRowMapName);
        CQXColumn* pColumn = new (std::nothrow) CQXColumn(kRowMapName, eQXTypeLong, 0);
        if (!pColumn || !pColumn->HasStorage()) {
            delete pColumn;
            return -3;
        }
        m_tRowMap.pRowMapColumn = pColumn;
    }
    m_apIndexes[kRowMapSlot] = &m_tRowMap;
    m_lIndexCount = std::max(m_lIndexCount, 1L);
    SwitchIndex(kRowMapSlot);
    return 0;
}

long CQXTable::AppendColumn(const char* pszName, EQXDataType eType, long lLength)
{
    CQXColumn* pColumn = new (std::nothrow) CQXColumn(pszName, eType, lLength);
    if (!pColumn || !pColumn->HasStorage() || FillNewColumn(pColumn) != 0) {
        delete pColumn;
        return -3;
    }
    LinkColumn(pColumn);
    return m_lColumnCount;
}

// Gives a made column its default values: the pending rows when the table has made
// none yet, else one for every serial issued, so that atoms stay aligned with serials
// even after rows were deleted.
long CQXTable::FillNewColumn(CQXColumn* pColumn)
{
    if (m_lNextSerial > 1 || m_lPendingRows == 0)
        return pColumn->InflateColumn(m_lNextSerial - 1);
    if (!RowMapColumn() || RowMapColumn()->InflateIndex(m_lPendingRows, false) != 0 ||
        pColumn->InflateColumn(m_lPendingRows) != 0) {
        if (RowMapColumn())
            RowMapColumn()->InflateIndex(0, false);
        return -1;
    }
    m_lRowCount = m_lPendingRows;
    m_lNextSerial = m_lPendingRows + 1;
    m_lPendingRows = 0;
    ++m_lChangeCount;
    return 0;
}

long CQXTable::AppendColumn(CQXColumn* pColumn)
{
    if (!pColumn || !pColumn->HasStorage())
        return -3;
    long lAtoms = pColumn->GetAtomsInColumn();
    if (m_lColumnCount == 0) {
        if (!RowMapColumn() || RowMapColumn()->InflateIndex(lAtoms, false) != 0)
            return -3;
        m_lRowCount = lAtoms;
        m_lPendingRows = 0;
        m_lNextSerial = lAtoms + 1;
        ++m_lChangeCount;
    } else {
        // Atoms beyond the serials issued would hold values of rows the table never made.
        if (lAtoms > m_lNextSerial - 1)
            return -3;
        for (; lAtoms < m_lNextSerial - 1; ++lAtoms)
            if (pColumn->AppendValue() != 0)
                return -3;
    }
    LinkColumn(pColumn);
    return m_lColumnCount;
}

void CQXTable::LinkColumn(CQXColumn* pColumn)
{
    pColumn->SetPreviousObject(m_pLastColumn);
    pColumn->SetNextObject(nullptr);
    if (m_pLastColumn)
        m_pLastColumn->SetNextObject(pColumn);
    else
        m_pFirstColumn = pColumn;
    m_pLastColumn = pColumn;
    ++m_lColumnCount;
    SetCursor(pColumn, m_lColumnCount);
}

CQXColumn* CQXTable::SetCursor(CQXColumn* pColumn, long lNumber)
{
    m_pCursorColumn = pColumn;
    m_lCursorNumber = pColumn ? lNumber : 0;
    return pColumn;
}

CQXColumn* CQXTable::GetColumn(long lColumn)
{
    if (lColumn < 1 || lColumn > m_lColumnCount)
        return nullptr;
    if (lColumn == 1)
        return SetCursor(m_pFirstColumn, 1);
    if (lColumn == m_lColumnCount)
        return SetCursor(m_pLastColumn, lColumn);
    CQXColumn* pColumn = m_pCursorColumn ? m_pCursorColumn : m_pFirstColumn;
    long lNumber = m_pCursorColumn ? m_lCursorNumber : 1;
    for (; lNumber < lColumn; ++lNumber)
        pColumn = NextColumn(pColumn);
    for (; lNumber > lColumn; --lNumber)
        pColumn = PreviousColumn(pColumn);
    return SetCursor(pColumn, lColumn);
}

CQXColumn* CQXTable::FindColumn(const char* pszName, long* plNumber) const
{
    long lNumber = 1;
    for (CQXColumn* pColumn = m_pFirstColumn; pColumn; pColumn = NextColumn(pColumn), ++lNumber) {
        if (NameMatches(pColumn->GetObjectName(), pszName)) {
            *plNumber = lNumber;
            return pColumn;
        }
    }
    return nullptr;
}

CQXColumn* CQXTable::GetColumn(const char* pszName)
{
    if (!pszName)
        return nullptr;
    if (NameMatches(kIndexColumnName, pszName))
        return CurrentIndex()->pRowMapColumn;
    if (const char* pszDot = std::strchr(pszName, '.'))
        pszName = pszDot + 1;
    long lNumber = 0;
    CQXColumn* pColumn = FindColumn(pszName, &lNumber);
    return pColumn ? SetCursor(pColumn, lNumber) : nullptr;
}

long CQXTable::GetColumnNumber(const char* pszName)
{
    if (!pszName || !*pszName)
        return -3;
    long lNumber = 0;
    CQXColumn* pColumn = FindColumn(pszName, &lNumber);
    if (!pColumn)
        return -3;
    SetCursor(pColumn, lNumber);
    return lNumber;
}

const char* CQXTable::GetColumnName(long lColumn)
{
    CQXColumn* pColumn = GetColumn(lColumn);
    return pColumn ? pColumn->GetObjectName() : nullptr;
}

bool CQXTable::VerifyColumn(long lColumn)
{
    return GetColumn(lColumn) != nullptr;
}

bool CQXTable::VerifyColumn(const char* pszName)
{
    return GetColumnNumber(pszName) > 0;
}

CQXColumn* CQXTable::ExtractColumn(long lColumn)
{
    CQXColumn* pColumn = GetColumn(lColumn);
    if (!pColumn)
        return nullptr;
    DeleteIndexesKeyedOn(pColumn);
    CQXColumn* pPrevious = PreviousColumn(pColumn);
    CQXColumn* pNext = NextColumn(pColumn);
    if (pPrevious)
        pPrevious->SetNextObject(pNext);
    else
        m_pFirstColumn = pNext;
    if (pNext)
        pNext->SetPreviousObject(pPrevious);
    else
        m_pLastColumn = pPrevious;
    // The cursor was on the column: it moves to a neighbour, numbered as it is now.
    if (pPrevious)
        SetCursor(pPrevious, lColumn - 1);
    else
        SetCursor(pNext, lColumn);
    --m_lColumnCount;
    pColumn->SetPreviousObject(nullptr);
    pColumn->SetNextObject(nullptr);
    return pColumn;
}

CQXColumn* CQXTable::ExtractColumn(const char* pszName)
{
    return ExtractColumn(GetColumnNumber(pszName));
}

long CQXTable::DeleteColumn(long lColumn)
{
    CQXColumn* pColumn = ExtractColumn(lColumn);
    if (!pColumn)
        return -3;
    delete pColumn;
    return 0;
}

long CQXTable::DeleteColumn(const char* pszName)
{
    return DeleteColumn(GetColumnNumber(pszName));
}

// An index cannot outlive one of its key columns.
void CQXTable::DeleteIndexesKeyedOn(const CQXColumn* pColumn)
{
    for (long lSlot = kRowMapSlot + 1; lSlot < kIndexSlots; ++lSlot) {
        SQXTableIndex* pIndex = m_apIndexes[lSlot];
        if (pIndex && std::find(pIndex->ppKeyColumns, pIndex->ppKeyColumns + pIndex->lKeyCount, pColumn) !=
                          pIndex->ppKeyColumns + pIndex->lKeyCount)
            DeleteIndex(pIndex->szName);
    }
}

bool CQXTable::InitializeColumn(long lColumn, const char* pszText)
{
    CQXColumn* pColumn = GetColumn(lColumn);
    void* pValue = pColumn ? pColumn->ConvertStringToLocalDataType(pszText) : nullptr;
    bool bDone = pValue && InitializeColumn(lColumn, static_cast<const void*>(pValue));
    std::free(pValue);
    return bDone;
}

bool CQXTable::InitializeColumn(long lColumn, const void* pValue)
{
    CQXColumn* pColumn = GetColumn(lColumn);
    if (!pColumn || pColumn->InflateColumn(m_lNextSerial - 1, pValue) != 0)
        return false;
    ++m_lChangeCount;
    return true;
}

bool CQXTable::InitializeColumn(const char* pszName, const char* pszText)
{
    return InitializeColumn(GetColumnNumber(pszName), pszText);
}

bool CQXTable::InitializeColumn(const char* pszName, const void* pValue)
{
    return InitializeColumn(GetColumnNumber(pszName), pValue);
}

long CQXTable::GetTableSize() const
{
    long lBytes = 0;
    for (CQXColumn* pColumn = m_pFirstColumn; pColumn; pColumn = NextColumn(pColumn))
        lBytes += pColumn->GetBytesInColumn();
    return lBytes;
}

// Gives every column its default value for a new row and makes sure the row map has
// an atom for it. Room is reserved everywhere first, so a failure leaves the table as
// it was.
long CQXTable::GrowByOneRow()
{
    CQXColumn* pRowMap = RowMapColumn();
    if (!pRowMap)
        return -1;
    bool bRowMapGrows = pRowMap->GetAtomsInColumn() <= m_lRowCount;
    if (bRowMapGrows && pRowMap->ReserveAtom() != 0)
        return -1;
    for (CQXColumn* pColumn = m_pFirstColumn; pColumn; pColumn = NextColumn(pColumn))
        if (pColumn->ReserveAtom() != 0)
            return -1;
    if (bRowMapGrows)
        pRowMap->AppendValue();
    for (CQXColumn* pColumn = m_pFirstColumn; pColumn; pColumn = NextColumn(pColumn))
        pColumn->AppendValue();
    return 0;
}

long CQXTable::AppendRow()
{
    SwitchIndex(kRowMapSlot);
    if (GrowByOneRow() != 0)
        return -1;
    long lSerial = m_lNextSerial++;
    WriteEntry(RowMapColumn(), ++m_lRowCount, lSerial);
    m_lCurrentRow = m_lRowCount;
    ++m_lChangeCount;
    return lSerial;
}

long CQXTable::InsertRow(long lRow)
{
    if (lRow < 1 || lRow > m_lRowCount)
        return -2;
    SwitchIndex(kRowMapSlot);
    if (GrowByOneRow() != 0)
        return -1;
    CQXColumn* pRowMap = RowMapColumn();
    for (long r = m_lRowCount; r >= lRow; --r)
        WriteEntry(pRowMap, r + 1, ReadEntry(pRowMap, r));
    WriteEntry(pRowMap, lRow, m_lNextSerial++);
    ++m_lRowCount;
    m_lCurrentRow = lRow;
    ++m_lChangeCount;
    return 0;
}

// 'lPosition', or the current row for 0, with the current index made fresh; -2 for
// a position outside 1 to the row count, -1 when the index cannot be rebuilt.
long CQXTable::ResolvePosition(long lPosition)
{
    if (lPosition == 0)
        lPosition = m_lCurrentRow;
    if (lPosition < 1 || lPosition > m_lRowCount)
        return -2;
    if (RefreshCurrentIndex() != 0)
        return -1;
    return lPosition;
}

long CQXTable::DeleteRowByRowNumber(long lPosition)
{
    lPosition = ResolvePosition(lPosition);
    if (lPosition < 0)
        return lPosition;
    long lRow = RowAtPosition(lPosition);
    if (lRow < 1 || lRow > m_lRowCount)
        return -2;
    CQXColumn* pRowMap = RowMapColumn();
    for (long r = lRow; r < m_lRowCount; ++r)
        WriteEntry(pRowMap, r, ReadEntry(pRowMap, r + 1));
    --m_lRowCount;
    m_lCurrentRow = std::min(lPosition, m_lRowCount);
    ++m_lChangeCount;
    for (CQXColumn* pColumn = m_pFirstColumn; pColumn; pColumn = NextColumn(pColumn))
        pColumn->NoteChange();
    return 0;
}

long CQXTable::DeleteRow()
{
    return DeleteRowByRowNumber(0);
}

// The row number at 'lPosition' of the current index, which must be fresh.
long CQXTable::RowAtPosition(long lPosition) const
{
    return m_lCurrentSlot == kRowMapSlot ? lPosition : ReadEntry(CurrentIndex()->pRowMapColumn, lPosition);
}

long CQXTable::SerialOfRow(long lRow) const
{
    return (lRow >= 1 && lRow <= m_lRowCount) ? ReadEntry(RowMapColumn(), lRow) : 0;
}

// The serial at 'lPosition' of the current index, which must be fresh; 0 for none.
long CQXTable::SerialAtPosition(long lPosition) const
{
    if (lPosition < 1 || lPosition > m_lRowCount)
        return 0;
    return SerialOfRow(RowAtPosition(lPosition));
}

long CQXTable::GetColumnRowNumber(long lPosition)
{
    lPosition = ResolvePosition(lPosition);
    if (lPosition < 0)
        return lPosition;
    long lSerial = SerialAtPosition(lPosition);
    return lSerial > 0 ? lSerial : -2;
}

// The serial at 'lPosition' (0: the current row), which becomes the current row; 0
// for a bad position, which leaves the current row as it was.
long CQXTable::TakePosition(long lPosition)
{
    lPosition = ResolvePosition(lPosition);
    if (lPosition < 0)
        return 0;
    m_lCurrentRow = lPosition;
    return SerialAtPosition(lPosition);
}

void* CQXTable::GetValueByRowNumber(long lColumn, long lPosition)
{
    long lSerial = TakePosition(lPosition);
    CQXColumn* pColumn = lSerial > 0 ? GetColumn(lColumn) : nullptr;
    return pColumn ? pColumn->GetColumnValue(lSerial) : nullptr;
}

void* CQXTable::GetValueByRowNumber(const char* pszColumn, long lPosition)
{
    return GetValueByRowNumber(GetColumnNumber(pszColumn), lPosition);
}

void* CQXTable::GetValue(long lColumn)
{
    return GetValueByRowNumber(lColumn, 0);
}

void* CQXTable::GetValue(const char* pszColumn)
{
    return GetValueByRowNumber(pszColumn, 0);
}

char* CQXTable::FormattedValueAt(CQXColumn* pColumn, char* pszText, std::size_t cbCapacity, long lPosition)
{
    long lSerial = TakePosition(lPosition);
    if (lSerial <= 0)
        return nullptr;
    return pColumn ? pColumn->GetFormatedColumnValue(lSerial, pszText, cbCapacity) : pszText;
}

char* CQXTable::GetFormattedValueByRowNumber(long lColumn, char* pszText, std::size_t cbCapacity, long lPosition)
{
    return FormattedValueAt(GetColumn(lColumn), pszText, cbCapacity, lPosition);
}

char* CQXTable::GetFormattedValueByRowNumber(const char* pszColumn, char* pszText, std::size_t cbCapacity,
                                             long lPosition)
{
    return FormattedValueAt(GetColumn(pszColumn), pszText, cbCapacity, lPosition);
}

char* CQXTable::GetFormattedValue(long lColumn, char* pszText, std::size_t cbCapacity)
{
    return GetFormattedValueByRowNumber(lColumn, pszText, cbCapacity, 0);
}

char* CQXTable::GetFormattedValue(const char* pszColumn, char* pszText, std::size_t cbCapacity)
{
    return GetFormattedValueByRowNumber(pszColumn, pszText, cbCapacity, 0);
}

long CQXTable::SetValueAt(long lColumn, const char* pszText, const void* pValue, long lPosition)
{
    long lSerial = TakePosition(lPosition);
    if (lSerial <= 0)
        return -2;
    CQXColumn* pColumn = GetColumn(lColumn);
    if (!pColumn)
        return -3;
    long lResult = pszText ? pColumn->SetColumnValue(lSerial, pszText, CQXColumn::kReplace)
                           : pColumn->SetColumnValue(lSerial, pValue, CQXColumn::kReplace);
    ++m_lChangeCount;
    return lResult;
}

long CQXTable::SetValueByRowNumber(long lColumn, const char* pszText, long lPosition)
{
    return SetValueAt(lColumn, pszText ? pszText : "", nullptr, lPosition);
}

long CQXTable::SetValueByRowNumber(long lColumn, const void* pValue, long lPosition)
{
    return SetValueAt(lColumn, nullptr, pValue, lPosition);
}

long CQXTable::SetValueByRowNumber(const char* pszColumn, const char* pszText, long lPosition)
{
    return SetValueByRowNumber(GetColumnNumber(pszColumn), pszText, lPosition);
}

long CQXTable::SetValueByRowNumber(const char* pszColumn, const void* pValue, long lPosition)
{
    return SetValueByRowNumber(GetColumnNumber(pszColumn), pValue, lPosition);
}

long CQXTable::SetValue(long lColumn, const char* pszText)
{
    return SetValueByRowNumber(lColumn, pszText, 0);
}

long CQXTable::SetValue(long lColumn, const void* pValue)
{
    return SetValueByRowNumber(lColumn, pValue, 0);
}

long CQXTable::SetValue(const char* pszColumn, const char* pszText)
{
    return SetValueByRowNumber(pszColumn, pszText, 0);
}

long CQXTable::SetValue(const char* pszColumn, const void* pValue)
{
    return SetValueByRowNumber(pszColumn, pValue, 0);
}

void CQXTable::SetCurrentRowByNumber(long lPosition)
{
    m_lCurrentRow = (lPosition >= 1 && lPosition <= m_lRowCount) ? lPosition : 0;
}

long CQXTable::ResetCurrentRow()
{
    m_lCurrentRow = m_lRowCount > 0 ? 1 : 0;
    return m_lCurrentRow;
}

long CQXTable::GetFirstRow()
{
    return ResetCurrentRow();
}

long CQXTable::GetLastRow()
{
    m_lCurrentRow = m_lRowCount;
    return m_lCurrentRow;
}

long CQXTable::GetNextRow()
{
    if (m_lCurrentRow >= m_lRowCount)
        return 0;
    return ++m_lCurrentRow;
}

long CQXTable::GetPreviousRow()
{
    if (m_lCurrentRow <= 1)
        return 0;
    return --m_lCurrentRow;
}

bool CQXTable::KeysEqualAt(long lPositionA, long lPositionB) const
{
    const SQXTableIndex* pIndex = CurrentIndex();
    long lSerialA = SerialAtPosition(lPositionA);
    long lSerialB = SerialAtPosition(lPositionB);
    for (long k = 0; k < pIndex->lKeyCount; ++k)
        if (pIndex->ppKeyColumns[k]->CompareValue(lSerialA, lSerialB) != 0)
            return false;
    return true;
}

long CQXTable::GetNextEqualRow()
{
    if (m_lCurrentRow < 1 || m_lCurrentRow >= m_lRowCount)
        return -4;
    if (RefreshCurrentIndex() != 0)
        return -1;
    if (!KeysEqualAt(m_lCurrentRow, m_lCurrentRow + 1)) {
        m_lCurrentRow = 0;
        return -4;
    }
    return ++m_lCurrentRow;
}

long CQXTable::DefineIndexFromPairs(const char* pszName, long lKeyCount, const char* const* ppszPairs, long lTexts)
{
    if (!pszName || !*pszName || std::strlen(pszName) >= SQXTableIndex::kNameCapacity ||
        std::strcmp(pszName, kRowMapName) == 0)
        return -3;
    if (lKeyCount < 1 || lTexts != 2 * lKeyCount)
        return -3;
    long lSlot = FindIndexSlot(pszName);
    if (lSlot < 0) {
        SQXTableIndex** ppFree = std::find(m_apIndexes + kRowMapSlot + 1, m_apIndexes + kIndexSlots, nullptr);
        if (ppFree == m_apIndexes + kIndexSlots)
            return -1;  // every slot is taken
        lSlot = ppFree - m_apIndexes;
    }
    // The new index is built whole before it replaces anything, so a failure leaves
    // the table's indexes as they were.
    SQXTableIndex* pIndex = nullptr;
    if (long lResult = BuildIndex(pszName, lKeyCount, ppszPairs, &pIndex))
        return lResult;
    if (m_apIndexes[lSlot])
        delete m_apIndexes[lSlot];
    else
        ++m_lIndexCount;
    m_apIndexes[lSlot] = pIndex;
    return 0;
}

long CQXTable::BuildIndex(const char* pszName, long lKeyCount, const char* const* ppszPairs, SQXTableIndex** ppIndex)
{
    SQXTableIndex* pIndex = new (std::nothrow) SQXTableIndex();
    if (!pIndex)
        return -1;
    CopyTextBounded(pIndex->szName, SQXTableIndex::kNameCapacity, pszName);
    pIndex->lKeyCount = lKeyCount;
    pIndex->ppKeyColumns = new (std::nothrow) CQXColumn*[lKeyCount];
    pIndex->pcDirections = new (std::nothrow) char[lKeyCount];
    pIndex->plKeySnapshot = new (std::nothrow) long[lKeyCount]();
    pIndex->pRowMapColumn = new (std::nothrow) CQXColumn(pszName, eQXTypeLong, 0);
    if (!pIndex->ppKeyColumns || !pIndex->pcDirections || !pIndex->plKeySnapshot || !pIndex->pRowMapColumn ||
        !pIndex->pRowMapColumn->HasStorage()) {
        delete pIndex;
        return -1;
    }
    for (long k = 0; k < lKeyCount; ++k) {
        const char* pszColumn = ppszPairs[2 * k];
        const char* pszDirection = ppszPairs[2 * k + 1];
        // An index's own row-map column is no key: it is rebuilt under the index.
        CQXColumn* pColumn = (pszColumn && !NameMatches(kIndexColumnName, pszColumn)) ? GetColumn(pszColumn) : nullptr;
        if (!pColumn) {
            delete pIndex;
            return -3;
        }
        pIndex->ppKeyColumns[k] = pColumn;
        pIndex->pcDirections[k] = (pszDirection && *pszDirection) ? *pszDirection : SQXTableIndex::kAscending;
    }
    *ppIndex = pIndex;
    return 0;
}

long CQXTable::FindIndexSlot(const char* pszName) const
{
    for (long lSlot = kRowMapSlot; lSlot < kIndexSlots; ++lSlot)
        if (m_apIndexes[lSlot] && std::strcmp(m_apIndexes[lSlot]->szName, pszName) == 0)
            return lSlot;
    return -1;
}

long CQXTable::SelectIndex(const char* pszName)
{
    if (!pszName || !*pszName) {
        SwitchIndex(kRowMapSlot);
        return 0;
    }
    long lSlot = FindIndexSlot(pszName);
    if (lSlot < 0)
        return -3;
    SwitchIndex(lSlot);
    return 0;
}

void CQXTable::DeleteIndex(const char* pszName)
{
    if (!pszName || !*pszName)
        return;
    long lSlot = FindIndexSlot(pszName);
    if (lSlot <= kRowMapSlot)
        return;  // unknown, or the row map, which stays
    delete m_apIndexes[lSlot];
    m_apIndexes[lSlot] = nullptr;
    --m_lIndexCount;
    if (m_lCurrentSlot == lSlot)
        SwitchIndex(kRowMapSlot);
}

void CQXTable::SwitchIndex(long lSlot)
{
    if (lSlot >= 0 && lSlot < kIndexSlots && m_apIndexes[lSlot])
        m_lCurrentSlot = lSlot;
}

bool CQXTable::IsIndexStale(const SQXTableIndex* pIndex) const
{
    if (pIndex == &m_tRowMap)
        return false;
    if (pIndex->lRowsAtLastUpdate != m_lRowCount)
        return true;
    if (pIndex->lChangeCountAtLastUpdate == m_lChangeCount)
        return false;
    for (long k = 0; k < pIndex->lKeyCount; ++k)
        if (pIndex->ppKeyColumns[k]->GetChangeCount() != pIndex->plKeySnapshot[k])
            return true;
    return false;
}

bool CQXTable::IndexIsStale() const
{
    return IsIndexStale(CurrentIndex());
}

long CQXTable::RebuildIndex(SQXTableIndex* pIndex)
{
    pIndex->lRowsAtLastUpdate = m_lRowCount;
    pIndex->lChangeCountAtLastUpdate = m_lChangeCount;
    if (pIndex == &m_tRowMap)
        return 0;
    for (long k = 0; k < pIndex->lKeyCount; ++k)
        pIndex->plKeySnapshot[k] = pIndex->ppKeyColumns[k]->GetChangeCount();
    if (pIndex->pRowMapColumn->InflateIndex(m_lRowCount, false) != 0) {
        pIndex->lRowsAtLastUpdate = -1;  // stays stale, so the next access tries again
        return -1;
    }
    SortTable(pIndex);
    return 0;
}

long CQXTable::UpdateIndex()
{
    return RebuildIndex(CurrentIndex());
}

long CQXTable::RefreshCurrentIndex()
{
    return IsIndexStale(CurrentIndex()) ? RebuildIndex(CurrentIndex()) : 0;
}

// Whether row 'lRowT' goes before row 'lRowO' under the index's keys; rows with
// equal keys keep the order of their row numbers.
bool CQXTable::RowMoves(const SQXTableIndex* pIndex, long lRowT, long lRowO) const
{
    long lSerialT = SerialOfRow(lRowT);
    long lSerialO = SerialOfRow(lRowO);
    for (long k = 0; k < pIndex->lKeyCount; ++k) {
        long lOrder = pIndex->ppKeyColumns[k]->CompareValue(lSerialT, lSerialO);
        if (lOrder != 0)
            return pIndex->pcDirections[k] == SQXTableIndex::kDescending ? lOrder > 0 : lOrder < 0;
    }
    return lRowO > lRowT;
}

// Shell sort of the index's row-map column over positions 1 to the row count, with
// the gaps 1, 4, 13, 40, ...
void CQXTable::SortTable(SQXTableIndex* pIndex)
{
    long n = m_lRowCount;
    if (n < 1)
        return;
    CQXColumn* pMap = pIndex->pRowMapColumn;
    long h = 1;
    while (h <= n)
        h = 3 * h + 1;
    do {
        h /= 3;
        for (long i = h + 1; i <= n; ++i) {
            long lRowT = ReadEntry(pMap, i);
            long j = i;
            for (;;) {
                long lRowO = ReadEntry(pMap, j - h);
                if (!RowMoves(pIndex, lRowT, lRowO))
                    break;
                WriteEntry(pMap, j, lRowO);
                j -= h;
                if (j <= h)
                    break;
            }
            WriteEntry(pMap, j, lRowT);
        }
    } while (h > 1);
}

long CQXTable::GetSearchBound(long lRows)
{
    if (lRows <= 0)
        return 0;
    // The quotient stays below 70 for any long, so the cast is defined.
    return static_cast<long>(std::log(static_cast<double>(lRows)) / kSearchBoundDivisor + 1.0);
}

// Compares the keys with the row at 'lPosition' key by key; the first order that is
// not 0, with the number of its key in 'plKey'; 0 when every key is equal.
long CQXTable::KeyOrderAt(const void* const* ppKeys, long lPosition, long* plKey) const
{
    const SQXTableIndex* pIndex = CurrentIndex();
    long lSerial = SerialAtPosition(lPosition);
    for (long k = 0; k < pIndex->lKeyCount; ++k) {
        long lOrder = pIndex->ppKeyColumns[k]->CompareValue(ppKeys[k], lSerial);
        if (lOrder != 0) {
            *plKey = k;
            return lOrder;
        }
    }
    return 0;
}

long CQXTable::GetRowNumberByKey(const void* const* ppKeys, long lKeyCount)
{
    const SQXTableIndex* pIndex = CurrentIndex();
    if (!ppKeys || pIndex->lKeyCount < 1 || lKeyCount != pIndex->lKeyCount)
        return -3;
    if (RefreshCurrentIndex() != 0)
        return -1;
    long n = m_lRowCount;
    long lBound = GetSearchBound(n);
    long lLow = 1;
    long lHigh = n;
    long lMiddle = std::max((n + 1) / 2, 1L);
    bool bLastStep = false;
    for (long lIteration = 0; n > 0 && (lIteration < lBound || bLastStep); ++lIteration) {
        long lKey = 0;
        long lOrder = KeyOrderAt(ppKeys, lMiddle, &lKey);
        if (lOrder == 0) {
            while (lMiddle > 1 && KeyOrderAt(ppKeys, lMiddle - 1, &lKey) == 0)
                --lMiddle;
            m_lCurrentRow = lMiddle;
            return lMiddle;
        }
        if (bLastStep)
            break;
        bool bUpward = pIndex->pcDirections[lKey] == SQXTableIndex::kDescending ? lOrder < 0 : lOrder > 0;
        (bUpward ? lLow : lHigh) = lMiddle;
        long lNext = std::max((lLow + lHigh) / 2, 1L);
        if (lNext == lMiddle && lMiddle < n) {
            lNext = lMiddle + 1;
            bLastStep = true;
        }
        lMiddle = lNext;
    }
    m_lCurrentRow = 0;
    return -4;
}

void* CQXTable::ValueByKeys(long lColumn, const void* const* ppKeys, long lKeyCount)
{
    CQXColumn* pColumn = GetColumn(lColumn);
    if (!pColumn)
        return nullptr;
    long lPosition = GetRowNumberByKey(ppKeys, lKeyCount);
    return lPosition > 0 ? pColumn->GetColumnValue(SerialAtPosition(lPosition)) : nullptr;
}

char* CQXTable::FormattedValueByKeys(CQXColumn* pColumn, char* pszText, std::size_t cbCapacity,
                                     const void* const* ppKeys, long lKeyCount)
{
    if (!pColumn)
        return pszText;
    long lPosition = GetRowNumberByKey(ppKeys, lKeyCount);
    if (lPosition <= 0)
        return pszText;
    return pColumn->GetFormatedColumnValue(SerialAtPosition(lPosition), pszText, cbCapacity);
}

long CQXTable::SetValueByKeys(long lColumn, const char* pszText, const void* pValue, const void* const* ppKeys,
                              long lKeyCount)
{
    if (!GetColumn(lColumn))
        return -3;
    long lPosition = GetRowNumberByKey(ppKeys, lKeyCount);
    return lPosition > 0 ? SetValueAt(lColumn, pszText, pValue, lPosition) : lPosition;
}

long CQXTable::EqualRowCount(const void* const* ppKeys, long lKeyCount)
{
    if (GetRowNumberByKey(ppKeys, lKeyCount) <= 0)
        return 0;
    long lCount = 1;
    while (GetNextEqualRow() > 0)
        ++lCount;
    return lCount;
}

bool CQXTable::DumpTable(const char* pszSuffix)
{
    long lDump = sm_lDumpID.fetch_add(1, std::memory_order_relaxed);
    char szFile[kDumpPathCapacity];
    int nFile = pszSuffix ? std::snprintf(szFile, sizeof szFile, "table_%ld_%ld_%s.txt", GetSerialNumber(), lDump,
                                          pszSuffix)
                          : std::snprintf(szFile, sizeof szFile, "table_%ld_%ld.txt", GetSerialNumber(), lDump);
    std::FILE* pFile = (nFile >= 0 && static_cast<std::size_t>(nFile) < sizeof szFile) ? std::fopen(szFile, "w")
                                                                                       : nullptr;
    if (!pFile)
        return false;
    std::fprintf(pFile, "Total rows: %ld\n", m_lRowCount);
    std::fprintf(pFile, "Binary chops: %ld\n", GetSearchBound(m_lRowCount));

    // The current index's row-map column leads when an index other than the row map is current.
    CQXColumn* pLead = m_lCurrentSlot != kRowMapSlot ? CurrentIndex()->pRowMapColumn : nullptr;
    long lAtoms = pLead ? pLead->GetAtomsInColumn() : 0;
    if (pLead)
        std::fprintf(pFile, "%s\t", pLead->GetObjectName());
    for (CQXColumn* pColumn = m_pFirstColumn; pColumn; pColumn = NextColumn(pColumn)) {
        std::fprintf(pFile, "%s\t", pColumn->GetObjectName());
        lAtoms = std::max(lAtoms, pColumn->GetAtomsInColumn());
    }
    std::fprintf(pFile, "\n");

    char szValue[kDumpValueCapacity];
    for (long lAtom = 1; lAtom <= lAtoms; ++lAtom) {
        if (pLead)
            std::fprintf(pFile, "%s\t", pLead->GetFormatedColumnValue(lAtom, szValue, sizeof szValue));
        for (CQXColumn* pColumn = m_pFirstColumn; pColumn; pColumn = NextColumn(pColumn))
            std::fprintf(pFile, "%s\t", pColumn->GetFormatedColumnValue(lAtom, szValue, sizeof szValue));
        std::fprintf(pFile, "\n");
    }
    return std::fclose(pFile) == 0;
}
