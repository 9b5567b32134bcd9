// The circular functions: the real and complex kernel of each, by its place in
// EQXCircularFunction. A forward function gets the factor that turns its operand
// into radians, an inverse the factor that turns its radians into the angle unit.
// A zero denominator of cot, sec and csc is a pole: the value is infinite.

#include "QXCircularFunctions.h"

#include "QXFunctionForms.h"
#include "QXInverseKernels.h"
#include "QXMathKernels.h"
#include "QXNumericFunctions.h"

#include <cmath>
#include <iterator>
#include <numbers>

namespace {

using RealKernel = long (*)(double x, double dFactor, double* pdResult);
using ComplexKernel = long (*)(const SQXFunctionOperand& tOperand, double dFactor, SQXFunctionResult* pResult);

constexpr double kHalfPi = std::numbers::pi / 2.0;
// Below this magnitude of the imaginary part the tangent divides by cos^2 + sinh^2;
// above it, it works with e^-|b|, whose square cannot overflow.
constexpr double kTangentCrossover = 1.0;

long Cotangent(double x, double dToRadians, double* pdResult)
{
    double t = 0.0;
    QXK_Tangent(x, dToRadians, &t);
    return ReciprocalOrPole(t, pdResult);
}

long Secant(double x, double dToRadians, double* pdResult)
{
    double c = 0.0;
    QXK_Cosine(x, dToRadians, &c);
    return ReciprocalOrPole(c, pdResult);
}

long Cosecant(double x, double dToRadians, double* pdResult)
{
    double s = 0.0;
    QXK_Sine(x, dToRadians, &s);
    return ReciprocalOrPole(s, pdResult);
}

// An inverse whose real value exists only where 'bExists' holds (not for NaN):
// 'dRadians' in the angle unit, else no real result.
long InverseValue(bool bExists, double dRadians, double dFromRadians, double* pdResult)
{
    *pdResult = 0.0;
    if (!bExists)
        return kStatusResultNeedsComplex;
    *pdResult = dRadians * dFromRadians;
    return 0;
}

long Arcsine(double x, double dFromRadians, double* pdResult)
{
    return InverseValue(std::fabs(x) <= 1.0, std::asin(x), dFromRadians, pdResult);
}

long Arccosine(double x, double dFromRadians, double* pdResult)
{
    return InverseValue(std::fabs(x) <= 1.0, std::acos(x), dFromRadians, pdResult);
}

long Arctangent(double x, double dFromRadians, double* pdResult)
{
    return InverseValue(true, std::atan(x), dFromRadians, pdResult);
}

// atan(1/x), so negative x give values below 0; 0 gives pi/2.
long Arccotangent(double x, double dFromRadians, double* pdResult)
{
    return InverseValue(true, x == 0.0 ? kHalfPi : std::atan(1.0 / x), dFromRadians, pdResult);
}

long Arcsecant(double x, double dFromRadians, double* pdResult)
{
    return InverseValue(std::fabs(x) >= 1.0, std::acos(1.0 / x), dFromRadians, pdResult);
}

long Arccosecant(double x, double dFromRadians, double* pdResult)
{
    return InverseValue(std::fabs(x) >= 1.0, std::asin(1.0 / x), dFromRadians, pdResult);
}

// The operand scaled as a whole into radians.
SQXComplex InRadians(const SQXFunctionOperand& tOperand, double dToRadians)
{
    return {tOperand.z.dReal * dToRadians, tOperand.z.dImaginary * dToRadians};
}

SQXComplex SineOf(const SQXComplex& z)
{
    return {std::sin(z.dReal) * std::cosh(z.dImaginary), std::cos(z.dReal) * std::sinh(z.dImaginary)};
}

SQXComplex CosineOf(const SQXComplex& z)
{
    return {std::cos(z.dReal) * std::cosh(z.dImaginary), std::sinh(-z.dImaginary) * std::sin(z.dReal)};
}

// Near the real axis the tangent divides by cos^2 a + sinh^2 b. Farther off,
// C = 2u/(1 - u^2) with u = e^-|b| is 1/sinh|b| without overflow, and the
// imaginary part tends to coth b.
SQXComplex TangentOf(const SQXComplex& z)
{
    double a = z.dReal;
    double b = z.dImaginary;
    if (b == 0.0)
        return {std::tan(a), 0.0};
    double dCosine = std::cos(a);
    if (std::fabs(b) < kTangentCrossover) {
        double dSinh = std::sinh(b);
        double D = dCosine * dCosine + dSinh * dSinh;
        return {std::sin(2.0 * a) / (2.0 * D), std::sinh(2.0 * b) / (2.0 * D)};
    }
    double u = std::exp(-std::fabs(b));
    double C = 2.0 * u / (1.0 - u * u);
    double E = 1.0 + dCosine * dCosine * C * C;
    return {std::sin(2.0 * a) * C * C / (2.0 * E), (1.0 / std::tanh(b)) / E};
}

// A forward function, or its reciprocal, of the operand in radians.
template <SQXComplex (*pfnOf)(const SQXComplex&)>
long ForwardComplex(const SQXFunctionOperand& tOperand, double dToRadians, SQXFunctionResult* pResult)
{
    return ComplexFunctionOf<pfnOf>({InRadians(tOperand, dToRadians), tOperand.bComplex}, pResult);
}

template <SQXComplex (*pfnOf)(const SQXComplex&)>
long ReciprocalComplex(const SQXFunctionOperand& tOperand, double dToRadians, SQXFunctionResult* pResult)
{
    return ComplexReciprocalOf<pfnOf>({InRadians(tOperand, dToRadians), tOperand.bComplex}, pResult);
}

// The real rules of the inverses that the inverse kernels do not give: a real
// operand's value, beyond the real range that of the other side of the cut.
SQXComplex ArctangentOfReal(double x)
{
    return {std::atan(x), 0.0};
}

SQXComplex ArccotangentOfReal(double x)
{
    return {x == 0.0 ? kHalfPi : std::atan(1.0 / x), 0.0};
}

SQXComplex ArcsecantOfReal(double x)
{
    return QXK_ArcCosineOfReal(1.0 / x);
}

SQXComplex ArccosecantOfReal(double x)
{
    return QXK_ArcSineOfReal(1.0 / x);
}

// An inverse of an operand off the real axis by its complex algorithm, applied to
// 1/z when 'kOfReciprocal'; on the axis by its real rule. Both parts end in the
// angle unit.
template <SQXComplex (*pfnAlgorithm)(const SQXComplex&), SQXComplex (*pfnRealRule)(double), bool kOfReciprocal>
long InverseComplex(const SQXFunctionOperand& tOperand, double dFromRadians, SQXFunctionResult* pResult)
{
    SQXComplex z = tOperand.z;
    SQXComplex tValue{};
    if (z.dImaginary != 0.0) {
        if (kOfReciprocal)
            QXU_ComplexReciprocal(&z.dReal, &z.dImaginary);
        tValue = pfnAlgorithm(z);
    } else {
        tValue = pfnRealRule(z.dReal);
    }
    *pResult = ComplexResult({tValue.dReal * dFromRadians, tValue.dImaginary * dFromRadians});
    return 0;
}

struct SCircularForms {
    RealKernel pfnReal;
    ComplexKernel pfnComplex;
    bool bInverse;  // the factor is the one from radians
};

// The forms of each function, by its place in EQXCircularFunction.
constexpr SCircularForms kCircularForms[] = {
    {QXK_Sine, ForwardComplex<SineOf>, false},                                                // sin
    {QXK_Cosine, ForwardComplex<CosineOf>, false},                                            // cos
    {QXK_Tangent, ForwardComplex<TangentOf>, false},                                          // tan
    {Cotangent, ReciprocalComplex<TangentOf>, false},                                         // cot
    {Secant, ReciprocalComplex<CosineOf>, false},                                             // sec
    {Cosecant, ReciprocalComplex<SineOf>, false},                                             // csc
    {Arcsine, InverseComplex<QXK_ArcSineComplex, QXK_ArcSineOfReal, false>, true},            // arcsin
    {Arccosine, InverseComplex<QXK_ArcCosineComplex, QXK_ArcCosineOfReal, false>, true},      // arccos
    {Arctangent, InverseComplex<QXK_ArcTangentComplex, ArctangentOfReal, false>, true},       // arctan
    {Arccotangent, InverseComplex<QXK_ArcTangentComplex, ArccotangentOfReal, true>, true},    // arccot
    {Arcsecant, InverseComplex<QXK_ArcCosineComplex, ArcsecantOfReal, true>, true},           // arcsec
    {Arccosecant, InverseComplex<QXK_ArcSineComplex, ArccosecantOfReal, true>, true},         // arccsc
};
static_assert(std::size(kCircularForms) == eQXArccosecant + 1, "one row for each EQXCircularFunction");

double FactorOf(const CQXOperator& op, bool bInverse)
{
    return bInverse ? RadiansToAngleOf(op) : AngleToRadiansOf(op);
}

}  // namespace

template <EQXCircularFunction kFunction>
long CQXCircularOperator<kFunction>::DoOperation(long& pc)
{
    const SCircularForms& tForms = kCircularForms[kFunction];
    double dFactor = FactorOf(*this, tForms.bInverse);
    return RunRealForm(*this, [&](double x, double* pdResult) { return tForms.pfnReal(x, dFactor, pdResult); }, pc);
}

template <EQXCircularFunction kFunction>
long CQXCircularOperator<kFunction>::DoComplexOperation(long& pc)
{
    const SCircularForms& tForms = kCircularForms[kFunction];
    double dFactor = FactorOf(*this, tForms.bInverse);
    return RunComplexForm(
        *this,
        [&](const SQXFunctionOperand& tOperand, SQXFunctionResult* pResult) {
            return tForms.pfnComplex(tOperand, dFactor, pResult);
        },
        pc);
}

template <EQXCircularFunction kFunction>
bool CQXCircularOperator<kFunction>::GetRealKernel(SQXRealKernel* pKernel) const
{
    const SCircularForms& tForms = kCircularForms[kFunction];
    *pKernel = {nullptr, tForms.pfnReal, tForms.bInverse ? eQXFromRadians : eQXToRadians};
    return true;
}

template class CQXCircularOperator<eQXSine>;
template class CQXCircularOperator<eQXCosine>;
template class CQXCircularOperator<eQXTangent>;
template class CQXCircularOperator<eQXCotangent>;
template class CQXCircularOperator<eQXSecant>;
template class CQXCircularOperator<eQXCosecant>;
template class CQXCircularOperator<eQXArcsine>;
template class CQXCircularOperator<eQXArccosine>;
template class CQXCircularOperator<eQXArctangent>;
template class CQXCircularOperator<eQXArccotangent>;
template class CQXCircularOperator<eQXArcsecant>;
template class CQXCircularOperator<eQXArccosecant>;

CQXSineOperator::CQXSineOperator()
{
    SetObjectTag("__OLOSOF__");
}

CQXCosineOperator::CQXCosineOperator()
{
    SetObjectTag("__OLOCOG__");
}

CQXTangentOperator::CQXTangentOperator()
{
    SetObjectTag("__OLOTOB__");
}

CQXCotangentOperator::CQXCotangentOperator()
{
    SetObjectTag("__OLOCOJ__");
}

CQXSecantOperator::CQXSecantOperator()
{
    SetObjectTag("__OLOSOB__");
}

CQXCosecantOperator::CQXCosecantOperator()
{
    SetObjectTag("__OLOCOF__");
}

CQXArcsineOperator::CQXArcsineOperator()
{
    SetObjectTag("__OLOAOR__");
}

CQXArccosineOperator::CQXArccosineOperator()
{
    SetObjectTag("__OLOAOG__");
}

CQXArctangentOperator::CQXArctangentOperator()
{
    SetObjectTag("__OLOAOS__");
}

CQXArccotangentOperator::CQXArccotangentOperator()
{
    SetObjectTag("__OLOAOH__");
}

CQXArcsecantOperator::CQXArcsecantOperator()
{
    SetObjectTag("__OLOAOQ__");
}

CQXArccosecantOperator::CQXArccosecantOperator()
{
    SetObjectTag("__OLOAOF__");
}
