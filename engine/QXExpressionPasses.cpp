// CQXExpression's passes after the build: verification with substitutes and the
// switch to complex mode, optimization, finalization into the run arrays, and the
// sequence that SetParsedExpression runs before it chooses the resolver.

#include "QXExpression.h"

#include "QXDatum.h"
#include "QXErrorID.h"
#include "QXExecutor.h"
#include "QXOpInfo.h"
#include "QXOperator.h"
#include "QXOperatorFactory.h"
#include "QXOperatorID.h"
#include "QXTextCopy.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <unordered_set>
#include <vector>

namespace {

// Whether an operator's real form gives the same result from the same operands on
// every run, whatever the context's settings and state: the arithmetic, logical,
// relational and bitwise operators, the constants, and the mathematical,
// hyperbolic and statistical functions. Not the circular functions, whose angle
// unit a host or a mode keyword may change between runs, nor random numbers,
// assignments, declarations, control flow, strings, "last" and user operators.
bool IsPureOperator(long lOperatorID)
{
    switch (lOperatorID) {
    case kOpOr: case kOpOrWord: case kOpExOr: case kOpExOrWord: case kOpAnd: case kOpAndWord:
    case kOpNot: case kOpNotWord: case kOpNotOfOperand: case kOpNotWordOfOperand:
    case kOpBitwiseImplication: case kOpBitwiseEquivalence: case kOpBitwiseOr: case kOpBitwiseExOr:
    case kOpBitwiseAnd: case kOpOnesComplement: case kOpOnesComplementOfOperand:
    case kOpEqual: case kOpNotEqual: case kOpNotEqualAlias: case kOpLessThan: case kOpGreaterThan:
    case kOpLessOrEqual: case kOpGreaterOrEqual:
    case kOpAddition: case kOpSubtraction: case kOpMultiplication: case kOpImpliedMultiplication:
    case kOpDivision: case kOpModulo: case kOpFactorial: case kOpExponent: case kOpExponentAlias:
    case kOpNegation: case kOpPositive: case kOpNegationOfOperand: case kOpPositiveOfOperand:
    case kOpSquare: case kOpCube:
    case kOpTrue: case kOpFalse: case kOpPi: case kOpPhi: case kOpEuler:
    case kOpCommonLog: case kOpNaturalLog: case kOpSquareRoot: case kOpCubeRoot: case kOpAbsoluteValue:
    case kOpCeiling: case kOpFloor: case kOpIntegerPart: case kOpFractionPart: case kOpNearestInteger:
    case kOpSign: case kOpRoot:
    case kOpMinimum: case kOpMaximum: case kOpAverage: case kOpArithmeticMean: case kOpSum:
    case kOpStandardDeviation: case kOpVariance: case kOpRange: case kOpGeometricMean:
    case kOpHarmonicMean: case kOpRootMeanSquare: case kOpCombinations: case kOpPermutations:
        return true;
    default:
        // The hyperbolic functions and their inverses; the aliases of the circular
        // inverses lie between the two bands.
        return (lOperatorID >= kOpHypersine && lOperatorID <= kOpArchypercosecant) ||
               (lOperatorID >= kOpArchypersineAlias && lOperatorID <= kOpArchypercosecantAlias);
    }
}

// Whether the operator only reads its operand 'k': a pure operator, a circular
// function, or the value an assignment gives its target.
bool OnlyReads(long lOperatorID, long k)
{
    if (IsPureOperator(lOperatorID))
        return true;
    if ((lOperatorID >= kOpSine && lOperatorID <= kOpArccosecant) ||
        (lOperatorID >= kOpArcsineAlias && lOperatorID <= kOpArccosecantAlias))
        return true;
    return lOperatorID >= kOpAssign && lOperatorID <= kOpAppend && k >= 1;
}

// Every operand a literal or a folded step's result, each a plain scalar.
bool HasOnlyConstantOperands(const CQXOperator& op)
{
    for (long k = 0; k < op.GetOperandCount(); ++k) {
        const CQXDatum* pOperand = op.GetOperandByIndex(k);
        if (!pOperand || !pOperand->IsConstant() || pOperand->IsArray() || pOperand->IsProxy())
            return false;
    }
    return true;
}

}  // namespace

CQXResolver* CQXExpression::SetParsedExpression(const char* pszPostfix, bool bOptimize)
{
    return PrepareText(pszPostfix, nullptr, nullptr, 0, bOptimize);
}

CQXResolver* CQXExpression::SetParsedExpression(const CQXOpInfo* pOpInfo, CQXDatum** ppValues, long lValueCount,
                                                bool bOptimize)
{
    return PrepareText(pOpInfo ? pOpInfo->GetBody() : nullptr, pOpInfo, ppValues, lValueCount, bOptimize);
}

CQXResolver* CQXExpression::PrepareText(const char* pszPostfix, const CQXOpInfo* pOpInfo, CQXDatum** ppValues,
                                        long lValueCount, bool bOptimize)
{
    m_bLinked = false;
    DestroyParsedExpression();
    m_pszParsedExpression = DuplicateText(pszPostfix);
    if (!m_pszParsedExpression) {
        DestroyTokenLists();
        m_lErrorState = kErrorOutOfMemory;
    } else if (CreateTokenLists(pOpInfo, ppValues, lValueCount) == 0 && Verify(m_lOperatorCount - 1) == 0 &&
               (!bOptimize || Optimize() == 0) && Finalize() == 0 && Link() == 0) {
        m_bLinked = true;
    }
    ChooseResolver();
    return m_pResolver;
}

void CQXExpression::ChooseResolver()
{
    CQXExecutor* pContext = GetContext();
    if (pContext && pContext->GetForceComplexResults())
        m_bComplex = true;
    m_pResolver = pContext ? pContext->GetResolver(m_bComplex ? eQXComplexBaselineResolver : eQXRealOptimizedResolver)
                           : nullptr;
}

long CQXExpression::Verify(long lStart)
{
    if (lStart >= m_lOperatorCount)
        lStart = m_lOperatorCount - 1;
    if (lStart < 0)
        return m_lErrorState = 0;
    // A pass runs while the counter is -1 or more: at most lStart + 2 passes.
    for (long lPass = lStart; lPass >= -1; --lPass) {
        bool bAgain = false;
        for (long i = lStart; i >= m_lVerifiedCount; --i) {
            CQXOperator* pOperator = m_ppOperators[i];
            if (!pOperator || pOperator->IsVerified())
                continue;
            long lStatus = pOperator->VerifyOperands();
            switch (lStatus) {
            case kVerifyUseSubstitute:
                lStatus = Substitute(i, pOperator->GetSubstituteID(), true);
                if (lStatus != 0)
                    return m_lErrorState = lStatus;
                bAgain = true;  // the substitute is verified in the next pass
                break;
            case kVerifyAgain:
                bAgain = true;
                break;
            case kVerifyTypeMismatch:
                if (lPass < 0)
                    return m_lErrorState = kVerifyTypeMismatch;
                bAgain = true;
                break;
            case kVerifyNeedsComplex: {
                CQXExecutor* pContext = GetContext();
                if (!pContext || !pContext->GetAllowComplexResults())
                    return m_lErrorState = kErrorResultIsComplex;
                m_bComplex = true;
                break;
            }
            case kVerifyComplexOperand:
                m_bComplex = true;  // the operator stays unverified
                break;
            default:
                pOperator->SetVerified(true);
                if (lStatus != 0)
                    return m_lErrorState = lStatus;
                break;
            }
        }
        while (m_lVerifiedCount <= lStart && m_ppOperators[m_lVerifiedCount] &&
               m_ppOperators[m_lVerifiedCount]->IsVerified())
            ++m_lVerifiedCount;
        if (!bAgain)
            return m_lErrorState = 0;
    }
    return m_lErrorState = kErrorTooManySubstitutions;
}

long CQXExpression::Optimize()
{
    // Steps fold by their real forms, which a complex run does not use.
    const CQXExecutor* pContext = GetContext();
    const bool bMayFold = !m_bComplex && !(pContext && pContext->GetForceComplexResults());
    // A constant stands for a value only its first run writes: a step whose result a
    // later operator may write (++(2*3), a compound assignment to it) keeps running.
    std::unordered_set<const CQXDatum*> setWritten;
    for (long i = 0; i < m_lOperatorCount; ++i) {
        const CQXOperator* pOperator = m_ppOperators[i];
        for (long k = 0; pOperator && k < pOperator->GetOperandCount(); ++k)
            if (!OnlyReads(pOperator->GetOperatorID(), k))
                setWritten.insert(pOperator->GetOperandByIndex(k));
    }
    // A run that jumps past the last step to the end gives that step's result as
    // the build made it: a step a run may skip is not computed here.
    const long lSkippableLast = MayJumpPastLastStep() ? m_lOperatorCount - 1 : -1;
    // A pass runs while the counter is 0 or more: at most count + 1 passes.
    for (long lPass = m_lOperatorCount; lPass >= 0; --lPass) {
        bool bAgain = false;
        for (long i = 0; i < m_lOperatorCount; ++i) {
            CQXOperator* pOperator = m_ppOperators[i];
            if (!pOperator || pOperator->IsOptimized())
                continue;
            if (i == lSkippableLast) {
                pOperator->SetOptimized(true);
                continue;
            }
            long lStatus = OptimizeStep(i, bMayFold, setWritten.count(pOperator->GetResultOperand()) != 0);
            if (lStatus == kOptimizeAgain)
                bAgain = true;
            else if (lStatus != 0)
                return m_lErrorState = lStatus;
        }
        if (!bAgain)
            return m_lErrorState = 0;
    }
    return m_lErrorState = kErrorTooManySubstitutions;
}

// A substitute is optimized at once, in its place, so that a chain of them (a power
// by 2 becomes a square, the square a constant) ends within the pass. The step's
// operands and result stay as they are, so a chain that comes back to an operator
// it had would go round for ever.
long CQXExpression::OptimizeStep(long lIndex, bool bMayFold, bool bResultWritten)
{
    std::vector<long> vChain;
    for (;;) {
        CQXOperator* pOperator = m_ppOperators[lIndex];
        long lStatus = pOperator->Optimize();
        long lSubstituteID = pOperator->GetSubstituteID();
        if (lStatus == kVerifyAccepted && bMayFold && !bResultWritten && FoldConstantStep(lIndex)) {
            lStatus = kVerifyUseSubstitute;
            lSubstituteID = kOpNumericConstant;
        } else if (lStatus == kVerifyUseSubstitute && lSubstituteID == kOpNumericConstant && bResultWritten) {
            lStatus = kVerifyAccepted;  // the operator's own fold, as above
        }
        if (lStatus == kOptimizeAgain)
            return kOptimizeAgain;  // the operator stays in place, unchanged
        if (lStatus != kVerifyUseSubstitute) {
            pOperator->SetOptimized(true);
            return lStatus;
        }
        if (std::find(vChain.begin(), vChain.end(), pOperator->GetOperatorID()) != vChain.end())
            return kErrorTooManySubstitutions;
        vChain.push_back(pOperator->GetOperatorID());
        lStatus = Substitute(lIndex, lSubstituteID, false);
        if (lStatus != 0)
            return lStatus;
    }
}

// The step runs here, by the very real form a run would use, so the constant holds
// the bits the run would compute. A step that fails or moves the counter elsewhere
// is left to fail or move at run time.
bool CQXExpression::FoldConstantStep(long lIndex)
{
    CQXOperator& op = *m_ppOperators[lIndex];
    if (!IsPureOperator(op.GetOperatorID()) || !HasOnlyConstantOperands(op))
        return false;
    const CQXDatum* pResult = op.GetResultOperand();
    if (!pResult || pResult->IsArray() || pResult->IsProxy())
        return false;
    long pc = lIndex;
    if (op.DoOperation(pc) != 0 || pc != lIndex + 1)
        return false;
    EQXDataType eType = pResult->GetDataType();
    return eType == eQXTypeNumber || eType == eQXTypeBoolean;
}

long CQXExpression::Substitute(long lIndex, long lSubstituteID, bool bFromVerify)
{
    CQXOperator* pOld = m_ppOperators[lIndex];
    CQXOperator* pNew = m_pOperatorFactory ? m_pOperatorFactory->GetOperator(lSubstituteID) : nullptr;
    if (!pNew)
        return kErrorUnimplementedOperator;
    pNew->SetParentObject(this);
    if (pNew->CreateOperandList(pOld->GetOperandCapacity(), &m_tBuildArena) != 0) {
        delete pNew;
        return kErrorOutOfMemory;
    }
    for (long k = pOld->GetOperandCount() - 1; k >= 0; --k)
        pNew->AssignOperand(pOld->GetOperandByIndex(k));
    // Later operators hold the result value as an operand: the substitute takes over
    // that very value.
    CQXDatum* pResult = pOld->GetResultOperand();
    bool bOwnedResult = pOld->OwnsResult();
    pOld->SetOwnsResult(false);
    if (bFromVerify && pResult)
        pResult->SetDatumType(eQXTypeUndefined);
    CQXDatum* pAdopted = pNew->SetResultOperand(pResult);
    if (!pAdopted) {
        pOld->SetOwnsResult(bOwnedResult);
        delete pNew;
        return kErrorOutOfMemory;
    }
    assert(!pResult || pAdopted == pResult);
    if (!bFromVerify)
        pNew->SetOwnsResult(bOwnedResult);
    delete pOld;
    m_ppOperators[lIndex] = pNew;
    m_lVerifiedCount = std::min(m_lVerifiedCount, lIndex);
    return 0;
}

long CQXExpression::Finalize()
{
    m_tProgram = SQXRunProgram{};
    std::size_t cEntries = static_cast<std::size_t>(m_lOperatorCount) + 1;
    // The loop below writes every operator's entries.
    m_pppOperandLists = m_tBuildArena.AllocateUnfilledArray<CQXDatum**>(cEntries);
    m_ppResultOperands = m_tBuildArena.AllocateUnfilledArray<CQXDatum*>(cEntries);
    if (!m_pppOperandLists || !m_ppResultOperands)
        return m_lErrorState = kErrorOutOfMemory;
    for (long i = 0; i < m_lOperatorCount; ++i) {
        CQXOperator* pOperator = m_ppOperators[i];
        long lStatus = pOperator->Finalize();
        if (lStatus != 0)
            return m_lErrorState = lStatus;
        m_pppOperandLists[i] = pOperator->GetOperands();
        m_ppResultOperands[i] = pOperator->GetResultOperand();
    }
    m_tProgram.ppOperators = m_ppOperators;
    m_tProgram.pppOperandLists = m_pppOperandLists;
    m_tProgram.ppResults = m_ppResultOperands;
    m_tProgram.lCount = m_lOperatorCount;
    m_tProgram.pStepArena = &m_tBuildArena;
    m_tProgram.plResultReaders = m_plResultReaders;
    return m_lErrorState = 0;
}
