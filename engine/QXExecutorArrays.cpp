// CQXExecutor's arrays by scope letter and name (creating them, linking them to host
// memory, setting and reading elements), and every variable by handle. A handle may
// name a value of any context: the context these run on only records the errors.

#include "QXExecutor.h"

#include "QXDatum.h"
#include "QXErrorID.h"
#include "QXVariableAccess.h"

namespace {

// Reads one element of the array named pszName in scope cScope. A new CQXScopeLookup with the
// Standard rule is built on every call, so nothing about the lookup is kept between calls.
// Whatever FindVariable returns goes straight to ReadElement, and its status code is returned
// unchanged for the callers to pass to RecordFailure or DeliverComplex.
long ReadNamedElement(CQXExecutor& executor, char cScope, const char* pszName, EQXValueKind eKind, long lCount,
                      const long* plIndices, SQXValue* pValue)
{
    CQXScopeLookup tLookup(executor, cScope, EQXScopeRule::Standard);
    return ReadElement(tLookup.FindVariable(pszName), eKind, lCount, plIndices, pValue);
}

// Write-side twin of ReadNamedElement. It uses the same per-call lookup with the Standard rule and
// returns WriteElement's status unchanged, for RecordOutcome to turn into the bool the public
// setters give back.
long WriteNamedElement(CQXExecutor& executor, char cScope, const char* pszName, EQXValueKind eKind,
                       const SQXValue& tValue, long lCount, const long* plIndices)
{
    CQXScopeLookup tLookup(executor, cScope, EQXScopeRule::Standard);
    return WriteElement(tLookup.FindVariable(pszName), eKind, tValue, lCount, plIndices);
}

// String arrays too read 'G' as this context's table alone.
SQXVariableSpec ArraySpec(EQXDataType eType, long lLength, long lCount, const long* plSizes)
{
    // The designated initializers name only these five members, so any other member of
    // SQXVariableSpec takes its default member initializer or is empty-initialized. bArray is true
    // in every spec built here, which sets these specs apart from scalar ones.
    return {.eType = eType, .lLength = lLength, .bArray = true, .lCount = lCount, .plSizes = plSizes};
}

}  // namespace

// Non-string arrays pass a length of 0; only CrtStringArray and LinkStringArray pass a
// caller-given length. The handle that CreateVariable returns is handed back unchanged.
unsigned long long CQXExecutor::CrtNumericArray(char cScope, const char* pszName, long lCount, const long* plSizes)
{
    return CreateVariable(*this, cScope, pszName, ArraySpec(eQXTypeNumber, 0, lCount, plSizes));
}

unsigned long long CQXExecutor::CrtComplexArray(char cScope, const char* pszName, long lCount, const long* plSizes)
{
    return CreateVariable(*this, cScope, pszName, ArraySpec(eQXTypeComplex, 0, lCount, plSizes));
}

unsigned long long CQXExecutor::CrtBooleanArray(char cScope, const char* pszName, long lCount, const long* plSizes)
{
    return CreateVariable(*this, cScope, pszName, ArraySpec(eQXTypeBoolean, 0, lCount, plSizes));
}

// lLength goes into the spec alongside lCount and plSizes, so a string array carries one length
// for all of its elements.
unsigned long long CQXExecutor::CrtStringArray(char cScope, const char* pszName, long lLength, long lCount,
                                               const long* plSizes)
{
    return CreateVariable(*this, cScope, pszName, ArraySpec(eQXTypeString, lLength, lCount, plSizes));
}

// The host pointer goes to LinkVariable together with the spec. Its bool is returned directly,
// without RecordOutcome, unlike the setters below.
bool CQXExecutor::LinkNumericArray(char cScope, const char* pszName, double* pdHost, long lCount,
                                   const long* plSizes)
{
    return LinkVariable(*this, cScope, pszName, pdHost, ArraySpec(eQXTypeNumber, 0, lCount, plSizes));
}

// Complex arrays link through a double pointer just as numeric ones do; only the type in the spec
// differs.
bool CQXExecutor::LinkComplexArray(char cScope, const char* pszName, double* pdHost, long lCount,
                                   const long* plSizes)
{
    return LinkVariable(*this, cScope, pszName, pdHost, ArraySpec(eQXTypeComplex, 0, lCount, plSizes));
}

// Only the pointer type and the spec's type differ from the numeric form; the bool from
// LinkVariable again passes straight through.
bool CQXExecutor::LinkBooleanArray(char cScope, const char* pszName, bool* pbHost, long lCount,
                                   const long* plSizes)
{
    return LinkVariable(*this, cScope, pszName, pbHost, ArraySpec(eQXTypeBoolean, 0, lCount, plSizes));
}

bool CQXExecutor::LinkStringArray(char cScope, const char* pszName, char* pszHost, long lLength, long lCount,
                                  const long* plSizes)
{
    return LinkVariable(*this, cScope, pszName, pszHost, ArraySpec(eQXTypeString, lLength, lCount, plSizes));
}

// Setters return what RecordOutcome makes of the write status, so the caller's bool and the
// recorded error both come from that one call. The Number kind fills only dReal.
bool CQXExecutor::SetNumericArrayElement(char cScope, const char* pszName, double dValue, long lCount,
                                         const long* plIndices)
{
    return RecordOutcome(*this, WriteNamedElement(*this, cScope, pszName, EQXValueKind::Number,
                                                  {.dReal = dValue}, lCount, plIndices));
}

// Real and Imag each fill a single field: Real sets dReal here and Imag sets dImag below. The
// field left out is set from its default initializer or empty-initialized by the aggregate rules.
bool CQXExecutor::SetRealArrayElement(char cScope, const char* pszName, double dReal, long lCount,
                                      const long* plIndices)
{
    return RecordOutcome(*this, WriteNamedElement(*this, cScope, pszName, EQXValueKind::Real, {.dReal = dReal},
                                                  lCount, plIndices));
}

bool CQXExecutor::SetImagArrayElement(char cScope, const char* pszName, double dImag, long lCount,
                                      const long* plIndices)
{
    return RecordOutcome(*this, WriteNamedElement(*this, cScope, pszName, EQXValueKind::Imag, {.dImag = dImag},
                                                  lCount, plIndices));
}

// Complex is the only kind that fills both dReal and dImag in the value it writes.
bool CQXExecutor::SetComplexArrayElement(char cScope, const char* pszName, double dReal, double dImag,
                                         long lCount, const long* plIndices)
{
    return RecordOutcome(*this, WriteNamedElement(*this, cScope, pszName, EQXValueKind::Complex,
                                                  {.dReal = dReal, .dImag = dImag}, lCount, plIndices));
}

bool CQXExecutor::SetBooleanArrayElement(char cScope, const char* pszName, bool bValue, long lCount,
                                         const long* plIndices)
{
    return RecordOutcome(*this, WriteNamedElement(*this, cScope, pszName, EQXValueKind::Boolean,
                                                  {.bBoolean = bValue}, lCount, plIndices));
}

// pszText is passed through as a pointer inside SQXValue; whether the text is copied is up to
// WriteElement.
bool CQXExecutor::SetStringArrayElement(char cScope, const char* pszName, const char* pszText, long lCount,
                                        const long* plIndices)
{
    return RecordOutcome(*this, WriteNamedElement(*this, cScope, pszName, EQXValueKind::String,
                                                  {.pszText = pszText}, lCount, plIndices));
}

// A failure does not show in the returned double. The status goes to RecordFailure, whose result
// is discarded, and dReal is returned whatever the read reported, so callers must check the
// executor's recorded error.
double CQXExecutor::GetNumericArrayElement(char cScope, const char* pszName, long lCount, const long* plIndices)
{
    SQXValue tValue;
    RecordFailure(*this, ReadNamedElement(*this, cScope, pszName, EQXValueKind::Number, lCount, plIndices, &tValue));
    return tValue.dReal;
}

// Complex getters are the only reads that return a bool. DeliverComplex takes the raw status, the
// value and both out pointers, and decides the result and what reaches pdReal and pdImag.
bool CQXExecutor::GetComplexArrayElement(char cScope, const char* pszName, double* pdReal, double* pdImag,
                                         long lCount, const long* plIndices)
{
    SQXValue tValue;
    long lResult = ReadNamedElement(*this, cScope, pszName, EQXValueKind::Complex, lCount, plIndices, &tValue);
    return DeliverComplex(*this, lResult, tValue, pdReal, pdImag);
}

// As with the numeric getter, the returned bBoolean does not tell a false element apart from a
// failed read; only the recorded error does.
bool CQXExecutor::GetBooleanArrayElement(char cScope, const char* pszName, long lCount, const long* plIndices)
{
    SQXValue tValue;
    RecordFailure(*this, ReadNamedElement(*this, cScope, pszName, EQXValueKind::Boolean, lCount, plIndices, &tValue));
    return tValue.bBoolean;
}

// Returns the pszStorage field of the read value, not the pszText field the setters fill.
char* CQXExecutor::GetStringArrayElement(char cScope, const char* pszName, long lCount, const long* plIndices)
{
    SQXValue tValue;
    RecordFailure(*this, ReadNamedElement(*this, cScope, pszName, EQXValueKind::String, lCount, plIndices, &tValue));
    return tValue.pszStorage;
}

// Handle forms skip the scope lookup, because VariableFromHandle yields the datum directly.
// Scalars use ReadScalar instead of ReadElement, so no index count or indices are passed.
double CQXExecutor::GetNumericVariableValueByHandle(unsigned long long ullHandle)
{
    SQXValue tValue;
    RecordFailure(*this, ReadScalar(VariableFromHandle(ullHandle), EQXValueKind::Number, &tValue));
    return tValue.dReal;
}

// Same DeliverComplex path as the named complex array read, but reached through ReadScalar on the
// resolved datum.
bool CQXExecutor::GetComplexVariableValueByHandle(unsigned long long ullHandle, double* pdReal, double* pdImag)
{
    SQXValue tValue;
    long lResult = ReadScalar(VariableFromHandle(ullHandle), EQXValueKind::Complex, &tValue);
    return DeliverComplex(*this, lResult, tValue, pdReal, pdImag);
}

bool CQXExecutor::GetBooleanVariableValueByHandle(unsigned long long ullHandle)
{
    SQXValue tValue;
    RecordFailure(*this, ReadScalar(VariableFromHandle(ullHandle), EQXValueKind::Boolean, &tValue));
    return tValue.bBoolean;
}

// Like the named string getter, this returns pszStorage from the read value, with the status only
// recorded.
char* CQXExecutor::GetStringVariableValueByHandle(unsigned long long ullHandle)
{
    SQXValue tValue;
    RecordFailure(*this, ReadScalar(VariableFromHandle(ullHandle), EQXValueKind::String, &tValue));
    return tValue.pszStorage;
}

// Scalar writes by handle go to WriteScalar with the datum from VariableFromHandle, found or not,
// and report through RecordOutcome as the named setters do.
bool CQXExecutor::SetNumericVariableByHandle(unsigned long long ullHandle, double dValue)
{
    return RecordOutcome(*this, WriteScalar(VariableFromHandle(ullHandle), EQXValueKind::Number, {.dReal = dValue}));
}

bool CQXExecutor::SetRealVariableByHandle(unsigned long long ullHandle, double dReal)
{
    return RecordOutcome(*this, WriteScalar(VariableFromHandle(ullHandle), EQXValueKind::Real, {.dReal = dReal}));
}

// Only dImag is set, matching the Imag kind; the same one-field pattern holds for the array form
// further down.
bool CQXExecutor::SetImagVariableByHandle(unsigned long long ullHandle, double dImag)
{
    return RecordOutcome(*this, WriteScalar(VariableFromHandle(ullHandle), EQXValueKind::Imag, {.dImag = dImag}));
}

bool CQXExecutor::SetComplexVariableByHandle(unsigned long long ullHandle, double dReal, double dImag)
{
    return RecordOutcome(*this, WriteScalar(VariableFromHandle(ullHandle), EQXValueKind::Complex,
                                            {.dReal = dReal, .dImag = dImag}));
}

bool CQXExecutor::SetBooleanVariableByHandle(unsigned long long ullHandle, bool bValue)
{
    return RecordOutcome(*this,
                         WriteScalar(VariableFromHandle(ullHandle), EQXValueKind::Boolean, {.bBoolean = bValue}));
}

// The text pointer is wrapped in SQXValue.pszText exactly as in the named string setter.
bool CQXExecutor::SetStringVariableByHandle(unsigned long long ullHandle, const char* pszText)
{
    return RecordOutcome(*this,
                         WriteScalar(VariableFromHandle(ullHandle), EQXValueKind::String, {.pszText = pszText}));
}

// Element reads by handle pair handle resolution with ReadElement and take the same index count
// and index array as the named forms.
double CQXExecutor::GetNumericArrayElementByHandle(unsigned long long ullHandle, long lCount, const long* plIndices)
{
    SQXValue tValue;
    RecordFailure(*this, ReadElement(VariableFromHandle(ullHandle), EQXValueKind::Number, lCount, plIndices, &tValue));
    return tValue.dReal;
}

// The complex element read by handle ends in DeliverComplex, like the other complex getters.
bool CQXExecutor::GetComplexArrayElementByHandle(unsigned long long ullHandle, double* pdReal, double* pdImag,
                                                 long lCount, const long* plIndices)
{
    SQXValue tValue;
    long lResult = ReadElement(VariableFromHandle(ullHandle), EQXValueKind::Complex, lCount, plIndices, &tValue);
    return DeliverComplex(*this, lResult, tValue, pdReal, pdImag);
}

bool CQXExecutor::GetBooleanArrayElementByHandle(unsigned long long ullHandle, long lCount, const long* plIndices)
{
    SQXValue tValue;
    RecordFailure(*this,
                  ReadElement(VariableFromHandle(ullHandle), EQXValueKind::Boolean, lCount, plIndices, &tValue));
    return tValue.bBoolean;
}

char* CQXExecutor::GetStringArrayElementByHandle(unsigned long long ullHandle, long lCount, const long* plIndices)
{
    SQXValue tValue;
    RecordFailure(*this, ReadElement(VariableFromHandle(ullHandle), EQXValueKind::String, lCount, plIndices, &tValue));
    return tValue.pszStorage;
}

// Element writes by handle mirror the named setters, with VariableFromHandle in place of the scope
// lookup.
bool CQXExecutor::SetNumericArrayElementByHandle(unsigned long long ullHandle, double dValue, long lCount,
                                                 const long* plIndices)
{
    return RecordOutcome(*this, WriteElement(VariableFromHandle(ullHandle), EQXValueKind::Number,
                                             {.dReal = dValue}, lCount, plIndices));
}

bool CQXExecutor::SetRealArrayElementByHandle(unsigned long long ullHandle, double dReal, long lCount,
                                              const long* plIndices)
{
    return RecordOutcome(*this, WriteElement(VariableFromHandle(ullHandle), EQXValueKind::Real, {.dReal = dReal},
                                             lCount, plIndices));
}

bool CQXExecutor::SetImagArrayElementByHandle(unsigned long long ullHandle, double dImag, long lCount,
                                              const long* plIndices)
{
    return RecordOutcome(*this, WriteElement(VariableFromHandle(ullHandle), EQXValueKind::Imag, {.dImag = dImag},
                                             lCount, plIndices));
}

// Both parts are filled, as in the named complex setter.
bool CQXExecutor::SetComplexArrayElementByHandle(unsigned long long ullHandle, double dReal, double dImag,
                                                 long lCount, const long* plIndices)
{
    return RecordOutcome(*this, WriteElement(VariableFromHandle(ullHandle), EQXValueKind::Complex,
                                             {.dReal = dReal, .dImag = dImag}, lCount, plIndices));
}

bool CQXExecutor::SetBooleanArrayElementByHandle(unsigned long long ullHandle, bool bValue, long lCount,
                                                 const long* plIndices)
{
    return RecordOutcome(*this, WriteElement(VariableFromHandle(ullHandle), EQXValueKind::Boolean,
                                             {.bBoolean = bValue}, lCount, plIndices));
}

// The last of the handle setters; the string pointer travels in pszText to WriteElement.
bool CQXExecutor::SetStringArrayElementByHandle(unsigned long long ullHandle, const char* pszText, long lCount,
                                                const long* plIndices)
{
    return RecordOutcome(*this, WriteElement(VariableFromHandle(ullHandle), EQXValueKind::String,
                                             {.pszText = pszText}, lCount, plIndices));
}

// Passes the resolved datum to VariableTypeLetter whether or not the handle was found, and records
// no error itself.
char CQXExecutor::GetVariableTypeByHandle(unsigned long long ullHandle)
{
    return VariableTypeLetter(VariableFromHandle(ullHandle));
}

// A handle counts as a variable exactly when VariableFromHandle returns a non-null datum; nothing
// is recorded on this executor.
bool CQXExecutor::IsVariableHandle(unsigned long long ullHandle)
{
    return VariableFromHandle(ullHandle) != nullptr;
}

bool CQXExecutor::IsArrayHandle(unsigned long long ullHandle)
{
    // The null test comes before IsArray, so an unknown handle is never dereferenced. Such a
    // handle gives false, as does a handle to a scalar.
    CQXDatum* pDatum = VariableFromHandle(ullHandle);
    return pDatum && pDatum->IsArray();
}
