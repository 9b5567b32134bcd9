// Tables of arithmetic and of functions run every way that must agree: as text (new,
// run through its operators, and served by the cache, through its steps), as a
// parsed expression run twice (optimized, so through square, cube and folded
// constants), on its fast path and its general one, and with the real baseline
// resolver in place of the optimized one (whose inline steps it does not take), for
// the text's build and for the parsed one; the functions also in complex mode. Value and status agree to the bit, the
// sign of zero and NaN included.

#include "DifferentialFixture.h"

#include "QXErrorID.h"
#include "QXResolver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// 170! as the factorial multiplies it: from 170 down, in double arithmetic.
double Factorial170()
{
    double dProduct = 170.0;
    for (int k = 169; k > 1; --k)
        dProduct *= k;
    return dProduct;
}

struct Case {
    const char* pszText;
    long lStatus;
    double dValue;
};

// The row through the text, its parse run twice, and the real baseline resolver on
// the parsed expression and on the text's build; then the context still works.
void ExpectSameOnEveryPath(CTestContext& context, const Case& c)
{
    SCOPED_TRACE(c.pszText);
    CQXResolver& baseline = *context->GetResolver(eQXRealBaselineResolver);
    const SOutcome expected{c.lStatus, c.dValue};
    ExpectTextAgrees(*context, c.pszText, expected);

    CQXExpression* pParsed = context.Parse(c.pszText);
    ASSERT_NE(pParsed, nullptr);
    for (int nRun = 0; nRun < 2; ++nRun) {
        double dParsed = context->EvaluateToNumber(pParsed);
        ExpectSame({context->GetLastErrorID(), dParsed}, expected, "parsed");
    }
    ExpectSame(RunThrough(*pParsed, baseline), expected, "parsed, baseline resolver");
    ExpectFastPathAgrees(*context, *pParsed, c.pszText);
    auto pBuilt = context.Build(context.Convert(c.pszText).c_str());
    ASSERT_EQ(pBuilt->GetErrorState(), 0);
    ExpectSame(RunThrough(*pBuilt, baseline), expected, "text, baseline resolver");

    // The context still works after an error.
    if (c.lStatus != 0) {
        EXPECT_EQ(context->EvaluateToNumber("1+1"), 2.0);
        EXPECT_EQ(context->GetLastErrorID(), 0);
    }
    context->DeleteExpression(pParsed);
}

TEST(ArithmeticDifferential, TextParsedAndBaselineRunsAgree)
{
    CTestContext context;
    context.AddNumber("x", -1.5);
    const Case kCases[] = {
        {"2*(3+4)", 0, 14.0},
        {"1 - 2 - 3", 0, -4.0},
        {"2^3^2", 0, 512.0},
        // Zero divisors, of either sign, and remainders that truncate to 0.
        {"1/0", kErrorDivisionByZero, 0.0},
        {"1/(-(0))", kErrorDivisionByZero, 0.0},
        {"0/0", kErrorDivisionByZero, 0.0},
        {"1/(1E-308/1E300)", kErrorDivisionByZero, 0.0},
        {"5 % 0", kErrorDivisionByZero, 0.0},
        {"5 % 0.5", kErrorDivisionByZero, 0.0},
        {"-7 % 3", 0, -1.0},
        {"7.9 % 3.2", 0, 1.0},
        {"(0-2^63) % (0-1)", 0, 0.0},
        {"(1E300*1E300) % 2", 0, 0.0},  // an infinity truncates to the least int64
        // Negatives and signed zeros.
        {"-0", 0, 0.0},
        {"-(0)", 0, 0.0},
        {"-(0-0)", 0, 0.0},
        {"x * 0", 0, -0.0},
        {"-x", 0, 1.5},
        {"2 - -3", 0, 5.0},
        // Infinities and NaN.
        {"1E300*1E300", 0, kInf},
        {"-(1E300*1E300)", 0, -kInf},
        {"1E300*1E300 - 1E300*1E300", 0, kNaN},
        {"(1E300*1E300)/(1E300*1E300)", 0, kNaN},
        // Large and small magnitudes.
        {"1E-308/1E10", 0, 1E-308 / 1E10},
        {"1E-308/1E300", 0, 0.0},
        {"1.7E308 + 1.7E308", 0, kInf},
        {"12345678901234 * 100000", 0, 12345678901234.0 * 100000.0},
        // Powers with integral and fractional exponents.
        {"2^10", 0, 1024.0},
        {"2^0.5", 0, std::numbers::sqrt2},
        {"4^(0-0.5)", 0, 0.5},
        {"0^0", 0, 1.0},
        {"2^1024", 0, kInf},
        {"(-8)^2", 0, 64.0},
        {"(-2)^3", 0, -8.0},
        {"(-8)^0.5", kErrorResultIsComplex, 0.0},
        {"(-8)^(1/3)", kErrorResultIsComplex, 0.0},
        {"(-2)^(1E300*1E300)", 0, kInf},  // an infinite exponent has no fraction part
        {"x^2", 0, 2.25},
        {"x^3", 0, -3.375},
        {"x^0", 0, 1.0},
        {"x^(1+1)", 0, 2.25},
        {"x^2.5", kErrorResultIsComplex, 0.0},
        // The first power, a number as it is.
        {"x^1", 0, -1.5},
        {"x^1.0", 0, -1.5},
        {"x^(2-1)", 0, -1.5},
        {"(x*0)^1", 0, -0.0},
        {"(1E300*1E300)^1", 0, kInf},
        {"(1E300*1E300 - 1E300*1E300)^1", 0, kNaN},
        {"1E-310^1 * 2 + x^1", 0, 2E-310 - 1.5},
        // A literal's power by 2 or 3 alone: a substitute, then a fold of it.
        {"2^2", 0, 4.0},
        {"2^3", 0, 8.0},
        {"(2)^2", 0, 4.0},
        {"11^2", 0, 121.0},
        {"2**2", 0, 4.0},
        {"2^2;1", 0, 4.0},
        // Factorials.
        {"0!", 0, 1.0},
        {"1!", 0, 1.0},
        {"3.7!", 0, 6.0},
        {"170!", 0, Factorial170()},
        {"171!", kErrorOverflow, 0.0},
        {"(-1)!", kErrorResultNotDefined, 0.0},
        {"(1E300*1E300)!", kErrorResultNotDefined, 0.0},
        // An operand alone, and constants.
        {"x", 0, -1.5},
        {"2.5", 0, 2.5},
        {"pi", 0, std::numbers::pi},
        {"2*phi - 1", 0, 2 * 1.618033988749895 - 1},
        {"euler", 0, 0.5772156649015329},
        {"1+2+3", 0, 6.0},
        // Products that the next operator adds to or subtracts from, in either order.
        {"x * 2 + 1", 0, -2.0},
        {"x * 2 - 1", 0, -4.0},
        {"1 - x * 2", 0, 4.0},
        {"x * x + x * x", 0, 4.5},
        {"x * 0 + 0", 0, 0.0},
        {"0 - x * 0", 0, 0.0},
        {"(1E300*1E300) * 0 + 1", 0, kNaN},
        {"2 * x + 2 * x - x * 4", 0, 0.0},
        // Two products and their sum or difference, and that assigned.
        {"x * 2 - x * 3", 0, 1.5},
        {"x * 0 - x * 0", 0, 0.0},
        {"x * 0 + x * 0", 0, -0.0},
        {"(1E300*1E300) * 0 + x * x", 0, kNaN},
        {"z = x * x + x * 4; z * 1", 0, -3.75},
        // Folded constants after a step, which a run from the first operator passes
        // over: read by the steps after them, failing after them, last.
        {"x * 2 + 2 / 3 * x", 0, -1.5 * 2 + 2.0 / 3.0 * -1.5},
        {"(x * x / (2 * pi)) - x / 2", 0, (-1.5 * -1.5 / (2 * std::numbers::pi)) - -1.5 / 2},
        {"x - 2 * pi / (x - x)", kErrorDivisionByZero, 0.0},
        {"x * 2; 2 * pi", 0, 2 * std::numbers::pi},
    };
    for (const Case& c : kCases)
        ExpectSameOnEveryPath(context, c);
}

// A NaN from text.
#define KOVRA_NAN_TEXT "(1E300*1E300 - 1E300*1E300)"

// The functions the optimized resolver computes inline (sin, cos, tan, sqrt, abs,
// min and max of two operands) beside their operator classes, and neighbours of
// theirs, in degrees. A row with a real result gives the same real part, and an
// imaginary part of 0, in a context that forces complex results.
TEST(FunctionDifferential, InlineStepsOperatorsAndComplexFormsAgree)
{
    CTestContext context;
    context.AddNumber("x", -1.5);
    context.AddNumber("y", 2.25);
    context.AddNumber("big", 1e300);
    const double k = context->GetAngleToRadiansFactor();
    const double kBack = context->GetRadiansToAngleFactor();
    const Case kCases[] = {
        {"sin(30)", 0, std::sin(30 * k)},
        {"cos(60)", 0, std::cos(60 * k)},
        {"tan(45)", 0, std::tan(45 * k)},
        {"tan(90)", 0, std::tan(90 * k)},
        {"sin(x)", 0, std::sin(-1.5 * k)},
        {"cos(y * 100)", 0, std::cos(225 * k)},
        {"sin(big)", 0, std::sin(1e300 * k)},
        {"sin(x * 0)", 0, -0.0},
        {"sin(" KOVRA_NAN_TEXT ")", 0, kNaN},
        {"sqrt(2)", 0, std::sqrt(2.0)},
        {"sqrt(x * 0)", 0, -0.0},
        {"sqrt(1E300*1E300)", 0, kInf},
        {"sqrt(" KOVRA_NAN_TEXT ")", 0, kNaN},
        {"sqrt(x)", kErrorResultIsComplex, 0.0},
        {"abs(x)", 0, 1.5},
        {"abs(x * 0)", 0, 0.0},
        {"min(x, y)", 0, -1.5},
        {"min(y, x)", 0, -1.5},
        {"max(x, y)", 0, 2.25},
        {"max(3, 4, 9)", 0, 9.0},
        {"min(x, y, -7)", 0, -7.0},
        {"min(x)", 0, -1.5},
        {"min(" KOVRA_NAN_TEXT ", 1)", 0, kNaN},
        {"min(1, " KOVRA_NAN_TEXT ")", 0, 1.0},
        {"max(" KOVRA_NAN_TEXT ", 1)", 0, kNaN},
        {"max(1, " KOVRA_NAN_TEXT ")", 0, 1.0},
        {"min(0, x * 0)", 0, 0.0},
        {"min(x * 0, 0)", 0, -0.0},
        {"max(x * 0, 0)", 0, -0.0},
        {"sin(2 * x) + cos(pi / y)", 0, std::sin(2 * -1.5 * k) + std::cos(std::numbers::pi / 2.25 * k)},
        {"(x^2 / sin(2 * pi / y)) - x / 2", 0, (2.25 / std::sin(2 * std::numbers::pi / 2.25 * k)) - -1.5 / 2},
        {"sqrt(x * x + y * y)", 0, std::sqrt(2.25 + 5.0625)},
        {"min(x, y) * max(x, y) + abs(x)", 0, -1.5 * 2.25 + 1.5},
        {"max(sin(x), cos(y)) - min(sqrt(y), tan(x))", 0,
         std::max(std::sin(-1.5 * k), std::cos(2.25 * k)) - std::min(std::sqrt(2.25), std::tan(-1.5 * k))},
        {"arctan(1)", 0, std::atan(1.0) * kBack},
        {"arcsin(2)", kErrorResultIsComplex, 0.0},
        {"cot(0)", kErrorResultIsInfinite, 0.0},
        {"csc(x * 0)", kErrorResultIsInfinite, 0.0},
        {"sinh(1)", 0, std::sinh(1.0)},
        {"log(1000)", 0, 3.0},
        {"ln(x)", kErrorResultIsComplex, 0.0},
        {"ln(0)", kErrorResultNotDefined, 0.0},
        {"nint(2.5) + int(x) + frac(x)", 0, 2.0 - 1.0 - 0.5},
        {"root(3, -8)", 0, -std::pow(8.0, 1.0 / 3.0)},
        {"sum(x, y, 1) + average(x, y)", 0, 1.75 + 0.375},
    };
    CTestContext forcing([](CQXExecutor& e) { e.SetForceComplexResults(true); });
    forcing.AddNumber("x", -1.5);
    forcing.AddNumber("y", 2.25);
    forcing.AddNumber("big", 1e300);
    for (const Case& c : kCases) {
        ExpectSameOnEveryPath(context, c);
        if (c.lStatus != 0)
            continue;
        SCOPED_TRACE(std::string("complex mode: ") + c.pszText);
        double dImaginary = 1.0;
        double dReal = forcing->EvaluateToComplex(c.pszText, &dImaginary);
        ExpectSame({forcing->GetLastErrorID(), dReal}, {0, c.dValue}, "complex");
        EXPECT_EQ(dImaginary, 0.0);
    }
}

}  // namespace
