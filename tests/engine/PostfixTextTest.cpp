// Postfix text: what texts convert to with implied multiplication on and off and in
// comma mode, the errors with their stop offsets, the statement check, and the
// decimals written.

#include "ConverterFixture.h"
#include "QXErrorID.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

TEST(PostfixText, ImpliedMultiplicationOn)
{
    CTestConverter converter(true);
    const std::vector<SExpectedPostfix> kCases = {
        {"a = 2*(3+4)", "@a#d2#d3#d4!1101.2!1301.2!101.2;"},
        {"max(1, 2)", "#d1#d2!2117.2;"},
        {"a[1,2] = 5", "@a#d1#d2!2701.3#d5!101.2;"},
        // Chained indexing reads as it is written: the first index's element is
        // indexed again.
        {"a[i][j]", "@a@i!2701.2@j!2701.2;"},
        {"a[1][2,3] = 5", "@a#d1!2701.2#d2#d3!2701.3#d5!101.2;"},
        {"2pi r", "#d2!2803.0!1302.2@r!1302.2;"},
        {"s = \"abc\"", "@s$3:abc!101.2;"},
        {"x", "@x;"},
        {"if (x > 0) then y = 1; else y = 2; end",
         "@x#d0!1002.2!5001.1!5003.0@y#d1!101.2;!5004.0@y#d2!101.2;!5021.0;"},
        {"2 3", "#d2#d3!1302.2;"},
        // Strings holding separators and markers are one item.
        {"s = \"a;b\"", "@s$3:a;b!101.2;"},
        {"s = \"!1@#$;&{\"", "@s$8:!1@#$;&{!101.2;"},
        {"s = \"\" $+ \"x\"", "@s$0:$1:x!1103.2!101.2;"},
        // "[" with nothing to index is a plain opening; "]" and ")" close either.
        {"[1+2]*3", "#d1#d2!1101.2#d3!1301.2;"},
        {"(1]", "#d1;"},
        {"a[1)", "@a#d1!2701.2;"},
        {"2 * - 3", "#d2#d3!2501.1!1301.2;"},
        {"-2^2", "#d2!2501.1#d2!1401.2;"},
        {"a = b = c", "@a@b@c!101.2!101.2;"},
        {"a - b - c", "@a@b!1102.2@c!1102.2;"},
        {"a^b^c", "@a@b@c!1401.2!1401.2;"},
        {"a;", "@a;"},
        {"a;;b", "@a;;@b;"},
        {"a:b", "@a;@b;"},
        {"pi", "!2803;"},
        // A function given nothing is a text of one item: no count, and no mark of
        // where its operands would start.
        {"max()", "!2117;"},
        {"x // note", "@x;"},
        {"// only a comment", ""},
        {"0x1F + 0b101", "#h1F#b101!1101.2;"},
        // Keywords of high precedence take only the next primary; a stand-alone
        // keyword before an operand is written after it.
        {"if x > 0", "@x!5001.1#d0!1002.2;"},
        {"global x = 5", "@x!5202.0#d5!101.2;"},
        {"global number x", "!5202.0@x!5211.1;"},
        {"while (i < 3) do i++; next", "!5011.0@i#d3!1001.2!5014.1@i!2602.1;!5022.0;"},
        // Variable operand counts, nested and mixed with fixed ones.
        {"max(1, min(2, 3))", "#d1#d2#d3!2116.2!2117.2;"},
        {"sum(1, 2+3, 4)", "#d1#d2#d3!1101.2#d4!2131.3;"},
        {"max 1", "#d1!2117.1;"},
        {"max(1) + max(2, 3)", "#d1!2117.1#d2#d3!2117.2!1101.2;"},
        // A function after an operator still waiting for its operand is that
        // operand, whatever the precedences.
        {"return max(a, b)", "@a@b!2117.2!5061.1;"},
        {"return -x", "@x!2501.1!5061.1;"},
        {"return true", "!2801.0!5061.1;"},
        {"select false; case pi", "!2802.0!5041.1;!2803.0!5042.1;"},
        {"if last then", "!3001.0!5001.1!5003.0;"},
        {"if sin x", "@x!2001.1!5001.1;"},
        {"a * left(s, 1)", "@a@s#d1!1201.2!1301.2;"},
        {"sin -(x)", "@x!1501.1!2001.1;"},
        {"max(1, return max(2, 3))", "#d1#d2#d3!2117.2!5061.1!2117.2;"},
        {"replace(s, \"a\", \"b\", 1)", "@s$1:a$1:b#d1!1902.4;"},
        // Operator selection by the neighbours.
        {"- -x", "@x!2501.1!1501.1;"},
        {"-sin x", "@x!2001.1!1501.1;"},
        {"-(x)", "@x!1501.1;"},
        {"!x", "@x!2503.1;"},
        {"!(x)", "@x!1503.1;"},
        {"x!", "@x!1305.1;"},
        {"x! + 1", "@x!1305.1#d1!1101.2;"},
        {"x != 1", "@x#d1!902.2;"},
        {"++x", "@x!2601.1;"},
        {"x++", "@x!2602.1;"},
        {"not x and y", "@x!2504.1@y!402.2;"},
        // Implied multiplication between operands, and with a word of one row.
        {"2 sin x", "#d2@x!2001.1!1302.2;"},
        {"2(3)", "#d2#d3!1302.2;"},
        {"(a)(b)", "@a@b!1302.2;"},
        {"pi r", "!2803.0@r!1302.2;"},
        {"Sin x", "@Sin@x!1302.2;"},
        {"x = 1; a b", "@x#d1!101.2;@a@b!1302.2;"},
        {"x = \"ab\\\"", "@x$3:ab\"!101.2;"},
        {"x = \"", "@x$0:!101.2;"},
    };
    ExpectPostfixTexts(converter, kCases);
}

TEST(PostfixText, ImpliedMultiplicationOff)
{
    CTestConverter converter(false);
    const std::vector<SExpectedPostfix> kCases = {
        {"a = 2*(3+4)", "@a#d2#d3#d4!1101.2!1301.2!101.2;"},
        {"max(1, 2)", "#d1#d2!2117.2;"},
        {"x = pi", "@x!2803.0!101.2;"},
        {"pi", "!2803;"},
        {"x = _*2", "@x@_#d2!1301.2!101.2;"},
    };
    ExpectPostfixTexts(converter, kCases);
}

TEST(PostfixText, CommaMode)
{
    CTestConverter converter(true, ',');
    const std::vector<SExpectedPostfix> kCases = {
        {"max(1,5, 2)", "#d1.5#d2!2117.2;"},
        {"x = 1,5: y = 2", "@x#d1.5!101.2;@y#d2!101.2;"},
    };
    ExpectPostfixTexts(converter, kCases);
}

TEST(PostfixText, SingleQuoteMode)
{
    CTestConverter converter(true, '.', '\'');
    ExpectPostfixTexts(converter, {{"s = 'say \"hi\"'", "@s$8:say \"hi\"!101.2;"}});
}

struct ErrorCase {
    std::string strText;
    long lError;
    long lStopOffset;
    const char* pszPostfix;  // what the output holds after the failure
};

void CheckErrors(CTestConverter& converter, const std::vector<ErrorCase>& cases)
{
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.strText);
        SConversion result = converter.Convert(c.strText);
        EXPECT_EQ(result.lError, c.lError);
        EXPECT_EQ(result.lStopOffset, c.lStopOffset);
        EXPECT_EQ(result.strPostfix, c.pszPostfix);
        // The converter is whole again for the next text.
        SConversion next = converter.Convert("a = 2*(3+4)");
        EXPECT_EQ(next.lError, 0);
        EXPECT_EQ(next.strPostfix, "@a#d2#d3#d4!1101.2!1301.2!101.2;");
    }
}

// The stop offset is just past the last token read, the look-ahead token included,
// counted from the first character after the leading blanks.
TEST(PostfixText, ErrorsAndStopOffsets)
{
    CTestConverter converter(true);
    const std::vector<ErrorCase> kCases = {
        {"", kErrorBadExpression, 0, ""},
        {"   ", kErrorBadExpression, 0, ""},
        {"\x01", kErrorUnknownToken, 1, ""},
        {"a \x01 b", kErrorUnknownToken, 5, ""},
        {"2*-3", kErrorUnknownOperator, 3, ""},
        {"x # y", kErrorUnknownOperator, 3, ""},
        {"x not y", kErrorAddOperator, 7, ""},
        {"x = ", kErrorAddOperator, 3, ""},
        // What an unclosed level leaves is the text as if it were closed, however
        // deep the end comes.
        {"(2+3", kErrorMissingRightParen, 4, "#d2#d3!1101.2;"},
        {"   (2+3", kErrorMissingRightParen, 4, "#d2#d3!1101.2;"},
        {"1+(2+3", kErrorMissingRightParen, 6, "#d1#d2#d3!1101.2!1101.2;"},
        {"((1+(2*(3", kErrorMissingRightParen, 9, "#d1#d2#d3!1301.2!1101.2;"},
        {"a[1", kErrorMissingRightParen, 3, "@a#d1!2701.2;"},
        {"x = max(1, a[2", kErrorMissingRightParen, 14, "@x#d1@a#d2!2701.2!2117.2!101.2;"},
        {"x = 1; y = (2", kErrorMissingRightParen, 13, "@x#d1!101.2;@y#d2!101.2;"},
        {"2+3)", kErrorMissingLeftParen, 4, ""},
        {"a] + 1", kErrorMissingLeftBracket, 4, ""},
        {"a]", kErrorMissingLeftBracket, 2, ""},
        {"[1,2]", kErrorTooManyOperands, 5, "#d1#d2;"},
        {"x! y", kErrorAddOperator, 4, ""},
        {"x++ y", kErrorAddOperator, 5, ""},
        // Strings never take part in implied multiplication.
        {"\"a\" x = 1", kErrorTooManyOperands, 9, "$1:a@x#d1!101.2;"},
        {"\"a\" \"b\"", kErrorTooManyOperands, 7, "$1:a$1:b;"},
    };
    CheckErrors(converter, kCases);
}

TEST(PostfixText, ErrorsWithImpliedMultiplicationOff)
{
    CTestConverter converter(false);
    const std::vector<ErrorCase> kCases = {
        {"2 3", kErrorTooManyOperands, 3, "#d2#d3;"},
        {"1 + (2 3", kErrorTooManyOperands, 8, "#d1#d2#d3!1101.2;"},
        {"x = 1; a b", kErrorTooManyOperands, 10, "@x#d1!101.2;@a@b;"},
        {"2 sin x", kErrorAddOperator, 7, ""},
        {"2pi", kErrorAddOperator, 3, ""},
        {"pi r", kErrorAddOperator, 4, ""},
        // The statement check, made as the items are written, finds what a reader
        // of the finished text finds: the first statement left with two values
        // fails the conversion, whatever follows; a text whose last byte is a
        // string's ";" ends there, its last statement unchecked.
        {"a b; x = 1", kErrorTooManyOperands, 10, "@a@b;@x#d1!101.2;"},
        {"x = 1; a b; y = 2", kErrorTooManyOperands, 17, "@x#d1!101.2;@a@b;@y#d2!101.2;"},
        {"a; b", 0, 4, "@a;@b;"},
        {"b \"a;\" + c", kErrorTooManyOperands, 10, "@b$2:a;@c!1101.2;"},
        {"b \"a;\"", 0, 6, "@b$2:a;"},
        {"\"a;\"; b c", kErrorTooManyOperands, 9, "$2:a;;@b@c;"},
        // Too many operands outweighs a level left open.
        {"(a b", kErrorTooManyOperands, 4, "@a@b;"},
        {"x = (1; a b", kErrorTooManyOperands, 11, "@x#d1;@a@b!101.2;"},
    };
    CheckErrors(converter, kCases);
}

// Operator IDs and counts are written whole at every length, a sign and the ends
// of the range included, into a text that grows as they come.
TEST(PostfixText, DecimalsOfEveryLength)
{
    struct DecimalCase { long lValue; const char* pszText; };
    const DecimalCase kCases[] = {
        {0, "0"}, {7, "7"}, {10, "10"}, {99, "99"}, {100, "100"}, {1301, "1301"}, {12345, "12345"},
        {-1, "-1"}, {-10, "-10"}, {-305, "-305"},
        {LONG_MAX, "9223372036854775807"}, {LONG_MIN, "-9223372036854775808"},
    };
    SQXGrowableText text;
    std::string strExpected;
    for (const DecimalCase& c : kCases) {
        SCOPED_TRACE(c.pszText);
        ASSERT_TRUE(text.AppendDecimal(c.lValue));
        ASSERT_TRUE(text.Append('|'));
        strExpected = strExpected + c.pszText + "|";
        EXPECT_EQ(std::string(text.pBytes, static_cast<std::size_t>(text.lLength)), strExpected);
    }
}

// A token longer than the converter's buffers fails the conversion at once, with
// the stop offset just past it.
TEST(PostfixText, TokenLongerThanTheBufferFailsWith2010)
{
    CTestConverter converter(true);
    std::string strName(CQXPostFixer::kMaxTokenLength, 'n');
    SConversion fits = converter.Convert("x = " + strName);
    EXPECT_EQ(fits.lError, 0);
    EXPECT_EQ(fits.strPostfix, "@x@" + strName + "!101.2;");

    struct LongCase { std::string strText; long lStopOffset; };
    const LongCase kCases[] = {
        {"x = " + strName + "n + 1", 4 + CQXPostFixer::kMaxTokenLength + 1},
        {strName + "n", CQXPostFixer::kMaxTokenLength + 1},
        {"s = \"" + std::string(3000, 's') + "\"; t", 4 + 3002},
        {"x = " + std::string(1500, '7'), 4 + 1500},
    };
    for (const LongCase& c : kCases) {
        SCOPED_TRACE(c.strText.size());
        SConversion result = converter.Convert(c.strText);
        EXPECT_EQ(result.lError, kErrorUnknownToken);
        EXPECT_EQ(result.lStopOffset, c.lStopOffset);
        EXPECT_EQ(result.strPostfix, "");
    }
}

// Statements are checked value by value: array index, member access, modes and
// control flow take their operands and leave no value of their own.
TEST(PostfixText, StatementCheck)
{
    CQXPostFixer converter;
    struct CheckCase { std::string strPostfix; long lResult; };
    const CheckCase kCases[] = {
        {"@a#d2#d3#d4!1101.2!1301.2!101.2;", 0},
        {"@x#d0!1002.2!5001.1!5003.0@y#d1!101.2;!5004.0@y#d2!101.2;!5021.0;", 0},
        {"@a#d1#d2!2701.3;", 0},
        {"@a#d1#d2!2701.3@b;", 0},
        {"@a#d1!2701.2@b@c;", kErrorTooManyOperands},
        {"@x!5001.1@y;", 0},
        {"!4001.0@y;", 0},
        {"@x!4001.0@y;", kErrorTooManyOperands},
        {"@x!4099.1@y;", 0},
        {"@x!4100.1@y;", kErrorTooManyOperands},
        {"@x!5999.1@y;", 0},
        {"@x!6000.1@y;", kErrorTooManyOperands},
        {"@x!6000.1;", 0},
        {"@x#d1!2702.2@y;", 0},
        {"@a@b;", kErrorTooManyOperands},
        {"@a;@b;", 0},
        {"@a;@b@c;@d;", kErrorTooManyOperands},
        {"!2803;", 0},
        {"@a&9001@b;", kErrorTooManyOperands},
        {"", 0},
        // A string's bytes are skipped by its count, markers and all.
        {"$3:@@@;", 0},
        {"$3:;;;@a;", kErrorTooManyOperands},
        // Byte counts are checked against the bytes left.
        {"$4:abc", kErrorBadExpression},
        {"@a$3:ab", kErrorBadExpression},
        {"$:a;", kErrorBadExpression},
        {"$2a;", kErrorBadExpression},
        {"$99999999999999999999999:x;", kErrorBadExpression},
        {"$3:abc", 0},
    };
    for (const CheckCase& c : kCases) {
        SCOPED_TRACE(c.strPostfix);
        EXPECT_EQ(converter.CheckOperandCounts(c.strPostfix.data(), static_cast<long>(c.strPostfix.size())),
                  c.lResult);
    }
    EXPECT_EQ(converter.CheckOperandCounts(nullptr, 5), 0);
}

// String bytes reach the postfix text unchanged, whatever they are.
TEST(PostfixText, StringBytesAreKeptWhole)
{
    CTestConverter converter(true);
    using namespace std::string_literals;
    SConversion result = converter.Convert("s = \"a\0b\xFF\" + 1"s);
    EXPECT_EQ(result.lError, 0);
    EXPECT_EQ(result.strPostfix, "@s$4:a\0b\xFF#d1!1101.2!101.2;"s);
}

}  // namespace
