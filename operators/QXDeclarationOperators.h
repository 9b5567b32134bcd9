// The declarations: the scope keywords cosmic, global and local, the keyword complex,
// and the type declarations number, string and boolean. All their work is done while
// the expression is built: each is verified as soon as it is built, and its run only
// moves on. They leave no value.
#pragma once

#include "QXExpression.h"
#include "QXOperator.h"

// A keyword without operands whose verification leaves 'kLetter' pending in the
// expression through 'kpfnPend': what the next declared name becomes.
template <void (CQXExpression::*kpfnPend)(char), char kLetter>
class CQXDeclarationKeyword : public CQXFixedArityOperator<0> {
public:
    CQXDeclarationKeyword();
    long DoOperation(long& pc) override;
    long VerifyOperands() override;
    EQXDataType GetReturnType() override;
    EQXDataType GetReturnClass() override;
};

// The scope keywords name the table the next name placed goes into: 'C' cosmic, 'G'
// the context's, 'L' the expression's own; complex makes the next number complex.
using CQXCosmicKeyword = CQXDeclarationKeyword<&CQXExpression::SetNextSymbolScope, 'C'>;
using CQXGlobalKeyword = CQXDeclarationKeyword<&CQXExpression::SetNextSymbolScope, 'G'>;
using CQXLocalKeyword = CQXDeclarationKeyword<&CQXExpression::SetNextSymbolScope, 'L'>;
using CQXComplexKeyword = CQXDeclarationKeyword<&CQXExpression::SetNextSymbolComplexity, 'C'>;

// Instantiated once, in QXDeclarationOperators.cpp.
extern template class CQXDeclarationKeyword<&CQXExpression::SetNextSymbolScope, 'C'>;
extern template class CQXDeclarationKeyword<&CQXExpression::SetNextSymbolScope, 'G'>;
extern template class CQXDeclarationKeyword<&CQXExpression::SetNextSymbolScope, 'L'>;
extern template class CQXDeclarationKeyword<&CQXExpression::SetNextSymbolComplexity, 'C'>;

class CQXCosmicOperator : public CQXCosmicKeyword {
public:
    CQXCosmicOperator();
};

class CQXGlobalOperator : public CQXGlobalKeyword {
public:
    CQXGlobalOperator();
};

class CQXLocalOperator : public CQXLocalKeyword {
public:
    CQXLocalOperator();
};

class CQXComplexOperator : public CQXComplexKeyword {
public:
    CQXComplexOperator();
};

// Declares its operand, a name that no symbol defines yet or an element reference
// to one (number a[10]), as a variable of 'kType' placed by the pending scope; a
// number takes the pending complexity. A defined operand keeps its type and place.
template <EQXDataType kType>
class CQXTypeDeclaration : public CQXFixedArityOperator<1> {
public:
    long DoOperation(long& pc) override;
    long VerifyOperands() override;
    EQXDataType GetReturnType() override;
    EQXDataType GetReturnClass() override;

protected:
    CQXTypeDeclaration();
};

// Instantiated once, in QXDeclarationOperators.cpp.
extern template class CQXTypeDeclaration<eQXTypeNumber>;
extern template class CQXTypeDeclaration<eQXTypeString>;
extern template class CQXTypeDeclaration<eQXTypeBoolean>;

class CQXNumberOperator : public CQXTypeDeclaration<eQXTypeNumber> {
public:
    CQXNumberOperator();
};

// A string of the default capacity; number and capacity come from an index list
// (string s[40], string t[5, 21]).
class CQXStringOperator : public CQXTypeDeclaration<eQXTypeString> {
public:
    CQXStringOperator();
};

class CQXBooleanOperator : public CQXTypeDeclaration<eQXTypeBoolean> {
public:
    CQXBooleanOperator();
};
