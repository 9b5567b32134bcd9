// The hyperbolic functions and their inverses: real values against <cmath>, the
// inverses that need complex mode, complex forms against std::complex, the sides of
// the branch cuts for real operands, poles, signed zeros and extreme magnitudes.

#include "FunctionHarness.h"
#include "OperatorHarness.h"
#include "QXHyperbolicFunctions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A text evaluated in a plain context and the real value it must give.
struct RealCase {
    const char* pszText;
    double dExpected;
};

// No angle unit applies: the context is in degrees.
const RealCase kRealCases[] = {
    {"sinh(1)", std::sinh(1.0)},
    {"cosh(-2)", std::cosh(-2.0)},
    {"tanh(0.5)", std::tanh(0.5)},
    {"tanh(-3)", std::tanh(-3.0)},
    {"tanh(20)", 1.0},
    {"tanh(800)", 1.0},
    {"coth(2)", 1.0 / std::tanh(2.0)},
    {"sech(1)", 1.0 / std::cosh(1.0)},
    {"sech(800)", 0.0},
    {"csch(-1.5)", 1.0 / std::sinh(-1.5)},
    {"asinh(2)", std::asinh(2.0)},
    {"asinh(-0.3)", std::asinh(-0.3)},
    {"asinh(1E300)", std::asinh(1e300)},
    {"asinh(1E-200)", 1e-200},
    {"acosh(1.5)", std::acosh(1.5)},
    {"acosh(1E300)", std::acosh(1e300)},
    {"atanh(0.5)", std::atanh(0.5)},
    {"atanh(-1E-20)", -1e-20},
    {"acoth(2)", std::atanh(0.5)},
    {"acoth(-3)", std::atanh(-1.0 / 3.0)},
    {"asech(0.5)", std::acosh(2.0)},
    {"acsch(2)", std::asinh(0.5)},
    {"acsch(-1E-300)", std::asinh(-1e300)},
};

// The text result must lie within 1e-14 of the <cmath> value. The parsed run is then compared with
// EXPECT_EQ, so the two paths must agree exactly, not just closely.
TEST(HyperbolicFunctions, RealValuesMatchTheLibrary)
{
    CTestContext context;
    for (const RealCase& c : kRealCases) {
        SCOPED_TRACE(c.pszText);
        double dText = context->EvaluateToNumber(c.pszText);
        EXPECT_EQ(context->GetLastErrorID(), 0);
        EXPECT_TRUE(IsClose(dText, c.dExpected, 1e-14));
        CQXExpression* pParsed = context.Parse(c.pszText);
        ASSERT_NE(pParsed, nullptr);
        EXPECT_EQ(context->EvaluateToNumber(pParsed), dText) << "parsed";
        context->DeleteExpression(pParsed);
    }
}

// acosh(1) and asech(1) are +0, as -0 becomes +0 elsewhere; asinh(0) as well.
TEST(HyperbolicFunctions, InversesAtOneGivePositiveZero)
{
    // EXPECT_EQ accepts -0 as equal to 0.0, so the signbit check is what rules out a negative
    // zero.
    CTestContext context;
    for (const char* pszText : {"acosh(1)", "asech(1)", "asinh(0)", "asinh(-0)"}) {
        SCOPED_TRACE(pszText);
        double dValue = context->EvaluateToNumber(pszText);
        EXPECT_EQ(context->GetLastErrorID(), 0);
        EXPECT_EQ(dValue, 0.0);
        EXPECT_FALSE(std::signbit(dValue));
    }
    // The same +0 for acosh(1) when the operator runs directly in complex mode.
    CBoundOperator bound(Make<CQXArchypercosineOperator>(), {Num(1)});
    EXPECT_FALSE(std::signbit(bound.Run(true).dReal)) << "complex mode";
}

TEST(HyperbolicFunctions, PolesAndValuesThatNeedComplexMode)
{
    // A default context refuses complex results. Poles end in the infinite-result error, and
    // operands outside the real domain end in the complex-result error.
    CTestContext refusing;
    for (const char* pszText : {"coth(0)", "csch(0)", "csch(-0)"})
        ExpectErrorOnEveryPath(refusing, pszText, kErrorResultIsInfinite);
    for (const char* pszText : {"acosh(0.5)", "atanh(1)", "atanh(-2)", "acoth(0)", "acoth(0.5)", "acoth(1)",
                                "asech(2)", "asech(-1)", "acsch(0)"})
        ExpectErrorOnEveryPath(refusing, pszText, kErrorResultIsComplex);
    // Degrees, with complex results allowed. A complex zero still hits the pole and ends in the
    // infinite-result error, not in a complex value.
    CTestContext allowing(AllowingComplex('D'));
    for (const char* pszText : {"coth(0 |_ 0)", "csch(0 |_ 0)"})
        ExpectErrorOnEveryPath(allowing, pszText, kErrorResultIsInfinite);
}

// acoth(NaN) is NaN, never 0; asech(0) is NaN in both modes.
TEST(HyperbolicFunctions, NotANumberStaysNotANumber)
{
    // For each maker, a NaN operand in real mode gives status 0 and a NaN result.
    for (OperatorMaker pfnMake : {Make<CQXArchypercotangentOperator>, Make<CQXArchypersecantOperator>,
                                  Make<CQXArchypercosineOperator>}) {
        CBoundOperator bound(pfnMake(), {Num(kNaN)});
        SOutcome outcome = bound.Run(false);
        ExpectStatus(outcome, 0);
        EXPECT_TRUE(std::isnan(outcome.dReal));
    }
    CBoundOperator asech(Make<CQXArchypersecantOperator>(), {Num(0)});
    // The Run argument selects complex mode, as ExpectComplexFormMatches uses it. asech(0) is NaN
    // either way.
    EXPECT_TRUE(std::isnan(asech.Run(false).dReal));
    EXPECT_TRUE(std::isnan(asech.Run(true).dReal));
}

struct CutCase {
    const char* pszText;
    Complex expected;
};

// Real operands outside the real range in complex mode, on the sides the inverse
// circular functions take (x - 0i for x > 1 in atanh, x + 0i for x < -1).
TEST(HyperbolicFunctions, RealOperandsOnTheBranchCuts)
{
    // A -0 imaginary part in the reference picks the lower side of the cut, used for x > 1 in
    // atanh and for acoth(0.5) = atanh(2). A +0 part picks the upper side. acosh(0.5) is i times
    // acos(0.5). The last two rows check that real-range operands come back with imaginary part 0.
    const CutCase kCases[] = {
        {"acosh(0.5)", {0, std::acos(0.5)}},
        {"acosh(-2)", std::acosh(Complex(-2, 0.0))},
        {"acosh(-0.5)", std::acosh(Complex(-0.5, 0.0))},
        {"atanh(2)", std::atanh(Complex(2, -0.0))},
        {"atanh(-2)", std::atanh(Complex(-2, 0.0))},
        {"acoth(0.5)", std::atanh(Complex(2, -0.0))},
        {"acoth(0)", {0, kPi / 2}},
        {"asech(2)", std::acosh(Complex(0.5, 0.0))},
        {"asech(-2)", std::acosh(Complex(-0.5, 0.0))},
        {"asinh(3)", {std::asinh(3.0), 0}},
        {"sinh(1)", {std::sinh(1.0), 0}},
    };
    CTestContext context(AllowingComplex('D'));
    for (const CutCase& c : kCases)
        ExpectComplexOnEveryPath(context, c.pszText, c.expected);
    // Pins the reference itself to the lower side: atanh(2 - 0i) has imaginary part -pi/2.
    EXPECT_TRUE(IsCloseComplex(std::atanh(Complex(2, -0.0)), {0.549306144334055, -1.570796326794897}));
}

// The reciprocal functions are built from std::complex: coth, sech and csch as 1 over tanh, cosh
// and sinh, and the inverse reciprocals by applying atanh, acosh and asinh to 1/z.
const SComplexFunction kFunctions[] = {
    {"sinh", Make<CQXHypersineOperator>, [](Complex z) { return std::sinh(z); }},
    {"cosh", Make<CQXHypercosineOperator>, [](Complex z) { return std::cosh(z); }},
    {"tanh", Make<CQXHypertangentOperator>, [](Complex z) { return std::tanh(z); }},
    {"coth", Make<CQXHypercotangentOperator>, [](Complex z) { return 1.0 / std::tanh(z); }},
    {"sech", Make<CQXHypersecantOperator>, [](Complex z) { return 1.0 / std::cosh(z); }},
    {"csch", Make<CQXHypercosecantOperator>, [](Complex z) { return 1.0 / std::sinh(z); }},
    {"asinh", Make<CQXArchypersineOperator>, [](Complex z) { return std::asinh(z); }},
    {"acosh", Make<CQXArchypercosineOperator>, [](Complex z) { return std::acosh(z); }},
    {"atanh", Make<CQXArchypertangentOperator>, [](Complex z) { return std::atanh(z); }},
    {"acoth", Make<CQXArchypercotangentOperator>, [](Complex z) { return std::atanh(1.0 / z); }},
    {"asech", Make<CQXArchypersecantOperator>, [](Complex z) { return std::acosh(1.0 / z); }},
    {"acsch", Make<CQXArchypercosecantOperator>, [](Complex z) { return std::asinh(1.0 / z); }},
};

// Points include near-real operands (imaginary 1e-12 or 1e-5), near-imaginary ones (real 1e-9 or
// 1e-8) and points close to plus or minus i, where the cuts and poles lie.
const Complex kPoints[] = {
    {0.5, 0.3},  {-2.0, 1.5}, {3.0, -0.7},  {-0.4, -2.5}, {2.0, 1e-5}, {1e-9, 0.2},
    {1e-8, 1.0}, {0.25, -1.0}, {-1e-6, 1.5}, {0.5, 1e-12}, {-3.0, 1e-12}, {0.01, 0.99},
    {0.9, 7.0},  {1.2, 0.3},  {-0.01, -5.0}, {8.0, 2.0},  {-1e-3, 1e-3}, {1.0, -0.75},
};

// Every function at every point in complex mode, within a tolerance of 1e-12 relative to the
// larger part.
TEST(HyperbolicFunctions, ComplexFormsMatchStdComplex)
{
    for (const SComplexFunction& f : kFunctions) {
        for (Complex z : kPoints)
            ExpectComplexFormMatches(f, z, 1e-12);
    }
}

// Far out tanh tends to +-1 without overflow, and the inverses take ln 2A where A^2
// would overflow; tiny parts keep their precision.
TEST(HyperbolicFunctions, ExtremeMagnitudes)
{
    // Huge parts whose square would overflow, paired with tiny parts whose precision must survive.
    const Complex kPoints[] = {{400.0, 1.0}, {-800.0, 0.5}, {1e200, 1e200}, {-1e300, 1e-300},
                               {1e-300, -1e300}, {3e154, 2e154}, {1e-200, 0.5}, {1e-300, 1e-300}};
    // Indices into kFunctions: 2 is tanh, and 6, 7 and 8 are asinh, acosh and atanh, so reordering
    // that table changes what this test covers.
    for (int i : {2, 6, 7, 8}) {  // tanh, asinh, acosh, atanh
        const SComplexFunction& f = kFunctions[i];
        for (Complex z : kPoints) {
            // Skips only tanh where the real part passes 1e3: -800 and the huge points.
            if (i == 2 && std::fabs(z.real()) > 1e3)
                continue;  // tanh of those overflows in the reference too
            SCOPED_TRACE(Describe(f.pszName, z));
            CBoundOperator bound(f.pfnMake(), {Cplx(z.real(), z.imag())});
            SOutcome outcome = bound.Run(true);
            Complex expected = f.pfnReference(z);
            // Parts are compared separately rather than with IsCloseComplex, so a part below
            // 1e-100 is judged against its own magnitude instead of being swamped by the larger
            // part.
            EXPECT_TRUE(IsClose(outcome.dReal, expected.real(), 1e-13));
            EXPECT_TRUE(IsClose(outcome.dImaginary, expected.imag(), 1e-13));
        }
    }
    // A huge negative real operand in real mode must give asinh(-1e300) without overflowing.
    CBoundOperator asinh(Make<CQXArchypersineOperator>(), {Num(-1e300)});
    EXPECT_TRUE(IsClose(asinh.Run(false).dReal, std::asinh(-1e300)));
}

}  // namespace
