// The string functions: length, the slices left, right and mid, concatenation "$+"
// (which "+" hands a string to), append "$+=" (which "+=" hands a string to), and
// the editing functions insert and replace, which write their new text back into
// their first operand.
#pragma once

#include "QXOperator.h"

// length(s): the number of characters, as a number.
class CQXLengthOperator : public CQXFixedArityOperator<1> {
public:
    CQXLengthOperator();
    long DoOperation(long& pc) override;
    long DoComplexOperation(long& pc) override;
    long VerifyOperands() override;
};

// The functions whose result is a text.
template <long kNeeded, long kMaximum>
class CQXTextFunctionOperator : public CQXOperator {
public:
    long GetOperandsNeeded() override { return kNeeded; }
    long GetOperandsMaximum() override { return kMaximum; }
    EQXDataType GetReturnType() override { return eQXTypeString; }
};

// left(s, n) and right(s, n): the first or last n characters.
template <bool kRight>
class CQXSliceOperator : public CQXTextFunctionOperator<2, 2> {
public:
    long DoOperation(long& pc) override;
    long VerifyOperands() override;
};

extern template class CQXSliceOperator<false>;
extern template class CQXSliceOperator<true>;

class CQXLeftOperator : public CQXSliceOperator<false> {
public:
    CQXLeftOperator();
};

class CQXRightOperator : public CQXSliceOperator<true> {
public:
    CQXRightOperator();
};

// mid(s, start, count): at most count characters from position start; never fails.
class CQXMidOperator : public CQXTextFunctionOperator<3, 3> {
public:
    CQXMidOperator();
    long DoOperation(long& pc) override;
    long VerifyOperands() override;
};

// a $+ b, under the default operand check: both of the string class.
class CQXConcatOperator : public CQXTextFunctionOperator<2, 2> {
public:
    CQXConcatOperator();
    long DoOperation(long& pc) override;
};

// a $+= b: b appended to the variable a, when it fits.
class CQXAppendOperator : public CQXTextFunctionOperator<2, 2> {
public:
    CQXAppendOperator();
    long DoOperation(long& pc) override;
    long VerifyOperands() override;
};

// insert(s, t, pos): t inserted into the variable s before position pos.
class CQXInsertOperator : public CQXTextFunctionOperator<3, 3> {
public:
    CQXInsertOperator();
    long DoOperation(long& pc) override;
    long VerifyOperands() override;
};

// replace(s, r, pos[, n]): the text of the variable s from position pos overwritten
// by r, or n characters of it replaced by at most n characters of r.
class CQXReplaceOperator : public CQXTextFunctionOperator<3, 4> {
public:
    CQXReplaceOperator();
    long DoOperation(long& pc) override;
    long VerifyOperands() override;
};
