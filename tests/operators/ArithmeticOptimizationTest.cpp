// Optimization of the arithmetic operators: constant additions fold into numeric
// constants, literal exponents 0, 2 and 3 pick a constant, the square or the cube.

#include "OperatorHarness.h"
#include "QXArithmeticOperators.h"
#include "QXConstantOperators.h"
#include "QXOperatorFactory.h"
#include "QXOperatorID.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

// Each row names an operator and its operands. lStatus is what Optimize must return, and
// lSubstituteID is the ID GetSubstituteID must report afterwards, 0 when nothing replaces the
// operator. dFolded is checked only for rows whose substitute is the numeric constant.
struct Case {
    const char* pszName;
    OperatorMaker pfnMake;
    std::vector<SValue> vOperands;
    long lStatus;
    long lSubstituteID;
    double dFolded;  // the result written for a numeric constant
};

// The base of the "NaN^0" row: the exponent 0 alone decides the fold to 1, so even a NaN base
// folds to 1.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Only addition folds two constants; "2*3" and "2-3" keep their operators. A power picks a
// substitute only for the exponents 0, 2 and 3 given as literals with the flag true. "x^(1+1)"
// carries the same 2 with the flag false and is not replaced. Addition folds under either flag, as
// "0.5+0.25" shows. A variable on either side, as in "x+3", stops the fold.
const Case kCases[] = {
    {"2+3", Make<CQXAdditionOperator>, {Literal(2, true), Literal(3, true)}, kVerifyUseSubstitute, kOpNumericConstant, 5},
    {"0.5+0.25", Make<CQXAdditionOperator>, {Literal(0.5, false), Literal(0.25, false)}, kVerifyUseSubstitute, kOpNumericConstant, 0.75},
    {"x+3", Make<CQXAdditionOperator>, {Num(2), Literal(3, true)}, 0, 0, 0},
    {"3+x", Make<CQXAdditionOperator>, {Literal(3, true), Num(2)}, 0, 0, 0},
    {"x^2", Make<CQXExponentOperator>, {Num(7), Literal(2, true)}, kVerifyUseSubstitute, kOpSquare, 0},
    {"x^3", Make<CQXExponentOperator>, {Num(7), Literal(3, true)}, kVerifyUseSubstitute, kOpCube, 0},
    {"x^0", Make<CQXExponentOperator>, {Num(7), Literal(0, true)}, kVerifyUseSubstitute, kOpNumericConstant, 1},
    {"NaN^0", Make<CQXExponentOperator>, {Num(kNaN), Literal(0, true)}, kVerifyUseSubstitute, kOpNumericConstant, 1},
    {"x^2.5", Make<CQXExponentOperator>, {Num(7), Literal(2.5, false)}, 0, 0, 0},
    {"x^(1+1)", Make<CQXExponentOperator>, {Num(7), Literal(2, false)}, 0, 0, 0},
    {"x^4", Make<CQXExponentOperator>, {Num(7), Literal(4, true)}, 0, 0, 0},
    {"x^y", Make<CQXExponentOperator>, {Num(7), Num(2)}, 0, 0, 0},
    {"2*3", Make<CQXMultiplicationOperator>, {Literal(2, true), Literal(3, true)}, 0, 0, 0},
    {"2-3", Make<CQXSubtractionOperator>, {Literal(2, true), Literal(3, true)}, 0, 0, 0},
};

TEST(ArithmeticOptimization, StatusSubstituteAndFoldedValue)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszName);
        CBoundOperator bound(c.pfnMake(), c.vOperands);
        // Each row's operands must pass verification first, so that a failed check cannot pass for
        // an Optimize result.
        ASSERT_EQ(bound.Operator().VerifyOperands(), 0);
        EXPECT_EQ(bound.Operator().Optimize(), c.lStatus);
        EXPECT_EQ(bound.Operator().GetSubstituteID(), c.lSubstituteID);
        // The fold writes its value into the bound result operand during Optimize, so the value
        // can be read without a run.
        if (c.lSubstituteID == kOpNumericConstant) {
            double dFolded = 0.0;
            CQXOperator::ReadReal(bound.Result(), &dFolded);
            EXPECT_EQ(dFolded, c.dFolded);
        }
    }
}

// The substitution as optimization performs it: the substitute takes the operands
// last first and adopts the result value unchanged, with the owner's flag.
std::unique_ptr<CQXOperator> Substitute(CQXOperatorFactory& factory, CQXOperator& old)
{
    // GetOperator returns a fresh operator for the ID, or null for an ID with no class, and null
    // is passed on to the caller. The unique_ptr owns the new operator.
    std::unique_ptr<CQXOperator> pNew(factory.GetOperator(old.GetSubstituteID()));
    if (!pNew)
        return pNew;
    // The capacity is used rather than the count of operands needed, so every slot of the old
    // operator is carried over.
    long lCapacity = old.GetOperandCapacity();
    pNew->CreateOperandList(lCapacity);
    // With capacity 2, slot 1 is assigned first and slot 0 second. This is the order optimization
    // uses.
    for (long i = lCapacity - 1; i >= 0; --i)
        pNew->AssignOperand(old.GetOperandByIndex(i));
    // The result datum is shared, not rebuilt. The old operator drops its ownership flag so that
    // only the substitute still claims the result.
    pNew->SetResultOperand(old.GetResultOperand());
    pNew->SetOwnsResult(old.OwnsResult());
    old.SetOwnsResult(false);
    return pNew;
}

// 1+2+3 folds completely: the first sum becomes a constant, so the second addition
// sees two constants and folds in turn.
TEST(ArithmeticOptimization, ChainOfConstantAdditionsFoldsCompletely)
{
    CQXOperatorFactory factory;
    CBoundOperator first(Make<CQXAdditionOperator>(), {Literal(1, true), Literal(2, true)});
    ASSERT_EQ(first.Operator().Optimize(), kVerifyUseSubstitute);
    std::unique_ptr<CQXOperator> pConstant = Substitute(factory, first.Operator());
    ASSERT_NE(pConstant, nullptr);
    // A folded sum still needs two operands, the ones it adopted, and passes their check.
    EXPECT_STREQ(pConstant->GetObjectTag(), "__OLONCO__");
    EXPECT_EQ(pConstant->GetOperandsNeeded(), 2);
    EXPECT_EQ(pConstant->VerifyOperands(), 0);
    EXPECT_TRUE(pConstant->OwnsResult());

    // The folded sum's result is a constant datum. That lets it serve as an operand of the next
    // addition and be folded again.
    CQXDatum* pSum = pConstant->GetResultOperand();
    EXPECT_TRUE(pSum->IsConstant());
    auto pThree = MakeValue(Literal(3, true));
    // The second addition is built by hand. The literal 3 is assigned first and the sum second, in
    // the same last-first order Substitute uses.
    CQXAdditionOperator second;
    second.CreateOperandList(2);
    second.AssignOperand(pThree.get());
    second.AssignOperand(pSum);
    second.SetResultOperand(nullptr);
    // Both operands are now constants, 3 and the folded 3, so this addition folds as well.
    ASSERT_EQ(second.Optimize(), kVerifyUseSubstitute);
    std::unique_ptr<CQXOperator> pTotal = Substitute(factory, second);
    ASSERT_NE(pTotal, nullptr);

    for (CQXOperator* pOperator : {pConstant.get(), pTotal.get()}) {
        // A folded constant still advances the program counter by one, from 4 to 5, like any
        // operator it replaces.
        long pc = 4;
        EXPECT_EQ(pOperator->DoOperation(pc), 0);
        EXPECT_EQ(pc, 5);
    }
    double dTotal = 0.0;
    CQXOperator::ReadReal(pTotal->GetResultOperand(), &dTotal);
    // 1+2 folds to 3, and 3+3 folds to 6.
    EXPECT_EQ(dTotal, 6.0);
}

// The square and cube that replace x^2 and x^3 give the power's results.
TEST(ArithmeticOptimization, SquareAndCubeStandInForThePower)
{
    CQXOperatorFactory factory;
    for (double dExponent : {2.0, 3.0}) {
        SCOPED_TRACE(dExponent);
        // A negative base makes the sign of the cube visible: (-1.5)^2 = 2.25 and (-1.5)^3 =
        // -3.375.
        CBoundOperator power(Make<CQXExponentOperator>(), {Num(-1.5), Literal(dExponent, true)});
        // The power's own real result is taken before Optimize and serves as the reference.
        double dPower = power.Run(false).dReal;
        ASSERT_EQ(power.Operator().Optimize(), kVerifyUseSubstitute);
        std::unique_ptr<CQXOperator> pSubstitute = Substitute(factory, power.Operator());
        ASSERT_NE(pSubstitute, nullptr);
        long pc = 0;
        EXPECT_EQ(pSubstitute->DoOperation(pc), 0);
        double dResult = 0.0;
        CQXOperator::ReadReal(pSubstitute->GetResultOperand(), &dResult);
        // The comparison is exact: the square or cube must give the very bits the power gave.
        EXPECT_EQ(dResult, dPower);
    }
}

}  // namespace
