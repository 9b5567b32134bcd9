// The constant operators: true and false, the numbers pi, phi and euler, and the
// numeric constant that stands in for an operator whose result was folded. None of
// them checks its operands.
#pragma once

#include "QXOperator.h"

inline constexpr double kPiValue = 3.141592653589793;
inline constexpr double kPhiValue = 1.618033988749895;    // the golden ratio
inline constexpr double kEulerValue = 0.5772156649015329;  // the Euler-Mascheroni constant

// Writes the boolean 'kValue'; the complex form is the real one.
template <bool kValue>
class CQXBooleanConstantOperator : public CQXFixedArityOperator<0> {
public:
    long DoOperation(long& pc) override;
    long VerifyOperands() override;
    EQXDataType GetReturnType() override;
    EQXDataType GetReturnClass() override;
};

// Writes the number 'kValue'; in complex form a complex result's imaginary part
// becomes 0.
template <const double& kValue>
class CQXFixedNumberOperator : public CQXFixedArityOperator<0> {
public:
    long DoOperation(long& pc) override;
    long DoComplexOperation(long& pc) override;
    long VerifyOperands() override;
    EQXDataType GetReturnType() override;
    EQXDataType GetReturnClass() override;
};

// Instantiated once, in QXConstantOperators.cpp.
extern template class CQXBooleanConstantOperator<true>;
extern template class CQXBooleanConstantOperator<false>;
extern template class CQXFixedNumberOperator<kPiValue>;
extern template class CQXFixedNumberOperator<kPhiValue>;
extern template class CQXFixedNumberOperator<kEulerValue>;

class CQXTrueOperator : public CQXBooleanConstantOperator<true> {
public:
    CQXTrueOperator();
};

class CQXFalseOperator : public CQXBooleanConstantOperator<false> {
public:
    CQXFalseOperator();
};

class CQXPiOperator : public CQXFixedNumberOperator<kPiValue> {
public:
    CQXPiOperator();
};

class CQXPhiOperator : public CQXFixedNumberOperator<kPhiValue> {
public:
    CQXPhiOperator();
};

class CQXEulerOperator : public CQXFixedNumberOperator<kEulerValue> {
public:
    CQXEulerOperator();
};

// The context's last result. The result value is typed from the last result's letter
// when the expression is built ('C' complex, 'S' string, 'B' boolean, any other a
// number); each run copies the last result as it is then. A result of another kind
// than the value it was typed for is refused with kErrorTypeMismatch; a complex
// last result in a real run asks for complex mode.
class CQXLastResultOperator : public CQXFixedArityOperator<0> {
public:
    CQXLastResultOperator();
    long DoOperation(long& pc) override;
    long DoComplexOperation(long& pc) override;
    long VerifyOperands() override;
    EQXDataType GetReturnType() override;

private:
    long CopyLastResult(bool bComplexForm, long& pc);
};

// Holds the value it was handed as its result, which is constant, so that an
// operator using it can fold in turn. It takes whatever operands the operator it
// replaces had, and its run only moves on.
class CQXNumericConstantOperator : public CQXOperator {
public:
    CQXNumericConstantOperator();
    long DoOperation(long& pc) override;
    long GetOperandsNeeded() override;
    long GetOperandsMaximum() override;
    long VerifyOperands() override;
    // Adopts 'pResult' (a new empty value when null) with its type and value, marks
    // it constant and owns it.
    CQXDatum* SetResultOperand(CQXDatum* pResult) override;
    EQXDataType GetReturnType() override;
    EQXDataType GetReturnClass() override;
};
