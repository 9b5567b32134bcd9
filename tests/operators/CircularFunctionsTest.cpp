// The circular functions and their inverses: values in each angle unit, complex
// forms against std::complex (near and far from the real axis, and at extreme
// magnitudes), the sides of the branch cuts for real operands, and the poles.

#include "FunctionHarness.h"
#include "OperatorHarness.h"
#include "QXCircularFunctions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kInf = std::numeric_limits<double>::infinity();
// acosh(2), the imaginary part of arcsin(2) and its kin.
const double kAcosh2 = std::acosh(2.0);

struct UnitCase {
    char cUnit;
    const char* pszText;
    double dExpected;
};

// Known values in the four units: a circle is 360 degrees, 400 grads, 1000
// millicles and 2 pi radians.
const UnitCase kUnitCases[] = {
    {'D', "sin(30)", 0.5},        {'D', "cos(60)", 0.5},         {'D', "tan(45)", 1.0},
    {'D', "cot(45)", 1.0},        {'D', "sec(60)", 2.0},         {'D', "csc(30)", 2.0},
    {'D', "arcsin(0.5)", 30.0},   {'D', "asin(-0.5)", -30.0},    {'D', "arctan(1)", 45.0},
    {'D', "arccot(0)", 90.0},     {'D', "arccot(-1)", -45.0},    {'D', "acot(1)", 45.0},
    {'D', "arcsec(2)", 60.0},     {'D', "asec(-2)", 120.0},      {'D', "arccsc(2)", 30.0},
    {'D', "acos(-1)", 180.0},     {'G', "sin(100)", 1.0},        {'G', "arccos(0)", 100.0},
    {'G', "atan(1)", 50.0},       {'M', "sin(250)", 1.0},        {'M', "arcsin(1)", 250.0},
    {'M', "cos(500)", -1.0},      {'R', "cos(pi)", -1.0},        {'R', "arcsin(1)", kPi / 2},
    {'R', "sin(1E-300)", 1e-300}, {'R', "arctan(1E300)", kPi / 2}, {'R', "arccot(1E-300)", kPi / 2},
};

TEST(CircularFunctions, KnownValuesInEachAngleUnit)
{
    for (const UnitCase& c : kUnitCases) {
        SCOPED_TRACE(std::string(1, c.cUnit) + " " + c.pszText);
        CTestContext context([&](CQXExecutor& e) { e.SetAngleUnit(c.cUnit); });
        double dText = context->EvaluateToNumber(c.pszText);
        EXPECT_EQ(context->GetLastErrorID(), 0);
        EXPECT_TRUE(IsClose(dText, c.dExpected, 1e-14));
        CQXExpression* pParsed = context.Parse(c.pszText);
        ASSERT_NE(pParsed, nullptr);
        for (int nRun = 0; nRun < 2; ++nRun)
            EXPECT_EQ(context->EvaluateToNumber(pParsed), dText) << "parsed";
        context->DeleteExpression(pParsed);
    }
}

// Outside the real range the inverses ask for complex mode: without it, 3140.
TEST(CircularFunctions, InversesOutsideTheirRealRangeNeedComplexResults)
{
    CTestContext context;
    for (const char* pszText : {"arcsin(2)", "acos(-1.5)", "arcsec(0.5)", "acsc(0)", "arcsin(1E300*1E300 - 1E300*1E300)"})
        ExpectErrorOnEveryPath(context, pszText, kErrorResultIsComplex);
}

// cot, sec and csc are infinite where their denominator is 0, in real and in complex
// mode.
TEST(CircularFunctions, PolesReportAnInfiniteResult)
{
    CTestContext refusing([](CQXExecutor& e) { e.SetAngleUnit('R'); });
    for (const char* pszText : {"cot(0)", "csc(0)", "csc(-0)", "1 + cot(0)"})
        ExpectErrorOnEveryPath(refusing, pszText, kErrorResultIsInfinite);
    CTestContext allowing(AllowingComplex('R'));
    for (const char* pszText : {"cot(0 |_ 0)", "csc(0 |_ 0)"})
        ExpectErrorOnEveryPath(allowing, pszText, kErrorResultIsInfinite);
    for (OperatorMaker pfnMake : {Make<CQXCotangentOperator>, Make<CQXCosecantOperator>}) {
        CBoundOperator bound(pfnMake(), {Num(0)});
        ExpectStatus(bound.Run(false), kErrorResultIsInfinite);
        ExpectStatus(bound.Run(true), kErrorResultIsInfinite);
    }
}

// Each function of a complex number in radians (an operator outside a context), and
// its reference.
const SComplexFunction kFunctions[] = {
    {"sin", Make<CQXSineOperator>, [](Complex z) { return std::sin(z); }},
    {"cos", Make<CQXCosineOperator>, [](Complex z) { return std::cos(z); }},
    {"tan", Make<CQXTangentOperator>, [](Complex z) { return std::tan(z); }},
    {"cot", Make<CQXCotangentOperator>, [](Complex z) { return 1.0 / std::tan(z); }},
    {"sec", Make<CQXSecantOperator>, [](Complex z) { return 1.0 / std::cos(z); }},
    {"csc", Make<CQXCosecantOperator>, [](Complex z) { return 1.0 / std::sin(z); }},
    {"arcsin", Make<CQXArcsineOperator>, [](Complex z) { return std::asin(z); }},
    {"arccos", Make<CQXArccosineOperator>, [](Complex z) { return std::acos(z); }},
    {"arctan", Make<CQXArctangentOperator>, [](Complex z) { return std::atan(z); }},
    {"arccot", Make<CQXArccotangentOperator>, [](Complex z) { return std::atan(1.0 / z); }},
    {"arcsec", Make<CQXArcsecantOperator>, [](Complex z) { return std::acos(1.0 / z); }},
    {"arccsc", Make<CQXArccosecantOperator>, [](Complex z) { return std::asin(1.0 / z); }},
};

// Points off the real axis in every quadrant, near it and near the branch points,
// and of small and large magnitude.
const Complex kPoints[] = {
    {0.5, 0.3},   {-2.0, 1.5},  {3.0, -0.7},   {-0.4, -2.5},  {1e-5, 2.0},    {0.2, 1e-9},
    {1.0, 1e-8},  {-1.0, 0.25}, {1.5, -1e-6},  {1e-12, 0.5},  {-1e-12, -3.0}, {0.99, 0.01},
    {7.0, 0.9},   {0.3, 1.2},   {-5.0, -0.01}, {2.0, 8.0},    {1e-3, -1e-3},  {-0.75, 1.0},
};

TEST(CircularFunctions, ComplexFormsMatchStdComplex)
{
    for (const SComplexFunction& f : kFunctions) {
        for (Complex z : kPoints)
            ExpectComplexFormMatches(f, z, 1e-12);
    }
}

// Far from the origin: the tangent and its reciprocal keep finite values for large
// imaginary parts of either sign, and the inverses do not overflow in A^2.
TEST(CircularFunctions, ExtremeMagnitudesStayFinite)
{
    const Complex kFarPoints[] = {{0.5, -400.0}, {0.5, 400.0}, {-1.0, -30.0}, {2.0, 710.0}, {0.1, -1e10}};
    for (int i = 2; i < 6; ++i) {  // tan, cot, sec, csc
        const SComplexFunction& f = kFunctions[i];
        for (Complex z : kFarPoints)
            ExpectComplexFormMatches(f, z, 1e-12);  // finite, as the reference is
    }
    const Complex kHugePoints[] = {{1e200, 1e200}, {-1e300, 1e-300}, {1e-300, -1e300}, {3e154, 2e154}, {-1e160, -1.0}};
    for (int i = 6; i < 9; ++i) {  // arcsin, arccos, arctan
        const SComplexFunction& f = kFunctions[i];
        for (Complex z : kHugePoints)
            ExpectComplexFormMatches(f, z);
    }
}

// Tiny imaginary parts are not lost in their squares.
TEST(CircularFunctions, TinyImaginaryPartsKeepTheirPrecision)
{
    for (Complex z : {Complex(0.5, 1e-200), Complex(0.0, 1e-300), Complex(-0.9, -1e-250), Complex(2.0, 1e-300)}) {
        for (int i = 6; i < 9; ++i) {
            const SComplexFunction& f = kFunctions[i];
            SCOPED_TRACE(Describe(f.pszName, z));
            CBoundOperator bound(f.pfnMake(), {Cplx(z.real(), z.imag())});
            SOutcome outcome = bound.Run(true);
            Complex expected = f.pfnReference(z);
            EXPECT_TRUE(IsClose(outcome.dReal, expected.real()));
            EXPECT_TRUE(IsClose(outcome.dImaginary, expected.imag()));
        }
    }
}

// On the arctangent's cuts themselves (a real part of exactly 0, |I| > 1) the value
// is that of the quadrant the cut leaves: pi/2 above, -pi/2 below, whatever the sign
// of the zero.
TEST(CircularFunctions, ArctangentOnItsCutsTakesTheSideOfTheImaginaryPart)
{
    const Complex kAbove = std::atan(Complex(1e-300, 3.0));
    const Complex kBelow = std::atan(Complex(-1e-300, -3.0));
    for (double dZero : {0.0, -0.0}) {
        CBoundOperator above(Make<CQXArctangentOperator>(), {Cplx(dZero, 3.0)});
        SOutcome outcome = above.Run(true);
        EXPECT_TRUE(IsCloseComplex({outcome.dReal, outcome.dImaginary}, kAbove));
        CBoundOperator below(Make<CQXArctangentOperator>(), {Cplx(dZero, -3.0)});
        outcome = below.Run(true);
        EXPECT_TRUE(IsCloseComplex({outcome.dReal, outcome.dImaginary}, kBelow));
    }
}

struct CutCase {
    const char* pszText;
    Complex expected;
};

// A real operand beyond the real range takes one side of the cut: x - 0i for x > 1,
// x + 0i for x < -1, as std::complex gives them.
TEST(CircularFunctions, RealOperandsOnTheBranchCuts)
{
    const CutCase kCases[] = {
        {"arcsin(2)", std::asin(Complex(2, -0.0))},
        {"arcsin(-2)", std::asin(Complex(-2, 0.0))},
        {"arccos(2)", std::acos(Complex(2, -0.0))},
        {"arccos(-2)", std::acos(Complex(-2, 0.0))},
        {"arcsec(0.5)", {0, kAcosh2}},
        {"arcsec(-0.5)", {kPi, -kAcosh2}},
        {"arccsc(-0.5)", {-kPi / 2, kAcosh2}},
        {"arccsc(0.5)", {kPi / 2, -kAcosh2}},
        {"arcsec(0)", {0, kInf}},
        {"arccsc(0)", {kPi / 2, -kInf}},
        {"arcsin(0.5)", {std::asin(0.5), 0}},
        {"arccot(0)", {kPi / 2, 0}},
        {"arccot(-1)", {-kPi / 4, 0}},
        {"arcsin(1E300)", std::asin(Complex(1e300, -0.0))},
        {"arccos(-1E300)", std::acos(Complex(-1e300, 0.0))},
    };
    CTestContext context(AllowingComplex('R'));
    for (const CutCase& c : kCases)
        ExpectComplexOnEveryPath(context, c.pszText, c.expected);
    EXPECT_TRUE(IsCloseComplex(std::asin(Complex(2, -0.0)), {1.570796326794897, -1.316957896924816}));
}

// In complex mode the whole operand is scaled by the unit, and the inverse's result
// as a whole.
TEST(CircularFunctions, ComplexOperandsAndResultsFollowTheAngleUnit)
{
    CTestContext degrees(AllowingComplex('D'));
    const double kDegree = kPi / 180;
    ExpectComplexOnEveryPath(degrees, "sin(90 |_ 0)", {1, 0});
    ExpectComplexOnEveryPath(degrees, "sin(0 |_ 57.29577951308232)", std::sin(Complex(0, 57.29577951308232 * kDegree)));
    ExpectComplexOnEveryPath(degrees, "cos(30 |_ 10)", std::cos(Complex(30, 10) * kDegree));
    ExpectComplexOnEveryPath(degrees, "arcsin(2)", std::asin(Complex(2, -0.0)) / kDegree);
    ExpectComplexOnEveryPath(degrees, "arctan(1 |_ 1)", std::atan(Complex(1, 1)) / kDegree);
    CTestContext grads(AllowingComplex('G'));
    ExpectComplexOnEveryPath(grads, "arccos(2)", std::acos(Complex(2, -0.0)) * (200 / kPi));
    ExpectComplexOnEveryPath(grads, "tan(50 |_ 20)", std::tan(Complex(50, 20) * (kPi / 200)));
    CTestContext millicles(AllowingComplex('M'));
    ExpectComplexOnEveryPath(millicles, "arcsec(0.5)", Complex(0, kAcosh2) * (500 / kPi));
}

}  // namespace
