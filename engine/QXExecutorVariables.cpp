// CQXExecutor's scalar variables by scope letter and name: creating them, linking
// them to host memory, setting and reading their values, the queries, and deleting
// variables by name or by handle.
//
// CrtStringVariable, LinkStringVariable and SetStringVariable read 'G' like a local
// letter: a global scalar string cannot take a name the cosmic table has, unlike
// every other global, string arrays included.

#include "QXExecutor.h"

#include "QXDatum.h"
#include "QXErrorID.h"
#include "QXSymbolTable.h"
#include "QXVariableAccess.h"

namespace {

// A scalar write by name tests for an array before it tests the type.
long WriteNamedScalar(CQXExecutor& executor, char cScope, const char* pszName, EQXScopeRule eRule,
                      EQXValueKind eKind, const SQXValue& tValue)
{
    CQXScopeLookup tLookup(executor, cScope, eRule);
    CQXDatum* pDatum = tLookup.FindVariable(pszName);
    // An array of the name stops the write here with the index error, whatever kind is being
    // written; a name that was not found reaches WriteScalar as null.
    if (pDatum && pDatum->IsArray())
        return kErrorIndexOutOfBounds;
    return WriteScalar(pDatum, eKind, tValue);
}

long ReadNamedScalar(CQXExecutor& executor, char cScope, const char* pszName, EQXValueKind eKind,
                     SQXValue* pValue)
{
    // Reads always use the Standard rule, strings included, although SetStringVariable looks a
    // name up with GlobalThenCosmic.
    CQXScopeLookup tLookup(executor, cScope, EQXScopeRule::Standard);
    return ReadScalar(tLookup.FindVariable(pszName), eKind, pValue);
}

// Deletes from the table the scope stores in, without going on into the cosmic one.
template <typename TKey>
long DeleteFromScope(CQXExecutor& executor, char cScope, TKey key)
{
    // Before the cosmic lock, which a build's release may take.
    executor.ForgetCompiledTexts();
    // Every letter other than 'C' is looked up as 'G', so a local or any other letter deletes from
    // the global table and never from a local one.
    CQXScopeLookup tLookup(executor, cScope == 'C' ? 'C' : 'G', EQXScopeRule::Standard);
    CQXSymbolTable* pTable = tLookup.GetTable();
    // A scope with no table gives kErrorObjectNotFound; either way the code is recorded on the
    // executor and also returned.
    long lResult = pTable ? pTable->DeleteSymbol(key, true) : kErrorObjectNotFound;
    RecordOutcome(executor, lResult);
    return lResult;
}

}  // namespace

unsigned long long CQXExecutor::CrtNumericVariable(char cScope, const char* pszName, double dValue)
{
    // tValue lives only for this call, so CreateVariable must take what it needs through pInitial
    // before it returns.
    SQXValue tValue{.dReal = dValue};
    return CreateVariable(*this, cScope, pszName, {.eType = eQXTypeNumber, .pInitial = &tValue});
}

unsigned long long CQXExecutor::CrtComplexVariable(char cScope, const char* pszName, double dReal, double dImag)
{
    SQXValue tValue{.dReal = dReal, .dImag = dImag};
    return CreateVariable(*this, cScope, pszName,
                          {.eType = eQXTypeComplex, .pInitial = &tValue, .eInitialKind = EQXValueKind::Complex});
}

unsigned long long CQXExecutor::CrtBooleanVariable(char cScope, const char* pszName, bool bValue)
{
    SQXValue tValue{.bBoolean = bValue};
    return CreateVariable(*this, cScope, pszName,
                          {.eType = eQXTypeBoolean, .pInitial = &tValue, .eInitialKind = EQXValueKind::Boolean});
}

unsigned long long CQXExecutor::CrtStringVariable(char cScope, const char* pszName, long lLength,
                                                  const char* pszInitial)
{
    SQXValue tValue{.pszText = pszInitial};
    // The string create, link and set pass GlobalThenCosmic; the other Crt and Link calls leave
    // eRule at the option struct's default.
    return CreateVariable(*this, cScope, pszName,
                          {.eType = eQXTypeString,
                           .eRule = EQXScopeRule::GlobalThenCosmic,
                           .lLength = lLength,
                           .pInitial = &tValue,
                           .eInitialKind = EQXValueKind::String});
}

bool CQXExecutor::LinkNumericVariable(char cScope, const char* pszName, double* pdHost)
{
    return LinkVariable(*this, cScope, pszName, pdHost, {.eType = eQXTypeNumber});
}

bool CQXExecutor::LinkComplexVariable(char cScope, const char* pszName, double* pdHost)
{
    return LinkVariable(*this, cScope, pszName, pdHost, {.eType = eQXTypeComplex});
}

bool CQXExecutor::LinkBooleanVariable(char cScope, const char* pszName, bool* pbHost)
{
    return LinkVariable(*this, cScope, pszName, pbHost, {.eType = eQXTypeBoolean});
}

bool CQXExecutor::LinkStringVariable(char cScope, const char* pszName, char* pszHost, long lLength)
{
    // lLength goes with the host buffer pszHost; the numeric and boolean links pass no length.
    return LinkVariable(*this, cScope, pszName, pszHost,
                        {.eType = eQXTypeString, .eRule = EQXScopeRule::GlobalThenCosmic, .lLength = lLength});
}

bool CQXExecutor::SetNumericVariable(char cScope, const char* pszName, double dValue)
{
    // RecordOutcome takes the code from WriteNamedScalar and gives the bool that each setter
    // returns.
    return RecordOutcome(*this, WriteNamedScalar(*this, cScope, pszName, EQXScopeRule::Standard,
                                                 EQXValueKind::Number, {.dReal = dValue}));
}

bool CQXExecutor::SetRealVariable(char cScope, const char* pszName, double dReal)
{
    // Only dReal is named here; with designated initializers the other SQXValue members get their
    // defaults, and the Real kind tells the write which part to use.
    return RecordOutcome(*this, WriteNamedScalar(*this, cScope, pszName, EQXScopeRule::Standard,
                                                 EQXValueKind::Real, {.dReal = dReal}));
}

bool CQXExecutor::SetImagVariable(char cScope, const char* pszName, double dImag)
{
    // The Imag kind comes with dImag alone, the mirror of SetRealVariable.
    return RecordOutcome(*this, WriteNamedScalar(*this, cScope, pszName, EQXScopeRule::Standard,
                                                 EQXValueKind::Imag, {.dImag = dImag}));
}

bool CQXExecutor::SetComplexVariable(char cScope, const char* pszName, double dReal, double dImag)
{
    return RecordOutcome(*this, WriteNamedScalar(*this, cScope, pszName, EQXScopeRule::Standard,
                                                 EQXValueKind::Complex, {.dReal = dReal, .dImag = dImag}));
}

bool CQXExecutor::SetBooleanVariable(char cScope, const char* pszName, bool bValue)
{
    return RecordOutcome(*this, WriteNamedScalar(*this, cScope, pszName, EQXScopeRule::Standard,
                                                 EQXValueKind::Boolean, {.bBoolean = bValue}));
}

bool CQXExecutor::SetStringVariable(char cScope, const char* pszName, const char* pszText)
{
    return RecordOutcome(*this, WriteNamedScalar(*this, cScope, pszName, EQXScopeRule::GlobalThenCosmic,
                                                 EQXValueKind::String, {.pszText = pszText}));
}

double CQXExecutor::GetNumericVariableValue(char cScope, const char* pszName)
{
    SQXValue tValue;
    // The double returned carries no sign of failure; only RecordFailure notes a read that failed.
    RecordFailure(*this, ReadNamedScalar(*this, cScope, pszName, EQXValueKind::Number, &tValue));
    return tValue.dReal;
}

bool CQXExecutor::GetComplexVariableValue(char cScope, const char* pszName, double* pdReal, double* pdImag)
{
    SQXValue tValue;
    long lResult = ReadNamedScalar(*this, cScope, pszName, EQXValueKind::Complex, &tValue);
    // DeliverComplex gets the read's code and the value together, and fills pdReal and pdImag from
    // them.
    return DeliverComplex(*this, lResult, tValue, pdReal, pdImag);
}

bool CQXExecutor::GetBooleanVariableValue(char cScope, const char* pszName)
{
    SQXValue tValue;
    RecordFailure(*this, ReadNamedScalar(*this, cScope, pszName, EQXValueKind::Boolean, &tValue));
    return tValue.bBoolean;
}

char* CQXExecutor::GetStringVariableValue(char cScope, const char* pszName)
{
    SQXValue tValue;
    RecordFailure(*this, ReadNamedScalar(*this, cScope, pszName, EQXValueKind::String, &tValue));
    // Reads hand back text in pszStorage, while the setters pass theirs in pszText.
    return tValue.pszStorage;
}

char CQXExecutor::GetVariableType(char cScope, const char* pszName)
{
    CQXScopeLookup tLookup(*this, cScope, EQXScopeRule::Standard);
    // A name that was not found reaches VariableTypeLetter as null.
    return VariableTypeLetter(tLookup.FindVariable(pszName));
}

unsigned long long CQXExecutor::GetVariableHandle(char cScope, const char* pszName)
{
    CQXScopeLookup tLookup(*this, cScope, EQXScopeRule::Standard);
    CQXDatum* pDatum = tLookup.FindVariable(pszName);
    // 0 stands for "no such variable", so a caller cannot tell that apart from a handle of 0.
    return pDatum ? pDatum->GetObjectHandle() : 0;
}

bool CQXExecutor::IsVariable(char cScope, const char* pszName)
{
    CQXScopeLookup tLookup(*this, cScope, EQXScopeRule::Standard);
    return tLookup.FindVariable(pszName) != nullptr;
}

bool CQXExecutor::IsArray(char cScope, const char* pszName)
{
    CQXScopeLookup tLookup(*this, cScope, EQXScopeRule::Standard);
    CQXDatum* pDatum = tLookup.FindVariable(pszName);
    return pDatum && pDatum->IsArray();
}

bool CQXExecutor::IsSymbol(char cScope, const char* pszName)
{
    // IsOperator runs only when no variable of the name is found.
    return IsVariable(cScope, pszName) || IsOperator(cScope, pszName);
}

long CQXExecutor::DeleteVariable(char cScope, const char* pszName)
{
    // Here the key is the name, so DeleteFromScope deletes whatever symbol of that name the table
    // holds.
    return DeleteFromScope(*this, cScope, pszName);
}

long CQXExecutor::DeleteVariableByHandle(unsigned long long ullHandle)
{
    CQXLinkedObject* pObject = CQXLinkedObject::GetObject(ullHandle);
    CQXDatum* pDatum = AsVariable(pObject);
    if (!pDatum) {
        // A handle to a live object that is not a variable gives kErrorNotDefined; a handle to
        // nothing gives kErrorObjectNotFound. This path returns before DeleteFromScope, so
        // ForgetCompiledTexts is not called.
        long lResult = pObject ? kErrorNotDefined : kErrorObjectNotFound;
        RecordOutcome(*this, lResult);
        return lResult;
    }
    // By serial number: another value of the same name (a proxy of it, a variable of
    // another context) must not go in its place.
    return DeleteFromScope(*this, pDatum->GetScope(), pDatum->GetSerialNumber());
}
