// The statistics and random-number operators: the values an aggregate reads, the
// aggregates, the dice roll, the random numbers and the selection counts.

#include "QXStatisticsOperators.h"

#include "QXArithmeticKernels.h"
#include "QXExecutor.h"
#include "QXFunctionForms.h"
#include "QXMathKernels.h"
#include "QXNumericFunctions.h"
#include "QXOperandChecks.h"
#include "QXRandomKernels.h"
#include "QXRawValue.h"

#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The most rolls one roll(n, k) makes: each draws from the generator, so a count from
// the text (1E18 is a few characters) must not keep the host busy for years. A
// million rolls take a few milliseconds.
constexpr std::int64_t kMaxDiceRolls = 1 << 20;

// A value that holds one-dimensional array elements the aggregates and the roll
// read: an array of numbers or complex numbers. An element reference (a proxy) is one
// value, although it answers with the shape of its array.
bool IsNumberList(const CQXDatum* pValue)
{
    return pValue && !pValue->IsProxy() && pValue->GetDimensionCount() == 1 &&
           (pValue->GetDataType() == eQXTypeNumber || pValue->GetDataType() == eQXTypeComplex);
}

// The real part of element 'lFlat' of such an array.
double ElementOf(CQXDatum* pList, long lFlat)
{
    const void* pElement = pList->GetValue(0, false, lFlat);
    return pElement ? ReadRawValue<double>(static_cast<const unsigned char*>(pElement)) : kNaN;
}

// The values of an aggregate: the elements of a one-dimensional array that is
// operand 0, else the real part of each operand.
class CValues {
public:
    explicit CValues(const CQXOperator& op)
        : m_op(op)
    {
        CQXDatum* pFirst = op.GetOperandByIndex(0);
        if (IsNumberList(pFirst)) {
            m_pList = pFirst;
            m_lCount = pFirst->GetArrayDim(1);
        } else {
            m_lCount = op.GetOperandCount();
        }
    }

    long Count() const { return m_lCount; }

    double operator[](long i) const
    {
        if (m_pList)
            return ElementOf(m_pList, i);
        double dValue = kNaN;
        CQXOperator::ReadReal(m_op.GetOperandByIndex(i), &dValue);
        return dValue;
    }

private:
    const CQXOperator& m_op;
    CQXDatum* m_pList = nullptr;
    long m_lCount = 0;
};

using StepKernel = long (*)(double, double, double*);

// min or max by its step over the values in order; NaN for no values.
double Extreme(const CValues& values, StepKernel pfnStep)
{
    if (values.Count() == 0)
        return kNaN;
    double dExtreme = values[0];
    for (long i = 1; i < values.Count(); ++i)
        pfnStep(dExtreme, values[i], &dExtreme);
    return dExtreme;
}

double Minimum(const CValues& values)
{
    return Extreme(values, QXK_Minimum);
}

double Maximum(const CValues& values)
{
    return Extreme(values, QXK_Maximum);
}

double Range(const CValues& values)
{
    return Maximum(values) - Minimum(values);
}

double Sum(const CValues& values)
{
    double dSum = 0.0;
    for (long i = 0; i < values.Count(); ++i)
        dSum += values[i];
    return dSum;
}

double ArithmeticMean(const CValues& values)
{
    return Sum(values) / static_cast<double>(values.Count());
}

// The n-th root of the product. A negative value has no real mean. A product that
// leaves the normal range (no value being 0) is kept as a mantissa and a power of
// two, whose n-th roots are taken apart.
double GeometricMean(const CValues& values)
{
    double dProduct = 1.0;
    double dMantissa = 1.0;
    long lExponent = 0;
    for (long i = 0; i < values.Count(); ++i) {
        double x = values[i];
        if (x < 0.0)
            return kNaN;
        dProduct *= x;
        int nExponent = 0;
        dMantissa = std::frexp(dMantissa * x, &nExponent);
        lExponent += nExponent;
    }
    double dRoot = 1.0 / static_cast<double>(values.Count());
    if (std::isnormal(dProduct) || !std::isnormal(dMantissa))
        return std::pow(dProduct, dRoot);
    // 2^e = 2^(q n + r) with 0 <= r < n: the root of 2^r stays with the mantissa,
    // that of 2^(q n) is the exact 2^q.
    long lQuotient = lExponent / values.Count();
    long lRest = lExponent % values.Count();
    if (lRest < 0) {
        lRest += values.Count();
        --lQuotient;
    }
    return std::ldexp(std::pow(std::ldexp(dMantissa, static_cast<int>(lRest)), dRoot), static_cast<int>(lQuotient));
}

// n over the sum of the reciprocals; a value of 0 gives the limit 0, and so does a
// sum of 0 (or no values).
double HarmonicMean(const CValues& values)
{
    double dSum = 0.0;
    for (long i = 0; i < values.Count(); ++i) {
        double x = values[i];
        if (x == 0.0)
            return 0.0;
        dSum += 1.0 / x;
    }
    return dSum != 0.0 ? static_cast<double>(values.Count()) / dSum : 0.0;
}

// sqrt(sum x^2 / n); when the sum of the squares overflows or underflows, the values
// are scaled by the largest magnitude first.
double RootMeanSquare(const CValues& values)
{
    double dSquares = 0.0;
    double dLargest = 0.0;
    for (long i = 0; i < values.Count(); ++i) {
        double x = values[i];
        dSquares += x * x;
        dLargest = std::fmax(dLargest, std::fabs(x));
    }
    double dCount = static_cast<double>(values.Count());
    if (std::isnormal(dSquares) || !std::isnormal(dLargest))
        return std::sqrt(dSquares / dCount);
    double dScaled = 0.0;
    for (long i = 0; i < values.Count(); ++i) {
        double x = values[i] / dLargest;
        dScaled += x * x;
    }
    return std::sqrt(dScaled / dCount) * dLargest;
}

// The sample variance: the squared distances to the mean over n - 1; none for
// fewer than two values.
double Variance(const CValues& values)
{
    if (values.Count() < 2)
        return kNaN;
    double dMean = ArithmeticMean(values);
    double dSquares = 0.0;
    for (long i = 0; i < values.Count(); ++i) {
        double d = values[i] - dMean;
        dSquares += d * d;
    }
    return dSquares / static_cast<double>(values.Count() - 1);
}

double StandardDeviation(const CValues& values)
{
    return std::sqrt(Variance(values));
}

// The aggregate of each EQXAggregate, by its place.
constexpr double (*kAggregates[])(const CValues&) = {
    Minimum,           // min
    Maximum,           // max
    Range,             // range
    Sum,               // sum
    ArithmeticMean,    // average, amean
    GeometricMean,     // gmean
    HarmonicMean,      // hmean
    RootMeanSquare,    // rms
    Variance,          // variance
    StandardDeviation, // stddev
};
static_assert(std::size(kAggregates) == eQXStandardDeviation + 1, "one aggregate for each EQXAggregate");

// 'pDie' as a die of faces: element 0 the face count f, elements 1 to f the faces.
// kErrorIndexOutOfBounds for a count the array does not hold.
long CountFaces(CQXDatum* pDie, std::int64_t* plFaces)
{
    long lElements = pDie->GetArrayDim(1);
    *plFaces = lElements > 0 ? QXK_TruncateToInt64(ElementOf(pDie, 0)) : 0;
    return *plFaces >= 1 && *plFaces < lElements ? 0 : kErrorIndexOutOfBounds;
}

// One roll: a number from 1 to 'dFaces', or the face at such an index of the die's
// array (held to the last face, whatever the rounding).
double RollOnce(CQXExecutor& context, CQXDatum* pDie, std::int64_t lFaces, double dFaces)
{
    if (!pDie)
        return QXK_DieFace(context.GeneratePRN(), dFaces);
    auto lFace = static_cast<std::int64_t>(QXK_DieFace(context.GeneratePRN(), static_cast<double>(lFaces)));
    return ElementOf(pDie, static_cast<long>(lFace <= lFaces ? lFace : lFaces));
}

// The selection counts in their order of checks: a negative or NaN operand has none
// (3150), one beyond 170 overflows (3100).
long SelectionCount(double n, double k, bool bOrdered, double* pdResult)
{
    *pdResult = 0.0;
    if (std::isnan(n) || std::isnan(k) || n < 0.0 || k < 0.0)
        return kErrorResultNotDefined;
    double N = std::floor(n);
    double K = std::floor(k);
    if (N > kMaxFactorialArgument || K > kMaxFactorialArgument)
        return kErrorOverflow;
    if (!bOrdered && N == K)
        *pdResult = 1.0;
    else if (K <= N)
        *pdResult = QXU_Factorial(N) / (QXU_Factorial(N - K) * (bOrdered ? 1.0 : QXU_Factorial(K)));
    return 0;
}

// A one-operand form 'fnForm'(context, x) that draws from or seeds the generator of
// the operator's context.
template <typename TForm>
long RunWithGenerator(const CQXOperator& op, TForm fnForm, long& pc)
{
    CQXExecutor* pContext = ContextOf(op);
    if (!pContext)
        return kErrorObjectNotFound;
    return RunRealForm(
        op,
        [&](double x, double* pdResult) {
            *pdResult = fnForm(*pContext, x);
            return 0L;
        },
        pc);
}

}  // namespace

template <EQXAggregate kAggregate>
long CQXAggregateOperator<kAggregate>::DoOperation(long& pc)
{
    return FinishForm(*this, 0, RealResult(kAggregates[kAggregate](CValues(*this))), pc);
}

template class CQXAggregateOperator<eQXMinimum>;
template class CQXAggregateOperator<eQXMaximum>;
template class CQXAggregateOperator<eQXRange>;
template class CQXAggregateOperator<eQXSum>;
template class CQXAggregateOperator<eQXArithmeticMean>;
template class CQXAggregateOperator<eQXGeometricMean>;
template class CQXAggregateOperator<eQXHarmonicMean>;
template class CQXAggregateOperator<eQXRootMeanSquare>;
template class CQXAggregateOperator<eQXVariance>;
template class CQXAggregateOperator<eQXStandardDeviation>;

CQXMinimumOperator::CQXMinimumOperator()
{
    SetObjectTag("__OLOMOD__");
}

CQXMaximumOperator::CQXMaximumOperator()
{
    SetObjectTag("__OLOMOB__");
}

CQXRangeOperator::CQXRangeOperator()
{
    SetObjectTag("__OLOROF__");
}

CQXSumOperator::CQXSumOperator()
{
    SetObjectTag("__OLOSOK__");
}

CQXArithmeticMeanOperator::CQXArithmeticMeanOperator()
{
    SetObjectTag("__OLOAMO__");
}

CQXGeometricMeanOperator::CQXGeometricMeanOperator()
{
    SetObjectTag("__OLOGMO__");
}

CQXHarmonicMeanOperator::CQXHarmonicMeanOperator()
{
    SetObjectTag("__OLOHMO__");
}

CQXRootMeanSquareOperator::CQXRootMeanSquareOperator()
{
    SetObjectTag("__OLORMSO__");
}

CQXVarianceOperator::CQXVarianceOperator()
{
    SetObjectTag("__OLOVO__");
}

CQXStandardDeviationOperator::CQXStandardDeviationOperator()
{
    SetObjectTag("__OLOSDO__");
}

CQXDiceRollOperator::CQXDiceRollOperator()
{
    SetObjectTag("__OLODIRO__");
}

// A roll count below 1 gives 0, one above kMaxDiceRolls overflows; a die array's
// face count is checked first.
long CQXDiceRollOperator::DoOperation(long& pc)
{
    CQXExecutor* pContext = ContextOf(*this);
    CQXDatum* pFirst = GetOperandByIndex(0);
    if (!pContext)
        return kErrorObjectNotFound;
    CQXDatum* pDie = IsNumberList(pFirst) ? pFirst : nullptr;
    std::int64_t lFaces = 0;
    double dFaces = 0.0;
    long lStatus = pDie ? CountFaces(pDie, &lFaces) : ReadReal(pFirst, &dFaces);
    if (lStatus != 0)
        return FinishForm(*this, lStatus, RealResult(0.0), pc);
    std::int64_t lRolls = 1;
    if (GetOperandCount() > 1) {
        double dRolls = 0.0;
        lStatus = ReadReal(GetOperandByIndex(1), &dRolls);
        if (lStatus != 0)
            return lStatus;
        lRolls = QXK_TruncateToInt64(dRolls);
        if (lRolls > kMaxDiceRolls)
            return kErrorOverflow;
    }
    double dSum = 0.0;
    for (std::int64_t i = 0; i < lRolls; ++i)
        dSum += RollOnce(*pContext, pDie, lFaces, dFaces);
    return FinishForm(*this, 0, RealResult(dSum), pc);
}

CQXRandomOperator::CQXRandomOperator()
{
    SetObjectTag("__OLOROD__");
}

long CQXRandomOperator::DoOperation(long& pc)
{
    return RunWithGenerator(*this, [](CQXExecutor& context, double x) { return context.GeneratePRN() * x; }, pc);
}

CQXRandomRangeOperator::CQXRandomRangeOperator()
{
    SetObjectTag("__OLORRO__");
}

long CQXRandomRangeOperator::DoOperation(long& pc)
{
    CQXExecutor* pContext = ContextOf(*this);
    double a = 0.0;
    double b = 0.0;
    long lStatus = pContext ? ReadTwoRealOperands(*this, &a, &b) : kErrorObjectNotFound;
    if (lStatus != 0)
        return lStatus;
    return FinishForm(*this, 0, RealResult(QXK_RandomInRange(pContext->GeneratePRN(), a, b)), pc);
}

CQXRandomSeedOperator::CQXRandomSeedOperator()
{
    SetObjectTag("__OLORSO__");
}

long CQXRandomSeedOperator::DoOperation(long& pc)
{
    return RunWithGenerator(
        *this,
        [](CQXExecutor& context, double x) {
            context.SeedPRNGenerator(x);
            return x;
        },
        pc);
}

template <bool kOrdered>
long CQXSelectionCountOperator<kOrdered>::DoOperation(long& pc)
{
    double n = 0.0;
    double k = 0.0;
    long lStatus = ReadTwoRealOperands(*this, &n, &k);
    if (lStatus != 0)
        return lStatus;
    double dCount = 0.0;
    lStatus = SelectionCount(n, k, kOrdered, &dCount);
    return FinishForm(*this, lStatus, RealResult(dCount), pc);
}

template class CQXSelectionCountOperator<false>;
template class CQXSelectionCountOperator<true>;

CQXCombinationsOperator::CQXCombinationsOperator()
{
    SetObjectTag("__OLOCOB__");
}

CQXPermutationsOperator::CQXPermutationsOperator()
{
    SetObjectTag("__OLOPOB__");
}
