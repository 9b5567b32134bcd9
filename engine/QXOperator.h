// CQXOperator: the base of every operator object: one operator occurrence in one
// compiled expression, with its operand slots, result value, control-flow links and
// the statuses that its operations, the expression and the resolvers share.
#pragma once

#include "QXArena.h"
#include "QXDataType.h"
#include "QXDatum.h"
#include "QXErrorID.h"
#include "QXLinkedObject.h"
#include "QXOperationStatus.h"

// Verification statuses (what VerifyOperands and Optimize return); any other non-zero
// value is an error ID that ends verification.
constexpr long kVerifyAccepted = 0;
constexpr long kVerifyUseSubstitute = kErrorUseSubstitute;  // build the substitute ID's operator
constexpr long kVerifyAgain = kErrorVerifyAgain;            // an operand is not typed yet
constexpr long kOptimizeAgain = kErrorOptimizeAgain;
constexpr long kVerifyComplexOperand = kErrorComplexOperandFound;  // the expression runs complex
constexpr long kVerifyTypeMismatch = kErrorTypeMismatch;           // final only in the last pass
constexpr long kVerifyNeedsComplex = kErrorResultIsComplex;

// The factor of the context's angle unit that a real kernel takes: none, the one
// that turns its operand into radians, or the one that turns its radians into the
// unit.
enum EQXKernelFactor : int {
    eQXNoFactor,
    eQXToRadians,
    eQXFromRadians,
};

// A real form that is a kernel of the one operand's real part: the kernel the
// operator's own DoOperation calls, which the optimized resolver's steps may call
// in its place. With a factor, 'pfnScaledKernel' takes it as its second argument;
// else 'pfnKernel' computes the form.
struct SQXRealKernel {
    long (*pfnKernel)(double x, double* pdResult) = nullptr;
    long (*pfnScaledKernel)(double x, double dFactor, double* pdResult) = nullptr;
    EQXKernelFactor eFactor = eQXNoFactor;
};

class CQXOperator : public CQXLinkedObject {
public:
    CQXOperator();
    ~CQXOperator() override;

    // The real-mode operation; 'pc' is the program counter (this operator's index).
    virtual long DoOperation(long& pc) = 0;
    // Without a complex form of its own an operator runs its real form.
    virtual long DoComplexOperation(long& pc);
    virtual long GetOperandsNeeded() = 0;
    virtual long GetOperandsMaximum() = 0;
    virtual long Optimize();
    virtual long Finalize();
    virtual long VerifyOperands();
    // Drops an owned result other than 'pResult', then adopts 'pResult' (a new value
    // when null), types it to GetReturnType(), clears it and owns it. Null when no
    // value could be made.
    virtual CQXDatum* SetResultOperand(CQXDatum* pResult);
    virtual EQXDataType GetReturnType();
    // The class every operand must have under the default check.
    virtual EQXDataType GetReturnClass();
    // The kernel of a real form that computes the result from the one operand's
    // real part alone; false (the base) for every other operator.
    virtual bool GetRealKernel(SQXRealKernel* pKernel) const;

    // 'lCount' empty slots, filled last first by AssignOperand: in 'pArena' when
    // given, which must outlive the operator. 0; kErrorOutOfMemory, with no slots,
    // when they cannot be allocated. A negative count gives no slots.
    long CreateOperandList(long lCount, CQXArena* pArena = nullptr);
    // Puts 'pOperand' into the next slot, from the last towards the first; 0, or
    // kErrorTooManyOperands with nothing changed once every slot is taken.
    long AssignOperand(CQXDatum* pOperand);
    // Operand 'lIndex' in source order; null outside 0 to count - 1.
    CQXDatum* GetOperandByIndex(long lIndex) const;
    // The operand list in source order; it lists every operand once all slots are
    // filled.
    CQXDatum** GetOperands() const { return m_ppOperands; }
    long GetOperandCapacity() const { return m_lOperandCapacity; }
    long GetOperandCount() const { return m_lOperandCount; }

    CQXDatum* GetResultOperand() const { return m_pResultOperand; }
    bool OwnsResult() const { return m_bOwnsResult; }
    void SetOwnsResult(bool bOwns) { m_bOwnsResult = bOwns; }

    long GetOperatorID() const { return m_lOperatorID; }
    void SetOperatorID(long lOperatorID) { m_lOperatorID = lOperatorID; }
    // The operator that a substitute status asks for.
    long GetSubstituteID() const { return m_lSubstituteID; }
    bool IsVerified() const { return m_bVerified; }
    void SetVerified(bool bVerified) { m_bVerified = bVerified; }
    bool IsOptimized() const { return m_bOptimized; }
    void SetOptimized(bool bOptimized) { m_bOptimized = bOptimized; }
    bool VerifiesOnBuild() const { return m_bVerifyOnBuild; }

    // Control-flow links: indices into the expression's operator array, -1 unset.
    void SetTopLink(long lIndex) { m_lTopLink = lIndex; }
    void SetSkipLink(long lIndex) { m_lSkipLink = lIndex; }
    void SetTrueLink(long lIndex) { m_lTrueLink = lIndex; }
    void SetFalseLink(long lIndex) { m_lFalseLink = lIndex; }
    void SetTopLinkOperator(CQXOperator* pOperator) { m_pTopLinkOperator = pOperator; }
    long GetTopLink() const { return m_lTopLink; }
    long GetSkipLink() const { return m_lSkipLink; }
    long GetTrueLink() const { return m_lTrueLink; }
    long GetFalseLink() const { return m_lFalseLink; }
    CQXOperator* GetTopLinkOperator() const { return m_pTopLinkOperator; }
    void SetConditionSense(bool bSense) { m_bConditionSense = bSense; }
    bool GetConditionSense() const { return m_bConditionSense; }
    void SetBranchCount(long lCount) { m_lBranchCount = lCount; }
    long GetBranchCount() const { return m_lBranchCount; }
    // The run-time state of a structure, kept in its opening keyword: an until
    // loop's first pass done, a select's clause matched, the cases still untried.
    void SetState(bool bState) { m_bState = bState; }
    bool GetState() const { return m_bState; }
    void SetBranchesLeft(long lCount) { m_lBranchesLeft = lCount; }
    long GetBranchesLeft() const { return m_lBranchesLeft; }

    // The class the operand checks compare: 19 for the strings, 22 for dates and
    // times, 25 and 26 for themselves, 18 for every other type (boolean included).
    static EQXDataType GetTypeClass(EQXDataType eType);

    // 'lStatus', having moved the program counter 'pc' past the operator when it is 0.
    static long Advance(long lStatus, long& pc)
    {
        if (lStatus == 0)
            ++pc;
        return lStatus;
    }

    // Value access shared by the operator classes and the resolvers' inline paths.
    // Numbers are read through their data type, so no value is read past its element.
    // The real part of 'pValue': kErrorNotDefined for a value of type none, which
    // holds no number; kErrorTooFewOperands for no value.
    // A plain number is read at once.
    static long ReadReal(const CQXDatum* pValue, double* pdReal)
    {
        const double* pdNumber = pValue ? pValue->GetNumberAddress() : nullptr;
        if (!pdNumber)
            return ReadRealByType(pValue, pdReal);
        *pdReal = *pdNumber;
        return 0;
    }
    // The imaginary part; 0 for a value that is not complex.
    static double ReadImaginary(CQXDatum* pValue);
    // Writes the real part of a number or complex value, leaving an imaginary part
    // as it is. kErrorTypeMismatch for a value of any other type; kErrorOutOfMemory
    // for no value or no storage.
    static long WriteReal(CQXDatum* pValue, double dReal)
    {
        double* pdNumber = pValue ? pValue->GetNumberAddress() : nullptr;
        if (!pdNumber)
            return WriteRealByType(pValue, dReal);
        *pdNumber = dReal;
        return 0;
    }
    // WriteReal, and a complex value's imaginary part becomes 0; a number stays real.
    static long WriteRealOnly(CQXDatum* pValue, double dReal);
    // Makes a number complex and writes both parts.
    static long WriteComplex(CQXDatum* pValue, double dReal, double dImaginary);
    // Writes the byte of a boolean value; kErrorTypeMismatch for any other type.
    static long WriteBoolean(CQXDatum* pValue, bool bValue);

protected:
    // What the default check learnt of the operands.
    struct SOperandScan {
        const CQXDatum* pMismatch = nullptr;  // the first operand of another class
        bool bComplex = false;                // a complex operand came before it
    };

    // The default check up to the first operand whose class is not GetReturnClass():
    // the operand count and slots (3190, 3200), then each operand in source order
    // (missing 3190; undefined or of type none 3060). 0 when no test failed.
    long ScanOperands(SOperandScan* pScan);
    // Drops an owned result other than 'pResult' and owns 'pResult', or a new empty
    // value when it is null; returns the result, null when none could be made.
    CQXDatum* AdoptResult(CQXDatum* pResult);

    bool m_bState = false;
    bool m_bConditionSense = true;
    long m_lOperandCount = 0;
    long m_lOperandCapacity = 0;
    // Counts down from capacity - 1; -1 once every slot is taken.
    long m_lNextOperandSlot = -1;
    CQXDatum** m_ppOperandSlots = nullptr;
    bool m_bSlotsInArena = false;  // the arena gives them back, not the operator
    long m_lTopLink = -1;
    long m_lSkipLink = -1;
    long m_lTrueLink = -1;
    long m_lFalseLink = -1;
    bool m_bVerifyOnBuild = false;
    long m_lBranchCount = 0;
    long m_lBranchesLeft = 0;
    CQXOperator* m_pTopLinkOperator = nullptr;
    long m_lOperatorID = 0;
    long m_lSubstituteID = 0;
    bool m_bVerified = false;
    bool m_bOptimized = false;
    // Points at the first assigned slot, so operand i is entry i.
    CQXDatum** m_ppOperands = nullptr;
    CQXDatum* m_pResultOperand = nullptr;
    bool m_bOwnsResult = false;

private:
    // Drops an owned result other than 'pResult' and owns 'pResult' (none when null).
    CQXDatum* OwnResult(CQXDatum* pResult);
    void ReleaseOperandList();
    // The general forms of ReadReal and WriteReal, through the value's type.
    static long ReadRealByType(const CQXDatum* pValue, double* pdReal);
    static long WriteRealByType(CQXDatum* pValue, double dReal);
};

// The operand counts of an operator that always takes 'kOperands' operands.
template <long kOperands>
class CQXFixedArityOperator : public CQXOperator {
public:
    long GetOperandsNeeded() override { return kOperands; }
    long GetOperandsMaximum() override { return GetOperandsNeeded(); }
};
