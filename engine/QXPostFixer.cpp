// CQXPostFixer: the conversion loop, operands and operators, nesting levels, the
// operand counts, the statement check and operator selection; tokens are cut by
// QXTokenizer.h.
//
// Each nesting level keeps a stack of saved pending operators instead of an operator
// stack: an operator that binds tighter than the pending one saves it and starts a
// fresh piece of output, a looser one writes the pending one and takes the saved one
// back. Every piece is written into one output in the order the pieces join, so a
// conversion costs in proportion to its text.

#include "QXPostFixer.h"

#include "QXCosmicTables.h"
#include "QXErrorID.h"
#include "QXOpInfo.h"
#include "QXOperatorList.h"
#include "QXTokenizer.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace {

// The decimal digits of any long, its sign included.
constexpr long kDecimalCapacity = 24;

// "00" to "99", each pair at twice its value.
constexpr std::array<char, 200> kDigitPairs = [] {
    std::array<char, 200> aPairs{};
    for (std::size_t i = 0; i < 100; ++i) {
        aPairs[2 * i] = static_cast<char>('0' + i / 10);
        aPairs[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return aPairs;
}();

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

// A string item "$" count ":" bytes at 'lStart' (its "$"): the offset just past it;
// -1 when the count or the ":" is missing or the count runs past the text.
long SkipStringItem(const char* p, long lLength, long lStart)
{
    long i = lStart + 1;
    long lCount = ReadDecimal(p, lLength, &i);
    if (lCount < 0 || i >= lLength || p[i] != ':' || lCount > lLength - (i + 1))
        return -1;
    return i + 1 + lCount;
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

// What a lookup of the cosmic list takes in place of its shared lock when the caller
// holds it already, as a conversion does throughout.
struct SQXCosmicLockHeld {};

// Hands the row 'find' gives from the context's list, else from the cosmic list
// (read under its shared lock, which a 'TCosmicGuard' holds), to 'take', which
// returns 0 or an error; '*pbCosmic' tells which list had it. -3 when neither has
// one.
template <typename TCosmicGuard = CQXCosmicTablesReadGuard, typename FFind, typename FTake>
long TakeFoundRow(const CQXOperatorList* pGlobalList, const CQXOperatorList* pCosmicList, bool* pbCosmic,
                  FFind find, FTake take)
{
    if (const CQXOpInfo* pRow = pGlobalList ? find(pGlobalList) : nullptr) {
        *pbCosmic = false;
        return take(*pRow);
    }
    if (!pCosmicList)
        return -3;
    [[maybe_unused]] TCosmicGuard tGuard;
    const CQXOpInfo* pRow = find(pCosmicList);
    if (!pRow)
        return -3;
    *pbCosmic = true;
    return take(*pRow);
}

// Copies the row 'find' gives, context's list first, into 'pInfo'; without precedence
// the copy binds like every other. 0; -3 when there is none; 3230 when the copy fails.
template <typename FFind>
long CopyFoundRow(const CQXOperatorList* pGlobalList, const CQXOperatorList* pCosmicList, bool bHierarchical,
                  CQXOpInfo* pInfo, FFind find)
{
    if (!pInfo)
        return -3;
    bool bCosmic = false;
    long lError = TakeFoundRow(pGlobalList, pCosmicList, &bCosmic, find, [&](const CQXOpInfo& tRow) {
        return pInfo->CopyFrom(tRow) ? kErrorNone : kErrorOutOfMemory;
    });
    if (lError == kErrorNone && !bHierarchical)
        pInfo->m_lPrecedence = 1;
    return lError;
}

}  // namespace

SQXGrowableText::~SQXGrowableText()
{
    std::free(pBytes);
}

bool SQXGrowableText::Grow(long lNeeded)
{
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
    if (lCount <= 0)
        return true;
    if (lCount > LONG_MAX - lLength || !Reserve(lLength + lCount))
        return false;
    // Most items are a name or a number of a few bytes, for which a loop costs less
    // than a call.
    constexpr long kShortCopy = 8;
    if (lCount <= kShortCopy) {
        for (long i = 0; i < lCount; ++i)
            pBytes[lLength + i] = pAdded[i];
    } else {
        std::memcpy(pBytes + lLength, pAdded, static_cast<std::size_t>(lCount));
    }
    lLength += lCount;
    return true;
}

bool SQXGrowableText::AppendDecimal(long lValue)
{
    if (lValue >= 0 && lValue < 10)  // most operand counts
        return Append(static_cast<char>('0' + lValue));
    if (lLength > LONG_MAX - kDecimalCapacity || !Reserve(lLength + kDecimalCapacity))
        return false;
    // The digits from the last one back, two a step, ending halfway into a scratch
    // buffer; the magnitude as unsigned, so that LONG_MIN has one too.
    char szScratch[2 * kDecimalCapacity] = {};
    char* pcEnd = szScratch + kDecimalCapacity;
    char* pcDigit = pcEnd;
    auto ulMagnitude = static_cast<unsigned long>(lValue);
    if (lValue < 0)
        ulMagnitude = 0UL - ulMagnitude;
    for (; ulMagnitude >= 100; ulMagnitude /= 100) {
        pcDigit -= 2;
        std::memcpy(pcDigit, &kDigitPairs[2 * (ulMagnitude % 100)], 2);
    }
    if (ulMagnitude >= 10) {
        pcDigit -= 2;
        std::memcpy(pcDigit, &kDigitPairs[2 * ulMagnitude], 2);
    } else {
        *--pcDigit = static_cast<char>('0' + ulMagnitude);
    }
    if (lValue < 0)
        *--pcDigit = '-';
    // A copy of a fixed size, made without a call: what follows the digits lands in
    // the room reserved and is not counted.
    std::memcpy(pBytes + lLength, pcDigit, static_cast<std::size_t>(kDecimalCapacity));
    lLength += static_cast<long>(pcEnd - pcDigit);
    return true;
}

void SQXGrowableText::Erase(long lAt, long lCount)
{
    std::memmove(pBytes + lAt, pBytes + lAt + lCount, static_cast<std::size_t>(lLength - lAt - lCount));
    lLength -= lCount;
}

CQXPostFixer::CQXPostFixer()
{
    SetObjectTag("__OPF__");
}

CQXPostFixer::~CQXPostFixer() = default;

void CQXPostFixer::SetOperatorLists(CQXOperatorList* pCosmicOperators, CQXOperatorList* pGlobalOperators)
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
    // The first level; its first token sees a boundary before it.
    long lError = m_aLevels.Push(SQXLevel{0, TOKEN_END}) ? kErrorNone : kErrorCreateStacks;
    {
        // One shared hold for the whole conversion: each cosmic lookup inside it
        // then only counts the thread's depth.
        CQXCosmicTablesReadGuard tGuard;
        if (lError == kErrorNone)
            lError = ConvertTokens(pszText + lStart, lEnd - lStart, lPosition, &bCommentOnly);
        if (lError == kErrorNone && !bCommentOnly)
            lError = FinishText(pszOutput, lOutputCapacity, lOutputLength);
    }
    m_lStopOffset = lPosition;
    if (lError != kErrorNone && lError != kErrorTooManyOperands && lError != kErrorMissingRightParen) {
        pszOutput[0] = '\0';
        lOutputLength = 0;
    }
    return lError;
}

long CQXPostFixer::FinishText(char*& pszOutput, long& lOutputCapacity, long& lOutputLength)
{
    // Levels still open are closed as their brackets would have closed them, so the
    // text holds every level however deep the end came; that alone is the missing
    // right parenthesis.
    bool bLevelsOpen = m_aLevels.lCount > 1;
    while (m_aLevels.lCount > 1) {
        if (long lError = CloseParen())
            return lError;
    }
    if (long lError = UnstackExpression())
        return lError;
    // A string whose bytes end in ";" ends the text too, and its statement goes
    // unchecked, as a reader of the text would see it.
    if (!m_tOutput.EndsWith(';')) {
        if (long lError = EndStatement())
            return lError;
    }
    DropSingleItemCount();
    if (!GrowCallerBuffer(pszOutput, lOutputCapacity, m_tOutput.lLength + 1))
        return kErrorOutOfMemory;
    std::memcpy(pszOutput, m_tOutput.pBytes, static_cast<std::size_t>(m_tOutput.lLength));
    pszOutput[m_tOutput.lLength] = '\0';
    lOutputLength = m_tOutput.lLength;
    if (m_bStatementOverfull)
        return kErrorTooManyOperands;
    return bLevelsOpen ? kErrorMissingRightParen : kErrorNone;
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
    // Swapped with the buffers, as the next token becomes the current one.
    SQXTokenRows tRowsA;
    SQXTokenRows tRowsB;
    SQXTokenRows* pCurrentRows = &tRowsA;
    SQXTokenRows* pNextRows = &tRowsB;

    long lError = ReadToken(pszText, lLength, lPosition, pszCurrent, lCurrentLength, &bCurrentClosed,
                            &lCurrentClass, pCurrentRows);
    if (lError != kErrorNone)
        return lError;
    if (lCurrentClass == TOKEN_END) {
        *pbCommentOnly = true;
        return kErrorNone;
    }
    for (;;) {
        lNextClass = TOKEN_END;
        pszNext[0] = '\0';
        *pNextRows = SQXTokenRows{};
        if (lPosition < lLength) {
            lError = ReadToken(pszText, lLength, lPosition, pszNext, lNextLength, &bNextClosed, &lNextClass,
                               pNextRows);
            if (lError != kErrorNone)
                return lError;
        }
        lError = AddToken(pszCurrent, lCurrentLength, lCurrentClass, bCurrentClosed, lNextClass, *pCurrentRows);
        if (lError != kErrorNone)
            return lError;
        if (m_bImpliedMult && EndsOperand(lCurrentClass, *pCurrentRows) && BeginsOperand(lNextClass, *pNextRows)) {
            lError = AddOperator(kImpliedMultOp, lNextClass, nullptr);
            if (lError != kErrorNone)
                return lError;
        }
        if (lNextClass == TOKEN_END)
            return kErrorNone;
        std::swap(pszCurrent, pszNext);
        std::swap(pCurrentRows, pNextRows);
        lCurrentLength = lNextLength;
        lCurrentClass = lNextClass;
        bCurrentClosed = bNextClosed;
    }
}

long CQXPostFixer::GetToken(const char* pszText, long lLength, long& lPosition, char* pszToken, long cbTokenCapacity,
                            long& lTokenLength, bool* pbStringClosed) const
{
    // The converter's own positions are always within its text; a caller's are
    // brought inside it first.
    if (!pszText || lLength < 0)
        lLength = 0;
    lPosition = std::clamp(lPosition, 0L, lLength);
    return CutToken(m_cQuoteMark, m_cRadixMark, pszText, lLength, lPosition, pszToken, cbTokenCapacity, lTokenLength,
                    pbStringClosed);
}

long CQXPostFixer::ReadToken(const char* pszText, long lLength, long& lPosition, char* pszToken, long& lTokenLength,
                             bool* pbStringClosed, long* plClass, SQXTokenRows* pRows) const
{
    long lClass = CutToken(m_cQuoteMark, m_cRadixMark, pszText, lLength, lPosition, pszToken, kTokenBufferSize,
                           lTokenLength, pbStringClosed);
    if (lClass == kTokenTooLong)
        return kErrorUnknownToken;
    if (lClass == TOKEN_NAME || lClass == TOKEN_OPERATOR) {
        LookUpToken(std::string_view(pszToken, static_cast<std::size_t>(lTokenLength)), pRows);
        if (lClass == TOKEN_NAME && pRows->lRows > 0)
            lClass = TOKEN_OPERATOR;
        else if (lClass == TOKEN_OPERATOR && pRows->lRows == 0)
            return kErrorUnknownOperator;
    }
    *plClass = lClass;
    return kErrorNone;
}

void CQXPostFixer::LookUpToken(std::string_view svToken, SQXTokenRows* pRows) const
{
    auto note = [&](const SQXOperatorRows* pFound) {
        pRows->lRows = pFound ? static_cast<long>(pFound->size()) : 0;
        if (pFound) {
            pRows->lFixType = pFound->front()->m_lFixType;
            pRows->lOperatorID = pFound->front()->m_lOperatorID;
        }
    };
    *pRows = SQXTokenRows{};
    std::uint64_t ulHash = CQXOperatorList::TokenHash(svToken);
    pRows->pGlobalRows = m_pGlobalOperators ? m_pGlobalOperators->RowsOfToken(svToken, ulHash) : nullptr;
    note(pRows->pGlobalRows);
    if (pRows->lRows > 0 || !m_pCosmicOperators)
        return;
    // The cosmic rows count only for a token the context's list does not have.
    pRows->pCosmicRows = m_pCosmicOperators->RowsOfToken(svToken, ulHash);
    pRows->bCosmicRead = true;
    note(pRows->pCosmicRows);
}

long CQXPostFixer::AddToken(const char* pszToken, long lTokenLength, long lClass, bool bStringClosed,
                            long lNextClass, const SQXTokenRows& tRows)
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
        if (lTokenLength == 1 && pszToken[0] == '[') {
            // With nothing to index before it, "[" only opens a level, like "(".
            long lError = SelectOperator(pszToken, PreviousClass(), lNextClass, &m_tCurrent, &tRows);
            if (lError == kErrorNone)
                lError = PlaceOperator();
            else if (lError == kErrorUnknownOperator)
                lError = kErrorNone;
            return lError != kErrorNone ? lError : OpenParen();
        }
        return AddOperator(pszToken, lNextClass, &tRows);
    default:
        return kErrorUnknownToken;
    }
}

bool CQXPostFixer::HasSingleRowOfFix(const SQXTokenRows& tRows, long lFixA, long lFixB)
{
    return tRows.lRows == 1 && (tRows.lFixType == lFixA || tRows.lFixType == lFixB) &&
           !IsKeywordBand(tRows.lOperatorID);
}

bool CQXPostFixer::EndsOperand(long lClass, const SQXTokenRows& tRows)
{
    switch (lClass) {
    case TOKEN_CLOSE: case TOKEN_CLOSE_BRACKET: case TOKEN_OPERAND: case TOKEN_NUMBER: case TOKEN_NAME:
        return true;
    case TOKEN_OPERATOR:
        return HasSingleRowOfFix(tRows, FIX_POSTFIX, FIX_NOFIX);
    default:  // strings never take part
        return false;
    }
}

bool CQXPostFixer::BeginsOperand(long lClass, const SQXTokenRows& tRows)
{
    switch (lClass) {
    case TOKEN_OPEN: case TOKEN_OPERAND: case TOKEN_NUMBER: case TOKEN_NAME:
        return true;
    case TOKEN_OPERATOR:
        return HasSingleRowOfFix(tRows, FIX_PREFIX, FIX_NOFIX);
    default:
        return false;
    }
}

long CQXPostFixer::AddOperand(const char* pszToken, long lTokenLength, char cMarker, long lClass,
                              bool bStringClosed)
{
    long lError = kErrorNone;
    if (cMarker == '$') {
        // The opening quote mark, the content, and the closing one if it was found.
        long lContent = std::max(lTokenLength - 1 - (bStringClosed ? 1L : 0L), 0L);
        lError = AppendOperand(cMarker, pszToken + 1, lContent);
    } else {
        lError = AppendOperand(cMarker, pszToken, lTokenLength);
    }
    SetPreviousClass(lClass);
    return lError;
}

long CQXPostFixer::AddOperator(const char* pszToken, long lNextClass, const SQXTokenRows* pKnown)
{
    long lError = SelectOperator(pszToken, PreviousClass(), lNextClass, &m_tCurrent, pKnown);
    if (lError == kErrorUnknownOperator)
        return kErrorAddOperator;
    return lError != kErrorNone ? lError : PlaceOperator();
}

long CQXPostFixer::PlaceOperator()
{
    const SQXOperatorTraits& tCurrent = m_tCurrent;
    long lFix = tCurrent.lFixType;
    bool bKeyword = lFix == FIX_KEYWORD || lFix == FIX_BLOCK || lFix == FIX_BLOCK_ALT;
    long lError = bKeyword ? UnstackExpression() : kErrorNone;
    if (lError != kErrorNone)
        return lError;
    // A prefix operator, or an operator without operands (a constant), after an
    // operator that still waits for its operand begins that operand ("return max(a,
    // b)", "a * left(s, 1)", "return true"), whatever the precedences.
    long lPrevious = PreviousClass();
    bool bBeginsOperand = (lFix == FIX_PREFIX || lFix == FIX_HIDDEN_PREFIX || lFix == FIX_NOFIX) &&
                          (lPrevious == kOperatorClassBase + FIX_PREFIX || lPrevious == kOperatorClassBase + FIX_INFIX);

    auto ulCurrent = static_cast<unsigned long>(tCurrent.lPrecedence);
    for (;;) {
        auto ulLast = static_cast<unsigned long>(m_lLastPrecedence);
        if (bBeginsOperand || ulCurrent > ulLast ||
            (ulCurrent == ulLast && lFix == m_lLastFixType && tCurrent.bRightAssociative)) {
            lError = SavePending();
            if (lError != kErrorNone)
                return lError;
            break;
        }
        // The pending operator takes what the output holds; the level's earlier
        // pending operator comes back.
        if ((lError = AppendPending()) != kErrorNone)
            return lError;
        if (!HasSavedItems())
            break;
        RestorePending();
        RestoreLastOperator();
    }

    // A variable operand list starts here, after whatever the left operand of an
    // infix operator still needed ("a[i][j]"): that operand already stands before.
    if ((lFix == FIX_PREFIX || lFix == FIX_INFIX || lFix == FIX_POSTFIX) &&
        tCurrent.lMinOperands != tCurrent.lMaxOperands &&
        !m_aMarks.Push(SQXOperandMark{m_lValueDepth}))
        return kErrorOutOfMemory;
    bool bHidden = lFix == FIX_HIDDEN_PREFIX || lFix == FIX_HIDDEN_POSTFIX;
    m_tPending = SQXPendingItem{bHidden ? '&' : '!', tCurrent};
    SetPreviousClass(lFix + kOperatorClassBase);
    m_lLastPrecedence = tCurrent.lPrecedence;
    m_lLastFixType = lFix;
    // A block keyword is written in place at once.
    if (lFix == FIX_BLOCK || lFix == FIX_BLOCK_ALT)
        return UnstackExpression();
    return kErrorNone;
}

long CQXPostFixer::UnstackExpression()
{
    while (HasSavedItems()) {
        if (long lError = AppendPending())
            return lError;
        RestorePending();
    }
    // What is left pending (only an operator of precedence 0 is placed without
    // saving anything) is written too, never dropped.
    if (long lError = AppendPending())
        return lError;
    SetPreviousClass(TOKEN_NONE);
    ClearLastOperator();
    return kErrorNone;
}

long CQXPostFixer::OpenParen()
{
    long lError = SavePending();
    if (lError != kErrorNone)
        return lError;
    if (!m_aLevels.Push(SQXLevel{m_aSaved.lCount, TOKEN_OPEN}))
        return kErrorCreateStacks;
    ClearLastOperator();
    return kErrorNone;
}

long CQXPostFixer::CloseParen()
{
    if (m_aLevels.lCount <= 1)
        return kErrorCloseParen;
    // The inner level's output stays where it is, behind the enclosing level's. The
    // enclosing level comes back even after a failure, so every close takes one level
    // away.
    long lError = UnstackExpression();
    m_aLevels.Pop();
    if (lError != kErrorNone)
        return lError;
    RestorePending();  // the item the opening saved
    RestoreLastOperator();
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
    if (lError == kErrorNone)
        lError = EndStatement();
    SetPreviousClass(TOKEN_SEPARATOR);
    return lError;
}

long CQXPostFixer::SavePending()
{
    if (!m_aSaved.Push(m_tPending))
        return kErrorCreateStacks;
    m_tPending.cMarker = 0;
    return kErrorNone;
}

void CQXPostFixer::RestorePending()
{
    m_tPending = m_aSaved.Pop();
}

void CQXPostFixer::RestoreLastOperator()
{
    if (m_tPending.cMarker == 0) {
        ClearLastOperator();
        return;
    }
    m_lLastPrecedence = m_bHierarchical ? m_tPending.tOperator.lPrecedence : 1;
    m_lLastFixType = m_tPending.tOperator.lFixType;
}

bool CQXPostFixer::HasSavedItems() const
{
    return m_aSaved.lCount > m_aLevels.pItems[m_aLevels.lCount - 1].lFirstSaved;
}

long CQXPostFixer::PreviousClass() const
{
    return m_aLevels.IsEmpty() ? TOKEN_NONE : m_aLevels.pItems[m_aLevels.lCount - 1].lPreviousClass;
}

void CQXPostFixer::SetPreviousClass(long lClass)
{
    if (!m_aLevels.IsEmpty())
        CurrentLevel().lPreviousClass = lClass;
}

long CQXPostFixer::AppendOperand(char cMarker, const char* pBytes, long lCount)
{
    bool bWritten = m_tOutput.Append(cMarker);
    if (cMarker == '$')
        bWritten = bWritten && m_tOutput.AppendDecimal(lCount) && m_tOutput.Append(':');
    if (!bWritten || !m_tOutput.Append(pBytes, lCount))
        return kErrorOutOfMemory;
    ++m_lValueDepth;
    ++m_lItemCount;
    ++m_lStatementValues;
    return kErrorNone;
}

long CQXPostFixer::AppendPending()
{
    char cMarker = std::exchange(m_tPending.cMarker, '\0');
    if (cMarker == 0)
        return kErrorNone;
    const SQXOperatorTraits& tOperator = m_tPending.tOperator;
    if (!m_tOutput.Append(cMarker) || !m_tOutput.AppendDecimal(tOperator.lOperatorID))
        return kErrorOutOfMemory;
    // A hidden operator carries no count and is no item of the count.
    if (cMarker != '!')
        return kErrorNone;
    long lCountOffset = m_tOutput.lLength;
    long lCount = TakeOperands(tOperator);
    if (!m_tOutput.Append('.') || !m_tOutput.AppendDecimal(lCount))
        return kErrorOutOfMemory;
    CountStatementOperator(tOperator.lOperatorID, lCount);
    m_lLastCountOffset = lCountOffset;
    m_lLastCountLength = m_tOutput.lLength - lCountOffset;
    ++m_lItemCount;
    return kErrorNone;
}

long CQXPostFixer::TakeOperands(const SQXOperatorTraits& tOperator)
{
    long lCount = tOperator.lMinOperands;
    if (tOperator.lMinOperands != tOperator.lMaxOperands) {
        // A variable count: the values written since the operator's own mark, the
        // nearest one still open; with none, every value written so far.
        lCount = m_lValueDepth;
        if (!m_aMarks.IsEmpty()) {
            SQXOperandMark tMark = m_aMarks.Pop();
            lCount = m_lValueDepth - tMark.lFloor + (tOperator.lFixType == FIX_INFIX ? 1 : 0);
            if (!m_aMarks.IsEmpty())
                m_aMarks.Top().lFloor = std::min(m_aMarks.Top().lFloor, tMark.lFloor);
        }
    }
    // The operator takes the nearest values as its operands (as many as there are,
    // none for a row that states fewer than none) and leaves its result.
    LowerValueDepth(m_lValueDepth - std::clamp(lCount, 0L, m_lValueDepth));
    ++m_lValueDepth;
    return lCount;
}

void CQXPostFixer::LowerValueDepth(long lDepth)
{
    m_lValueDepth = lDepth;
    if (!m_aMarks.IsEmpty())
        m_aMarks.Top().lFloor = std::min(m_aMarks.Top().lFloor, lDepth);
}

void CQXPostFixer::CountStatementOperator(long lOperatorID, long lCount)
{
    // Read back, a negative ID or count has no digits, and an ID without digits is
    // followed by no count: either counts as no operands.
    if (lOperatorID < 0 || lCount < 0)
        lCount = 0;
    m_lStatementValues -= lCount;
    if (!AddsNoValue(lOperatorID))
        ++m_lStatementValues;
}

long CQXPostFixer::EndStatement()
{
    if (!m_tOutput.Append(';'))
        return kErrorOutOfMemory;
    m_bStatementOverfull = m_bStatementOverfull || m_lStatementValues > 1;
    m_lStatementValues = 0;
    return kErrorNone;
}

void CQXPostFixer::DropSingleItemCount()
{
    if (m_lItemCount <= 1 && m_lLastCountOffset >= 0)
        m_tOutput.Erase(m_lLastCountOffset, m_lLastCountLength);
}

void CQXPostFixer::ResetPostFixer()
{
    m_tOutput.Clear();
    m_aLevels.Clear();
    m_aSaved.Clear();
    m_aMarks.Clear();
    m_tPending = SQXPendingItem{};
    ClearLastOperator();
    m_lValueDepth = 0;
    m_lItemCount = 0;
    m_lLastCountOffset = -1;
    m_lLastCountLength = 0;
    m_lStatementValues = 0;
    m_bStatementOverfull = false;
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
        case '$':
            i = SkipStringItem(pszPostfix, lLength, i);
            if (i < 0)
                return kErrorBadExpression;
            ++lValues;
            break;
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
    if (!pszToken)
        return false;
    SQXTokenRows tRows;
    CQXCosmicTablesReadGuard tGuard;
    LookUpToken(pszToken, &tRows);
    return tRows.lRows > 0;
}

long CQXPostFixer::FindOperator(const char* pszToken, long lPreviousClass, long lNextClass, CQXOpInfo* pInfo) const
{
    if (!pInfo || !pszToken)
        return kErrorUnknownOperator;
    unsigned char ucPreceding = PrecedingKind(lPreviousClass);
    unsigned char ucFollowing = FollowingKind(lNextClass);
    bool bCosmic = false;
    long lError = TakeFoundRow(
        m_pGlobalOperators, m_pCosmicOperators, &bCosmic,
        [&](const CQXOperatorList* pList) { return FindFittingOperatorRow(pList, pszToken, ucPreceding, ucFollowing); },
        [&](const CQXOpInfo& tRow) { return pInfo->CopyFrom(tRow) ? kErrorNone : kErrorOutOfMemory; });
    if (lError == -3)
        return kErrorUnknownOperator;
    // Without precedence every operator binds alike, but keywords keep theirs.
    if (lError == kErrorNone && !m_bHierarchical && !(bCosmic && IsKeywordBand(pInfo->m_lOperatorID)))
        pInfo->m_lPrecedence = 1;
    return lError;
}

long CQXPostFixer::SelectOperator(const char* pszToken, long lPreviousClass, long lNextClass,
                                  SQXOperatorTraits* pTraits, const SQXTokenRows* pKnown) const
{
    unsigned char ucPreceding = PrecedingKind(lPreviousClass);
    unsigned char ucFollowing = FollowingKind(lNextClass);
    auto rowsIn = [&](const CQXOperatorList* pList) {
        if (pKnown && pList == m_pGlobalOperators)
            return pKnown->pGlobalRows;
        if (pKnown && pKnown->bCosmicRead && pList == m_pCosmicOperators)
            return pKnown->pCosmicRows;
        return pList->RowsOfToken(pszToken);
    };
    bool bCosmic = false;
    long lError = TakeFoundRow<SQXCosmicLockHeld>(
        m_pGlobalOperators, m_pCosmicOperators, &bCosmic,
        [&](const CQXOperatorList* pList) { return FindFittingOperatorRow(rowsIn(pList), ucPreceding, ucFollowing); },
        [&](const CQXOpInfo& tRow) {
            *pTraits = TraitsOf(tRow);
            return kErrorNone;
        });
    if (lError == -3)
        return kErrorUnknownOperator;
    if (!m_bHierarchical && !(bCosmic && IsKeywordBand(pTraits->lOperatorID)))
        pTraits->lPrecedence = 1;
    return kErrorNone;
}

CQXPostFixer::SQXOperatorTraits CQXPostFixer::TraitsOf(const CQXOpInfo& tRow)
{
    return SQXOperatorTraits{tRow.m_lOperatorID, tRow.m_lFixType,   tRow.m_lMinOperands,
                             tRow.m_lMaxOperands, tRow.m_lPrecedence, tRow.m_bRightAssociative};
}

long CQXPostFixer::FindOperatorByID(long lOperatorID, CQXOpInfo* pInfo) const
{
    return CopyFoundRow(m_pGlobalOperators, m_pCosmicOperators, m_bHierarchical, pInfo,
                        [&](const CQXOperatorList* pList) { return FindOperatorRowByID(pList, lOperatorID); });
}

long CQXPostFixer::FindOperatorByID(const char* pszID, long lLength, CQXOpInfo* pInfo) const
{
    return CopyFoundRow(m_pGlobalOperators, m_pCosmicOperators, m_bHierarchical, pInfo,
                        [&](const CQXOperatorList* pList) { return FindOperatorRowByID(pList, pszID, lLength); });
}

long CQXPostFixer::FindOperatorByToken(const char* pszToken, CQXOpInfo* pInfo) const
{
    return CopyFoundRow(m_pGlobalOperators, m_pCosmicOperators, m_bHierarchical, pInfo,
                        [&](const CQXOperatorList* pList) { return FindOperatorRowByToken(pList, pszToken); });
}

long CQXPostFixer::FindOperatorByToken(const char* pszToken, long lLength, CQXOpInfo* pInfo) const
{
    if (!pszToken || lLength < 0)
        return -3;
    std::string_view svToken(pszToken, static_cast<std::size_t>(lLength));
    return CopyFoundRow(m_pGlobalOperators, m_pCosmicOperators, m_bHierarchical, pInfo,
                        [&](const CQXOperatorList* pList) { return FindOperatorRowByToken(pList, svToken); });
}
