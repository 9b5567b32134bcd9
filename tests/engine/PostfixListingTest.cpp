// The annotated listing and the reverted text of postfix text: the listing's lines
// and notes, infix text with its parentheses, blanks, separators and number bases,
// statements, the stack error, malformed texts, and outputs that grow to fit.

#include "ConverterFixture.h"
#include "QXErrorID.h"
#include "QXPostFixer.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

namespace {

constexpr long kContextBufferSize = 1024;

// A converter as a context sets one up (period mode, implied multiplication on), and
// an output buffer kept the way a context keeps its annotation and revert buffers.
class PostfixListing : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pszOutput = static_cast<char*>(std::calloc(kContextBufferSize, 1));
        m_lOutputCapacity = kContextBufferSize;
        ASSERT_NE(m_pszOutput, nullptr);
    }
    void TearDown() override { std::free(m_pszOutput); }

    std::string Annotate(std::string_view svPostfix)
    {
        EXPECT_EQ(m_pPostFixer->AnnotateExpression(svPostfix.data(), static_cast<long>(svPostfix.size()),
                                                   m_pszOutput, m_lOutputCapacity),
                  kErrorNone);
        return m_pszOutput;
    }

    // The reverted text; its result goes to 'plError' when given, else it must be 0.
    std::string Revert(std::string_view svPostfix, char cBase = 'D', long* plError = nullptr)
    {
        long lLength = -1;
        const long lError = m_pPostFixer->RevertExpression(svPostfix.data(), static_cast<long>(svPostfix.size()),
                                                           m_pszOutput, m_lOutputCapacity, lLength, cBase);
        if (plError)
            *plError = lError;
        else
            EXPECT_EQ(lError, kErrorNone);
        EXPECT_EQ(lLength, static_cast<long>(std::strlen(m_pszOutput)));
        return m_pszOutput;
    }

    // A postfix text and its reverted text.
    struct SRevertCase { const char* pszPostfix; const char* pszText; };

    void ExpectRevertedTexts(std::initializer_list<SRevertCase> cases)
    {
        for (const SRevertCase& c : cases) {
            SCOPED_TRACE(c.pszPostfix);
            EXPECT_EQ(Revert(c.pszPostfix), c.pszText);
        }
    }

    // An infix text and the reverted text of what it converts to.
    struct SRoundTripCase { const char* pszText; const char* pszReverted; };

    void ExpectRoundTrips(CTestConverter& converter, std::initializer_list<SRoundTripCase> cases)
    {
        for (const SRoundTripCase& c : cases) {
            SCOPED_TRACE(c.pszText);
            EXPECT_EQ(ConvertAndRevert(converter, c.pszText), c.pszReverted);
        }
    }

    // The reverted text of what 'svText' converts to.
    std::string ConvertAndRevert(CTestConverter& converter, std::string_view svText, char cBase = 'D')
    {
        const SConversion conversion = converter.Convert(svText);
        EXPECT_EQ(conversion.lError, kErrorNone);
        m_pPostFixer = &converter.Converter();
        return Revert(conversion.strPostfix, cBase);
    }

    CTestConverter m_converter;
    CQXPostFixer* m_pPostFixer = &m_converter.Converter();
    CQXPostFixer& m_postFixer = m_converter.Converter();
    char* m_pszOutput = nullptr;
    long m_lOutputCapacity = 0;
};

TEST_F(PostfixListing, ListsOneItemPerLineWithTokensAndOperandTexts)
{
    EXPECT_EQ(Annotate("@a#d2#d3#d4!1101.2!1301.2!101.2;"),
              "\n@a\t\ta\n#d2\t\td2\n#d3\t\td3\n#d4\t\td4\n!1101.2\t\t+\n!1301.2\t\t*\n!101.2\t\t=\n;");
}

TEST_F(PostfixListing, LinesOfEightCharactersOrMoreGetOneTab)
{
    struct Case { const char* pszPostfix; const char* pszListing; };
    const Case kCases[] = {
        {"@abcdef;", "\n@abcdef\t\tabcdef\n;"},       // 7 characters
        {"@abcdefg;", "\n@abcdefg\tabcdefg\n;"},      // 8
        {"#d1#d2!2117.2;", "\n#d1\t\td1\n#d2\t\td2\n!2117.2\t\tmax"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszPostfix);
        EXPECT_EQ(Annotate(c.pszPostfix).substr(0, std::strlen(c.pszListing)), c.pszListing);
    }
    EXPECT_EQ(Annotate("#d1#d2#d3!2117.12;"), "\n#d1\t\td1\n#d2\t\td2\n#d3\t\td3\n!2117.12\tmax\n;");
}

TEST_F(PostfixListing, StringItemsHoldingMarkersStayOneLineAndOneString)
{
    EXPECT_EQ(Annotate("@s$5:a;!@b!101.2;"), "\n@s\t\ts\n$5:a;!@b\t5:a;!@b\n!101.2\t\t=\n;");
    EXPECT_EQ(Revert("@s$5:a;!@b!101.2;"), "s= \"a;!@b\"");  // "=" and a quote mark: two punctuation
}

TEST_F(PostfixListing, UnknownOperatorsAreListedWithoutTokenAndSkippedInText)
{
    EXPECT_EQ(Annotate("#d1!9876.1;"), "\n#d1\t\td1\n!9876.1\t\t\n;");
    EXPECT_EQ(Revert("#d1!9876.1;"), "1");
    EXPECT_EQ(Revert("@a#d1!9876.1!1101.2;"), "a+1");
}

TEST_F(PostfixListing, HiddenOperatorsStandAloneAndRevertToTheirID)
{
    EXPECT_EQ(Annotate("@x&8010;"), "\n@x\t\tx\n&8010\n;");
    EXPECT_EQ(Revert("@x&8010;"), "x 8010");
}

TEST_F(PostfixListing, RevertsToInfixTextWithTheParenthesesPrecedenceNeeds)
{
    ExpectRevertedTexts({
        {"@a#d2#d3#d4!1101.2!1301.2!101.2;", "a=2*(3+4)"},
        {"#d1#d2!2117.2;", "max(1,2)"},
        {"@x!2001.1;", "sin(x)"},
        {"@a@b!1101.2!2001.1;", "sin((a+b))"},
        {"#d2!2803.0!1302.2@r!1302.2;", "2pi r"},
        {"@a#d1#d2!2701.3#d5!101.2;", "a[1,2]=5"},
        {"@x#d0!1002.2!5001.1!5003.0@y#d1!101.2;!5004.0@y#d2!101.2;!5021.0;", "if (x>0) then y=1; else y=2; end"},
        {"#d2!2501.1#d2!1401.2;", "- 2^2"},
        {"@x!1305.1;", "x!"},                          // postfix
        {"@a@b!1102.2@c!1102.2;", "a-b-c"},            // left-associative chain keeps no parentheses
        {"@s#d3!1201.2;", "left(s,3)"},                // two arguments at least: a call
        {"@a@b!1101.2#d2!1201.2;", "left(a+b,2)"},     // its arguments need no parentheses
        {"!2117.0;", "max()"},
        {"@x@y!1101.2!2501.1;", "- (x+y)"},
        {"#d2@a@b!1101.2!1302.2;", "2(a+b)"},          // implied product of a group
        {"@x@y!2501.1!1302.2;", "x(- y)"},             // implied product of punctuation
        {"pi", ""},                                    // not an item: no marker
        {"!2803;", "pi"},
        {"@x#d5!1001.2!5014.1;", "(x<5)do"},           // a keyword follows its condition
        {"@x!5014.1;", "x do"},
        {";", ""},
        {"@a;;@b;", "a; ; b"},
        {";@b;", "b"},
    });
}

TEST_F(PostfixListing, RevertsNumbersIntoTheContextBase)
{
    struct Case { const char* pszPostfix; char cBase; const char* pszText; };
    const Case kCases[] = {
        {"#d12;", 'D', "12"},   {"#d12;", 'H', "0d12"}, {"#d12;", 'h', "0d12"},
        {"#h1F;", 'D', "0x1F"}, {"#h1F;", 'H', "1F"},   {"#d0;", 'D', "0"},
        {"#d007;", 'D', "7"},   {"#d;", 'D', "0"},      {"#d8;", 'O', "0d8"},
        {"#o17;", 'O', "17"},   {"#o17;", 'D', "0o17"}, {"#b101;", 'B', "101"},
        {"#t1E;", 'T', "1E"},   {"#t1E;", 'D', "0t1E"}, {"#d00;", 'H', "0d0"},
        {"#d1.5E-3;", 'D', "1.5E-3"},                  // the fraction point stays "."
        {"#d.25;", 'D', ".25"}, {"#;", 'D', "0"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.pszPostfix) + " in base " + c.cBase);
        EXPECT_EQ(Revert(c.pszPostfix, c.cBase), c.pszText);
    }
}

TEST_F(PostfixListing, StringsAreQuotedWithTheContentUnchanged)
{
    EXPECT_EQ(Revert("@s$0:!101.2;"), "s= \"\"");
    EXPECT_EQ(Revert(std::string_view("$7:a\"b\\c\nd;", 11)), "\"a\"b\\c\nd\"");
}

TEST_F(PostfixListing, EmptyTextRevertsToEmptyTextAndListsAnEmptyLine)
{
    EXPECT_EQ(Revert(""), "");
    EXPECT_EQ(Annotate(""), "\n");
    long lLength = -1;
    EXPECT_EQ(m_postFixer.RevertExpression(nullptr, 5, m_pszOutput, m_lOutputCapacity, lLength, 'D'), kErrorNone);
    EXPECT_STREQ(m_pszOutput, "");
    EXPECT_EQ(lLength, 0);
    EXPECT_EQ(m_postFixer.AnnotateExpression(nullptr, m_pszOutput, m_lOutputCapacity), kErrorNone);
    EXPECT_STREQ(m_pszOutput, "\n");
}

TEST_F(PostfixListing, NulTerminatedFormsReadUpToTheNul)
{
    EXPECT_EQ(m_postFixer.RevertExpression("@a#d1!1101.2;", m_pszOutput, m_lOutputCapacity, 'D'), kErrorNone);
    EXPECT_STREQ(m_pszOutput, "a+1");
    long lLength = 0;
    EXPECT_EQ(m_postFixer.RevertExpression("@a#d1!1101.2;", -1, m_pszOutput, m_lOutputCapacity, lLength, 'D'), kErrorNone);
    EXPECT_EQ(lLength, 3);
    EXPECT_EQ(m_postFixer.AnnotateExpression("@a;", m_pszOutput, m_lOutputCapacity), kErrorNone);
    EXPECT_STREQ(m_pszOutput, "\n@a\t\ta\n;");
}

TEST_F(PostfixListing, StatementsLeavingSeveralValuesAreJoinedWithBlanks)
{
    ExpectRevertedTexts({
        {"!5003.0@y#d1!101.2;", "then y=1"},   // letter before the next piece
        {"#d1#d2;", "1 2"},                     // digit meets digit
        {"#d1@y;", "1 y"},                      // the next piece begins with a letter
        {"@x#d1!1101.2$1:s;", "x+1\"s\""},
        {"$1:s#d1;", "\"s\"1"},
    });
}

TEST_F(PostfixListing, TooFewValuesEndWithTheStackErrorKeepingFinishedStatements)
{
    struct Case { const char* pszPostfix; const char* pszText; };
    const Case kCases[] = {
        {"#d1!1101.2;", ""},
        {"@a;!1101.2;", "a"},
        {"@a;@b;#d1!2117.3;@c;", "a; b"},
        {"#d1!1101.99999999999999999999999;", ""},   // a count past any long
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszPostfix);
        long lError = 0;
        EXPECT_EQ(Revert(c.pszPostfix, 'D', &lError), c.pszText);
        EXPECT_EQ(lError, kErrorStackEmpty);
    }
    EXPECT_EQ(Revert("@a#d1!1101.2;"), "a+1");
}

TEST_F(PostfixListing, MalformedTextsEndOrderly)
{
    struct Case { std::string_view svPostfix; const char* pszListing; const char* pszText; long lError = kErrorNone; };
    const Case kCases[] = {
        // A string whose count runs past the end holds the bytes that are there.
        {"@s$9:ab;", "\n@s\t\ts\n$9:ab;\t\t9:ab;", ""},
        {"$99999999999999999999999:ab;", "\n$99999999999999999999999:ab;\t99999999999999999999999:ab;", ""},
        // A string without its count or ":" gives no value.
        {"@x$:ab;", "\n@x\t\tx\n$:ab\t\t:ab\n;", "x"},
        {"@x$ab;", "\n@x\t\tx\n$ab\t\tab\n;", "x"},
        {"@x$;", "\n@x\t\tx\n$\t\t\n;", "x"},
        // A missing count is 0.
        {"#d1#d2!2117;", "\n#d1\t\td1\n#d2\t\td2\n!2117\t\tmax\n;", "1 2 max()"},
        // An ID that is not all digits, or past any long, is in neither list.
        {"@a!11x01.2;", "\n@a\t\ta\n!11x01.2\t\n;", "a"},
        {"@a!.2;", "\n@a\t\ta\n!.2\t\t\n;", "a"},
        {"@a!99999999999999999999999.2;", "\n@a\t\ta\n!99999999999999999999999.2\t\n;", "a"},
        // Bytes before the first marker belong to no item; those after belong to it.
        {"xyz@a;", "\n@a\t\ta\n;", "a"},
        {"@a\x80\xff;", "\n@a\x80\xff\t\ta\x80\xff\n;", "a\x80\xff"},
        {"#d1\x01!1101.2 ;", "\n#d1\x01\t\td1\x01\n!1101.2 \t+\n;", "", kErrorStackEmpty},
        {std::string_view("@a\0b#d1!1101.2;", 15), "\n@a", "a+1"},
        // Statements not ended by ";" are not written.
        {"@a", "\n@a\t\ta", ""},
        {"!", "\n!\t\t", ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.svPostfix));
        EXPECT_EQ(Annotate(c.svPostfix), c.pszListing);
        long lError = -1;
        EXPECT_EQ(Revert(c.svPostfix, 'D', &lError), c.pszText);
        EXPECT_EQ(lError, c.lError);
    }
}

TEST_F(PostfixListing, OperandsAgainstTheAssociativityKeepTheirParentheses)
{
    ExpectRevertedTexts({
        {"@a@b@c!1102.2!1102.2;", "a-(b-c)"},
        {"@a@b!1102.2@c!1102.2;", "a-b-c"},
        {"@a@b@c!1101.2!1102.2;", "a-(b+c)"},
        {"@a@b!1401.2@c!1401.2;", "(a^b) ^c"},   // "^" groups to the right
        {"@a@b@c!1401.2!1401.2;", "a^b^c"},
        {"@a@b@c!101.2!101.2;", "a=b=c"},
    });
}

TEST_F(PostfixListing, OutputsGrowToFitAndNeverShrink)
{
    std::free(m_pszOutput);
    m_pszOutput = static_cast<char*>(std::calloc(8, 1));
    m_lOutputCapacity = 8;
    std::string strPostfix;
    std::string strExpected;
    for (int i = 0; i < 500; ++i) {
        strPostfix += "@abc#d1!1101.2;";
        strExpected += i == 0 ? "abc+1" : "; abc+1";
    }
    EXPECT_EQ(Revert(strPostfix), strExpected);
    EXPECT_GE(m_lOutputCapacity, static_cast<long>(strExpected.size()) + 1);
    const char* pszGrown = m_pszOutput;
    const long lGrownSize = m_lOutputCapacity;
    EXPECT_EQ(Revert("@a;"), "a");
    EXPECT_EQ(m_pszOutput, pszGrown);
    EXPECT_EQ(m_lOutputCapacity, lGrownSize);

    const std::string strListing = Annotate(strPostfix);
    EXPECT_EQ(strListing.size(), 1 + 500 * std::strlen("@abc\t\tabc\n#d1\t\td1\n!1101.2\t\t+\n;\n") - 1);
    EXPECT_GE(m_lOutputCapacity, static_cast<long>(strListing.size()) + 1);

    // A caller without a buffer gets one.
    std::free(m_pszOutput);
    m_pszOutput = nullptr;
    m_lOutputCapacity = 0;
    EXPECT_EQ(Revert("@a#d1!1101.2;"), "a+1");
    EXPECT_EQ(m_lOutputCapacity, 4);
}

TEST_F(PostfixListing, EightBitBytesAreInNoCharacterClassWhateverTheLocale)
{
    const std::string strLocale = std::setlocale(LC_ALL, nullptr);
    for (const char* pszLocale : {"C", "C.UTF-8"}) {
        if (!std::setlocale(LC_ALL, pszLocale))
            continue;
        SCOPED_TRACE(pszLocale);
        ExpectRevertedTexts({
            {"@x\xe9@y!1302.2;", "x\xe9y"},      // no letter before the name: no blank
            {"@a@\xe9!1302.2;", "a\xe9"},        // no punctuation: no parentheses
            {"@\xe9#d1;", "\xe9" "1"},
            {"#d1@\x7f!1302.2;", "1\x7f"},       // DEL is not punctuation either
            {"@x@_y!1302.2;", "x(_y)"},          // "_" is
            {"@a@B!1302.2;", "a B"},
        });
    }
    std::setlocale(LC_ALL, strLocale.c_str());
}

TEST_F(PostfixListing, ConvertedTextsRevertToTheirInfixForm)
{
    ExpectRoundTrips(m_converter, {
        {"a = 2*(3+4)", "a=2*(3+4)"},
        {"max(1, 2)", "max(1,2)"},
        {"a[1,2] = 5", "a[1,2]=5"},
        {"2pi r", "2pi r"},
        {"if (x > 0) then y = 1; else y = 2; end", "if (x>0) then y=1; else y=2; end"},
        {"-2^2", "- 2^2"},
        {"a - (b - c)", "a-(b-c)"},
        {"0x1F + 0b101 + 007", "0x1F+0b101+7"},
        {"s = \"a\\\"b\\tc\"", "s= \"a\"b\tc\""},   // escapes were resolved and stay so
    });
}

TEST_F(PostfixListing, CommaModeSeparatesArgumentsWithSemicolons)
{
    CTestConverter comma(true, ',');
    ExpectRoundTrips(comma, {
        {"max(1, 2, 3)", "max(1;2;3)"},
        {"a[1, 2] = 1,5", "a[1;2]=1.5"},   // indices too; the radix mark is written "."
        {"x = 1: y = left(s, 2)", "x=1; y=left(s;2)"},
    });
}

}  // namespace
