// CQXSymbolTable: named library objects (variables, error texts) found by name or by
// serial number, first in this table and then in the enclosing tables, which are its
// parents in the object tree. The table owns the objects it holds.
//
// Names are case-sensitive and at most kMaxSymbolNameLength characters; an object
// with a longer name is held but found by serial number only. An object marked
// delete-on-zero is hidden: the lookups that return objects treat it as absent and
// do not look past it into the enclosing tables.
#pragma once

#include "QXDataType.h"
#include "QXLinkedObject.h"

#include <atomic>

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
    CQXObject* GetSymbol(const char* pszName, bool bLocalOnly);
    CQXObject* GetSymbol(long lSerial, bool bLocalOnly);
    // GetSymbol by name for readers that share the tables: it changes nothing in
    // them. Null, with '*pbStale' set, when a table's index must be sorted first,
    // which GetSymbol does.
    CQXObject* PeekSymbol(const char* pszName, bool bLocalOnly, bool* pbStale) const;
    // Whether a table has the name or serial; hidden objects count.
    bool IsSymbol(const char* pszName, bool bLocalOnly);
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
    // Looks 'pKey' up through the index 'pszIndex' of this table alone; true with the
    // object in 'ppObject' (and its row current) when a row has it.
    bool FindObject(const char* pszIndex, const void* pKey, CQXObject** ppObject);
    // The same without changing the table; false, with '*pbStale' set, when the
    // index must be sorted first.
    bool PeekObject(const char* pszIndex, const void* pKey, CQXObject** ppObject, bool* pbStale) const;
    // The same through this table and, unless 'bLocalOnly', the enclosing ones; the
    // first table that has the key decides.
    bool FindInChain(const char* pszIndex, const void* pKey, bool bLocalOnly, CQXObject** ppObject);
    CQXObject* VisibleSymbol(const char* pszIndex, const void* pKey, bool bLocalOnly);
    long TypeOf(CQXObject* pObject) const;
    long RemoveSymbol(const char* pszIndex, const void* pKey, bool bDeleteObject);
    long AddValueSymbol(const char* pszName, EQXDataType eType, const void* pValue, bool bConstant);

    CQXTable* m_pTable = nullptr;
    std::atomic<unsigned long> m_ulGeneration{0};
};
