// The user operators that run a body of the language: the record each holds a
// reference on, the operand check the three user classes share, compiling a body
// with its parameters bound, copying its result, and the two body-running classes.

#include "QXUserOperators.h"

#include "QXCallbackOperator.h"
#include "QXDatum.h"
#include "QXErrorID.h"
#include "QXExecutor.h"
#include "QXExpression.h"
#include "QXOpInfo.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// An operand's letter in a callback's parameter signature.
char SignatureLetter(const CQXDatum* pOperand)
{
    if (pOperand->GetDataType() == eQXTypeBoolean)
        return 'B';
    switch (pOperand->GetTypeClass()) {
    case eQXTypeNumeric: return pOperand->IsComplex() ? 'C' : 'N';
    case eQXTypeString:
    case eQXTypeHeapString: return 'S';
    case eQXTypeDate: return 'D';
    case eQXTypeObject: return 'K';
    case eQXTypeOpaque: return 'P';
    default: return 'N';
    }
}

// A parameter declared number (17) takes every numeric value, one declared string
// both string types, one declared boolean (20, whose class is numeric) booleans and
// numbers.
bool FitsParameter(const CQXDatum* pOperand, EQXDataType eParameterType)
{
    return pOperand->GetDataType() == eParameterType ||
           pOperand->GetTypeClass() == CQXOperator::GetTypeClass(eParameterType);
}

// A body's result that carries a value: defined, of a type with a value, with
// storage. A statement's value of type none counts as no result.
const CQXDatum* GivenValue(const CQXDatum* pValue)
{
    if (!pValue || pValue->IsUndefined() || !pValue->GetValue())
        return nullptr;
    EQXDataType eType = pValue->GetDataType();
    return eType == eQXTypeNone || eType == eQXTypeUndefined ? nullptr : pValue;
}

// The text of 'pValue' (a string, or null for the empty text) into the string
// 'pResult', cut to its capacity; a fixed-length string is read no further than
// its element.
long CopyText(const CQXDatum* pValue, CQXDatum* pResult)
{
    auto* pszTarget = static_cast<char*>(pResult->GetValue());
    long lCapacity = pResult->GetAtomSize();
    if (pResult->GetDataType() != eQXTypeString || !pszTarget || lCapacity < 1)
        return kErrorOutOfMemory;
    std::size_t cchLimit = static_cast<std::size_t>(lCapacity - 1);
    const char* pszSource = pValue ? static_cast<const char*>(pValue->GetValue()) : "";
    if (pValue && pValue->GetDataType() == eQXTypeString)
        cchLimit = std::min(cchLimit, static_cast<std::size_t>(std::max(pValue->GetAtomSize(), 0L)));
    std::size_t cch = strnlen(pszSource, cchLimit);
    std::memmove(pszTarget, pszSource, cch);
    pszTarget[cch] = '\0';
    return 0;
}

// A body's run that ended with a code its script set, one the calling run would
// read as a status of its own (200, 1000) or the status that carries them (1001),
// ends the calling run with that code: it becomes the caller's error state, as
// seterror's code does.
long PassBodyStatus(CQXObject* pCaller, long lStatus)
{
    if (StatusOfErrorCode(lStatus) != kStatusErrorCodeSet)
        return lStatus;
    if (auto* pExpression = dynamic_cast<CQXExpression*>(pCaller))
        pExpression->SetErrorState(lStatus);
    return kStatusErrorCodeSet;
}

}  // namespace

CQXActiveUserCall::CQXActiveUserCall(CQXExecutor* pContext)
    : m_pContext(pContext)
    , m_lStatus(pContext ? pContext->EnterUserOperator() : kErrorNotInitialized)
{
}

CQXActiveUserCall::~CQXActiveUserCall()
{
    if (m_lStatus == 0)
        m_pContext->LeaveUserOperator();
}

CQXUserOperator::~CQXUserOperator()
{
    if (m_pOpInfo)
        CQXExecutor::ReleaseUserOperator(m_pOpInfo);
}

void CQXUserOperator::SetOpInfo(CQXOpInfo* pOpInfo)
{
    // The caller reserved a reference for this record, also when it is the same.
    CQXOpInfo* pOld = m_pOpInfo;
    m_pOpInfo = pOpInfo;
    if (pOld)
        CQXExecutor::ReleaseUserOperator(pOld);
}

long CQXUserOperator::GetOperandsNeeded()
{
    return m_pOpInfo ? m_pOpInfo->m_lMinOperands : 0;
}

long CQXUserOperator::GetOperandsMaximum()
{
    return m_pOpInfo ? m_pOpInfo->m_lMaxOperands : 0;
}

EQXDataType CQXUserOperator::GetReturnType()
{
    return m_pOpInfo ? m_pOpInfo->m_eReturnType : eQXTypeNumber;
}

long CQXUserOperator::CheckOperandCounts()
{
    if (m_lOperandCapacity < GetOperandsNeeded())
        return kErrorTooFewOperands;
    if (m_lOperandCapacity > GetOperandsMaximum())
        return kErrorTooManyOperands;
    if (m_ppOperands != m_ppOperandSlots)
        return kErrorTooFewOperands;  // a slot at the front was never filled
    return 0;
}

long CQXUserOperator::CheckTypedOperands(bool* pbComplex)
{
    long lStatus = CheckOperandCounts();
    return lStatus != 0 ? lStatus : CheckOperandTypes(false, nullptr, pbComplex);
}

long CQXUserOperator::CheckOperandTypes(bool bAnyType, char* pszSignature, bool* pbComplex)
{
    m_pContext = dynamic_cast<CQXExecutor*>(GetRootObject());
    if (!m_pContext || !m_pOpInfo)
        return kErrorNotInitialized;
    *pbComplex = false;
    for (long k = 0; k < m_lOperandCapacity; ++k) {
        const CQXDatum* pOperand = m_ppOperands[k];
        if (!pOperand)
            return kErrorTooFewOperands;
        if (pszSignature)
            pszSignature[k] = SignatureLetter(pOperand);
        if (pOperand->IsUndefined())
            return kErrorNotDefined;
        EQXDataType eParameterType = m_pOpInfo->GetParameterType(k);
        bool bAny = bAnyType && eParameterType == eQXTypeAny;
        // A statement's value holds no number, though its class is numeric.
        if (!bAny && pOperand->GetDataType() == eQXTypeNone)
            return kErrorNotDefined;
        if (!bAny && !FitsParameter(pOperand, eParameterType))
            return kErrorTypeMismatch;
        if (pOperand->IsComplex())
            *pbComplex = true;
    }
    return 0;
}

CQXExpression* CQXUserOperator::CompileBody()
{
    auto* pBody = new (std::nothrow) CQXExpression();
    if (!pBody)
        return nullptr;
    pBody->SetParentObject(this);
    pBody->SetCosmicSymbolTable(CQXExecutor::GetCosmicSymbolTable());
    pBody->SetGlobalSymbolTable(m_pContext->GetSymbolTable());
    pBody->SetOperatorFactory(m_pContext->GetOperatorFactory());
    pBody->SetParsedExpression(m_pOpInfo, m_ppOperands, m_lOperandCount, false);
    return pBody;
}

long CQXUserOperator::CopyBodyResult(const CQXDatum* pBodyResult)
{
    const CQXDatum* pValue = GivenValue(pBodyResult);
    EQXDataType eValueType = pValue ? pValue->GetDataType() : eQXTypeUndefined;
    switch (GetReturnType()) {
    case eQXTypeNumber: {
        double dReal = 0.0;
        if (pValue && !IsNumberType(eValueType))
            return kErrorTypeMismatch;
        if (pValue)
            ReadReal(pValue, &dReal);  // a complex value gives its real part
        return WriteReal(m_pResultOperand, dReal);
    }
    case eQXTypeComplex: {
        double dReal = 0.0;
        double dImaginary = 0.0;
        if (pValue && !IsNumberType(eValueType))
            return kErrorTypeMismatch;
        if (pValue) {
            ReadReal(pValue, &dReal);
            dImaginary = ReadImaginary(const_cast<CQXDatum*>(pValue));
        }
        // A real run goes on in complex mode after this operator, when it may.
        const auto* pCaller = dynamic_cast<const CQXExpression*>(GetParentObject());
        bool bCallerComplex = pCaller && pCaller->IsComplex();
        if (!bCallerComplex && !(m_pContext && m_pContext->GetAllowComplexResults()))
            return kStatusResultNeedsComplex;
        long lStatus = WriteComplex(m_pResultOperand, dReal, dImaginary);
        if (lStatus != 0 || bCallerComplex)
            return lStatus;
        return kStatusResultNeedsComplex;
    }
    case eQXTypeString:
        if (pValue && !IsTextType(eValueType))
            return kErrorTypeMismatch;
        return CopyText(pValue, m_pResultOperand);
    case eQXTypeBoolean:
        if (pValue && eValueType != eQXTypeBoolean)
            return kErrorTypeMismatch;
        return WriteBoolean(m_pResultOperand, pValue && *static_cast<const unsigned char*>(pValue->GetValue()) != 0);
    default:
        return 0;  // void: the operator gives no value
    }
}

CQXExpressionOperator::CQXExpressionOperator()
{
    SetObjectTag("__OLOEOJ__");
}

CQXExpressionOperator::~CQXExpressionOperator()
{
    delete m_pBodyExpression;
}

long CQXExpressionOperator::VerifyOperands()
{
    bool bComplex = false;
    long lStatus = CheckTypedOperands(&bComplex);
    if (lStatus != 0)
        return lStatus;
    // A complex operand makes the body complex, not the calling expression.
    delete m_pBodyExpression;
    m_pBodyExpression = nullptr;
    CQXActiveUserCall tBuild(m_pContext);
    if (tBuild.GetStatus() != 0)
        return tBuild.GetStatus();
    m_pBodyExpression = CompileBody();
    return m_pBodyExpression ? m_pBodyExpression->GetErrorState() : kErrorOutOfMemory;
}

long CQXExpressionOperator::DoOperation(long& pc)
{
    // A user operator moves past itself also when it asks for complex mode, whose
    // run then goes on after it with its result in place.
    ++pc;
    if (!m_pBodyExpression)
        return kErrorNotInitialized;
    CQXActiveUserCall tCall(m_pContext);
    if (tCall.GetStatus() != 0)
        return tCall.GetStatus();
    CQXDatum* pResult = nullptr;
    long lStatus = m_pBodyExpression->Resolve(&pResult);
    return lStatus != 0 ? PassBodyStatus(GetParentObject(), lStatus) : CopyBodyResult(pResult);
}

CQXRecursiveOperator::CQXRecursiveOperator()
{
    SetObjectTag("__OLOROH__");
}

CQXRecursiveOperator::~CQXRecursiveOperator()
{
    delete m_pBodyExpression;
}

long CQXRecursiveOperator::VerifyOperands()
{
    bool bComplex = false;
    long lStatus = CheckTypedOperands(&bComplex);
    if (lStatus != 0)
        return lStatus;
    return bComplex ? kVerifyComplexOperand : kVerifyAccepted;
}

long CQXRecursiveOperator::DoOperation(long& pc)
{
    ++pc;
    CQXActiveUserCall tCall(m_pContext);
    if (tCall.GetStatus() != 0)
        return tCall.GetStatus();
    CQXExpression* pBody = CompileBody();
    if (!pBody)
        return kErrorOutOfMemory;
    // A call of this very operator from inside its run keeps the outer body.
    CQXExpression* pOuterBody = m_pBodyExpression;
    m_pBodyExpression = pBody;
    long lStatus = pBody->GetErrorState();
    if (lStatus == 0) {
        CQXDatum* pResult = nullptr;
        lStatus = pBody->Resolve(&pResult);
        lStatus = lStatus != 0 ? PassBodyStatus(GetParentObject(), lStatus) : CopyBodyResult(pResult);
    }
    m_pBodyExpression = pOuterBody;
    delete pBody;
    return lStatus;
}

CQXUserOperator* MakeUserOperator(const CQXOpInfo& info)
{
    if (info.GetBody()) {
        if (info.m_bRecursive)
            return new (std::nothrow) CQXRecursiveOperator();
        return new (std::nothrow) CQXExpressionOperator();
    }
    if (info.m_pfnHostFunction)
        return new (std::nothrow) CQXCallbackOperator();
    return nullptr;
}
