// CQXArrayIndexOperator: "[". Operand 0 is the array, the others its indices. Run on
// a variable that is no array yet it dimensions it, taking the indices as the sizes
// (for a string the last one is the capacity); on an array it selects the element
// the indices name. The index of a declaration (number a[10]) that runs again in a
// parsed expression finds the array its first run made and takes it as it is. Its
// result is an element reference (a proxy) that later
// operators read and assign like any value.
#pragma once

#include "QXOperator.h"

class CQXArrayIndexOperator : public CQXOperator {
public:
    // The array and up to six indices, or five sizes and a string's capacity.
    static constexpr long kMaxOperands = 7;

    // 'lArrayBase' is the lowest index of every dimension, the context's.
    explicit CQXArrayIndexOperator(long lArrayBase);

    long DoOperation(long& pc) override;
    long GetOperandsNeeded() override;
    long GetOperandsMaximum() override;
    long VerifyOperands() override;
    // Drops an owned result and makes a new element reference of operand 0 the
    // result, owned; the value offered is not used. Without operand 0 the result is
    // a plain untyped value, which verification then refuses. Null without memory.
    CQXDatum* SetResultOperand(CQXDatum* pResult) override;

private:
    long m_lArrayBase;
    // Built on a name no symbol defined, which a declaration then typed, or run on
    // a value of the build's own that was no array: the array is this expression's
    // own, dimensioned by this index.
    bool m_bDeclaresArray = false;
};
