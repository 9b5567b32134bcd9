// The arithmetic operators' real forms: results, error IDs and the program counter,
// over zero divisors, signed zeros, infinities, NaN, huge and tiny magnitudes,
// factorial limits and powers of negative bases.

#include "OperatorHarness.h"
#include "QXArithmeticKernels.h"
#include "QXArithmeticOperators.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

// Infinity and NaN feed the rows on overflow, invalid operations and the range checks before a
// cast.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// -2^63 is exact as a double and is the lowest int64. Its negation, 2^63, lies just outside the
// int64 range and is used that way below.
constexpr double kInt64Min = -9223372036854775808.0;

// dExpected is checked on every row, failed ones included, because a failing real form writes 0.
struct Case {
    const char* pszName;
    OperatorMaker pfnMake;
    std::vector<SValue> vOperands;
    long lStatus;
    double dExpected;  // also on failure: the real forms write 0 then
};

// Remainder and factorial truncate toward zero. "7.9%3.2" is 7 % 3 = 1, and "5%0.5" truncates the
// divisor to 0, so it fails as a division by zero. A remainder takes the sign of the dividend:
// -7%3 = -1 and 7%-3 = 1. "3.7!" is 3! = 6, and "-0.5!" truncates to 0!, which is 1. A negative
// base under an integer exponent stays real, but under a fractional one it returns
// kStatusResultNeedsComplex and 0. 2^63 mod 3 is 2, so -2^63 % 3 gives -2.
const Case kCases[] = {
    {"2+3", Make<CQXAdditionOperator>, {Num(2), Num(3)}, 0, 5.0},
    {"inf+-inf", Make<CQXAdditionOperator>, {Num(kInf), Num(-kInf)}, 0, kNaN},
    {"1e308+1e308", Make<CQXAdditionOperator>, {Num(1e308), Num(1e308)}, 0, kInf},
    {"-0+-0", Make<CQXAdditionOperator>, {Num(-0.0), Num(-0.0)}, 0, -0.0},
    {"5-7", Make<CQXSubtractionOperator>, {Num(5), Num(7)}, 0, -2.0},
    {"1e-320-1e-320", Make<CQXSubtractionOperator>, {Num(1e-320), Num(1e-320)}, 0, 0.0},
    {"2*7", Make<CQXMultiplicationOperator>, {Num(2), Num(7)}, 0, 14.0},
    {"1e-200*1e-200", Make<CQXMultiplicationOperator>, {Num(1e-200), Num(1e-200)}, 0, 0.0},
    {"1e200*-1e200", Make<CQXMultiplicationOperator>, {Num(1e200), Num(-1e200)}, 0, -kInf},
    {"inf*0", Make<CQXMultiplicationOperator>, {Num(kInf), Num(0)}, 0, kNaN},
    {"7/2", Make<CQXDivisionOperator>, {Num(7), Num(2)}, 0, 3.5},
    {"5/0", Make<CQXDivisionOperator>, {Num(5), Num(0)}, kErrorDivisionByZero, 0.0},
    {"5/-0.0", Make<CQXDivisionOperator>, {Num(5), Num(-0.0)}, kErrorDivisionByZero, 0.0},
    {"0/0", Make<CQXDivisionOperator>, {Num(0), Num(0)}, kErrorDivisionByZero, 0.0},
    {"1/inf", Make<CQXDivisionOperator>, {Num(1), Num(kInf)}, 0, 0.0},
    {"-1/inf", Make<CQXDivisionOperator>, {Num(-1), Num(kInf)}, 0, -0.0},
    {"1/1e-320", Make<CQXDivisionOperator>, {Num(1), Num(1e-320)}, 0, kInf},
    {"NaN/2", Make<CQXDivisionOperator>, {Num(kNaN), Num(2)}, 0, kNaN},
    {"7.9%3.2", Make<CQXModuloOperator>, {Num(7.9), Num(3.2)}, 0, 1.0},
    {"-7%3", Make<CQXModuloOperator>, {Num(-7), Num(3)}, 0, -1.0},
    {"7%-3", Make<CQXModuloOperator>, {Num(7), Num(-3)}, 0, 1.0},
    {"5%0", Make<CQXModuloOperator>, {Num(5), Num(0)}, kErrorDivisionByZero, 0.0},
    {"5%0.5", Make<CQXModuloOperator>, {Num(5), Num(0.5)}, kErrorDivisionByZero, 0.0},
    {"7%-0.9", Make<CQXModuloOperator>, {Num(7), Num(-0.9)}, kErrorDivisionByZero, 0.0},
    {"-2^63%3", Make<CQXModuloOperator>, {Num(kInt64Min), Num(3)}, 0, -2.0},
    {"0!", Make<CQXFactorialOperator>, {Num(0)}, 0, 1.0},
    {"1!", Make<CQXFactorialOperator>, {Num(1)}, 0, 1.0},
    {"5!", Make<CQXFactorialOperator>, {Num(5)}, 0, 120.0},
    {"3.7!", Make<CQXFactorialOperator>, {Num(3.7)}, 0, 6.0},
    {"-0.5!", Make<CQXFactorialOperator>, {Num(-0.5)}, 0, 1.0},
    {"171!", Make<CQXFactorialOperator>, {Num(171)}, kErrorOverflow, 0.0},
    {"1e18!", Make<CQXFactorialOperator>, {Num(1e18)}, kErrorOverflow, 0.0},
    {"-1!", Make<CQXFactorialOperator>, {Num(-1)}, kErrorResultNotDefined, 0.0},
    {"2^10", Make<CQXExponentOperator>, {Num(2), Num(10)}, 0, 1024.0},
    {"2^0.5", Make<CQXExponentOperator>, {Num(2), Num(0.5)}, 0, std::sqrt(2.0)},
    {"4^-0.5", Make<CQXExponentOperator>, {Num(4), Num(-0.5)}, 0, 0.5},
    {"(-2)^2", Make<CQXExponentOperator>, {Num(-2), Num(2)}, 0, 4.0},
    {"(-2)^3", Make<CQXExponentOperator>, {Num(-2), Num(3)}, 0, -8.0},
    {"(-8)^-2", Make<CQXExponentOperator>, {Num(-8), Num(-2)}, 0, 0.015625},
    {"(-8)^(1/3)", Make<CQXExponentOperator>, {Num(-8), Num(1.0 / 3.0)}, kStatusResultNeedsComplex, 0.0},
    {"(-8)^-0.5", Make<CQXExponentOperator>, {Num(-8), Num(-0.5)}, kStatusResultNeedsComplex, 0.0},
    {"(-2)^inf", Make<CQXExponentOperator>, {Num(-2), Num(kInf)}, 0, kInf},
    {"(-0.5)^inf", Make<CQXExponentOperator>, {Num(-0.5), Num(kInf)}, 0, 0.0},
    {"(-2)^NaN", Make<CQXExponentOperator>, {Num(-2), Num(kNaN)}, 0, kNaN},
    {"NaN^0", Make<CQXExponentOperator>, {Num(kNaN), Num(0)}, 0, 1.0},
    {"(-0)^0.5", Make<CQXExponentOperator>, {Num(-0.0), Num(0.5)}, 0, 0.0},
    {"0^-1", Make<CQXExponentOperator>, {Num(0), Num(-1)}, 0, kInf},
    {"10^400", Make<CQXExponentOperator>, {Num(10), Num(400)}, 0, kInf},
    {"-(5)", Make<CQXNegationOperator>, {Num(5)}, 0, -5.0},
    {"-(0)", Make<CQXNegationOperator>, {Num(0)}, 0, 0.0},
    {"-(-0.0)", Make<CQXNegationOperator>, {Num(-0.0)}, 0, 0.0},
    {"-(inf)", Make<CQXNegationOperator>, {Num(kInf)}, 0, -kInf},
    {"-(NaN)", Make<CQXNegationOperator>, {Num(kNaN)}, 0, kNaN},
    {"+(-0.0)", Make<CQXPositiveOperator>, {Num(-0.0)}, 0, -0.0},
    {"+(3)", Make<CQXPositiveOperator>, {Num(3)}, 0, 3.0},
    {"square 3", Make<CQXSquareOperator>, {Num(3), Num(2)}, 0, 9.0},
    {"square -1e200", Make<CQXSquareOperator>, {Num(-1e200), Num(2)}, 0, kInf},
    {"cube -2", Make<CQXCubeOperator>, {Num(-2), Num(3)}, 0, -8.0},
    {"cube 1e-110", Make<CQXCubeOperator>, {Num(1e-110), Num(3)}, 0, 0.0},
};

TEST(ArithmeticRealForm, ResultsStatusesAndProgramCounter)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszName);
        CBoundOperator bound(c.pfnMake(), c.vOperands);
        SOutcome outcome = bound.Run(false);
        ExpectStatus(outcome, c.lStatus);
        ExpectNumber(outcome.dReal, c.dExpected);
        // No real run marks its result complex, whatever the status.
        EXPECT_FALSE(outcome.bComplex);
    }
}

// A double outside the int64 range has no defined cast in C++: remainder and
// factorial check the range first and take NaN, the infinities and every magnitude
// of 2^63 and above as -2^63. So a huge factorial argument is "negative" (3150), and
// -2^63 % -1, which overflows in C++, gives 0.
TEST(ArithmeticRealForm, OutOfRangeTruncationsAreCheckedBeforeTheCast)
{
    // A value out of range is taken as -2^63. For 1e300, NaN and 2^63, -2^63 % 7 gives -1, since
    // 2^63 = 8^21 leaves 1 after division by 7. inf%-1 becomes -2^63 % -1, which is 0. 5%inf
    // becomes 5 % -2^63, which is 5. NaN, the infinities, 1e19 and 2^63 as factorial arguments all
    // become -2^63, which counts as negative. 2^63-1024 is the largest double below 2^63: it
    // truncates normally and overflows.
    const Case kTruncations[] = {
        {"-2^63%-1", Make<CQXModuloOperator>, {Num(kInt64Min), Num(-1)}, 0, 0.0},
        {"1e300%7", Make<CQXModuloOperator>, {Num(1e300), Num(7)}, 0, -1.0},
        {"-1e300%7", Make<CQXModuloOperator>, {Num(-1e300), Num(7)}, 0, -1.0},
        {"2^63%7", Make<CQXModuloOperator>, {Num(-kInt64Min), Num(7)}, 0, -1.0},
        {"NaN%7", Make<CQXModuloOperator>, {Num(kNaN), Num(7)}, 0, -1.0},
        {"inf%-1", Make<CQXModuloOperator>, {Num(kInf), Num(-1)}, 0, 0.0},
        {"5%inf", Make<CQXModuloOperator>, {Num(5), Num(kInf)}, 0, 5.0},
        {"5%NaN", Make<CQXModuloOperator>, {Num(5), Num(kNaN)}, 0, 5.0},
        {"NaN!", Make<CQXFactorialOperator>, {Num(kNaN)}, kErrorResultNotDefined, 0.0},
        {"inf!", Make<CQXFactorialOperator>, {Num(kInf)}, kErrorResultNotDefined, 0.0},
        {"-inf!", Make<CQXFactorialOperator>, {Num(-kInf)}, kErrorResultNotDefined, 0.0},
        {"1e19!", Make<CQXFactorialOperator>, {Num(1e19)}, kErrorResultNotDefined, 0.0},
        {"2^63!", Make<CQXFactorialOperator>, {Num(-kInt64Min)}, kErrorResultNotDefined, 0.0},
        {"(2^63-1024)!", Make<CQXFactorialOperator>, {Num(9223372036854774784.0)}, kErrorOverflow, 0.0},
    };
    for (const Case& c : kTruncations) {
        SCOPED_TRACE(c.pszName);
        CBoundOperator bound(c.pfnMake(), c.vOperands);
        SOutcome outcome = bound.Run(false);
        ExpectStatus(outcome, c.lStatus);
        ExpectNumber(outcome.dReal, c.dExpected);
    }
}

// The largest factorial a double holds, multiplied from 170 down: within rounding
// of the true value.
TEST(ArithmeticRealForm, FactorialOf170IsFinite)
{
    CBoundOperator bound(Make<CQXFactorialOperator>(), {Num(170)});
    SOutcome outcome = bound.Run(false);
    ExpectStatus(outcome, 0);
    // The result is compared by ratio, so the bound is a relative error of 1e-14 at a magnitude
    // near 1e306.
    EXPECT_NEAR(outcome.dReal / 7.257415615307999e306, 1.0, 1e-14);
}

// The kernels that the optimized resolver will inline agree with the classes on
// every row they serve.
TEST(ArithmeticRealForm, KernelsGiveTheClassesResults)
{
    // Each kernel takes the two operands and an output pointer and returns the same kind of status
    // the operator returns.
    struct KernelCase {
        double a, b;
        long (*pfnKernel)(double, double, double*);
        OperatorMaker pfnMake;
    };
    // Most rows fail or sit at an edge: 5/0, the truncated remainder, -2^63 % -1, a fractional
    // power of a negative base and an odd integer power of one.
    const KernelCase kKernelCases[] = {
        {5, 0, QXK_Divide, Make<CQXDivisionOperator>},
        {7.9, 3.2, QXK_Remainder, Make<CQXModuloOperator>},
        {kInt64Min, -1, QXK_Remainder, Make<CQXModuloOperator>},
        {-8, 0.5, QXK_Power, Make<CQXExponentOperator>},
        {-8, 3, QXK_Power, Make<CQXExponentOperator>},
    };
    for (const KernelCase& c : kKernelCases) {
        SCOPED_TRACE(c.a);
        // The output starts at -1, not 0. A kernel that writes nothing on failure then differs
        // from a class that writes 0.
        double dKernel = -1.0;
        long lKernel = c.pfnKernel(c.a, c.b, &dKernel);
        CBoundOperator bound(c.pfnMake(), {Num(c.a), Num(c.b)});
        SOutcome outcome = bound.Run(false);
        // The raw status values must match, not just pass or fail alike.
        EXPECT_EQ(outcome.lStatus, lKernel);
        ExpectNumber(outcome.dReal, dKernel);
    }
}

// A power with the exponent 1 gives pow's bits, the sign and payload of a NaN, quiet
// or signalling, included, at the edges and over bases of any bits.
TEST(ArithmeticRealForm, APowerOfOneHasPowsBits)
{
    // memcpy reinterprets the 64-bit pattern as a double without the undefined behaviour of a
    // pointer cast.
    auto WithBits = [](std::uint64_t ullBits) {
        double dValue = 0.0;
        std::memcpy(&dValue, &ullBits, sizeof dValue);
        return dValue;
    };
    // Besides the NaNs, the bases cover both zeros, subnormals, the largest finite double and both
    // infinities.
    std::vector<double> vBases = {
        0.0, -0.0, 1e-320, -1e-320, 1.5, -2.5, 1.7976931348623157e308, -kInf, kInf,
        WithBits(0x7ff8000000000000), WithBits(0xfff8000000000000),  // quiet NaNs, of either sign
        WithBits(0x7ff4000000000123), WithBits(0xfff0000000000001),  // signalling, with payloads
    };
    // The fixed seed makes the 65,536 random bit patterns the same on every run.
    std::mt19937_64 tBits(7);
    for (int i = 0; i < 1 << 16; ++i)
        vBases.push_back(WithBits(tBits()));
    volatile double dOne = 1.0;  // a known 1 would let the compiler fold pow
    for (double dBase : vBases) {
        double dPower = 0.0;
        EXPECT_EQ(QXK_Power(dBase, dOne, &dPower), 0);
        double dPow = std::pow(dBase, dOne);
        // memcmp compares the bytes, so a NaN's sign and payload and the sign of a zero count
        // here, where == would not compare them.
        EXPECT_EQ(std::memcmp(&dPower, &dPow, sizeof dPow), 0) << dBase;
    }
}

TEST(ArithmeticRealForm, DivisionWorksAgainAfterAZeroDivisor)
{
    // The first run fails with 5/0. The second run shows that the failure leaves nothing behind
    // that blocks a later division: 5/2 gives 2.5.
    CBoundOperator bound(Make<CQXDivisionOperator>(), {Num(5), Num(0)});
    ExpectStatus(bound.Run(false), kErrorDivisionByZero);
    double dTwo = 2.0;
    bound.Operand(1).SetValue(&dTwo);
    SOutcome outcome = bound.Run(false);
    ExpectStatus(outcome, 0);
    ExpectNumber(outcome.dReal, 2.5);
}

// x = 5: x++ gives 5 and leaves 6, ++x then gives 7; x-- gives 7 and leaves 6, --x
// gives 5. The operand is changed in place.
TEST(ArithmeticRealForm, IncrementAndDecrementChangeTheOperandInPlace)
{
    // One variable serves all four steps, so each step starts from the value the previous one
    // left: 5, 6, 7, 6 and then 5.
    auto pVariable = MakeValue(Num(5));
    struct Step {
        OperatorMaker pfnMake;
        double dResult, dVariable;
    };
    const Step kSteps[] = {
        {Make<CQXPostIncrementOperator>, 5, 6},
        {Make<CQXPreIncrementOperator>, 7, 7},
        {Make<CQXPostDecrementOperator>, 7, 6},
        {Make<CQXPreDecrementOperator>, 5, 5},
    };
    for (const Step& step : kSteps) {
        std::unique_ptr<CQXOperator> pOperator = step.pfnMake();
        SCOPED_TRACE(pOperator->GetObjectTag());
        // Each operator gets a list of one operand, the shared variable.
        pOperator->CreateOperandList(1);
        pOperator->AssignOperand(pVariable.get());
        pOperator->SetResultOperand(nullptr);
        long pc = 0;
        // No complex form: the complex run is the real one.
        EXPECT_EQ(pOperator->DoComplexOperation(pc), 0);
        // The program counter advances by exactly one, as for any operator.
        EXPECT_EQ(pc, 1);
        double dResult = 0.0, dVariable = 0.0;
        CQXOperator::ReadReal(pOperator->GetResultOperand(), &dResult);
        CQXOperator::ReadReal(pVariable.get(), &dVariable);
        EXPECT_EQ(dResult, step.dResult);
        EXPECT_EQ(dVariable, step.dVariable);
    }
}

// A value of type none (a statement's) holds one byte and no number: reading it as
// an operand fails with 3060 instead of reading eight bytes.
TEST(ArithmeticRealForm, OperandOfTypeNoneIsRefusedAtRunTime)
{
    // NoValue stands first, so the check on the first operand is what fails. Each operator runs in
    // both its real and its complex form.
    const OperatorMaker kMakers[] = {Make<CQXAdditionOperator>, Make<CQXDivisionOperator>,
                                     Make<CQXExponentOperator>, Make<CQXSquareOperator>};
    for (OperatorMaker pfnMake : kMakers) {
        for (bool bComplex : {false, true}) {
            // Run is called without VerifyOperands, so the status checked is the one the run
            // itself reports.
            CBoundOperator bound(pfnMake(), {NoValue(), Num(2)});
            SCOPED_TRACE(bound.Operator().GetObjectTag());
            ExpectStatus(bound.Run(bComplex), kErrorNotDefined);
        }
    }
    // The unary forms are refused the same way, in their real runs.
    CBoundOperator negation(Make<CQXNegationOperator>(), {NoValue()});
    ExpectStatus(negation.Run(false), kErrorNotDefined);
    CBoundOperator increment(Make<CQXPreIncrementOperator>(), {NoValue()});
    ExpectStatus(increment.Run(false), kErrorNotDefined);
}

}  // namespace
