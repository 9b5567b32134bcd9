// The mode keywords: a script sets the run-time settings of its own context (angle
// unit, coordinate form and number base of result text, complex mode, precision of
// result text) at the moment the keyword runs, for the rest of the run and every
// later evaluation. What a run read before, such as the resolver it was given, stays.
#pragma once

#include "QXExecutor.h"
#include "QXOperator.h"

// A keyword without operands that calls 'pfnSetter' of its context with 'kValue'.
// Its result, a number, is never written.
template <auto pfnSetter, auto kValue>
class CQXModeKeywordOperator : public CQXFixedArityOperator<0> {
public:
    long DoOperation(long& pc) override;
    long VerifyOperands() override;
};

// Instantiated once, in QXModeOperators.cpp.
extern template class CQXModeKeywordOperator<&CQXExecutor::SetAngleUnit, 'R'>;
extern template class CQXModeKeywordOperator<&CQXExecutor::SetAngleUnit, 'D'>;
extern template class CQXModeKeywordOperator<&CQXExecutor::SetAngleUnit, 'G'>;
extern template class CQXModeKeywordOperator<&CQXExecutor::SetAngleUnit, 'M'>;
extern template class CQXModeKeywordOperator<&CQXExecutor::SetCoordinateFormat, 'P'>;
extern template class CQXModeKeywordOperator<&CQXExecutor::SetCoordinateFormat, 'R'>;
extern template class CQXModeKeywordOperator<&CQXExecutor::SetNumberBase, 'H'>;
extern template class CQXModeKeywordOperator<&CQXExecutor::SetNumberBase, 'T'>;
extern template class CQXModeKeywordOperator<&CQXExecutor::SetNumberBase, 'D'>;
extern template class CQXModeKeywordOperator<&CQXExecutor::SetNumberBase, 'O'>;
extern template class CQXModeKeywordOperator<&CQXExecutor::SetNumberBase, 'B'>;
extern template class CQXModeKeywordOperator<&CQXExecutor::SetAllowComplexResults, false>;
extern template class CQXModeKeywordOperator<&CQXExecutor::SetAllowComplexResults, true>;
extern template class CQXModeKeywordOperator<&CQXExecutor::SetForceComplexResults, true>;

class CQXRadiansOperator : public CQXModeKeywordOperator<&CQXExecutor::SetAngleUnit, 'R'> {
public:
    CQXRadiansOperator();
};

class CQXDegreesOperator : public CQXModeKeywordOperator<&CQXExecutor::SetAngleUnit, 'D'> {
public:
    CQXDegreesOperator();
};

class CQXGradsOperator : public CQXModeKeywordOperator<&CQXExecutor::SetAngleUnit, 'G'> {
public:
    CQXGradsOperator();
};

class CQXMilliclesOperator : public CQXModeKeywordOperator<&CQXExecutor::SetAngleUnit, 'M'> {
public:
    CQXMilliclesOperator();
};

class CQXPolarOperator : public CQXModeKeywordOperator<&CQXExecutor::SetCoordinateFormat, 'P'> {
public:
    CQXPolarOperator();
};

class CQXRectOperator : public CQXModeKeywordOperator<&CQXExecutor::SetCoordinateFormat, 'R'> {
public:
    CQXRectOperator();
};

class CQXHexOperator : public CQXModeKeywordOperator<&CQXExecutor::SetNumberBase, 'H'> {
public:
    CQXHexOperator();
};

class CQXDuodecOperator : public CQXModeKeywordOperator<&CQXExecutor::SetNumberBase, 'T'> {
public:
    CQXDuodecOperator();
};

class CQXDecimalOperator : public CQXModeKeywordOperator<&CQXExecutor::SetNumberBase, 'D'> {
public:
    CQXDecimalOperator();
};

class CQXOctalOperator : public CQXModeKeywordOperator<&CQXExecutor::SetNumberBase, 'O'> {
public:
    CQXOctalOperator();
};

class CQXBinaryOperator : public CQXModeKeywordOperator<&CQXExecutor::SetNumberBase, 'B'> {
public:
    CQXBinaryOperator();
};

// Clears both allowing and forcing complex results.
class CQXRealOnlyOperator : public CQXModeKeywordOperator<&CQXExecutor::SetAllowComplexResults, false> {
public:
    CQXRealOnlyOperator();
};

// Allows complex results and clears forcing them.
class CQXAllowComplexOperator : public CQXModeKeywordOperator<&CQXExecutor::SetAllowComplexResults, true> {
public:
    CQXAllowComplexOperator();
};

// Forces complex results and clears allowing them.
class CQXForceComplexOperator : public CQXModeKeywordOperator<&CQXExecutor::SetForceComplexResults, true> {
public:
    CQXForceComplexOperator();
};

// The fraction digits of result text: its number operand truncated toward zero. A
// negative value (also a NaN or one outside the int range) fails with 3470 and
// changes nothing; result text caps what it hands to printf.
class CQXPrecisionOperator : public CQXFixedArityOperator<1> {
public:
    CQXPrecisionOperator();
    long DoOperation(long& pc) override;
};
