// Every function the plain steps run, at the edges of its domain and in every angle
// unit, run every way that must agree with the operator classes' own forms: the
// text's build through the real baseline resolver, which calls each operator, is
// the reference; the text, the parsed expression on its fast path and its general
// one, and the parsed expression through the baseline resolver give the same bits
// and errors. With complex results allowed, a run that asks for them goes on in
// complex mode from the same operator on every path; a context that forces them
// gives the same complex value by text and parsed.

#include "DifferentialFixture.h"

#include "QXErrorID.h"
#include "QXResolver.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

// The variables the rows read, the same in every context.
void AddOperands(CTestContext& context)
{
    context.AddNumber("x", 0.75);
    context.AddNumber("y", -1.5);
    context.AddNumber("half", 0.5);
    context.AddNumber("one", 1.0);
    context.AddNumber("two", 2.0);
    context.AddNumber("big", 1e300);
    context.AddNumber("nz", -0.0);
    context.AddNumber("inf", std::numeric_limits<double>::infinity());
    context.AddNumber("nan", std::numeric_limits<double>::quiet_NaN());
}

const char* const kTexts[] = {
    // Circular functions: the operand in the angle unit, poles, signed zeros.
    "sin(x)", "sin(nz)", "sin(big)", "sin(inf)", "sin(nan)",
    "cos(x)", "cos(90)", "cos(nan)",
    "tan(x)", "tan(90)", "tan(100)", "tan(pi / 2)", "tan(nz)", "tan(inf)",
    "cot(x)", "cot(0)", "cot(90)", "sec(x)", "sec(90)", "csc(y)", "csc(nz)",
    // Their inverses: the result in the angle unit, and operands off the real range.
    "arcsin(half)", "asin(nz)", "arcsin(two)", "arcsin(nan)",
    "arccos(y)", "acos(one)", "arccos(inf)",
    "arctan(big)", "atan(nz)", "arctan(nan)",
    "arccot(0)", "acot(nz)", "arccot(y)",
    "arcsec(two)", "asec(half)", "arcsec(nan)",
    "arccsc(y)", "acsc(half)", "arccsc(nz)",
    // Hyperbolic functions and their inverses: no angle unit.
    "sinh(x)", "sinh(big)", "cosh(y)", "cosh(nan)", "tanh(x)", "tanh(20)", "tanh(nz)",
    "coth(two)", "coth(0)", "sech(y)", "sech(big)", "csch(x)", "csch(nz)",
    "arcsinh(y)", "asinh(nz)", "arcsinh(nan)",
    "arccosh(two)", "acosh(one)", "arccosh(half)", "arccosh(nan)",
    "arctanh(half)", "atanh(one)", "arctanh(two)",
    "arccoth(two)", "acoth(0)", "arccoth(half)",
    "arcsech(half)", "asech(one)", "arcsech(0)", "arcsech(two)",
    "arccsch(two)", "acsch(0)", "arccsch(nan)",
    // The mathematical functions.
    "sqrt(two)", "sqrt(nz)", "sqrt(y)", "sqrt(inf)", "sqrt(nan)",
    "abs(y)", "abs(nz)", "sign(y)", "sign(nan)", "sign(nz)",
    "cbrt(y)", "cbrt(nz)",
    "ln(two)", "ln(0)", "ln(y)", "ln(inf)", "log(big)", "log(nz)", "log(y)",
    "nint(2.5)", "nint(y)", "int(y)", "int(nz)", "frac(y)", "frac(nz)",
    "floor(y)", "floor(nan)", "ceil(y)", "ceil(0 - half)",
    // min and max of two, pow.
    "min(x, y)", "min(nan, one)", "min(one, nan)", "min(nz, 0)", "min(0, nz)",
    "max(x, y)", "max(nan, one)", "max(one, nan)", "max(nz, 0)",
    "two^x", "y^2.5", "y^3", "y^inf", "0^(0 - one)", "nan^0", "nz^3", "x^big",
    // A sum, difference, product or quotient that only a circular function reads:
    // one step in radians. Signed zeros, NaN, infinities and a zero divisor.
    "sin(x + y)", "cos(x - y)", "tan(x * y)", "sin(x / y)", "cos(pi / two)", "tan(2 * pi / y)",
    "sin(nz * one)", "tan(nz - 0)", "cos(nz / y)", "sin(big * big)", "cos(inf - inf)", "tan(nan / two)",
    "sin(x / nz)", "cos(1 / 0)", "tan(y / (x - x))",
    "sin(x * y) * cos(x / y) - tan(x + y)", "r = sin(x * two); r + cos(x - one)",
    // Functions feeding each other and arithmetic.
    "sqrt(abs(sin(x * y))) / (1 + min(x, 2 * y))",
    "abs(sin(x) - cos(y)) + tan(x / y)",
    "ln(cosh(x)) * arctan(y) - floor(sinh(two))",
    "sqrt(y) + 1",
    "arcsin(two) * 2",
};

// What a run left: its status and both parts of its result, bit for bit.
struct SComplexOutcome {
    long lStatus;
    double dReal;
    double dImaginary;
};

void ExpectSameComplex(const SComplexOutcome& actual, const SComplexOutcome& expected, const char* pszPath)
{
    SCOPED_TRACE(pszPath);
    EXPECT_EQ(actual.lStatus, expected.lStatus);
    if (expected.lStatus == 0) {
        EXPECT_TRUE(SameValue(actual.dReal, expected.dReal)) << actual.dReal << " vs " << expected.dReal;
        EXPECT_TRUE(SameValue(actual.dImaginary, expected.dImaginary))
            << actual.dImaginary << " vs " << expected.dImaginary;
    }
}

SComplexOutcome EvaluateComplex(CQXExecutor& context, const char* pszText)
{
    double dImaginary = 0.0;
    double dReal = context.EvaluateToComplex(pszText, &dImaginary);
    return {context.GetLastErrorID(), dReal, dImaginary};
}

SComplexOutcome EvaluateComplex(CQXExecutor& context, CQXExpression* pParsed)
{
    double dImaginary = 0.0;
    double dReal = context.EvaluateToComplex(pParsed, &dImaginary);
    return {context.GetLastErrorID(), dReal, dImaginary};
}

// A real context: the text's build through the baseline resolver against every
// other way; the parsed expression runs on plain steps only.
void ExpectRealPathsAgree(CTestContext& context, const char* pszText)
{
    CQXResolver& baseline = *context->GetResolver(eQXRealBaselineResolver);
    auto pBuilt = context.Build(context.Convert(pszText).c_str());
    ASSERT_EQ(pBuilt->GetErrorState(), 0);
    const SOutcome expected = RunThrough(*pBuilt, baseline);

    ExpectTextAgrees(*context, pszText, expected);
    CQXExpression* pParsed = context.Parse(pszText);
    ASSERT_NE(pParsed, nullptr);
    for (int nRun = 0; nRun < 2; ++nRun) {
        double dParsed = context->EvaluateToNumber(pParsed);
        ExpectSame({context->GetLastErrorID(), dParsed}, expected, "parsed");
    }
    EXPECT_TRUE(pParsed->HoldsPlainRun()) << "every step of the row is a plain step";
    ExpectFastPathAgrees(*context, *pParsed, pszText);
    ExpectSame(RunThrough(*pParsed, baseline), expected, "parsed, baseline resolver");
    context->DeleteExpression(pParsed);
}

// Text against the parsed expression, its first run (which may switch to complex
// mode at the operator that asks) and its later ones, both parts of the result.
void ExpectComplexPathsAgree(CTestContext& context, const char* pszText)
{
    const SComplexOutcome text = EvaluateComplex(*context, pszText);
    CQXExpression* pParsed = context.Parse(pszText);
    ASSERT_NE(pParsed, nullptr);
    for (int nRun = 0; nRun < 2; ++nRun)
        ExpectSameComplex(EvaluateComplex(*context, pParsed), text, nRun == 0 ? "parsed, first run" : "parsed again");
    context->DeleteExpression(pParsed);
}

TEST(FunctionFamiliesDifferential, EveryPathGivesTheOperatorsBitsInEveryAngleUnit)
{
    for (char cUnit : {'R', 'D', 'G', 'M'}) {
        auto SetUnit = [cUnit](CQXExecutor& e) { e.SetAngleUnit(cUnit); };
        CTestContext real(SetUnit);
        CTestContext allowing([&](CQXExecutor& e) {
            SetUnit(e);
            e.SetAllowComplexResults(true);
        });
        CTestContext forcing([&](CQXExecutor& e) {
            SetUnit(e);
            e.SetForceComplexResults(true);
        });
        for (CTestContext* pContext : {&real, &allowing, &forcing})
            AddOperands(*pContext);
        for (const char* pszText : kTexts) {
            SCOPED_TRACE(std::string(1, cUnit) + ": " + pszText);
            ExpectRealPathsAgree(real, pszText);
            {
                SCOPED_TRACE("complex results allowed");
                ExpectComplexPathsAgree(allowing, pszText);
            }
            {
                SCOPED_TRACE("complex results forced");
                ExpectComplexPathsAgree(forcing, pszText);
            }
        }
    }
}

// The rows above at the edges that matter, with the values the forms give: the
// reference itself is checked, not only that the paths agree.
TEST(FunctionFamiliesDifferential, TheReferenceGivesTheFormsValues)
{
    CTestContext radians([](CQXExecutor& e) { e.SetAngleUnit('R'); });
    AddOperands(radians);
    struct Case {
        const char* pszText;
        long lStatus;
        double dValue;
    };
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    const Case kCases[] = {
        {"sqrt(y)", kErrorResultIsComplex, 0.0},       // needs complex results
        {"ln(y)", kErrorResultIsComplex, 0.0},         // so does a negative logarithm
        {"ln(0)", kErrorResultNotDefined, 0.0},
        {"cot(0)", kErrorResultIsInfinite, 0.0},        // a pole
        {"csc(nz)", kErrorResultIsInfinite, 0.0},
        {"arcsin(two)", kErrorResultIsComplex, 0.0},
        {"acosh(one)", 0, 0.0},
        {"sqrt(nz)", 0, -0.0},
        {"min(nz, 0)", 0, -0.0},
        {"min(nan, one)", 0, kNaN},
        {"min(one, nan)", 0, 1.0},
        {"y^2.5", kErrorResultIsComplex, 0.0},
        {"y^inf", 0, std::numeric_limits<double>::infinity()},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszText);
        double dValue = radians->EvaluateToNumber(c.pszText);
        ExpectSame({radians->GetLastErrorID(), dValue}, {c.lStatus, c.dValue}, "text");
        ExpectRealPathsAgree(radians, c.pszText);
    }
}

}  // namespace
