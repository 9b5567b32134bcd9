// CQXExpression: building operators and operand items from postfix text, binding
// names, the expression's own symbols, the result, the run, and destruction. The
// passes are in QXExpressionPasses.cpp, the link pass in QXExpressionLink.cpp.

#include "QXExpression.h"

#include "QXCosmicTables.h"
#include "QXDatum.h"
#include "QXErrorID.h"
#include "QXExecutor.h"
#include "QXNumberBase.h"
#include "QXOpInfo.h"
#include "QXOperator.h"
#include "QXOperatorFactory.h"
#include "QXSymbolTable.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr char kOperatorMarker = '!';
constexpr char kNumberMarker = '#';
constexpr char kStringMarker = '$';
constexpr char kNameMarker = '@';

// What each byte of postfix text is to the build, as bits: it ends the item before
// it (it starts one, or it is the NUL that ends the text), it marks an operator, it
// marks an operand item.
constexpr unsigned char kEndsItem = 1;
constexpr unsigned char kMarksOperator = 2;
constexpr unsigned char kMarksOperand = 4;
constexpr std::array<unsigned char, 256> kByteKinds = [] {
    std::array<unsigned char, 256> aKinds{};
    for (unsigned char c : {'\0', '!', '#', '$', '&', ';', '@'})
        aKinds[c] = kEndsItem;
    aKinds[static_cast<unsigned char>(kOperatorMarker)] |= kMarksOperator;
    for (char c : {kNumberMarker, kStringMarker, kNameMarker})
        aKinds[static_cast<unsigned char>(c)] |= kMarksOperand;
    return aKinds;
}();

// What each byte adds to the count of operator markers (the upper half) and of
// operand markers (the lower half) that CountItemMarkers sums.
constexpr int kOperatorCountShift = 32;
constexpr unsigned long long kItemCountMask = (1ULL << kOperatorCountShift) - 1;
constexpr long kMaxMarkerRun = 1L << 30;
constexpr std::array<unsigned long long, 256> kMarkerCounts = [] {
    std::array<unsigned long long, 256> aCounts{};
    for (std::size_t c = 0; c < aCounts.size(); ++c) {
        if (kByteKinds[c] & kMarksOperator)
            aCounts[c] += 1ULL << kOperatorCountShift;
        if (kByteKinds[c] & kMarksOperand)
            aCounts[c] += 1;
    }
    return aCounts;
}();

unsigned char KindOf(char c)
{
    return kByteKinds[static_cast<unsigned char>(c)];
}

bool EndsItem(char c)
{
    return (KindOf(c) & kEndsItem) != 0;
}

// One item of postfix text: its marker and where its text lies. A string item whose
// byte count is missing or runs past the text is marked bad.
struct SPostfixItem {
    char cMarker = 0;
    long lStart = 0;
    long lLength = 0;
    bool bBad = false;
};

// The decimal digits at 'pszText' (at most 'lLength' bytes) as a non-negative long;
// '*plUsed' receives the digits read. False when a digit would overflow.
bool ReadDecimal(const char* pszText, long lLength, long* plValue, long* plUsed)
{
    long lValue = 0;
    long i = 0;
    for (; i < lLength && pszText[i] >= '0' && pszText[i] <= '9'; ++i) {
        if (__builtin_mul_overflow(lValue, 10, &lValue) || __builtin_add_overflow(lValue, pszText[i] - '0', &lValue))
            return false;
    }
    *plValue = lValue;
    *plUsed = i;
    return true;
}

// item: marker text, where a string's text is "$" count ":" and count bytes, and any
// other item's text runs to the next marker. False at the end of the text, which a
// NUL ends at 'lLength'.
bool ReadItem(const char* pszText, long lLength, long& lPosition, SPostfixItem* pItem)
{
    if (lPosition >= lLength)
        return false;
    *pItem = SPostfixItem{};
    pItem->cMarker = pszText[lPosition++];
    if (pItem->cMarker == kStringMarker) {
        long lCount = 0;
        long lUsed = 0;
        bool bRead = ReadDecimal(pszText + lPosition, lLength - lPosition, &lCount, &lUsed);
        long lColon = lPosition + lUsed;
        if (!bRead || lUsed == 0 || lColon >= lLength || pszText[lColon] != ':' || lCount > lLength - lColon - 1) {
            pItem->bBad = true;
            lPosition = lLength;
            return true;
        }
        pItem->lStart = lColon + 1;
        pItem->lLength = lCount;
        lPosition = pItem->lStart + lCount;
        return true;
    }
    pItem->lStart = lPosition;
    while (!EndsItem(pszText[lPosition]))
        ++lPosition;
    pItem->lLength = lPosition - pItem->lStart;
    return true;
}

// Bounds for the operators and the operand items of 'pszText' (at most 'lLength'
// bytes), which the arrays of a build are sized by: the marker bytes of each kind.
// Every item starts at one, and only the bytes of a string may hold more; the first
// item is there exactly when a marker byte is.
void CountItemMarkers(const char* pszText, long lLength, long* plOperators, long* plItems)
{
    long lOperators = 0;
    long lItems = 0;
    // Both counts in one sum, a half each, over runs short enough that neither half
    // can overflow into the other.
    for (long lStart = 0; lStart < lLength; lStart += kMaxMarkerRun) {
        long lEnd = std::min(lLength, lStart + kMaxMarkerRun);
        unsigned long long ullCounts = 0;
        for (long i = lStart; i < lEnd; ++i)
            ullCounts += kMarkerCounts[static_cast<unsigned char>(pszText[i])];
        lOperators += static_cast<long>(ullCounts >> kOperatorCountShift);
        lItems += static_cast<long>(ullCounts & kItemCountMask);
    }
    *plOperators = lOperators;
    *plItems = lItems;
}

// Ends an item's text with a NUL for the length of a scope, in the expression's own
// copy of its postfix text, and puts the character back afterwards.
class CItemTerminator {
public:
    explicit CItemTerminator(char* pszEnd)
        : m_pszEnd(pszEnd)
        , m_cSaved(*pszEnd)
    {
        *pszEnd = '\0';
    }
    CItemTerminator(const CItemTerminator&) = delete;
    CItemTerminator& operator=(const CItemTerminator&) = delete;
    ~CItemTerminator() { *m_pszEnd = m_cSaved; }

private:
    char* m_pszEnd;
    char m_cSaved;
};

// A value the expression makes and owns for the length of its build.
CQXDatum* MakeOwnedValue(CQXExpression* pOwner, EQXDataType eType, const char* pszName)
{
    auto* pValue = new (std::nothrow) CQXDatum(eType, pszName);
    if (!pValue)
        return nullptr;
    if (eType != eQXTypeUndefined && !pValue->GetValue()) {
        delete pValue;  // typed, but no storage could be had
        return nullptr;
    }
    pValue->SetTemporary(true);
    pValue->SetOwner(pOwner);
    return pValue;
}

// The visible cosmic symbol of the name with one reference reserved on it; null
// when there is none. Readers share the table: a lookup by name changes nothing.
CQXDatum* ReserveCosmicSymbol(CQXSymbolTable* pTable, const char* pszName)
{
    CQXCosmicTablesReadGuard tGuard;
    CQXDatum* pSymbol = pTable->LookUpValue(pszName, false, nullptr);
    if (pSymbol)
        pSymbol->ReserveRef();
    return pSymbol;
}

}  // namespace

struct CQXExpression::SBuildStack {
    CQXDatum** ppValues;
    long lCapacity;
    long lCount = 0;

    bool Push(CQXDatum* pValue)
    {
        if (lCount == lCapacity)
            return false;
        ppValues[lCount++] = pValue;
        return true;
    }
    bool Pop(CQXDatum** ppValue)
    {
        if (lCount == 0)
            return false;
        *ppValue = ppValues[--lCount];
        return true;
    }
};

// A name of the context's table stays what it was found to be for the whole build: a
// build only adds names the tables did not have, and a symbol of the expression's own
// of the same name is looked for first.
struct CQXExpression::SFoundNames {
    static constexpr long kCapacity = 8;
    struct SEntry {
        const char* pszName;  // in the postfix text, not terminated after the name
        long lLength;
        CQXDatum* pValue;
    };
    SEntry aEntries[kCapacity];
    long lCount = 0;

    CQXDatum* Find(const char* pszName, long lLength) const
    {
        for (long i = 0; i < lCount; ++i)
            if (aEntries[i].lLength == lLength && std::memcmp(aEntries[i].pszName, pszName, lLength) == 0)
                return aEntries[i].pValue;
        return nullptr;
    }
    void Add(const char* pszName, long lLength, CQXDatum* pValue)
    {
        if (lCount < kCapacity)
            aEntries[lCount++] = SEntry{pszName, lLength, pValue};
    }
};

CQXExpression::CQXExpression()
{
    SetObjectTag("__OLOEX__");
}

CQXExpression::~CQXExpression()
{
    DestroyTokenLists();
    DestroyParsedExpression();
    DeleteLocalSymbols();
}

long CQXExpression::SetCosmicSymbolTable(CQXSymbolTable* pTable)
{
    m_pCosmicSymbolTable = pTable;
    return 0;
}

long CQXExpression::SetGlobalSymbolTable(CQXSymbolTable* pTable)
{
    m_pGlobalSymbolTable = pTable;
    return 0;
}

long CQXExpression::SetOperatorFactory(CQXOperatorFactory* pFactory)
{
    m_pOperatorFactory = pFactory;
    return 0;
}

CQXExecutor* CQXExpression::GetContext() const
{
    return dynamic_cast<CQXExecutor*>(GetRootObject());
}

CQXOperator* CQXExpression::GetOperatorByIndex(long lIndex) const
{
    return lIndex >= 0 && lIndex < m_lOperatorCount ? m_ppOperators[lIndex] : nullptr;
}

CQXDatum* CQXExpression::GetOperandByIndex(long lIndex) const
{
    return lIndex >= 0 && lIndex < m_lOperandItemCount ? m_ppOperandItems[lIndex] : nullptr;
}

long CQXExpression::CreateTokenLists(const CQXOpInfo* pOpInfo, CQXDatum** ppValues, long lValueCount)
{
    m_lErrorState = 0;
    DestroyTokenLists();
    char* pszText = m_pszParsedExpression;
    long lLength = pszText ? static_cast<long>(std::strlen(pszText)) : 0;

    long lOperators = 0;
    long lItems = 0;
    CountItemMarkers(pszText, lLength, &lOperators, &lItems);
    if (lOperators == 0 && lItems == 0)
        return m_lErrorState;

    // Each entry of these is written as its operator or item is built, before any
    // read, so their room is left unset.
    m_ppOperators = m_tBuildArena.AllocateUnfilledArray<CQXOperator*>(lOperators + 1);
    m_ppOperandItems = m_tBuildArena.AllocateUnfilledArray<CQXDatum*>(lItems + 1);
    m_peItemBindings = m_tBuildArena.AllocateUnfilledArray<EItemBinding>(lItems + 1);
    // One array: the first steps, the readers of the results, then the producers of
    // the build stack's entries. Only the readers are read where none was written.
    m_plFirstSteps = m_tBuildArena.AllocateUnfilledArray<long>(3 * lOperators + lItems + 3);
    m_plResultReaders = m_plFirstSteps ? m_plFirstSteps + lOperators + 1 : nullptr;
    m_plStackProducers = m_plFirstSteps ? m_plResultReaders + lOperators + 1 : nullptr;
    // Every item and every operator's result is pushed at most once.
    SBuildStack tStack{m_tBuildArena.AllocateUnfilledArray<CQXDatum*>(lItems + lOperators + 1),
                       lItems + lOperators + 1};
    if (!m_ppOperators || !m_ppOperandItems || !m_peItemBindings || !m_plFirstSteps || !m_plStackProducers ||
        !tStack.ppValues)
        return m_lErrorState = kErrorOutOfMemory;
    std::fill_n(m_plResultReaders, lOperators + 1, 0L);
    SBuildStack* pStack = &tStack;

    SFoundNames tFound;
    SPostfixItem tItem;
    for (long lPosition = 0; m_lErrorState == 0 && ReadItem(pszText, lLength, lPosition, &tItem);) {
        char* pszItem = pszText + tItem.lStart;
        switch (tItem.cMarker) {
        case kOperatorMarker:
            m_lErrorState = BuildOperator(pszItem, tItem.lLength, pStack);
            break;
        case kNumberMarker:
            m_lErrorState = BuildNumber(pszItem, tItem.lLength, pStack);
            break;
        case kStringMarker:
            m_lErrorState = tItem.bBad ? kErrorBadExpression : BuildString(pszItem, tItem.lLength, pStack);
            break;
        case kNameMarker:
            m_lErrorState = BuildName(pszItem, tItem.lLength, pOpInfo, ppValues, lValueCount, pStack, &tFound);
            break;
        default:
            break;  // a statement's end, a hidden operator, or bytes outside items
        }
    }
    m_plStackProducers = nullptr;  // the values left on the stack stay with their owners
    return m_lErrorState;
}

// operator: ID [ "." count ]
long CQXExpression::BuildOperator(const char* pszItem, long lLength, SBuildStack* pStack)
{
    long lOperatorID = 0;
    long lUsed = 0;
    long lCount = 0;
    if (!ReadDecimal(pszItem, lLength, &lOperatorID, &lUsed))
        return kErrorUnimplementedOperator;
    if (lUsed < lLength && pszItem[lUsed] == '.') {
        long lCountUsed = 0;
        if (!ReadDecimal(pszItem + lUsed + 1, lLength - lUsed - 1, &lCount, &lCountUsed))
            return kErrorOutOfMemory;  // more operand slots than memory can hold
    }
    CQXOperator* pOperator = m_pOperatorFactory ? m_pOperatorFactory->GetOperator(lOperatorID) : nullptr;
    if (!pOperator)
        return kErrorUnimplementedOperator;
    long lIndex = m_lOperatorCount++;
    m_ppOperators[lIndex] = pOperator;  // the destructor deletes it from here on
    pOperator->SetParentObject(this);
    if (pOperator->CreateOperandList(lCount, &m_tBuildArena) != 0)
        return kErrorOutOfMemory;
    CQXDatum* pOperand = nullptr;
    long lFirstStep = lIndex;
    for (long i = 0; i < lCount && pStack->Pop(&pOperand); ++i) {
        long lProducer = m_plStackProducers[pStack->lCount];
        if (lProducer >= 0) {
            lFirstStep = std::min(lFirstStep, m_plFirstSteps[lProducer]);
            m_plResultReaders[lProducer] = lIndex;
        }
        pOperator->AssignOperand(pOperand);
    }
    m_plFirstSteps[lIndex] = lFirstStep;
    // A statement's keyword leaves no value by design; any other operator without
    // one found no memory for it.
    if (!pOperator->SetResultOperand(nullptr) && pOperator->GetReturnType() != eQXTypeNone)
        return kErrorOutOfMemory;
    if (pOperator->VerifiesOnBuild()) {
        long lError = Verify(lIndex);
        if (lError != 0)
            return lError;
    }
    // Verification may have put a substitute in the operator's place.
    CQXDatum* pResult = m_ppOperators[lIndex]->GetResultOperand();
    if (!pResult)
        return 0;
    m_plStackProducers[pStack->lCount] = lIndex;
    return pStack->Push(pResult) ? 0 : kErrorOutOfMemory;
}

// number: base letter, digits, optional point and exponent
long CQXExpression::BuildNumber(char* pszItem, long lLength, SBuildStack* pStack)
{
    CItemTerminator tEnd(pszItem + lLength);
    CQXDatum* pLiteral = MakeOwnedValue(this, eQXTypeNumber, nullptr);
    if (!pLiteral)
        return kErrorOutOfMemory;
    bool bInteger = false;
    bool bOther = false;
    CQXOperator::WriteReal(pLiteral, QXU_ConvertNumberToBaseTen(pszItem, bInteger, bOther));
    pLiteral->SetConstant(true);
    pLiteral->SetIntegerLiteral(bInteger);
    return AddOperandItem(pLiteral, eItemOwned, pStack);
}

// string: exactly the counted bytes, whatever they are; the value keeps what fits
long CQXExpression::BuildString(const char* pszBytes, long lLength, SBuildStack* pStack)
{
    CQXDatum* pLiteral = MakeOwnedValue(this, eQXTypeString, nullptr);
    if (!pLiteral)
        return kErrorOutOfMemory;
    long lCapacity = pLiteral->GetAtomSize();
    char* pszValue = static_cast<char*>(pLiteral->GetValue());
    long lCopied = lLength < lCapacity - 1 ? lLength : lCapacity - 1;
    std::memcpy(pszValue, pszBytes, static_cast<std::size_t>(lCopied));
    pszValue[lCopied] = '\0';
    pLiteral->SetConstant(true);
    return AddOperandItem(pLiteral, eItemOwned, pStack);
}

// name: parameters, the expression's own symbols, the context's table, the cosmic
// table, else a new undefined value
long CQXExpression::BuildName(char* pszItem, long lLength, const CQXOpInfo* pOpInfo, CQXDatum** ppValues,
                              long lValueCount, SBuildStack* pStack, SFoundNames* pFound)
{
    CItemTerminator tEnd(pszItem + lLength);
    if (pOpInfo && ppValues) {
        long lParameters = lValueCount < pOpInfo->GetParameterCount() ? lValueCount : pOpInfo->GetParameterCount();
        CQXDatum* pParameter = nullptr;
        for (long i = 0; i < lParameters; ++i) {
            const char* pszParameter = pOpInfo->GetParameterName(i);
            if (pszParameter && std::strcmp(pszParameter, pszItem) == 0)
                pParameter = ppValues[i];  // the last of equal names wins
        }
        if (pParameter)
            return AddOperandItem(pParameter, eItemParameter, pStack);
    }
    if (CQXDatum* pLocal = GetSymbol(pszItem))
        return AddOperandItem(pLocal, eItemLocalSymbol, pStack);
    if (CQXDatum* pKnown = pFound->Find(pszItem, lLength)) {
        pKnown->ReserveRef();
        return AddOperandItem(pKnown, eItemContextSymbol, pStack);
    }
    EItemBinding eBinding = eItemOwned;
    if (CQXDatum* pSymbol = FindTableSymbol(pszItem, &eBinding)) {
        if (eBinding == eItemContextSymbol)
            pFound->Add(pszItem, lLength, pSymbol);
        return AddOperandItem(pSymbol, eBinding, pStack);
    }
    CQXDatum* pName = MakeOwnedValue(this, eQXTypeUndefined, pszItem);
    if (!pName)
        return kErrorOutOfMemory;
    pName->SetUndefined(true);
    try {
        m_mapNewNameItems.emplace(pName, m_lOperandItemCount);
    } catch (const std::bad_alloc&) {
        delete pName;
        return kErrorOutOfMemory;
    }
    return AddOperandItem(pName, eItemOwned, pStack);
}

// A name the context's table has, even hidden, is never looked up in the cosmic table
// beyond it.
CQXDatum* CQXExpression::FindTableSymbol(const char* pszName, EItemBinding* peBinding)
{
    if (m_pGlobalSymbolTable) {
        bool bNamed = false;
        if (CQXDatum* pSymbol = m_pGlobalSymbolTable->LookUpValue(pszName, true, &bNamed)) {
            pSymbol->ReserveRef();
            *peBinding = eItemContextSymbol;
            return pSymbol;
        }
        if (bNamed)
            return nullptr;  // hidden, or no value
    }
    if (!m_pCosmicSymbolTable)
        return nullptr;
    CQXDatum* pSymbol = ReserveCosmicSymbol(m_pCosmicSymbolTable, pszName);
    if (pSymbol)
        *peBinding = eItemCosmicSymbol;
    return pSymbol;
}

long CQXExpression::AddOperandItem(CQXDatum* pValue, EItemBinding eBinding, SBuildStack* pStack)
{
    long lIndex = m_lOperandItemCount++;
    m_ppOperandItems[lIndex] = pValue;
    m_peItemBindings[lIndex] = eBinding;
    m_plStackProducers[pStack->lCount] = -1;
    return pStack->Push(pValue) ? 0 : kErrorOutOfMemory;
}

CQXDatum* CQXExpression::GetSymbol(const char* pszName) const
{
    if (!pszName)
        return nullptr;
    for (CQXLinkedObject* pObject = m_pFirstLocalSymbol; pObject; pObject = pObject->GetNextObject()) {
        auto* pSymbol = static_cast<CQXDatum*>(pObject);
        if (std::strcmp(pSymbol->GetDatumName(), pszName) == 0)
            return pSymbol;
    }
    return nullptr;
}

void CQXExpression::AddSymbol(CQXDatum* pSymbol)
{
    if (!pSymbol)
        return;
    pSymbol->SetPreviousObject(m_pLastLocalSymbol);
    pSymbol->SetNextObject(nullptr);
    if (m_pLastLocalSymbol)
        m_pLastLocalSymbol->SetNextObject(pSymbol);
    else
        m_pFirstLocalSymbol = pSymbol;
    m_pLastLocalSymbol = pSymbol;
}

char CQXExpression::UseNextSymbolScope()
{
    char cScope = m_cNextSymbolScope;
    m_cNextSymbolScope = 'D';
    return cScope;
}

char CQXExpression::UseNextSymbolComplexity()
{
    char cComplexity = m_cNextSymbolComplexity;
    m_cNextSymbolComplexity = 'D';
    return cComplexity;
}

EQXDataType CQXExpression::GetNextNumericSymbolDataType()
{
    switch (UseNextSymbolComplexity()) {
    case 'D': return m_eDefaultNumericType;
    case 'S': return eQXTypeNumber;
    case 'C': return eQXTypeComplex;
    default: return eQXTypeUndefined;
    }
}

long CQXExpression::ConfirmSymbol(CQXDatum* pSymbol)
{
    if (!pSymbol || !pSymbol->IsUndefined())
        return 0;
    char cScope = UseNextSymbolScope();
    if (cScope == 'D') {
        CQXExecutor* pContext = GetContext();
        cScope = pContext ? pContext->GetDefaultVariableScope() : 'L';
    }
    pSymbol->SetTemporary(false);
    pSymbol->SetUndefined(false);
    long lError = 0;
    if (cScope == 'C' || cScope == 'G') {
        CQXSymbolTable* pTable = cScope == 'C' ? m_pCosmicSymbolTable : m_pGlobalSymbolTable;
        if (!pTable) {
            lError = kErrorObjectNotFound;
        } else if (cScope == 'C') {
            CQXCosmicTablesGuard tGuard;
            lError = pTable->AddSymbol(pSymbol);
        } else {
            lError = pTable->AddSymbol(pSymbol);
        }
        if (lError != 0) {
            pSymbol->SetTemporary(true);
            pSymbol->SetUndefined(true);
            return lError;
        }
        pSymbol->SetScope(cScope);
        pSymbol->ReserveRef();
        RebindItems(pSymbol, cScope == 'C' ? eItemCosmicSymbol : eItemContextSymbol);
        return 0;
    }
    AddSymbol(pSymbol);
    pSymbol->SetScope('L');
    RebindItems(pSymbol, eItemLocalSymbol);
    return 0;
}

void CQXExpression::RebindItems(const CQXDatum* pSymbol, EItemBinding eBinding)
{
    // Only a new name can be confirmed, and only the item that made it holds it.
    auto it = m_mapNewNameItems.find(pSymbol);
    if (it == m_mapNewNameItems.end())
        return;
    long lItem = it->second;
    m_mapNewNameItems.erase(it);
    if (m_ppOperandItems[lItem] == pSymbol && m_peItemBindings[lItem] == eItemOwned)
        m_peItemBindings[lItem] = eBinding;
}

bool CQXExpression::GetResult(CQXDatum** ppResult) const
{
    CQXDatum* pResult = GetResultValue();
    if (ppResult)
        *ppResult = pResult;
    return pResult != nullptr;
}

long CQXExpression::FinishStoppedRun(const SQXInlineStep* pStopped, long lStatus, double* pdNumber)
{
    // Only the optimized resolver binds steps that hold a plain run.
    lStatus = static_cast<CQXRealOptimizedResolver*>(m_pResolver)->GoOnFrom(m_tProgram, pStopped, lStatus,
                                                                             m_lProgramCounter);
    if (lStatus != 0)
        return FinishRun(lStatus);
    *pdNumber = QXS_ReadLastResult(m_tProgram);
    return 0;
}

long CQXExpression::FinishRun(long lStatus)
{
    if (!m_bComplex && lStatus == kStatusResultNeedsComplex) {
        // The operator that asked runs again in complex mode; the results computed
        // so far stand. The switch lasts for every later run.
        CQXExecutor* pContext = GetContext();
        if (!pContext || !pContext->GetAllowComplexResults())
            return kErrorResultIsComplex;
        CQXResolver* pComplex = pContext->GetResolver(eQXComplexBaselineResolver);
        if (!pComplex)
            return kErrorOutOfMemory;
        m_bComplex = true;
        m_pResolver = pComplex;
        // Its steps are real ones.
        m_tProgram.ulPlainRunGeneration = kNoPlainRun;
        m_tProgram.ulKernelFreeRunGeneration = kNoPlainRun;
        lStatus = m_pResolver->Resolve(m_tProgram, m_lProgramCounter);
    }
    if (lStatus == kStatusErrorCodeSet && m_lErrorState != 0)
        return m_lErrorState;  // a script's own code of 200 or 1000, in either mode
    if (lStatus != kStatusNormalExit)
        return lStatus;
    // The operator at the counter supplies the result; one outside the program
    // cannot.
    if (m_lProgramCounter < 0 || m_lProgramCounter >= m_lOperatorCount)
        return kErrorInvocationFailed;
    m_lResultIndex = m_lProgramCounter;
    return 0;
}

long CQXExpression::Resolve(CQXDatum** ppResult, bool bNewBuild)
{
    long lStatus = Resolve(bNewBuild);
    if (ppResult)
        *ppResult = lStatus == 0 ? GetResultValue() : nullptr;
    return lStatus;
}

double CQXExpression::Evaluate()
{
    CQXDatum* pResult = nullptr;
    double dReal = 0.0;
    if (Resolve(&pResult) == 0 && pResult)
        CQXOperator::ReadReal(pResult, &dReal);
    return dReal;
}

void CQXExpression::ReleaseItem(long lIndex)
{
    CQXDatum* pValue = m_ppOperandItems[lIndex];
    if (!pValue)
        return;
    switch (m_peItemBindings[lIndex]) {
    case eItemOwned:
        if (pValue->IsTemporary() && (!pValue->GetOwner() || pValue->GetOwner() == this))
            delete pValue;
        break;
    case eItemContextSymbol:
        pValue->ReleaseRef();
        break;
    case eItemCosmicSymbol: {
        // A writer deletes a symbol only while no reference is counted, and nothing
        // marks a symbol to go with its last reference, so readers may count down.
        CQXCosmicTablesReadGuard tGuard;
        pValue->ReleaseRef();
        break;
    }
    case eItemParameter:
    case eItemLocalSymbol:
        break;
    }
}

void CQXExpression::DestroyTokenLists()
{
    for (long i = 0; i < m_lOperatorCount; ++i)
        delete m_ppOperators[i];
    m_ppOperators = nullptr;
    for (long i = 0; i < m_lOperandItemCount; ++i)
        ReleaseItem(i);
    m_ppOperandItems = nullptr;
    m_peItemBindings = nullptr;
    m_plFirstSteps = nullptr;
    m_plResultReaders = nullptr;
    m_plStackProducers = nullptr;
    m_pppOperandLists = nullptr;
    m_ppResultOperands = nullptr;
    m_tBuildArena.Release();  // the operators' operand lists went with them
    m_tProgram = SQXRunProgram{};
    m_bLinked = false;
    m_lOperatorCount = 0;
    m_lVerifiedCount = 0;
    if (!m_mapNewNameItems.empty())  // clearing an empty map still zeroes its buckets
        m_mapNewNameItems.clear();
    m_lOperandItemCount = 0;
    m_lResultIndex = -1;
}

void CQXExpression::DestroyParsedExpression()
{
    std::free(m_pszParsedExpression);
    m_pszParsedExpression = nullptr;
}

void CQXExpression::DeleteLocalSymbols()
{
    CQXLinkedObject* pObject = m_pFirstLocalSymbol;
    while (pObject) {
        CQXLinkedObject* pNext = pObject->GetNextObject();
        delete pObject;
        pObject = pNext;
    }
    m_pFirstLocalSymbol = nullptr;
    m_pLastLocalSymbol = nullptr;
}
