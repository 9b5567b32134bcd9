// The QXU_ numeric functions: each splits its range so that the formula used keeps
// full precision near its awkward points (tiny arguments, 1, overflow).

#include "QXNumericFunctions.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

namespace {

constexpr double kEpsilon = 2.220446049250313e-16;
constexpr double kSqrtEpsilon = 1.4901161193847656e-8;
constexpr double kTwoTo26 = 67108864.0;
constexpr double kLn2 = 0.6931471805599453;
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// 171! already exceeds the largest double, so every product from here on is
// infinite; the loop would take x steps and never end beyond 2^53.
constexpr double kFactorialOverflow = 171.0;

// CORDIC in fixed point with 16 fraction bits.
constexpr double kCordicOne = 65536.0;
constexpr long long kCordicGain = 39796;  // 0.60725... * 65536
// atan(2^-i) in degrees * 65536, whole part: the rotation of step i.
constexpr long long kCordicAngles[] = {2949120, 1740967, 919879, 466945, 234378, 117303,
                                       58666,   29334,   14667,  7333,   3666,   1833,
                                       916,     458,     229,    114,    57,     28};
// Targets are held within this many degrees: the rotations add up to about 99.9,
// so any larger target turns the same way, and the cast below stays in range.
constexpr double kCordicTargetLimit = 360.0 * kCordicOne;

std::atomic<bool> bNumericsInitialized{false};

struct SQXCordicPoint {
    long long llX;
    long long llY;
};

SQXCordicPoint RotateCordic(double dDegrees)
{
    long long llTarget = static_cast<long long>(std::clamp(dDegrees * kCordicOne, -kCordicTargetLimit, kCordicTargetLimit));
    SQXCordicPoint point{kCordicGain, 0};
    long long llAngle = 0;
    for (int i = 0; i < 18; ++i) {
        long long llShiftedX = point.llX >> i;  // arithmetic shifts of negative values
        long long llShiftedY = point.llY >> i;
        if (llAngle < llTarget) {
            point.llY += llShiftedX;
            point.llX -= llShiftedY;
            llAngle += kCordicAngles[i];
        } else {
            point.llY -= llShiftedX;
            point.llX += llShiftedY;
            llAngle -= kCordicAngles[i];
        }
    }
    return point;
}

}  // namespace

bool QXU_Initialize()
{
    bNumericsInitialized = true;
    return bNumericsInitialized;
}

double QXU_Log1P(double x)
{
    if (x == kInfinity)
        return x;  // the correction term would be inf - inf
    double y = 1.0 + x;
    // The correction restores the part of x that was lost in forming y.
    return std::log(y) - ((y - 1.0) - x) / y;
}

double QXU_Hypotenuse(double x, double y)
{
    double dAbsX = std::fabs(x);
    double dAbsY = std::fabs(y);
    if (std::isinf(dAbsX) || std::isinf(dAbsY))
        return kInfinity;  // even beside NaN, as IEEE's hypot; the ratio would be inf / inf
    double a = dAbsX < dAbsY ? dAbsX : dAbsY;
    double b = dAbsX < dAbsY ? dAbsY : dAbsX;
    if (a == 0.0)
        return b;
    double dRatio = a / b;
    return b * std::sqrt(1.0 + dRatio * dRatio);
}

double QXU_ComplexLogAbs(double re, double im)
{
    double dAbsRe = std::fabs(re);
    double dAbsIm = std::fabs(im);
    if (std::isinf(dAbsRe) || std::isinf(dAbsIm))
        return kInfinity;
    if (dAbsRe == 0.0 && dAbsIm == 0.0)
        return -kInfinity;  // ln 0; the ratio below would be 0 / 0
    double dMax = dAbsRe >= dAbsIm ? dAbsRe : dAbsIm;
    double dRatio = dAbsRe >= dAbsIm ? dAbsIm / dAbsRe : dAbsRe / dAbsIm;
    return std::log(dMax) + 0.5 * QXU_Log1P(dRatio * dRatio);
}

double QXU_ComplexArg(double re, double im)
{
    return std::atan2(im, re);
}

void QXU_ComplexReciprocal(double* pdRe, double* pdIm)
{
    if (std::isinf(*pdRe) || std::isinf(*pdIm)) {
        // 1 / infinity is 0; the scaling below would give inf * 0
        *pdRe = std::copysign(0.0, *pdRe);
        *pdIm = -std::copysign(0.0, *pdIm);
        return;
    }
    // Scaling by 1/|z| twice keeps re^2 + im^2 from overflowing.
    double s = 1.0 / QXU_Hypotenuse(*pdRe, *pdIm);
    *pdRe = *pdRe * s * s;
    *pdIm = -(*pdIm * s) * s;
}

double QXU_ArcHyperCosine(double x)
{
    if (x > kTwoTo26)
        return std::log(x) + kLn2;
    if (x > 2.0)
        return std::log(2.0 * x - 1.0 / (std::sqrt(x * x - 1.0) + x));
    if (x > 1.0) {
        double t = x - 1.0;
        return QXU_Log1P(t + std::sqrt(2.0 * t + t * t));
    }
    if (x == 1.0)
        return 0.0;
    return kNaN;
}

double QXU_ArcHyperSine(double x)
{
    double s = x < 0.0 ? -1.0 : 1.0;
    double a = std::fabs(x);
    if (a > kTwoTo26)
        return s * (std::log(a) + kLn2);
    if (a > 2.0)
        return s * std::log(2.0 * a + 1.0 / (std::sqrt(a * a + 1.0) + a));
    if (a > kSqrtEpsilon)
        return s * QXU_Log1P(a + a * a / (std::sqrt(a * a + 1.0) + 1.0));
    return x;
}

double QXU_ArcHyperTangent(double x)
{
    double s = x < 0.0 ? -1.0 : 1.0;
    double a = std::fabs(x);
    if (a > 1.0)
        return kNaN;
    if (a == 1.0)
        return s * kInfinity;
    if (a >= 0.5)
        return 0.5 * s * QXU_Log1P(2.0 * a / (1.0 - a));
    if (a > kEpsilon)
        return 0.5 * s * QXU_Log1P(2.0 * a + 2.0 * a * a / (1.0 - a));
    return x;
}

double QXU_Factorial(double x)
{
    if (!(x > 1.0))
        return 1.0;
    if (x >= kFactorialOverflow)
        return kInfinity;
    double dProduct = 1.0;
    for (double v = x; v > 1.0; v -= 1.0)
        dProduct *= v;
    return dProduct;
}

double QXU_Sine(double dDegrees)
{
    if (std::isnan(dDegrees))
        return kNaN;
    return static_cast<double>(RotateCordic(dDegrees).llY) / kCordicOne;
}

double QXU_Cosine(double dDegrees)
{
    if (std::isnan(dDegrees))
        return kNaN;
    return static_cast<double>(RotateCordic(dDegrees).llX) / kCordicOne;
}

double QXU_Tangent(double dDegrees)
{
    double dSine = QXU_Sine(dDegrees);
    if (dSine == 0.0)
        return 0.0;
    return dSine / QXU_Cosine(dDegrees);
}
