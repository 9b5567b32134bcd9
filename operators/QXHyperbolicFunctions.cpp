// The hyperbolic functions: the real and complex kernel of each, by its place in
// EQXHyperbolicFunction. The complex inverses rotate the complex arcsine, arccosine
// and arctangent: asinh z = -i asin(iz), acosh from acos, atanh z = -i atan(iz).

#include "QXHyperbolicFunctions.h"

#include "QXFunctionForms.h"
#include "QXInverseKernels.h"
#include "QXNumericFunctions.h"

#include <cmath>
#include <iterator>
#include <limits>
#include <numbers>

namespace {

using RealKernel = long (*)(double, double*);
using ComplexKernel = long (*)(const SQXFunctionOperand&, SQXFunctionResult*);

constexpr double kHalfPi = std::numbers::pi / 2.0;
// Below this magnitude asinh(x) is x to the last bit (x^3/6 is lost), and x^2 would
// underflow further down.
constexpr double kSqrtEpsilon = 1.4901161193847656e-8;

long HyperSine(double x, double* pdResult)
{
    *pdResult = std::sinh(x);
    return 0;
}

long HyperCosine(double x, double* pdResult)
{
    *pdResult = std::cosh(x);
    return 0;
}

// sinh cosh / (sinh^2 + 1) inside (-1, 1); 1 / ((1 + csch^2) tanh) outside, which
// tends to 1 where sinh overflows.
double HyperTangentOfReal(double x)
{
    double dSinh = std::sinh(x);
    if (std::fabs(x) < 1.0)
        return dSinh * std::cosh(x) / (dSinh * dSinh + 1.0);
    double dCosecant = 1.0 / dSinh;
    return 1.0 / ((1.0 + dCosecant * dCosecant) * std::tanh(x));
}

long HyperTangent(double x, double* pdResult)
{
    *pdResult = HyperTangentOfReal(x);
    return 0;
}

long HyperCotangent(double x, double* pdResult)
{
    return ReciprocalOrPole(HyperTangentOfReal(x), pdResult);
}

long HyperSecant(double x, double* pdResult)
{
    return ReciprocalOrPole(std::cosh(x), pdResult);
}

long HyperCosecant(double x, double* pdResult)
{
    return ReciprocalOrPole(std::sinh(x), pdResult);
}

// 1/x as the complex reciprocal of x + 0i computes it.
double ReciprocalOfReal(double x)
{
    double dImaginary = 0.0;
    QXU_ComplexReciprocal(&x, &dImaginary);
    return x;
}

// A real result, or none where 'bExists' fails.
long InverseValue(bool bExists, double dValue, double* pdResult)
{
    *pdResult = 0.0;
    if (!bExists)
        return kStatusResultNeedsComplex;
    *pdResult = dValue;
    return 0;
}

// asinh x = sign(x) acosh(r) with r = sqrt(1 + x^2), whose distance to 1 is
// x^2 / (r + 1). asinh 0 is +0.
double ArcHyperSineOf(double x)
{
    double a = std::fabs(x);
    if (a <= kSqrtEpsilon)
        return x == 0.0 ? 0.0 : x;
    double r = QXU_Hypotenuse(1.0, a);
    double dMagnitude =
        r <= kArcHyperCosineCrossover ? QXK_ArcHyperCosineNearOne(r, a * a / (r + 1.0)) : QXK_ArcHyperCosineFar(r);
    return x < 0.0 ? -dMagnitude : dMagnitude;
}

long ArcHyperSine(double x, double* pdResult)
{
    return InverseValue(!std::isnan(x), ArcHyperSineOf(x), pdResult);
}

// acosh(1) is +0; below 1 there is no real value, and NaN stays NaN.
long ArcHyperCosine(double x, double* pdResult)
{
    return InverseValue(!(x < 1.0), QXU_ArcHyperCosine(x), pdResult);
}

long ArcHyperTangent(double x, double* pdResult)
{
    return InverseValue(x > -1.0 && x < 1.0, QXU_ArcHyperTangent(x), pdResult);
}

// acoth x = atanh(1/x), for |x| > 1. acoth 0 is (pi/2)i; NaN stays NaN.
long ArcHyperCotangent(double x, double* pdResult)
{
    double w = ReciprocalOfReal(x);
    return InverseValue(std::isnan(x) || (w > -1.0 && w < 1.0), QXU_ArcHyperTangent(w), pdResult);
}

// asech x = acosh(1/x), for 0 < x <= 1; asech 1 is +0, and 0 and NaN give NaN.
long ArcHyperSecant(double x, double* pdResult)
{
    bool bExists = std::isnan(x) || (x >= 0.0 && x <= 1.0);
    double dValue = x == 0.0 ? std::numeric_limits<double>::quiet_NaN() : QXU_ArcHyperCosine(ReciprocalOfReal(x));
    return InverseValue(bExists, dValue, pdResult);
}

long ArcHyperCosecant(double x, double* pdResult)
{
    return InverseValue(x != 0.0 && !std::isnan(x), ArcHyperSineOf(ReciprocalOfReal(x)), pdResult);
}

SQXComplex HyperSineOf(const SQXComplex& z)
{
    return {std::sinh(z.dReal) * std::cos(z.dImaginary), std::cosh(z.dReal) * std::sin(z.dImaginary)};
}

SQXComplex HyperCosineOf(const SQXComplex& z)
{
    return {std::cosh(z.dReal) * std::cos(z.dImaginary), std::sinh(z.dReal) * std::sin(z.dImaginary)};
}

// D = sinh^2 a + cos^2 b; the real part as in the real form, with cos b in place of
// 1, so that it tends to 1 where sinh a overflows.
SQXComplex HyperTangentOf(const SQXComplex& z)
{
    double a = z.dReal;
    double b = z.dImaginary;
    double dSinh = std::sinh(a);
    double dCosine = std::cos(b);
    double D = dSinh * dSinh + dCosine * dCosine;
    double dImaginary = std::sin(2.0 * b) / (2.0 * D);
    if (std::fabs(a) < 1.0)
        return {dSinh * std::cosh(a) / D, dImaginary};
    double dRatio = dCosine / dSinh;
    return {1.0 / ((1.0 + dRatio * dRatio) * std::tanh(a)), dImaginary};
}

// p + qi turned by -i: q - pi; by i: -q + pi, a zero real part +0.
SQXComplex TurnedByMinusI(const SQXComplex& w)
{
    return {w.dImaginary, -w.dReal};
}

SQXComplex TurnedByI(const SQXComplex& w)
{
    return {-w.dImaginary + 0.0, w.dReal};
}

SQXComplex ReciprocalOf(const SQXComplex& z)
{
    SQXComplex w = z;
    QXU_ComplexReciprocal(&w.dReal, &w.dImaginary);
    return w;
}

// asinh z = -i asin(iz), iz = -b + ai: the complex arcsine off the real axis.
SQXComplex ArcHyperSineComplexOf(const SQXComplex& z)
{
    SQXComplex iz{-z.dImaginary, z.dReal};
    return TurnedByMinusI(iz.dImaginary != 0.0 ? QXK_ArcSineComplex(iz) : QXK_ArcSineOfReal(iz.dReal));
}

// acosh from acos z, turned so that the real part is not negative.
SQXComplex ArcHyperCosineComplexOf(const SQXComplex& z)
{
    SQXComplex w = z.dImaginary != 0.0 ? QXK_ArcCosineComplex(z) : QXK_ArcCosineOfReal(z.dReal);
    return w.dImaginary > 0.0 ? TurnedByMinusI(w) : TurnedByI(w);
}

// atanh of a real x beyond (-1, 1): atanh(1/x) and the side of the cut.
SQXComplex ArcHyperTangentOfReal(double x)
{
    if (x > -1.0 && x < 1.0)
        return {QXU_ArcHyperTangent(x), 0.0};
    return {QXU_ArcHyperTangent(1.0 / x), x < 0.0 ? kHalfPi : -kHalfPi};
}

// atanh z = -i atan(iz).
SQXComplex ArcHyperTangentComplexOf(const SQXComplex& z)
{
    SQXComplex iz{-z.dImaginary, z.dReal};
    return TurnedByMinusI(iz.dImaginary != 0.0 ? QXK_ArcTangentComplex(iz) : SQXComplex{std::atan(iz.dReal), 0.0});
}

long ArcHyperSineComplex(const SQXFunctionOperand& tOperand, SQXFunctionResult* pResult)
{
    *pResult = ComplexResult(ArcHyperSineComplexOf(tOperand.z));
    return 0;
}

long ArcHyperCosineComplex(const SQXFunctionOperand& tOperand, SQXFunctionResult* pResult)
{
    *pResult = ComplexResult(ArcHyperCosineComplexOf(tOperand.z));
    return 0;
}

// A real operand keeps the real rule, also beyond (-1, 1); a complex one, also on
// the real axis, takes the arctangent.
long ArcHyperTangentComplex(const SQXFunctionOperand& tOperand, SQXFunctionResult* pResult)
{
    const SQXComplex& z = tOperand.z;
    *pResult = ComplexResult(tOperand.bComplex ? ArcHyperTangentComplexOf(z) : ArcHyperTangentOfReal(z.dReal));
    return 0;
}

// acoth z = atanh(1/z); acoth 0 is (pi/2)i, where 1/z has no value.
long ArcHyperCotangentComplex(const SQXFunctionOperand& tOperand, SQXFunctionResult* pResult)
{
    const SQXComplex& z = tOperand.z;
    if (z.dReal == 0.0 && z.dImaginary == 0.0) {
        *pResult = ComplexResult({0.0, kHalfPi});
        return 0;
    }
    SQXComplex w = ReciprocalOf(z);
    *pResult = ComplexResult(w.dImaginary == 0.0 ? ArcHyperTangentOfReal(w.dReal) : ArcHyperTangentComplexOf(w));
    return 0;
}

long ArcHyperSecantComplex(const SQXFunctionOperand& tOperand, SQXFunctionResult* pResult)
{
    *pResult = ComplexResult(ArcHyperCosineComplexOf(ReciprocalOf(tOperand.z)));
    return 0;
}

long ArcHyperCosecantComplex(const SQXFunctionOperand& tOperand, SQXFunctionResult* pResult)
{
    *pResult = ComplexResult(ArcHyperSineComplexOf(ReciprocalOf(tOperand.z)));
    return 0;
}

struct SHyperbolicForms {
    RealKernel pfnReal;
    ComplexKernel pfnComplex;
};

// The forms of each function, by its place in EQXHyperbolicFunction.
constexpr SHyperbolicForms kHyperbolicForms[] = {
    {HyperSine, ComplexFunctionOf<HyperSineOf>},               // sinh
    {HyperCosine, ComplexFunctionOf<HyperCosineOf>},           // cosh
    {HyperTangent, ComplexFunctionOf<HyperTangentOf>},         // tanh
    {HyperCotangent, ComplexReciprocalOf<HyperTangentOf>},     // coth
    {HyperSecant, ComplexReciprocalOf<HyperCosineOf>},         // sech
    {HyperCosecant, ComplexReciprocalOf<HyperSineOf>},         // csch
    {ArcHyperSine, ArcHyperSineComplex},                       // asinh
    {ArcHyperCosine, ArcHyperCosineComplex},                   // acosh
    {ArcHyperTangent, ArcHyperTangentComplex},                 // atanh
    {ArcHyperCotangent, ArcHyperCotangentComplex},             // acoth
    {ArcHyperSecant, ArcHyperSecantComplex},                   // asech
    {ArcHyperCosecant, ArcHyperCosecantComplex},               // acsch
};
static_assert(std::size(kHyperbolicForms) == eQXArchypercosecant + 1, "one row for each EQXHyperbolicFunction");

}  // namespace

template <EQXHyperbolicFunction kFunction>
long CQXHyperbolicOperator<kFunction>::DoOperation(long& pc)
{
    return RunRealForm(*this, kHyperbolicForms[kFunction].pfnReal, pc);
}

template <EQXHyperbolicFunction kFunction>
long CQXHyperbolicOperator<kFunction>::DoComplexOperation(long& pc)
{
    return RunComplexForm(*this, kHyperbolicForms[kFunction].pfnComplex, pc);
}

template <EQXHyperbolicFunction kFunction>
bool CQXHyperbolicOperator<kFunction>::GetRealKernel(SQXRealKernel* pKernel) const
{
    *pKernel = {kHyperbolicForms[kFunction].pfnReal, nullptr, eQXNoFactor};
    return true;
}

template class CQXHyperbolicOperator<eQXHypersine>;
template class CQXHyperbolicOperator<eQXHypercosine>;
template class CQXHyperbolicOperator<eQXHypertangent>;
template class CQXHyperbolicOperator<eQXHypercotangent>;
template class CQXHyperbolicOperator<eQXHypersecant>;
template class CQXHyperbolicOperator<eQXHypercosecant>;
template class CQXHyperbolicOperator<eQXArchypersine>;
template class CQXHyperbolicOperator<eQXArchypercosine>;
template class CQXHyperbolicOperator<eQXArchypertangent>;
template class CQXHyperbolicOperator<eQXArchypercotangent>;
template class CQXHyperbolicOperator<eQXArchypersecant>;
template class CQXHyperbolicOperator<eQXArchypercosecant>;

CQXHypersineOperator::CQXHypersineOperator()
{
    SetObjectTag("__OLOHOH__");
}

CQXHypercosineOperator::CQXHypercosineOperator()
{
    SetObjectTag("__OLOHOD__");
}

CQXHypertangentOperator::CQXHypertangentOperator()
{
    SetObjectTag("__OLOHOJ__");
}

CQXHypercotangentOperator::CQXHypercotangentOperator()
{
    SetObjectTag("__OLOHOF__");
}

CQXHypersecantOperator::CQXHypersecantOperator()
{
    SetObjectTag("__OLOHOG__");
}

CQXHypercosecantOperator::CQXHypercosecantOperator()
{
    SetObjectTag("__OLOHOC__");
}

CQXArchypersineOperator::CQXArchypersineOperator()
{
    SetObjectTag("__OLOAON__");
}

CQXArchypercosineOperator::CQXArchypercosineOperator()
{
    SetObjectTag("__OLOAOK__");
}

CQXArchypertangentOperator::CQXArchypertangentOperator()
{
    SetObjectTag("__OLOAOP__");
}

CQXArchypercotangentOperator::CQXArchypercotangentOperator()
{
    SetObjectTag("__OLOAOL__");
}

CQXArchypersecantOperator::CQXArchypersecantOperator()
{
    SetObjectTag("__OLOAOM__");
}

CQXArchypercosecantOperator::CQXArchypercosecantOperator()
{
    SetObjectTag("__OLOAOJ__");
}
