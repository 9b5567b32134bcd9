// The constant operators: true, false, pi, phi and euler in both forms, and the
// numeric constant that keeps the value it is handed.

#include "OperatorHarness.h"
#include "QXConstantOperators.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// One row per constant operator. dValue is the exact result expected from a run, so booleans are
// compared as 1.0 or 0.0.
struct Case {
    OperatorMaker pfnMake;
    const char* pszTag;
    EQXDataType eReturnType, eReturnClass;
    double dValue;  // a boolean as 1 or 0
};

// The true and false operators give a boolean of boolean class. Pi, phi and euler give a number of
// numeric class.
const Case kCases[] = {
    {Make<CQXTrueOperator>, "__OLOTOD__", eQXTypeBoolean, eQXTypeBoolean, 1.0},
    {Make<CQXFalseOperator>, "__OLOFOC__", eQXTypeBoolean, eQXTypeBoolean, 0.0},
    {Make<CQXPiOperator>, "__OLOPOD__", eQXTypeNumber, eQXTypeNumeric, 3.141592653589793},
    {Make<CQXPhiOperator>, "__OLOPOC__", eQXTypeNumber, eQXTypeNumeric, 1.618033988749895},
    {Make<CQXEulerOperator>, "__OLOEOF__", eQXTypeNumber, eQXTypeNumeric, 0.5772156649015329},
};

TEST(ConstantOperators, ValueTypeAndProgramCounterInBothForms)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszTag);
        // Each case is built anew for each form, so the complex run starts from a fresh,
        // non-complex result.
        for (bool bComplex : {false, true}) {
            CBoundOperator bound(c.pfnMake(), {});
            CQXOperator& op = bound.Operator();
            EXPECT_STREQ(op.GetObjectTag(), c.pszTag);
            EXPECT_EQ(op.GetOperandsNeeded(), 0);
            EXPECT_EQ(op.GetOperandsMaximum(), 0);
            EXPECT_EQ(op.GetReturnType(), c.eReturnType);
            EXPECT_EQ(op.GetReturnClass(), c.eReturnClass);
            EXPECT_EQ(op.VerifyOperands(), 0);
            // ASSERT stops the case here, before Run reads a result cell of the wrong type.
            ASSERT_EQ(bound.Result()->GetDataType(), c.eReturnType);
            SOutcome outcome = bound.Run(bComplex);
            ExpectStatus(outcome, 0);
            // EXPECT_EQ on doubles needs bit-exact equality with the table's literal, not
            // closeness.
            EXPECT_EQ(outcome.dReal, c.dValue);
            // Even the complex form leaves a result that started real as real.
            EXPECT_FALSE(outcome.bComplex);
        }
    }
}

// Operands are not checked: a constant verifies whatever it was given.
TEST(ConstantOperators, VerifyWithoutChecks)
{
    CBoundOperator bound(Make<CQXPiOperator>(), {Text("abc"), Undefined()});
    EXPECT_EQ(bound.Operator().VerifyOperands(), 0);
}

// In complex form a result that is already complex gets a zero imaginary part.
TEST(ConstantOperators, ComplexFormClearsTheImaginaryPart)
{
    for (OperatorMaker pfnMake : {Make<CQXPiOperator>, Make<CQXPhiOperator>, Make<CQXEulerOperator>}) {
        CBoundOperator bound(pfnMake(), {});
        // Makes the result the complex value 0 + 5i before the run, so the test can see the
        // operator zero the imaginary part while keeping the result complex.
        ASSERT_EQ(CQXOperator::WriteComplex(bound.Result(), 0.0, 5.0), 0);
        SOutcome outcome = bound.Run(true);
        ExpectStatus(outcome, 0);
        EXPECT_TRUE(outcome.bComplex);
        EXPECT_EQ(outcome.dImaginary, 0.0);
    }
}

TEST(NumericConstantOperator, AdoptsTheHandedValueAsAConstant)
{
    // The live count taken before the scope must come back at its end. That shows the operator
    // deleted the datum it adopted.
    long lLiveBefore = CQXObject::GetLiveObjectCount();
    {
        auto pConstant = std::make_unique<CQXNumericConstantOperator>();
        EXPECT_STREQ(pConstant->GetObjectTag(), "__OLONCO__");
        // CreateOperandList(3) sets both the needed and the maximum count to 3. Verification still
        // passes with no operand filled in.
        pConstant->CreateOperandList(3);
        EXPECT_EQ(pConstant->GetOperandsNeeded(), 3);
        EXPECT_EQ(pConstant->GetOperandsMaximum(), 3);
        EXPECT_EQ(pConstant->VerifyOperands(), 0);

        // release() passes ownership to SetResultOperand, so nothing else deletes pFolded.
        CQXDatum* pFolded = MakeValue(Num(42)).release();
        ASSERT_EQ(pConstant->SetResultOperand(pFolded), pFolded);
        EXPECT_EQ(pFolded->GetDataType(), eQXTypeNumber);
        EXPECT_TRUE(pFolded->IsConstant());
        EXPECT_TRUE(pConstant->OwnsResult());
        // Handed its own result again, it keeps it.
        ASSERT_EQ(pConstant->SetResultOperand(pFolded), pFolded);

        for (bool bComplex : {false, true}) {
            // The run only advances the program counter by one, here from 2 to 3, and leaves the
            // adopted value at 42.
            long pc = 2;
            EXPECT_EQ(bComplex ? pConstant->DoComplexOperation(pc) : pConstant->DoOperation(pc), 0);
            EXPECT_EQ(pc, 3);
            double dValue = 0.0;
            CQXOperator::ReadReal(pFolded, &dValue);
            EXPECT_EQ(dValue, 42.0);
        }
    }
    // The operator deleted the value it owned.
    EXPECT_EQ(CQXObject::GetLiveObjectCount(), lLiveBefore);
}

TEST(NumericConstantOperator, WithoutAValueMakesAnEmptyConstant)
{
    CQXNumericConstantOperator constant;
    // When handed nullptr, the operator makes and owns an undefined constant itself.
    CQXDatum* pResult = constant.SetResultOperand(nullptr);
    ASSERT_NE(pResult, nullptr);
    EXPECT_EQ(pResult->GetDataType(), eQXTypeUndefined);
    EXPECT_TRUE(pResult->IsConstant());
    EXPECT_TRUE(constant.OwnsResult());
}

}  // namespace
