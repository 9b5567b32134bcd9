// CQXExecutor's error table: the built-in error texts, host texts in the cosmic and
// the context's error table, lookups that fall through to the cosmic table, and the
// last error ID.

#include "QXExecutor.h"

#include "QXCosmicTables.h"
#include "QXErrorID.h"
#include "QXStack.h"
#include "QXSymbolTable.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace {

// "%ld" of any long and its terminator.
constexpr std::size_t kErrorNameCapacity = 24;

// One row of the built-in table: an error ID and the text that LoadErrorMessage stores under that
// ID's decimal name.
struct SQXErrorText {
    long lErrorID;
    const char* pszText;
};

// The built-in texts, loaded into the cosmic error table in this order; every ID the
// library returns has its row (keep in step with core/QXErrorID.h).
const SQXErrorText kErrorTexts[] = {
    {kErrorNone, "No error"},
    {kErrorNormalExit, "Normal exit"},
    // Stacks.
    {kErrorStackInitFailed, "Stack initialization failed"},
    {kErrorStackFull, "The stack is full"},
    {kErrorStackNoMemory, "Not enough RAM to maintain stack"},
    {kErrorStackEmpty, "The stack is empty"},
    {kErrorStackNoSuchIndex, "No such index in stack"},
    {kErrorStackSetOffsets, "Attempt to set stack offsets failed"},
    {kErrorStackSetLengths, "Attempt to set stack lengths failed"},
    {kErrorStackShrinkSize, "Attempt to shrink stack size failed"},
    {kErrorStackSetSpace, "Attempt to set stack space failed"},
    {kErrorStackCannotShrink, "Cannot shrink stack space at this time"},
    {kErrorStackGrowChunk, "Invalid stack grow chunk size"},
    {kErrorStackGrowSpace, "Attempt to grow stack space failed"},
    {kErrorStackShrinkSpace, "Attempt to shrink stack space failed"},
    {kErrorStackCreate, "Stack creation failed"},
    {kErrorStackCreateOffsets, "Attempt to create stack offsets area failed"},
    {kErrorStackCreateLengths, "Attempt to create stack lengths area failed"},
    {kErrorStackItemLength, "Invalid stack item length"},
    {kErrorStackItemNull, "Stack item is NULL"},
    {kErrorStackSetDepth, "Attempt to set stack depth failed"},
    {kErrorStackGrowDepth, "Attempt to grow stack depth failed"},
    {kErrorStackShrinkDepth, "Attempt to shrink stack depth failed"},
    // The converter.
    {kErrorUnknownToken, "Postfixer: unknown token found"},
    {kErrorUnknownOperator, "Postfixer: unknown operator found"},
    {kErrorAddOperator, "Postfixer: add operator failed"},
    {kErrorCreateStacks, "Postfixer: create stacks failed"},
    {kErrorMissingRightParen, "Postfixer: missing right parenthesis"},
    {kErrorMissingLeftParen, "Postfixer: missing left parenthesis"},
    {kErrorMissingLeftBracket, "Postfixer: missing left bracket"},
    {kErrorCloseParen, "Postfixer: close parenthesis failed"},
    // The engine and the operators.
    {kErrorNotInitialized, "Executor: not initialized"},
    {kErrorLoadErrorMessage, "Executor: failed to load error message"},
    {kErrorBadExpression, "Executor: bad expression"},
    {kErrorNotLValue, "Executor: assignment target is not an l-value"},
    {kErrorAssignToConstant, "Executor: assignment target is a constant or literal"},
    {kErrorNotDefined, "Executor: target variable is not defined"},
    {kErrorAlreadyExists, "Executor: target variable already exists"},
    {kErrorTypeConversion, "Executor: type conversion failed"},
    {kErrorTypeMismatch, "Executor: operand type mismatch"},
    {kErrorOverflow, "Executor: numeric or string overflow"},
    {kErrorDivisionByZero, "Executor: division by zero attempted"},
    {kErrorOperandSpace, "Executor: failed to create space for operand"},
    {kErrorInvocationFailed, "Executor: invocation failed"},
    {kErrorResultIsComplex, "Executor: result is complex"},
    {kErrorResultNotDefined, "Executor: result is not defined"},
    {kErrorNotANumber, "Executor: numeric operation invoked on non-number"},
    {kErrorNotABoolean, "Executor: boolean operation invoked on non-boolean"},
    {kErrorNotAString, "Executor: string operation invoked on non-string"},
    {kErrorTooFewOperands, "Executor: not enough operands supplied to operator"},
    {kErrorTooManyOperands, "Executor: too many operands supplied to operator"},
    {kErrorIndexOutOfBounds, "Executor: array index out of bounds"},
    {kErrorObjectNotFound, "Executor: requested object not found"},
    {kErrorOutOfMemory, "Executor: out of memory"},
    {kErrorExternalNotSet, "Executor: external operator not set"},
    {kErrorExternalNotCleared, "Executor: external operator not cleared"},
    {kErrorUseSubstitute, "Executor: use substitute operator"},
    {kErrorLabelNotDefined, "Executor: goto target label is not defined"},
    {kErrorResultIsInfinite, "Executor: result is infinite"},
    {kErrorTooManySubstitutions, "Executor: too many operator substitutions"},
    // Operator definition.
    {kErrorNoOperatorName, "Define Operator: no operator name supplied"},
    {kErrorOperatorNameTooLong, "Define Operator: operator name too long"},
    {kErrorOperatorExists, "Define Operator: named operator already exists"},
    {kErrorNoFixType, "Define Operator: no fix type supplied"},
    {kErrorInvalidFixType, "Define Operator: invalid fix type"},
    {kErrorNoReturnType, "Define Operator: no return type supplied"},
    {kErrorInvalidReturnType, "Define Operator: invalid return type"},
    {kErrorInvalidParameterType, "Define Operator: invalid parameter type"},
    {kErrorOperatorAddFailed, "Define Operator: operator add failed"},
    {kErrorNotRecursive, "Define Operator: target operator is not recursive"},
    {kErrorNoFunctionPointer, "Define Operator: no function pointer supplied"},
    {kErrorNoExpression, "Define Operator: no expression supplied"},
    {kErrorDeleteNotAllowed, "Define Operator: delete not allowed"},
    // Verification and the engine, continued.
    {kErrorVerifyAgain, "Executor: skip and re-verify operator"},
    {kErrorVariableInUse, "Executor: variable is in use"},
    {kErrorUnimplementedOperator, "Executor: unimplemented operator"},
    {kErrorOptimizeAgain, "Executor: skip and re-optimize expression"},
    {kErrorNegativePrecision, "Executor: precision limit is negative"},
    {kErrorComplexOperandFound, "Executor: complex operand found during expression verify phase"},
    // Diagnostic markers, and the text of every ID without one of its own.
    {kErrorDiagnostic1, "Diagnostic marker 1"},
    {kErrorDiagnostic2, "Diagnostic marker 2"},
    {kErrorDiagnostic3, "Diagnostic marker 3"},
    {kErrorDiagnostic4, "Diagnostic marker 4"},
    {kErrorUnknown, "Unknown error"},
};

// Names the symbol an error text is stored under, which is the ID written in decimal. For example,
// -5 gives "-5" and 1042 gives "1042". Lookups and loads both name IDs this way, so the same ID
// always finds the same symbol.
void FormatErrorName(long lErrorID, char (&szName)[kErrorNameCapacity])
{
    std::snprintf(szName, sizeof szName, "%ld", lErrorID);
}

// Every object in an error table is a text made by LoadErrorMessage.
const char* FindErrorText(CQXSymbolTable* pTable, const char* pszName)
{
    // A null table and a name that is not there both give null. GetErrorText reads null as "no
    // text for this ID".
    CQXObject* pObject = pTable ? pTable->GetSymbol(pszName, false) : nullptr;
    return pObject ? static_cast<CQXStackString*>(pObject)->GetText() : nullptr;
}

}  // namespace

// Loads the rows in table order and stops at the first one that fails. Rows loaded before that
// failure stay in the table. A repeated ID in kErrorTexts would also end the load, because
// LoadErrorMessage refuses a name that already exists.
bool CQXExecutor::LoadCosmicErrorTable(CQXSymbolTable* pTable)
{
    for (const SQXErrorText& row : kErrorTexts)
        if (LoadErrorMessage(pTable, row.lErrorID, row.pszText) != 0)
            return false;
    return true;
}

// Returns 0 on success. Every failure returns kErrorLoadErrorMessage, whatever its cause: a null
// table, null or empty text, a name already visible from the table, a failed allocation or copy,
// or a refused add.
long CQXExecutor::LoadErrorMessage(CQXSymbolTable* pTable, long lErrorID, const char* pszText)
{
    // Empty text is refused up front, because the length check below treats an empty stored text
    // as a failed copy.
    if (!pTable || !pszText || !*pszText)
        return kErrorLoadErrorMessage;
    char szName[kErrorNameCapacity];
    // The name is formatted once and used both for the existence test and for the new symbol's
    // name.
    FormatErrorName(lErrorID, szName);
    // The context's table reaches the cosmic one, so a context cannot give its own
    // text to an ID that has a cosmic text.
    if (pTable->IsSymbol(szName, false))
        return kErrorLoadErrorMessage;
    // With nothrow, an allocation failure becomes null and takes the shared failure path below
    // instead of throwing.
    auto* pString = new (std::nothrow) CQXStackString(pszText);
    if (pString)
        pString->SetObjectName(szName);
    // A copy that failed leaves an empty text or an empty name.
    if (!pString || pString->GetLength() == 0 || std::strcmp(pString->GetObjectName(), szName) != 0 ||
        pTable->AddSymbol(pString) != 0) {
        // Deleting null does nothing, so this one cleanup covers both a failed allocation and a
        // string that AddSymbol refused.
        delete pString;
        return kErrorLoadErrorMessage;
    }
    // On success the string stays in the table, and this function keeps no pointer to it.
    return 0;
}

long CQXExecutor::LoadCosmicErrorMessage(long lErrorID, const char* pszText)
{
    // The guard is held across the whole load, so the existence test and the add on the shared
    // cosmic table run under one guard.
    CQXCosmicTablesGuard tGuard;
    // If the cosmic table does not exist yet, the null check in LoadErrorMessage turns this into
    // kErrorLoadErrorMessage.
    return LoadErrorMessage(sm_pCosmicErrTab, lErrorID, pszText);
}

long CQXExecutor::LoadGlobalErrorMessage(long lErrorID, const char* pszText)
{
    // The existence test reads the cosmic table.
    CQXCosmicTablesGuard tGuard;
    // m_pErrorTable is null before Initialize and after a failed one, and then this call fails
    // with kErrorLoadErrorMessage.
    return LoadErrorMessage(m_pErrorTable, lErrorID, pszText);
}

// Only IDs above the library's range are accepted. An ID from 0 through kLastLibraryErrorID
// returns false at once and leaves the last error untouched. An ID of -1 becomes the largest
// unsigned long and passes.
bool CQXExecutor::DefineError(char cScope, long lErrorID, const char* pszText)
{
    // Compared as unsigned, so negative host IDs pass.
    if (static_cast<unsigned long>(lErrorID) <= static_cast<unsigned long>(kLastLibraryErrorID))
        return false;
    // Any scope letter other than 'C', including 'c', selects the context's own table.
    long lResult = cScope == 'C' ? LoadCosmicErrorMessage(lErrorID, pszText)
                                 : LoadGlobalErrorMessage(lErrorID, pszText);
    // On success this records 0 as well, so the last error always reflects this call. Failure
    // records kErrorLoadErrorMessage.
    SetLastError(lResult);
    return lResult == 0;
}

// Returns the stored text for the ID. An ID with no text gets the text of kErrorUnknown instead.
const char* CQXExecutor::GetErrorText(long lErrorID)
{
    char szName[kErrorNameCapacity];
    // The name is formatted before the guard is taken, so no formatting happens inside the guard.
    FormatErrorName(lErrorID, szName);
    CQXCosmicTablesGuard tGuard;
    // Before Initialize, and after a failed one, only the cosmic texts are there.
    CQXSymbolTable* pTable = m_pErrorTable ? m_pErrorTable : sm_pCosmicErrTab;
    // The context's table reaches the cosmic one, so a library ID is found from either table.
    const char* pszText = FindErrorText(pTable, szName);
    if (!pszText) {
        // For example, ID 999999 has no row, so the lookup is repeated under the decimal name of
        // kErrorUnknown.
        FormatErrorName(kErrorUnknown, szName);
        pszText = FindErrorText(pTable, szName);
    }
    // This is null only when the unknown-error text is missing too, as it is when no table has
    // been loaded.
    return pszText;
}

void CQXExecutor::SetLastError(long lErrorID)
{
    // A negative ID is never stored, so it cannot replace the last error. A zero is stored and
    // clears it.
    if (lErrorID >= 0)
        StoreLastError(lErrorID);
}
