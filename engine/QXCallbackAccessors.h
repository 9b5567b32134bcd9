// The accessors through which a running host function reads its callback operator's
// operands and sets its result. Operand 'lIndex' counts from 0 in source order.
// The getters report a failure by recording it as the last error of the context at
// the root of the operator's tree (3190 for an index outside the operands, 3090 for
// an operand of another kind) and give a neutral value; the setters return 0 or
// 3090 and leave the result as it was on a failure. Strings and booleans are told
// by their data type, numbers by holding a real or complex number.
#pragma once

class CQXCallbackOperator;

long QXU_GetParameterCount(CQXCallbackOperator* pOperator);
// The signature made at verification (one letter per operand), owned by the
// operator; null before verification.
const char* QXU_GetParameterSignature(CQXCallbackOperator* pOperator);
// 'N' number, 'C' complex, 'S' string, 'B' boolean, 'X' any other type and for an
// index outside the operands.
char QXU_GetParameterType(CQXCallbackOperator* pOperator, long lIndex);
// The real part of a number or complex operand; 0.0 on a failure.
double QXU_GetNumericParameter(CQXCallbackOperator* pOperator, long lIndex);
double QXU_GetRealParameter(CQXCallbackOperator* pOperator, long lIndex);
// The imaginary part, the operand left as it is (0.0 for a real number).
double QXU_GetImaginaryParameter(CQXCallbackOperator* pOperator, long lIndex);
// The string operand's own storage, valid while the operand exists; null on a
// failure.
char* QXU_GetStringParameter(CQXCallbackOperator* pOperator, long lIndex);
// True when the boolean operand's byte is exactly 1; false on a failure.
bool QXU_GetBooleanParameter(CQXCallbackOperator* pOperator, long lIndex);

// The real part of a number or complex result.
long QXU_SetNumericResult(CQXCallbackOperator* pOperator, double dValue);
long QXU_SetRealResult(CQXCallbackOperator* pOperator, double dValue);
// The imaginary part; a real number result becomes complex.
long QXU_SetImaginaryResult(CQXCallbackOperator* pOperator, double dValue);
// At most the string result's capacity - 1 characters of 'pszText' (null: empty).
long QXU_SetStringResult(CQXCallbackOperator* pOperator, const char* pszText);
long QXU_SetBooleanResult(CQXCallbackOperator* pOperator, bool bValue);
