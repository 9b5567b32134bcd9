// CQXSymbolTable: a table with the columns "name", "serialno" and "object" and an
// ascending index on each of the first two, and beside it a hash of the names, which
// lookups by name read; lookups walk up the parent tables.

#include "QXSymbolTable.h"

#include "QXDatum.h"
#include "QXErrorID.h"
#include "QXTable.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

namespace {

constexpr const char* kNameIndexName = "name";
constexpr const char* kSerialNoIndexName = "serialno";
// The place of the object column among the columns the constructor appends, so that
// a lookup needs no search for it by name.
constexpr long kNameColumnNumber = 1;
constexpr long kObjectColumnNumber = 3;

static_assert(sizeof(long) == 8, "serial numbers are kept in 64-bit columns");
static_assert(sizeof(CQXObject*) == 8, "object pointers are kept in 8-byte atoms");

// The name as the name column holds it: empty for none, and for a name too long to be
// stored, which leaves the cell empty. An empty name finds nothing.
std::string_view StorableName(const char* pszName)
{
    constexpr auto cchMax = static_cast<std::size_t>(CQXSymbolTable::kMaxSymbolNameLength);
    std::size_t cchName = pszName ? strnlen(pszName, cchMax + 1) : 0;
    return cchName <= cchMax ? std::string_view(pszName, cchName) : std::string_view();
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
    if (m_pTable->DefineRowMap() != 0 || m_pTable->AppendColumn(kNameColumnName, eQXTypeString, kMaxSymbolNameLength) != kNameColumnNumber ||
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
    if (!m_pTable)
        return kErrorOutOfMemory;
    std::string_view svName = StorableName(pObject->GetObjectName());
    try {
        IndexName(svName, pObject);
    } catch (const std::bad_alloc&) {
        return kErrorOutOfMemory;
    }
    if (m_pTable->AppendRow() < 0) {
        UnindexLastName(svName);
        return kErrorOutOfMemory;
    }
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

bool CQXSymbolTable::FindSerialInChain(long lSerial, bool bLocalOnly, CQXObject** ppObject)
{
    return FindInTables(this, bLocalOnly, [&](CQXSymbolTable* pTable) {
        return pTable->FindObject(kSerialNoIndexName, &lSerial, ppObject);
    });
}

// FNV-1a, inline: names are short, and most are a letter or two.
std::size_t CQXSymbolTable::SNameHash::operator()(std::string_view svName) const noexcept
{
    std::uint64_t uHash = 14695981039346656037u;
    for (char c : svName)
        uHash = (uHash ^ static_cast<unsigned char>(c)) * 1099511628211u;
    return uHash;
}

void CQXSymbolTable::SNamedObjects::TakeFirst(CQXObject* pObject)
{
    pFirst = pObject;
    pFirstValue = dynamic_cast<CQXDatum*>(pObject);
}

const CQXSymbolTable::SNamedObjects* CQXSymbolTable::FindNamed(const char* pszName, bool bLocalOnly) const
{
    std::string_view svName = StorableName(pszName);
    const SNamedObjects* pNamed = nullptr;
    if (!svName.empty())
        FindInTables(this, bLocalOnly, [&](const CQXSymbolTable* pTable) {
            auto itNamed = pTable->m_mapByName.find(svName);
            pNamed = itNamed == pTable->m_mapByName.end() ? nullptr : &itNamed->second;
            return pNamed != nullptr;
        });
    return pNamed;
}

void CQXSymbolTable::IndexName(std::string_view svName, CQXObject* pObject)
{
    if (svName.empty())
        return;
    auto itNamed = m_mapByName.find(svName);
    if (itNamed == m_mapByName.end())
        m_mapByName.emplace(svName, pObject);
    else
        itNamed->second.vLater.push_back(pObject);
}

void CQXSymbolTable::UnindexName(std::string_view svName, CQXObject* pObject)
{
    auto itNamed = m_mapByName.find(svName);
    if (itNamed == m_mapByName.end())
        return;
    SNamedObjects& named = itNamed->second;
    if (named.pFirst == pObject) {
        if (named.vLater.empty()) {
            m_mapByName.erase(itNamed);
            return;
        }
        named.TakeFirst(named.vLater.front());
        named.vLater.erase(named.vLater.begin());
    } else if (auto itLater = std::find(named.vLater.begin(), named.vLater.end(), pObject);
               itLater != named.vLater.end()) {
        named.vLater.erase(itLater);
    }
}

void CQXSymbolTable::UnindexLastName(std::string_view svName)
{
    auto itNamed = m_mapByName.find(svName);
    if (itNamed == m_mapByName.end())
        return;
    if (itNamed->second.vLater.empty())
        m_mapByName.erase(itNamed);
    else
        itNamed->second.vLater.pop_back();
}

CQXObject* CQXSymbolTable::GetSymbol(const char* pszName, bool bLocalOnly) const
{
    const SNamedObjects* pNamed = FindNamed(pszName, bLocalOnly);
    return pNamed && !IsHidden(pNamed->pFirst) ? pNamed->pFirst : nullptr;
}

CQXDatum* CQXSymbolTable::LookUpValue(const char* pszName, bool bLocalOnly, bool* pbNamed) const
{
    const SNamedObjects* pNamed = FindNamed(pszName, bLocalOnly);
    if (pbNamed)
        *pbNamed = pNamed != nullptr;
    return pNamed && !IsHidden(pNamed->pFirst) ? pNamed->pFirstValue : nullptr;
}

CQXObject* CQXSymbolTable::GetSymbol(long lSerial, bool bLocalOnly)
{
    CQXObject* pObject = nullptr;
    return FindSerialInChain(lSerial, bLocalOnly, &pObject) && !IsHidden(pObject) ? pObject : nullptr;
}

bool CQXSymbolTable::IsSymbol(const char* pszName, bool bLocalOnly) const
{
    return FindNamed(pszName, bLocalOnly) != nullptr;
}

bool CQXSymbolTable::IsSymbol(long lSerial, bool bLocalOnly)
{
    CQXObject* pObject = nullptr;
    return FindSerialInChain(lSerial, bLocalOnly, &pObject);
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
    // The lookup made the first row with the key current; its name goes with it.
    UnindexName(StorableName(static_cast<const char*>(m_pTable->GetValue(kNameColumnNumber))), pObject);
    m_pTable->DeleteRow();
    m_ulGeneration.fetch_add(1, std::memory_order_acq_rel);
    if (bDeleteObject)
        delete pObject;
    return 0;
}

long CQXSymbolTable::DeleteSymbol(const char* pszName, bool bDeleteObject)
{
    return StorableName(pszName).empty() ? kErrorObjectNotFound : RemoveSymbol(kNameIndexName, pszName, bDeleteObject);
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
