// CQXExecutor's evaluation: converting text, evaluating text once through a
// temporary expression, parsing text into an expression the context keeps and
// evaluating it, storing each outcome as the last result, and the annotated listing
// and reverted text of text and of parsed expressions. A host callback may evaluate
// in the context that runs it: the nested evaluation reuses the buffers and the
// last result, and the runs in progress are kept from being deleted.

#include "QXExecutor.h"

#include "QXDatum.h"
#include "QXErrorID.h"
#include "QXExpression.h"
#include "QXOperator.h"
#include "QXOperatorID.h"
#include "QXOperatorList.h"
#include "QXPostFixer.h"
#include "QXSymbolTable.h"
#include "QXTextCopy.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>

enum CQXExecutor::EResultForm : int {
    eFormType,     // Evaluate: the type letter
    eFormNumber,   // EvaluateToNumber
    eFormComplex,  // EvaluateToComplex
    eFormBoolean,  // EvaluateToBoolean
    eFormString,   // EvaluateToString: the result text
};

namespace {

// What a context without buffers (after CleanUp) hands out.
constexpr const char* kNoText = "";

// The leading decimal number of 'pszText' as the C library's atof reads it in the
// "C" locale, whatever locale the host set: blanks, a sign, digits with "." as the
// radix, an exponent; 0.0 when there is none.
double ReadLeadingNumber(const char* pszText)
{
    const char* p = pszText;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    if (*p == '+' && p[1] != '-' && p[1] != '+')
        ++p;  // from_chars takes a minus sign only
    double dValue = 0.0;
    std::from_chars_result tRead = std::from_chars(p, p + std::strlen(p), dValue);
    return tRead.ec == std::errc() ? dValue : 0.0;
}

// The text of a string value, at most 'cbCapacity' - 1 characters, into 'pszTarget'.
// A fixed-length string is read no further than its element, terminated or not; a
// heap string's storage is its terminated text.
void CopyStringValue(const CQXDatum* pValue, const void* pStorage, char* pszTarget, std::size_t cbCapacity)
{
    std::size_t cchLimit = cbCapacity - 1;
    if (pValue->GetDataType() == eQXTypeString)
        cchLimit = std::min(cchLimit, static_cast<std::size_t>(std::max(pValue->GetAtomSize(), 0L)));
    std::size_t cchCopy = strnlen(static_cast<const char*>(pStorage), cchLimit);
    std::memcpy(pszTarget, pStorage, cchCopy);
    pszTarget[cchCopy] = '\0';
}

// Whether 'pszText' lies in the 'lSize' bytes at 'pszBuffer'.
bool LiesIn(const char* pszText, const char* pszBuffer, long lSize)
{
    return pszText && pszBuffer && std::greater_equal<const char*>()(pszText, pszBuffer) &&
           std::less<const char*>()(pszText, pszBuffer + lSize);
}

// The text an operation reads, copied when it lies in the buffer the operation
// writes: a host may hand a context's own buffer back to it.
class CReadableText {
public:
    CReadableText(const char* pszText, const char* pszBuffer, long lSize)
        : m_pszText(pszText)
    {
        if (LiesIn(pszText, pszBuffer, lSize)) {
            m_pszCopy = DuplicateText(pszText);
            m_pszText = m_pszCopy;
        }
    }
    CReadableText(const CReadableText&) = delete;
    CReadableText& operator=(const CReadableText&) = delete;
    ~CReadableText() { std::free(m_pszCopy); }

    // Null when the copy could not be made.
    const char* Get() const { return m_pszText; }
    bool IsMissing(const char* pszOriginal) const { return pszOriginal && !m_pszText; }

private:
    const char* m_pszText;
    char* m_pszCopy = nullptr;
};

// A copy of 'svText' to keep it under; clears 'pbKept' when none can be made.
std::string CopyKey(std::string_view svText, bool* pbKept)
{
    try {
        return std::string(svText);
    } catch (const std::bad_alloc&) {
        *pbKept = false;
        return std::string();
    }
}

// The type letter of a value's result text.
char TextResultLetter(EQXDataType eType)
{
    switch (eType) {
    case eQXTypeNumber: return 'N';
    case eQXTypeComplex: return 'C';
    case eQXTypeBoolean: return 'B';
    default: return 'S';  // the strings, and the types written as no text
    }
}

}  // namespace

// A parsed expression's run in progress, for the length of a scope: the expression
// is marked running, so that a host callback inside the run can neither delete it
// nor run it again. Only the thread inside the context writes the marks.
class CQXExecutor::CRunScope {
public:
    CRunScope(CQXExecutor& context, const CQXExpression* pExpression)
        : m_context(context)
        , m_tFrame{pExpression, context.m_pRunningExpressions}
    {
        m_context.m_pRunningExpressions = &m_tFrame;
    }
    ~CRunScope() { m_context.m_pRunningExpressions = m_tFrame.pOuter; }
    CRunScope(const CRunScope&) = delete;
    CRunScope& operator=(const CRunScope&) = delete;

private:
    CQXExecutor& m_context;
    SRunningExpression m_tFrame;
};

bool CQXExecutor::IsRunning(const CQXExpression* pExpression) const
{
    for (const SRunningExpression* pFrame = m_pRunningExpressions; pFrame; pFrame = pFrame->pOuter)
        if (pFrame->pExpression == pExpression)
            return true;
    return false;
}

// Only the thread inside can be running a call in the context; a destroyer on another
// thread waits for the call instead.
bool CQXExecutor::AllowsDeletion()
{
    if (!m_tOwner.IsHeldByCallingThread())
        return true;
    StoreLastError(kErrorVariableInUse);
    return false;
}

bool CQXExecutor::GrowBuffer(char*& pszBuffer, long& lSize, long lNeeded)
{
    if (pszBuffer && lSize >= lNeeded)
        return true;
    auto* pszGrown = static_cast<char*>(std::calloc(static_cast<std::size_t>(lNeeded), 1));
    if (!pszGrown)
        return false;
    std::free(pszBuffer);
    pszBuffer = pszGrown;
    lSize = lNeeded;
    return true;
}

// A failure inside an error callback, in any context, calls no error callback: a
// callback that evaluates failing text would otherwise call itself without end. What
// the callback evaluates does not change the failed operation's outcome.
void CQXExecutor::NotifyError()
{
    long lErrorID = GetLastErrorID();
    if (lErrorID != 0 && m_pfnErrorFunction && !IsCallingThreadInErrorCallback()) {
        {
            CQXErrorCallbackCall tCallback(this);
            m_pfnErrorFunction(lErrorID);
        }
        StoreLastError(lErrorID);
    }
}

bool CQXExecutor::ConvertText(const char* pszText)
{
    m_lLastParseIndex = 0;
    if (!m_bInitialized) {
        StoreLastError(kErrorNotInitialized);
        return false;
    }
    CReadableText tText(pszText, m_pszConversionBuffer, m_lConversionBufferSize);
    if (tText.IsMissing(pszText)) {
        StoreLastError(kErrorOutOfMemory);
        return false;
    }
    long lLength = tText.Get() ? static_cast<long>(std::strlen(tText.Get())) : 0;
    long lOutputLength = 0;
    long lError = m_pPostFixer->ConvertExpression(tText.Get(), lLength, m_pszConversionBuffer,
                                                  m_lConversionBufferSize, lOutputLength);
    StoreLastError(lError);
    m_lLastParseIndex = m_pPostFixer->GetStopOffset();
    return lError == 0;
}

const char* CQXExecutor::ConvertExpression(const char* pszText)
{
    ConvertText(pszText);
    return m_pszConversionBuffer ? m_pszConversionBuffer : kNoText;
}

CQXExpression* CQXExecutor::BuildExpression(bool bOptimize)
{
    auto* pExpression = new (std::nothrow) CQXExpression();
    if (!pExpression) {
        StoreLastError(kErrorOutOfMemory);
        return nullptr;
    }
    pExpression->SetParentObject(this);
    pExpression->SetCosmicSymbolTable(sm_pCosmicSymTab);
    pExpression->SetGlobalSymbolTable(m_pSymbolTable);
    pExpression->SetOperatorFactory(m_pOperatorFactory);
    pExpression->SetParsedExpression(m_pszConversionBuffer, bOptimize);
    StoreLastError(pExpression->GetErrorState());
    if (pExpression->GetErrorState() != 0) {
        delete pExpression;
        return nullptr;
    }
    return pExpression;
}

// The common case, a plain number asked for as a number, goes without the lookups
// of the general path.
inline void CQXExecutor::StoreResult(const CQXDatum* pValue, EResultForm eForm, double* pdImaginary)
{
    const double* pdNumber = pValue && eForm == eFormNumber ? pValue->GetNumberAddress() : nullptr;
    if (pdNumber)
        StoreNumberResult(*pdNumber);
    else
        StoreResultByType(pValue, eForm, pdImaginary);
}

SQXTextStamp CQXExecutor::GetTextStamp() const
{
    // The cosmic tables outlive every initialised context and are replaced only
    // when the last one goes, so their addresses are read without their lock.
    return {
        .ulContextSymbols = m_pSymbolTable->GetGeneration(),
        .ulCosmicSymbols = sm_pCosmicSymTab->GetGeneration(),
        .ulContextOperators = m_pOperatorList->GetGeneration(),
        .ulCosmicOperators = sm_pCosmicOperatorList->GetGeneration(),
        .cNumberBase = m_cNumberBase,
        .cAngleUnit = m_cAngleUnit,
        .cCoordinateFormat = m_cCoordinateFormat,
        .cDefaultVariableScope = m_cDefaultVariableScope,
        .bAllowComplexResults = m_bAllowComplexResults,
        .bForceComplexResults = m_bForceComplexResults,
        .nFormattedResultPrecisionLimit = m_nFormattedResultPrecisionLimit,
    };
}

namespace {

// Whether 'pValue' is a variable the expression reads: an operand item that is no
// literal and no new name.
bool IsVariableItem(const CQXExpression& expression, const CQXDatum* pValue)
{
    for (long i = 0; i < expression.GetOperandItemCount(); ++i)
        if (expression.GetOperandByIndex(i) == pValue)
            return !pValue->IsTemporary();
    return false;
}

// Whether a run of the built-in operator writes its operand 'k': the target of an
// assignment, of an increment or decrement and of an in-place string change, both
// sides of an exchange, and the array an index dimensions.
bool WritesOperand(long lOperatorID, long k)
{
    if (lOperatorID == kOpExchange)
        return k <= 1;
    bool bWritesTarget = (lOperatorID >= kOpAssign && lOperatorID <= kOpAppend) ||
                         (lOperatorID >= kOpPreIncrement && lOperatorID <= kOpPostDecrement) ||
                         lOperatorID == kOpInsert || lOperatorID == kOpReplace || lOperatorID == kOpArrayIndex;
    return bWritesTarget && k == 0;
}

// Whether a run may leave in the build what a new build would not have: a value of
// the build's own (a keyword's or an operator's result, a literal) that the run
// writes or an index dimensions, or the last step's result, written by an earlier
// run and read again by one that jumps past that step to the end. An element
// reference is written for the array it views, which its index names.
bool KeepsStateOfItsRuns(const CQXExpression& expression)
{
    long lCount = expression.GetOperatorCount();
    for (long i = 0; i < lCount; ++i) {
        const CQXOperator* pOperator = expression.GetOperatorByIndex(i);
        long lOperatorID = pOperator->GetOperatorID();
        for (long k = 0; k < pOperator->GetOperandCount(); ++k) {
            const CQXDatum* pOperand = pOperator->GetOperandByIndex(k);
            if (WritesOperand(lOperatorID, k) && !IsVariableItem(expression, pOperand) &&
                (lOperatorID == kOpArrayIndex || !pOperand || !pOperand->IsProxy()))
                return true;
        }
    }
    return lCount > 0 && expression.GetOperatorByIndex(lCount - 1)->GetResultOperand() &&
           expression.MayJumpPastLastStep();
}

}  // namespace

// A cosmic variable may be deleted from any context, which could not empty this
// one's cache first; a user operator's body holds references of its own.
bool CQXExecutor::IsReusable(const CQXExpression& expression)
{
    if (expression.HasOwnSymbols() || expression.BindsCosmicSymbols() || KeepsStateOfItsRuns(expression))
        return false;
    for (long i = 0; i < expression.GetOperatorCount(); ++i)
        if (expression.GetOperatorByIndex(i)->GetOperatorID() >= kFirstExternalOperatorID)
            return false;
    return true;
}

bool CQXExecutor::RestoreConversion(const CQXExpression& expression, long lStopOffset)
{
    const char* pszPostfix = expression.GetPostfixText() ? expression.GetPostfixText() : kNoText;
    std::size_t cbPostfix = std::strlen(pszPostfix) + 1;
    if (!GrowBuffer(m_pszConversionBuffer, m_lConversionBufferSize, static_cast<long>(cbPostfix)))
        return false;
    std::memcpy(m_pszConversionBuffer, pszPostfix, cbPostfix);
    m_lLastParseIndex = lStopOffset;
    return true;
}

bool CQXExecutor::LiesInOwnBuffer(const char* pszText) const
{
    return LiesIn(pszText, m_pszConversionBuffer, m_lConversionBufferSize) ||
           LiesIn(pszText, m_pszAnnotationBuffer, m_lAnnotationBufferSize) ||
           LiesIn(pszText, m_pszRevertBuffer, m_lRevertBufferSize) ||
           LiesIn(pszText, m_pszLastStringResult, static_cast<long>(kResultTextCapacity)) ||
           LiesIn(pszText, m_pszPartBuffer, static_cast<long>(kPartBufferCapacity));
}

// Text in one of the context's own buffers, which the evaluation overwrites, is
// neither looked up nor kept.
void CQXExecutor::EvaluateText(const char* pszText, EResultForm eForm, double* pdImaginary)
{
    if (pdImaginary)
        *pdImaginary = 0.0;
    bool bCacheable = m_bInitialized && pszText && !LiesInOwnBuffer(pszText);
    std::string_view svText = bCacheable ? std::string_view(pszText) : std::string_view();
    bCacheable = bCacheable && CQXTextCache::Fits(svText.size());
    SQXTextStamp tStamp = bCacheable ? GetTextStamp() : SQXTextStamp();
    CQXTextCache::STaken tTaken;
    if (bCacheable)
        tTaken = m_tTextCache.Take(svText, tStamp);
    if (tTaken.pExpression && !RestoreConversion(*tTaken.pExpression, tTaken.lStopOffset))
        tTaken.pExpression.reset();
    // Owned here so that a host function throwing through the run frees it too.
    std::unique_ptr<CQXExpression> pBuilt;
    std::string strKey;  // copied before the run, which may change the host's text
    long lStopOffset = 0;
    if (!tTaken.pExpression && ConvertText(pszText)) {
        lStopOffset = m_lLastParseIndex;
        pBuilt.reset(BuildExpression(false));
        bCacheable = bCacheable && tTaken.bSeen;
        if (pBuilt && bCacheable)
            strKey = CopyKey(svText, &bCacheable);
    }
    CQXExpression* pExpression = tTaken.pExpression ? tTaken.pExpression.get() : pBuilt.get();
    if (pExpression) {
        bool bWasComplex = pExpression->IsComplex();
        CQXDatum* pResult = nullptr;
        long lStatus = pExpression->Resolve(&pResult, pBuilt != nullptr);
        StoreLastError(lStatus);
        if (lStatus == 0)
            StoreResult(pResult, eForm, pdImaginary);
        if (lStatus == 0 && bCacheable && pExpression->IsComplex() == bWasComplex && GetTextStamp() == tStamp) {
            if (!pBuilt)
                m_tTextCache.PutBack(std::move(tTaken));
            else if (IsReusable(*pBuilt))
                m_tTextCache.Keep(std::move(strKey), tStamp, lStopOffset, std::move(pBuilt));
        }
    }
    NotifyError();
}

void CQXExecutor::StoreRunWithoutCalls(const CQXExpression& expression, long lStatus, EResultForm eForm,
                                       double* pdImaginary)
{
    // No host code ran inside, so the run needed no run scope.
    StoreLastError(lStatus);
    const double* pdNumber = eForm == eFormNumber ? expression.GetBoundResultNumber() : nullptr;
    if (lStatus != 0)
        NotifyError();
    else if (pdNumber)
        StoreNumberResult(*pdNumber);
    else
        StoreResult(expression.GetResultValue(), eForm, pdImaginary);
}

void CQXExecutor::EvaluateParsed(CQXExpression* pExpression, EResultForm eForm, double* pdImaginary)
{
    if (pdImaginary)
        *pdImaginary = 0.0;
    long lStatus = 0;
    double dNumber = 0.0;
    if (RunsWithoutCalls(pExpression, &lStatus, &dNumber)) {
        StoreRunWithoutCalls(*pExpression, lStatus, eForm, pdImaginary);
        return;
    }
    if (!pExpression || pExpression->GetParentObject() != this) {
        StoreLastError(kErrorObjectNotFound);
    } else if (IsRunning(pExpression)) {
        StoreLastError(kErrorVariableInUse);  // a host callback inside its run
    } else {
        CRunScope tRun(*this, pExpression);
        lStatus = pExpression->Resolve();
        StoreLastError(lStatus);
        if (lStatus == 0)
            StoreResult(pExpression->GetResultValue(), eForm, pdImaginary);
    }
    NotifyError();
}

// Each form first clears what it reports; a value that is missing, undefined or
// without storage then leaves the type letter at 'X'.
void CQXExecutor::StoreResultByType(const CQXDatum* pValue, EResultForm eForm, double* pdImaginary)
{
    m_cLastResultType = 'X';
    if (eForm == eFormNumber || eForm == eFormComplex) {
        m_dLastRealResult = 0.0;
        m_dLastImagResult = 0.0;
    } else if (eForm == eFormBoolean) {
        m_bLastBooleanResult = false;
    } else if (eForm == eFormString && m_pszLastStringResult) {
        m_pszLastStringResult[0] = '\0';
    }
    CQXDatum* pCell = const_cast<CQXDatum*>(pValue);
    const void* pStorage = pCell ? pCell->GetValue(0, false) : nullptr;
    if (!pStorage || pValue->GetDataType() == eQXTypeUndefined)
        return;
    if (eForm == eFormString) {
        m_cLastResultType = TextResultLetter(pValue->GetDataType());
        FormatResultString(pCell);  // a type without a text leaves it empty
        return;
    }
    // The letter of a numeric result in each form.
    const char cNumberLetter = eForm == eFormComplex ? 'C' : eForm == eFormBoolean ? 'B' : 'N';
    double dReal = 0.0;
    double dImaginary = 0.0;
    switch (pValue->GetDataType()) {
    case eQXTypeNumber:
    case eQXTypeComplex:
        CQXOperator::ReadReal(pValue, &dReal);
        dImaginary = CQXOperator::ReadImaginary(pCell);
        m_dLastRealResult = dReal;
        m_dLastImagResult = dImaginary;
        if (pdImaginary && eForm == eFormComplex)
            *pdImaginary = dImaginary;
        if (eForm == eFormBoolean) {
            // Only a context that allows complex results counts the imaginary part.
            bool bImaginaryCounts = pValue->IsComplex() && m_bAllowComplexResults;
            m_bLastBooleanResult = dReal != 0.0 || (bImaginaryCounts && dImaginary != 0.0);
        }
        m_cLastResultType = pValue->IsComplex() && eForm != eFormBoolean ? 'C' : cNumberLetter;
        return;
    case eQXTypeString:
    case eQXTypeHeapString:
        CopyStringValue(pValue, pStorage, m_pszLastStringResult, kResultTextCapacity);
        if (eForm == eFormNumber || eForm == eFormComplex)
            m_dLastRealResult = ReadLeadingNumber(m_pszLastStringResult);
        else if (eForm == eFormBoolean)
            m_bLastBooleanResult = m_pszLastStringResult[0] != '\0';
        m_cLastResultType = eForm == eFormType ? 'S' : cNumberLetter;
        return;
    case eQXTypeBoolean: {
        bool bValue = *static_cast<const unsigned char*>(pStorage) != 0;
        if (eForm == eFormNumber || eForm == eFormComplex)
            m_dLastRealResult = bValue ? (m_cBooleanTrue == 'N' ? -1.0 : 1.0) : 0.0;
        else
            m_bLastBooleanResult = bValue;
        m_cLastResultType = eForm == eFormType ? 'B' : cNumberLetter;
        return;
    }
    default:
        if (eForm == eFormType) {
            m_dLastRealResult = 0.0;
            m_dLastImagResult = 0.0;
        }
        m_cLastResultType = cNumberLetter;
        return;
    }
}

char CQXExecutor::Evaluate(const char* pszText)
{
    EvaluateText(pszText, eFormType, nullptr);
    return m_cLastResultType;
}

double CQXExecutor::EvaluateToNumber(const char* pszText)
{
    EvaluateText(pszText, eFormNumber, nullptr);
    return m_dLastRealResult;
}

double CQXExecutor::EvaluateToComplex(const char* pszText, double* pdImaginary)
{
    EvaluateText(pszText, eFormComplex, pdImaginary);
    return m_dLastRealResult;
}

bool CQXExecutor::EvaluateToBoolean(const char* pszText)
{
    EvaluateText(pszText, eFormBoolean, nullptr);
    return m_bLastBooleanResult;
}

char CQXExecutor::Evaluate(CQXExpression* pExpression)
{
    EvaluateParsed(pExpression, eFormType, nullptr);
    return m_cLastResultType;
}

double CQXExecutor::EvaluateToNumberWithCalls(CQXExpression* pExpression)
{
    EvaluateParsed(pExpression, eFormNumber, nullptr);
    return m_dLastRealResult;
}

double CQXExecutor::RunWithCallsToNumber(CQXExpression& expression, SQXCallingThread& tThread)
{
    return RunWithCalls<SDirectCall>(expression, tThread);
}

double CQXExecutor::GoOnToNumber(CQXExpression& expression, const SQXInlineStep* pStopped, long lStatus)
{
    double dNumber = 0.0;  // StoreRunWithoutCalls reads the result where it is
    if (pStopped)
        lStatus = expression.FinishStoppedRun(pStopped, lStatus, &dNumber);
    StoreRunWithoutCalls(expression, lStatus, eFormNumber, nullptr);
    return m_dLastRealResult;
}

double CQXExecutor::EvaluateToComplex(CQXExpression* pExpression, double* pdImaginary)
{
    EvaluateParsed(pExpression, eFormComplex, pdImaginary);
    return m_dLastRealResult;
}

bool CQXExecutor::EvaluateToBoolean(CQXExpression* pExpression)
{
    EvaluateParsed(pExpression, eFormBoolean, nullptr);
    return m_bLastBooleanResult;
}

const char* CQXExecutor::EvaluateToString(const char* pszText)
{
    EvaluateText(pszText, eFormString, nullptr);
    return m_pszLastStringResult ? m_pszLastStringResult : kNoText;
}

const char* CQXExecutor::EvaluateToString(CQXExpression* pExpression)
{
    EvaluateParsed(pExpression, eFormString, nullptr);
    return m_pszLastStringResult ? m_pszLastStringResult : kNoText;
}

unsigned long long CQXExecutor::ParseExpression(const char* pszText)
{
    unsigned long long ullHandle = 0;
    if (ConvertText(pszText)) {
        if (CQXExpression* pExpression = BuildExpression(true)) {
            AddChildObject(pExpression);
            ullHandle = pExpression->GetObjectHandle();
            if (ullHandle == 0) {
                // A kept expression that no handle names could never be used.
                ReleaseChildObject(pExpression);
                delete pExpression;
                StoreLastError(kErrorOutOfMemory);
            }
        }
    }
    NotifyError();
    return ullHandle;
}

void CQXExecutor::DeleteExpression(CQXExpression* pExpression)
{
    if (!pExpression || pExpression->GetParentObject() != this)
        return;
    if (IsRunning(pExpression)) {
        StoreLastError(kErrorVariableInUse);
        return;
    }
    ReleaseChildObject(pExpression);
    delete pExpression;
}

const char* CQXExecutor::KeptPostfixText(CQXExpression* pExpression)
{
    if (!pExpression || pExpression->GetParentObject() != this) {
        StoreLastError(kErrorObjectNotFound);
        return nullptr;
    }
    return pExpression->GetPostfixText() ? pExpression->GetPostfixText() : kNoText;
}

const char* CQXExecutor::GetParsedExpression(CQXExpression* pExpression)
{
    if (m_pszConversionBuffer && m_lConversionBufferSize > 0)
        m_pszConversionBuffer[0] = '\0';
    if (const char* pszPostfix = KeptPostfixText(pExpression)) {
        long lNeeded = static_cast<long>(std::strlen(pszPostfix)) + 1;
        if (!GrowBuffer(m_pszConversionBuffer, m_lConversionBufferSize, lNeeded))
            StoreLastError(kErrorOutOfMemory);
        else
            CopyTextBounded(m_pszConversionBuffer, static_cast<std::size_t>(m_lConversionBufferSize), pszPostfix);
    }
    return m_pszConversionBuffer ? m_pszConversionBuffer : kNoText;
}

const char* CQXExecutor::AnnotatePostfix(const char* pszPostfix)
{
    if (!m_bInitialized) {
        StoreLastError(kErrorNotInitialized);
        return m_pszAnnotationBuffer ? m_pszAnnotationBuffer : kNoText;
    }
    long lEstimate = CQXPostFixer::EstimateConvertedSize(pszPostfix);
    if (lEstimate < 0 || !GrowBuffer(m_pszAnnotationBuffer, m_lAnnotationBufferSize, lEstimate))
        StoreLastError(kErrorOutOfMemory);
    else
        StoreLastError(m_pPostFixer->AnnotateExpression(pszPostfix, m_pszAnnotationBuffer, m_lAnnotationBufferSize));
    return m_pszAnnotationBuffer;
}

// The text is converted before the annotation buffer is emptied: it may lie there.
const char* CQXExecutor::AnnotateExpression(const char* pszText)
{
    bool bConverted = ConvertText(pszText);
    if (m_pszAnnotationBuffer && m_lAnnotationBufferSize > 0)
        m_pszAnnotationBuffer[0] = '\0';
    if (!bConverted)
        return m_pszAnnotationBuffer ? m_pszAnnotationBuffer : kNoText;
    return AnnotatePostfix(m_pszConversionBuffer);
}

const char* CQXExecutor::AnnotateExpression(CQXExpression* pExpression)
{
    if (m_pszAnnotationBuffer && m_lAnnotationBufferSize > 0)
        m_pszAnnotationBuffer[0] = '\0';
    const char* pszPostfix = KeptPostfixText(pExpression);
    if (!pszPostfix)
        return m_pszAnnotationBuffer ? m_pszAnnotationBuffer : kNoText;
    return AnnotatePostfix(pszPostfix);
}

const char* CQXExecutor::RevertExpression(const char* pszPostfix)
{
    CReadableText tText(pszPostfix, m_pszRevertBuffer, m_lRevertBufferSize);
    if (m_pszRevertBuffer && m_lRevertBufferSize > 0)
        m_pszRevertBuffer[0] = '\0';
    if (!m_bInitialized) {
        StoreLastError(kErrorNotInitialized);
        return m_pszRevertBuffer ? m_pszRevertBuffer : kNoText;
    }
    if (!tText.Get()) {
        StoreLastError(tText.IsMissing(pszPostfix) ? kErrorOutOfMemory : kErrorBadExpression);
        return m_pszRevertBuffer;
    }
    // Twice the length first; the converter grows it further when the text needs it.
    long lLength = static_cast<long>(std::strlen(tText.Get()));
    long lOutputLength = 0;
    if (lLength > LONG_MAX / 2 || !GrowBuffer(m_pszRevertBuffer, m_lRevertBufferSize, 2 * lLength))
        StoreLastError(kErrorOutOfMemory);
    else
        StoreLastError(m_pPostFixer->RevertExpression(tText.Get(), lLength, m_pszRevertBuffer, m_lRevertBufferSize,
                                                      lOutputLength, m_cNumberBase));
    return m_pszRevertBuffer;
}

const char* CQXExecutor::RevertExpression(CQXExpression* pExpression)
{
    const char* pszPostfix = KeptPostfixText(pExpression);
    if (!pszPostfix) {
        if (m_pszRevertBuffer && m_lRevertBufferSize > 0)
            m_pszRevertBuffer[0] = '\0';
        return m_pszRevertBuffer ? m_pszRevertBuffer : kNoText;
    }
    return RevertExpression(pszPostfix);
}
