// The assignment operators: "=", the compound forms "+=", "-=", "*=", "/=", "%=",
// and the exchange "<=>". Operand 0 is the target, operand 1 the value; the result
// is the target's new value, so assignments chain. "=" and "<=>" declare a target
// that no symbol defines yet, in the context's default variable scope.
#pragma once

#include "QXOperator.h"

class CQXAssignOperator : public CQXFixedArityOperator<2> {
public:
    CQXAssignOperator();
    long DoOperation(long& pc) override;
    long DoComplexOperation(long& pc) override;
    long VerifyOperands() override;
    // The value's type; undefined without a value.
    EQXDataType GetReturnType() override;
};

// The compound forms, each with the arithmetic of its operator.
enum EQXCompoundAssignment : int {
    eQXAddAssign,
    eQXSubtractAssign,
    eQXMultiplyAssign,
    eQXDivideAssign,
    eQXModuloAssign,  // no complex form: in complex mode it runs on the real parts
};

// The target combined with the value. The compound forms declare nothing: a target
// that no symbol defines is no number (3160). A string value given to "+=" asks for
// the append operator instead.
template <EQXCompoundAssignment kForm>
class CQXCompoundAssignOperator : public CQXFixedArityOperator<2> {
public:
    long DoOperation(long& pc) override;
    long DoComplexOperation(long& pc) override;
    long VerifyOperands() override;
};

// Instantiated once, in QXAssignmentOperators.cpp.
extern template class CQXCompoundAssignOperator<eQXAddAssign>;
extern template class CQXCompoundAssignOperator<eQXSubtractAssign>;
extern template class CQXCompoundAssignOperator<eQXMultiplyAssign>;
extern template class CQXCompoundAssignOperator<eQXDivideAssign>;
extern template class CQXCompoundAssignOperator<eQXModuloAssign>;

class CQXAddAssignOperator : public CQXCompoundAssignOperator<eQXAddAssign> {
public:
    CQXAddAssignOperator();
};

class CQXSubAssignOperator : public CQXCompoundAssignOperator<eQXSubtractAssign> {
public:
    CQXSubAssignOperator();
};

class CQXMultAssignOperator : public CQXCompoundAssignOperator<eQXMultiplyAssign> {
public:
    CQXMultAssignOperator();
};

class CQXDivAssignOperator : public CQXCompoundAssignOperator<eQXDivideAssign> {
public:
    CQXDivAssignOperator();
};

class CQXModAssignOperator : public CQXCompoundAssignOperator<eQXModuloAssign> {
public:
    CQXModAssignOperator();
};

// Swaps target and value, which must be variables of one data type; the result is
// the target's new value. Its real form serves complex mode too: complex operands
// swap both parts.
class CQXExchangeAssignOperator : public CQXFixedArityOperator<2> {
public:
    CQXExchangeAssignOperator();
    long DoOperation(long& pc) override;
    long VerifyOperands() override;
    // The value's type; undefined without a value.
    EQXDataType GetReturnType() override;
};
