// CutToken: cuts expression text into tokens and classifies them, for
// CQXPostFixer::GetToken and for the converter's loop, which both inline it. It never
// consults the operator lists: a run of punctuation is an operator token and a word
// is a name, whatever the word means. Only QXPostFixer.cpp includes it, so all of it
// is local to that unit.
#pragma once

#include "QXPostFixer.h"

#include <array>
#include <cstddef>

namespace {

// What the tokenizer asks of a character, one bit each, looked up in kCharKinds.
enum : unsigned char {
    kKindBlank = 1,
    kKindNameStart = 2,   // a letter or "_"
    kKindNamePart = 4,    // a letter, a digit or "_"
    kKindDigit = 8,
    kKindOwnToken = 16,   // "(", ")", "[", "]", ",", ";" and ":": a token each
    kKindRunPart = 32,    // punctuation that continues an operator run
};

// Characters that end an operator run: the one-character tokens and ".".
constexpr const char* kOperatorRunEnds = "()[],;:.";

constexpr std::array<unsigned char, 256> MakeCharKinds()
{
    std::array<unsigned char, 256> aKinds{};
    for (int c = 0; c < 256; ++c) {
        auto uc = static_cast<unsigned char>(c);
        unsigned char ucKind = 0;
        if (CQXPostFixer::IsBlank(uc))
            ucKind |= kKindBlank;
        if (CQXPostFixer::IsLetter(uc) || uc == '_')
            ucKind |= kKindNameStart | kKindNamePart;
        if (CQXPostFixer::IsDigit(uc))
            ucKind |= kKindNamePart | kKindDigit;
        bool bRunEnd = false;
        for (const char* pc = kOperatorRunEnds; *pc; ++pc)
            bRunEnd = bRunEnd || *pc == c;
        if (bRunEnd && uc != '.')
            ucKind |= kKindOwnToken;
        if (CQXPostFixer::IsPunctuation(uc) && !bRunEnd)
            ucKind |= kKindRunPart;
        aKinds[static_cast<std::size_t>(c)] = ucKind;
    }
    return aKinds;
}
constexpr std::array<unsigned char, 256> kCharKinds = MakeCharKinds();

bool HasKind(unsigned char c, unsigned char ucKind)
{
    return (kCharKinds[c] & ucKind) != 0;
}

// Writes a token into the caller's buffer, keeping room for the terminator; what
// does not fit is counted as overflow and dropped.
class CQXTokenWriter {
public:
    CQXTokenWriter(char* pszToken, long cbCapacity)
        : m_pszToken(pszToken)
        , m_lRoom(cbCapacity > 0 ? cbCapacity - 1 : 0)
    {
    }

    void Store(char c)
    {
        if (m_lLength < m_lRoom)
            m_pszToken[m_lLength++] = c;
        else
            m_bOverflow = true;
    }
    // Keeps the first 'lLength' characters stored.
    void Truncate(long lLength)
    {
        if (lLength < m_lLength)
            m_lLength = lLength;
    }
    // Terminates the token; the class, or kTokenTooLong when it did not fit.
    long Finish(long lClass, long cbCapacity, long& lTokenLength)
    {
        if (cbCapacity > 0)
            m_pszToken[m_lLength] = '\0';
        lTokenLength = m_lLength;
        return m_bOverflow ? kTokenTooLong : lClass;
    }

private:
    char* m_pszToken;
    long m_lRoom;
    long m_lLength = 0;
    bool m_bOverflow = false;
};

// The base letter a number prefix after "0" names ("x" is hexadecimal too); 0 when
// the character is no prefix. Only lowercase letters are prefixes.
char BaseOfPrefix(unsigned char c)
{
    switch (c) {
    case 'b': case 'o': case 'd': case 't': case 'h':
        return static_cast<char>(c);
    case 'x':
        return 'h';
    default:
        return 0;
    }
}

bool IsDigitOfBase(unsigned char c, char cBase)
{
    switch (cBase) {
    case 'b':
        return c == '0' || c == '1';
    case 'o':
        return c >= '0' && c <= '7';
    case 't':  // duodecimal: D is ten, E eleven
        return CQXPostFixer::IsDigit(c) || c == 'D' || c == 'E' || c == 'd' || c == 'e';
    case 'h':
        return CQXPostFixer::IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
    default:
        return CQXPostFixer::IsDigit(c);
    }
}

// The backslash escapes of strings; any other character stands for itself.
char UnescapedChar(unsigned char c)
{
    switch (c) {
    case 'b': case 'B': return '\b';
    case 'f': case 'F': return '\f';
    case 'n': case 'N': return '\n';
    case 'r': case 'R': return '\r';
    case 't': case 'T': return '\t';
    case 'v': case 'V': return '\v';
    default: return static_cast<char>(c);
    }
}

// GetToken's work, with the context's quote and radix marks, for a position within
// the text ('pszText' may be null only when 'lLength' is 0).
[[gnu::always_inline]] inline long CutToken(char cQuoteMark, char cRadixMark, const char* pszText, long lLength,
                                            long& lPosition, char* pszToken, long cbTokenCapacity, long& lTokenLength,
                                            bool* pbStringClosed)
{
    CQXTokenWriter tWriter(pszToken, cbTokenCapacity);
    if (pbStringClosed)
        *pbStringClosed = false;
    const auto* pText = reinterpret_cast<const unsigned char*>(pszText);
    long i = lPosition;

    // Start: skip blanks and comments; a comment that runs to the end ends the text.
    long lClass = TOKEN_NONE;
    while (i < lLength) {
        if (HasKind(pText[i], kKindBlank)) {
            ++i;
        } else if (pText[i] == '/' && i + 1 < lLength && pText[i + 1] == '/') {
            while (i < lLength && pText[i] != '\n' && pText[i] != '\r')
                ++i;
            if (i == lLength)
                lClass = TOKEN_END;
        } else {
            break;
        }
    }
    if (i == lLength) {
        // A comment that ends the text leaves the position one past its end.
        lPosition = lClass == TOKEN_END ? lLength + 1 : lLength;
        return tWriter.Finish(lClass, cbTokenCapacity, lTokenLength);
    }

    unsigned char c = pText[i];
    unsigned char cQuote = static_cast<unsigned char>(cQuoteMark);
    unsigned char cRadix = static_cast<unsigned char>(cRadixMark);
    if (HasKind(c, kKindOwnToken)) {
        // One character each; "[" is the index operator's token.
        tWriter.Store(static_cast<char>(c));
        ++i;
        lClass = c == ',' ? TOKEN_COMMA
                 : c == '(' ? TOKEN_OPEN
                 : c == ')' ? TOKEN_CLOSE
                 : c == ']' ? TOKEN_CLOSE_BRACKET
                 : c == '[' ? TOKEN_OPERATOR
                            : TOKEN_SEPARATOR;
    } else if (c == cQuote) {
        // string: quote { byte | "\" byte } [quote]; an unclosed string runs to the end
        lClass = TOKEN_STRING;
        tWriter.Store(static_cast<char>(c));
        for (++i; i < lLength; ++i) {
            unsigned char b = pText[i];
            if (b == '\\') {
                if (++i == lLength)
                    break;  // a backslash as the last character is dropped
                tWriter.Store(UnescapedChar(pText[i]));
            } else {
                tWriter.Store(static_cast<char>(b));
                if (b == cQuote) {
                    ++i;
                    if (pbStringClosed)
                        *pbStringClosed = true;
                    break;
                }
            }
        }
    } else if (CQXPostFixer::IsDigit(c) ||
               (c == '.' && cRadix == '.' && i + 1 < lLength && CQXPostFixer::IsDigit(pText[i + 1]))) {
        // number: [prefix] digits [radix digits] [marker [sign] digits], written
        // with a base letter first and "." as the radix mark
        lClass = TOKEN_NUMBER;
        char cBase = 'd';
        bool bRadix = c == '.';  // a number may start with the radix mark in period mode
        bool bExponent = false;
        bool bExponentSign = false;
        bool bCheckPrefix = c == '0';
        tWriter.Store('d');
        tWriter.Store(static_cast<char>(c));
        for (++i; i < lLength; ++i) {
            unsigned char d = pText[i];
            if (bCheckPrefix) {
                bCheckPrefix = false;
                if (char cPrefixBase = BaseOfPrefix(d)) {
                    cBase = cPrefixBase;
                    tWriter.Truncate(0);
                    tWriter.Store(cBase);
                    continue;
                }
                // A lone zero stays "d0"; before more of a number (a digit, the radix
                // mark) or an unknown prefix letter the leading zero is dropped.
                if (!CQXPostFixer::IsLetter(d) && !CQXPostFixer::IsDigit(d) && d != cRadix)
                    break;
                tWriter.Truncate(1);
            }
            if (IsDigitOfBase(d, cBase)) {
                tWriter.Store(static_cast<char>(d));
                bExponentSign = bExponentSign || bExponent;  // no sign after exponent digits
            } else if (!bExponent && (d == 'E' || d == 'X')) {  // the exponent markers
                tWriter.Store(static_cast<char>(d));
                bExponent = true;
            } else if (d == cRadix) {
                if (bRadix || bExponent)
                    break;
                // A comma before a blank separates arguments in comma mode.
                if (cRadix == ',' && i + 1 < lLength && CQXPostFixer::IsBlank(pText[i + 1]))
                    break;
                tWriter.Store('.');
                bRadix = true;
            } else if ((d == '+' || d == '-') && bExponent && !bExponentSign) {
                tWriter.Store(static_cast<char>(d));
                bExponentSign = true;
            } else {
                break;
            }
        }
    } else if (HasKind(c, kKindNameStart)) {
        // name: ( letter | "_" ) { letter | digit | "_" }
        lClass = TOKEN_NAME;
        for (; i < lLength && HasKind(pText[i], kKindNamePart); ++i)
            tWriter.Store(static_cast<char>(pText[i]));
    } else if (c == '.') {
        lClass = TOKEN_OPERATOR;
        tWriter.Store('.');
        ++i;
    } else if (CQXPostFixer::IsPunctuation(c)) {
        // operator run: punctuation up to a bracket, a separator, "." or the quote mark
        lClass = TOKEN_OPERATOR;
        for (; i < lLength; ++i) {
            unsigned char d = pText[i];
            if (!HasKind(d, kKindRunPart) || d == cQuote)
                break;
            tWriter.Store(static_cast<char>(d));
        }
    } else {
        // A control character or a byte of 128 and above starts no token.
        tWriter.Store(static_cast<char>(c));
        ++i;
    }
    lPosition = i;
    return tWriter.Finish(lClass, cbTokenCapacity, lTokenLength);
}

}  // namespace
