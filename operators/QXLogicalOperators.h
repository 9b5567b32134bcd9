// The logical operators: and, or and exclusive or of two booleans and not of one,
// each with a symbol and a word token. Their operands must be booleans (the default
// check with the boolean class); the result is a boolean. There is no short circuit:
// both operands are computed before the operator runs.
#pragma once

#include "QXLogicalKernels.h"
#include "QXOperator.h"

// The check and the result type every logical operator shares.
template <long kOperands>
class CQXLogicalOperator : public CQXFixedArityOperator<kOperands> {
public:
    EQXDataType GetReturnType() override { return eQXTypeBoolean; }
    EQXDataType GetReturnClass() override { return eQXTypeBoolean; }
};

using BooleanKernel = bool (*)(unsigned char, unsigned char);

// The boolean 'pfnKernel' gives for the bytes of the two operands.
template <BooleanKernel pfnKernel>
class CQXBinaryLogicalOperator : public CQXLogicalOperator<2> {
public:
    long DoOperation(long& pc) override;
};

// Instantiated once, in QXLogicalOperators.cpp.
extern template class CQXBinaryLogicalOperator<QXK_And>;
extern template class CQXBinaryLogicalOperator<QXK_Or>;
extern template class CQXBinaryLogicalOperator<QXK_ExclusiveOr>;

// "&&" and "and"
class CQXAndOperator : public CQXBinaryLogicalOperator<QXK_And> {
public:
    CQXAndOperator();
};

// "||" and "or"
class CQXOrOperator : public CQXBinaryLogicalOperator<QXK_Or> {
public:
    CQXOrOperator();
};

// The double backslash and "xor"
class CQXExOrOperator : public CQXBinaryLogicalOperator<QXK_ExclusiveOr> {
public:
    CQXExOrOperator();
};

// Prefix "!" and "not"
class CQXNotOperator : public CQXLogicalOperator<1> {
public:
    CQXNotOperator();
    long DoOperation(long& pc) override;
};
