// The hyperbolic functions sinh, cosh, tanh, coth, sech, csch and their inverses.
// They take no angle unit. The complex inverses are built on the complex arcsine,
// arccosine and arctangent. Two tokens name each inverse ("arcsinh" and "asinh").
#pragma once

#include "QXOperator.h"

// Each value is the index of its row in kHyperbolicForms, so the order here must match that
// table's rows; the table's size is checked against eQXArchypercosecant + 1, so that value has to
// stay last.
enum EQXHyperbolicFunction : int {
    eQXHypersine,
    eQXHypercosine,
    eQXHypertangent,
    eQXHypercotangent,
    eQXHypersecant,
    eQXHypercosecant,
    eQXArchypersine,
    eQXArchypercosine,
    eQXArchypertangent,
    eQXArchypercotangent,
    eQXArchypersecant,
    eQXArchypercosecant,
};

// One operand; kFunction picks both the real and the complex kernel from the same table row, so
// the two forms of an operator compute the same function.
template <EQXHyperbolicFunction kFunction>
class CQXHyperbolicOperator : public CQXFixedArityOperator<1> {
public:
    // Reads operand 0 as a real, runs the real kernel and finishes through FinishForm; acosh(0.5),
    // for one, returns kStatusResultNeedsComplex with result 0.
    long DoOperation(long& pc) override;
    long DoComplexOperation(long& pc) override;
    // Always succeeds, giving the real kernel with no angle factor (eQXNoFactor).
    bool GetRealKernel(SQXRealKernel* pKernel) const override;
};

// Instantiated once, in QXHyperbolicFunctions.cpp.
extern template class CQXHyperbolicOperator<eQXHypersine>;
extern template class CQXHyperbolicOperator<eQXHypercosine>;
extern template class CQXHyperbolicOperator<eQXHypertangent>;
extern template class CQXHyperbolicOperator<eQXHypercotangent>;
extern template class CQXHyperbolicOperator<eQXHypersecant>;
extern template class CQXHyperbolicOperator<eQXHypercosecant>;
extern template class CQXHyperbolicOperator<eQXArchypersine>;
extern template class CQXHyperbolicOperator<eQXArchypercosine>;
extern template class CQXHyperbolicOperator<eQXArchypertangent>;
extern template class CQXHyperbolicOperator<eQXArchypercotangent>;
extern template class CQXHyperbolicOperator<eQXArchypersecant>;
extern template class CQXHyperbolicOperator<eQXArchypercosecant>;

// The classes below only set their object tags; all their behaviour comes from the base
// instantiation.
class CQXHypersineOperator : public CQXHyperbolicOperator<eQXHypersine> {
public:
    CQXHypersineOperator();
};

class CQXHypercosineOperator : public CQXHyperbolicOperator<eQXHypercosine> {
public:
    CQXHypercosineOperator();
};

class CQXHypertangentOperator : public CQXHyperbolicOperator<eQXHypertangent> {
public:
    CQXHypertangentOperator();
};

class CQXHypercotangentOperator : public CQXHyperbolicOperator<eQXHypercotangent> {
public:
    CQXHypercotangentOperator();
};

class CQXHypersecantOperator : public CQXHyperbolicOperator<eQXHypersecant> {
public:
    CQXHypersecantOperator();
};

class CQXHypercosecantOperator : public CQXHyperbolicOperator<eQXHypercosecant> {
public:
    CQXHypercosecantOperator();
};

class CQXArchypersineOperator : public CQXHyperbolicOperator<eQXArchypersine> {
public:
    CQXArchypersineOperator();
};

class CQXArchypercosineOperator : public CQXHyperbolicOperator<eQXArchypercosine> {
public:
    CQXArchypercosineOperator();
};

class CQXArchypertangentOperator : public CQXHyperbolicOperator<eQXArchypertangent> {
public:
    CQXArchypertangentOperator();
};

class CQXArchypercotangentOperator : public CQXHyperbolicOperator<eQXArchypercotangent> {
public:
    CQXArchypercotangentOperator();
};

class CQXArchypersecantOperator : public CQXHyperbolicOperator<eQXArchypersecant> {
public:
    CQXArchypersecantOperator();
};

// acsch x is asinh(1/x); 0 and NaN have no real value, so the real form reports
// kStatusResultNeedsComplex for them.
class CQXArchypercosecantOperator : public CQXHyperbolicOperator<eQXArchypercosecant> {
public:
    CQXArchypercosecantOperator();
};
