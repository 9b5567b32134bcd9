// Statistics, the dice roll, random numbers and selection counts: hand-computed
// values over operand lists and arrays, the limits of the means, empty arrays,
// random numbers in range and reproducible, and the errors of each function.

#include "FunctionHarness.h"
#include "OperatorHarness.h"
#include "QXRandomKernels.h"
#include "QXStatisticsOperators.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The array a of 1, 2, 3 and the list of variance's example.
constexpr const char* kArray = "number a[3]; a[0] = 1; a[1] = 2; a[2] = 3; ";

struct Case {
    std::string text;
    double dExpected;
};

// The text's value close to the expected one, without an error.
void ExpectCloseAsText(CTestContext& context, const Case& c)
{
    SCOPED_TRACE(c.text);
    double dValue = context->EvaluateToNumber(c.text.c_str());
    EXPECT_EQ(context->GetLastErrorID(), 0);
    EXPECT_TRUE(IsClose(dValue, c.dExpected, 1e-14));
}

TEST(Statistics, AggregatesOverOperandsAndArrays)
{
    const Case kCases[] = {
        {"max(3, 9, 4)", 9.0},
        {"min(3, 9, 4)", 3.0},
        {"range(3, 9, 4)", 6.0},
        {"sum(1, 2, 3.5)", 6.5},
        {"average(1, 2, 3, 4)", 2.5},
        {"amean(1, 2, 3, 4)", 2.5},
        {"variance(2, 4, 4, 4, 5, 5, 7, 9)", 32.0 / 7.0},
        {"stddev(2, 4, 4, 4, 5, 5, 7, 9)", std::sqrt(32.0 / 7.0)},
        {"hmean(1, 2, 4)", 3.0 / 1.75},
        {"gmean(2, 8)", 4.0},
        {"gmean(1, 3, 9)", 3.0},
        {"rms(3, 4)", std::sqrt(12.5)},
        {"min(5)", 5.0},
        {"max(-1, -7)", -1.0},
        {"variance(5)", kNaN},  // n - 1 = 0
        {std::string(kArray) + "sum(a)", 6.0},
        {std::string(kArray) + "sum(a, 100)", 6.0},  // further operands are not read
        {std::string(kArray) + "average(a)", 2.0},
        {std::string(kArray) + "max(a)", 3.0},
        {std::string(kArray) + "min(a)", 1.0},
        {std::string(kArray) + "range(a)", 2.0},
        {std::string(kArray) + "stddev(a)", 1.0},
        {std::string(kArray) + "rms(a)", std::sqrt(14.0 / 3.0)},
        // An element is one value, although it answers with its array's shape.
        {std::string(kArray) + "sum(a[1], 5)", 7.0},
        {std::string(kArray) + "max(a[2])", 3.0},
        {std::string(kArray) + "min(4, a)", 1.0},  // an array later in the list gives its first number
    };
    CTestContext context;
    for (const Case& c : kCases) {
        if (std::isnan(c.dExpected)) {
            SCOPED_TRACE(c.text);
            EXPECT_TRUE(std::isnan(context->EvaluateToNumber(c.text.c_str())));
            EXPECT_EQ(context->GetLastErrorID(), 0);
            continue;
        }
        ExpectNumberOnEveryPath(context, c.text.c_str(), c.dExpected, 1);
    }
}

// hmean with a zero value gives the limit 0; gmean has no real mean of a negative
// value and takes overflowing or underflowing products through logarithms; rms
// scales values whose squares overflow.
TEST(Statistics, MeansAtTheirLimits)
{
    const Case kCases[] = {
        {"hmean(0, 2)", 0.0},
        {"hmean(0, 0)", 0.0},
        {"hmean(2, 0, 4)", 0.0},
        {"hmean(-1, 1)", 0.0},  // the reciprocals cancel
        {"gmean(0, 5)", 0.0},
        {"gmean(1E200, 1E200, 1E200)", 1e200},
        {"gmean(1E-200, 1E-200, 1E-200)", 1e-200},
        {"gmean(1E300, 1E-300, 4)", std::cbrt(4.0)},
        {"rms(1E200, 1E200)", 1e200},
        {"rms(1E300, -1E300, 1E300)", 1e300},
        {"rms(1E-200, 1E-200)", 1e-200},
    };
    CTestContext context;
    for (const Case& c : kCases)
        ExpectCloseAsText(context, c);
    for (const char* pszText : {"gmean(-2, 8)", "gmean(-2, -8)", "gmean(4, -1E-300)"}) {
        SCOPED_TRACE(pszText);
        EXPECT_TRUE(std::isnan(context->EvaluateToNumber(pszText)));
        EXPECT_EQ(context->GetLastErrorID(), 0);
    }
}

// An array of no elements: min, max and range give NaN as average does; sum 0.
TEST(Statistics, EmptyArrays)
{
    struct SEmpty {
        const char* pszName;
        OperatorMaker pfnMake;
        double dExpected;
    };
    const SEmpty kCases[] = {
        {"min", Make<CQXMinimumOperator>, kNaN},        {"max", Make<CQXMaximumOperator>, kNaN},
        {"range", Make<CQXRangeOperator>, kNaN},        {"average", Make<CQXArithmeticMeanOperator>, kNaN},
        {"rms", Make<CQXRootMeanSquareOperator>, kNaN}, {"sum", Make<CQXSumOperator>, 0.0},
        {"hmean", Make<CQXHarmonicMeanOperator>, 0.0},  {"variance", Make<CQXVarianceOperator>, kNaN},
    };
    for (const SEmpty& c : kCases) {
        SCOPED_TRACE(c.pszName);
        CBoundOperator bound(c.pfnMake(), {Num(0)});
        ASSERT_EQ(bound.Operand(0).SetIsArray(1, 0L), 0);
        SOutcome outcome = bound.Run(false);
        ExpectStatus(outcome, 0);
        ExpectNumber(outcome.dReal, c.dExpected);
    }
}

// Complex operands count by their real parts, in complex mode too.
TEST(Statistics, ComplexOperandsCountByTheirRealParts)
{
    CTestContext context(AllowingComplex('D'));
    ExpectComplexOnEveryPath(context, "max(1 |_ 5, 2)", {2, 0});
    ExpectComplexOnEveryPath(context, "sum(1 |_ 5, 2 |_ -1, sqrt(-4))", {3, 0});
    ExpectComplexOnEveryPath(context, "comb(5 |_ 1, 2)", {10, 0});
}

TEST(Statistics, OperandChecks)
{
    CTestContext context;
    ExpectErrorOnEveryPath(context, "max(1, \"a\")", kErrorTypeMismatch);
    ExpectErrorOnEveryPath(context, "sum(1, true)", kErrorTypeMismatch);
    ExpectErrorOnEveryPath(context, "sum(nothing, 1)", kErrorNotDefined);

    std::vector<SValue> vOperands(kMaxAggregateOperands, Num(1));
    CBoundOperator full(Make<CQXSumOperator>(), vOperands);
    EXPECT_EQ(full.Operator().VerifyOperands(), kVerifyAccepted);
    ExpectStatus(full.Run(false), 0);
    vOperands.push_back(Num(1));
    CBoundOperator over(Make<CQXSumOperator>(), vOperands);
    EXPECT_EQ(over.Operator().VerifyOperands(), kErrorTooManyOperands);
}

TEST(Statistics, CombinationsAndPermutations)
{
    const Case kCases[] = {
        {"comb(5, 2)", 10.0},     {"comb(5.9, 2.1)", 10.0}, {"comb(2, 5)", 0.0},    {"comb(4, 4)", 1.0},
        {"comb(0, 0)", 1.0},      {"perm(5, 2)", 20.0},     {"perm(4, 4)", 24.0},   {"perm(2, 5)", 0.0},
        {"comb(170, 1)", 170.0},  {"perm(170, 0)", 1.0},    {"comb(52, 5)", 2598960.0},
    };
    CTestContext context;
    for (const Case& c : kCases)
        ExpectCloseAsText(context, c);
    const char* kNaNText = "(1E300*1E300 - 1E300*1E300)";
    for (const std::string& text : {std::string("comb(-1, 0)"), std::string("perm(3, -1)"),
                                    "comb(" + std::string(kNaNText) + ", 1)", "perm(1, " + std::string(kNaNText) + ")"})
        ExpectErrorOnEveryPath(context, text.c_str(), kErrorResultNotDefined);
    for (const char* pszText : {"perm(171, 1)", "comb(5, 171)", "comb(1E300*1E300, 1)"})
        ExpectErrorOnEveryPath(context, pszText, kErrorOverflow);
}

// The random numbers of the generator, through the context.
std::vector<double> Sequence(CTestContext& context, const char* pszText, int nCount)
{
    std::vector<double> vValues;
    for (int i = 0; i < nCount; ++i)
        vValues.push_back(context->EvaluateToNumber(pszText));
    return vValues;
}

TEST(Statistics, RandomNumbersLieInTheirRanges)
{
    CTestContext context;
    for (int i = 0; i < 2000; ++i) {
        double dRandom = context->EvaluateToNumber("rand(10)");
        EXPECT_TRUE(dRandom >= 0.0 && dRandom <= 10.0) << dRandom;
        double dRange = context->EvaluateToNumber("randrange(-2, 3)");
        EXPECT_TRUE(dRange >= -2.0 && dRange <= 3.0 && dRange == std::floor(dRange)) << dRange;
        double dRoll = context->EvaluateToNumber("roll(6)");
        EXPECT_TRUE(dRoll >= 1.0 && dRoll <= 6.0 && dRoll == std::floor(dRoll)) << dRoll;
        double dRolls = context->EvaluateToNumber("roll(6, 3)");
        EXPECT_TRUE(dRolls >= 3.0 && dRolls <= 18.0) << dRolls;
    }
    EXPECT_EQ(context->EvaluateToNumber("roll(6, 0)"), 0.0);
    EXPECT_EQ(context->EvaluateToNumber("roll(6, -2)"), 0.0);
}

// A roll count that would keep the host busy for years is refused at once; the
// largest one allowed still rolls.
TEST(Statistics, ARollCountBeyondAMillionOverflows)
{
    CTestContext context;
    EXPECT_EQ(context->EvaluateToNumber("roll(1, 1048576)"), 1048576.0);
    for (const char* pszText : {"roll(6, 1048577)", "roll(6, 1E18)", "number d[2]; d[0] = 1; d[1] = 5; roll(d, 1E18)"})
        ExpectErrorOnEveryPath(context, pszText, kErrorOverflow);
}

// A generator number of exactly 1.0 counts as the largest double below 1.
TEST(Statistics, AGeneratedOneStaysWithinTheFacesAndTheRange)
{
    EXPECT_EQ(QXK_DieFace(1.0, 6), 6.0);
    EXPECT_EQ(QXK_DieFace(0.0, 6), 1.0);
    EXPECT_EQ(QXK_DieFace(1.0, 1e15), 1e15);
    EXPECT_EQ(QXK_RandomInRange(1.0, 1, 3), 3.0);
    EXPECT_EQ(QXK_RandomInRange(0.0, 1, 3), 1.0);
    EXPECT_EQ(QXK_RandomInRange(1.0, -5, -5), -5.0);
    EXPECT_LT(QXK_BelowOne(1.0), 1.0);
    EXPECT_EQ(QXK_BelowOne(0.5), 0.5);
}

TEST(Statistics, RandomSequencesRepeatAfterTheSameSeed)
{
    CTestContext context;
    context->EvaluateToNumber("randseed(42)");
    std::vector<double> vFirst = Sequence(context, "rand(1)", 20);
    EXPECT_EQ(context->EvaluateToNumber("randseed(42)"), 42.0);
    EXPECT_EQ(Sequence(context, "rand(1)", 20), vFirst);
    context->EvaluateToNumber("randseed(-42)");
    EXPECT_EQ(Sequence(context, "rand(1)", 20), vFirst) << "the seed's magnitude counts";
    context->EvaluateToNumber("randseed(43)");
    EXPECT_NE(Sequence(context, "rand(1)", 20), vFirst);

    // A parsed expression draws from the same generator.
    context->EvaluateToNumber("randseed(42)");
    CQXExpression* pParsed = context.Parse("rand(1)");
    ASSERT_NE(pParsed, nullptr);
    for (double dExpected : vFirst)
        EXPECT_EQ(context->EvaluateToNumber(pParsed), dExpected);
    context->DeleteExpression(pParsed);
}

TEST(Statistics, FreshContextsDrawTheSameSequence)
{
    CTestContext first;
    CTestContext second;
    EXPECT_EQ(Sequence(first, "rand(1)", 50), Sequence(second, "rand(1)", 50));
    EXPECT_EQ(Sequence(first, "randrange(1, 1000)", 50), Sequence(second, "randrange(1, 1000)", 50));
    CTestContext third;
    std::vector<double> vRolls = Sequence(third, "roll(6)", 50);
    CTestContext fourth;
    EXPECT_EQ(Sequence(fourth, "roll(6)", 50), vRolls);
}

// A die given as an array: element 0 the face count, then the faces. A count the
// array does not hold is refused before any face is read.
TEST(Statistics, RollOfADieArray)
{
    CTestContext context;
    const std::string kDie = "number d[4]; d[1] = 10; d[2] = 20; d[3] = 30; ";
    for (int i = 0; i < 200; ++i) {
        double dFace = context->EvaluateToNumber((kDie + "d[0] = 3; roll(d)").c_str());
        EXPECT_EQ(context->GetLastErrorID(), 0);
        EXPECT_TRUE(dFace == 10.0 || dFace == 20.0 || dFace == 30.0) << dFace;
        double dFaces = context->EvaluateToNumber((kDie + "d[0] = 2.9; roll(d, 2)").c_str());
        EXPECT_TRUE(dFaces == 20.0 || dFaces == 30.0 || dFaces == 40.0) << dFaces;
    }
    EXPECT_EQ(context->EvaluateToNumber((kDie + "d[0] = 1; roll(d, 5)").c_str()), 50.0);
    for (const char* pszCount : {"4", "0", "-1", "1E300"})
        ExpectErrorOnEveryPath(context, (kDie + "d[0] = " + pszCount + "; roll(d)").c_str(), kErrorIndexOutOfBounds);
    ExpectErrorOnEveryPath(context, (kDie + "d[0] = 4; roll(d, 0)").c_str(), kErrorIndexOutOfBounds);
}

}  // namespace
