// The tokenizer: tokens and their classes in period and comma mode and with either
// quote mark, numbers in every base, strings and escapes, comments, positions, and
// tokens too long for their buffer.

#include "QXPostFixer.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct SToken {
    long lClass;
    std::string strText;
    bool operator==(const SToken&) const = default;
};

std::ostream& operator<<(std::ostream& os, const SToken& token)
{
    return os << token.lClass << ":\"" << token.strText << "\"";
}

// Reads every token of the text; the first call also for a text of blanks.
std::vector<SToken> Tokenize(const CQXPostFixer& converter, const std::string& strText)
{
    std::vector<SToken> tokens;
    long lPosition = 0;
    long lLength = static_cast<long>(strText.size());
    do {
        char szToken[CQXPostFixer::kTokenBufferSize];
        long lTokenLength = -1;
        long lClass = converter.GetToken(strText.data(), lLength, lPosition, szToken, sizeof szToken, lTokenLength);
        tokens.push_back({lClass, std::string(szToken, static_cast<std::size_t>(lTokenLength))});
    } while (lPosition < lLength);
    return tokens;
}

struct Case {
    const char* pszText;
    std::vector<SToken> vTokens;
};

void CheckCases(const CQXPostFixer& converter, const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszText);
        EXPECT_EQ(Tokenize(converter, c.pszText), c.vTokens);
    }
}

TEST(Tokenizer, PeriodModeTokensAndClasses)
{
    CQXPostFixer converter;
    const std::vector<Case> kCases = {
        {"a = 2*(3+4)", {{10, "a"}, {12, "="}, {9, "d2"}, {12, "*"}, {3, "("}, {9, "d3"}, {12, "+"}, {9, "d4"},
                         {4, ")"}}},
        {"0x1F + 0b101", {{9, "h1F"}, {12, "+"}, {9, "b101"}}},
        {"1.5E-3", {{9, "d1.5E-3"}}},
        {".25", {{9, "d.25"}}},
        {"2x", {{9, "d2"}, {10, "x"}}},
        {"1e5", {{9, "d1"}, {10, "e5"}}},
        {"x<=y // compare", {{10, "x"}, {12, "<="}, {10, "y"}, {1, ""}}},
        {"s = \"a\\tb\"", {{10, "s"}, {12, "="}, {11, "\"a\tb\""}}},
        {"max(1, 2)", {{10, "max"}, {3, "("}, {9, "d1"}, {7, ","}, {9, "d2"}, {4, ")"}}},
        // Separators, brackets and the lone ".".
        {"a;b:c", {{10, "a"}, {2, ";"}, {10, "b"}, {2, ":"}, {10, "c"}}},
        {"v[1]", {{10, "v"}, {12, "["}, {9, "d1"}, {6, "]"}}},
        {"x.y..", {{10, "x"}, {12, "."}, {10, "y"}, {12, "."}, {12, "."}}},
        // Operator runs are greedy up to a bracket, separator, "." or quote mark.
        {"a<=>b $+= c->d", {{10, "a"}, {12, "<=>"}, {10, "b"}, {12, "$+="}, {10, "c"}, {12, "->"}, {10, "d"}}},
        {"*- =! **", {{12, "*-"}, {12, "=!"}, {12, "**"}}},
        {"a+(b", {{10, "a"}, {12, "+"}, {3, "("}, {10, "b"}}},
        {"+\"s\"", {{12, "+"}, {11, "\"s\""}}},
        {"x'", {{10, "x"}, {12, "'"}}},
        {"|_|/", {{12, "|_|/"}}},
        // Comments.
        {"//", {{1, ""}}},
        {"/", {{12, "/"}}},
        {"a +// c", {{10, "a"}, {12, "+//"}, {10, "c"}}},
        {"a + // c", {{10, "a"}, {12, "+"}, {1, ""}}},
        {"a // c\nb", {{10, "a"}, {10, "b"}}},
        {"a // c\r// d", {{10, "a"}, {1, ""}}},
        // Names.
        {"_* _a1 a_b2", {{10, "_"}, {12, "*"}, {10, "_a1"}, {10, "a_b2"}}},
        // Strings: escapes, an unclosed string, a dropped last backslash.
        {"\"\\b\\f\\n\\r\\t\\v\\B\\F\\N\\R\\T\\V\"", {{11, "\"\b\f\n\r\t\v\b\f\n\r\t\v\""}}},
        {"\"\\q\\\\\\\"\"", {{11, "\"q\\\"\""}}},
        {"\"abc", {{11, "\"abc"}}},
        {"\"ab\\", {{11, "\"ab"}}},
        {"\"a;b!c@d //e\" x", {{11, "\"a;b!c@d //e\""}, {10, "x"}}},
        {"\"it's\"", {{11, "\"it's\""}}},
        // Numbers: prefixes, leading zeros, exponents, radix marks.
        {"0B1", {{9, "d"}, {10, "B1"}}},
        {"0t1E", {{9, "t1E"}}},
        {"1E", {{9, "d1E"}}},
        {".5.5", {{9, "d.5"}, {9, "d.5"}}},
        {"05 0.5 0", {{9, "d5"}, {9, "d.5"}, {9, "d0"}}},
        {"(0) 0+1", {{3, "("}, {9, "d0"}, {4, ")"}, {9, "d0"}, {12, "+"}, {9, "d1"}}},
        {"0o17 0o19", {{9, "o17"}, {9, "o1"}, {9, "d9"}}},
        {"0d12 0x 0h1E5 0h1X5", {{9, "d12"}, {9, "h"}, {9, "h1E5"}, {9, "h1X5"}}},
        {"0tDEde 0t1F", {{9, "tDEde"}, {9, "t1"}, {10, "F"}}},
        {"1E+5 1E5+2 1E-+2", {{9, "d1E+5"}, {9, "d1E5"}, {12, "+"}, {9, "d2"}, {9, "d1E-"}, {12, "+"}, {9, "d2"}}},
        {"1.5.2 1E2.5 1X3", {{9, "d1.5"}, {9, "d.2"}, {9, "d1E2"}, {9, "d.5"}, {9, "d1X3"}}},
        {"1,5", {{9, "d1"}, {7, ","}, {9, "d5"}}},
        // Bytes that start no token, and blanks only.
        {"\x01", {{0, "\x01"}}},
        {"\xC3\xA9", {{0, "\xC3"}, {0, "\xA9"}}},
        {"\"\xC3\xA9\"", {{11, "\"\xC3\xA9\""}}},
        {" \t\r\n\v\f", {{0, ""}}},
    };
    CheckCases(converter, kCases);
}

TEST(Tokenizer, CommaModeTokens)
{
    CQXPostFixer converter;
    converter.SetRadixMark(',');
    const std::vector<Case> kCases = {
        {"max(1, 2)", {{10, "max"}, {3, "("}, {9, "d1"}, {7, ","}, {9, "d2"}, {4, ")"}}},
        {"1,5", {{9, "d1.5"}}},
        {"f(1,5, 2)", {{10, "f"}, {3, "("}, {9, "d1.5"}, {7, ","}, {9, "d2"}, {4, ")"}}},
        {"f(1 ,5)", {{10, "f"}, {3, "("}, {9, "d1"}, {7, ","}, {9, "d5"}, {4, ")"}}},
        {".5", {{12, "."}, {9, "d5"}}},
        {"1.5", {{9, "d1"}, {12, "."}, {9, "d5"}}},
        {"0,5 1,5,5 1E2,5", {{9, "d.5"}, {9, "d1.5"}, {7, ","}, {9, "d5"}, {9, "d1E2"}, {7, ","}, {9, "d5"}}},
        {"a;b:c", {{10, "a"}, {2, ";"}, {10, "b"}, {2, ":"}, {10, "c"}}},
    };
    CheckCases(converter, kCases);
}

TEST(Tokenizer, SingleQuoteMode)
{
    CQXPostFixer converter;
    converter.SetQuoteMark('\'');
    const std::vector<Case> kCases = {
        {"'a\"b' x", {{11, "'a\"b'"}, {10, "x"}}},
        {"'it\\'s'", {{11, "'it's'"}}},
        {"\"x\"", {{12, "\""}, {10, "x"}, {12, "\""}}},
    };
    CheckCases(converter, kCases);
}

TEST(Tokenizer, PositionsAfterTokens)
{
    CQXPostFixer converter;
    struct PositionCase { const char* pszText; long lStart, lClass, lEnd; };
    const PositionCase kCases[] = {
        {"   ", 0, TOKEN_NONE, 3},      // blanks only: the end of the text
        {"a // c", 1, TOKEN_END, 7},    // a comment to the end: one past the end of the text
        {"//", 0, TOKEN_END, 3},
        {"a // c\n", 1, TOKEN_NONE, 7}, // a comment before a line break: the end of the text
        {"  abc+", 0, TOKEN_NAME, 5},   // blanks skipped, the name ends before "+"
        {"\"ab\"c", 0, TOKEN_STRING, 4}, // just past the closing quote mark
        {"x", 1, TOKEN_NONE, 1},        // nothing left
        {"x", 5, TOKEN_NONE, 1},        // from past the end: nothing, at the end
    };
    for (const PositionCase& c : kCases) {
        SCOPED_TRACE(c.pszText);
        long lPosition = c.lStart;
        char szToken[CQXPostFixer::kTokenBufferSize];
        long lTokenLength = -1;
        EXPECT_EQ(converter.GetToken(c.pszText, static_cast<long>(std::strlen(c.pszText)), lPosition, szToken,
                                     sizeof szToken, lTokenLength),
                  c.lClass);
        EXPECT_EQ(lPosition, c.lEnd);
    }
}

TEST(Tokenizer, StringClosedFlagTellsAnEscapedQuoteFromTheClosingOne)
{
    CQXPostFixer converter;
    struct ClosedCase { const char* pszText; const char* pszToken; bool bClosed; };
    const ClosedCase kCases[] = {
        {"\"ab\"", "\"ab\"", true},
        {"\"ab\\\"", "\"ab\"", false},  // unclosed, ends with an escaped quote mark
        {"\"", "\"", false},
        {"\"\"", "\"\"", true},
    };
    for (const ClosedCase& c : kCases) {
        SCOPED_TRACE(c.pszText);
        long lPosition = 0;
        char szToken[CQXPostFixer::kTokenBufferSize];
        long lTokenLength = 0;
        bool bClosed = !c.bClosed;
        EXPECT_EQ(converter.GetToken(c.pszText, static_cast<long>(std::strlen(c.pszText)), lPosition, szToken,
                                     sizeof szToken, lTokenLength, &bClosed),
                  TOKEN_STRING);
        EXPECT_STREQ(szToken, c.pszToken);
        EXPECT_EQ(bClosed, c.bClosed);
    }
}

// A token longer than its buffer is read whole, stored as far as it fits and
// reported apart, so nothing is written past the buffer.
TEST(Tokenizer, TokenLongerThanItsBufferIsReportedTooLong)
{
    CQXPostFixer converter;
    struct LongCase { std::string strText; long lClass; long lStored; };
    const std::string strName(CQXPostFixer::kMaxTokenLength, 'n');
    const LongCase kCases[] = {
        {strName, TOKEN_NAME, CQXPostFixer::kMaxTokenLength},
        {strName + "n", kTokenTooLong, CQXPostFixer::kMaxTokenLength},
        {std::string(CQXPostFixer::kMaxTokenLength - 1, '7'), TOKEN_NUMBER, CQXPostFixer::kMaxTokenLength},
        {std::string(CQXPostFixer::kMaxTokenLength, '7'), kTokenTooLong, CQXPostFixer::kMaxTokenLength},
        {"\"" + std::string(CQXPostFixer::kMaxTokenLength - 2, 's') + "\"", TOKEN_STRING,
         CQXPostFixer::kMaxTokenLength},
        // Escapes count as the characters they store.
        {"\"" + std::string(2000, '\\') + "\"", TOKEN_STRING, 1002},
        {std::string(2000, '+'), kTokenTooLong, CQXPostFixer::kMaxTokenLength},
    };
    for (const LongCase& c : kCases) {
        SCOPED_TRACE(c.strText.substr(0, 8) + "... of " + std::to_string(c.strText.size()));
        std::string strText = c.strText + " y";
        long lPosition = 0;
        std::vector<char> buffer(CQXPostFixer::kTokenBufferSize + 16, '#');
        long lTokenLength = 0;
        EXPECT_EQ(converter.GetToken(strText.data(), static_cast<long>(strText.size()), lPosition, buffer.data(),
                                     CQXPostFixer::kTokenBufferSize, lTokenLength),
                  c.lClass);
        EXPECT_EQ(lPosition, static_cast<long>(c.strText.size()));
        EXPECT_EQ(lTokenLength, c.lStored);
        EXPECT_EQ(buffer[lTokenLength], '\0');
        for (std::size_t i = CQXPostFixer::kTokenBufferSize; i < buffer.size(); ++i)
            EXPECT_EQ(buffer[i], '#') << "written past the buffer at " << i;
    }
    // A buffer of one byte holds only the terminator.
    char cOnly = '#';
    long lPosition = 0;
    long lTokenLength = -1;
    EXPECT_EQ(converter.GetToken("a", 1, lPosition, &cOnly, 1, lTokenLength), kTokenTooLong);
    EXPECT_EQ(cOnly, '\0');
    EXPECT_EQ(lTokenLength, 0);
}

// The classes are the language's own 7-bit ones, not those of the host's locale.
TEST(Tokenizer, CharacterClassesIgnoreTheLocale)
{
    const char* pszOldLocale = std::setlocale(LC_ALL, nullptr);
    std::string strOldLocale = pszOldLocale ? pszOldLocale : "C";
    for (const char* pszLocale : {"C", "C.UTF-8", "en_US.ISO-8859-1", "de_DE.ISO-8859-1"}) {
        if (!std::setlocale(LC_ALL, pszLocale))
            continue;
        SCOPED_TRACE(pszLocale);
        for (int c = 128; c < 256; ++c) {
            auto uc = static_cast<unsigned char>(c);
            EXPECT_FALSE(CQXPostFixer::IsLetter(uc) || CQXPostFixer::IsDigit(uc) || CQXPostFixer::IsBlank(uc) ||
                         CQXPostFixer::IsPunctuation(uc))
                << c;
        }
        CQXPostFixer converter;
        EXPECT_EQ(Tokenize(converter, "\xE9t\xE9"), (std::vector<SToken>{{0, "\xE9"}, {10, "t"}, {0, "\xE9"}}));
    }
    std::setlocale(LC_ALL, strOldLocale.c_str());
    EXPECT_TRUE(CQXPostFixer::IsPunctuation('_'));
    EXPECT_TRUE(CQXPostFixer::IsPunctuation('~'));
    EXPECT_FALSE(CQXPostFixer::IsPunctuation(' '));
    EXPECT_FALSE(CQXPostFixer::IsPunctuation(0x7F));
    EXPECT_TRUE(CQXPostFixer::IsBlank('\v'));
    EXPECT_FALSE(CQXPostFixer::IsBlank('\0'));
}

}  // namespace
