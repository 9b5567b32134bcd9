// The complex arcsine and arccosine by the crossover method (real part from asin or
// acos of x/A while that ratio is small, else from an arctangent; imaginary part
// from ln(1 + m) near the real axis), and the complex arctangent from the
// logarithm of the ratio of two moduli.

#include "QXInverseKernels.h"

#include "QXNumericFunctions.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kLn2 = std::numbers::ln2;
constexpr double kHalfPi = std::numbers::pi / 2.0;
// Where the ratio x/A stops giving an accurate asin or acos.
constexpr double kRealCrossover = 0.6417;
// Above this A, A^2 - 1 would overflow; ln(2A) is exact to the last bit there.
constexpr double kLargeModulus = 1e150;
// Below this |u| the arctangent's imaginary part comes from ln(1 + u) - ln(1 - u).
constexpr double kArcTangentThreshold = 0.1;

// The parts shared by the arcsine and the arccosine of x + yi (x, y >= 0): r and s
// the distances to -1 and 1, A their mean.
struct SArcParts {
    double x, y, y2, r, s, A;
};

SArcParts MakeArcParts(const SQXComplex& z)
{
    SArcParts p{};
    p.x = std::fabs(z.dReal);
    p.y = std::fabs(z.dImaginary);
    p.y2 = p.y * p.y;
    p.r = QXU_Hypotenuse(p.x + 1.0, p.y);
    p.s = QXU_Hypotenuse(p.x - 1.0, p.y);
    p.A = (p.r + p.s) / 2.0;
    return p;
}

// The magnitude of the imaginary part, acosh(A), with A - 1 formed without
// cancellation. Left of 1, A - 1 = y m: its root term is taken as sqrt(y) sqrt(m (A +
// 1)), so that a tiny y does not vanish in y^2.
double ArcImaginaryMagnitude(const SArcParts& p)
{
    if (p.A > kArcHyperCosineCrossover)
        return QXK_ArcHyperCosineFar(p.A);
    if (p.x < 1.0) {
        double m = 0.5 * (p.y / (p.r + p.x + 1.0) + p.y / (p.s + (1.0 - p.x)));
        return QXU_Log1P(p.y * m + std::sqrt(p.y) * std::sqrt(m * (p.A + 1.0)));
    }
    return QXK_ArcHyperCosineNearOne(p.A, 0.5 * (p.y2 / (p.r + p.x + 1.0) + p.s + (p.x - 1.0)));
}

// The real part of the arcsine ('bSine') or of the arccosine of x + yi.
double ArcRealPart(const SArcParts& p, bool bSine)
{
    double B = p.x / p.A;
    if (B <= kRealCrossover)
        return bSine ? std::asin(B) : std::acos(B);
    double dSum = p.A + p.x;
    if (p.x <= 1.0) {
        double D = std::sqrt(0.5 * dSum * (p.y2 / (p.r + p.x + 1.0) + p.s + (1.0 - p.x)));
        return bSine ? std::atan(p.x / D) : std::atan(D / p.x);
    }
    double D = p.y * std::sqrt(0.5 * (dSum / (p.r + p.x + 1.0) + dSum / (p.s + (p.x - 1.0))));
    return bSine ? std::atan(p.x / D) : std::atan(D / p.x);
}

}  // namespace

double QXK_ArcHyperCosineNearOne(double dA, double dAMinusOne)
{
    return QXU_Log1P(dAMinusOne + std::sqrt(dAMinusOne * (dA + 1.0)));
}

double QXK_ArcHyperCosineFar(double dA)
{
    if (dA > kLargeModulus)
        return std::log(dA) + kLn2;
    return std::log(dA + std::sqrt(dA * dA - 1.0));
}

SQXComplex QXK_ArcSineComplex(const SQXComplex& z)
{
    SArcParts p = MakeArcParts(z);
    double dReal = ArcRealPart(p, true);
    double dImaginary = ArcImaginaryMagnitude(p);
    return {z.dReal >= 0.0 ? dReal : -dReal, z.dImaginary >= 0.0 ? dImaginary : -dImaginary};
}

SQXComplex QXK_ArcCosineComplex(const SQXComplex& z)
{
    SArcParts p = MakeArcParts(z);
    double dReal = ArcRealPart(p, false);
    double dImaginary = ArcImaginaryMagnitude(p);
    return {z.dReal >= 0.0 ? dReal : std::numbers::pi - dReal, z.dImaginary >= 0.0 ? -dImaginary : dImaginary};
}

SQXComplex QXK_ArcTangentComplex(const SQXComplex& z)
{
    double R = z.dReal;
    double I = z.dImaginary;
    double r = QXU_Hypotenuse(R, I);
    // u = 2I / (1 + r^2); beyond 1, r^2 could overflow and take u to 0 with it.
    double u = r > 1.0 ? 2.0 * (I / r) / (r + 1.0 / r) : 2.0 * I / (1.0 + r * r);
    double dImaginary = 0.0;
    if (std::fabs(u) < kArcTangentThreshold)
        dImaginary = 0.25 * (QXU_Log1P(u) - QXU_Log1P(-u));
    else
        dImaginary = 0.5 * std::log(QXU_Hypotenuse(R, I + 1.0) / QXU_Hypotenuse(R, I - 1.0));
    double dReal = 0.0;
    if (R != 0.0)
        dReal = 0.5 * std::atan2(2.0 * R, (1.0 + r) * (1.0 - r));
    else if (I > 1.0)
        dReal = kHalfPi;
    else if (I < -1.0)
        dReal = -kHalfPi;
    return {dReal, dImaginary};
}

SQXComplex QXK_ArcSineOfReal(double x)
{
    if (std::fabs(x) <= 1.0)
        return {std::asin(x), 0.0};
    if (x < -1.0)
        return {-kHalfPi, QXU_ArcHyperCosine(-x)};
    return {kHalfPi, -QXU_ArcHyperCosine(x)};  // x > 1, and NaN
}

SQXComplex QXK_ArcCosineOfReal(double x)
{
    if (std::fabs(x) <= 1.0)
        return {std::acos(x), 0.0};
    if (x < -1.0)
        return {std::numbers::pi, -QXU_ArcHyperCosine(-x)};
    return {0.0, QXU_ArcHyperCosine(x)};  // x > 1, and NaN
}
