// The arithmetic operators: addition, subtraction, multiplication, division,
// remainder, factorial, power, unary minus and plus, increment and decrement, and the
// square and cube that stand in for a power with a literal exponent of 2 or 3.
#pragma once

#include "QXOperator.h"

class CQXAdditionOperator : public CQXFixedArityOperator<2> {
public:
    CQXAdditionOperator();
    long DoOperation(long& pc) override;
    long DoComplexOperation(long& pc) override;
    // Two constant operands fold into a numeric constant.
    long Optimize() override;
    // A string operand asks for the concatenation operator.
    long VerifyOperands() override;
};

class CQXSubtractionOperator : public CQXFixedArityOperator<2> {
public:
    CQXSubtractionOperator();
    long DoOperation(long& pc) override;
    long DoComplexOperation(long& pc) override;
};

// Serves both "*" and the implied multiplication.
class CQXMultiplicationOperator : public CQXFixedArityOperator<2> {
public:
    CQXMultiplicationOperator();
    long DoOperation(long& pc) override;
    long DoComplexOperation(long& pc) override;
};

class CQXDivisionOperator : public CQXFixedArityOperator<2> {
public:
    CQXDivisionOperator();
    long DoOperation(long& pc) override;
    long DoComplexOperation(long& pc) override;
};

class CQXModuloOperator : public CQXFixedArityOperator<2> {
public:
    CQXModuloOperator();
    long DoOperation(long& pc) override;
    long DoComplexOperation(long& pc) override;
};

class CQXFactorialOperator : public CQXFixedArityOperator<1> {
public:
    CQXFactorialOperator();
    long DoOperation(long& pc) override;
    long DoComplexOperation(long& pc) override;
};

class CQXExponentOperator : public CQXFixedArityOperator<2> {
public:
    CQXExponentOperator();
    long DoOperation(long& pc) override;
    long DoComplexOperation(long& pc) override;
    // A literal exponent of 0, 2 or 3 picks a constant, the square or the cube.
    long Optimize() override;
};

class CQXNegationOperator : public CQXFixedArityOperator<1> {
public:
    CQXNegationOperator();
    long DoOperation(long& pc) override;
    long DoComplexOperation(long& pc) override;
};

class CQXPositiveOperator : public CQXFixedArityOperator<1> {
public:
    CQXPositiveOperator();
    long DoOperation(long& pc) override;
    long DoComplexOperation(long& pc) override;
};

// Increment (a step of 1) and decrement (-1) change their operand in place; the
// prefix forms give the new value, the postfix forms the old one. A constant operand
// is refused. There is no complex form: the real part alone changes.
template <int kStep, bool kPrefix>
class CQXStepOperator : public CQXFixedArityOperator<1> {
public:
    long DoOperation(long& pc) override;
    long VerifyOperands() override;
};

// Instantiated once, in QXArithmeticOperators.cpp.
extern template class CQXStepOperator<1, true>;
extern template class CQXStepOperator<1, false>;
extern template class CQXStepOperator<-1, true>;
extern template class CQXStepOperator<-1, false>;

class CQXPreIncrementOperator : public CQXStepOperator<1, true> {
public:
    CQXPreIncrementOperator();
};

class CQXPostIncrementOperator : public CQXStepOperator<1, false> {
public:
    CQXPostIncrementOperator();
};

class CQXPreDecrementOperator : public CQXStepOperator<-1, true> {
public:
    CQXPreDecrementOperator();
};

class CQXPostDecrementOperator : public CQXStepOperator<-1, false> {
public:
    CQXPostDecrementOperator();
};

// Square and cube keep the power's two operands; the exponent is not read.
class CQXSquareOperator : public CQXFixedArityOperator<2> {
public:
    CQXSquareOperator();
    long DoOperation(long& pc) override;
    long DoComplexOperation(long& pc) override;
};

class CQXCubeOperator : public CQXFixedArityOperator<2> {
public:
    CQXCubeOperator();
    long DoOperation(long& pc) override;
    long DoComplexOperation(long& pc) override;
};
