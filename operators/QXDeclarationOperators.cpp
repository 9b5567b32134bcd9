// The declarations: the pending scope and complexity that the keywords leave in the
// expression, and the type declarations that place a new name by them.

#include "QXDeclarationOperators.h"

#include "QXExpression.h"
#include "QXOperandChecks.h"

namespace {

// The operand counts and slots: too few or an empty slot 3190, too many 3200.
long CheckDeclarationOperands(CQXOperator& op)
{
    long lCapacity = op.GetOperandCapacity();
    if (lCapacity < op.GetOperandsNeeded() || op.GetOperandCount() < lCapacity)
        return kErrorTooFewOperands;
    if (lCapacity > op.GetOperandsMaximum())
        return kErrorTooManyOperands;
    for (long i = 0; i < lCapacity; ++i)
        if (!op.GetOperandByIndex(i))
            return kErrorTooFewOperands;
    return 0;
}

// The operand checks of a declaration, then the expression that holds it; null, with
// the status in '*plStatus', when either fails.
CQXExpression* DeclaringExpression(CQXOperator& op, long* plStatus)
{
    *plStatus = CheckDeclarationOperands(op);
    CQXExpression* pExpression = *plStatus == 0 ? ExpressionOf(op) : nullptr;
    if (*plStatus == 0 && !pExpression)
        *plStatus = kErrorObjectNotFound;
    return pExpression;
}

}  // namespace

template <void (CQXExpression::*kpfnPend)(char), char kLetter>
CQXDeclarationKeyword<kpfnPend, kLetter>::CQXDeclarationKeyword()
{
    m_bVerifyOnBuild = true;
}

template <void (CQXExpression::*kpfnPend)(char), char kLetter>
long CQXDeclarationKeyword<kpfnPend, kLetter>::DoOperation(long& pc)
{
    return Advance(0, pc);
}

template <void (CQXExpression::*kpfnPend)(char), char kLetter>
long CQXDeclarationKeyword<kpfnPend, kLetter>::VerifyOperands()
{
    long lStatus = 0;
    CQXExpression* pExpression = DeclaringExpression(*this, &lStatus);
    if (pExpression)
        (pExpression->*kpfnPend)(kLetter);
    return lStatus;
}

template <void (CQXExpression::*kpfnPend)(char), char kLetter>
EQXDataType CQXDeclarationKeyword<kpfnPend, kLetter>::GetReturnType()
{
    return eQXTypeNone;
}

template <void (CQXExpression::*kpfnPend)(char), char kLetter>
EQXDataType CQXDeclarationKeyword<kpfnPend, kLetter>::GetReturnClass()
{
    return eQXTypeNone;
}

template class CQXDeclarationKeyword<&CQXExpression::SetNextSymbolScope, 'C'>;
template class CQXDeclarationKeyword<&CQXExpression::SetNextSymbolScope, 'G'>;
template class CQXDeclarationKeyword<&CQXExpression::SetNextSymbolScope, 'L'>;
template class CQXDeclarationKeyword<&CQXExpression::SetNextSymbolComplexity, 'C'>;

CQXCosmicOperator::CQXCosmicOperator()
{
    SetObjectTag("__OLOCOH__");
}

CQXGlobalOperator::CQXGlobalOperator()
{
    SetObjectTag("__OLOGOG__");
}

CQXLocalOperator::CQXLocalOperator()
{
    SetObjectTag("__OLOLOF__");
}

CQXComplexOperator::CQXComplexOperator()
{
    SetObjectTag("__OLOCOA__");
}

template <EQXDataType kType>
CQXTypeDeclaration<kType>::CQXTypeDeclaration()
{
    m_bVerifyOnBuild = true;
}

template <EQXDataType kType>
long CQXTypeDeclaration<kType>::DoOperation(long& pc)
{
    return Advance(0, pc);
}

// A name still undefined is declared; an element reference of no type yet declares
// the cell it views (the array that the index operator will dimension when it runs).
template <EQXDataType kType>
long CQXTypeDeclaration<kType>::VerifyOperands()
{
    long lStatus = 0;
    CQXExpression* pExpression = DeclaringExpression(*this, &lStatus);
    if (!pExpression)
        return lStatus;
    // A number takes the pending complexity, and only the first name declared uses it.
    auto fnDeclaredType = [pExpression]() {
        return kType == eQXTypeNumber ? pExpression->GetNextNumericSymbolDataType() : kType;
    };
    CQXDatum* pOperand = GetOperandByIndex(0);
    if (pOperand->IsUndefined()) {
        lStatus = DeclareName(*this, pOperand, fnDeclaredType());
        if (lStatus != 0)
            return lStatus;
    }
    switch (pOperand->GetDataType()) {
    case eQXTypeUndefined: {
        CQXDatum* pArray = pOperand->IsProxy() ? pOperand->GetProxyTarget() : nullptr;
        return pArray ? DeclareName(*this, pArray, fnDeclaredType()) : kErrorNotDefined;
    }
    case eQXTypeNone:
        return kErrorNotDefined;
    default:
        return 0;
    }
}

template <EQXDataType kType>
EQXDataType CQXTypeDeclaration<kType>::GetReturnType()
{
    return kType;
}

template <EQXDataType kType>
EQXDataType CQXTypeDeclaration<kType>::GetReturnClass()
{
    return kType == eQXTypeNumber ? eQXTypeNumeric : kType;
}

template class CQXTypeDeclaration<eQXTypeNumber>;
template class CQXTypeDeclaration<eQXTypeString>;
template class CQXTypeDeclaration<eQXTypeBoolean>;

CQXNumberOperator::CQXNumberOperator()
{
    SetObjectTag("__OLONOF__");
}

CQXStringOperator::CQXStringOperator()
{
    SetObjectTag("__OLOSOH__");
}

CQXBooleanOperator::CQXBooleanOperator()
{
    SetObjectTag("__OLOBOC__");
}
