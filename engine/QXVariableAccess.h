// The context variables' common ground, shared by the variable and the array members
// of CQXExecutor: finding a variable by scope letter under the cosmic-tables lock,
// making and placing new variables, and the checked reads and writes of one value.
#pragma once

#include "QXCosmicTables.h"
#include "QXDataType.h"

#include <optional>

class CQXDatum;
class CQXExecutor;
class CQXObject;
class CQXSymbolTable;

// How a lookup by scope letter treats 'G'.
enum class EQXScopeRule {
    Standard,          // 'G' reads this context's table alone
    GlobalThenCosmic,  // 'G' reads like a local letter
};

// The tables a scope letter names in a context. A lookup reads, for 'C', the cosmic
// table; for 'G', this context's table; for any other letter, this context's table
// and then the cosmic one. A new variable joins the table a lookup starts in. While
// it lives it holds the cosmic-tables lock whenever a lookup may reach the cosmic
// table, so that what it finds there stays valid while it is used.
class CQXScopeLookup {
public:
    // Nothing is found and no table is named while 'executor' is not initialised.
    CQXScopeLookup(CQXExecutor& executor, char cScope, EQXScopeRule eRule);
    CQXScopeLookup(const CQXScopeLookup&) = delete;
    CQXScopeLookup& operator=(const CQXScopeLookup&) = delete;

    // The variable first found by the name; null when none is.
    CQXDatum* FindVariable(const char* pszName) const;
    // Whether a table read has the name; a hidden object counts.
    bool HasName(const char* pszName) const;
    CQXSymbolTable* GetTable() const { return m_pTable; }

private:
    std::optional<CQXCosmicTablesGuard> m_tGuard;
    CQXSymbolTable* m_pTable = nullptr;
    bool m_bLocalOnly = true;
};

// The object as a value cell; null for none and for an object of another kind.
CQXDatum* AsVariable(CQXObject* pObject);
// The value cell a handle names; null when it names nothing or no value.
CQXDatum* VariableFromHandle(unsigned long long ullHandle);
// 'N' number, 'C' complex, 'S' string (19 or 21), 'B' boolean; 'X' for any other
// type and for no variable.
char VariableTypeLetter(const CQXDatum* pDatum);

// Leaves 'lResult' as the last error (0 clears it); true for 0.
bool RecordOutcome(CQXExecutor& executor, long lResult);
// Records 'lResult' only when it is a failure.
void RecordFailure(CQXExecutor& executor, long lResult);

// What a read or a write moves: a number, one part or both parts of a complex
// number, a boolean or a text.
enum class EQXValueKind { Number, Real, Imag, Complex, Boolean, String };

struct SQXValue {
    double dReal = 0.0;  // a number, a real part
    double dImag = 0.0;
    bool bBoolean = false;
    const char* pszText = nullptr;  // a text to write; null writes an empty one
    char* pszStorage = nullptr;     // a text read: the variable's own storage
};

// The checked value operations. A variable that is missing gives kErrorNotDefined,
// one of another type kErrorTypeMismatch, a shape that does not fit (an array for
// the scalar forms; a scalar, or an index list that names no element, for the
// element forms) kErrorIndexOutOfBounds; a failing call changes nothing and
// leaves 'pValue' as it was. A scalar string keeps nothing of its old text, and a
// text may come from the variable's own storage; a text keeps at most capacity - 1
// characters. The element form of Number also
// writes the real part of a complex element.
long ReadScalar(CQXDatum* pDatum, EQXValueKind eKind, SQXValue* pValue);
long WriteScalar(CQXDatum* pDatum, EQXValueKind eKind, const SQXValue& tValue);
long ReadElement(CQXDatum* pDatum, EQXValueKind eKind, long lCount, const long* plIndices, SQXValue* pValue);
long WriteElement(CQXDatum* pDatum, EQXValueKind eKind, const SQXValue& tValue, long lCount,
                  const long* plIndices);
// Records 'lResult' as RecordOutcome does and, when it is 0, hands the parts of
// 'tValue' out through the pointers that are not null.
bool DeliverComplex(CQXExecutor& executor, long lResult, const SQXValue& tValue, double* pdReal, double* pdImag);

// What a create or link operation makes.
struct SQXVariableSpec {
    EQXDataType eType = eQXTypeNumber;
    EQXScopeRule eRule = EQXScopeRule::Standard;
    // A string's capacity, terminator included. Below 1: the default capacity for a
    // scalar in library storage; refused for a linked string and a string array.
    long lLength = 0;
    bool bArray = false;
    long lCount = 0;  // dimensions of an array, and their sizes
    const long* plSizes = nullptr;
    const SQXValue* pInitial = nullptr;  // the first value of a scalar in library storage
    EQXValueKind eInitialKind = EQXValueKind::Number;
};

// Makes the variable 'pszName' of 'cScope' in 'executor' and records the outcome as
// its last error. A failure leaves no variable: kErrorNotDefined for no name,
// kErrorOverflow for a name longer than the symbol tables keep, kErrorAlreadyExists
// when the scope's existence test finds the name, kErrorIndexOutOfBounds for a bad
// shape or length, kErrorObjectNotFound for null host storage, kErrorOutOfMemory,
// kErrorNotInitialized.
// In library storage; the new variable's handle, 0 on failure.
unsigned long long CreateVariable(CQXExecutor& executor, char cScope, const char* pszName,
                                  const SQXVariableSpec& tSpec);
// Over the host's memory at 'pHostStorage', which the variable never frees.
bool LinkVariable(CQXExecutor& executor, char cScope, const char* pszName, void* pHostStorage,
                  const SQXVariableSpec& tSpec);
