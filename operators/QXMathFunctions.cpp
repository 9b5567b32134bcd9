// The mathematical functions: the real and complex kernel of each one-operand
// function, the roots, the parts of a complex number and the complex-only functions
// with their operand check.

#include "QXMathFunctions.h"

#include "QXArithmeticKernels.h"
#include "QXFunctionForms.h"
#include "QXMathKernels.h"
#include "QXNumericFunctions.h"

#include <cmath>
#include <cstdint>
#include <iterator>
#include <numbers>

namespace {

using RealKernel = long (*)(double, double*);
using ComplexKernel = long (*)(const SQXFunctionOperand&, SQXFunctionResult*);

// The double nearest one third, the exponent of the cube root.
constexpr double kOneThird = 1.0 / 3.0;
// From here on every double is an integer, and beyond 2^63 none fits an int64.
constexpr double kTwoTo52 = 4503599627370496.0;

long Sign(double a, double* pdResult)
{
    *pdResult = a > 0.0 ? 1.0 : a < 0.0 ? -1.0 : 0.0;  // 0 for NaN
    return 0;
}

long CubeRoot(double a, double* pdResult)
{
    *pdResult = a < 0.0 ? -std::pow(-a, kOneThird) : std::pow(a, kOneThird);
    return 0;
}

// The natural or, with 'bCommon', the base-10 logarithm of a real number.
double RealLogarithm(double a, bool bCommon)
{
    return bCommon ? std::log10(a) : std::log(a);
}

// A positive number's logarithm: 0 has none, a negative number only a complex one.
template <bool kCommon>
long Logarithm(double a, double* pdResult)
{
    *pdResult = 0.0;
    if (a == 0.0)
        return kErrorResultNotDefined;
    if (a < 0.0)
        return kStatusResultNeedsComplex;
    *pdResult = RealLogarithm(a, kCommon);
    return 0;
}

// The nearest integer, ties to the even one. Beyond 2^52 (and for NaN and the
// infinities) the operand is its own nearest integer; below, the integer parts fit
// an int64.
long NearestInteger(double a, double* pdResult)
{
    if (!(std::fabs(a) < kTwoTo52)) {
        *pdResult = a;
        return 0;
    }
    if (a > 0.0) {
        auto nFloor = static_cast<std::int64_t>(std::floor(a));
        double dRest = a - static_cast<double>(nFloor);
        bool bUp = dRest > 0.5 || (dRest == 0.5 && (nFloor & 1) != 0);
        *pdResult = static_cast<double>(bUp ? nFloor + 1 : nFloor);
    } else {
        auto nCeiling = static_cast<std::int64_t>(std::ceil(a));
        double dRest = a - static_cast<double>(nCeiling);
        bool bDown = dRest < -0.5 || (dRest == -0.5 && (nCeiling & 1) != 0);
        *pdResult = static_cast<double>(bDown ? nCeiling - 1 : nCeiling);
    }
    return 0;
}

// Truncation toward zero: floor above 0, ceil below (so -0.5 gives -0).
long IntegerPart(double a, double* pdResult)
{
    *pdResult = std::trunc(a);
    return 0;
}

long FractionPart(double a, double* pdResult)
{
    *pdResult = a - std::trunc(a);
    return 0;
}

long Floor(double a, double* pdResult)
{
    *pdResult = std::floor(a);
    return 0;
}

long Ceiling(double a, double* pdResult)
{
    *pdResult = std::ceil(a);
    return 0;
}

// The complex form of a function of the real part alone: the operand's imaginary
// part is dropped and the result is real.
template <RealKernel pfnReal>
long RealRule(const SQXFunctionOperand& tOperand, SQXFunctionResult* pResult)
{
    double dResult = 0.0;
    long lStatus = pfnReal(tOperand.z.dReal, &dResult);
    *pResult = RealResult(dResult);
    return lStatus;
}

long AbsoluteValueComplex(const SQXFunctionOperand& tOperand, SQXFunctionResult* pResult)
{
    const SQXComplex& z = tOperand.z;
    *pResult = RealResult(z.dImaginary != 0.0 ? QXU_Hypotenuse(z.dReal, z.dImaginary) : std::fabs(z.dReal));
    return 0;
}

// The principal square root. The larger of the two magnitudes is taken out of the
// inner root, so that no square overflows.
long SquareRootComplex(const SQXFunctionOperand& tOperand, SQXFunctionResult* pResult)
{
    double a = tOperand.z.dReal;
    double b = tOperand.z.dImaginary;
    if (b == 0.0) {
        *pResult = a < 0.0 ? ComplexResult({0.0, std::sqrt(-a)}) : RealResult(std::sqrt(a));
        return 0;
    }
    double p = std::fabs(a);
    double q = std::fabs(b);
    double w = 0.0;
    if (p >= q) {
        double t = q / p;
        w = std::sqrt(p) * std::sqrt((1.0 + std::sqrt(1.0 + t * t)) / 2.0);
    } else {
        double t = p / q;
        w = std::sqrt(q) * std::sqrt((t + std::sqrt(1.0 + t * t)) / 2.0);
    }
    if (a >= 0.0) {
        *pResult = ComplexResult({w, b / (2.0 * w)});
    } else {
        double v = b >= 0.0 ? w : -w;
        *pResult = ComplexResult({b / (2.0 * v), v});
    }
    return 0;
}

// The principal cube root e^(L/3) (cos A/3 + i sin A/3) of a number off the real
// axis; on it the real cube root.
long CubeRootComplex(const SQXFunctionOperand& tOperand, SQXFunctionResult* pResult)
{
    const SQXComplex& z = tOperand.z;
    if (z.dImaginary == 0.0)
        return RealRule<CubeRoot>(tOperand, pResult);
    double dModulus = std::exp(QXU_ComplexLogAbs(z.dReal, z.dImaginary) / 3.0);
    double dAngle = QXU_ComplexArg(z.dReal, z.dImaginary) / 3.0;
    *pResult = ComplexResult({dModulus * std::cos(dAngle), dModulus * std::sin(dAngle)});
    return 0;
}

// The principal logarithm, both parts scaled by 1/ln 10 for the common one; a
// positive real number has the real logarithm, and 0 none at all.
template <bool kCommon>
long LogarithmComplex(const SQXFunctionOperand& tOperand, SQXFunctionResult* pResult)
{
    const SQXComplex& z = tOperand.z;
    *pResult = RealResult(0.0);
    if (z.dReal == 0.0 && z.dImaginary == 0.0)
        return kErrorResultNotDefined;
    if (z.dImaginary == 0.0 && !(z.dReal < 0.0)) {
        *pResult = RealResult(RealLogarithm(z.dReal, kCommon));
        return 0;
    }
    double dScale = kCommon ? std::numbers::log10e : 1.0;
    *pResult = ComplexResult({QXU_ComplexLogAbs(z.dReal, z.dImaginary) * dScale,
                              QXU_ComplexArg(z.dReal, z.dImaginary) * dScale});
    return 0;
}

struct SMathForms {
    RealKernel pfnReal;
    ComplexKernel pfnComplex;
};

// The forms of each function, by its place in EQXMathFunction.
constexpr SMathForms kMathForms[] = {
    {QXK_AbsoluteValue, AbsoluteValueComplex},    // abs
    {Sign, RealRule<Sign>},                       // sign
    {QXK_SquareRoot, SquareRootComplex},          // sqrt
    {CubeRoot, CubeRootComplex},                  // cbrt
    {Logarithm<false>, LogarithmComplex<false>},  // ln
    {Logarithm<true>, LogarithmComplex<true>},    // log
    {NearestInteger, RealRule<NearestInteger>},   // nint
    {IntegerPart, RealRule<IntegerPart>},         // int
    {FractionPart, RealRule<FractionPart>},       // frac
    {Floor, RealRule<Floor>},                     // floor
    {Ceiling, RealRule<Ceiling>},                 // ceil
};
static_assert(std::size(kMathForms) == eQXCeiling + 1, "one row for each EQXMathFunction");

// root(n, x) of two real numbers: the real root where one exists. 'bPrincipal' is set
// when only the principal complex root exists (a negative x under an even n).
long RealRoot(double n, double x, double* pdResult, bool* pbPrincipal)
{
    *pdResult = 0.0;
    *pbPrincipal = false;
    if (n == 0.0)
        return x != 0.0 ? kErrorResultIsInfinite : 0;
    if (x < 0.0) {
        if (QXK_TruncateToInt64(n) % 2 == 0) {
            *pbPrincipal = true;
            return kStatusResultNeedsComplex;
        }
        *pdResult = -std::pow(-x, 1.0 / n);
    } else if (x > 0.0) {
        *pdResult = std::pow(x, 1.0 / n);
    } else if (std::isnan(x)) {
        *pdResult = x;
    }
    return 0;
}

// The complex forms of the functions of a number's parts: the argument and the
// conjugate are complex (a real operand's conjugate has imaginary part +0), the
// parts real.
long ArgumentForm(const SQXFunctionOperand& tOperand, SQXFunctionResult* pResult)
{
    *pResult = ComplexResult({QXU_ComplexArg(tOperand.z.dReal, tOperand.z.dImaginary), 0.0});
    return 0;
}

long ConjugateForm(const SQXFunctionOperand& tOperand, SQXFunctionResult* pResult)
{
    *pResult = ComplexResult({tOperand.z.dReal, tOperand.bComplex ? -tOperand.z.dImaginary : 0.0});
    return 0;
}

template <bool kImaginary>
long PartForm(const SQXFunctionOperand& tOperand, SQXFunctionResult* pResult)
{
    *pResult = RealResult(kImaginary ? tOperand.z.dImaginary : tOperand.z.dReal);
    return 0;
}

// The index n and the radicand x of root(n, x).
long ReadRootOperands(const CQXOperator& op, SQXFunctionOperand* pIndex, SQXFunctionOperand* pRadicand)
{
    long lStatus = ReadFunctionOperand(op, 0, pIndex);
    return lStatus != 0 ? lStatus : ReadFunctionOperand(op, 1, pRadicand);
}

// x^(1/n) over the principal logarithm of x.
SQXComplex PrincipalRoot(const SQXComplex& n, const SQXComplex& x)
{
    SQXComplex w = n;
    QXU_ComplexReciprocal(&w.dReal, &w.dImaginary);
    SQXComplex tRoot{};
    QXK_PowerComplex(x, w, &tRoot);
    return tRoot;
}

}  // namespace

template <EQXMathFunction kFunction>
long CQXMathFunctionOperator<kFunction>::DoOperation(long& pc)
{
    return RunRealForm(*this, kMathForms[kFunction].pfnReal, pc);
}

template <EQXMathFunction kFunction>
long CQXMathFunctionOperator<kFunction>::DoComplexOperation(long& pc)
{
    return RunComplexForm(*this, kMathForms[kFunction].pfnComplex, pc);
}

template <EQXMathFunction kFunction>
bool CQXMathFunctionOperator<kFunction>::GetRealKernel(SQXRealKernel* pKernel) const
{
    *pKernel = {kMathForms[kFunction].pfnReal, nullptr, eQXNoFactor};
    return true;
}

template class CQXMathFunctionOperator<eQXAbsoluteValue>;
template class CQXMathFunctionOperator<eQXSign>;
template class CQXMathFunctionOperator<eQXSquareRoot>;
template class CQXMathFunctionOperator<eQXCubeRoot>;
template class CQXMathFunctionOperator<eQXNaturalLog>;
template class CQXMathFunctionOperator<eQXCommonLog>;
template class CQXMathFunctionOperator<eQXNearestInteger>;
template class CQXMathFunctionOperator<eQXIntegerPart>;
template class CQXMathFunctionOperator<eQXFractionPart>;
template class CQXMathFunctionOperator<eQXFloor>;
template class CQXMathFunctionOperator<eQXCeiling>;

CQXAbsoluteValueOperator::CQXAbsoluteValueOperator()
{
    SetObjectTag("__OLOAVO__");
}

CQXSignOperator::CQXSignOperator()
{
    SetObjectTag("__OLOSOD__");
}

CQXSquareRootOperator::CQXSquareRootOperator()
{
    SetObjectTag("__OLOSRO__");
}

CQXCubeRootOperator::CQXCubeRootOperator()
{
    SetObjectTag("__OLOROB__");
}

CQXNaturalLogOperator::CQXNaturalLogOperator()
{
    SetObjectTag("__OLONLO__");
}

CQXLogOperator::CQXLogOperator()
{
    SetObjectTag("__OLOLOG__");
}

CQXNearestIntegerOperator::CQXNearestIntegerOperator()
{
    SetObjectTag("__OLONIO__");
}

CQXIntegerOperator::CQXIntegerOperator()
{
    SetObjectTag("__OLOIOD__");
}

CQXFractionOperator::CQXFractionOperator()
{
    SetObjectTag("__OLOFOF__");
}

CQXFloorOperator::CQXFloorOperator()
{
    SetObjectTag("__OLOFOD__");
}

CQXCeilingOperator::CQXCeilingOperator()
{
    SetObjectTag("__OLOBOH__");
}

CQXRootOperator::CQXRootOperator()
{
    SetObjectTag("__OLOROM__");
}

// A complex operand has no real root to look for.
long CQXRootOperator::DoOperation(long& pc)
{
    SQXFunctionOperand n{};
    SQXFunctionOperand x{};
    long lStatus = ReadRootOperands(*this, &n, &x);
    if (lStatus != 0)
        return lStatus;
    if (n.bComplex || x.bComplex)
        return kStatusResultNeedsComplex;
    double dResult = 0.0;
    bool bPrincipal = false;
    lStatus = RealRoot(n.z.dReal, x.z.dReal, &dResult, &bPrincipal);
    return FinishForm(*this, lStatus, RealResult(dResult), pc);
}

// Real operands (both imaginary parts 0) keep the real roots; the rest take the
// principal root.
long CQXRootOperator::DoComplexOperation(long& pc)
{
    SQXFunctionOperand n{};
    SQXFunctionOperand x{};
    long lStatus = ReadRootOperands(*this, &n, &x);
    if (lStatus != 0)
        return lStatus;
    if (n.z.dImaginary == 0.0 && x.z.dImaginary == 0.0) {
        double dResult = 0.0;
        bool bPrincipal = false;
        lStatus = RealRoot(n.z.dReal, x.z.dReal, &dResult, &bPrincipal);
        if (!bPrincipal)
            return FinishForm(*this, lStatus, RealResult(dResult), pc);
    }
    return FinishForm(*this, 0, ComplexResult(PrincipalRoot(n.z, x.z)), pc);
}

template <bool kImaginary>
long CQXComplexPartOperator<kImaginary>::DoOperation(long& pc)
{
    if (m_pResultOperand && m_pResultOperand->IsComplex())
        return kStatusResultNeedsComplex;
    return DoComplexOperation(pc);
}

template <bool kImaginary>
long CQXComplexPartOperator<kImaginary>::DoComplexOperation(long& pc)
{
    return RunComplexForm(*this, PartForm<kImaginary>, pc);
}

template class CQXComplexPartOperator<false>;
template class CQXComplexPartOperator<true>;

CQXRealPartOperator::CQXRealPartOperator()
{
    SetObjectTag("__OLORPO__");
}

CQXImaginaryPartOperator::CQXImaginaryPartOperator()
{
    SetObjectTag("__OLOIPO__");
}

template <long kOperands>
long CQXComplexOnlyOperator<kOperands>::DoOperation(long&)
{
    return kStatusResultNeedsComplex;
}

template <long kOperands>
long CQXComplexOnlyOperator<kOperands>::VerifyOperands()
{
    typename CQXOperator::SOperandScan tScan;
    long lStatus = this->ScanOperands(&tScan);
    if (lStatus != 0)
        return lStatus;
    if (tScan.pMismatch)
        return kVerifyTypeMismatch;
    return tScan.bComplex ? kVerifyComplexOperand : kVerifyNeedsComplex;
}

template class CQXComplexOnlyOperator<1>;
template class CQXComplexOnlyOperator<2>;

CQXComplexArgumentOperator::CQXComplexArgumentOperator()
{
    SetObjectTag("__OLOCAO__");
}

long CQXComplexArgumentOperator::DoComplexOperation(long& pc)
{
    return RunComplexForm(*this, ArgumentForm, pc);
}

CQXComplexConjugateOperator::CQXComplexConjugateOperator()
{
    SetObjectTag("__OLOCCO__");
}

long CQXComplexConjugateOperator::DoComplexOperation(long& pc)
{
    return RunComplexForm(*this, ConjugateForm, pc);
}

CQXRectangularComplexOperator::CQXRectangularComplexOperator()
{
    SetObjectTag("__OLORCO__");
}

// The operands' imaginary parts are not read.
long CQXRectangularComplexOperator::DoComplexOperation(long& pc)
{
    double dReal = 0.0;
    double dImaginary = 0.0;
    long lStatus = ReadTwoRealOperands(*this, &dReal, &dImaginary);
    return lStatus != 0 ? lStatus : FinishForm(*this, 0, ComplexResult({dReal, dImaginary}), pc);
}

EQXDataType CQXRectangularComplexOperator::GetReturnType()
{
    return eQXTypeComplex;
}

CQXPolarComplexOperator::CQXPolarComplexOperator()
{
    SetObjectTag("__OLOPCO__");
}

long CQXPolarComplexOperator::DoComplexOperation(long& pc)
{
    double dModulus = 0.0;
    double dAngle = 0.0;
    long lStatus = ReadTwoRealOperands(*this, &dModulus, &dAngle);
    if (lStatus != 0)
        return lStatus;
    double dRadians = dAngle * AngleToRadiansOf(*this);
    return FinishForm(*this, 0, ComplexResult({dModulus * std::cos(dRadians), dModulus * std::sin(dRadians)}), pc);
}

EQXDataType CQXPolarComplexOperator::GetReturnType()
{
    return eQXTypeComplex;
}
