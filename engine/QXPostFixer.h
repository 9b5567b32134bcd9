// CQXPostFixer: turns infix text into postfix text, statement by statement. GetToken
// cuts the tokens; which operator a token stands for is chosen from the operator
// lists by the kinds of the tokens around it.
//
// Postfix text: "@" name, "#" number, "$" byte count ":" bytes, "!" operator ID "."
// operand count, "&" hidden operator ID, ";" after each statement.
#pragma once

#include "QXObject.h"

class CQXOpInfo;
class CQXStack;
class CQXTable;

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

// A heap byte buffer that grows on demand and never shrinks. Growth fails softly:
// false, with the bytes kept.
struct SQXGrowableText {
    SQXGrowableText() = default;
    SQXGrowableText(const SQXGrowableText&) = delete;
    SQXGrowableText& operator=(const SQXGrowableText&) = delete;
    ~SQXGrowableText();

    bool Reserve(long lCapacity);
    bool Append(const char* pBytes, long lCount);
    bool Prepend(const char* pBytes, long lCount);
    void Clear() { lLength = 0; }
    bool EndsWith(char c) const { return lLength > 0 && pBytes[lLength - 1] == c; }

    char* pBytes = nullptr;  // not terminated
    long lLength = 0;
    long lCapacity = 0;

private:
    // Inserts the bytes at 'lAt' (0 to the length).
    bool Insert(long lAt, const char* pAdded, long lCount);
};

class CQXPostFixer : public CQXObject {
public:
    static constexpr long kMaxTokenLength = 1023;
    static constexpr long kTokenBufferSize = kMaxTokenLength + 1;
    static constexpr long kInitialStackDepth = 32;

    CQXPostFixer();
    ~CQXPostFixer() override;

    // The cosmic list, which every context shares, and the context's own list, which
    // is searched first. Neither is owned.
    void SetOperatorLists(CQXTable* pCosmicOperators, CQXTable* pGlobalOperators);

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
    // when it holds what was converted. Returns 0 or the error ID; GetStopOffset then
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
    // the token; 'lTokenLength' receives the characters stored, which are always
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
    // Copies the row with that ID (or decimal ID text), or the token's first row,
    // context's list first. 0; -3 when there is none; 3230 when the copy fails.
    long FindOperatorByID(long lOperatorID, CQXOpInfo* pInfo) const;
    long FindOperatorByID(const char* pszID, long lLength, CQXOpInfo* pInfo) const;
    long FindOperatorByToken(const char* pszToken, CQXOpInfo* pInfo) const;

    // Walks the statements of postfix text: 3200 when one leaves two or more values,
    // 3030 when a string item's byte count is missing or runs past the text, else 0.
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
    static bool IsBlank(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
    static bool IsLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
    static bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
    // The printable characters that are neither letters, digits nor space.
    static bool IsPunctuation(unsigned char c) { return c > ' ' && c < 0x7F && !IsLetter(c) && !IsDigit(c); }

private:
    long ConvertTokens(const char* pszText, long lLength, long& lPosition, bool* pbCommentOnly);
    long ReadToken(const char* pszText, long lLength, long& lPosition, char* pszToken, long& lTokenLength,
                   bool* pbStringClosed, long* plClass) const;
    long AddToken(const char* pszToken, long lTokenLength, long lClass, bool bStringClosed, long lNextClass);
    bool EndsOperand(const char* pszToken, long lClass) const;
    bool BeginsOperand(const char* pszToken, long lClass) const;
    // The token's only row (context's list, else the cosmic list) has one of the fix
    // types and an ID outside the keyword bands.
    bool HasSingleRowOfFix(const char* pszToken, long lFixA, long lFixB) const;

    long AddOperand(const char* pszToken, long lTokenLength, char cMarker, long lClass, bool bStringClosed);
    long AddOperator(const char* pszToken, long lNextClass);
    // Places the operator selected into m_pCurrentOpInfo.
    long PlaceOperator();
    long OpenParen();
    long CloseParen();
    long AddComma();
    long AddSemiColon();
    long UnstackExpression();

    long SaveLevelTexts();
    long RestoreLevelTexts();
    bool HasSavedTexts() const;
    long PreviousClass() const;
    void SetPreviousClass(long lClass);
    void ClearLastOperator();

    // Writes the operand counts of 'lLength' bytes of postfix text into 'tResult'.
    long WriteOperandCounts(const char* pText, long lLength, SQXGrowableText& tResult);
    long CountOperands(char* pWork, long lOperator, const CQXOpInfo& tInfo) const;

    void ResetPostFixer();
    long CreateStacks();
    void KillStacks();

    bool m_bCaseSensitive = true;
    bool m_bHierarchical = true;
    bool m_bImpliedMult = true;
    char m_cRadixMark = '.';
    char m_cQuoteMark = '"';
    char m_cArgumentSeparator = ',';
    char m_cStatementSeparator = ';';
    // The current level's saved outputs and pending operators. The output stack's
    // tag holds the class of the previous token, the pending stack's the ID of the
    // operator last placed on the level (0 for none).
    CQXStack* m_pOutputStack = nullptr;
    CQXStack* m_pPendingStack = nullptr;
    // The stacks of the enclosing levels, innermost on top.
    CQXStack* m_pOuterOutputStack = nullptr;
    CQXStack* m_pOuterPendingStack = nullptr;
    CQXTable* m_pGlobalOperators = nullptr;
    CQXTable* m_pCosmicOperators = nullptr;
    // The pending operator's record (all zero when none), and the one being placed.
    CQXOpInfo* m_pLastOpInfo = nullptr;
    CQXOpInfo* m_pCurrentOpInfo = nullptr;
    SQXGrowableText m_tOutput;   // the current level's output
    SQXGrowableText m_tPending;  // empty, or one operator item
    SQXGrowableText m_tCounted;  // the text with its operand counts
    long m_lStopOffset = 0;
};
