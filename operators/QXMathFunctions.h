// The mathematical functions: absolute value, sign, square, cube and general roots,
// natural and common logarithms, the rounding functions, the real and imaginary
// parts, and the complex-only functions: argument, conjugate and the rectangular
// and polar constructors "|_" and "|/".
#pragma once

#include "QXOperator.h"

// The one-operand functions whose forms are a real kernel and a complex kernel of
// the same place in the unit's table of forms.
enum EQXMathFunction : int {
    eQXAbsoluteValue,
    eQXSign,
    eQXSquareRoot,
    eQXCubeRoot,
    eQXNaturalLog,
    eQXCommonLog,
    eQXNearestInteger,
    eQXIntegerPart,
    eQXFractionPart,
    eQXFloor,
    eQXCeiling,
};

template <EQXMathFunction kFunction>
class CQXMathFunctionOperator : public CQXFixedArityOperator<1> {
public:
    long DoOperation(long& pc) override;
    long DoComplexOperation(long& pc) override;
    bool GetRealKernel(SQXRealKernel* pKernel) const override;
};

// Instantiated once, in QXMathFunctions.cpp.
extern template class CQXMathFunctionOperator<eQXAbsoluteValue>;
extern template class CQXMathFunctionOperator<eQXSign>;
extern template class CQXMathFunctionOperator<eQXSquareRoot>;
extern template class CQXMathFunctionOperator<eQXCubeRoot>;
extern template class CQXMathFunctionOperator<eQXNaturalLog>;
extern template class CQXMathFunctionOperator<eQXCommonLog>;
extern template class CQXMathFunctionOperator<eQXNearestInteger>;
extern template class CQXMathFunctionOperator<eQXIntegerPart>;
extern template class CQXMathFunctionOperator<eQXFractionPart>;
extern template class CQXMathFunctionOperator<eQXFloor>;
extern template class CQXMathFunctionOperator<eQXCeiling>;

class CQXAbsoluteValueOperator : public CQXMathFunctionOperator<eQXAbsoluteValue> {
public:
    CQXAbsoluteValueOperator();
};

class CQXSignOperator : public CQXMathFunctionOperator<eQXSign> {
public:
    CQXSignOperator();
};

class CQXSquareRootOperator : public CQXMathFunctionOperator<eQXSquareRoot> {
public:
    CQXSquareRootOperator();
};

class CQXCubeRootOperator : public CQXMathFunctionOperator<eQXCubeRoot> {
public:
    CQXCubeRootOperator();
};

class CQXNaturalLogOperator : public CQXMathFunctionOperator<eQXNaturalLog> {
public:
    CQXNaturalLogOperator();
};

class CQXLogOperator : public CQXMathFunctionOperator<eQXCommonLog> {
public:
    CQXLogOperator();
};

class CQXNearestIntegerOperator : public CQXMathFunctionOperator<eQXNearestInteger> {
public:
    CQXNearestIntegerOperator();
};

class CQXIntegerOperator : public CQXMathFunctionOperator<eQXIntegerPart> {
public:
    CQXIntegerOperator();
};

class CQXFractionOperator : public CQXMathFunctionOperator<eQXFractionPart> {
public:
    CQXFractionOperator();
};

class CQXFloorOperator : public CQXMathFunctionOperator<eQXFloor> {
public:
    CQXFloorOperator();
};

// Its complex form is its real form: the result's imaginary part becomes 0.
class CQXCeilingOperator : public CQXMathFunctionOperator<eQXCeiling> {
public:
    CQXCeilingOperator();
};

// root(n, x): the n-th root of x; a negative x has a real root for an odd n only.
class CQXRootOperator : public CQXFixedArityOperator<2> {
public:
    CQXRootOperator();
    long DoOperation(long& pc) override;
    long DoComplexOperation(long& pc) override;
};

// real and imag: a part of the operand as a real number. The real form refuses a
// result value that has become complex.
template <bool kImaginary>
class CQXComplexPartOperator : public CQXFixedArityOperator<1> {
public:
    long DoOperation(long& pc) override;
    long DoComplexOperation(long& pc) override;
};

extern template class CQXComplexPartOperator<false>;
extern template class CQXComplexPartOperator<true>;

class CQXRealPartOperator : public CQXComplexPartOperator<false> {
public:
    CQXRealPartOperator();
};

class CQXImaginaryPartOperator : public CQXComplexPartOperator<true> {
public:
    CQXImaginaryPartOperator();
};

// The functions that exist only for complex numbers: their operand check makes the
// expression complex (3480 for a complex operand, 3140 for real ones, which a
// context must allow), and their real form asks for complex mode.
template <long kOperands>
class CQXComplexOnlyOperator : public CQXFixedArityOperator<kOperands> {
public:
    long DoOperation(long& pc) override;
    long VerifyOperands() override;
};

extern template class CQXComplexOnlyOperator<1>;
extern template class CQXComplexOnlyOperator<2>;

// arg: the argument in radians, whatever the angle unit.
class CQXComplexArgumentOperator : public CQXComplexOnlyOperator<1> {
public:
    CQXComplexArgumentOperator();
    long DoComplexOperation(long& pc) override;
};

class CQXComplexConjugateOperator : public CQXComplexOnlyOperator<1> {
public:
    CQXComplexConjugateOperator();
    long DoComplexOperation(long& pc) override;
};

// a |_ b: a + bi from the real parts of both operands.
class CQXRectangularComplexOperator : public CQXComplexOnlyOperator<2> {
public:
    CQXRectangularComplexOperator();
    long DoComplexOperation(long& pc) override;
    EQXDataType GetReturnType() override;
};

// r |/ t: modulus r and angle t in the context's angle unit.
class CQXPolarComplexOperator : public CQXComplexOnlyOperator<2> {
public:
    CQXPolarComplexOperator();
    long DoComplexOperation(long& pc) override;
    EQXDataType GetReturnType() override;
};
