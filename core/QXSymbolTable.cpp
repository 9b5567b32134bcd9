// CQXSymbolTable: a table with the columns "name", "serialno" and "object" and an
// ascending index on each of the first two; lookups walk up the parent tables.

#include "QXSymbolTable.h"

#include "QXDatum.h"
#include "QXErrorID.h"
#include "QXTable.h"

#include <cstring>
#include <new>

namespace {

constexpr const char* kNameIndexName = "name";
constexpr const char* kSerialNoIndexName = "serialno";
// The place of the object column among the columns the constructor appends, so that
// a lookup needs no search for it by name.
constexpr long kObjectColumnNumber = 3;

static_assert(sizeof(long) == 8, "serial numbers are kept in 64-bit columns");
static_assert(sizeof(CQXObject*) == 8, "object pointers are kept in 8-byte atoms");

// Names that can be in the name column: an empty name stands for none there (a name
// too long to be stored leaves the cell empty), so it finds nothing.
bool IsStorableName(const char* pszName)
{
    return pszName && *pszName && strnlen(pszName, CQXSymbolTable::kMaxSymbolNameLength + 1) <=
                                      static_cast<std::size_t>(CQXSymbolTable::kMaxSymbolNameLength);
}

bool IsHidden(const CQXObject* pObject)
{
    return pObject->IsDeleteOnRefCountZero();
}

// Calls 'fnFind' on 'pTable' and then, unless 'bLocalOnly', on the tables that
// enclose it, until one call returns true; whether one did.
template <typename TTable, typename F>
bool FindInTables(TTable* pTable, bool bLocalOnly, F fnFind)
{
    for (; pTable; pTable = bLocalOnly ? nullptr : pTable->GetEnclosingTable())
        if (fnFind(pTable))
            return true;
    return false;
}

CQXObject* ObjectInCell(const void* pCell)
{
    CQXObject* pObject = nullptr;
    std::memcpy(&pObject, pCell, sizeof pObject);
    return pObject;
}

}  // namespace

CQXSymbolTable::CQXSymbolTable()
{
    SetObjectTag("__OLOST__");
    m_pTable = new (std::nothrow) CQXTable(0);
    if (!m_pTable)
        return;
    // Without any part of its shape the table cannot hold symbols; it is dropped, and
    // every operation then fails softly. The row map may be missing too: the table's
    // constructor cannot report that, and asking again makes it or says so.
    if (m_pTable->DefineRowMap() != 0 || m_pTable->AppendColumn(kNameColumnName, eQXTypeString, kMaxSymbolNameLength) < 0 ||
        m_pTable->AppendColumn(kSerialNoColumnName, eQXTypeLong, 0) < 0 ||
        m_pTable->AppendColumn(kObjectColumnName, eQXTypeObject, 0) != kObjectColumnNumber ||
        m_pTable->DefineIndex(kNameIndexName, 1, kNameColumnName, "A") != 0 ||
        m_pTable->DefineIndex(kSerialNoIndexName, 1, kSerialNoColumnName, "A") != 0) {
        delete m_pTable;
        m_pTable = nullptr;
    }
}

CQXSymbolTable::~CQXSymbolTable()
{
    if (m_pTable) {
        for (long lPosition = m_pTable->GetRowCount(); lPosition >= 1; --lPosition) {
            const void* pCell = m_pTable->GetValueByRowNumber(kObjectColumnName, lPosition);
            delete (pCell ? ObjectInCell(pCell) : nullptr);
        }
        delete m_pTable;
    }
}

long CQXSymbolTable::AddSymbol(CQXObject* pObject)
{
    if (!pObject)
        return 0;
    if (!m_pTable || m_pTable->AppendRow() < 0)
        return kErrorOutOfMemory;
    // The raw form copies the text itself: a name longer than the column leaves its
    // cell empty.
    m_pTable->SetValue(kNameColumnName, static_cast<const void*>(pObject->GetObjectName()));
    long lSerial = pObject->GetSerialNumber();
    m_pTable->SetValue(kSerialNoColumnName, &lSerial);
    m_pTable->SetValue(kObjectColumnName, &pObject);
    m_ulGeneration.fetch_add(1, std::memory_order_acq_rel);
    return 0;
}

CQXSymbolTable* CQXSymbolTable::GetEnclosingTable() const
{
    return dynamic_cast<CQXSymbolTable*>(GetParentObject());
}

bool CQXSymbolTable::FindObject(const char* pszIndex, const void* pKey, CQXObject** ppObject)
{
    if (!m_pTable || m_pTable->SelectIndex(pszIndex) != 0)
        return false;
    const void* pCell = m_pTable->GetValueByKey(kObjectColumnNumber, pKey);
    if (!pCell)
        return false;
    *ppObject = ObjectInCell(pCell);
    return true;
}

bool CQXSymbolTable::PeekObject(const char* pszIndex, const void* pKey, CQXObject** ppObject, bool* pbStale) const
{
    const void* pCell = m_pTable ? m_pTable->FindValueByKey(pszIndex, kObjectColumnName, pbStale, pKey) : nullptr;
    if (!pCell)
        return false;
    *ppObject = ObjectInCell(pCell);
    return true;
}

bool CQXSymbolTable::FindInChain(const char* pszIndex, const void* pKey, bool bLocalOnly, CQXObject** ppObject)
{
    return FindInTables(this, bLocalOnly,
                        [&](CQXSymbolTable* pTable) { return pTable->FindObject(pszIndex, pKey, ppObject); });
}

CQXObject* CQXSymbolTable::VisibleSymbol(const char* pszIndex, const void* pKey, bool bLocalOnly)
{
    CQXObject* pObject = nullptr;
    if (!FindInChain(pszIndex, pKey, bLocalOnly, &pObject) || IsHidden(pObject))
        return nullptr;
    return pObject;
}

CQXObject* CQXSymbolTable::GetSymbol(const char* pszName, bool bLocalOnly)
{
    return IsStorableName(pszName) ? VisibleSymbol(kNameIndexName, pszName, bLocalOnly) : nullptr;
}

CQXObject* CQXSymbolTable::GetSymbol(long lSerial, bool bLocalOnly)
{
    return VisibleSymbol(kSerialNoIndexName, &lSerial, bLocalOnly);
}

CQXObject* CQXSymbolTable::PeekSymbol(const char* pszName, bool bLocalOnly, bool* pbStale) const
{
    *pbStale = false;
    CQXObject* pObject = nullptr;
    // A stale index stops the walk: the tables beyond it must not answer for it.
    bool bFound = IsStorableName(pszName) && FindInTables(this, bLocalOnly, [&](const CQXSymbolTable* pTable) {
        return pTable->PeekObject(kNameIndexName, pszName, &pObject, pbStale) || *pbStale;
    });
    return bFound && !*pbStale && !IsHidden(pObject) ? pObject : nullptr;
}

bool CQXSymbolTable::IsSymbol(const char* pszName, bool bLocalOnly)
{
    CQXObject* pObject = nullptr;
    return IsStorableName(pszName) && FindInChain(kNameIndexName, pszName, bLocalOnly, &pObject);
}

bool CQXSymbolTable::IsSymbol(long lSerial, bool bLocalOnly)
{
    CQXObject* pObject = nullptr;
    return FindInChain(kSerialNoIndexName, &lSerial, bLocalOnly, &pObject);
}

long CQXSymbolTable::TypeOf(CQXObject* pObject) const
{
    const CQXDatum* pDatum = dynamic_cast<const CQXDatum*>(pObject);
    return pDatum ? pDatum->GetDataType() : eQXTypeUndefined;
}

long CQXSymbolTable::GetSymbolType(const char* pszName, bool bLocalOnly)
{
    return TypeOf(GetSymbol(pszName, bLocalOnly));
}

long CQXSymbolTable::GetSymbolType(long lSerial, bool bLocalOnly)
{
    return TypeOf(GetSymbol(lSerial, bLocalOnly));
}

long CQXSymbolTable::RemoveSymbol(const char* pszIndex, const void* pKey, bool bDeleteObject)
{
    CQXObject* pObject = nullptr;
    if (!FindObject(pszIndex, pKey, &pObject) || IsHidden(pObject))
        return kErrorObjectNotFound;
    if (pObject->GetRefCount() != 0)
        return kErrorVariableInUse;
    m_pTable->DeleteRow();  // the lookup made the first row with the key current
    m_ulGeneration.fetch_add(1, std::memory_order_acq_rel);
    if (bDeleteObject)
        delete pObject;
    return 0;
}

long CQXSymbolTable::DeleteSymbol(const char* pszName, bool bDeleteObject)
{
    return IsStorableName(pszName) ? RemoveSymbol(kNameIndexName, pszName, bDeleteObject) : kErrorObjectNotFound;
}

long CQXSymbolTable::DeleteSymbol(long lSerial, bool bDeleteObject)
{
    return RemoveSymbol(kSerialNoIndexName, &lSerial, bDeleteObject);
}

long CQXSymbolTable::AddVariableSymbol(const char* pszName, EQXDataType eType, const void* pValue)
{
    return AddValueSymbol(pszName, eType, pValue, false);
}

long CQXSymbolTable::AddConstantSymbol(const char* pszName, EQXDataType eType, const void* pValue)
{
    return AddValueSymbol(pszName, eType, pValue, true);
}

long CQXSymbolTable::AddValueSymbol(const char* pszName, EQXDataType eType, const void* pValue, bool bConstant)
{
    if (IsSymbol(pszName, false))
        return kErrorAlreadyExists;
    CQXDatum* pDatum = new (std::nothrow) CQXDatum();
    if (!pDatum)
        return kErrorOutOfMemory;
    pDatum->SetDatumName(pszName);
    pDatum->SetDatumType(eType);
    if (pValue)
        pDatum->SetValue(0, pValue);
    pDatum->SetConstant(bConstant);
    long lResult = AddSymbol(pDatum);
    if (lResult != 0)
        delete pDatum;
    return lResult;
}

long CQXSymbolTable::GetSymbolCount() const
{
    return m_pTable ? m_pTable->GetRowCount() : 0;
}
