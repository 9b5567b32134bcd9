// The context variables' common ground: lookups by scope letter under the
// cosmic-tables lock, new variables made whole before they join a table, and the
// checked reads and writes of one value.

#include "QXVariableAccess.h"

#include "QXDatum.h"
#include "QXErrorID.h"
#include "QXExecutor.h"
#include "QXSymbolTable.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Every CQXDatum carries this tag, and no other class does.
constexpr const char* kValueTag = "__OLOD__";

static_assert(sizeof(bool) == 1, "a linked boolean is one byte of the host's memory");

// The type a kind of value lives in. Only fixed-length strings hold texts: a heap
// string cell (21) has one byte of storage, no room for a terminated text.
EQXDataType KindType(EQXValueKind eKind)
{
    switch (eKind) {
    case EQXValueKind::Number:
        return eQXTypeNumber;
    case EQXValueKind::Boolean:
        return eQXTypeBoolean;
    case EQXValueKind::String:
        return eQXTypeString;
    default:  // a real part, an imaginary part, both
        return eQXTypeComplex;
    }
}

// Whether an operation on 'eKind' may use 'pDatum'; a number written into an element
// may also be the real part of a complex one.
bool AcceptsKind(const CQXDatum* pDatum, EQXValueKind eKind, bool bElementWrite)
{
    EQXDataType eType = pDatum->GetDataType();
    return eType == KindType(eKind) ||
           (bElementWrite && eKind == EQXValueKind::Number && eType == eQXTypeComplex);
}

long CheckScalar(const CQXDatum* pDatum, EQXValueKind eKind)
{
    if (!pDatum)
        return kErrorNotDefined;
    if (!AcceptsKind(pDatum, eKind, false))
        return kErrorTypeMismatch;
    return pDatum->IsArray() ? kErrorIndexOutOfBounds : 0;
}

// The checks of an element operation; 0 with the element's flat index in 'plFlat'.
long LocateElement(const CQXDatum* pDatum, EQXValueKind eKind, bool bWrite, long lCount, const long* plIndices,
                   long* plFlat)
{
    if (!pDatum)
        return kErrorNotDefined;
    if (!AcceptsKind(pDatum, eKind, bWrite))
        return kErrorTypeMismatch;
    *plFlat = pDatum->IsArray() ? pDatum->GetFlatIndex(lCount, plIndices) : -1;
    return *plFlat < 0 ? kErrorIndexOutOfBounds : 0;
}

// Copies 'tValue' into element 'lFlat' (the only element of a scalar).
long StoreValue(CQXDatum* pDatum, EQXValueKind eKind, const SQXValue& tValue, long lFlat)
{
    switch (eKind) {
    case EQXValueKind::Imag:
        return pDatum->SetValue(1, &tValue.dImag, lFlat);
    case EQXValueKind::Complex: {
        long lResult = pDatum->SetValue(0, &tValue.dReal, lFlat);
        return lResult != 0 ? lResult : pDatum->SetValue(1, &tValue.dImag, lFlat);
    }
    case EQXValueKind::Boolean: {
        unsigned char ucByte = tValue.bBoolean ? 1 : 0;
        return pDatum->SetValue(0, &ucByte, lFlat);
    }
    case EQXValueKind::String:
        return pDatum->SetValue(0, tValue.pszText, lFlat);
    default:  // a number, a real part
        return pDatum->SetValue(0, &tValue.dReal, lFlat);
    }
}

// Zeroes the capacity of a scalar string behind its text's terminator.
void ClearBehindText(CQXDatum* pDatum)
{
    auto* pszText = static_cast<char*>(pDatum->GetValue(0, false));
    auto cbCapacity = static_cast<std::size_t>(std::max(pDatum->GetAtomSize(), 0L));
    if (!pszText || cbCapacity == 0)
        return;
    std::size_t cchText = strnlen(pszText, cbCapacity);
    if (cchText < cbCapacity)
        std::memset(pszText + cchText, 0, cbCapacity - cchText);
}

// Reads element 'lFlat' (the only element of a scalar) into 'pValue'.
long LoadValue(CQXDatum* pDatum, EQXValueKind eKind, long lFlat, SQXValue* pValue)
{
    void* pPart = pDatum->GetValue(0, false, lFlat);
    if (!pPart)
        return kErrorOutOfMemory;  // a cell typed without memory holds no storage
    switch (eKind) {
    case EQXValueKind::Boolean:
        pValue->bBoolean = *static_cast<const unsigned char*>(pPart) != 0;
        break;
    case EQXValueKind::String:
        pValue->pszStorage = static_cast<char*>(pPart);
        break;
    case EQXValueKind::Complex:
        // memcpy: host memory need not be aligned for doubles.
        std::memcpy(&pValue->dImag, pDatum->GetValue(1, false, lFlat), sizeof(double));
        std::memcpy(&pValue->dReal, pPart, sizeof(double));
        break;
    default:  // a number
        std::memcpy(&pValue->dReal, pPart, sizeof(double));
        break;
    }
    return 0;
}

long CheckName(const char* pszName)
{
    if (!pszName || !*pszName)
        return kErrorNotDefined;
    // A longer name would be held by the table but never found by it.
    constexpr std::size_t kMaxNameLength = CQXSymbolTable::kMaxSymbolNameLength;
    return strnlen(pszName, kMaxNameLength + 1) > kMaxNameLength ? kErrorOverflow : 0;
}

// 'bLinked': the library cannot know how large a host's string buffer is, and a
// string element needs room for its terminator, so neither takes a length below 1.
// The cell itself refuses sizes whose product overflows.
long CheckShape(const SQXVariableSpec& tSpec, bool bLinked)
{
    if (tSpec.eType == eQXTypeString && tSpec.lLength < 1 && (bLinked || tSpec.bArray))
        return kErrorIndexOutOfBounds;
    if (!tSpec.bArray)
        return 0;
    if (tSpec.lCount < 1 || tSpec.lCount > CQXDatum::kMaxDimensions || !tSpec.plSizes)
        return kErrorIndexOutOfBounds;
    bool bSizesFit = std::all_of(tSpec.plSizes, tSpec.plSizes + tSpec.lCount, [](long lSize) { return lSize >= 1; });
    return bSizesFit ? 0 : kErrorIndexOutOfBounds;
}

long ShapeArray(CQXDatum* pDatum, const CQXExecutor& executor, bool bLinked, const SQXVariableSpec& tSpec)
{
    pDatum->SetArrayBase(executor.GetArrayBase());
    // Arrays in library storage always lie in the plain order.
    if (bLinked)
        pDatum->SetInvertArrayIndices(executor.GetInvertArrayIndices());
    // A string's capacity follows its sizes.
    long alSizes[CQXDatum::kMaxDimensions + 1];
    std::copy_n(tSpec.plSizes, tSpec.lCount, alSizes);
    long lCount = tSpec.lCount;
    if (tSpec.eType == eQXTypeString)
        alSizes[lCount++] = tSpec.lLength;
    return pDatum->SetIsArray(lCount, alSizes);
}

// Names, types and fills the new cell; a string keeps a capacity of at least 1.
long BuildVariable(CQXDatum* pDatum, const CQXExecutor& executor, char cScope, const char* pszName,
                   void* pHostStorage, const SQXVariableSpec& tSpec)
{
    pDatum->SetDatumName(pszName);
    if (std::strcmp(pDatum->GetDatumName(), pszName) != 0)
        return kErrorOutOfMemory;  // the name could not be copied
    pDatum->SetScope(cScope == 'C' ? 'C' : 'G');
    pDatum->SetOwnsValue(!pHostStorage);
    if (tSpec.eType == eQXTypeString && tSpec.lLength >= 1)
        pDatum->SetDatumAtomSize(tSpec.lLength);
    pDatum->SetDatumType(tSpec.eType);
    if (pHostStorage)
        pDatum->SetValuePointer(pHostStorage);
    else if (!pDatum->GetValue())
        return kErrorOutOfMemory;
    if (tSpec.bArray)
        return ShapeArray(pDatum, executor, pHostStorage != nullptr, tSpec);
    return tSpec.pInitial ? StoreValue(pDatum, tSpec.eInitialKind, *tSpec.pInitial, 0) : 0;
}

// The new variable is whole before it joins its table, all under the lock the scope
// needs, so no other thread sees it half made or makes the same name meanwhile.
// 'pullHandle', when given, receives the variable's handle.
long PlaceVariable(CQXExecutor& executor, char cScope, const char* pszName, void* pHostStorage,
                   const SQXVariableSpec& tSpec, unsigned long long* pullHandle)
{
    long lResult = CheckName(pszName);
    if (lResult != 0)
        return lResult;
    CQXScopeLookup tLookup(executor, cScope, tSpec.eRule);
    CQXSymbolTable* pTable = tLookup.GetTable();
    if (!pTable)
        return kErrorNotInitialized;
    if (tLookup.HasName(pszName))
        return kErrorAlreadyExists;
    lResult = CheckShape(tSpec, pHostStorage != nullptr);
    if (lResult != 0)
        return lResult;
    auto* pDatum = new (std::nothrow) CQXDatum();
    if (!pDatum)
        return kErrorOutOfMemory;
    lResult = BuildVariable(pDatum, executor, cScope, pszName, pHostStorage, tSpec);
    // Taken before the variable is placed, so that none stays behind without one.
    if (lResult == 0 && pullHandle) {
        *pullHandle = pDatum->GetObjectHandle();
        if (*pullHandle == 0)
            lResult = kErrorOutOfMemory;
    }
    if (lResult == 0)
        lResult = pTable->AddSymbol(pDatum);
    if (lResult != 0)
        delete pDatum;
    return lResult;
}

}  // namespace

CQXScopeLookup::CQXScopeLookup(CQXExecutor& executor, char cScope, EQXScopeRule eRule)
{
    CQXSymbolTable* pContextTable = executor.GetSymbolTable();
    if (!pContextTable)
        return;
    bool bCosmic = cScope == 'C';
    // The context's table hangs below the cosmic one, and a lookup that is not local
    // only goes on into it.
    m_pTable = bCosmic ? dynamic_cast<CQXSymbolTable*>(pContextTable->GetParentObject()) : pContextTable;
    m_bLocalOnly = bCosmic || (cScope == 'G' && eRule == EQXScopeRule::Standard);
    if (bCosmic || !m_bLocalOnly)
        m_tGuard.emplace();
}

CQXDatum* CQXScopeLookup::FindVariable(const char* pszName) const
{
    return m_pTable ? AsVariable(m_pTable->GetSymbol(pszName, m_bLocalOnly)) : nullptr;
}

bool CQXScopeLookup::HasName(const char* pszName) const
{
    return m_pTable && m_pTable->IsSymbol(pszName, m_bLocalOnly);
}

CQXDatum* AsVariable(CQXObject* pObject)
{
    return pObject && pObject->HasObjectTag(kValueTag) ? static_cast<CQXDatum*>(pObject) : nullptr;
}

CQXDatum* VariableFromHandle(unsigned long long ullHandle)
{
    return AsVariable(CQXLinkedObject::GetObject(ullHandle));
}

char VariableTypeLetter(const CQXDatum* pDatum)
{
    switch (pDatum ? pDatum->GetDataType() : eQXTypeUndefined) {
    case eQXTypeNumber:
        return 'N';
    case eQXTypeComplex:
        return 'C';
    case eQXTypeString:
    case eQXTypeHeapString:
        return 'S';
    case eQXTypeBoolean:
        return 'B';
    default:
        return 'X';
    }
}

bool RecordOutcome(CQXExecutor& executor, long lResult)
{
    executor.SetLastError(lResult);
    return lResult == 0;
}

void RecordFailure(CQXExecutor& executor, long lResult)
{
    if (lResult != 0)
        executor.SetLastError(lResult);
}

bool DeliverComplex(CQXExecutor& executor, long lResult, const SQXValue& tValue, double* pdReal, double* pdImag)
{
    if (!RecordOutcome(executor, lResult))
        return false;
    if (pdReal)
        *pdReal = tValue.dReal;
    if (pdImag)
        *pdImag = tValue.dImag;
    return true;
}

long ReadScalar(CQXDatum* pDatum, EQXValueKind eKind, SQXValue* pValue)
{
    long lResult = CheckScalar(pDatum, eKind);
    return lResult != 0 ? lResult : LoadValue(pDatum, eKind, 0, pValue);
}

// The text is stored first and the rest of the capacity cleared after it, so that a
// text taken from the variable's own storage is read before anything is overwritten,
// and no tail of the old text stays behind the new one.
long WriteScalar(CQXDatum* pDatum, EQXValueKind eKind, const SQXValue& tValue)
{
    long lResult = CheckScalar(pDatum, eKind);
    if (lResult != 0)
        return lResult;
    lResult = StoreValue(pDatum, eKind, tValue, 0);
    if (lResult == 0 && eKind == EQXValueKind::String)
        ClearBehindText(pDatum);
    return lResult;
}

long ReadElement(CQXDatum* pDatum, EQXValueKind eKind, long lCount, const long* plIndices, SQXValue* pValue)
{
    long lFlat = -1;
    long lResult = LocateElement(pDatum, eKind, false, lCount, plIndices, &lFlat);
    return lResult != 0 ? lResult : LoadValue(pDatum, eKind, lFlat, pValue);
}

long WriteElement(CQXDatum* pDatum, EQXValueKind eKind, const SQXValue& tValue, long lCount,
                  const long* plIndices)
{
    long lFlat = -1;
    long lResult = LocateElement(pDatum, eKind, true, lCount, plIndices, &lFlat);
    return lResult != 0 ? lResult : StoreValue(pDatum, eKind, tValue, lFlat);
}

unsigned long long CreateVariable(CQXExecutor& executor, char cScope, const char* pszName,
                                  const SQXVariableSpec& tSpec)
{
    unsigned long long ullHandle = 0;
    long lResult = PlaceVariable(executor, cScope, pszName, nullptr, tSpec, &ullHandle);
    return RecordOutcome(executor, lResult) ? ullHandle : 0;
}

bool LinkVariable(CQXExecutor& executor, char cScope, const char* pszName, void* pHostStorage,
                  const SQXVariableSpec& tSpec)
{
    long lResult = pHostStorage ? PlaceVariable(executor, cScope, pszName, pHostStorage, tSpec, nullptr)
                                : kErrorObjectNotFound;
    return RecordOutcome(executor, lResult);
}
