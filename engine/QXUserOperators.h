// The operators a host adds to the language, bound to their operator records: the
// common part of the three classes (the record, its operand check, the body a
// record's text compiles to, the copy of a body's result), the operator whose body
// is compiled once at verification and the one that compiles a fresh body at every
// call. The callback operator is in QXCallbackOperator.h.
#pragma once

#include "QXOperator.h"

class CQXExecutor;
class CQXExpression;
class CQXOpInfo;

// The value types whose value is a number (a real or complex one) or a text.
inline bool IsNumberType(EQXDataType eType)
{
    return eType == eQXTypeNumber || eType == eQXTypeComplex || eType == eQXTypeNumeric;
}
inline bool IsTextType(EQXDataType eType)
{
    return eType == eQXTypeString || eType == eQXTypeHeapString;
}

// One active user-operator call of 'pContext' for the length of a scope. Its status
// is 0, kErrorStackFull at the context's bound, or kErrorNotInitialized without a
// context; only a call that started is counted and ended.
class CQXActiveUserCall {
public:
    explicit CQXActiveUserCall(CQXExecutor* pContext);
    ~CQXActiveUserCall();
    CQXActiveUserCall(const CQXActiveUserCall&) = delete;
    CQXActiveUserCall& operator=(const CQXActiveUserCall&) = delete;

    long GetStatus() const { return m_lStatus; }

private:
    CQXExecutor* m_pContext;
    long m_lStatus;
};

class CQXUserOperator : public CQXOperator {
public:
    // Gives back the record's reference.
    ~CQXUserOperator() override;

    // Takes over one reference on 'pOpInfo' that the caller reserved
    // (CQXExecutor::AcquireUserOperator), giving back the one it held before.
    void SetOpInfo(CQXOpInfo* pOpInfo);
    CQXOpInfo* GetOpInfo() const { return m_pOpInfo; }

    // The record's operand range and return type; 0, 0 and 16 without a record.
    long GetOperandsNeeded() override;
    long GetOperandsMaximum() override;
    EQXDataType GetReturnType() override;

protected:
    // The operand counts and slots: 3190 below the least count or for an empty
    // slot, 3200 above the greatest; 0 when they fit (no operands fit too).
    long CheckOperandCounts();
    // Each operand in source order against the parameter type of its position:
    // missing 3190, undefined 3060, of another type and class 3090; a parameter of
    // any type (35, only with 'bAnyType') takes every defined value. 'pszSignature',
    // when given, receives each operand's signature letter before its type is
    // tested; '*pbComplex' tells whether an operand is complex. Also finds the
    // context at the root, without which the check gives 3010.
    long CheckOperandTypes(bool bAnyType, char* pszSignature, bool* pbComplex);
    // Both checks, for an operator whose parameters all have types of their own.
    long CheckTypedOperands(bool* pbComplex);

    // A new body built from the record's text in the context, its parameter names
    // bound to the operands; null when no expression can be made. Its error state
    // tells how the build went.
    CQXExpression* CompileBody();
    // The body's result value (null when it gave none) into this operator's result,
    // by the return type and by the value's own type; 0, kErrorTypeMismatch for a
    // value of the wrong kind, or 200 for a complex result that the calling run
    // must go on with in complex mode.
    long CopyBodyResult(const CQXDatum* pBodyResult);

    CQXOpInfo* m_pOpInfo = nullptr;  // a reference held, not owned
    CQXExecutor* m_pContext = nullptr;  // found by CheckOperandTypes
};

// Runs a body compiled once, when the operator is verified; each run reads the
// operand values as they are then.
class CQXExpressionOperator : public CQXUserOperator {
public:
    CQXExpressionOperator();
    ~CQXExpressionOperator() override;

    long DoOperation(long& pc) override;
    // The operand check, then the body compiled anew (any earlier one is deleted);
    // the status is the body's error state.
    long VerifyOperands() override;

    const CQXExpression* GetBodyExpression() const { return m_pBodyExpression; }

private:
    CQXExpression* m_pBodyExpression = nullptr;  // owned
};

// Compiles a fresh body at every call, so that the body may call the operator itself
// or operators declared after it.
class CQXRecursiveOperator : public CQXUserOperator {
public:
    CQXRecursiveOperator();
    ~CQXRecursiveOperator() override;

    long DoOperation(long& pc) override;
    // The operand check; 3480 when an operand is complex.
    long VerifyOperands() override;

private:
    CQXExpression* m_pBodyExpression = nullptr;  // the call in progress, owned
};

// The class that runs the operator of 'info': a recursive operator for a recursive
// record with a body, an expression operator for any other with a body, a callback
// operator for one with a host function; null for a record with neither (declared,
// its body never given) and when no memory is left.
CQXUserOperator* MakeUserOperator(const CQXOpInfo& info);
