// The arithmetic operators' operand checks: the addition's substitute for strings,
// the increments' refusal of constants, and the default check of the rest.

#include "OperatorHarness.h"
#include "QXArithmeticOperators.h"
#include "QXOperatorID.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// lSubstituteID is the ID GetSubstituteID reports after VerifyOperands, and it is 0 for rows that
// fail or need no substitute.
struct Case {
    const char* pszName;
    OperatorMaker pfnMake;
    std::vector<SValue> vOperands;
    long lStatus;
    long lSubstituteID;
};

// Only addition turns a string operand into a request for concatenation. The other operators
// refuse the same operands with kVerifyTypeMismatch, where addition refuses a boolean with
// kErrorNotANumber. A complex operand with a number returns kVerifyComplexOperand without a
// substitute. Operand counts are checked too: one operand is too few for addition and three are
// too many.
const Case kCases[] = {
    {"1+2", Make<CQXAdditionOperator>, {Num(1), Num(2)}, 0, 0},
    {"\"abc\"+1", Make<CQXAdditionOperator>, {Text("abc"), Num(1)}, kVerifyUseSubstitute, kOpConcatenation},
    {"1+\"abc\"", Make<CQXAdditionOperator>, {Num(1), Text("abc")}, kVerifyUseSubstitute, kOpConcatenation},
    {"true+1", Make<CQXAdditionOperator>, {Bool(true), Num(1)}, kErrorNotANumber, 0},
    {"1+true", Make<CQXAdditionOperator>, {Num(1), Bool(true)}, kErrorNotANumber, 0},
    // The first operand that is not numeric decides.
    {"\"abc\"+true", Make<CQXAdditionOperator>, {Text("abc"), Bool(true)}, kVerifyUseSubstitute, kOpConcatenation},
    {"true+\"abc\"", Make<CQXAdditionOperator>, {Bool(true), Text("abc")}, kErrorNotANumber, 0},
    {"(1+2i)+\"abc\"", Make<CQXAdditionOperator>, {Cplx(1, 2), Text("abc")}, kVerifyUseSubstitute, kOpConcatenation},
    {"(1+2i)+1", Make<CQXAdditionOperator>, {Cplx(1, 2), Num(1)}, kVerifyComplexOperand, 0},
    {"statement+1", Make<CQXAdditionOperator>, {NoValue(), Num(1)}, kErrorNotDefined, 0},
    {"undefined+\"abc\"", Make<CQXAdditionOperator>, {Undefined(), Text("abc")}, kErrorNotDefined, 0},
    {"+ of one operand", Make<CQXAdditionOperator>, {Num(1)}, kErrorTooFewOperands, 0},
    {"+ of three operands", Make<CQXAdditionOperator>, {Num(1), Num(2), Num(3)}, kErrorTooManyOperands, 0},
    {"\"abc\"-1", Make<CQXSubtractionOperator>, {Text("abc"), Num(1)}, kVerifyTypeMismatch, 0},
    {"true/1", Make<CQXDivisionOperator>, {Bool(true), Num(1)}, kVerifyTypeMismatch, 0},
    {"(1+2i)*\"abc\"", Make<CQXMultiplicationOperator>, {Cplx(1, 2), Text("abc")}, kVerifyTypeMismatch, 0},
    {"(1+2i)^2", Make<CQXExponentOperator>, {Cplx(1, 2), Num(2)}, kVerifyComplexOperand, 0},
    {"statement!", Make<CQXFactorialOperator>, {NoValue()}, kErrorNotDefined, 0},
    {"-\"abc\"", Make<CQXNegationOperator>, {Text("abc")}, kVerifyTypeMismatch, 0},
};

TEST(ArithmeticVerification, StatusAndSubstitute)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszName);
        CBoundOperator bound(c.pfnMake(), c.vOperands);
        // Each row checks the status and the substitute ID separately, so a right status with a
        // wrong substitute still fails.
        EXPECT_EQ(bound.Operator().VerifyOperands(), c.lStatus);
        EXPECT_EQ(bound.Operator().GetSubstituteID(), c.lSubstituteID);
    }
}

// 5++ fails with 3050; a non-numeric operand with 3160, a statement's with 3060.
TEST(ArithmeticVerification, IncrementAndDecrementRefuseConstantsAndNonNumbers)
{
    // One operand per row, with the status each of the four operators must return for it.
    struct Row {
        const char* pszName;
        SValue operand;
        long lStatus;
    };
    // A constant is refused whether it is a literal or folded, since the flag on Literal does not
    // matter here. A complex variable returns kVerifyComplexOperand rather than an error code. A
    // statement's value and an undefined one both fail as not defined.
    const Row kRows[] = {
        {"variable", Num(5), 0},
        {"literal", Literal(5, true), kErrorAssignToConstant},
        {"folded constant", Literal(5, false), kErrorAssignToConstant},
        {"complex variable", Cplx(1, 2), kVerifyComplexOperand},
        {"string", Text("abc"), kErrorNotANumber},
        {"boolean", Bool(true), kErrorNotANumber},
        {"statement", NoValue(), kErrorNotDefined},
        {"undefined", Undefined(), kErrorNotDefined},
    };
    const OperatorMaker kMakers[] = {Make<CQXPreIncrementOperator>, Make<CQXPostIncrementOperator>,
                                     Make<CQXPreDecrementOperator>, Make<CQXPostDecrementOperator>};
    // Every operator meets every row, 32 checks in all. The trace joins the operator's tag and the
    // row name so that a failure names both.
    for (OperatorMaker pfnMake : kMakers) {
        for (const Row& row : kRows) {
            CBoundOperator bound(pfnMake(), {row.operand});
            SCOPED_TRACE(std::string(bound.Operator().GetObjectTag()) + " " + row.pszName);
            EXPECT_EQ(bound.Operator().VerifyOperands(), row.lStatus);
        }
    }
}

}  // namespace
