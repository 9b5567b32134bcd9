// The values a context's bound steps keep the addresses of are watched by the
// context's own count of storage moves: another context's moves leave the steps
// standing, and a move of one of their own values, whoever makes it, has them
// bound again before the next run reads it.

#include "ExpressionFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>

namespace {

// A context that allows complex results, so that a script can turn its values
// complex.
void AllowComplex(CQXExecutor& context)
{
    context.SetAllowComplexResults(true);
}

// A parsed expression of 'context', run once, which binds its steps.
CQXExpression* ParseAndBind(CTestContext& context, const char* pszText)
{
    CQXExpression* pParsed = context.Parse(pszText);
    if (pParsed)
        context->EvaluateToNumber(pParsed);
    return pParsed;
}

TEST(BoundStepsWatch, AnotherContextsStorageMovesLeaveTheStepsStanding)
{
    CTestContext quiet;
    quiet.AddNumber("x", 1.5);
    quiet.AddNumber("y", 2.0);
    CQXExpression* pQuiet = ParseAndBind(quiet, "x * 2 + y");
    ASSERT_NE(pQuiet, nullptr);
    ASSERT_TRUE(pQuiet->HoldsKernelFreeRun());

    CTestContext busy(AllowComplex);
    busy.AddNumber("v", 1.0);
    CQXExpression* pBusy = ParseAndBind(busy, "v + 1");
    ASSERT_NE(pBusy, nullptr);
    ASSERT_TRUE(pBusy->HoldsPlainRun());
    for (const char* pszMoves : {"v = sqrt(-4)", "w = 1; w = sqrt(-9); w = 2 * w"}) {
        SCOPED_TRACE(pszMoves);
        busy->EvaluateToNumber(pszMoves);
        ASSERT_EQ(busy->GetLastErrorID(), 0);
        EXPECT_TRUE(pQuiet->HoldsKernelFreeRun()) << "the other context's moves did not touch these steps";
        EXPECT_EQ(quiet->EvaluateToNumber(pQuiet), 5.0);
    }
    EXPECT_FALSE(pBusy->HoldsPlainRun()) << "its own value turned complex";
    EXPECT_EQ(busy->EvaluateToNumber(pBusy), 1.0);
}

// A cosmic value that the steps of two contexts bind: each binding leaves the other
// context's steps reading the count that sees the value move, so that a move
// reaches both, and so does a move of a value only one of them binds.
TEST(BoundStepsWatch, AValueBoundInTwoContextsMovesForBoth)
{
    CTestContext first;
    CTestContext second;
    CQXDatum* pShared = first.AddCosmicNumber("k", 2.0);
    CQXDatum* pOwn = second.AddNumber("m", 10.0);
    ASSERT_NE(pShared, nullptr);
    ASSERT_NE(pOwn, nullptr);
    CQXExpression* pFirst = ParseAndBind(first, "k * 3");
    ASSERT_NE(pFirst, nullptr);
    ASSERT_TRUE(pFirst->HoldsPlainRun());
    CQXExpression* pSecond = ParseAndBind(second, "k + m");
    ASSERT_NE(pSecond, nullptr);
    EXPECT_FALSE(pFirst->HoldsPlainRun()) << "the value it binds is watched for both contexts now";
    EXPECT_EQ(first->EvaluateToNumber(pFirst), 6.0);
    EXPECT_EQ(second->EvaluateToNumber(pSecond), 12.0);

    // The values get storage of the host's, which the next runs read.
    double dHostShared = 7.0;
    double dHostOwn = 20.0;
    for (auto [pValue, pdHost] : {std::pair{pShared, &dHostShared}, std::pair{pOwn, &dHostOwn}}) {
        pValue->SetOwnsValue(false);
        pValue->SetValuePointer(pdHost);
    }
    EXPECT_EQ(first->EvaluateToNumber(pFirst), 21.0);
    EXPECT_EQ(second->EvaluateToNumber(pSecond), 27.0);
    dHostShared = 1.0;
    EXPECT_EQ(first->EvaluateToNumber(pFirst), 3.0);
    EXPECT_EQ(second->EvaluateToNumber(pSecond), 21.0);
}

// Steps bound while the context measures angles in radians take no factor: a
// change of the unit has them bound again, also where a value they bind is watched
// for two contexts, and the other context's steps keep theirs.
TEST(BoundStepsWatch, AChangeOfTheAngleUnitReachesStepsBoundInRadians)
{
    auto InRadians = [](CQXExecutor& e) { e.SetAngleUnit('R'); };
    CTestContext first(InRadians);
    CTestContext second(InRadians);
    ASSERT_NE(first.AddCosmicNumber("angle", 90.0), nullptr);
    CQXExpression* pFirst = ParseAndBind(first, "sin(angle) + cos(angle * 2)");
    CQXExpression* pSecond = ParseAndBind(second, "sin(angle)");
    ASSERT_NE(pFirst, nullptr);
    ASSERT_NE(pSecond, nullptr);
    EXPECT_EQ(first->EvaluateToNumber(pFirst), std::sin(90.0) + std::cos(180.0));
    first->SetAngleUnit('D');
    const double k = first->GetAngleToRadiansFactor();
    EXPECT_EQ(first->EvaluateToNumber(pFirst), std::sin(90.0 * k) + std::cos(180.0 * k));
    EXPECT_EQ(second->EvaluateToNumber(pSecond), std::sin(90.0));
    first->SetAngleUnit('R');
    EXPECT_EQ(first->EvaluateToNumber(pFirst), std::sin(90.0) + std::cos(180.0));
    EXPECT_TRUE(pFirst->HoldsPlainRun());
}

// An expression that is one variable runs no step and hands over the variable's
// number where it was bound: a move of the variable has it read where it went.
TEST(BoundStepsWatch, ALoneOperandIsReadWhereItsStorageMoved)
{
    CTestContext context;
    CQXDatum* pValue = context.AddNumber("x", 1.5);
    ASSERT_NE(pValue, nullptr);
    CQXExpression* pParsed = ParseAndBind(context, "x");
    ASSERT_NE(pParsed, nullptr);
    ASSERT_TRUE(pParsed->HoldsKernelFreeRun());
    double dHost = 8.0;
    pValue->SetOwnsValue(false);
    pValue->SetValuePointer(&dHost);
    EXPECT_EQ(context->EvaluateToNumber(pParsed), 8.0);
    dHost = -3.0;
    EXPECT_EQ(context->EvaluateToNumber(pParsed), -3.0);
    EXPECT_TRUE(pParsed->HoldsKernelFreeRun()) << "bound again where the value went";
}

// The count that watched a value goes with the last of the context and the values
// it watched, in either order: a value that outlives the context still tells its
// moves.
TEST(BoundStepsWatch, AValueOutlivesTheContextWhoseStepsWatchedIt)
{
    CTestContext keeper;  // keeps the cosmic tables
    auto pGone = std::make_unique<CTestContext>();
    CQXDatum* pValue = pGone->AddCosmicNumber("survivor", 4.0);
    ASSERT_NE(pValue, nullptr);
    CQXExpression* pParsed = ParseAndBind(*pGone, "survivor - 1");
    ASSERT_NE(pParsed, nullptr);
    ASSERT_TRUE(pParsed->HoldsPlainRun());
    pGone.reset();
    pValue->SetDatumType(eQXTypeNumber);  // a move, told to the count the value holds
    EXPECT_EQ(keeper->EvaluateToNumber("survivor + 1"), 1.0);
}

}  // namespace
