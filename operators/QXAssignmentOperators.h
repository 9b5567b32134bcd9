// The assignment operators: "=", the compound forms "+=", "-=", "*=", "/=", "%=",
// and the exchange "<=>". Operand 0 is the target, operand 1 the value; the result
// is the target's new value, so assignments chain. "=" and "<=>" declare a target
// that no symbol defines yet, in the context's default variable scope.
#pragma once

#include "QXArithmeticKernels.h"
#include "QXComplexKernels.h"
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

using QXRealKernel = long (*)(double, double, double*);
using QXComplexKernel = long (*)(const SQXComplex&, const SQXComplex&, SQXComplex*);

// The compound forms: the target combined with the value by 'pfnReal', or in complex
// mode by 'pfnComplex' (without one, on the real parts). They declare nothing: a
// target that no symbol defines is no number (3160). With 'kStringsAppend' a string
// value asks for the append operator instead.
template <QXRealKernel pfnReal, QXComplexKernel pfnComplex, bool kStringsAppend>
class CQXCompoundAssignOperator : public CQXFixedArityOperator<2> {
public:
    long DoOperation(long& pc) override;
    long DoComplexOperation(long& pc) override;
    long VerifyOperands() override;
};

// Instantiated once, in QXAssignmentOperators.cpp.
extern template class CQXCompoundAssignOperator<QXK_Add, QXK_AddComplex, true>;
extern template class CQXCompoundAssignOperator<QXK_Subtract, QXK_SubtractComplex, false>;
extern template class CQXCompoundAssignOperator<QXK_Multiply, QXK_MultiplyComplex, false>;
extern template class CQXCompoundAssignOperator<QXK_Divide, QXK_DivideComplex, false>;
extern template class CQXCompoundAssignOperator<QXK_Remainder, nullptr, false>;

class CQXAddAssignOperator : public CQXCompoundAssignOperator<QXK_Add, QXK_AddComplex, true> {
public:
    CQXAddAssignOperator();
};

class CQXSubAssignOperator : public CQXCompoundAssignOperator<QXK_Subtract, QXK_SubtractComplex, false> {
public:
    CQXSubAssignOperator();
};

class CQXMultAssignOperator : public CQXCompoundAssignOperator<QXK_Multiply, QXK_MultiplyComplex, false> {
public:
    CQXMultAssignOperator();
};

class CQXDivAssignOperator : public CQXCompoundAssignOperator<QXK_Divide, QXK_DivideComplex, false> {
public:
    CQXDivAssignOperator();
};

// The integer remainder; in complex mode it runs on the real parts.
class CQXModAssignOperator : public CQXCompoundAssignOperator<QXK_Remainder, nullptr, false> {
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
