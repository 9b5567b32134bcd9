// One table of arithmetic run every way that must agree: as text, as a parsed
// expression run twice (optimized, so through square, cube and folded constants),
// and with the real baseline resolver in place of the optimized one, for the text's
// build and for the parsed one. Value and status agree to the bit, the sign of
// zero and NaN included.

#include "DifferentialFixture.h"

#include "QXErrorID.h"
#include "QXResolver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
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
        // Factorials.
        {"0!", 0, 1.0},
        {"1!", 0, 1.0},
        {"3.7!", 0, 6.0},
        {"170!", 0, Factorial170()},
        {"171!", kErrorOverflow, 0.0},
        {"(-1)!", kErrorResultNotDefined, 0.0},
        {"(1E300*1E300)!", kErrorResultNotDefined, 0.0},
        // Constants.
        {"pi", 0, std::numbers::pi},
        {"2*phi - 1", 0, 2 * 1.618033988749895 - 1},
        {"euler", 0, 0.5772156649015329},
        {"1+2+3", 0, 6.0},
    };
    CQXResolver& baseline = *context->GetResolver(eQXRealBaselineResolver);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszText);
        const SOutcome expected{c.lStatus, c.dValue};
        double dText = context->EvaluateToNumber(c.pszText);
        ExpectSame({context->GetLastErrorID(), dText}, expected, "text");

        CQXExpression* pParsed = context.Parse(c.pszText);
        ASSERT_NE(pParsed, nullptr);
        for (int nRun = 0; nRun < 2; ++nRun) {
            double dParsed = context->EvaluateToNumber(pParsed);
            ExpectSame({context->GetLastErrorID(), dParsed}, expected, "parsed");
        }
        ExpectSame(RunThrough(*pParsed, baseline), expected, "parsed, baseline resolver");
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
}

}  // namespace
