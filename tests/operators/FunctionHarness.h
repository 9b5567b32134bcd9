// Checks of the function families against independent references: values close to a
// reference within a relative tolerance (NaN matching NaN, infinities exactly), and
// complex results of a text taken as text and as a parsed expression run twice.
#pragma once

#include "ContextHarness.h"
#include "OperatorHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <functional>
#include <string>

using Complex = std::complex<double>;

// The default tolerance: a few hundred units in the last place of the expected
// magnitude (at least 1).
constexpr double kCloseTolerance = 1e-13;
// Below this an expected value is compared relative to itself.
constexpr double kTinyMagnitude = 1e-100;

inline ::testing::AssertionResult IsClose(double dActual, double dExpected, double dTolerance = kCloseTolerance)
{
    if (std::isnan(dExpected) || std::isinf(dExpected)) {
        bool bSame = std::isnan(dExpected) ? std::isnan(dActual) : dActual == dExpected;
        if (bSame)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << dActual << " is not " << dExpected;
    }
    // An expected value far below 1 (and not 0) is what a test of tiny magnitudes
    // asks for: relative to itself, else relative to at least 1.
    double dMagnitude = std::fabs(dExpected);
    double dScale = dMagnitude != 0.0 && dMagnitude < kTinyMagnitude ? dMagnitude : std::fmax(1.0, dMagnitude);
    if (std::fabs(dActual - dExpected) <= dTolerance * dScale)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << dActual << " differs from " << dExpected << " by "
                                         << dActual - dExpected;
}

// Relative to the larger part's magnitude, so that a part near 0 beside a large one
// may carry the large one's rounding.
inline ::testing::AssertionResult IsCloseComplex(Complex actual, Complex expected,
                                                 double dTolerance = kCloseTolerance)
{
    double dScale = std::fmax(1.0, std::fmax(std::fabs(expected.real()), std::fabs(expected.imag())));
    ::testing::AssertionResult real = IsClose(actual.real() / dScale, expected.real() / dScale, dTolerance);
    ::testing::AssertionResult imaginary = IsClose(actual.imag() / dScale, expected.imag() / dScale, dTolerance);
    if (real && imaginary)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual << " is not " << expected << ": "
                                         << (real ? imaginary.message() : real.message());
}

// "name(re, im)" for a trace.
inline std::string Describe(const char* pszName, Complex z)
{
    char szText[96];
    std::snprintf(szText, sizeof szText, "%s(%g, %g)", pszName, z.real(), z.imag());
    return szText;
}

// The complex value 'expected' from the text and from two runs of it parsed.
inline void ExpectComplexOnEveryPath(CTestContext& context, const char* pszText, Complex expected,
                                     double dTolerance = kCloseTolerance)
{
    SCOPED_TRACE(pszText);
    double dImaginary = 0.0;
    double dReal = context->EvaluateToComplex(pszText, &dImaginary);
    EXPECT_EQ(context->GetLastErrorID(), 0) << "as text";
    EXPECT_TRUE(IsCloseComplex({dReal, dImaginary}, expected, dTolerance)) << "as text";
    CQXExpression* pParsed = context.Parse(pszText);
    ASSERT_NE(pParsed, nullptr) << "parse: " << context->GetLastErrorID();
    for (int nRun = 1; nRun <= 2; ++nRun) {
        dReal = context->EvaluateToComplex(pParsed, &dImaginary);
        EXPECT_EQ(context->GetLastErrorID(), 0) << "parsed, run " << nRun;
        EXPECT_TRUE(IsCloseComplex({dReal, dImaginary}, expected, dTolerance)) << "parsed, run " << nRun;
    }
    context->DeleteExpression(pParsed);
}

// A function of a complex number in radians (an operator outside a context) and its
// reference.
struct SComplexFunction {
    const char* pszName;
    OperatorMaker pfnMake;
    Complex (*pfnReference)(Complex);
};

// The complex form of 'f' at 'z': it succeeds with a complex result close to the
// reference.
inline void ExpectComplexFormMatches(const SComplexFunction& f, Complex z, double dTolerance = kCloseTolerance)
{
    SCOPED_TRACE(Describe(f.pszName, z));
    CBoundOperator bound(f.pfnMake(), {Cplx(z.real(), z.imag())});
    SOutcome outcome = bound.Run(true);
    ExpectStatus(outcome, 0);
    EXPECT_TRUE(outcome.bComplex);
    EXPECT_TRUE(IsCloseComplex({outcome.dReal, outcome.dImaginary}, f.pfnReference(z), dTolerance));
}

// A context of angle unit 'cUnit' that allows complex results.
inline std::function<void(CQXExecutor&)> AllowingComplex(char cUnit)
{
    return [cUnit](CQXExecutor& context) {
        context.SetAngleUnit(cUnit);
        context.SetAllowComplexResults(true);
    };
}
