// CQXPostFixer: turns infix text into postfix text, statement by statement. GetToken
// cuts the tokens; which operator a token stands for is chosen from the operator
// lists by the kinds of the tokens around it.
//
// Postfix text: "@" name, "#" number, "$" byte count ":" bytes, "!" operator ID "."
// operand count, "&" hidden operator ID, ";" after each statement.
#pragma once

#include "QXObject.h"
#include "QXOperatorList.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <type_traits>

class CQXOpInfo;
class CQXOperatorList;

// Token classes, GetToken's result.
constexpr long TOKEN_NONE = 0;           // a character that starts no token, or only blanks left
constexpr long TOKEN_END = 1;            // a "//" comment that runs to the end of the text
constexpr long TOKEN_SEPARATOR = 2;      // ";" or ":"
constexpr long TOKEN_OPEN = 3;           // "("
constexpr long TOKEN_CLOSE = 4;          // ")"
constexpr long TOKEN_OPEN_BRACKET = 5;   // never made: "[" is an operator token
constexpr long TOKEN_CLOSE_BRACKET = 6;  // "]"
constexpr long TOKEN_COMMA = 7;          // argument separator
constexpr long TOKEN_OPERAND = 8;        // never made; taken like a number
constexpr long TOKEN_NUMBER = 9;         // base letter and digits: "d2", "h1F", "d1.5E-3"
constexpr long TOKEN_NAME = 10;
constexpr long TOKEN_STRING = 11;        // the quote mark, the content, the closing quote mark
constexpr long TOKEN_OPERATOR = 12;      // a run of operator characters, "[", or a lone "."
// After an operator the previous class is its fix type + this (13 to 21).
constexpr long kOperatorClassBase = 12;
// Not a class: the token did not fit its buffer (the buffer holds its start).
constexpr long kTokenTooLong = -1;

// A heap byte buffer that grows on demand, by doubling, and never shrinks. Growth
// fails softly: false, with the bytes kept.
struct SQXGrowableText {
    SQXGrowableText() = default;
    SQXGrowableText(const SQXGrowableText&) = delete;
    SQXGrowableText& operator=(const SQXGrowableText&) = delete;
    ~SQXGrowableText();

    bool Reserve(long lNeeded) { return lNeeded <= lCapacity || Grow(lNeeded); }
    bool Append(const char* pBytes, long lCount);
    bool Append(char c)
    {
        if (lLength == lCapacity)
            return Append(&c, 1);
        pBytes[lLength++] = c;
        return true;
    }
    // Appends the decimal digits of 'lValue'.
    bool AppendDecimal(long lValue);
    // Removes 'lCount' bytes at 'lAt'; the bytes after them move up.
    void Erase(long lAt, long lCount);
    void Clear() { lLength = 0; }
    bool EndsWith(char c) const { return lLength > 0 && pBytes[lLength - 1] == c; }

    char* pBytes = nullptr;  // not terminated
    long lLength = 0;
    long lCapacity = 0;

private:
    // Out of line, so that the appends that rarely need it stay small.
    [[gnu::noinline]] bool Grow(long lNeeded);
};

// A stack of plain records in one heap block that grows by doubling and never
// shrinks; a push that cannot grow it fails softly.
template <typename T>
struct SQXGrowableStack {
    static_assert(std::is_trivially_copyable_v<T>, "records move with realloc");

    SQXGrowableStack() = default;
    SQXGrowableStack(const SQXGrowableStack&) = delete;
    SQXGrowableStack& operator=(const SQXGrowableStack&) = delete;
    ~SQXGrowableStack() { std::free(pItems); }

    bool Push(const T& item)
    {
        if (lCount == lCapacity) {
            constexpr long kMaxCount = static_cast<long>(PTRDIFF_MAX / sizeof(T));
            if (lCapacity == kMaxCount)
                return false;
            long lGrown = lCapacity == 0 ? kInitialCapacity : lCapacity > kMaxCount / 2 ? kMaxCount : 2 * lCapacity;
            auto* pGrown = static_cast<T*>(std::realloc(pItems, static_cast<std::size_t>(lGrown) * sizeof(T)));
            if (!pGrown)
                return false;
            pItems = pGrown;
            lCapacity = lGrown;
        }
        pItems[lCount++] = item;
        return true;
    }
    // The stack must not be empty.
    T Pop() { return pItems[--lCount]; }
    T& Top() { return pItems[lCount - 1]; }
    bool IsEmpty() const { return lCount == 0; }
    void Clear() { lCount = 0; }

    static constexpr long kInitialCapacity = 32;
    T* pItems = nullptr;
    long lCount = 0;
    long lCapacity = 0;
};

class CQXPostFixer : public CQXObject {
public:
    static constexpr long kMaxTokenLength = 1023;
    static constexpr long kTokenBufferSize = kMaxTokenLength + 1;

    CQXPostFixer();
    ~CQXPostFixer() override;

    // The cosmic list, which every context shares, and the context's own list, which
    // is searched first. Neither is owned.
    void SetOperatorLists(CQXOperatorList* pCosmicOperators, CQXOperatorList* pGlobalOperators);

    // Settings, copied from the context when it is initialised.
    void SetCaseSensitive(bool bCaseSensitive) { m_bCaseSensitive = bCaseSensitive; }
    void SetHierarchical(bool bHierarchical) { m_bHierarchical = bHierarchical; }
    void SetImpliedMult(bool bImpliedMult) { m_bImpliedMult = bImpliedMult; }
    void SetRadixMark(char cRadixMark) { m_cRadixMark = cRadixMark; }
    void SetQuoteMark(char cQuoteMark) { m_cQuoteMark = cQuoteMark; }
    void SetArgumentSeparator(char cSeparator) { m_cArgumentSeparator = cSeparator; }
    void SetStatementSeparator(char cSeparator) { m_cStatementSeparator = cSeparator; }
    bool IsCaseSensitive() const { return m_bCaseSensitive; }
    bool IsHierarchical() const { return m_bHierarchical; }
    bool IsImpliedMult() const { return m_bImpliedMult; }
    char GetRadixMark() const { return m_cRadixMark; }
    char GetQuoteMark() const { return m_cQuoteMark; }
    char GetArgumentSeparator() const { return m_cArgumentSeparator; }
    char GetStatementSeparator() const { return m_cStatementSeparator; }

    // Converts 'lLength' bytes of 'pszText' into postfix text in 'pszOutput', a
    // malloc'd buffer of 'lOutputCapacity' bytes (null and 0 are fine). The buffer
    // grows to EstimateConvertedSize first and further when the text needs more; it
    // never shrinks. On success it holds the text, NUL-terminated, and
    // 'lOutputLength' its length; on failure it is empty, except after 3200 and 2050,
    // when it holds what was converted (the whole text, as if every level left open
    // had been closed at the end). Returns 0 or the error ID; GetStopOffset then
    // tells where reading stopped, counted from the first character after the
    // leading blanks.
    long ConvertExpression(const char* pszText, long lLength, char*& pszOutput, long& lOutputCapacity,
                           long& lOutputLength);
    long ConvertExpression(const char* pszText, char*& pszOutput, long& lOutputCapacity);
    long GetStopOffset() const { return m_lStopOffset; }

    // 3 x length + 64; -1 for a negative length or one whose estimate overflows.
    static long EstimateConvertedSize(long lLength);
    static long EstimateConvertedSize(const char* pszText);

    // Reads the token at 'lPosition' of the 'lLength' bytes of 'pszText' into
    // 'pszToken' ('cbTokenCapacity' bytes; at most kMaxTokenLength characters fit in
    // the converter's buffers) and returns its class. 'lPosition' moves just past
    // the token (for a comment that runs to the end, TOKEN_END, one past the end of
    // the text); 'lTokenLength' receives the characters stored, which are always
    // terminated. A token too long for the buffer is read whole and gives
    // kTokenTooLong. For a string '*pbStringClosed' tells whether its closing
    // quote mark was found.
    long GetToken(const char* pszText, long lLength, long& lPosition, char* pszToken, long cbTokenCapacity,
                  long& lTokenLength, bool* pbStringClosed = nullptr) const;

    // The token has a row in the context's list or in the cosmic list.
    bool TokenIsOperator(const char* pszToken) const;
    // Copies into 'pInfo' the first row of the token, context's list first, that fits
    // between a token of 'lPreviousClass' and one of 'lNextClass'. 0; 2020 when no
    // row fits; 3230 when the copy fails.
    long FindOperator(const char* pszToken, long lPreviousClass, long lNextClass, CQXOpInfo* pInfo) const;
    // Copies the row with that ID (or decimal ID text), or the token's first row (the
    // token NUL-terminated, or 'lLength' bytes), context's list first. 0; -3 when
    // there is none; 3230 when the copy fails.
    long FindOperatorByID(long lOperatorID, CQXOpInfo* pInfo) const;
    long FindOperatorByID(const char* pszID, long lLength, CQXOpInfo* pInfo) const;
    long FindOperatorByToken(const char* pszToken, CQXOpInfo* pInfo) const;
    long FindOperatorByToken(const char* pszToken, long lLength, CQXOpInfo* pInfo) const;

    // Walks the statements of postfix text: 3200 when one leaves two or more values,
    // 3030 when a string item's byte count is missing or runs past the text, else 0.
    // A conversion makes the same check as it writes.
    long CheckOperandCounts(const char* pszPostfix, long lLength) const;

    // Postfix text rendered for people (QXPostfixListing.cpp). Each reads 'lLength'
    // bytes of 'pszPostfix' (-1: up to its NUL) and writes its result, NUL-terminated,
    // into 'pszOutput', a malloc'd buffer of 'lOutputCapacity' bytes (null and 0 are
    // fine) that grows to fit and never shrinks; 3230 when it cannot grow.
    // The annotated listing: one item a line, with the operator's token or the
    // operand's text beside it. 0.
    long AnnotateExpression(const char* pszPostfix, long lLength, char*& pszOutput, long& lOutputCapacity) const;
    long AnnotateExpression(const char* pszPostfix, char*& pszOutput, long& lOutputCapacity) const;
    // The infix text, numbers written in the base of 'cNumberBase' ('B', 'O', 'D',
    // 'T' or 'H', either case); 'lOutputLength' receives its length. 0, or the stack
    // error when an operator asks for more values than there are (the text then
    // holds the statements finished before).
    long RevertExpression(const char* pszPostfix, long lLength, char*& pszOutput, long& lOutputCapacity,
                          long& lOutputLength, char cNumberBase) const;
    long RevertExpression(const char* pszPostfix, char*& pszOutput, long& lOutputCapacity, char cNumberBase) const;

    // Character classes of the language: 7-bit only, whatever the host's locale.
    static constexpr bool IsBlank(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
    static constexpr bool IsLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
    static constexpr bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
    // The printable characters that are neither letters, digits nor space.
    static constexpr bool IsPunctuation(unsigned char c) { return c > ' ' && c < 0x7F && !IsLetter(c) && !IsDigit(c); }

private:
    // What placing an operator needs of its row; all zero for no operator.
    struct SQXOperatorTraits {
        long lOperatorID = 0;
        long lFixType = 0;
        long lMinOperands = 0;
        long lMaxOperands = 0;
        long lPrecedence = 0;
        bool bRightAssociative = false;
    };
    // An operator item waiting for its operands: its marker ('!', or '&' for a
    // hidden operator; 0 for none, and then the traits are stale and never read) and
    // its row's traits as selected, which hold for the whole conversion, since the
    // lists stay still meanwhile (a level of a long chain keeps one for every
    // operator it waits on).
    struct SQXPendingItem {
        char cMarker = 0;
        SQXOperatorTraits tOperator;
    };
    // A nesting level: where its saved pending items start in m_aSaved, and the class
    // of its previous token.
    struct SQXLevel {
        long lFirstSaved;
        long lPreviousClass;
    };
    // Where a variable operand list starts in the output: the fewest values that have
    // stood since, which are the values before the mark still standing (the list
    // holds the values standing above them).
    struct SQXOperandMark {
        long lFloor;
    };
    // What implied multiplication asks of a token read: its rows in the context's
    // list, or else in the cosmic list, and the first of them. The rows of each list
    // as found (the cosmic list's only when the context's had none, 'bCosmicRead'),
    // so that selecting the token's operator finds them again without a lookup: the
    // lists stay still while a conversion runs.
    struct SQXTokenRows {
        long lRows = 0;
        long lFixType = 0;
        long lOperatorID = 0;
        const SQXOperatorRows* pGlobalRows = nullptr;
        const SQXOperatorRows* pCosmicRows = nullptr;
        bool bCosmicRead = false;
    };

    long ConvertTokens(const char* pszText, long lLength, long& lPosition, bool* pbCommentOnly);
    // The steps of ConvertTokens' loop, inlined into it: they run once a token.
    [[gnu::always_inline]] inline long ReadToken(const char* pszText, long lLength, long& lPosition, char* pszToken,
                                                 long& lTokenLength, bool* pbStringClosed, long* plClass,
                                                 SQXTokenRows* pRows) const;
    [[gnu::always_inline]] inline long AddToken(const char* pszToken, long lTokenLength, long lClass,
                                                bool bStringClosed, long lNextClass, const SQXTokenRows& tRows);
    // The caller holds the cosmic tables' read lock.
    [[gnu::always_inline]] inline void LookUpToken(std::string_view svToken, SQXTokenRows* pRows) const;
    [[gnu::always_inline]] static inline bool EndsOperand(long lClass, const SQXTokenRows& tRows);
    [[gnu::always_inline]] static inline bool BeginsOperand(long lClass, const SQXTokenRows& tRows);
    // The token's only row has one of the fix types and an ID outside the keyword
    // bands.
    static bool HasSingleRowOfFix(const SQXTokenRows& tRows, long lFixA, long lFixB);

    static SQXOperatorTraits TraitsOf(const CQXOpInfo& tRow);
    // The first fitting row's traits, as FindOperator would copy them.
    // 'pKnown' (may be null) holds the token's rows as ReadToken found them. The
    // caller holds the cosmic tables' read lock.
    long SelectOperator(const char* pszToken, long lPreviousClass, long lNextClass, SQXOperatorTraits* pTraits,
                        const SQXTokenRows* pKnown) const;
    // The traits of the row with that ID, as FindOperatorByID would copy them; false
    // when there is none.

    long AddOperand(const char* pszToken, long lTokenLength, char cMarker, long lClass, bool bStringClosed);
    long AddOperator(const char* pszToken, long lNextClass, const SQXTokenRows* pKnown);
    // Places the operator selected into m_tCurrent.
    long PlaceOperator();
    long OpenParen();
    long CloseParen();
    long AddComma();
    long AddSemiColon();
    long UnstackExpression();
    // The end of a conversion that read every token: open levels closed, the last
    // statement ended, the text handed to the caller and checked.
    long FinishText(char*& pszOutput, long& lOutputCapacity, long& lOutputLength);

    // Saves the pending item on the level; nothing is pending afterwards.
    long SavePending();
    // The level's last saved item becomes the pending one again.
    void RestorePending();
    // Its row becomes the pending operator's, with a precedence of 1 for every
    // operator when precedence is off.
    void RestoreLastOperator();
    bool HasSavedItems() const;
    SQXLevel& CurrentLevel() { return m_aLevels.Top(); }
    long PreviousClass() const;
    void SetPreviousClass(long lClass);
    void ClearLastOperator()
    {
        m_lLastPrecedence = 0;
        m_lLastFixType = 0;
    }

    // Output. Operand counts are worked out as the items are written, over the values
    // the written items leave standing, the way a reader of the finished text counts
    // them from its start.
    long AppendOperand(char cMarker, const char* pBytes, long lCount);
    // Writes the pending item, if any, with its operand count, and clears it.
    long AppendPending();
    long TakeOperands(const SQXOperatorTraits& tOperator);
    void LowerValueDepth(long lDepth);
    // A text of one item carries no count.
    void DropSingleItemCount();
    // The statement check of CheckOperandCounts, made as the items are written: an
    // operator item with its count, and the ";" that ends a statement.
    void CountStatementOperator(long lOperatorID, long lCount);
    long EndStatement();

    void ResetPostFixer();

    bool m_bCaseSensitive = true;
    bool m_bHierarchical = true;
    bool m_bImpliedMult = true;
    char m_cRadixMark = '.';
    char m_cQuoteMark = '"';
    char m_cArgumentSeparator = ',';
    char m_cStatementSeparator = ';';
    CQXOperatorList* m_pGlobalOperators = nullptr;
    CQXOperatorList* m_pCosmicOperators = nullptr;

    // The nesting levels, innermost on top, and the pending items saved on them, in
    // one stack: a level's own start at its lFirstSaved.
    SQXGrowableStack<SQXLevel> m_aLevels;
    SQXGrowableStack<SQXPendingItem> m_aSaved;
    SQXPendingItem m_tPending;      // the current level's pending item
    // What placing an operator compares of the pending operator's row (both 0 when
    // none): its precedence and fix type.
    long m_lLastPrecedence = 0;
    long m_lLastFixType = 0;
    SQXOperatorTraits m_tCurrent;   // the row of the operator being placed
    // Every level writes into one output: a saved level's text always comes before
    // what is written after it was saved, so pasting the pieces back together is
    // only ever writing on.
    SQXGrowableText m_tOutput;
    // The operand-count reading of the output so far: the values standing, the open
    // variable operand lists, the items written, and where the last count was
    // written ('.' and digits; -1 for none).
    long m_lValueDepth = 0;
    SQXGrowableStack<SQXOperandMark> m_aMarks;
    long m_lItemCount = 0;
    long m_lLastCountOffset = -1;
    long m_lLastCountLength = 0;
    // The values the current statement leaves as the statement check counts them,
    // and whether a finished statement left two or more.
    long m_lStatementValues = 0;
    bool m_bStatementOverfull = false;
    long m_lStopOffset = 0;
};
