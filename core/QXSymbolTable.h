// CQXSymbolTable: named library objects (variables, error texts) found by name or by
// serial number, first in this table and then in the enclosing tables, which are its
// parents in the object tree. The table owns the objects it holds.
//
// Names are case-sensitive and at most kMaxSymbolNameLength characters; an object
// with a longer name is held but found by serial number only. An object marked
// delete-on-zero is hidden: the lookups that return objects treat it as absent and
// do not look past it into the enclosing tables. A lookup by name changes nothing,
// so readers may share a table while no writer runs.
#pragma once

#include "QXDataType.h"
#include "QXLinkedObject.h"

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CQXDatum;
class CQXTable;

class CQXSymbolTable : public CQXLinkedObject {
public:
    static constexpr long kMaxSymbolNameLength = 128;
    static constexpr const char* kNameColumnName = "name";
    static constexpr const char* kSerialNoColumnName = "serialno";
    static constexpr const char* kObjectColumnName = "object";

    CQXSymbolTable();
    ~CQXSymbolTable() override;

    // False when the table's storage could not be made (every operation then fails
    // softly), so that its owner can give up at once.
    bool IsUsable() const { return m_pTable != nullptr; }

    // Takes 'pObject' into the table (a null object adds nothing); the caller checks
    // first that the name is free. 0, or kErrorOutOfMemory when no row could be made
    // (the caller then still owns the object).
    long AddSymbol(CQXObject* pObject);
    // The object of the first table that has the name or serial (this one only with
    // 'bLocalOnly'); null when none has it or that table's object is hidden. Among
    // equal names the earliest added wins.
    CQXObject* GetSymbol(const char* pszName, bool bLocalOnly) const;
    CQXObject* GetSymbol(long lSerial, bool bLocalOnly);
    // GetSymbol and IsSymbol by name in one search: the object GetSymbol finds when it
    // is a value (null for any other), with '*pbNamed' (when given) set when a table
    // has the name.
    CQXDatum* LookUpValue(const char* pszName, bool bLocalOnly, bool* pbNamed) const;
    // Whether a table has the name or serial; hidden objects count.
    bool IsSymbol(const char* pszName, bool bLocalOnly) const;
    bool IsSymbol(long lSerial, bool bLocalOnly);
    // The data type of the value found, eQXTypeUndefined when none is.
    long GetSymbolType(const char* pszName, bool bLocalOnly);
    long GetSymbolType(long lSerial, bool bLocalOnly);
    // Takes the first row with the name or serial out of this table alone, and deletes
    // its object when 'bDeleteObject' is set. 0; kErrorObjectNotFound when absent or
    // hidden; kErrorVariableInUse while the object's reference count is not 0.
    long DeleteSymbol(const char* pszName, bool bDeleteObject);
    long DeleteSymbol(long lSerial, bool bDeleteObject);
    // Adds a new value named 'pszName' of 'eType' holding 'pValue' (when given).
    // kErrorAlreadyExists when a table already has the name.
    long AddVariableSymbol(const char* pszName, EQXDataType eType, const void* pValue);
    // The same for a constant, which no assignment may change.
    long AddConstantSymbol(const char* pszName, EQXDataType eType, const void* pValue);

    long GetSymbolCount() const;
    // Counts the symbols added and removed, so that what was built under an earlier
    // count is known to be stale; any thread may read it.
    unsigned long GetGeneration() const { return m_ulGeneration.load(std::memory_order_acquire); }

    // The table lookups go on in when this one lacks the key; null for none.
    CQXSymbolTable* GetEnclosingTable() const;

private:
    // The objects of the rows with one name, in the order the rows came: the first,
    // which lookups find, with its value when it is one (cast once, here), and the
    // later ones that take its place in turn.
    struct SNamedObjects {
        explicit SNamedObjects(CQXObject* pObject) { TakeFirst(pObject); }
        void TakeFirst(CQXObject* pObject);

        CQXObject* pFirst;
        CQXDatum* pFirstValue;
        std::vector<CQXObject*> vLater;
    };
    struct SNameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view svName) const noexcept;
    };
    using CNameIndex = std::unordered_map<std::string, SNamedObjects, SNameHash, std::equal_to<>>;

    // Looks 'pKey' up through the index 'pszIndex' of this table alone; true with the
    // object in 'ppObject' (and its row current) when a row has it.
    bool FindObject(const char* pszIndex, const void* pKey, CQXObject** ppObject);
    // The same by serial through this table and, unless 'bLocalOnly', the enclosing
    // ones; the first table that has the serial decides.
    bool FindSerialInChain(long lSerial, bool bLocalOnly, CQXObject** ppObject);
    // The objects of the name in the first table that has it (this one only with
    // 'bLocalOnly'); null when none has it.
    const SNamedObjects* FindNamed(const char* pszName, bool bLocalOnly) const;
    // Files 'pObject' under its name after the objects of that name already held;
    // throws std::bad_alloc with the name index unchanged.
    void IndexName(std::string_view svName, CQXObject* pObject);
    // Takes the first filing of 'pObject' under the name out of the name index, as
    // the table deletes the first row that holds an object.
    void UnindexName(std::string_view svName, CQXObject* pObject);
    // Takes the latest filing under the name back out, when its row could not be made.
    void UnindexLastName(std::string_view svName);
    long TypeOf(CQXObject* pObject) const;
    long RemoveSymbol(const char* pszIndex, const void* pKey, bool bDeleteObject);
    long AddValueSymbol(const char* pszName, EQXDataType eType, const void* pValue, bool bConstant);

    // The store: every row, indexed by serial for lookups and by name for deletes.
    CQXTable* m_pTable = nullptr;
    // The rows by name for lookups, kept in step with the table by AddSymbol and
    // RemoveSymbol, which alone add and remove rows; no name cell changes after.
    CNameIndex m_mapByName;
    std::atomic<unsigned long> m_ulGeneration{0};
};
