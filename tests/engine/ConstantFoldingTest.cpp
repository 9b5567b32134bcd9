// Folding when an expression is parsed: a step of a pure operator whose operands are
// all constant becomes a constant holding the bits its run gives, in every pure
// family; steps over variables, random numbers, the angle unit or side effects stay.

#include "DifferentialFixture.h"

#include "QXErrorID.h"
#include "QXOperatorID.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The parsed expression of 'pszText', which must have kept a step of 'lKeptID'.
CQXExpression* ParseKeeping(CTestContext& context, const char* pszText, long lKeptID)
{
    CQXExpression* pParsed = context.Parse(pszText);
    EXPECT_NE(pParsed, nullptr);
    if (pParsed) {
        std::vector<long> ids = OperatorIDs(*pParsed);
        EXPECT_NE(std::find(ids.begin(), ids.end(), lKeptID), ids.end());
    }
    return pParsed;
}

// Each row folds completely, and the parsed expression gives what the text, which is
// not folded, gives: the same value to the bit and the same type.
TEST(ConstantFolding, ConstantStepsOfEveryPureFamilyFoldToTheBitsTheirRunGives)
{
    CTestContext context;
    const char* const kTexts[] = {
        // Arithmetic, with the substitutes for squares and cubes.
        "2 / 3", "1 - 0.1 - 0.2", "7.9 % 3.2", "-7 % 3", "2^0.5", "1.1^23", "(-8)^2", "(-2)^3", "-(0)",
        "1E300*1E300", "1E300*1E300 - 1E300*1E300", "5!", "2 ** 10",
        // Logical, relational and bitwise.
        "true && false", "!(1 < 2)", "(1 < 2) xor (2 < 1)", "2 <= 2", "\"a\" < \"b\"", "6 & 3", "~5", "6 <-> 3",
        "0 -> 0", "6 \\ 3",
        // Constants.
        "pi", "2*phi - 1", "euler", "true",
        // Mathematical, hyperbolic and statistical functions.
        "sqrt(2)", "cbrt(-27)", "ln(2)", "log(1000)", "abs(-3)", "floor(-2.5)", "nint(2.5)", "frac(-1.75)",
        "sign(-4)", "root(3, -8)", "sinh(1)", "arctanh(0.5)", "min(4, 2, 9)", "max(0.1, 0.3)", "sum(1, 2, 3)",
        "stddev(1, 2, 4)", "gmean(2, 8)", "comb(5, 2)", "perm(5, 2)",
    };
    for (const char* pszText : kTexts) {
        SCOPED_TRACE(pszText);
        CQXExpression* pParsed = context.Parse(pszText);
        ASSERT_NE(pParsed, nullptr);
        for (long lID : OperatorIDs(*pParsed))
            EXPECT_EQ(lID, kOpNumericConstant);
        double dText = context->EvaluateToNumber(pszText);
        ASSERT_EQ(context->GetLastErrorID(), 0);
        char cTextType = context->Evaluate(pszText);
        for (int nRun = 0; nRun < 2; ++nRun) {
            EXPECT_TRUE(SameValue(context->EvaluateToNumber(pParsed), dText));
            EXPECT_EQ(context->GetLastErrorID(), 0);
            EXPECT_EQ(context->Evaluate(pParsed), cTextType);
        }
        context->DeleteExpression(pParsed);
    }
}

// What may change between runs, or must happen at each, keeps its step: the step's
// operator ID stays, and a constant part beside it still folds.
TEST(ConstantFolding, StepsOverVariablesRandomNumbersOrSideEffectsNeverFold)
{
    CTestContext context;
    context.AddNumber("x", 1.5);
    struct Case {
        const char* pszText;
        long lKeptID;
    };
    const Case kCases[] = {
        {"x + 1", kOpAddition},
        {"x * (2 / 3)", kOpMultiplication},
        {"randrange(1, 2)", kOpRandomRange},
        {"rand(10)", kOpRandom},
        {"roll(6)", kOpDiceRoll},
        {"sin(30)", kOpSine},          // the angle unit may change between runs
        {"arctan(1)", kOpArctangent},  // and so may the unit of the result
        {"y = 2 + 3", kOpAssign},
        {"last + 1", kOpLastResult},
        {"\"a\" + \"b\"", kOpConcatenation},
        // A value a later operator writes is computed afresh at each run.
        {"++(2*3)", kOpMultiplication},
        {"(2+3)++", kOpAddition},
        {"(2-3) += 1", kOpSubtraction},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszText);
        if (CQXExpression* pParsed = ParseKeeping(context, c.pszText, c.lKeptID))
            context->DeleteExpression(pParsed);
    }
    // Written by a later operator: each run gives what the text gives.
    for (const char* pszText : {"++(2*3)", "(2+3)++", "(2-3) += 1", "x ^ 0 += 1"}) {
        SCOPED_TRACE(pszText);
        CQXExpression* pParsed = context.Parse(pszText);
        ASSERT_NE(pParsed, nullptr);
        double dText = context->EvaluateToNumber(pszText);
        for (int nRun = 0; nRun < 2; ++nRun)
            EXPECT_EQ(context->EvaluateToNumber(pParsed), dText);
        context->DeleteExpression(pParsed);
    }
    CQXExpression* pRandom = context.Parse("rand(1000000) + 0");
    ASSERT_NE(pRandom, nullptr);
    double dFirst = context->EvaluateToNumber(pRandom);
    bool bChanged = false;
    for (int nRun = 0; nRun < 8 && !bChanged; ++nRun)
        bChanged = context->EvaluateToNumber(pRandom) != dFirst;
    EXPECT_TRUE(bChanged);
}

// A constant step whose run fails is not folded: it fails at every run, as the text
// does, and the context goes on working.
TEST(ConstantFolding, AConstantStepThatFailsFailsAtEveryRun)
{
    CTestContext context;
    struct Case {
        const char* pszText;
        long lStatus;
        long lKeptID;
    };
    const Case kCases[] = {
        {"1 / 0", kErrorDivisionByZero, kOpDivision},
        {"5 % 0.5", kErrorDivisionByZero, kOpModulo},
        {"sqrt(-4)", kErrorResultIsComplex, kOpSquareRoot},
        {"(-8)^0.5", kErrorResultIsComplex, kOpExponent},
        {"171!", kErrorOverflow, kOpFactorial},
        {"ln(0)", kErrorResultNotDefined, kOpNaturalLog},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszText);
        CQXExpression* pParsed = ParseKeeping(context, c.pszText, c.lKeptID);
        ASSERT_NE(pParsed, nullptr);
        for (int nRun = 0; nRun < 2; ++nRun) {
            context->EvaluateToNumber(pParsed);
            EXPECT_EQ(context->GetLastErrorID(), c.lStatus);
        }
        EXPECT_EQ(context->EvaluateToNumber("1+1"), 2.0);
        EXPECT_EQ(context->GetLastErrorID(), 0);
        context->DeleteExpression(pParsed);
    }
}

// A parsed circular function, or an inverse of one by either of its names, follows
// the angle unit the host sets after parsing it, or a mode keyword before it.
TEST(ConstantFolding, ACircularFunctionOfAConstantFollowsTheAngleUnitBetweenRuns)
{
    struct Case {
        const char* pszText;
        double dDegrees;
        double dRadians;
    };
    const Case kCases[] = {
        {"sin(90)", 1.0, std::sin(90.0)},
        {"arcsin(1)", 90.0, std::asin(1.0)},
        {"asin(1)", 90.0, std::asin(1.0)},
        {"acot(-1)", -45.0, std::atan(-1.0)},
        {"asec(2)", std::acos(0.5) * 180.0 / std::acos(-1.0), std::acos(0.5)},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszText);
        CTestContext context;
        CQXExpression* pParsed = context.Parse(c.pszText);
        ASSERT_NE(pParsed, nullptr);
        EXPECT_DOUBLE_EQ(context->EvaluateToNumber(pParsed), c.dDegrees);
        context->SetAngleUnit('R');
        EXPECT_DOUBLE_EQ(context->EvaluateToNumber(pParsed), c.dRadians);
    }
    CTestContext context;
    CQXExpression* pGrads = context.Parse("grads; acot(-1)");
    ASSERT_NE(pGrads, nullptr);
    EXPECT_DOUBLE_EQ(context->EvaluateToNumber(pGrads), -50.0);
}

// Powers of a variable keep pow, except squares and cubes: 1.1^23 by pow, not by
// repeated squaring, which rounds differently.
TEST(ConstantFolding, PowersOfAVariableKeepPowExceptSquaresAndCubes)
{
    CTestContext context;
    context.AddNumber("x", 1.1);
    struct Case {
        const char* pszText;
        long lID;
        double dValue;
    };
    const Case kCases[] = {
        {"x^4", kOpExponent, std::pow(1.1, 4.0)},
        {"x^23", kOpExponent, std::pow(1.1, 23.0)},
        {"x^(0-2)", kOpExponent, std::pow(1.1, -2.0)},
        {"x^2", kOpSquare, 1.1 * 1.1},
        {"x^3", kOpCube, 1.1 * (1.1 * 1.1)},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszText);
        CQXExpression* pParsed = ParseKeeping(context, c.pszText, c.lID);
        ASSERT_NE(pParsed, nullptr);
        EXPECT_TRUE(SameValue(context->EvaluateToNumber(pParsed), c.dValue));
        context->DeleteExpression(pParsed);
    }
}

}  // namespace
