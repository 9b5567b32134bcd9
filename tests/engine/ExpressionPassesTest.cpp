// The passes after the build: verification pass by pass with substitutes and the
// switch to complex mode, optimization by what it builds, and the resolver each
// expression is given.

#include "ExpressionFixture.h"

#include "QXErrorID.h"
#include "QXOperatorID.h"
#include "QXResolver.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ExpressionPasses, ParsedTwoPlusThreeFoldsToOneNumericConstant)
{
    CTestContext context;
    CQXExpression* pParsed = context.Parse("2+3");
    ASSERT_NE(pParsed, nullptr);
    EXPECT_EQ(OperatorIDs(*pParsed), std::vector<long>{kOpNumericConstant});
    EXPECT_EQ(context->EvaluateToNumber(pParsed), 5.0);
    // Evaluated as text, without the optimization pass, it keeps the addition.
    auto pText = context.Build(context.Convert("2+3").c_str(), false);
    EXPECT_EQ(OperatorIDs(*pText), std::vector<long>{kOpAddition});
    // A chain of constant additions folds completely: each addition becomes a
    // constant, the next one folding over the one before.
    CQXExpression* pChain = context.Parse("1+2+3");
    EXPECT_EQ(OperatorIDs(*pChain), (std::vector<long>{kOpNumericConstant, kOpNumericConstant}));
    EXPECT_EQ(context->EvaluateToNumber(pChain), 6.0);
}

TEST(ExpressionPasses, LiteralExponentsOfZeroTwoAndThreeAreSubstituted)
{
    CTestContext context;
    context.AddNumber("x", 1.5);
    struct Case {
        const char* pszText;
        std::vector<long> ids;
        double dValue;
    };
    const Case kCases[] = {
        {"x^2", {kOpSquare}, 2.25},
        {"x^3", {kOpCube}, 3.375},
        {"x^0", {kOpNumericConstant}, 1.0},
        {"x^(1+1)", {kOpNumericConstant, kOpExponent}, 2.25},  // a folded exponent is no literal
        {"x^2.5", {kOpExponent}, 2.7556759606310752},
        {"x**2", {kOpSquare}, 2.25},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszText);
        CQXExpression* pParsed = context.Parse(c.pszText);
        ASSERT_NE(pParsed, nullptr);
        EXPECT_EQ(OperatorIDs(*pParsed), c.ids);
        EXPECT_DOUBLE_EQ(context->EvaluateToNumber(pParsed), c.dValue);
        EXPECT_DOUBLE_EQ(context->EvaluateToNumber(c.pszText), c.dValue);
    }
}

// However few steps the expression has: a power of a literal by 2 or 3 becomes a
// square or a cube, and that a constant, which the step after it folds over.
TEST(ExpressionPasses, AChainOfSubstitutesAtOneStepEndsWithinThePass)
{
    CTestContext context;
    struct Case {
        const char* pszText;
        std::vector<long> ids;
        double dValue;
    };
    const Case kCases[] = {
        {"2^2", {kOpNumericConstant}, 4.0},
        {"2^3", {kOpNumericConstant}, 8.0},
        {"2^2 + 1", {kOpNumericConstant, kOpNumericConstant}, 5.0},
        {"2^2^2", {kOpNumericConstant, kOpNumericConstant}, 16.0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszText);
        CQXExpression* pParsed = context.Parse(c.pszText);
        ASSERT_NE(pParsed, nullptr);
        EXPECT_EQ(OperatorIDs(*pParsed), c.ids);
        EXPECT_EQ(context->EvaluateToNumber(pParsed), c.dValue);
    }
}

// Two operators that ask for each other at one step, and an operator that asks for
// another pass every time: neither would end.
TEST(ExpressionPasses, OptimizationThatWouldNotEndFailsWith3290)
{
    CTestContext context;
    CStandInFactory factory(*context);
    auto pCycle = context.Build("!9011;", true, &factory);
    EXPECT_EQ(pCycle->GetErrorState(), kErrorTooManySubstitutions);
    EXPECT_EQ(factory.m_lOptimizeCalls, 3);  // the first comes back at the third

    factory.m_lOptimizeCalls = 0;
    auto pAgain = context.Build("!9013;!9013;", true, &factory);
    EXPECT_EQ(pAgain->GetErrorState(), kErrorTooManySubstitutions);
    EXPECT_EQ(factory.m_lOptimizeCalls, 6);  // two operators, count + 1 passes
}

TEST(ExpressionPasses, TypeMismatchIsFinalOnlyInTheLastPass)
{
    CTestContext context;
    CStandInFactory factory(*context);
    // n operators: passes with the counter n - 1 down to -1, n + 1 in all.
    auto pExpression = context.Build("!9001;!9001;!9001;", false, &factory);
    EXPECT_EQ(pExpression->GetErrorState(), kErrorTypeMismatch);
    EXPECT_EQ(factory.m_pLastProbe->GetCalls(), 4);
}

TEST(ExpressionPasses, OperatorThatAsksForPassesForEverFailsWith3290)
{
    CTestContext context;
    CStandInFactory factory(*context);
    auto pExpression = context.Build("!9002;!9002;", false, &factory);
    EXPECT_EQ(pExpression->GetErrorState(), kErrorTooManySubstitutions);
    EXPECT_EQ(factory.m_pLastProbe->GetCalls(), 3);  // start + 2 passes
}

TEST(ExpressionPasses, SubstituteTakesOverTheOperandsAndTheResultValue)
{
    CTestContext context;
    CStandInFactory factory(*context);
    // The substitute's result is the operand of the addition after it.
    auto pExpression = context.Build("#d4#d5!9003.2#d1!1101.2;", false, &factory);
    ASSERT_EQ(pExpression->GetErrorState(), 0);
    EXPECT_EQ(OperatorIDs(*pExpression), (std::vector<long>{kProbeReplacement, kOpAddition}));
    CQXOperator* pReplacement = pExpression->GetOperatorByIndex(0);
    EXPECT_EQ(pReplacement->GetOperandByIndex(0), pExpression->GetOperandByIndex(0));
    EXPECT_EQ(pReplacement->GetOperandByIndex(1), pExpression->GetOperandByIndex(1));
    EXPECT_EQ(pExpression->GetOperatorByIndex(1)->GetOperandByIndex(0), pReplacement->GetResultOperand());
    EXPECT_TRUE(pReplacement->OwnsResult());
    EXPECT_TRUE(pReplacement->IsVerified());

    // "abc" + 1 asks for the concatenation operator, which takes no number.
    auto pConcatenation = context.Build("$3:abc#d1!1101.2;");
    EXPECT_EQ(OperatorIDs(*pConcatenation), (std::vector<long>{kOpConcatenation}));
    EXPECT_EQ(pConcatenation->GetErrorState(), kErrorTypeMismatch);
}

TEST(ExpressionPasses, OperatorVerifiedOnBuildChecksTheOperatorsBeforeIt)
{
    CTestContext context;
    CStandInFactory factory(*context);
    EXPECT_EQ(context.Build("@y#d1!1101.2!9005.1;", false, &factory)->GetErrorState(), kErrorNotDefined);
    context.AddNumber("y", 2.0);
    EXPECT_EQ(context.Build("@y#d1!1101.2!9005.1;", false, &factory)->GetErrorState(), 0);
}

TEST(ExpressionPasses, ComplexOperandMakesTheExpressionComplexWhateverTheSettings)
{
    CTestContext context;
    CStandInFactory factory(*context);
    auto pComplex = context.Build("!9006;", false, &factory);
    EXPECT_EQ(pComplex->GetErrorState(), 0);
    EXPECT_TRUE(pComplex->IsComplex());
    EXPECT_EQ(pComplex->GetResolver(), context->GetResolver(eQXComplexBaselineResolver));

    const double adValue[] = {1.0, 2.0};
    ASSERT_NE(CTestContext::AddVariable(context->GetSymbolTable(), "z", eQXTypeComplex, adValue), nullptr);
    auto pVariable = context.Build("@z#d1!1101.2;");
    EXPECT_EQ(pVariable->GetErrorState(), 0);
    EXPECT_TRUE(pVariable->IsComplex());
}

TEST(ExpressionPasses, OperatorNeedingComplexOperandsFailsUnlessComplexResultsAreAllowed)
{
    CTestContext context;
    CStandInFactory factory(*context);
    EXPECT_EQ(context.Build("!9007;", false, &factory)->GetErrorState(), kErrorResultIsComplex);
    context->SetAllowComplexResults(true);
    auto pAllowed = context.Build("!9007;", false, &factory);
    EXPECT_EQ(pAllowed->GetErrorState(), 0);
    EXPECT_TRUE(pAllowed->IsComplex());
}

TEST(ExpressionPasses, ForcingComplexResultsGivesEveryExpressionTheComplexResolver)
{
    CTestContext context;
    auto pReal = context.Build("#d1#d2!1101.2;");
    EXPECT_EQ(pReal->GetResolver(), context->GetResolver(eQXRealOptimizedResolver));
    context->SetForceComplexResults(true);
    auto pForced = context.Build("#d1#d2!1101.2;");
    EXPECT_TRUE(pForced->IsComplex());
    EXPECT_EQ(pForced->GetResolver(), context->GetResolver(eQXComplexBaselineResolver));
    ASSERT_EQ(pForced->Resolve(), 0);
    EXPECT_EQ(ResultNumber(*pForced), 3.0);
}

TEST(ExpressionPasses, FailedExpressionIsNotRun)
{
    CTestContext context;
    auto pFailed = context.Build("@nothing#d1!1101.2;");
    ASSERT_EQ(pFailed->GetErrorState(), kErrorNotDefined);
    EXPECT_NE(pFailed->GetResolver(), nullptr);  // chosen whatever the outcome
    EXPECT_EQ(pFailed->Resolve(), kErrorNotDefined);
    EXPECT_EQ(pFailed->GetResultValue(), pFailed->GetOperatorByIndex(0)->GetResultOperand());
}

}  // namespace
