// The bitwise operators through a context: results on positive, negative,
// fractional and large operands, on NaN, infinities and numbers outside the int64
// range (the least int64), precedence, complex operands, and the operand checks.

#include "LogicHarness.h"
#include "QXBitwiseOperators.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kLeastInt64 = -9223372036854775808.0;

struct NumberCase {
    const char* pszText;
    double dExpected;
};

TEST(BitwiseOperators, ResultsOnTheTruncatedIntegers)
{
    CTestContext context;
    context->CrtNumericVariable('G', "nan", NAN);
    const NumberCase kCases[] = {
        {"6 & 3", 2.0},
        {"6 | 3", 7.0},
        {"6 \\ 3", 5.0},
        {"~0", -1.0},
        {"~5", -6.0},
        {"0 -> 0", -1.0},  // all bits set
        {"5 -> 3", -5.0},
        {"3 -> 5", -3.0},
        {"6 <-> 6", -1.0},
        {"6 <-> 3", -6.0},
        // Negative operands in two's complement.
        {"-6 & -3", -8.0},
        {"-1 \\ 5", -6.0},
        {"~(-1)", 0.0},
        {"-2 | 1", -1.0},
        // Fractions truncate toward zero.
        {"7.9 & 3.2", 3.0},
        {"-1.5 & 3", 3.0},
        {"-7.9 | 0", -7.0},
        {"0.99 | 0", 0.0},
        // Large operands; the result is rounded to a double.
        {"2^62 & (2^62 + 2^61)", 4611686018427387904.0},
        {"2^53 | 1", 9007199254740992.0},
        {"-9223372036854775808 | 0", kLeastInt64},
        {"~(-9223372036854775808)", 9223372036854775807.0},
        // NaN, infinities and numbers beyond the int64 range are the least int64.
        {"nan | 0", kLeastInt64},
        {"nan & -1", kLeastInt64},
        {"(1E300*1E300) | 0", kLeastInt64},
        {"-(1E300*1E300) | 0", kLeastInt64},
        {"9.3E18 | 0", kLeastInt64},
        {"9223372036854775808 & 1", 0.0},
        {"~nan", 9223372036854775807.0},
        // Precedence: "&", then the backslash, then "|", then "->" and "<->"; the
        // arithmetic binds tighter.
        {"4 | 1 & 3", 5.0},
        {"1 \\ 3 & 2", 3.0},
        {"1 -> 0 & 0", -2.0},
        {"2 + 3 & 6", 4.0},
    };
    for (const NumberCase& c : kCases)
        ExpectNumberOnEveryPath(context, c.pszText, c.dExpected);
}

// The real part counts; a complex operand makes the expression complex, and the
// result stays a real number.
TEST(BitwiseOperators, ComplexOperandCountsByItsRealPart)
{
    CTestContext context;
    context->CrtComplexVariable('G', "z", 3.0, 4.0);
    for (const char* pszText : {"z & 1", "~z", "z -> z"}) {
        SCOPED_TRACE(pszText);
        CQXExpression* pParsed = context.Parse(pszText);
        ASSERT_NE(pParsed, nullptr);
        EXPECT_TRUE(pParsed->IsComplex());
        EXPECT_EQ(context->Evaluate(pParsed), 'N');
        context->DeleteExpression(pParsed);
    }
    ExpectNumberOnEveryPath(context, "z & 1", 1.0);
    ExpectNumberOnEveryPath(context, "~z", -4.0);
}

TEST(BitwiseOperators, OperandsThatAreNoNumbersAreRefused)
{
    CTestContext context;
    const SErrorCase kCases[] = {
        {"1 & \"a\"", kErrorTypeMismatch}, {"1 & true", kErrorTypeMismatch}, {"false | 1", kErrorTypeMismatch},
        {"~\"a\"", kErrorTypeMismatch},   {"~true", kErrorTypeMismatch},    {"1 & x", kErrorNotDefined},
        {"y <-> 1", kErrorNotDefined},
    };
    for (const SErrorCase& c : kCases)
        ExpectErrorOnEveryPath(context, c.pszText, c.lError);
}

TEST(BitwiseOperators, FactoryGivesEachIDItsClass)
{
    const SFactoryRow kRows[] = {
        {501, IsA<CQXBitwiseImplicationOperator>, "__OLOBIO__"},
        {502, IsA<CQXBitwiseEquivalenceOperator>, "__OLOBEO__"},
        {601, IsA<CQXBitwiseOrOperator>, "__OLOBOO__"},
        {701, IsA<CQXBitwiseExOrOperator>, "__OLOBEOO__"},
        {801, IsA<CQXBitwiseAndOperator>, "__OLOBAO__"},
        {1505, IsA<CQXOnesComplementOperator>, "__OLOOCO__"},
        {2505, IsA<CQXOnesComplementOperator>, "__OLOOCO__"},
    };
    ExpectFactoryRows(kRows);
}

}  // namespace
