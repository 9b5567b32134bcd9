// The QXU_ numeric functions against the standard library's own (std::log1p,
// std::hypot, std::complex, std::acosh, std::asinh, std::atanh, std::tgamma), at
// ordinary arguments and at tiny, huge, zero, infinite and NaN ones.

#include "QXNumericFunctions.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The range-split formulas round differently from the library's: a few ulps.
constexpr double kFewUlps = 1e-15;

// NaN matches NaN, infinities and zeros match exactly, anything else within the
// relative tolerance 'dRelative'.
::testing::AssertionResult NearReference(double dActual, double dExpected, double dRelative)
{
    if (std::isnan(dExpected) || std::isnan(dActual) || std::isinf(dExpected) || dExpected == 0.0) {
        bool bSame = (std::isnan(dExpected) && std::isnan(dActual)) || dActual == dExpected;
        if (bSame)
            return ::testing::AssertionSuccess();
    } else if (std::fabs(dActual - dExpected) <= dRelative * std::fabs(dExpected)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << std::hexfloat << dActual << " where " << dExpected
                                         << std::defaultfloat << " (" << dExpected << ") was expected";
}

void ExpectLikeReference(double (*pfnOurs)(double), double (*pfnReference)(double),
                         std::initializer_list<double> arguments)
{
    for (double x : arguments) {
        SCOPED_TRACE(x);
        EXPECT_TRUE(NearReference(pfnOurs(x), pfnReference(x), kFewUlps));
    }
}

TEST(Log1P, LikeTheLibrary)
{
    ExpectLikeReference(QXU_Log1P, [](double x) { return std::log1p(x); },
                        {0.0, -0.0, 1e-20, -1e-20, 1e-300, 1e-10, 0.5, 1.0, -0.5, -0.999999, 3.0, 1e300,
                         DBL_MAX, kInfinity, -kInfinity, -2.0, kNaN});
}

TEST(Log1P, MinusOneIsNaN)
{
    // ln 0 is reached through a 0 / 0 correction term; the library says -inf.
    EXPECT_TRUE(std::isnan(QXU_Log1P(-1.0)));
}

TEST(Hypotenuse, LikeTheLibraryWithoutOverflow)
{
    struct Case { double x, y; };
    const Case kCases[] = {
        {3, 4}, {-4, 3}, {0, -2}, {0, 0}, {1, 1e-20}, {1e300, 1e300}, {-1e300, 1e299},
        {1e-300, 1e-300}, {1e-320, 1e-320}, {DBL_MAX, DBL_MAX}, {DBL_MAX, 1},
        {kInfinity, 1}, {1, -kInfinity}, {kInfinity, kInfinity}, {kInfinity, kNaN}, {kNaN, -kInfinity},
        {kNaN, 1}, {0, kNaN},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(::testing::Message() << c.x << ", " << c.y);
        EXPECT_TRUE(NearReference(QXU_Hypotenuse(c.x, c.y), std::hypot(c.x, c.y), kFewUlps));
    }
    EXPECT_EQ(QXU_Hypotenuse(3, 4), 5.0);
}

TEST(ComplexLogarithm, LogAbsAndArgAreTheLogarithmsParts)
{
    struct Case { double re, im; };
    const Case kCases[] = {
        {3, 4}, {-1, 0}, {0, -1}, {-1, -0.0}, {2, -2}, {1e300, 1e300}, {-1e-300, 0}, {0, 1e-320},
        {DBL_MAX, DBL_MAX}, {0, 0}, {-0.0, 0}, {kInfinity, kInfinity}, {-kInfinity, 1}, {kInfinity, kNaN},
        {kNaN, 1}, {1, kNaN},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(::testing::Message() << c.re << ", " << c.im);
        std::complex<double> reference = std::log(std::complex<double>(c.re, c.im));
        EXPECT_TRUE(NearReference(QXU_ComplexLogAbs(c.re, c.im), reference.real(), kFewUlps));
        EXPECT_TRUE(NearReference(QXU_ComplexArg(c.re, c.im), reference.imag(), 0.0));
    }
}

TEST(ComplexLogarithm, LogAbsOfZeroIsMinusInfinity)
{
    EXPECT_EQ(QXU_ComplexLogAbs(0, 0), -kInfinity);
    EXPECT_EQ(QXU_ComplexLogAbs(-0.0, -0.0), -kInfinity);
}

TEST(ComplexLogarithm, LogAbsKeepsATinyImaginaryPart)
{
    // ln |1 + i e| = ln(1 + e^2) / 2 = e^2 / 2 for tiny e, where the modulus itself
    // rounds to 1 and its logarithm to 0.
    EXPECT_TRUE(NearReference(QXU_ComplexLogAbs(1, 1e-10), 5e-21, kFewUlps));
    EXPECT_TRUE(NearReference(QXU_ComplexLogAbs(-1e-10, 1), 5e-21, kFewUlps));
}

TEST(ComplexReciprocal, LikeComplexDivision)
{
    struct Case { double re, im; };
    const Case kCases[] = {
        {3, 4}, {0, 2}, {-2, 0}, {1, -1}, {1e300, 1e300}, {-1e300, 1e-300}, {1e-300, 1e-300},
        {1e-310, 0}, {kInfinity, 0}, {0, -kInfinity}, {kInfinity, kInfinity}, {kNaN, 1}, {1, kNaN},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(::testing::Message() << c.re << ", " << c.im);
        std::complex<double> reference = 1.0 / std::complex<double>(c.re, c.im);
        double dRe = c.re;
        double dIm = c.im;
        QXU_ComplexReciprocal(&dRe, &dIm);
        // Scaling twice by 1/|z| rounds a few times more than the library's division.
        EXPECT_TRUE(NearReference(dRe, reference.real(), 4 * kFewUlps));
        EXPECT_TRUE(NearReference(dIm, reference.imag(), 4 * kFewUlps));
    }
    double dRe = 3;
    double dIm = 4;
    QXU_ComplexReciprocal(&dRe, &dIm);
    EXPECT_DOUBLE_EQ(dRe, 0.12);
    EXPECT_DOUBLE_EQ(dIm, -0.16);
}

TEST(ComplexReciprocal, OfZeroIsNaNInBothParts)
{
    // The operators take a NaN reciprocal as "1/0 has no value" (the library's
    // division gives an infinite real part instead).
    double dRe = 0;
    double dIm = 0;
    QXU_ComplexReciprocal(&dRe, &dIm);
    EXPECT_TRUE(std::isnan(dRe));
    EXPECT_TRUE(std::isnan(dIm));
}

TEST(InverseHyperbolic, ArcHyperCosineLikeTheLibrary)
{
    ExpectLikeReference(QXU_ArcHyperCosine, [](double x) { return std::acosh(x); },
                        {1.0, 1.0 + 4 * DBL_EPSILON, 1.0 + 1e-10, 1.5, 2.0, 2.5, 3.0, 1e5, 67108864.0,
                         67108865.0, 1e10, 1e300, DBL_MAX, kInfinity, 0.5, 0.0, -1.0, -kInfinity, kNaN});
    EXPECT_EQ(QXU_ArcHyperCosine(1e10), std::log(1e10) + std::log(2.0));
}

TEST(InverseHyperbolic, ArcHyperSineLikeTheLibrary)
{
    ExpectLikeReference(QXU_ArcHyperSine, [](double x) { return std::asinh(x); },
                        {0.0, -0.0, 1e-20, -1e-300, 1e-9, 1.5e-8, 0.5, -1.0, 2.0, -2.5, 1e5, -1e10, 1e300,
                         kInfinity, -kInfinity, kNaN});
    EXPECT_TRUE(std::signbit(QXU_ArcHyperSine(-0.0)));
}

TEST(InverseHyperbolic, ArcHyperTangentLikeTheLibrary)
{
    ExpectLikeReference(QXU_ArcHyperTangent, [](double x) { return std::atanh(x); },
                        {0.0, -0.0, 1e-17, -1e-17, 1e-300, 1e-10, 0.25, 0.4999999, 0.5, -0.5, 0.9, -0.999999,
                         1.0 - DBL_EPSILON, 1.0, -1.0, 1.5, -1.5, kInfinity, -kInfinity, kNaN});
    EXPECT_EQ(QXU_ArcHyperTangent(1e-17), 1e-17);
    EXPECT_TRUE(std::signbit(QXU_ArcHyperTangent(-0.0)));
}

TEST(Factorial, ProductOfTheFactorsAboveOne)
{
    // x (x-1) ... down to the last factor above 1 is Gamma(x + 1) / Gamma(f + 1),
    // f + 1 being that last factor. Up to 170 products, each rounded, and tgamma's
    // own error: a relative tolerance of a few products' worth.
    auto reference = [](double x) { return std::tgamma(x + 1) / std::tgamma(x - std::ceil(x) + 2); };
    for (double x : {1.5, 2.0, 3.0, 4.5, 5.0, 10.25, 20.0, 100.0, 170.0, 170.5}) {
        SCOPED_TRACE(x);
        EXPECT_TRUE(NearReference(QXU_Factorial(x), reference(x), 1e-13));
    }
    EXPECT_EQ(QXU_Factorial(5), 120.0);
    EXPECT_EQ(QXU_Factorial(4.5), 59.0625);
    EXPECT_EQ(QXU_Factorial(20), 2432902008176640000.0);
}

TEST(Factorial, NotAboveOneIsOne)
{
    for (double x : {1.0, 0.5, 0.0, -3.0, -kInfinity, kNaN}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(QXU_Factorial(x), 1.0);
    }
}

TEST(Factorial, HugeArgumentsOverflowAndReturn)
{
    for (double x : {170.7, 171.0, 171.5, 1e6, 1e16, 1e300, kInfinity}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(QXU_Factorial(x), kInfinity);
    }
}

TEST(Cordic, CloseToTheCircularFunctions)
{
    // 16 fraction bits, truncated at each of 18 rotations, and a last rotation of
    // 0.0004 degrees: within 2e-4 up to a right angle.
    for (double dDegrees = -90.0; dDegrees <= 90.0; dDegrees += 2.5) {
        SCOPED_TRACE(dDegrees);
        double dRadians = dDegrees * std::numbers::pi / 180.0;
        EXPECT_NEAR(QXU_Sine(dDegrees), std::sin(dRadians), 2e-4);
        EXPECT_NEAR(QXU_Cosine(dDegrees), std::cos(dRadians), 2e-4);
    }
    EXPECT_NEAR(QXU_Sine(30), 0.5, 1e-4);
    EXPECT_NEAR(QXU_Cosine(60), 0.5, 1e-4);
    EXPECT_NEAR(QXU_Sine(0), 0.0, 1e-4);
    EXPECT_NEAR(QXU_Tangent(45), 1.0, 1e-3);
    EXPECT_NEAR(QXU_Tangent(-30), -1.0 / std::sqrt(3.0), 1e-3);
}

TEST(Cordic, OutOfRangeAnglesStayDefined)
{
    // Past about 99.9 degrees the rotation stops turning; huge or NaN angles never
    // reach an out-of-range cast.
    EXPECT_EQ(QXU_Sine(1e300), QXU_Sine(1000.0));
    EXPECT_EQ(QXU_Cosine(-kInfinity), QXU_Cosine(-1000.0));
    EXPECT_TRUE(std::isnan(QXU_Sine(kNaN)));
    EXPECT_TRUE(std::isnan(QXU_Tangent(kNaN)));
}

TEST(NumericsModule, InitializeSucceeds)
{
    EXPECT_TRUE(QXU_Initialize());
}

}  // namespace
