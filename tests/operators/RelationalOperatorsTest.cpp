// The relational operators through a context, per class of operands: numbers (with
// IEEE comparison, so a NaN is only unequal), complex numbers (equal part by part,
// ordered by signed modulus), strings by byte order and booleans with false first;
// operands of two classes and undefined ones are refused.

#include "LogicHarness.h"
#include "QXRelationalOperators.h"

#include <gtest/gtest.h>

namespace {

struct TruthCase {
    const char* pszText;
    bool bExpected;
};

class RelationalOperators : public ::testing::Test {
protected:
    void ExpectTruths(std::initializer_list<TruthCase> cases)
    {
        for (const TruthCase& c : cases)
            ExpectTruthOnEveryPath(m_context, c.pszText, c.bExpected);
    }

    CTestContext m_context;
};

TEST_F(RelationalOperators, NumbersCompareByValue)
{
    ExpectTruths({
        {"2 < 3", true},   {"3 > 2", true},    {"2 <= 2", true},  {"2 >= 3", false},
        {"3 < 2", false},  {"2 > 3", false},   {"3 <= 2", false}, {"3 >= 3", true},
        {"2 == 2", true},  {"2 == 3", false},  {"2 != 3", true},  {"2 != 2", false},
        {"2 <> 3", true},  {"2 <> 2", false},  {"-1 < 0", true},  {"0.1 + 0.2 == 0.3", false},
        {"(0 * -1) == 0", true},  // the zeros are equal
        {"1E300*1E300 > 1E308", true},
        {"1 + 1 == 2", true},      // "+" binds tighter
        {"1 < 2 == 2 < 3", true},  // and "<" tighter than "=="
        {"x = 5; x >= 5", true},
    });
}

// Mended: the value cell's three-way comparison counts a NaN as equal to every
// number, which made NaN == 1 and NaN <= 1 true.
TEST_F(RelationalOperators, NaNIsOnlyUnequal)
{
    m_context->CrtNumericVariable('G', "n", NAN);
    ExpectTruths({
        {"n == n", false}, {"n != n", true},  {"n <> 1", true},  {"n == 1", false},
        {"n < 1", false},  {"n > 1", false},  {"n <= 1", false}, {"n >= n", false},
    });
}

// Equal means both parts equal (the decision of the issue: 3+4i and 4+3i share a
// signed modulus but are not equal); the order is that of the signed modulus, a
// real side counting by its value. A complex operand leaves the expression real.
TEST_F(RelationalOperators, ComplexNumbersAreEqualPartByPartAndOrderedBySignedModulus)
{
    m_context->CrtComplexVariable('G', "z", 3.0, 4.0);
    m_context->CrtComplexVariable('G', "w", 4.0, 3.0);
    m_context->CrtComplexVariable('G', "u", -3.0, 4.0);
    m_context->CrtComplexVariable('G', "v", 5.0, 0.0);
    ExpectTruths({
        {"z == w", false}, {"z != w", true},  {"z <> w", true},  {"z == z", true},
        {"z <= w", true},  {"z >= w", true},  {"z < w", false},  {"z > w", false},
        {"z == 5", false}, {"v == 5", true},  {"5 == v", true},   {"z > 4.9", true},
        {"z < 5.1", true}, {"u < 4", true},   {"u < -4.9", true}, {"u > -5.1", true},
    });
    CQXExpression* pParsed = m_context.Parse("z == w");
    ASSERT_NE(pParsed, nullptr);
    EXPECT_FALSE(pParsed->IsComplex());
    m_context->DeleteExpression(pParsed);
}

// The issue's own example, with complex numbers built in the text.
TEST(RelationalComplexLiterals, SameSignedModulusIsNotEquality)
{
    CTestContext context([](CQXExecutor& c) { c.SetAllowComplexResults(true); });
    ExpectTruthOnEveryPath(context, "(3 |_ 4) == (4 |_ 3)", false);
    ExpectTruthOnEveryPath(context, "(3 |_ 4) != (4 |_ 3)", true);
    ExpectTruthOnEveryPath(context, "(3 |_ 4) <= (4 |_ 3)", true);
    ExpectTruthOnEveryPath(context, "(3 |_ 4) == (3 |_ 4)", true);
    ExpectTruthOnEveryPath(context, "(5 |_ 0) == 5", true);
}

TEST_F(RelationalOperators, StringsCompareByByteOrder)
{
    m_context->CrtStringVariable('G', "s", 0, "abc");
    ExpectTruths({
        {"\"abc\" < \"abd\"", true}, {"\"abd\" > \"abc\"", true},  {"\"abc\" == \"abc\"", true},
        {"\"abc\" != \"abd\"", true}, {"\"ab\" < \"abc\"", true},  {"\"\" < \"a\"", true},
        {"\"B\" < \"a\"", true},      {"\"\xC3\xA9\" > \"z\"", true},  // bytes above 127 come last
        {"s == \"abc\"", true},      {"s >= \"abc\"", true},       {"s < \"abc\"", false},
    });
}

TEST_F(RelationalOperators, BooleansOrderFalseBeforeTrue)
{
    ExpectTruths({
        {"true == true", true},  {"true == false", false}, {"true != false", true},
        {"true < false", false}, {"false < true", true},   {"true >= false", true},
        {"false <= false", true}, {"(1 < 2) == (2 < 3)", true},
    });
}

TEST_F(RelationalOperators, OperandsOfTwoClassesOrUndefinedAreRefused)
{
    m_context->CrtComplexVariable('G', "z", 3.0, 4.0);
    const SErrorCase kCases[] = {
        {"\"abc\" == 5", kErrorTypeMismatch}, {"true == 1", kErrorTypeMismatch},
        {"1 < \"a\"", kErrorTypeMismatch},    {"z != \"a\"", kErrorTypeMismatch},
        {"2 > 1 > 0", kErrorTypeMismatch},    // a boolean, then a number
        {"x < 1", kErrorNotDefined},          {"1 == y", kErrorNotDefined},
    };
    for (const SErrorCase& c : kCases)
        ExpectErrorOnEveryPath(m_context, c.pszText, c.lError);
}

TEST(RelationalOperatorsFactory, FactoryGivesEachIDItsClass)
{
    const SFactoryRow kRows[] = {
        {901, IsA<CQXEqualOperator>, "__OLOEOD__"},       {902, IsA<CQXNotEqualOperator>, "__OLONEO__"},
        {903, IsA<CQXNotEqualOperator>, "__OLONEO__"},    {1001, IsA<CQXLessThanOperator>, "__OLOLTO__"},
        {1002, IsA<CQXGreaterThanOperator>, "__OLOGTO__"}, {1003, IsA<CQXLTEqualOperator>, "__OLOLTEO__"},
        {1004, IsA<CQXGTEqualOperator>, "__OLOGTEO__"},
    };
    ExpectFactoryRows(kRows);
}

}  // namespace
