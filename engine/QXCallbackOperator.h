// CQXCallbackOperator: a user operator implemented by a host function. Its run calls
// the function with the operator's own handle, through which the host reads the
// operands and sets the result (QXCallbackAccessors.h).
#pragma once

#include "QXUserOperators.h"

class CQXCallbackOperator : public CQXUserOperator {
public:
    CQXCallbackOperator();
    ~CQXCallbackOperator() override;

    // The host function's status. A normal exit (1000) leaves the program counter on
    // the operator, which then supplies the run's result; every other status moves
    // it past the operator.
    long DoOperation(long& pc) override;
    // After the count tests the signature is made anew; then the operand check, in
    // which a parameter of any type takes every value; 3480 for a complex operand.
    long VerifyOperands() override;

    // One letter per operand in source order: 'B' boolean, 'N' real, 'C' complex,
    // 'S' string, 'D' date or time, 'K' object, 'P' opaque, 'N' for the rest. Null
    // before verification; owned by the operator.
    const char* GetParmSig() const { return m_pszParameterSignature; }

private:
    char* m_pszParameterSignature = nullptr;
};
