// The relational operators: equal, not equal, less, greater, less or equal and
// greater or equal over two values of one type class, giving a boolean. Numbers
// compare by value (IEEE: a NaN is only unequal); a complex number equals another
// part by part and is ordered by its signed modulus; strings compare by byte order,
// booleans with false before true, dates and times field by field.
#pragma once

#include "QXOperator.h"

class CQXDatum;

enum EQXRelation {
    eQXEqual,
    eQXNotEqual,
    eQXLess,
    eQXGreater,
    eQXLessOrEqual,
    eQXGreaterOrEqual,
};

// Whether 'pA' stands in 'eRelation' to 'pB'. Values of different classes are never
// equal; the select's case match uses the same test as "==".
bool TestRelation(EQXRelation eRelation, CQXDatum* pA, CQXDatum* pB);

// Both operands defined and of one class; a complex operand leaves the expression
// real, since a comparison reads both parts in either mode.
template <EQXRelation kRelation>
class CQXRelationalOperator : public CQXFixedArityOperator<2> {
public:
    long DoOperation(long& pc) override;
    long VerifyOperands() override;
    EQXDataType GetReturnType() override { return eQXTypeBoolean; }
    EQXDataType GetReturnClass() override { return eQXTypeBoolean; }
};

// Instantiated once, in QXRelationalOperators.cpp.
extern template class CQXRelationalOperator<eQXEqual>;
extern template class CQXRelationalOperator<eQXNotEqual>;
extern template class CQXRelationalOperator<eQXLess>;
extern template class CQXRelationalOperator<eQXGreater>;
extern template class CQXRelationalOperator<eQXLessOrEqual>;
extern template class CQXRelationalOperator<eQXGreaterOrEqual>;

// "=="
class CQXEqualOperator : public CQXRelationalOperator<eQXEqual> {
public:
    CQXEqualOperator();
};

// "!=" and "<>"
class CQXNotEqualOperator : public CQXRelationalOperator<eQXNotEqual> {
public:
    CQXNotEqualOperator();
};

class CQXLessThanOperator : public CQXRelationalOperator<eQXLess> {
public:
    CQXLessThanOperator();
};

class CQXGreaterThanOperator : public CQXRelationalOperator<eQXGreater> {
public:
    CQXGreaterThanOperator();
};

class CQXLTEqualOperator : public CQXRelationalOperator<eQXLessOrEqual> {
public:
    CQXLTEqualOperator();
};

class CQXGTEqualOperator : public CQXRelationalOperator<eQXGreaterOrEqual> {
public:
    CQXGTEqualOperator();
};
