// CQXPostFixer: the conversion loop, operands and operators, nesting levels, the
// operand-count pass, the statement check and operator selection.
//
// Each nesting level keeps stacks of saved (output, pending operator) pairs instead
// of an operator stack: an operator that binds tighter than the pending one saves the
// output and starts a fresh one, a looser one pastes the pieces back together.

#include "QXPostFixer.h"

#include "QXCosmicTables.h"
#include "QXErrorID.h"
#include "QXOpInfo.h"
#include "QXOperatorList.h"
#include "QXStack.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace {

// "!" ID "." count with every digit of a long, or an item marker and an ID.
constexpr std::size_t kItemTextCapacity = 48;
// Overwrites string bytes and erased items in the working copy of the count pass.
constexpr char kErasedByte = '\x01';
constexpr char kOperandListMark = '{';

// A saved output or pending text of a level; it may hold any bytes.
class CQXSavedText : public CQXObject {
public:
    ~CQXSavedText() override { std::free(m_pBytes); }

    // Null when memory runs out.
    static CQXSavedText* Create(const SQXGrowableText& tText)
    {
        auto* pSaved = new (std::nothrow) CQXSavedText();
        if (!pSaved)
            return nullptr;
        if (tText.lLength > 0) {
            pSaved->m_pBytes = static_cast<char*>(std::malloc(static_cast<std::size_t>(tText.lLength)));
            if (!pSaved->m_pBytes) {
                delete pSaved;
                return nullptr;
            }
            std::memcpy(pSaved->m_pBytes, tText.pBytes, static_cast<std::size_t>(tText.lLength));
            pSaved->m_lLength = tText.lLength;
        }
        return pSaved;
    }

    const char* GetBytes() const { return m_pBytes; }
    long GetLength() const { return m_lLength; }

private:
    char* m_pBytes = nullptr;
    long m_lLength = 0;
};

bool IsItemMarker(char c)
{
    return c == '@' || c == '#' || c == '$' || c == '!';
}

bool IsKeywordBand(long lOperatorID)
{
    return lOperatorID >= kFirstModeOperatorID && lOperatorID <= kLastControlOperatorID;
}

// Operators whose result the statement check does not count: array index, member
// access, modes and control flow.
bool AddsNoValue(long lOperatorID)
{
    return lOperatorID == kArrayIndexOperatorID || lOperatorID == kMemberOperatorID ||
           (lOperatorID >= kFirstModeOperatorID && lOperatorID <= kLastModeOperatorID) ||
           (lOperatorID >= kFirstControlOperatorID && lOperatorID <= kLastControlOperatorID);
}

// The kind of a token that is no operator, by its class; 0 for an operator.
unsigned char TokenKind(long lClass)
{
    switch (lClass) {
    case TOKEN_NONE: case TOKEN_END: case TOKEN_SEPARATOR: case TOKEN_COMMA:
        return CTX_BOUNDARY;
    case TOKEN_OPEN: case TOKEN_OPEN_BRACKET:
        return CTX_OPEN;
    case TOKEN_CLOSE: case TOKEN_CLOSE_BRACKET:
        return CTX_CLOSE;
    case TOKEN_OPERAND: case TOKEN_NUMBER: case TOKEN_NAME: case TOKEN_STRING:
        return CTX_OPERAND;
    default:
        return 0;
    }
}

// The kind of token before an operator, by the previous token's class, which after
// an operator is its fix type + kOperatorClassBase.
unsigned char PrecedingKind(long lClass)
{
    switch (lClass) {
    case kOperatorClassBase + FIX_PREFIX:
        return CTX_PREFIX;
    case kOperatorClassBase + FIX_INFIX:
        return CTX_INFIX;
    case kOperatorClassBase + FIX_POSTFIX:
        return CTX_POSTFIX;
    case kOperatorClassBase + FIX_NOFIX:
        return CTX_NOFIX;
    case kOperatorClassBase + FIX_KEYWORD: case kOperatorClassBase + FIX_BLOCK:
    case kOperatorClassBase + FIX_BLOCK_ALT:
        return CTX_PREFIX | CTX_INFIX | CTX_POSTFIX | CTX_NOFIX;
    default:  // an operator token itself and the hidden fix types fit nothing
        return TokenKind(lClass);
    }
}

// The kind of token after an operator, by the next token's class.
unsigned char FollowingKind(long lClass)
{
    return lClass == TOKEN_OPERATOR ? CTX_PREFIX | CTX_INFIX | CTX_POSTFIX | CTX_NOFIX : TokenKind(lClass);
}

// Reads decimal digits at '*plPosition' of the 'lLength' bytes of 'p' and moves past
// them; the value saturates at LONG_MAX. -1 when there is no digit.
long ReadDecimal(const char* p, long lLength, long* plPosition)
{
    long i = *plPosition;
    if (i >= lLength || !CQXPostFixer::IsDigit(static_cast<unsigned char>(p[i])))
        return -1;
    long lValue = 0;
    for (; i < lLength && CQXPostFixer::IsDigit(static_cast<unsigned char>(p[i])); ++i) {
        long lDigit = p[i] - '0';
        lValue = lValue > (LONG_MAX - lDigit) / 10 ? LONG_MAX : lValue * 10 + lDigit;
    }
    *plPosition = i;
    return lValue;
}

// A string item "$" count ":" bytes at 'lStart' (its "$"): where its bytes start in
// '*plContent' and the offset just past it as the result; -1 when the count or the
// ":" is missing or the count runs past the text.
long SkipStringItem(const char* p, long lLength, long lStart, long* plContent)
{
    long i = lStart + 1;
    long lCount = ReadDecimal(p, lLength, &i);
    if (lCount < 0 || i >= lLength || p[i] != ':' || lCount > lLength - (i + 1))
        return -1;
    *plContent = i + 1;
    return i + 1 + lCount;
}

// Pushes an item onto each of two stacks that stay in step: both or neither. 0, or
// 2040 when a stack cannot grow; the items stay the caller's after a failure.
long PushPair(CQXStack* pFirst, CQXObject* pFirstItem, CQXStack* pSecond, CQXObject* pSecondItem)
{
    if (pFirst->Push(pFirstItem) != kErrorNone)
        return kErrorCreateStacks;
    if (pSecond->Push(pSecondItem) != kErrorNone) {
        CQXObject* pTaken = nullptr;
        pFirst->Pop(&pTaken);
        return kErrorCreateStacks;
    }
    return kErrorNone;
}

// Grows the caller's malloc'd buffer to at least 'lNeeded' bytes; false, with the
// buffer kept, when it cannot.
bool GrowCallerBuffer(char*& pszBuffer, long& lCapacity, long lNeeded)
{
    if (pszBuffer && lCapacity >= lNeeded)
        return true;
    auto* pszGrown = static_cast<char*>(std::realloc(pszBuffer, static_cast<std::size_t>(lNeeded)));
    if (!pszGrown)
        return false;
    pszBuffer = pszGrown;
    lCapacity = lNeeded;
    return true;
}

// Copies the row 'find' gives from the context's list, else from the cosmic list
// under its lock, into 'pInfo'; '*pbCosmic' tells which list had it. 0; -3 when
// neither has one; 3230 when the copy fails.
template <typename FFind>
long CopyFoundRow(CQXTable* pGlobalList, CQXTable* pCosmicList, CQXOpInfo* pInfo, bool* pbCosmic, FFind find)
{
    if (!pInfo)
        return -3;
    if (CQXOpInfo* pRow = pGlobalList ? find(pGlobalList) : nullptr) {
        *pbCosmic = false;
        return pInfo->CopyFrom(*pRow) ? kErrorNone : kErrorOutOfMemory;
    }
    if (!pCosmicList)
        return -3;
    CQXCosmicTablesGuard tGuard;
    CQXOpInfo* pRow = find(pCosmicList);
    if (!pRow)
        return -3;
    *pbCosmic = true;
    return pInfo->CopyFrom(*pRow) ? kErrorNone : kErrorOutOfMemory;
}

}  // namespace

SQXGrowableText::~SQXGrowableText()
{
    std::free(pBytes);
}

bool SQXGrowableText::Reserve(long lNeeded)
{
    if (lNeeded <= lCapacity)
        return true;
    // Doubling keeps appends cheap; past half the range the exact need is taken.
    long lGrown = lCapacity > LONG_MAX / 2 ? lNeeded : lCapacity * 2;
    if (lGrown < lNeeded)
        lGrown = lNeeded;
    auto* pGrown = static_cast<char*>(std::realloc(pBytes, static_cast<std::size_t>(lGrown)));
    if (!pGrown)
        return false;
    pBytes = pGrown;
    lCapacity = lGrown;
    return true;
}

bool SQXGrowableText::Append(const char* pAdded, long lCount)
{
    return Insert(lLength, pAdded, lCount);
}

bool SQXGrowableText::Prepend(const char* pAdded, long lCount)
{
    return Insert(0, pAdded, lCount);
}

bool SQXGrowableText::Insert(long lAt, const char* pAdded, long lCount)
{
    if (lCount <= 0)
        return true;
    if (lCount > LONG_MAX - lLength || !Reserve(lLength + lCount))
        return false;
    std::memmove(pBytes + lAt + lCount, pBytes + lAt, static_cast<std::size_t>(lLength - lAt));
    std::memcpy(pBytes + lAt, pAdded, static_cast<std::size_t>(lCount));
    lLength += lCount;
    return true;
}

CQXPostFixer::CQXPostFixer()
{
    SetObjectTag("__OPF__");
    m_pOuterOutputStack = new (std::nothrow) CQXStack();
    m_pOuterPendingStack = new (std::nothrow) CQXStack();
    if (m_pOuterOutputStack)
        m_pOuterOutputStack->InitStack(kInitialStackDepth);
    if (m_pOuterPendingStack)
        m_pOuterPendingStack->InitStack(kInitialStackDepth);
    m_pLastOpInfo = new (std::nothrow) CQXOpInfo();
    m_pCurrentOpInfo = new (std::nothrow) CQXOpInfo();
}

CQXPostFixer::~CQXPostFixer()
{
    KillStacks();
    delete m_pOuterOutputStack;
    delete m_pOuterPendingStack;
    delete m_pLastOpInfo;
    delete m_pCurrentOpInfo;
}

void CQXPostFixer::SetOperatorLists(CQXTable* pCosmicOperators, CQXTable* pGlobalOperators)
{
    m_pCosmicOperators = pCosmicOperators;
    m_pGlobalOperators = pGlobalOperators;
}

long CQXPostFixer::EstimateConvertedSize(long lLength)
{
    constexpr long kSlack = 64;
    if (lLength < 0 || lLength > (LONG_MAX - kSlack) / 3)
        return -1;
    return 3 * lLength + kSlack;
}

long CQXPostFixer::EstimateConvertedSize(const char* pszText)
{
    return EstimateConvertedSize(pszText ? static_cast<long>(std::strlen(pszText)) : 0L);
}

long CQXPostFixer::ConvertExpression(const char* pszText, char*& pszOutput, long& lOutputCapacity)
{
    long lOutputLength = 0;
    return ConvertExpression(pszText, pszText ? static_cast<long>(std::strlen(pszText)) : 0L, pszOutput,
                             lOutputCapacity, lOutputLength);
}

long CQXPostFixer::ConvertExpression(const char* pszText, long lLength, char*& pszOutput, long& lOutputCapacity,
                                     long& lOutputLength)
{
    m_lStopOffset = 0;
    lOutputLength = 0;
    if (pszOutput && lOutputCapacity > 0)
        pszOutput[0] = '\0';
    if (!m_pOuterOutputStack || !m_pOuterPendingStack || !m_pLastOpInfo || !m_pCurrentOpInfo)
        return kErrorCreateStacks;
    if (!pszText || lLength < 0)
        return kErrorBadExpression;
    long lEstimate = EstimateConvertedSize(lLength);
    if (lEstimate < 0 || !GrowCallerBuffer(pszOutput, lOutputCapacity, lEstimate) || !m_tOutput.Reserve(lEstimate))
        return kErrorOutOfMemory;
    pszOutput[0] = '\0';

    // Positions from here on, the stop offset included, count from the first
    // character after the leading blanks.
    long lStart = 0;
    long lEnd = lLength;
    while (lStart < lEnd && IsBlank(static_cast<unsigned char>(pszText[lStart])))
        ++lStart;
    while (lEnd > lStart && IsBlank(static_cast<unsigned char>(pszText[lEnd - 1])))
        --lEnd;
    if (lStart == lEnd)
        return kErrorBadExpression;

    ResetPostFixer();
    long lPosition = 0;
    bool bCommentOnly = false;
    long lError = CreateStacks();
    if (lError == kErrorNone) {
        SetPreviousClass(TOKEN_END);  // the first token sees a boundary before it
        lError = ConvertTokens(pszText + lStart, lEnd - lStart, lPosition, &bCommentOnly);
    }
    if (lError == kErrorNone && !bCommentOnly) {
        lError = UnstackExpression();
        if (lError == kErrorNone && !m_tOutput.EndsWith(';') && !m_tOutput.Append(";", 1))
            lError = kErrorOutOfMemory;
        if (lError == kErrorNone)
            lError = WriteOperandCounts(m_tOutput.pBytes, m_tOutput.lLength, m_tCounted);
        if (lError == kErrorNone) {
            if (!GrowCallerBuffer(pszOutput, lOutputCapacity, m_tCounted.lLength + 1)) {
                lError = kErrorOutOfMemory;
            } else {
                std::memcpy(pszOutput, m_tCounted.pBytes, static_cast<std::size_t>(m_tCounted.lLength));
                pszOutput[m_tCounted.lLength] = '\0';
                lOutputLength = m_tCounted.lLength;
                lError = CheckOperandCounts(pszOutput, lOutputLength);
            }
        }
    }

    // Levels still open are closed; that alone is the missing right parenthesis.
    bool bLevelsOpen = false;
    while (m_pOuterOutputStack->GetItemCount() > 0) {
        CloseParen();
        bLevelsOpen = true;
    }
    if (bLevelsOpen && lError == kErrorNone)
        lError = kErrorMissingRightParen;
    KillStacks();
    m_pOuterOutputStack->ClearStack();
    m_pOuterPendingStack->ClearStack();
    m_lStopOffset = lPosition;
    if (lError != kErrorNone && lError != kErrorTooManyOperands && lError != kErrorMissingRightParen) {
        pszOutput[0] = '\0';
        lOutputLength = 0;
    }
    return lError;
}

long CQXPostFixer::ConvertTokens(const char* pszText, long lLength, long& lPosition, bool* pbCommentOnly)
{
    char szTokenA[kTokenBufferSize];
    char szTokenB[kTokenBufferSize];
    char* pszCurrent = szTokenA;
    char* pszNext = szTokenB;
    long lCurrentLength = 0;
    long lNextLength = 0;
    long lCurrentClass = TOKEN_NONE;
    long lNextClass = TOKEN_NONE;
    bool bCurrentClosed = false;
    bool bNextClosed = false;

    long lError = ReadToken(pszText, lLength, lPosition, pszCurrent, lCurrentLength, &bCurrentClosed, &lCurrentClass);
    if (lError != kErrorNone)
        return lError;
    if (lCurrentClass == TOKEN_END) {
        *pbCommentOnly = true;
        return kErrorNone;
    }
    for (;;) {
        lNextClass = TOKEN_END;
        pszNext[0] = '\0';
        if (lPosition < lLength) {
            lError = ReadToken(pszText, lLength, lPosition, pszNext, lNextLength, &bNextClosed, &lNextClass);
            if (lError != kErrorNone)
                return lError;
        }
        lError = AddToken(pszCurrent, lCurrentLength, lCurrentClass, bCurrentClosed, lNextClass);
        if (lError != kErrorNone)
            return lError;
        if (m_bImpliedMult && EndsOperand(pszCurrent, lCurrentClass) && BeginsOperand(pszNext, lNextClass)) {
            lError = AddOperator(kImpliedMultOp, lNextClass);
            if (lError != kErrorNone)
                return lError;
        }
        if (lNextClass == TOKEN_END)
            return kErrorNone;
        std::swap(pszCurrent, pszNext);
        lCurrentLength = lNextLength;
        lCurrentClass = lNextClass;
        bCurrentClosed = bNextClosed;
    }
}

long CQXPostFixer::ReadToken(const char* pszText, long lLength, long& lPosition, char* pszToken, long& lTokenLength,
                             bool* pbStringClosed, long* plClass) const
{
    long lClass = GetToken(pszText, lLength, lPosition, pszToken, kTokenBufferSize, lTokenLength, pbStringClosed);
    if (lClass == kTokenTooLong)
        return kErrorUnknownToken;
    if (lClass == TOKEN_NAME && TokenIsOperator(pszToken))
        lClass = TOKEN_OPERATOR;
    else if (lClass == TOKEN_OPERATOR && !TokenIsOperator(pszToken))
        return kErrorUnknownOperator;
    *plClass = lClass;
    return kErrorNone;
}

long CQXPostFixer::AddToken(const char* pszToken, long lTokenLength, long lClass, bool bStringClosed,
                            long lNextClass)
{
    switch (lClass) {
    case TOKEN_SEPARATOR:
        return AddSemiColon();
    case TOKEN_OPEN:
        return OpenParen();
    case TOKEN_CLOSE:
    case TOKEN_CLOSE_BRACKET: {
        long lError = CloseParen();
        if (lError == kErrorNone || lError == kErrorOutOfMemory)
            return lError;
        return lClass == TOKEN_CLOSE ? kErrorMissingLeftParen : kErrorMissingLeftBracket;
    }
    case TOKEN_COMMA:
        return AddComma();
    case TOKEN_OPERAND:
    case TOKEN_NUMBER:
        return AddOperand(pszToken, lTokenLength, '#', lClass, false);
    case TOKEN_NAME:
        return AddOperand(pszToken, lTokenLength, '@', lClass, false);
    case TOKEN_STRING:
        return AddOperand(pszToken, lTokenLength, '$', lClass, bStringClosed);
    case TOKEN_OPERATOR:
        if (std::strcmp(pszToken, "[") == 0) {
            // With nothing to index before it, "[" only opens a level, like "(".
            long lError = FindOperator(pszToken, PreviousClass(), lNextClass, m_pCurrentOpInfo);
            if (lError == kErrorNone)
                lError = PlaceOperator();
            else if (lError == kErrorUnknownOperator)
                lError = kErrorNone;
            return lError != kErrorNone ? lError : OpenParen();
        }
        return AddOperator(pszToken, lNextClass);
    default:
        return kErrorUnknownToken;
    }
}

bool CQXPostFixer::HasSingleRowOfFix(const char* pszToken, long lFixA, long lFixB) const
{
    auto isSingleOfFix = [&](CQXTable* pList, long* plCount) {
        CQXOpInfo* pOnly = nullptr;
        *plCount = CountOperatorRows(pList, pszToken, &pOnly);
        return *plCount == 1 && (pOnly->m_lFixType == lFixA || pOnly->m_lFixType == lFixB) &&
               !IsKeywordBand(pOnly->m_lOperatorID);
    };
    long lCount = 0;
    bool bSingle = isSingleOfFix(m_pGlobalOperators, &lCount);
    if (lCount > 0 || !m_pCosmicOperators)
        return bSingle;
    // The cosmic rows count only for a token the context's list does not have.
    CQXCosmicTablesGuard tGuard;
    return isSingleOfFix(m_pCosmicOperators, &lCount);
}

bool CQXPostFixer::EndsOperand(const char* pszToken, long lClass) const
{
    switch (lClass) {
    case TOKEN_CLOSE: case TOKEN_CLOSE_BRACKET: case TOKEN_OPERAND: case TOKEN_NUMBER: case TOKEN_NAME:
        return true;
    case TOKEN_OPERATOR:
        return HasSingleRowOfFix(pszToken, FIX_POSTFIX, FIX_NOFIX);
    default:  // strings never take part
        return false;
    }
}

bool CQXPostFixer::BeginsOperand(const char* pszToken, long lClass) const
{
    switch (lClass) {
    case TOKEN_OPEN: case TOKEN_OPERAND: case TOKEN_NUMBER: case TOKEN_NAME:
        return true;
    case TOKEN_OPERATOR:
        return HasSingleRowOfFix(pszToken, FIX_PREFIX, FIX_NOFIX);
    default:
        return false;
    }
}

long CQXPostFixer::AddOperand(const char* pszToken, long lTokenLength, char cMarker, long lClass,
                              bool bStringClosed)
{
    bool bAdded = m_tOutput.Append(&cMarker, 1);
    if (cMarker == '$') {
        // The opening quote mark, the content, and the closing one if it was found.
        long lContent = lTokenLength - 1 - (bStringClosed ? 1 : 0);
        if (lContent < 0)
            lContent = 0;
        char szCount[kItemTextCapacity];
        int cchCount = std::snprintf(szCount, sizeof szCount, "%ld:", lContent);
        bAdded = bAdded && m_tOutput.Append(szCount, cchCount) && m_tOutput.Append(pszToken + 1, lContent);
    } else {
        bAdded = bAdded && m_tOutput.Append(pszToken, lTokenLength);
    }
    SetPreviousClass(lClass);
    return bAdded ? kErrorNone : kErrorOutOfMemory;
}

long CQXPostFixer::AddOperator(const char* pszToken, long lNextClass)
{
    long lError = FindOperator(pszToken, PreviousClass(), lNextClass, m_pCurrentOpInfo);
    if (lError == kErrorUnknownOperator)
        return kErrorAddOperator;
    return lError != kErrorNone ? lError : PlaceOperator();
}

long CQXPostFixer::PlaceOperator()
{
    const CQXOpInfo& tCurrent = *m_pCurrentOpInfo;
    long lFix = tCurrent.m_lFixType;
    bool bKeyword = lFix == FIX_KEYWORD || lFix == FIX_BLOCK || lFix == FIX_BLOCK_ALT;
    long lError = bKeyword ? UnstackExpression() : kErrorNone;
    if (lError != kErrorNone)
        return lError;
    // A variable operand list starts here; an infix operator's left operand already
    // stands before the mark.
    if ((lFix == FIX_PREFIX || lFix == FIX_INFIX || lFix == FIX_POSTFIX) &&
        tCurrent.m_lMinOperands != tCurrent.m_lMaxOperands && !m_tOutput.Append(&kOperandListMark, 1))
        return kErrorOutOfMemory;

    auto ulCurrent = static_cast<unsigned long>(tCurrent.m_lPrecedence);
    for (;;) {
        auto ulLast = static_cast<unsigned long>(m_pLastOpInfo->m_lPrecedence);
        if (ulCurrent > ulLast ||
            (ulCurrent == ulLast && lFix == m_pLastOpInfo->m_lFixType && tCurrent.m_bRightAssociative)) {
            lError = SaveLevelTexts();
            if (lError != kErrorNone)
                return lError;
            break;
        }
        // The pending operator takes what the output holds; the level's earlier
        // piece comes back in front of it.
        if (!m_tOutput.Append(m_tPending.pBytes, m_tPending.lLength))
            return kErrorOutOfMemory;
        m_tPending.Clear();
        if (!HasSavedTexts())
            break;
        lError = RestoreLevelTexts();
        if (lError != kErrorNone)
            return lError;
        if (m_tPending.lLength == 0) {
            ClearLastOperator();
            continue;
        }
        // The restored pending text is one item: its marker, then the ID.
        long lDigits = 1;
        long lID = ReadDecimal(m_tPending.pBytes, m_tPending.lLength, &lDigits);
        if (lID < 0 || FindOperatorByID(lID, m_pLastOpInfo) != kErrorNone)
            return kErrorAddOperator;
    }

    bool bHidden = lFix == FIX_HIDDEN_PREFIX || lFix == FIX_HIDDEN_POSTFIX;
    char szItem[kItemTextCapacity];
    int cchItem = std::snprintf(szItem, sizeof szItem, "%c%ld", bHidden ? '&' : '!', tCurrent.m_lOperatorID);
    m_tPending.Clear();
    if (!m_tPending.Append(szItem, cchItem))
        return kErrorOutOfMemory;
    m_pPendingStack->SetUserTag(tCurrent.m_lOperatorID);
    SetPreviousClass(lFix + kOperatorClassBase);
    // The pending record becomes the one placed; the old one is free for the next.
    std::swap(m_pLastOpInfo, m_pCurrentOpInfo);
    // A block keyword is written in place at once.
    if (lFix == FIX_BLOCK || lFix == FIX_BLOCK_ALT)
        return UnstackExpression();
    return kErrorNone;
}

long CQXPostFixer::UnstackExpression()
{
    while (HasSavedTexts()) {
        if (!m_tOutput.Append(m_tPending.pBytes, m_tPending.lLength))
            return kErrorOutOfMemory;
        long lError = RestoreLevelTexts();
        if (lError != kErrorNone)
            return lError;
    }
    // What is left pending (only an operator of precedence 0 is placed without
    // saving anything) is written too, never dropped.
    if (!m_tOutput.Append(m_tPending.pBytes, m_tPending.lLength))
        return kErrorOutOfMemory;
    m_tPending.Clear();
    SetPreviousClass(TOKEN_NONE);
    m_pPendingStack->SetUserTag(0);
    ClearLastOperator();
    return kErrorNone;
}

long CQXPostFixer::OpenParen()
{
    long lError = SaveLevelTexts();
    if (lError != kErrorNone)
        return lError;
    if ((lError = PushPair(m_pOuterOutputStack, m_pOutputStack, m_pOuterPendingStack, m_pPendingStack)) !=
        kErrorNone)
        return lError;
    m_pOutputStack = nullptr;
    m_pPendingStack = nullptr;
    if ((lError = CreateStacks()) != kErrorNone)
        return lError;
    SetPreviousClass(TOKEN_OPEN);
    ClearLastOperator();
    return kErrorNone;
}

long CQXPostFixer::CloseParen()
{
    if (m_pOuterOutputStack->GetItemCount() == 0)
        return kErrorCloseParen;
    long lError = m_pOutputStack && m_pPendingStack ? UnstackExpression() : kErrorNone;
    // The inner level's output stays in m_tOutput and goes behind the enclosing
    // level's saved piece. The enclosing level comes back even after a failure, so
    // every close takes one level away.
    KillStacks();
    CQXObject* pOutputs = nullptr;
    CQXObject* pPendings = nullptr;
    m_pOuterOutputStack->Pop(&pOutputs);
    m_pOuterPendingStack->Pop(&pPendings);
    m_pOutputStack = static_cast<CQXStack*>(pOutputs);
    m_pPendingStack = static_cast<CQXStack*>(pPendings);
    if (lError != kErrorNone)
        return lError;
    if (!m_pOutputStack || !m_pPendingStack)
        return kErrorCloseParen;
    if ((lError = RestoreLevelTexts()) != kErrorNone)
        return lError;
    if (m_tPending.lLength > 0) {
        lError = FindOperatorByID(m_pPendingStack->GetUserTag(), m_pLastOpInfo);
        if (lError != kErrorNone)
            return lError == kErrorOutOfMemory ? lError : kErrorCloseParen;
    } else {
        ClearLastOperator();
    }
    SetPreviousClass(TOKEN_CLOSE);
    return kErrorNone;
}

long CQXPostFixer::AddComma()
{
    long lError = UnstackExpression();
    SetPreviousClass(TOKEN_COMMA);
    return lError;
}

long CQXPostFixer::AddSemiColon()
{
    long lError = UnstackExpression();
    if (lError == kErrorNone && !m_tOutput.Append(";", 1))
        lError = kErrorOutOfMemory;
    SetPreviousClass(TOKEN_SEPARATOR);
    return lError;
}

long CQXPostFixer::SaveLevelTexts()
{
    CQXSavedText* pOutput = CQXSavedText::Create(m_tOutput);
    CQXSavedText* pPending = CQXSavedText::Create(m_tPending);
    long lError = pOutput && pPending ? PushPair(m_pOutputStack, pOutput, m_pPendingStack, pPending)
                                      : kErrorOutOfMemory;
    if (lError != kErrorNone) {
        delete pOutput;
        delete pPending;
        return lError;
    }
    m_tOutput.Clear();
    m_tPending.Clear();
    return kErrorNone;
}

long CQXPostFixer::RestoreLevelTexts()
{
    CQXObject* pOutputItem = nullptr;
    CQXObject* pPendingItem = nullptr;
    long lError = m_pOutputStack->Pop(&pOutputItem);
    if (lError == kErrorNone)
        lError = m_pPendingStack->Pop(&pPendingItem);
    const auto* pOutput = static_cast<const CQXSavedText*>(pOutputItem);
    const auto* pPending = static_cast<const CQXSavedText*>(pPendingItem);
    if (lError == kErrorNone) {
        m_tPending.Clear();
        if (!m_tOutput.Prepend(pOutput->GetBytes(), pOutput->GetLength()) ||
            !m_tPending.Append(pPending->GetBytes(), pPending->GetLength()))
            lError = kErrorOutOfMemory;
    }
    delete pOutput;
    delete pPending;
    return lError;
}

bool CQXPostFixer::HasSavedTexts() const
{
    return m_pOutputStack->GetItemCount() > 0;
}

long CQXPostFixer::PreviousClass() const
{
    return m_pOutputStack ? m_pOutputStack->GetUserTag() : TOKEN_NONE;
}

void CQXPostFixer::SetPreviousClass(long lClass)
{
    if (m_pOutputStack)
        m_pOutputStack->SetUserTag(lClass);
}

void CQXPostFixer::ClearLastOperator()
{
    CQXOpInfo& tLast = *m_pLastOpInfo;
    tLast.m_lOperatorID = 0;
    tLast.m_lFixType = 0;
    tLast.m_lMinOperands = 0;
    tLast.m_lMaxOperands = 0;
    tLast.m_ucPrecedingMask = 0;
    tLast.m_ucFollowingMask = 0;
    tLast.m_lPrecedence = 0;
    tLast.m_bRightAssociative = false;
}

void CQXPostFixer::ResetPostFixer()
{
    m_tOutput.Clear();
    m_tPending.Clear();
    m_tCounted.Clear();
    ClearLastOperator();
}

long CQXPostFixer::CreateStacks()
{
    KillStacks();
    m_pOutputStack = new (std::nothrow) CQXStack();
    m_pPendingStack = new (std::nothrow) CQXStack();
    if (!m_pOutputStack || !m_pPendingStack || m_pOutputStack->InitStack(kInitialStackDepth) != kErrorNone ||
        m_pPendingStack->InitStack(kInitialStackDepth) != kErrorNone) {
        KillStacks();
        return kErrorCreateStacks;
    }
    return kErrorNone;
}

void CQXPostFixer::KillStacks()
{
    delete m_pOutputStack;
    delete m_pPendingStack;
    m_pOutputStack = nullptr;
    m_pPendingStack = nullptr;
}

long CQXPostFixer::WriteOperandCounts(const char* pText, long lLength, SQXGrowableText& tResult)
{
    tResult.Clear();
    // The working copy: string bytes are overwritten so that no scan sees a marker
    // in them, and the count pass erases the items each operator takes.
    SQXGrowableText tWork;
    if (!tWork.Append(pText, lLength))
        return kErrorOutOfMemory;
    char* pWork = tWork.pBytes;
    long lItems = 0;
    for (long i = 0; i < lLength; ++i) {
        if (!IsItemMarker(pWork[i]))
            continue;
        ++lItems;
        if (pWork[i] == '$') {
            long lContent = 0;
            long lEnd = SkipStringItem(pWork, lLength, i, &lContent);
            if (lEnd < 0)
                return kErrorBadExpression;
            std::memset(pWork + lContent, kErasedByte, static_cast<std::size_t>(lEnd - lContent));
            i = lEnd - 1;
        }
    }
    // A text of one item carries no count.
    if (lItems <= 1)
        return tResult.Append(pText, lLength) ? kErrorNone : kErrorOutOfMemory;

    CQXOpInfo tInfo;
    for (long i = 0; i < lLength;) {
        long lItemEnd = i + 1;
        if (pWork[i] == '$') {
            long lContent = 0;
            lItemEnd = SkipStringItem(pWork, lLength, i, &lContent);
        } else if (pWork[i] == '!') {
            long lDigitsEnd = i + 1;
            long lID = ReadDecimal(pWork, lLength, &lDigitsEnd);
            if (lID < 0 || FindOperatorByID(lID, &tInfo) != kErrorNone)
                return kErrorAddOperator;
            char szCount[kItemTextCapacity];
            int cchCount = std::snprintf(szCount, sizeof szCount, ".%ld", CountOperands(pWork, i, tInfo));
            if (!tResult.Append(pText + i, lDigitsEnd - i) || !tResult.Append(szCount, cchCount))
                return kErrorOutOfMemory;
            i = lDigitsEnd;
            continue;
        } else if (pWork[i] == kOperandListMark) {
            ++i;  // the marks never remain in finished text
            continue;
        }
        if (!tResult.Append(pText + i, lItemEnd - i))
            return kErrorOutOfMemory;
        i = lItemEnd;
    }
    return kErrorNone;
}

long CQXPostFixer::CountOperands(char* pWork, long lOperator, const CQXOpInfo& tInfo) const
{
    long lCount = tInfo.m_lMinOperands;
    if (tInfo.m_lMinOperands != tInfo.m_lMaxOperands) {
        // A variable count: the items back to the operator's own "{" mark.
        lCount = 0;
        for (long j = lOperator - 1; j >= 0; --j) {
            if (pWork[j] == kOperandListMark) {
                if (tInfo.m_lFixType == FIX_INFIX)
                    ++lCount;
                pWork[j] = kErasedByte;
                break;
            }
            if (IsItemMarker(pWork[j]))
                ++lCount;
        }
    }
    // The nearest items before the operator are its operands; its own "!" stays and
    // stands for its result.
    long lToErase = lCount;
    for (long j = lOperator - 1; j >= 0 && lToErase > 0; --j) {
        if (IsItemMarker(pWork[j])) {
            pWork[j] = kErasedByte;
            --lToErase;
        }
    }
    return lCount;
}

long CQXPostFixer::CheckOperandCounts(const char* pszPostfix, long lLength) const
{
    long lValues = 0;
    bool bUnsettled = false;
    long lUnsettledID = 0;
    long lUnsettledCount = 0;
    auto settle = [&]() {
        if (!bUnsettled)
            return;
        // Operators that leave no value only take their operands.
        lValues -= lUnsettledCount;
        if (!AddsNoValue(lUnsettledID))
            ++lValues;
        bUnsettled = false;
    };
    for (long i = 0; pszPostfix && i < lLength;) {
        switch (pszPostfix[i]) {
        case '@':
        case '#':
            ++lValues;
            ++i;
            break;
        case '$': {
            long lContent = 0;
            i = SkipStringItem(pszPostfix, lLength, i, &lContent);
            if (i < 0)
                return kErrorBadExpression;
            ++lValues;
            break;
        }
        case '!': {
            settle();
            ++i;
            lUnsettledID = ReadDecimal(pszPostfix, lLength, &i);
            lUnsettledCount = 0;  // a text of one item carries no count
            if (i < lLength && pszPostfix[i] == '.') {
                ++i;
                lUnsettledCount = ReadDecimal(pszPostfix, lLength, &i);
            }
            if (lUnsettledCount < 0)
                lUnsettledCount = 0;
            bUnsettled = true;
            break;
        }
        case '&':
            settle();
            ++i;
            break;
        case ';':
            settle();
            if (lValues > 1)
                return kErrorTooManyOperands;
            lValues = 0;
            ++i;
            break;
        default:
            ++i;
        }
    }
    return kErrorNone;
}

bool CQXPostFixer::TokenIsOperator(const char* pszToken) const
{
    if (FindOperatorRowByToken(m_pGlobalOperators, pszToken))
        return true;
    if (!m_pCosmicOperators)
        return false;
    CQXCosmicTablesGuard tGuard;
    return FindOperatorRowByToken(m_pCosmicOperators, pszToken) != nullptr;
}

long CQXPostFixer::FindOperator(const char* pszToken, long lPreviousClass, long lNextClass, CQXOpInfo* pInfo) const
{
    unsigned char ucPreceding = PrecedingKind(lPreviousClass);
    unsigned char ucFollowing = FollowingKind(lNextClass);
    bool bCosmic = false;
    long lError = CopyFoundRow(m_pGlobalOperators, m_pCosmicOperators, pInfo, &bCosmic, [&](CQXTable* pList) {
        return FindFittingOperatorRow(pList, pszToken, ucPreceding, ucFollowing);
    });
    if (lError == -3)
        return kErrorUnknownOperator;
    // Without precedence every operator binds alike, but keywords keep theirs.
    if (lError == kErrorNone && !m_bHierarchical && !(bCosmic && IsKeywordBand(pInfo->m_lOperatorID)))
        pInfo->m_lPrecedence = 1;
    return lError;
}

long CQXPostFixer::FindOperatorByID(long lOperatorID, CQXOpInfo* pInfo) const
{
    bool bCosmic = false;
    long lError = CopyFoundRow(m_pGlobalOperators, m_pCosmicOperators, pInfo, &bCosmic,
                               [&](CQXTable* pList) { return FindOperatorRowByID(pList, lOperatorID); });
    if (lError == kErrorNone && !m_bHierarchical)
        pInfo->m_lPrecedence = 1;
    return lError;
}

long CQXPostFixer::FindOperatorByID(const char* pszID, long lLength, CQXOpInfo* pInfo) const
{
    bool bCosmic = false;
    long lError = CopyFoundRow(m_pGlobalOperators, m_pCosmicOperators, pInfo, &bCosmic,
                               [&](CQXTable* pList) { return FindOperatorRowByID(pList, pszID, lLength); });
    if (lError == kErrorNone && !m_bHierarchical)
        pInfo->m_lPrecedence = 1;
    return lError;
}

long CQXPostFixer::FindOperatorByToken(const char* pszToken, CQXOpInfo* pInfo) const
{
    bool bCosmic = false;
    long lError = CopyFoundRow(m_pGlobalOperators, m_pCosmicOperators, pInfo, &bCosmic,
                               [&](CQXTable* pList) { return FindOperatorRowByToken(pList, pszToken); });
    if (lError == kErrorNone && !m_bHierarchical)
        pInfo->m_lPrecedence = 1;
    return lError;
}
