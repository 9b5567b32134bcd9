// The statistics over a list of operands or a one-dimensional array (min, max,
// range, sum, the arithmetic, geometric and harmonic means, the root mean square,
// the sample variance and standard deviation), the dice roll, the random numbers
// of the context's generator, and the counts of combinations and permutations.
// Every result is a real number; complex operands count by their real parts.
#pragma once

#include "QXOperator.h"

// The most operands an aggregate takes.
constexpr long kMaxAggregateOperands = 32;

enum EQXAggregate : int {
    eQXMinimum,
    eQXMaximum,
    eQXRange,
    eQXSum,
    eQXArithmeticMean,
    eQXGeometricMean,
    eQXHarmonicMean,
    eQXRootMeanSquare,
    eQXVariance,
    eQXStandardDeviation,
};

// An aggregate of its values: the elements of operand 0 when it is a
// one-dimensional array (further operands are then not read), else the operands.
template <EQXAggregate kAggregate>
class CQXAggregateOperator : public CQXOperator {
public:
    long DoOperation(long& pc) override;
    long GetOperandsNeeded() override { return 1; }
    long GetOperandsMaximum() override { return kMaxAggregateOperands; }
};

// Instantiated once, in QXStatisticsOperators.cpp.
extern template class CQXAggregateOperator<eQXMinimum>;
extern template class CQXAggregateOperator<eQXMaximum>;
extern template class CQXAggregateOperator<eQXRange>;
extern template class CQXAggregateOperator<eQXSum>;
extern template class CQXAggregateOperator<eQXArithmeticMean>;
extern template class CQXAggregateOperator<eQXGeometricMean>;
extern template class CQXAggregateOperator<eQXHarmonicMean>;
extern template class CQXAggregateOperator<eQXRootMeanSquare>;
extern template class CQXAggregateOperator<eQXVariance>;
extern template class CQXAggregateOperator<eQXStandardDeviation>;

class CQXMinimumOperator : public CQXAggregateOperator<eQXMinimum> {
public:
    CQXMinimumOperator();
};

class CQXMaximumOperator : public CQXAggregateOperator<eQXMaximum> {
public:
    CQXMaximumOperator();
};

class CQXRangeOperator : public CQXAggregateOperator<eQXRange> {
public:
    CQXRangeOperator();
};

class CQXSumOperator : public CQXAggregateOperator<eQXSum> {
public:
    CQXSumOperator();
};

// Serves "average" and "amean".
class CQXArithmeticMeanOperator : public CQXAggregateOperator<eQXArithmeticMean> {
public:
    CQXArithmeticMeanOperator();
};

class CQXGeometricMeanOperator : public CQXAggregateOperator<eQXGeometricMean> {
public:
    CQXGeometricMeanOperator();
};

class CQXHarmonicMeanOperator : public CQXAggregateOperator<eQXHarmonicMean> {
public:
    CQXHarmonicMeanOperator();
};

class CQXRootMeanSquareOperator : public CQXAggregateOperator<eQXRootMeanSquare> {
public:
    CQXRootMeanSquareOperator();
};

// The sample variance, divided by n - 1.
class CQXVarianceOperator : public CQXAggregateOperator<eQXVariance> {
public:
    CQXVarianceOperator();
};

class CQXStandardDeviationOperator : public CQXAggregateOperator<eQXStandardDeviation> {
public:
    CQXStandardDeviationOperator();
};

// roll(n[, k]): the sum of k rolls (one without k) of a die with n faces numbered
// from 1, or of a die given as a one-dimensional array: element 0 the face count f,
// elements 1 to f the faces.
class CQXDiceRollOperator : public CQXOperator {
public:
    CQXDiceRollOperator();
    long DoOperation(long& pc) override;
    long GetOperandsNeeded() override { return 1; }
    long GetOperandsMaximum() override { return 2; }
};

// rand(x): a random number from 0 to x.
class CQXRandomOperator : public CQXFixedArityOperator<1> {
public:
    CQXRandomOperator();
    long DoOperation(long& pc) override;
};

// randrange(a, b): a random integer from a to b.
class CQXRandomRangeOperator : public CQXFixedArityOperator<2> {
public:
    CQXRandomRangeOperator();
    long DoOperation(long& pc) override;
};

// randseed(x): seeds the context's generator with x and gives x.
class CQXRandomSeedOperator : public CQXFixedArityOperator<1> {
public:
    CQXRandomSeedOperator();
    long DoOperation(long& pc) override;
};

// comb(n, k) and perm(n, k): the ways to choose k of n things, unordered or ordered.
template <bool kOrdered>
class CQXSelectionCountOperator : public CQXFixedArityOperator<2> {
public:
    long DoOperation(long& pc) override;
};

extern template class CQXSelectionCountOperator<false>;
extern template class CQXSelectionCountOperator<true>;

class CQXCombinationsOperator : public CQXSelectionCountOperator<false> {
public:
    CQXCombinationsOperator();
};

class CQXPermutationsOperator : public CQXSelectionCountOperator<true> {
public:
    CQXPermutationsOperator();
};
