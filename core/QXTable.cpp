// CQXTable: columns in a sibling list, rows in the atoms of the columns, and the row
// map and indexes as rank trees over those atoms, kept in order as rows change.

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

// Every table in the process shares this counter. DumpTable takes a number from it with fetch_add,
// so two dumps, even from two threads at once, get different file names.
std::atomic<long> CQXTable::sm_lDumpID{0};

namespace {

// The row map lives in slot 0 of m_apIndexes as the member m_tRowMap. Loops over the other indexes
// start one past it, and the destructor and DeleteIndex never free it, because it was never
// allocated.
constexpr long kRowMapSlot = 0;
// The search bound divides the natural logarithm of the row count by this.
constexpr double kSearchBoundDivisor = 0.301029995664;
// Working storage of DumpTable for one value text; longer texts are cut.
constexpr std::size_t kDumpValueCapacity = 256;
// The longest path a dump file may have.
constexpr std::size_t kDumpPathCapacity = 4096;
// Stale entries the free-atom heap may hold beyond twice its live ones before it is
// swept.
constexpr std::size_t kFreeHeapSlack = 16;

// Whether a stored (lower-case) name equals 'pszRequested' in any case.
bool NameMatches(const char* pszStored, const char* pszRequested)
{
    // Only the requested name is lower-cased, so a stored name holding upper case never matches.
    // Stored "name" matches "Name" and "NAME", while stored "Name" matches nothing. At the end of
    // the request the stored name must end too, so "name" does not match "nam".
    for (; *pszRequested; ++pszStored, ++pszRequested)
        if (*pszStored != static_cast<char>(std::tolower(static_cast<unsigned char>(*pszRequested))))
            return false;
    return *pszStored == '\0';
}

CQXColumn* NextColumn(const CQXColumn* pColumn)
{
    // LinkColumn links only columns, so every sibling this walk reaches is one and the cast holds.
    return static_cast<CQXColumn*>(pColumn->GetNextObject());
}

CQXColumn* PreviousColumn(const CQXColumn* pColumn)
{
    return static_cast<CQXColumn*>(pColumn->GetPreviousObject());
}

bool HasKey(const SQXTableIndex* pIndex, const CQXColumn* pColumn)
{
    // A linear search of the key array, so its cost grows with the index's key count. It decides
    // which indexes a written column can put out of order.
    return std::find(pIndex->ppKeyColumns, pIndex->ppKeyColumns + pIndex->lKeyCount, pColumn) !=
           pIndex->ppKeyColumns + pIndex->lKeyCount;
}

// The order of the free-atom heap: the lowest atom on top. A lambda, like every
// comparator here, so that the algorithms' instances stay inside the library.
constexpr auto kLowerAtomFirst = [](long lAtomA, long lAtomB) { return lAtomA > lAtomB; };

// Cuts 'pVector' to 'cSize' entries and gives its room back once most of it is unused.
void ShrinkVector(std::vector<long>* pVector, std::size_t cSize)
{
    // The vector is resized first, so its entries are right whether or not the room can be given
    // back.
    pVector->resize(cSize);
    // With capacity 100, a size of 24 gives the room back while a size of 25 keeps it. A vector
    // that shrinks a little and grows again is then not reallocated each time.
    if (pVector->size() < pVector->capacity() / 4) {
        try {
            // shrink_to_fit reallocates and may throw. The failure is swallowed because the vector
            // already holds the right entries and only spare room stays.
            pVector->shrink_to_fit();
        } catch (const std::bad_alloc&) {
        }
    }
}

// 'lOrder' of key 'lKey' as the index orders it.
long Directed(const SQXTableIndex* pIndex, long lKey, long lOrder)
{
    // Only kDescending flips the sign; any other direction character, an unknown one included,
    // orders ascending. A column order of -1 on a descending key gives 1, so that row goes after.
    return pIndex->pcDirections[lKey] == SQXTableIndex::kDescending ? -lOrder : lOrder;
}

}  // namespace

// Every pointer starts null so that the destructor can run on an index that BuildIndex abandons
// partway through its allocations.
SQXTableIndex::SQXTableIndex()
    : szName{}
    , lKeyCount(0)
    , ppKeyColumns(nullptr)
    , pcDirections(nullptr)
    , pRowMapColumn(nullptr)
    , bBuilt(false)
    , plKeySnapshot(nullptr)
{
}

// The key array holds pointers to the table's own columns, so only the array is freed and never
// the columns. pRowMapColumn is the index's own column, made by FillIndexColumn, and it dies with
// the index.
SQXTableIndex::~SQXTableIndex()
{
    delete pRowMapColumn;
    delete[] ppKeyColumns;
    delete[] pcDirections;
    delete[] plKeySnapshot;
}

// A negative pending count becomes 0. The pending rows are made only when the first column
// arrives, in FillNewColumn.
CQXTable::CQXTable(long lPendingRows)
    : m_lPendingRows(std::max(lPendingRows, 0L))
{
    SetObjectTag("__OT__");
    // Puts the row map in slot 0 and makes it current, so the table always has at least this
    // index.
    DefineRowMap();
}

CQXTable::~CQXTable()
{
    for (long lSlot = kRowMapSlot + 1; lSlot < kIndexSlots; ++lSlot)
        delete m_apIndexes[lSlot];
    CQXColumn* pColumn = m_pFirstColumn;
    while (pColumn) {
        CQXColumn* pNext = NextColumn(pColumn);
        delete pColumn;
        pColumn = pNext;
    }
}

// A second call, such as the one CQXSymbolTable makes, rewrites the same name and puts the same
// member back in slot 0. std::max keeps the index count from counting the row map twice, and the
// row map becomes current again. Returns 0 in every case.
long CQXTable::DefineRowMap()
{
    CopyTextBounded(m_tRowMap.szName, SQXTableIndex::kNameCapacity, kRowMapName);
    m_tRowMap.bBuilt = true;  // the row order is always right
    m_apIndexes[kRowMapSlot] = &m_tRowMap;
    m_lIndexCount = std::max(m_lIndexCount, 1L);
    SwitchIndex(kRowMapSlot);
    return 0;
}

long CQXTable::AppendColumn(const char* pszName, EQXDataType eType, long lLength)
{
    // Returns the new column's number, which is the column count after linking: three appends to
    // an empty table return 1, 2 and 3, which the symbol table's constructor checks. A column with
    // no storage, or whose values cannot be made, is deleted and -3 returned.
    CQXColumn* pColumn = new (std::nothrow) CQXColumn(pszName, eType, lLength);
    if (!pColumn || !pColumn->HasStorage() || FillNewColumn(pColumn) != 0) {
        delete pColumn;
        return -3;
    }
    LinkColumn(pColumn);
    return m_lColumnCount;
}

// Gives a made column its default values: the pending rows when the table has made
// none yet, else one for every atom of the rows, so that atoms stay aligned.
long CQXTable::FillNewColumn(CQXColumn* pColumn)
{
    // While the next serial is above 1 or nothing is pending, the column gets one default value
    // per existing atom. Otherwise the pending rows are made now. CQXTable(5) with its first
    // column gives atoms and rows 1 to 5, serials 1 to 5 and next serial 6; later columns then
    // take the first branch with 5 atoms.
    if (m_lNextSerial > 1 || m_lPendingRows == 0)
        return pColumn->InflateColumn(m_lAtomCount);
    if (pColumn->InflateColumn(m_lPendingRows) != 0 || !MakeRows(m_lPendingRows))
        return -1;
    // Cleared so the pending rows are made once only.
    m_lPendingRows = 0;
    return 0;
}

bool CQXTable::MakeRows(long lRows)
{
    try {
        // One slot per atom plus slot 0, which no atom uses, so atoms index the vector from 1. A
        // serial of 0 marks a free atom.
        m_alSerials.assign(static_cast<std::size_t>(lRows) + 1, 0L);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The row order starts over: atom k holds serial k at row k, the free heap is emptied and no
    // row is current.
    RowOrder().Clear();
    if (!RowOrder().Reserve(lRows))
        return false;
    for (long lAtom = 1; lAtom <= lRows; ++lAtom) {
        m_alSerials[lAtom] = lAtom;
        RowOrder().InsertAt(lAtom, lAtom);
    }
    m_alFreeAtoms.clear();
    m_lAtomCount = lRows;
    m_lRowCount = lRows;
    m_lNextSerial = lRows + 1;
    m_lCurrentRow = 0;
    ++m_lChangeCount;
    return true;
}

// A made column arrives with its own atoms. As the first column it fixes the rows: its atom count
// becomes the row count and any pending rows are dropped. A later column may be shorter and is
// padded with defaults up to the atom count, but it may never be longer. The table owns the column
// only once it is linked; after -3 it stays the caller's.
long CQXTable::AppendColumn(CQXColumn* pColumn)
{
    if (!pColumn || !pColumn->HasStorage())
        return -3;
    long lAtoms = pColumn->GetAtomsInColumn();
    if (m_lColumnCount == 0) {
        if (!MakeRows(lAtoms))
            return -3;
        m_lPendingRows = 0;
    } else {
        // Atoms beyond the rows' would hold values of rows the table never made.
        if (lAtoms > m_lAtomCount)
            return -3;
        for (; lAtoms < m_lAtomCount; ++lAtoms)
            if (pColumn->AppendValue() != 0)
                return -3;
    }
    LinkColumn(pColumn);
    return m_lColumnCount;
}

void CQXTable::LinkColumn(CQXColumn* pColumn)
{
    // Appends at the tail of the doubly linked list and leaves the cursor on the new column,
    // numbered with the new count.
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
    // The cursor caches the column last reached and its number, so that GetColumn can walk from
    // there. A null column sets the number to 0, so the cursor is never half set.
    m_pCursorColumn = pColumn;
    m_lCursorNumber = pColumn ? lNumber : 0;
    return pColumn;
}

// The first and last columns are reached directly; any other is walked to from the cursor, forward
// or back. With 10 columns and the cursor on 4, column 6 takes two steps forward and column 3 one
// step back. The walk relies on the cursor's number matching its place, which ExtractColumn keeps.
CQXColumn* CQXTable::GetColumn(long lColumn)
{
    if (lColumn < 1 || lColumn > m_lColumnCount)
        return nullptr;
    if (lColumn == 1)
        return SetCursor(m_pFirstColumn, 1);
    if (lColumn == m_lColumnCount)
        return SetCursor(m_pLastColumn, lColumn);
    // With no cursor the walk starts from the first column, numbered 1.
    CQXColumn* pColumn = m_pCursorColumn ? m_pCursorColumn : m_pFirstColumn;
    long lNumber = m_pCursorColumn ? m_lCursorNumber : 1;
    for (; lNumber < lColumn; ++lNumber)
        pColumn = NextColumn(pColumn);
    for (; lNumber > lColumn; --lNumber)
        pColumn = PreviousColumn(pColumn);
    return SetCursor(pColumn, lColumn);
}

// A linear search by NameMatches. Being const, it leaves the cursor where it was, and it writes
// the number only on a match.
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
    // The index column name yields the current index's own column, filled on demand; that column
    // is not in the column list.
    if (NameMatches(kIndexColumnName, pszName))
        return FillIndexColumn(CurrentIndex());
    // Only the part after the first dot counts, so "t.name" finds the column "name".
    // GetColumnNumber strips nothing.
    if (const char* pszDot = std::strchr(pszName, '.'))
        pszName = pszDot + 1;
    long lNumber = 0;
    CQXColumn* pColumn = FindColumn(pszName, &lNumber);
    return pColumn ? SetCursor(pColumn, lNumber) : nullptr;
}

long CQXTable::GetColumnNumber(const char* pszName)
{
    // Gives -3 for a null, empty or unknown name; a match also moves the cursor.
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
    // Moves the cursor as a side effect, as GetColumn does.
    return GetColumn(lColumn) != nullptr;
}

bool CQXTable::VerifyColumn(const char* pszName)
{
    return GetColumnNumber(pszName) > 0;
}

CQXColumn* CQXTable::ExtractColumn(long lColumn)
{
    // Returns the column unlinked and owned by the caller, with its values still in it.
    CQXColumn* pColumn = GetColumn(lColumn);
    if (!pColumn)
        return nullptr;
    // Indexes keyed on the column are deleted first, so that no index keeps a pointer to it.
    DeleteIndexesKeyedOn(pColumn);
    // The neighbours are read before unlinking, and the cursor moves to one of them. Extracting
    // column 3 of 5 leaves the cursor on the old 2, still numbered 2; extracting column 1 leaves
    // it on the old 2, now numbered 1.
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
    // An unknown name gives -3, which GetColumn refuses, so the result is null.
    return ExtractColumn(GetColumnNumber(pszName));
}

long CQXTable::DeleteColumn(long lColumn)
{
    // Gives -3 when no column has the number; otherwise the column is freed with its values.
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
    // The text is converted to the column's own type in a buffer. The buffer is released with
    // std::free whether or not the fill succeeds, and a text that does not convert gives false.
    void* pValue = pColumn ? pColumn->ConvertStringToLocalDataType(pszText) : nullptr;
    bool bDone = pValue && InitializeColumn(lColumn, static_cast<const void*>(pValue));
    std::free(pValue);
    return bDone;
}

// A key column refilled leaves its indexes stale; the next use sorts them again.
bool CQXTable::InitializeColumn(long lColumn, const void* pValue)
{
    CQXColumn* pColumn = GetColumn(lColumn);
    // Every atom, free ones included, is given the value; the row count plays no part.
    if (!pColumn || pColumn->InflateColumn(m_lAtomCount, pValue) != 0)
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
    // Only the listed columns count; the indexes' own columns are left out.
    for (CQXColumn* pColumn = m_pFirstColumn; pColumn; pColumn = NextColumn(pColumn))
        lBytes += pColumn->GetBytesInColumn();
    return lBytes;
}

// The lowest free atom first, so that the atoms at the end are the first to fall free
// and go back.
long CQXTable::TakeAtom()
{
    // The heap may hold stale entries: an atom cut off by TrimAtoms, or one made again since. For
    // example, atom 5 is freed, trimmed away, then made again by GrowAtoms with a serial, and its
    // old entry is still in the heap. Both cases are popped and skipped.
    while (!m_alFreeAtoms.empty()) {
        std::pop_heap(m_alFreeAtoms.begin(), m_alFreeAtoms.end(), kLowerAtomFirst);
        long lAtom = m_alFreeAtoms.back();
        m_alFreeAtoms.pop_back();
        if (lAtom > m_lAtomCount || m_alSerials[lAtom] != 0)
            continue;  // given back at the end, or taken again since
        // Every column's value at a reused atom is reset, so the new row does not keep the old
        // row's values.
        for (CQXColumn* pColumn = m_pFirstColumn; pColumn; pColumn = NextColumn(pColumn))
            pColumn->ResetValue(lAtom);
        return lAtom;
    }
    // When no usable free atom is left, the columns grow by one.
    return GrowAtoms();
}

// Room is reserved everywhere first, so a failure leaves the table as it was.
long CQXTable::GrowAtoms()
{
    // The new atom is always one past the last. The serial vector grows only when it has no slot
    // for the atom, since trimming may leave it larger.
    long lAtom = m_lAtomCount + 1;
    try {
        if (m_alSerials.size() <= static_cast<std::size_t>(lAtom))
            m_alSerials.resize(static_cast<std::size_t>(lAtom) + 1, 0L);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    // Slot 0 is included, so the row map's tree reserves room too. Unbuilt indexes get their room
    // when they are rebuilt.
    for (long lSlot = kRowMapSlot; lSlot < kIndexSlots; ++lSlot)
        if (m_apIndexes[lSlot] && m_apIndexes[lSlot]->bBuilt && !m_apIndexes[lSlot]->tOrder.Reserve(lAtom))
            return 0;
    for (CQXColumn* pColumn = m_pFirstColumn; pColumn; pColumn = NextColumn(pColumn))
        if (pColumn->ReserveAtom() != 0)
            return 0;
    // Values are appended only after every reserve has succeeded, so an early return above leaves
    // no column longer than the others.
    for (CQXColumn* pColumn = m_pFirstColumn; pColumn; pColumn = NextColumn(pColumn))
        pColumn->AppendValue();
    m_lAtomCount = lAtom;
    return lAtom;
}

void CQXTable::FreeAtom(long lAtom)
{
    // A serial of 0 is what marks the atom free, for TakeAtom, TrimAtoms and SerialOf.
    m_alSerials[lAtom] = 0;
    try {
        // If push_back throws, the heap is unchanged because push_heap never ran.
        m_alFreeAtoms.push_back(lAtom);
        std::push_heap(m_alFreeAtoms.begin(), m_alFreeAtoms.end(), kLowerAtomFirst);
    } catch (const std::bad_alloc&) {
        // Unlisted, the atom waits for the end of the columns to fall free.
    }
    TrimAtoms();
}

// Gives back the free atoms at the end of every column, and sweeps the heap once
// most of its entries have gone stale.
void CQXTable::TrimAtoms()
{
    // Walks back from the end over free atoms. With serials (s, s, 0, s, 0, 0) on atoms 1 to 6 it
    // stops at 4. The columns and trees are cut to 4 atoms and the serial vector to 5 slots, while
    // atom 3 stays free in the heap.
    long lAtoms = m_lAtomCount;
    while (lAtoms > 0 && m_alSerials[lAtoms] == 0)
        --lAtoms;
    if (lAtoms < m_lAtomCount) {
        m_lAtomCount = lAtoms;
        for (CQXColumn* pColumn = m_pFirstColumn; pColumn; pColumn = NextColumn(pColumn))
            pColumn->TruncateColumn(lAtoms);
        for (long lSlot = kRowMapSlot; lSlot < kIndexSlots; ++lSlot)
            if (m_apIndexes[lSlot])
                m_apIndexes[lSlot]->tOrder.Truncate(lAtoms);
        ShrinkVector(&m_alSerials, static_cast<std::size_t>(lAtoms) + 1);
    }
    // The free atoms are those that hold no row. The heap is swept when it holds more than twice
    // that number plus the slack: with 3 free atoms, a heap of 23 entries is swept and one of 22
    // is not.
    std::size_t cFree = static_cast<std::size_t>(m_lAtomCount - m_lRowCount);
    if (m_alFreeAtoms.size() <= 2 * cFree + kFreeHeapSlack)
        return;
    // The sweep drops entries beyond the atoms or with a serial. It sorts so that duplicates sit
    // together, drops those, and then builds the heap again.
    std::erase_if(m_alFreeAtoms, [this](long lAtom) { return lAtom > m_lAtomCount || m_alSerials[lAtom] != 0; });
    std::sort(m_alFreeAtoms.begin(), m_alFreeAtoms.end(), kLowerAtomFirst);
    m_alFreeAtoms.erase(std::unique(m_alFreeAtoms.begin(), m_alFreeAtoms.end()), m_alFreeAtoms.end());
    std::make_heap(m_alFreeAtoms.begin(), m_alFreeAtoms.end(), kLowerAtomFirst);
    ShrinkVector(&m_alFreeAtoms, m_alFreeAtoms.size());
}

long CQXTable::AddRow(long lRowNumber)
{
    // Records which indexes are fresh before anything changes, and KeepFresh stamps them again at
    // the end. Whatever the new row does to their key columns' change counts, the indexes that
    // PlaceInIndexes kept in order still count as fresh.
    std::uint32_t uFresh = FreshIndexes();
    long lAtom = TakeAtom();
    // No atom could be made, so nothing has changed and -1 is returned.
    if (lAtom == 0) {
        KeepFresh(uFresh);
        return -1;
    }
    // Serials only grow and are never given out twice, unlike atoms.
    long lSerial = m_lNextSerial++;
    m_alSerials[lAtom] = lSerial;
    // The row goes into the row order before the indexes, because GoesBefore breaks key ties by
    // row-order rank, which the new atom must already have.
    RowOrder().InsertAt(lAtom, lRowNumber);
    ++m_lRowCount;
    PlaceInIndexes(lAtom);
    KeepFresh(uFresh);
    // The callers make the row map current first, so this number is the new row's position in the
    // order they read.
    m_lCurrentRow = lRowNumber;
    ++m_lChangeCount;
    return lSerial;
}

long CQXTable::AppendRow()
{
    // With the row map current, the row made at the end is the current row in that order, which
    // later SetValue calls on the current row write. Returns the new serial or -1.
    SwitchIndex(kRowMapSlot);
    return AddRow(m_lRowCount + 1);
}

long CQXTable::InsertRow(long lRow)
{
    // Only existing positions are accepted. The new row takes lRow, and the rows from lRow on move
    // one further; use AppendRow to add at the end. Returns 0, not the serial.
    if (lRow < 1 || lRow > m_lRowCount)
        return -2;
    SwitchIndex(kRowMapSlot);
    return AddRow(lRow) < 0 ? -1 : 0;
}

// 'lPosition', or the current row for 0, with the current index made fresh; -2 for
// a position outside 1 to the row count, -1 when the index cannot be rebuilt.
long CQXTable::ResolvePosition(long lPosition)
{
    // Positions are in the current index's order. The index is made fresh first, because its tree
    // gives the atom at a position.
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
    long lAtom = AtomAtPosition(lPosition);
    if (lAtom == 0)
        return -2;
    // The same freshness guard as in AddRow, taken around the removal.
    std::uint32_t uFresh = FreshIndexes();
    // The atom leaves the indexes and the row order before its values and serial go, so nothing
    // reaches a freed atom.
    RemoveFromIndexes(lAtom);
    RowOrder().Erase(lAtom);
    for (CQXColumn* pColumn = m_pFirstColumn; pColumn; pColumn = NextColumn(pColumn))
        pColumn->DeleteValue(lAtom);
    --m_lRowCount;
    FreeAtom(lAtom);
    KeepFresh(uFresh);
    // The same position stays current, and it now holds the next row. Deleting row 2 of 5 leaves
    // 2; deleting the last of 5 leaves 4; deleting the only row leaves 0.
    m_lCurrentRow = std::min(lPosition, m_lRowCount);
    ++m_lChangeCount;
    return 0;
}

long CQXTable::DeleteRow()
{
    // Deletes the current row of the current index.
    return DeleteRowByRowNumber(0);
}

// The atom at 'lPosition' of the current index, which must be fresh; 0 for none.
long CQXTable::AtomAtPosition(long lPosition) const
{
    // No refresh happens here; callers go through ResolvePosition or GetRowNumberByKey first.
    return CurrentIndex()->tOrder.AtomAt(lPosition);
}

long CQXTable::SerialOf(long lAtom) const
{
    // Gives 0 for atoms beyond the columns and for free ones.
    return lAtom > 0 && lAtom <= m_lAtomCount ? m_alSerials[lAtom] : 0;
}

long CQXTable::GetColumnRowNumber(long lPosition)
{
    // Returns the serial of the row at that position of the current index: -2 when there is no
    // such row, -1 when the index cannot be sorted.
    lPosition = ResolvePosition(lPosition);
    if (lPosition < 0)
        return lPosition;
    long lSerial = SerialOf(AtomAtPosition(lPosition));
    return lSerial > 0 ? lSerial : -2;
}

// The atom at 'lPosition' (0: the current row), which becomes the current row; 0 for
// a bad position, which leaves the current row as it was.
long CQXTable::TakePosition(long lPosition)
{
    // The current row moves only for a valid position.
    lPosition = ResolvePosition(lPosition);
    if (lPosition < 0)
        return 0;
    m_lCurrentRow = lPosition;
    return AtomAtPosition(lPosition);
}

void* CQXTable::GetValueByRowNumber(long lColumn, long lPosition)
{
    // The current row moves even when the column turns out to be unknown.
    long lAtom = TakePosition(lPosition);
    CQXColumn* pColumn = lAtom > 0 ? GetColumn(lColumn) : nullptr;
    return pColumn ? pColumn->GetColumnValue(lAtom) : nullptr;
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
    long lAtom = TakePosition(lPosition);
    if (lAtom <= 0)
        return nullptr;
    // Null for a bad position; an unknown column gives back pszText as it came.
    return pColumn ? pColumn->GetFormatedColumnValue(lAtom, pszText, cbCapacity) : pszText;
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

// Writes one cell of the row at the position: through the column's text conversion when pszText is
// given, else as a raw value. Built indexes keyed on the column place the row again. The freshness
// guard keeps fresh indexes fresh whatever the write does to change counts. Returns the column's
// result, -2 for a bad position, or -3 for an unknown column.
long CQXTable::SetValueAt(long lColumn, const char* pszText, const void* pValue, long lPosition)
{
    long lAtom = TakePosition(lPosition);
    if (lAtom <= 0)
        return -2;
    CQXColumn* pColumn = GetColumn(lColumn);
    if (!pColumn)
        return -3;
    std::uint32_t uFresh = FreshIndexes();
    long lResult = pszText ? pColumn->SetColumnValue(lAtom, pszText, CQXColumn::kReplace)
                           : pColumn->SetColumnValue(lAtom, pValue, CQXColumn::kReplace);
    ReplaceInIndexesKeyedOn(pColumn, lAtom);
    KeepFresh(uFresh);
    ++m_lChangeCount;
    return lResult;
}

long CQXTable::SetValueByRowNumber(long lColumn, const char* pszText, long lPosition)
{
    // A null text becomes an empty text, so the call still takes the text form rather than writing
    // a null raw value.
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
    // Anything outside 1 to the row count leaves no row current; the index is not refreshed here.
    m_lCurrentRow = (lPosition >= 1 && lPosition <= m_lRowCount) ? lPosition : 0;
}

long CQXTable::ResetCurrentRow()
{
    // 1 on a table with rows, 0 on an empty one.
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
    // At the last row it returns 0 and leaves the current row where it is; GetPreviousRow does the
    // same at the first row.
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

long CQXTable::GetNextEqualRow()
{
    // Returns -4 with no current row or on the last row. The row map has no keys, so KeyOrder
    // gives 0 there and every next row counts as equal.
    if (m_lCurrentRow < 1 || m_lCurrentRow >= m_lRowCount)
        return -4;
    if (RefreshCurrentIndex() != 0)
        return -1;
    const SQXTableIndex* pIndex = CurrentIndex();
    long lAtom = pIndex->tOrder.AtomAt(m_lCurrentRow);
    if (KeyOrder(pIndex, lAtom, pIndex->tOrder.Next(lAtom)) != 0) {
        // The keys differ, so the run of equal rows is over and no row is left current.
        m_lCurrentRow = 0;
        return -4;
    }
    return ++m_lCurrentRow;
}

// Defines or replaces a named index from pairs of column name and direction text. Two keys take
// four texts, such as "name", "A", "serialno", "D". The index starts unbuilt and is sorted at its
// first use.
long CQXTable::DefineIndexFromPairs(const char* pszName, long lKeyCount, const char* const* ppszPairs, long lTexts)
{
    // The name must fit szName with its terminator and must not be the row map's name.
    if (!pszName || !*pszName || std::strlen(pszName) >= SQXTableIndex::kNameCapacity ||
        std::strcmp(pszName, kRowMapName) == 0)
        return -3;
    if (lKeyCount < 1 || lTexts != 2 * lKeyCount)
        return -3;
    // A known name is replaced in its own slot. A new name takes the first free slot after the row
    // map, or gets -1 when no slot is free.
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
    // Replacing keeps the count the same, and if the old index was current, the new one is current
    // in its place.
    if (m_apIndexes[lSlot])
        delete m_apIndexes[lSlot];
    else
        ++m_lIndexCount;
    m_apIndexes[lSlot] = pIndex;
    return 0;
}

long CQXTable::BuildIndex(const char* pszName, long lKeyCount, const char* const* ppszPairs, SQXTableIndex** ppIndex)
{
    // All allocations come first, and the snapshot starts zeroed. Any failure deletes the whole
    // index, so nothing half made reaches a slot.
    SQXTableIndex* pIndex = new (std::nothrow) SQXTableIndex();
    if (!pIndex)
        return -1;
    CopyTextBounded(pIndex->szName, SQXTableIndex::kNameCapacity, pszName);
    pIndex->lKeyCount = lKeyCount;
    pIndex->ppKeyColumns = new (std::nothrow) CQXColumn*[lKeyCount];
    pIndex->pcDirections = new (std::nothrow) char[lKeyCount];
    pIndex->plKeySnapshot = new (std::nothrow) long[lKeyCount]();
    if (!pIndex->ppKeyColumns || !pIndex->pcDirections || !pIndex->plKeySnapshot) {
        delete pIndex;
        return -1;
    }
    for (long k = 0; k < lKeyCount; ++k) {
        const char* pszColumn = ppszPairs[2 * k];
        const char* pszDirection = ppszPairs[2 * k + 1];
        // An index's own column is no key: it is written from the index.
        CQXColumn* pColumn = (pszColumn && !NameMatches(kIndexColumnName, pszColumn)) ? GetColumn(pszColumn) : nullptr;
        // GetColumn resolves the name, so a dot prefix is dropped and the cursor moves. An unknown
        // column fails the whole index with -3.
        if (!pColumn) {
            delete pIndex;
            return -3;
        }
        pIndex->ppKeyColumns[k] = pColumn;
        // Only the first character counts; a missing or empty direction means ascending.
        pIndex->pcDirections[k] = (pszDirection && *pszDirection) ? *pszDirection : SQXTableIndex::kAscending;
    }
    *ppIndex = pIndex;
    return 0;
}

long CQXTable::FindIndexSlot(const char* pszName) const
{
    // The compare is exact and case-sensitive, unlike column names. Slot 0 is searched too, so the
    // row map's name gives 0.
    for (long lSlot = kRowMapSlot; lSlot < kIndexSlots; ++lSlot)
        if (m_apIndexes[lSlot] && std::strcmp(m_apIndexes[lSlot]->szName, pszName) == 0)
            return lSlot;
    return -1;
}

long CQXTable::SelectIndex(const char* pszName)
{
    // Null or empty selects the row map; an unknown name gives -3 and keeps the current index. No
    // sorting happens here.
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
    // A bad or empty slot is ignored, and the current index stays as it was.
    if (lSlot >= 0 && lSlot < kIndexSlots && m_apIndexes[lSlot])
        m_lCurrentSlot = lSlot;
}

long CQXTable::KeyOrder(const SQXTableIndex* pIndex, long lAtomA, long lAtomB)
{
    // The first key whose values differ decides, in that key's direction; 0 only when every key is
    // equal.
    for (long k = 0; k < pIndex->lKeyCount; ++k)
        if (long lOrder = pIndex->ppKeyColumns[k]->CompareValue(lAtomA, lAtomB))
            return Directed(pIndex, k, lOrder);
    return 0;
}

long CQXTable::SearchOrder(const SQXTableIndex* pIndex, const void* const* ppKeys, long lAtom)
{
    // As KeyOrder, but comparing the search keys with the atom's values: a positive result means
    // the keys sort after the atom.
    for (long k = 0; k < pIndex->lKeyCount; ++k)
        if (long lOrder = pIndex->ppKeyColumns[k]->CompareValue(ppKeys[k], lAtom))
            return Directed(pIndex, k, lOrder);
    return 0;
}

// Rows with equal keys keep the order of their row numbers.
bool CQXTable::GoesBefore(const SQXTableIndex* pIndex, long lAtomA, long lAtomB) const
{
    long lOrder = KeyOrder(pIndex, lAtomA, lAtomB);
    if (lOrder != 0)
        return lOrder < 0;
    // Row-order ranks are unique, so two distinct rows never tie. The order is strict, as
    // std::sort needs, and rows with equal keys come out in row order.
    return RowOrder().RankOf(lAtomA) < RowOrder().RankOf(lAtomB);
}

bool CQXTable::IsIndexStale(const SQXTableIndex* pIndex) const
{
    // The row map is never stale and an unbuilt index always is. Otherwise, any key column whose
    // change count differs from the one taken at the last sort makes the index stale.
    if (pIndex == &m_tRowMap)
        return false;
    if (!pIndex->bBuilt)
        return true;
    for (long k = 0; k < pIndex->lKeyCount; ++k)
        if (pIndex->ppKeyColumns[k]->GetChangeCount() != pIndex->plKeySnapshot[k])
            return true;
    return false;
}

bool CQXTable::IndexIsStale() const
{
    return IsIndexStale(CurrentIndex());
}

void CQXTable::TakeSnapshot(SQXTableIndex* pIndex) const
{
    for (long k = 0; k < pIndex->lKeyCount; ++k)
        pIndex->plKeySnapshot[k] = pIndex->ppKeyColumns[k]->GetChangeCount();
}

// Sorts the rows by their keys, and rows with equal keys by row number.
long CQXTable::RebuildIndex(SQXTableIndex* pIndex)
{
    if (pIndex == &m_tRowMap)
        return 0;
    std::vector<long> alAtoms;
    try {
        alAtoms.reserve(static_cast<std::size_t>(m_lRowCount));
    } catch (const std::bad_alloc&) {
        return -1;
    }
    // Room in the tree is reserved before the tree is cleared, so a failure returns -1 with the
    // old order in place.
    if (!pIndex->tOrder.Reserve(m_lAtomCount))
        return -1;
    // Gathers the atoms in row order, sorts them, and inserts them again at ranks 1 to n.
    RowOrder().Collect(&alAtoms);
    std::sort(alAtoms.begin(), alAtoms.end(),
              [this, pIndex](long lAtomA, long lAtomB) { return GoesBefore(pIndex, lAtomA, lAtomB); });
    pIndex->tOrder.Clear();
    long lRank = 0;
    for (long lAtom : alAtoms)
        pIndex->tOrder.InsertAt(lAtom, ++lRank);
    pIndex->bBuilt = true;
    // The snapshot marks the index fresh for the key columns' change counts as they are now.
    TakeSnapshot(pIndex);
    return 0;
}

long CQXTable::UpdateIndex()
{
    // Sorts the current index even when it is fresh.
    return RebuildIndex(CurrentIndex());
}

long CQXTable::RefreshCurrentIndex()
{
    return IsIndexStale(CurrentIndex()) ? RebuildIndex(CurrentIndex()) : 0;
}

std::uint32_t CQXTable::FreshIndexes() const
{
    std::uint32_t uFresh = 0;
    // One bit per index slot; the loop skips slot 0, which is never stale.
    for (long lSlot = kRowMapSlot + 1; lSlot < kIndexSlots; ++lSlot)
        if (m_apIndexes[lSlot] && !IsIndexStale(m_apIndexes[lSlot]))
            uFresh |= 1u << lSlot;
    return uFresh;
}

void CQXTable::KeepFresh(std::uint32_t uFresh)
{
    // Only the indexes that were fresh before are stamped again; one that was stale stays stale.
    for (long lSlot = kRowMapSlot + 1; lSlot < kIndexSlots; ++lSlot)
        if (uFresh & (1u << lSlot))
            TakeSnapshot(m_apIndexes[lSlot]);
}

// A stale index is kept in step too: its tree holds every row, in whatever order,
// until it is sorted again.
void CQXTable::PlaceInIndexes(long lAtom)
{
    for (long lSlot = kRowMapSlot + 1; lSlot < kIndexSlots; ++lSlot) {
        SQXTableIndex* pIndex = m_apIndexes[lSlot];
        // Unbuilt indexes are skipped, and their rebuild takes every row.
        if (pIndex && pIndex->bBuilt)
            pIndex->tOrder.InsertOrdered(
                lAtom, [this, pIndex](long lAtomA, long lAtomB) { return GoesBefore(pIndex, lAtomA, lAtomB); });
    }
}

void CQXTable::RemoveFromIndexes(long lAtom)
{
    // Every index present loses the atom, built or not.
    for (long lSlot = kRowMapSlot + 1; lSlot < kIndexSlots; ++lSlot)
        if (m_apIndexes[lSlot])
            m_apIndexes[lSlot]->tOrder.Erase(lAtom);
}

void CQXTable::ReplaceInIndexesKeyedOn(const CQXColumn* pColumn, long lAtom)
{
    for (long lSlot = kRowMapSlot + 1; lSlot < kIndexSlots; ++lSlot) {
        SQXTableIndex* pIndex = m_apIndexes[lSlot];
        // Only built indexes with the column as a key can fall out of order after the write. The
        // row is taken out and put back where its new key belongs.
        if (pIndex && pIndex->bBuilt && HasKey(pIndex, pColumn)) {
            pIndex->tOrder.Erase(lAtom);
            pIndex->tOrder.InsertOrdered(
                lAtom, [this, pIndex](long lAtomA, long lAtomB) { return GoesBefore(pIndex, lAtomA, lAtomB); });
        }
    }
}

// Writes the index into its column: the serials by row number for the row map, the
// row numbers by position for any other index. Null without memory.
CQXColumn* CQXTable::FillIndexColumn(SQXTableIndex* pIndex)
{
    // The index's own column is made once, named after the index and owned by it.
    if (!pIndex->pRowMapColumn) {
        pIndex->pRowMapColumn = new (std::nothrow) CQXColumn(pIndex->szName, eQXTypeLong, 0);
        if (pIndex->pRowMapColumn && !pIndex->pRowMapColumn->HasStorage()) {
            delete pIndex->pRowMapColumn;
            pIndex->pRowMapColumn = nullptr;
        }
    }
    CQXColumn* pColumn = pIndex->pRowMapColumn;
    // A stale index is sorted first. The column is then emptied and refilled with one entry per
    // position.
    if (!pColumn || (IsIndexStale(pIndex) && RebuildIndex(pIndex) != 0) || pColumn->InflateColumn(0) != 0)
        return pColumn;
    for (long lPosition = 1; lPosition <= m_lRowCount; ++lPosition) {
        long lAtom = pIndex->tOrder.AtomAt(lPosition);
        // For the row map, each entry is the serial of the row at that position. For any other
        // index, it is the row-order number of that position's row: rows 1 to 3 with names "b",
        // "a", "c" under a name index give 2, 1, 3.
        std::int64_t iEntry = pIndex == &m_tRowMap ? SerialOf(lAtom) : RowOrder().RankOf(lAtom);
        if (pColumn->AppendValue(static_cast<const void*>(&iEntry)) != 0)
            break;
    }
    return pColumn;
}

long CQXTable::GetSearchBound(long lRows)
{
    // The bound grows with the logarithm of the row count. 1 row gives 1; 1000 rows give 6.908 /
    // 0.30103 = 22.95, plus 1, cut to 23. Only the dump prints it here.
    if (lRows <= 0)
        return 0;
    // The quotient stays below 70 for any long, so the cast is defined.
    return static_cast<long>(std::log(static_cast<double>(lRows)) / kSearchBoundDivisor + 1.0);
}

// The first position whose keys all equal the search keys.
long CQXTable::GetRowNumberByKey(const void* const* ppKeys, long lKeyCount)
{
    const SQXTableIndex* pIndex = CurrentIndex();
    // The key count must match the current index. The row map has no keys, so a search through it
    // gives -3.
    if (!ppKeys || pIndex->lKeyCount < 1 || lKeyCount != pIndex->lKeyCount)
        return -3;
    if (RefreshCurrentIndex() != 0)
        return -1;
    long lAtom = FirstAtomWithKeys(pIndex, ppKeys);
    // When no row has the keys, the result is -4 and no row is left current.
    if (lAtom == 0) {
        m_lCurrentRow = 0;
        return -4;
    }
    // The match becomes the current row, and its position in the current index is returned.
    m_lCurrentRow = pIndex->tOrder.RankOf(lAtom);
    return m_lCurrentRow;
}

// The index is in key order, so the first row with the keys is the first row not
// below them, when it matches them.
long CQXTable::FirstAtomWithKeys(const SQXTableIndex* pIndex, const void* const* ppKeys)
{
    // The predicate holds while a row sorts before the keys, and the first row where it fails is
    // the only candidate. Equal keys are ordered by row order, so the row found is the earliest
    // match in row order.
    long lAtom = pIndex->tOrder.FindFirstNotBelow(
        [pIndex, ppKeys](long lRow) { return SearchOrder(pIndex, ppKeys, lRow) > 0; });
    return lAtom != 0 && SearchOrder(pIndex, ppKeys, lAtom) == 0 ? lAtom : 0;
}

const void* CQXTable::FindValueByKeys(const char* pszIndex, const char* pszColumn, const void* const* ppKeys,
                                      long lKeyCount, bool* pbStale) const
{
    *pbStale = false;
    // Only a named index other than the row map can be searched here, and only with a known
    // column.
    long lSlot = pszIndex && *pszIndex ? FindIndexSlot(pszIndex) : -1;
    long lNumber = 0;
    const CQXColumn* pColumn = pszColumn ? FindColumn(pszColumn, &lNumber) : nullptr;
    if (lSlot <= kRowMapSlot || !pColumn)
        return nullptr;
    const SQXTableIndex* pIndex = m_apIndexes[lSlot];
    if (pIndex->lKeyCount != lKeyCount)
        return nullptr;
    // A const lookup cannot sort, so a stale index yields null with *pbStale set, which tells the
    // caller the row may still exist.
    if (IsIndexStale(pIndex)) {
        *pbStale = true;
        return nullptr;
    }
    long lAtom = FirstAtomWithKeys(pIndex, ppKeys);
    // The current row, the current index and the column cursor all stay where they were.
    return lAtom > 0 ? pColumn->GetColumnValueLocation(lAtom) : nullptr;
}

void* CQXTable::ValueByKeys(long lColumn, const void* const* ppKeys, long lKeyCount)
{
    CQXColumn* pColumn = GetColumn(lColumn);
    if (!pColumn)
        return nullptr;
    // The search goes through the current index, which is sorted first if stale, and the match
    // becomes the current row.
    long lPosition = GetRowNumberByKey(ppKeys, lKeyCount);
    return lPosition > 0 ? pColumn->GetColumnValue(AtomAtPosition(lPosition)) : nullptr;
}

char* CQXTable::FormattedValueByKeys(CQXColumn* pColumn, char* pszText, std::size_t cbCapacity,
                                     const void* const* ppKeys, long lKeyCount)
{
    // pszText comes back unchanged for an unknown column or when no row matches.
    if (!pColumn)
        return pszText;
    long lPosition = GetRowNumberByKey(ppKeys, lKeyCount);
    if (lPosition <= 0)
        return pszText;
    return pColumn->GetFormatedColumnValue(AtomAtPosition(lPosition), pszText, cbCapacity);
}

long CQXTable::SetValueByKeys(long lColumn, const char* pszText, const void* pValue, const void* const* ppKeys,
                              long lKeyCount)
{
    // The column is checked before the search, and a failed search passes its -3, -1 or -4
    // through.
    if (!GetColumn(lColumn))
        return -3;
    long lPosition = GetRowNumberByKey(ppKeys, lKeyCount);
    return lPosition > 0 ? SetValueAt(lColumn, pszText, pValue, lPosition) : lPosition;
}

long CQXTable::EqualRowCount(const void* const* ppKeys, long lKeyCount)
{
    // Counts the run of equal keys from the first match. GetNextEqualRow moves the current row
    // along the run and clears it once a different key follows. Gives 0 when nothing matches.
    if (GetRowNumberByKey(ppKeys, lKeyCount) <= 0)
        return 0;
    long lCount = 1;
    while (GetNextEqualRow() > 0)
        ++lCount;
    return lCount;
}

bool CQXTable::DumpTable(const char* pszSuffix)
{
    // Relaxed order is enough, because the number only has to be unique.
    long lDump = sm_lDumpID.fetch_add(1, std::memory_order_relaxed);
    char szFile[kDumpPathCapacity];
    int nFile = pszSuffix ? std::snprintf(szFile, sizeof szFile, "table_%ld_%ld_%s.txt", GetSerialNumber(), lDump,
                                          pszSuffix)
                          : std::snprintf(szFile, sizeof szFile, "table_%ld_%ld.txt", GetSerialNumber(), lDump);
    // A name that snprintf would cut off is refused rather than used cut, and the file opens
    // relative to the working directory.
    std::FILE* pFile = (nFile >= 0 && static_cast<std::size_t>(nFile) < sizeof szFile) ? std::fopen(szFile, "w")
                                                                                       : nullptr;
    if (!pFile)
        return false;
    std::fprintf(pFile, "Total rows: %ld\n", m_lRowCount);
    std::fprintf(pFile, "Binary chops: %ld\n", GetSearchBound(m_lRowCount));

    // The current index's row-map column leads when an index other than the row map is current.
    CQXColumn* pLead = m_lCurrentSlot != kRowMapSlot ? FillIndexColumn(CurrentIndex()) : nullptr;
    long lAtoms = pLead ? pLead->GetAtomsInColumn() : 0;
    if (pLead)
        std::fprintf(pFile, "%s\t", pLead->GetObjectName());
    for (CQXColumn* pColumn = m_pFirstColumn; pColumn; pColumn = NextColumn(pColumn)) {
        std::fprintf(pFile, "%s\t", pColumn->GetObjectName());
        // Lines go by atom up to the longest column, the lead included, so free atoms appear as
        // lines too.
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
    // True only when closing succeeds, which also flushes what was written.
    return std::fclose(pFile) == 0;
}
