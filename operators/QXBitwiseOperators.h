// The bitwise operators: and, inclusive or, exclusive or, implication and
// equivalence of two numbers and the ones' complement of one, on the numbers
// truncated to signed 64-bit integers. Operands are numbers (the default check);
// a complex operand counts by its real part.
#pragma once

#include "QXBitwiseKernels.h"
#include "QXOperator.h"

using BitwiseBinaryKernel = long (*)(double, double, double*);

template <BitwiseBinaryKernel pfnKernel>
class CQXBinaryBitwiseOperator : public CQXFixedArityOperator<2> {
public:
    long DoOperation(long& pc) override;
    // The real parts; a complex result gets the imaginary part 0.
    long DoComplexOperation(long& pc) override;
};

// Instantiated once, in QXBitwiseOperators.cpp.
extern template class CQXBinaryBitwiseOperator<QXK_BitwiseAnd>;
extern template class CQXBinaryBitwiseOperator<QXK_BitwiseOr>;
extern template class CQXBinaryBitwiseOperator<QXK_BitwiseExclusiveOr>;
extern template class CQXBinaryBitwiseOperator<QXK_BitwiseImplication>;
extern template class CQXBinaryBitwiseOperator<QXK_BitwiseEquivalence>;

// "&"
class CQXBitwiseAndOperator : public CQXBinaryBitwiseOperator<QXK_BitwiseAnd> {
public:
    CQXBitwiseAndOperator();
};

// "|"
class CQXBitwiseOrOperator : public CQXBinaryBitwiseOperator<QXK_BitwiseOr> {
public:
    CQXBitwiseOrOperator();
};

// One backslash
class CQXBitwiseExOrOperator : public CQXBinaryBitwiseOperator<QXK_BitwiseExclusiveOr> {
public:
    CQXBitwiseExOrOperator();
};

// "->"
class CQXBitwiseImplicationOperator : public CQXBinaryBitwiseOperator<QXK_BitwiseImplication> {
public:
    CQXBitwiseImplicationOperator();
};

// "<->"
class CQXBitwiseEquivalenceOperator : public CQXBinaryBitwiseOperator<QXK_BitwiseEquivalence> {
public:
    CQXBitwiseEquivalenceOperator();
};

// Prefix "~"
class CQXOnesComplementOperator : public CQXFixedArityOperator<1> {
public:
    CQXOnesComplementOperator();
    long DoOperation(long& pc) override;
    long DoComplexOperation(long& pc) override;
};
