// Operator selection: the row a token stands for by the kinds of its neighbours, the
// context's rows before the cosmic ones, case-sensitive tokens, implied
// multiplication around tokens of one row, precedence off, the lookups, and rows
// that come and go between conversions.

#include "ConverterFixture.h"
#include "QXErrorID.h"
#include "QXOpInfo.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A token with the kinds of the tokens before and after it. lID is the operator ID FindOperator
// must select.
struct SelectionCase {
    const char* pszToken;
    long lPreviousClass;
    long lNextClass;
    long lID;  // 0: no row fits
};

// An operator neighbour is described by kOperatorClassBase plus its fix type, so cases can say
// which kind of operator came before the token.
constexpr long kAfterPrefix = kOperatorClassBase + FIX_PREFIX;
constexpr long kAfterInfix = kOperatorClassBase + FIX_INFIX;
constexpr long kAfterPostfix = kOperatorClassBase + FIX_POSTFIX;
constexpr long kAfterNofix = kOperatorClassBase + FIX_NOFIX;
constexpr long kAfterKeyword = kOperatorClassBase + FIX_KEYWORD;

// Maps kErrorUnknownOperator to 0, so a case whose lID is 0 asserts that no row fits. Otherwise it
// checks the call succeeded and that the row carries the same token, then returns the row's ID.
long SelectedID(const CQXPostFixer& converter, const SelectionCase& c)
{
    CQXOpInfo info;
    long lResult = converter.FindOperator(c.pszToken, c.lPreviousClass, c.lNextClass, &info);
    if (lResult == kErrorUnknownOperator)
        return 0;
    EXPECT_EQ(lResult, 0);
    EXPECT_STREQ(info.GetToken(), c.pszToken);
    return info.m_lOperatorID;
}

void CheckSelections(const CQXPostFixer& converter, std::initializer_list<SelectionCase> cases)
{
    for (const SelectionCase& c : cases) {
        // The trace names the token and both neighbour kinds, so a failing case can be found among
        // many in one list.
        SCOPED_TRACE(std::string(c.pszToken) + " between " + std::to_string(c.lPreviousClass) + " and " +
                     std::to_string(c.lNextClass));
        EXPECT_EQ(SelectedID(converter, c), c.lID);
    }
}

TEST(OperatorSelection, RowByTheKindsOfTheNeighbours)
{
    // With true, kImpliedMultOp counts as an operator token, as the context tests check; the
    // converter built with false below does not have it.
    CTestConverter converter(true);
    // The same token maps to different IDs by its neighbours alone. "-" at the start before a name
    // gives 2501, between two names 1102, and after a name before TOKEN_END nothing fits. "pi"
    // fits at the start but not after a name or a nofix operator. Tokens are case-sensitive, so
    // "Sin" finds no row.
    CheckSelections(converter.Converter(), {
        {"-", TOKEN_END, TOKEN_NAME, 2501},          {"-", TOKEN_END, TOKEN_OPERATOR, 1501},
        {"-", TOKEN_END, TOKEN_OPEN, 1501},          {"-", TOKEN_NAME, TOKEN_NAME, 1102},
        {"-", kAfterPrefix, TOKEN_NAME, 2501},       {"-", TOKEN_CLOSE, TOKEN_NUMBER, 1102},
        {"-", kAfterInfix, TOKEN_STRING, 2501},      {"-", TOKEN_NAME, TOKEN_END, 0},
        {"!", TOKEN_END, TOKEN_NAME, 2503},          {"!", TOKEN_END, TOKEN_OPEN, 1503},
        {"!", TOKEN_NAME, TOKEN_END, 1305},          {"!", TOKEN_NAME, TOKEN_OPERATOR, 1305},
        {"!", TOKEN_NAME, TOKEN_NAME, 0},            {"++", TOKEN_END, TOKEN_NAME, 2601},
        {"++", TOKEN_NAME, TOKEN_SEPARATOR, 2602},   {"++", TOKEN_COMMA, TOKEN_NAME, 2601},
        {"not", TOKEN_NAME, TOKEN_NAME, 0},          {"not", TOKEN_END, TOKEN_NAME, 2504},
        {"pi", TOKEN_END, TOKEN_END, 2803},          {"pi", TOKEN_OPEN, TOKEN_CLOSE, 2803},
        {"pi", kAfterPrefix, TOKEN_END, 2803},       {"pi", kAfterInfix, TOKEN_NAME, 2803},
        {"pi", TOKEN_NAME, TOKEN_END, 0},            {"pi", kAfterNofix, TOKEN_END, 0},
        {"sin", TOKEN_NUMBER, TOKEN_NAME, 2001},     {"sin", TOKEN_CLOSE, TOKEN_OPEN, 2001},
        {"sin", kAfterPostfix, TOKEN_NAME, 0},       {"=", TOKEN_NAME, TOKEN_NUMBER, 101},
        {"=", TOKEN_CLOSE_BRACKET, TOKEN_NAME, 101}, {"=", TOKEN_NAME, TOKEN_END, 0},
        {"=", kAfterNofix, TOKEN_NAME, 0},           {"then", kAfterKeyword, TOKEN_NAME, 5003},
        {"then", TOKEN_OPERATOR, TOKEN_NAME, 0},     {"true", TOKEN_END, TOKEN_END, 2801},
        {"true", TOKEN_NAME, TOKEN_END, 0},          {"Sin", TOKEN_END, TOKEN_NAME, 0},
    });
}

TEST(OperatorSelection, WordsFollowOperandsOnlyWithImpliedMultiplication)
{
    CTestConverter converter(false);
    // Without the flag, a word directly after an operand finds no row ("sin" after a number, "pi"
    // after an infix operator before a name). The same words still match at the start or before
    // the end.
    CheckSelections(converter.Converter(), {
        {"sin", TOKEN_NUMBER, TOKEN_NAME, 0}, {"sin", TOKEN_END, TOKEN_NAME, 2001},
        {"pi", kAfterInfix, TOKEN_NAME, 0},   {"pi", kAfterInfix, TOKEN_END, 2803},
        {"_*", TOKEN_NAME, TOKEN_NAME, 0},
    });
    EXPECT_FALSE(converter.Converter().TokenIsOperator(kImpliedMultOp));
}

// A context whose own list has rows for tokens the cosmic list has too.
class ContextRowsTest : public ::testing::Test {
protected:
    // Adds context rows for "sin" and "-" with IDs 10000 and 10001, tokens the cosmic list has as
    // well. A failed load stops the test before any check.
    void SetUp() override
    {
        CQXOperatorList* pList = m_converter.ContextList();
        ASSERT_EQ(LoadOperatorRow(pList, "sin", 10000, FIX_PREFIX, 1, 1, 620, true, true, false, true), 0);
        ASSERT_EQ(LoadOperatorRow(pList, "-", 10001, FIX_INFIX, 2, 2, 611, true, false, false, true), 0);
    }

    CTestConverter m_converter{true};
};

TEST_F(ContextRowsTest, ContextRowsAreTriedBeforeCosmicRows)
{
    // The context's "-" is infix, so it wins between two names. "+" has no context row, so its
    // cosmic row is selected.
    CheckSelections(m_converter.Converter(), {
        {"sin", TOKEN_END, TOKEN_NAME, 10000},
        {"-", TOKEN_NAME, TOKEN_NAME, 10001},
        {"-", TOKEN_END, TOKEN_NAME, 2501},  // no context row fits: the cosmic one is used
        {"+", TOKEN_NAME, TOKEN_NAME, 1101},
    });
    // Conversions show the same choice. "SIN x" finds no row by case and is converted as two names
    // joined by 1302.
    ExpectPostfixTexts(m_converter, {
        {"sin x", "@x!10000.1;"}, {"a - b", "@a@b!10001.2;"}, {"-a", "@a!2501.1;"}, {"SIN x", "@SIN@x!1302.2;"},
    });
}

TEST_F(ContextRowsTest, LookupsSearchTheContextListFirst)
{
    const CQXPostFixer& converter = m_converter.Converter();
    CQXOpInfo info;
    ASSERT_EQ(converter.FindOperatorByToken("-", &info), 0);
    EXPECT_EQ(info.m_lOperatorID, 10001);
    // With no context row for "+", the first cosmic row is returned, 2502, though neighbour
    // selection between names chose 1101.
    ASSERT_EQ(converter.FindOperatorByToken("+", &info), 0);
    EXPECT_EQ(info.m_lOperatorID, 2502) << "the first cosmic row of the token";
    // -3 is the not-found status of these lookups; a differently cased token gets it.
    EXPECT_EQ(converter.FindOperatorByToken("Sin", &info), -3);

    ASSERT_EQ(converter.FindOperatorByID(10000, &info), 0);
    EXPECT_STREQ(info.GetToken(), "sin");
    EXPECT_TRUE(info.m_bUserDefined);
    ASSERT_EQ(converter.FindOperatorByID(2803, &info), 0);
    EXPECT_STREQ(info.GetToken(), "pi");
    // The ID may be given as text with a length. "0101" with length 4 does not find 101, and a
    // null info pointer also gives -3.
    ASSERT_EQ(converter.FindOperatorByID("101", 3, &info), 0);
    EXPECT_STREQ(info.GetToken(), "=");
    EXPECT_EQ(info.m_lPrecedence, 601);
    EXPECT_EQ(converter.FindOperatorByID(4242, &info), -3);
    EXPECT_EQ(converter.FindOperatorByID("0101", 4, &info), -3);
    EXPECT_EQ(converter.FindOperatorByID(101, nullptr), -3);

    EXPECT_TRUE(converter.TokenIsOperator("sin"));
    EXPECT_TRUE(converter.TokenIsOperator("pi"));
    EXPECT_TRUE(converter.TokenIsOperator(kImpliedMultOp));
    EXPECT_TRUE(converter.TokenIsOperator("<=>"));
    EXPECT_FALSE(converter.TokenIsOperator("Sin"));
    EXPECT_FALSE(converter.TokenIsOperator(""));
    // An empty token and a 200-character token both report no operator rather than failing.
    EXPECT_FALSE(converter.TokenIsOperator(std::string(200, '+').c_str()));

    // The token given by its length need not end there.
    ASSERT_EQ(converter.FindOperatorByToken("sinh", 3, &info), 0);
    EXPECT_EQ(info.m_lOperatorID, 10000);
    // Only the first length characters count: "+=" with length 1 finds "+", and "<=>" with 3 finds
    // row 108. A length of zero or less, a null token or a null info gives -3.
    ASSERT_EQ(converter.FindOperatorByToken("+=", 1, &info), 0);
    EXPECT_EQ(info.m_lOperatorID, 2502);
    ASSERT_EQ(converter.FindOperatorByToken("<=>", 3, &info), 0);
    EXPECT_EQ(info.m_lOperatorID, 108);
    EXPECT_EQ(converter.FindOperatorByToken("sine", 4, &info), -3);
    EXPECT_EQ(converter.FindOperatorByToken("sin", 0, &info), -3);
    EXPECT_EQ(converter.FindOperatorByToken("sin", -1, &info), -3);
    EXPECT_EQ(converter.FindOperatorByToken(nullptr, 3, &info), -3);
    EXPECT_EQ(converter.FindOperatorByToken("sin", 3, nullptr), -3);
}

// Defining an operator, converting with it, deleting it and converting again, in the
// context's list and in the cosmic one: the lookups follow the rows at once.
TEST(OperatorSelection, RowsRemovedFromEitherListAreNoLongerSelected)
{
    CTestConverter converter(true);
    struct Case { bool bCosmic; const char* pszToken; unsigned long ulID; };
    const Case kCases[] = {{false, "twice", 10000}, {true, "thrice", 10001}, {false, "sin", 10002}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszToken);
        CQXOperatorList* pList = c.bCosmic ? converter.CosmicList() : converter.ContextList();
        std::string strText = std::string(c.pszToken) + " 3";
        // The conversion before the row exists is the baseline that the text must return to after
        // removal.
        std::string strBefore = converter.Convert(strText).strPostfix;
        {
            // Each load and each removal happens inside its own CQXCosmicTablesGuard scope,
            // released before the next conversion.
            CQXCosmicTablesGuard tGuard;
            ASSERT_EQ(LoadOperatorRow(pList, c.pszToken, c.ulID, FIX_PREFIX, 1, 1, 630, true, false, false, true),
                      0);
        }
        EXPECT_EQ(converter.Convert(strText).strPostfix, "#d3!" + std::to_string(c.ulID) + ".1;");
        CQXOpInfo info;
        ASSERT_EQ(converter.Converter().FindOperatorByID(static_cast<long>(c.ulID), &info), 0);
        EXPECT_STREQ(info.GetToken(), c.pszToken);

        // The row is looked up before removal. The test deletes it itself once RemoveRecord has
        // returned.
        CQXOpInfo* pRow = FindOperatorRowByID(pList, static_cast<long>(c.ulID));
        {
            CQXCosmicTablesGuard tGuard;
            ASSERT_TRUE(pList->RemoveRecord(pRow));
        }
        delete pRow;
        EXPECT_EQ(converter.Convert(strText).strPostfix, strBefore);
        EXPECT_EQ(converter.Converter().FindOperatorByID(static_cast<long>(c.ulID), &info), -3);
        EXPECT_EQ(FindOperatorRowByToken(pList, c.pszToken), nullptr);
    }
    // After all removals, "twice" is a plain name again. "sin" converts by its cosmic row, since
    // the context row 10002 that shadowed it is gone.
    EXPECT_EQ(converter.Convert("twice 3").strPostfix, "@twice#d3!1302.2;");
    EXPECT_EQ(converter.Convert("sin 3").strPostfix, "#d3!2001.1;") << "the cosmic row is used again";
}

// Implied multiplication around an operator token needs exactly one row for it (in
// the context's list, or else in the cosmic list) of the fix type named.
TEST(OperatorSelection, ImpliedMultiplicationNeedsATokenOfOneRow)
{
    {
        // A postfix operator that may be followed by an operand ends one.
        CTestConverter converter(true);
        LoadOperatorRow(converter.ContextList(), "%%", 10000, FIX_POSTFIX, 1, 1, 626, true, false, false, true);
        // The two context values are passed as given. With them, "x%% y" converts without error:
        // the postfix operator is applied to x, then y is joined by a 1302 product.
        SetOperatorContext(converter.ContextList(), 10000, 0x4A, 0x7B);
        SConversion result = converter.Convert("x%% y");
        EXPECT_EQ(result.lError, 0);
        EXPECT_EQ(result.strPostfix, "@x!10000.1@y!1302.2;");
    }
    {
        // A second row of "pi" makes it ambiguous: no product is implied.
        CTestConverter converter(true);
        LoadOperatorRow(converter.ContextList(), "pi", 10000, FIX_PREFIX, 1, 1, 621, true, false, false, true);
        // With two rows for "pi", "2pi" reports kErrorAddOperator and "pi r" reports too many
        // operands instead of implying a product.
        EXPECT_EQ(converter.Convert("2pi").lError, kErrorAddOperator);
        EXPECT_EQ(converter.Convert("pi r").lError, kErrorTooManyOperands);
    }
    {
        // The context's one row decides, whatever the cosmic list has.
        CTestConverter converter(true);
        LoadOperatorRow(converter.ContextList(), "sin", 10000, FIX_NOFIX, 0, 0, 628, true, false, false, true);
        SetOperatorContext(converter.ContextList(), 10000, 0x35, 0x2B);
        SConversion result = converter.Convert("2 sin x");
        EXPECT_EQ(result.lError, 0);
        // The context's nofix "sin" takes no operands, and products with 1302 are implied on both
        // sides of it.
        EXPECT_EQ(result.strPostfix, "#d2!10000.0!1302.2@x!1302.2;");
    }
    {
        // Keyword IDs never take part.
        CTestConverter converter(true);
        LoadOperatorRow(converter.ContextList(), "kw", 5999, FIX_NOFIX, 0, 0, 628, true, false, false, true);
        SetOperatorContext(converter.ContextList(), 5999, 0xFF, 0xFF);
        SConversion result = converter.Convert("2 kw");
        EXPECT_EQ(result.lError, 0);
        // Although both context values are 0xFF, no product follows "2"; the conversion ends with
        // 5999 taking no operands.
        EXPECT_EQ(result.strPostfix, "#d2!5999.0;");
    }
}

TEST(OperatorSelection, PrecedenceOffBindsEveryOperatorAlike)
{
    CTestConverter converter(true);
    // With hierarchy off, every selected row reports precedence 1, whether found by neighbours, by
    // ID or by token. The one exception is a cosmic keyword found by FindOperator, which keeps
    // 1205.
    converter.Converter().SetHierarchical(false);
    CQXOpInfo info;
    ASSERT_EQ(converter.Converter().FindOperator("*", TOKEN_NAME, TOKEN_NAME, &info), 0);
    EXPECT_EQ(info.m_lPrecedence, 1);
    ASSERT_EQ(converter.Converter().FindOperator("if", TOKEN_END, TOKEN_OPEN, &info), 0);
    EXPECT_EQ(info.m_lPrecedence, 1205) << "cosmic keywords keep theirs at selection";
    ASSERT_EQ(converter.Converter().FindOperator("pi", TOKEN_END, TOKEN_END, &info), 0);
    EXPECT_EQ(info.m_lPrecedence, 1);
    ASSERT_EQ(converter.Converter().FindOperatorByID(5001, &info), 0);
    EXPECT_EQ(info.m_lPrecedence, 1);
    ASSERT_EQ(converter.Converter().FindOperatorByToken("^", &info), 0);
    EXPECT_EQ(info.m_lPrecedence, 1);

    SConversion result = converter.Convert("a + b * c");
    EXPECT_EQ(result.lError, 0);
    // With equal precedence, "a + b * c" binds from left to right: a + b is formed first, then
    // multiplied by c.
    EXPECT_EQ(result.strPostfix, "@a@b!1101.2@c!1301.2;");
}

}  // namespace
