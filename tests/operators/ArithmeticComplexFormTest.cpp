// The arithmetic operators' complex forms: complex results, real results from real
// operands, division by a zero modulus and powers of negative real bases.

#include "OperatorHarness.h"
#include "QXArithmeticOperators.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct Case {
    const char* pszName;
    OperatorMaker pfnMake;
    std::vector<SValue> vOperands;
    long lStatus;
    double dReal, dImaginary;
    bool bComplex;  // the result has the complex type
};

const double kSqrt3 = std::sqrt(3.0);

const Case kCases[] = {
    {"(1+2i)+(3-i)", Make<CQXAdditionOperator>, {Cplx(1, 2), Cplx(3, -1)}, 0, 4, 1, true},
    {"(1+2i)-(3-i)", Make<CQXSubtractionOperator>, {Cplx(1, 2), Cplx(3, -1)}, 0, -2, 3, true},
    {"(1+2i)*(3-i)", Make<CQXMultiplicationOperator>, {Cplx(1, 2), Cplx(3, -1)}, 0, 5, 5, true},
    {"(1+2i)/(3-i)", Make<CQXDivisionOperator>, {Cplx(1, 2), Cplx(3, -1)}, 0, 0.1, 0.7, true},
    {"2*(0+1i)", Make<CQXMultiplicationOperator>, {Num(2), Cplx(0, 1)}, 0, 0, 2, true},
    {"(1+0i)+2 stays complex", Make<CQXAdditionOperator>, {Cplx(1, 0), Num(2)}, 0, 3, 0, true},
    {"2+3 stays real", Make<CQXAdditionOperator>, {Num(2), Num(3)}, 0, 5, 0, false},
    {"6/3 stays real", Make<CQXDivisionOperator>, {Num(6), Num(3)}, 0, 2, 0, false},
    {"5/0", Make<CQXDivisionOperator>, {Num(5), Num(0)}, kErrorDivisionByZero, 0, 0, false},
    {"(1+2i)/(0+0i)", Make<CQXDivisionOperator>, {Cplx(1, 2), Cplx(0, 0)}, kErrorDivisionByZero, 0, 0, false},
    {"(1+2i)/-0.0", Make<CQXDivisionOperator>, {Cplx(1, 2), Num(-0.0)}, kErrorDivisionByZero, 0, 0, false},
    {"(-8)^2", Make<CQXExponentOperator>, {Num(-8), Num(2)}, 0, 64, 0, false},
    {"(-8)^(1/3)", Make<CQXExponentOperator>, {Num(-8), Num(1.0 / 3.0)}, 0, 1, kSqrt3, true},
    {"(-4)^0.5", Make<CQXExponentOperator>, {Num(-4), Num(0.5)}, 0, 0, 2, true},
    {"(0+1i)^2", Make<CQXExponentOperator>, {Cplx(0, 1), Num(2)}, 0, -1, 0, true},
    {"e^(0+pi i)", Make<CQXExponentOperator>, {Num(std::exp(1.0)), Cplx(0, M_PI)}, 0, -1, 0, true},
    {"-(3+4i)", Make<CQXNegationOperator>, {Cplx(3, 4)}, 0, -3, -4, true},
    {"-(3+0i) is real", Make<CQXNegationOperator>, {Cplx(3, 0)}, 0, -3, 0, false},
    {"-(0+0i) is +0", Make<CQXNegationOperator>, {Cplx(0, 0)}, 0, 0, 0, false},
    {"+(3+4i)", Make<CQXPositiveOperator>, {Cplx(3, 4)}, 0, 3, 4, true},
    {"+(3+0i) stays complex", Make<CQXPositiveOperator>, {Cplx(3, 0)}, 0, 3, 0, true},
    {"+(-0.0)", Make<CQXPositiveOperator>, {Num(-0.0)}, 0, -0.0, 0, false},
    {"square (1+2i)", Make<CQXSquareOperator>, {Cplx(1, 2), Num(2)}, 0, -3, 4, true},
    {"square 3 with a complex exponent", Make<CQXSquareOperator>, {Num(3), Cplx(2, 0)}, 0, 9, 0, true},
    {"square 3", Make<CQXSquareOperator>, {Num(3), Num(2)}, 0, 9, 0, false},
    {"cube (1+1i)", Make<CQXCubeOperator>, {Cplx(1, 1), Num(3)}, 0, -2, 2, true},
    {"cube -2", Make<CQXCubeOperator>, {Num(-2), Num(3)}, 0, -8, 0, false},
    {"(7+3i)%3", Make<CQXModuloOperator>, {Cplx(7, 3), Num(3)}, 0, 1, 0, false},
    {"(7+3i)%0", Make<CQXModuloOperator>, {Cplx(7, 3), Num(0)}, kErrorDivisionByZero, 0, 0, false},
    {"(3+1i)!", Make<CQXFactorialOperator>, {Cplx(3, 1)}, 0, 6, 0, false},
    {"171!", Make<CQXFactorialOperator>, {Num(171)}, kErrorOverflow, 0, 0, false},
};

TEST(ArithmeticComplexForm, ResultsStatusesAndProgramCounter)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszName);
        CBoundOperator bound(c.pfnMake(), c.vOperands);
        SOutcome outcome = bound.Run(true);
        ExpectStatus(outcome, c.lStatus);
        EXPECT_NEAR(outcome.dReal, c.dReal, 1e-12);
        EXPECT_NEAR(outcome.dImaginary, c.dImaginary, 1e-12);
        EXPECT_EQ(outcome.bComplex, c.bComplex);
        if (c.dReal == 0.0 && c.lStatus == 0) {
            EXPECT_EQ(std::signbit(outcome.dReal), std::signbit(c.dReal)) << "sign of zero";
        }
    }
}

// The real form finds no real power of a negative base under a fractional exponent
// (200); the complex run of the same operator then takes the complex logarithm.
TEST(ArithmeticComplexForm, NegativeRealBaseUnderFractionalExponentTakesTheComplexPath)
{
    CBoundOperator bound(Make<CQXExponentOperator>(), {Num(-8), Num(1.0 / 3.0)});
    ExpectStatus(bound.Run(false), kStatusResultNeedsComplex);
    SOutcome outcome = bound.Run(true);
    ExpectStatus(outcome, 0);
    EXPECT_TRUE(outcome.bComplex);
    EXPECT_NEAR(outcome.dReal, 1.0, 1e-12);
    EXPECT_NEAR(outcome.dImaginary, 1.732050807569, 1e-12);
}

// A complex divisor whose parts are tiny is no zero divisor: its modulus does not
// underflow when it is formed.
TEST(ArithmeticComplexForm, ComplexDivisionByATinyDivisorIsNoDivisionByZero)
{
    CBoundOperator bound(Make<CQXDivisionOperator>(), {Cplx(1, 1), Num(1e-200)});
    SOutcome outcome = bound.Run(true);
    ExpectStatus(outcome, 0);
    ExpectNumber(outcome.dReal, 1e200);
    ExpectNumber(outcome.dImaginary, 1e200);
}

// The logarithm of a zero base is infinite; a real exponent must not multiply it by
// its zero imaginary part, which gives NaN.
TEST(ArithmeticComplexForm, ComplexZeroBaseUnderRealExponentIsZero)
{
    CBoundOperator bound(Make<CQXExponentOperator>(), {Cplx(0, 0), Num(2)});
    SOutcome outcome = bound.Run(true);
    ExpectStatus(outcome, 0);
    ExpectNumber(outcome.dReal, 0.0);
    ExpectNumber(outcome.dImaginary, 0.0);
}

// A failed complex division leaves the result as it was.
TEST(ArithmeticComplexForm, DivisionByZeroModulusLeavesTheResult)
{
    CBoundOperator bound(Make<CQXDivisionOperator>(), {Cplx(1, 2), Cplx(3, -1)});
    ExpectStatus(bound.Run(true), 0);
    double dZero = 0.0;
    bound.Operand(1).SetValue(0, &dZero);
    bound.Operand(1).SetValue(1, &dZero);
    SOutcome outcome = bound.Run(true);
    ExpectStatus(outcome, kErrorDivisionByZero);
    EXPECT_NEAR(outcome.dReal, 0.1, 1e-15);
    EXPECT_NEAR(outcome.dImaginary, 0.7, 1e-15);
}

// Real operands clear the imaginary part a complex result kept from an earlier run;
// the real form leaves it alone.
TEST(ArithmeticComplexForm, RealOperandsClearAnEarlierImaginaryPart)
{
    const OperatorMaker kMakers[] = {Make<CQXAdditionOperator>, Make<CQXMultiplicationOperator>,
                                     Make<CQXExponentOperator>, Make<CQXSquareOperator>,
                                     Make<CQXCubeOperator>, Make<CQXModuloOperator>};
    for (OperatorMaker pfnMake : kMakers) {
        CBoundOperator bound(pfnMake(), {Num(2), Num(3)});
        SCOPED_TRACE(bound.Operator().GetObjectTag());
        const double dImaginary = 9.0;
        ASSERT_EQ(CQXOperator::WriteComplex(bound.Result(), 1.0, dImaginary), 0);
        SOutcome real = bound.Run(false);
        EXPECT_EQ(real.dImaginary, dImaginary);
        SOutcome complex = bound.Run(true);
        ExpectStatus(complex, 0);
        EXPECT_TRUE(complex.bComplex);
        EXPECT_EQ(complex.dImaginary, 0.0);
        EXPECT_EQ(complex.dReal, real.dReal);
    }
}

}  // namespace
