// The circular functions sin, cos, tan, cot, sec, csc and their inverses, in the
// context's angle unit: a function's operand and an inverse's result are scaled by
// the context's factors. Two tokens name each inverse ("arcsin" and "asin").
#pragma once

#include "QXOperator.h"

// Each value indexes the forms table in QXCircularFunctions.cpp, so this order must match that
// table's rows. A static_assert there checks the row count against eQXArccosecant + 1.
enum EQXCircularFunction : int {
    eQXSine,
    eQXCosine,
    eQXTangent,
    eQXCotangent,
    eQXSecant,
    eQXCosecant,
    // From here on the functions are inverses: the context's factor scales their result out of
    // radians, not their operand into radians.
    eQXArcsine,
    eQXArccosine,
    eQXArctangent,
    eQXArccotangent,
    eQXArcsecant,
    eQXArccosecant,
};

// kFunction picks the table row for both forms. GetRealKernel always returns true and reports that
// row's real kernel, tagged with whichever factor it needs.
template <EQXCircularFunction kFunction>
class CQXCircularOperator : public CQXFixedArityOperator<1> {
public:
    long DoOperation(long& pc) override;
    long DoComplexOperation(long& pc) override;
    bool GetRealKernel(SQXRealKernel* pKernel) const override;
};

// Instantiated once, in QXCircularFunctions.cpp.
extern template class CQXCircularOperator<eQXSine>;
extern template class CQXCircularOperator<eQXCosine>;
extern template class CQXCircularOperator<eQXTangent>;
extern template class CQXCircularOperator<eQXCotangent>;
extern template class CQXCircularOperator<eQXSecant>;
extern template class CQXCircularOperator<eQXCosecant>;
extern template class CQXCircularOperator<eQXArcsine>;
extern template class CQXCircularOperator<eQXArccosine>;
extern template class CQXCircularOperator<eQXArctangent>;
extern template class CQXCircularOperator<eQXArccotangent>;
extern template class CQXCircularOperator<eQXArcsecant>;
extern template class CQXCircularOperator<eQXArccosecant>;

class CQXSineOperator : public CQXCircularOperator<eQXSine> {
public:
    CQXSineOperator();
};

class CQXCosineOperator : public CQXCircularOperator<eQXCosine> {
public:
    CQXCosineOperator();
};

class CQXTangentOperator : public CQXCircularOperator<eQXTangent> {
public:
    CQXTangentOperator();
};

// For cot 0 the tangent is 0, so the value is the pole instead of a division.
class CQXCotangentOperator : public CQXCircularOperator<eQXCotangent> {
public:
    CQXCotangentOperator();
};

class CQXSecantOperator : public CQXCircularOperator<eQXSecant> {
public:
    CQXSecantOperator();
};

class CQXCosecantOperator : public CQXCircularOperator<eQXCosecant> {
public:
    CQXCosecantOperator();
};

// In real form an operand with |x| > 1, such as 2, has no real arcsine and yields
// kStatusResultNeedsComplex.
class CQXArcsineOperator : public CQXCircularOperator<eQXArcsine> {
public:
    CQXArcsineOperator();
};

class CQXArccosineOperator : public CQXCircularOperator<eQXArccosine> {
public:
    CQXArccosineOperator();
};

class CQXArctangentOperator : public CQXCircularOperator<eQXArctangent> {
public:
    CQXArctangentOperator();
};

// arccot 0 gives pi/2, and arccot(-1) is atan(-1) = -pi/4, which is -45 when the angle unit is
// degrees.
class CQXArccotangentOperator : public CQXCircularOperator<eQXArccotangent> {
public:
    CQXArccotangentOperator();
};

// arcsec and arccsc exist in real form only for |x| >= 1, so 0.5 asks for the complex form.
class CQXArcsecantOperator : public CQXCircularOperator<eQXArcsecant> {
public:
    CQXArcsecantOperator();
};

class CQXArccosecantOperator : public CQXCircularOperator<eQXArccosecant> {
public:
    CQXArccosecantOperator();
};
