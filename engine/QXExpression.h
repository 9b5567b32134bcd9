// CQXExpression: one compiled expression or script. It builds operator objects and
// operand values from postfix text, binds each operator's operands, keeps the
// symbols the text declares for itself, runs the verification, optimization,
// finalization and link passes, and runs through the resolver it chose.
//
// Its parent object is its context, or for the body of a user-defined operator that
// operator; either way the context is the root of its tree.
#pragma once

#include "QXArena.h"
#include "QXDataType.h"
#include "QXDatum.h"
#include "QXLinkedObject.h"
#include "QXOperator.h"
#include "QXPlainSteps.h"
#include "QXResolver.h"

#include <unordered_map>

class CQXDatum;
class CQXExecutor;
class CQXOperatorFactory;
class CQXOpInfo;
class CQXSymbolTable;

class CQXExpression : public CQXLinkedObject {
public:
    // The link pass's arrays: open structures (entry 0 unused), loops and selects,
    // labels and gotos. Text that needs more is refused with 3130.
    static constexpr long kMaxLinkEntries = 32;
    // The skip link a break takes until the link pass knows where its target ends.
    static constexpr long kBreakMark = -666;

    CQXExpression();
    // Releases the build, the postfix copy and the expression's own symbols.
    ~CQXExpression() override;

    // Neither is owned. Return 0.
    long SetCosmicSymbolTable(CQXSymbolTable* pTable);
    long SetGlobalSymbolTable(CQXSymbolTable* pTable);
    long SetOperatorFactory(CQXOperatorFactory* pFactory);

    // Builds, verifies, optionally optimizes, finalizes and links the postfix text
    // (null counts as empty), then chooses the resolver, which it returns (null when
    // the context cannot make one). The outcome is GetErrorState().
    CQXResolver* SetParsedExpression(const char* pszPostfix, bool bOptimize);
    // The same for the body text of a user-defined operator, whose parameter names
    // bind to the first 'lValueCount' of 'ppValues'.
    CQXResolver* SetParsedExpression(const CQXOpInfo* pOpInfo, CQXDatum** ppValues, long lValueCount, bool bOptimize);

    // Builds the operators and operand items from the postfix copy, releasing an
    // earlier build first. 'pOpInfo' and 'ppValues' only for an operator body. The
    // outcome is stored in the error state and returned.
    long CreateTokenLists(const CQXOpInfo* pOpInfo, CQXDatum** ppValues, long lValueCount);
    // Deletes the operators and the values the build made, gives back the references
    // it took, and frees the arrays.
    void DestroyTokenLists();
    void DestroyParsedExpression();

    // The passes; each stores its outcome in the error state and returns it.
    // Verify visits the operators from 'lStart' down to 0, pass after pass.
    long Verify(long lStart);
    long Optimize();
    long Finalize();
    long Link();

    // One run: 0 for a finished run, else the error ID. A real run that asks for
    // complex mode goes on in complex mode, and stays there for later runs, when the
    // context allows complex results; otherwise it fails with 3140. 'bNewBuild' for
    // the first run of a build that may not run again (CQXResolver::ResolveNew).
    long Resolve(bool bNewBuild = false)
    {
        m_lProgramCounter = 0;
        m_lResultIndex = -1;
        if (!m_bLinked)
            return m_lErrorState != 0 ? m_lErrorState : kErrorNotInitialized;
        if (!m_pResolver)
            return kErrorOutOfMemory;  // the context could not make one
        long lStatus = bNewBuild ? m_pResolver->ResolveNew(m_tProgram, m_lProgramCounter)
                                 : m_pResolver->Resolve(m_tProgram, m_lProgramCounter);
        return lStatus == 0 ? 0 : FinishRun(lStatus);
    }
    // Whether a run from the first step calls no operator, with the steps bound and
    // holding, so that no host code can run inside it and the plain loop may start
    // it (only a linked real expression's are ever bound so). A run that switched to
    // complex mode or moved a value the steps bound ends it.
    bool HoldsPlainRun() const { return m_tProgram.ulPlainRunGeneration == m_tProgram.pMoves->GetCount(); }
    // HoldsPlainRun, no step calls a kernel, so that StartPlainRun stops at no step,
    // and the run ends in a plain number (EndsInPlainNumber).
    bool HoldsKernelFreeRun() const
    {
        return m_tProgram.ulKernelFreeRunGeneration == m_tProgram.pMoves->GetCount();
    }
    // With HoldsPlainRun (HoldsKernelFreeRun without kCallsKernels): the plain steps
    // from the first, inline, till the end step or a step that fails or ends the run.
    // A run that passed the last step is finished: 0, and the number of the last
    // operator's result when it is a plain number (EndsInPlainNumber).
    template <bool kCallsKernels = false>
    [[gnu::always_inline]] SQXPlainRun StartPlainRun()
    {
        m_lResultIndex = -1;
        SQXPlainRun tRun = QXS_RunPlainSteps<kCallsKernels>(m_tProgram.pFirstStep);
        m_lProgramCounter = m_tProgram.lCount;
        return tRun;
    }
    bool EndsInPlainNumber() const { return m_tProgram.pdLastResult != nullptr; }
    // The rest of a run that StartPlainRun stopped at 'pStopped' with 'lStatus': 0
    // or the run's error ID, as Resolve gives them, and after a run that passed the
    // last step the number of the last operator's result (0.0 when that is no plain
    // number) in '*pdNumber'.
    long FinishStoppedRun(const SQXInlineStep* pStopped, long lStatus, double* pdNumber);
    // A whole run when HoldsPlainRun, else false with nothing run: its status in
    // '*plStatus' and, when it is 0, the number GetBoundResultNumber points to in
    // '*pdNumber'.
    bool ResolveWithoutCalls(long* plStatus, double* pdNumber)
    {
        if (!HoldsPlainRun())
            return false;
        SQXPlainRun tRun = StartPlainRun<true>();
        *plStatus = tRun.pStopped ? FinishStoppedRun(tRun.pStopped, tRun.lStatus, pdNumber) : 0;
        if (!tRun.pStopped)
            *pdNumber = tRun.dNumber;
        return true;
    }
    // After a run that passed the last operator, the number its result holds when
    // the steps bound it as a plain number and still hold; else null, and
    // GetResultValue tells.
    const double* GetBoundResultNumber() const
    {
        return m_lResultIndex < 0 && HoldsPlainRun() ? m_tProgram.pdLastResult : nullptr;
    }
    // Resolve, then on success the result value (which may be null).
    long Resolve(CQXDatum** ppResult, bool bNewBuild = false);
    // Resolve, then the real part of the result; 0.0 on an error or without one.
    double Evaluate();
    // The result value of the operator that ended the run normally, else of the last
    // operator, else the last operand item; false, with null, when there is none.
    bool GetResult(CQXDatum** ppResult) const;
    // The same value, null when there is none.
    CQXDatum* GetResultValue() const
    {
        long lIndex = m_lResultIndex >= 0 && m_lResultIndex < m_lOperatorCount ? m_lResultIndex : m_lOperatorCount - 1;
        if (lIndex >= 0)
            return m_ppOperators[lIndex]->GetResultOperand();
        return m_lOperandItemCount > 0 ? m_ppOperandItems[m_lOperandItemCount - 1] : nullptr;
    }

    // Whether a run may jump past the last operator to the end, which then gives
    // that operator's result as it stands.
    bool MayJumpPastLastStep() const;
    bool HasOwnSymbols() const { return m_pFirstLocalSymbol != nullptr; }
    // Whether an operand item reads a variable of the cosmic table.
    bool BindsCosmicSymbols() const
    {
        for (long i = 0; i < m_lOperandItemCount; ++i)
            if (m_peItemBindings[i] == eItemCosmicSymbol)
                return true;
        return false;
    }
    // Symbols of the expression's own list, found by exact name.
    CQXDatum* GetSymbol(const char* pszName) const;
    void AddSymbol(CQXDatum* pSymbol);
    // Places an undefined name as a variable of the pending scope ('D' is the
    // context's default): the cosmic table, the context's table (each holding a
    // reference for the expression) or the expression's own list. A defined value is
    // left alone. 0, or kErrorOutOfMemory with the value unplaced.
    long ConfirmSymbol(CQXDatum* pSymbol);
    // The pending scope: 'D', 'C', 'G' or 'L'; using it resets it to 'D'.
    void SetNextSymbolScope(char cScope) { m_cNextSymbolScope = cScope; }
    char UseNextSymbolScope();
    // The pending numeric kind: 'D' default, 'S' real, 'C' complex.
    void SetNextSymbolComplexity(char cComplexity) { m_cNextSymbolComplexity = cComplexity; }
    char UseNextSymbolComplexity();
    // The type of the next number declaration, using the pending kind: the default
    // numeric type, 16, 17, or 36 for an unknown letter.
    EQXDataType GetNextNumericSymbolDataType();

    void SetErrorState(long lErrorState) { m_lErrorState = lErrorState; }
    long GetErrorState() const { return m_lErrorState; }
    // Entry 'lIndex', null outside 0 to count - 1.
    CQXOperator* GetOperatorByIndex(long lIndex) const;
    CQXDatum* GetOperandByIndex(long lIndex) const;
    long GetOperatorCount() const { return m_lOperatorCount; }
    long GetOperandItemCount() const { return m_lOperandItemCount; }
    // The expression's copy of its postfix text; null before the first build.
    const char* GetPostfixText() const { return m_pszParsedExpression; }
    bool IsComplex() const { return m_bComplex; }
    CQXResolver* GetResolver() const { return m_pResolver; }
    long GetResultIndex() const { return m_lResultIndex; }
    long GetProgramCounter() const { return m_lProgramCounter; }
    // The context at the root of the tree; null when the root is not one.
    CQXExecutor* GetContext() const;

private:
    // SetParsedExpression's sequence over a copy of 'pszPostfix' (null counts as
    // empty).
    CQXResolver* PrepareText(const char* pszPostfix, const CQXOpInfo* pOpInfo, CQXDatum** ppValues,
                             long lValueCount, bool bOptimize);

    // How an operand item came to its value, which tells what giving it back means.
    enum EItemBinding : char {
        eItemOwned,          // a literal or a new name: deleted with the build
        eItemContextSymbol,  // in the context's table: the reference is given back
        eItemCosmicSymbol,   // in the cosmic table: the same, under its lock
        eItemParameter,      // a value of the calling expression: left alone
        eItemLocalSymbol,    // on the expression's own list: deleted with the list
    };

    // The values the items built so far leave standing, in the build's arena.
    struct SBuildStack;
    // The build's steps, one item each; 0 or the error ID.
    long BuildOperator(const char* pszItem, long lLength, SBuildStack* pStack);
    long BuildNumber(char* pszItem, long lLength, SBuildStack* pStack);
    long BuildString(const char* pszBytes, long lLength, SBuildStack* pStack);
    // The names a build found in the context's table, each with its value, so that a
    // name that comes again takes the same value without a lookup.
    struct SFoundNames;
    long BuildName(char* pszItem, long lLength, const CQXOpInfo* pOpInfo, CQXDatum** ppValues, long lValueCount,
                   SBuildStack* pStack, SFoundNames* pFound);
    // Stores 'pValue' as the next operand item and pushes it.
    long AddOperandItem(CQXDatum* pValue, EItemBinding eBinding, SBuildStack* pStack);
    // A symbol of the context's or the cosmic table, with a reference taken; null
    // when neither has the name or the one that has it hides it.
    CQXDatum* FindTableSymbol(const char* pszName, EItemBinding* peBinding);
    // Replaces operator 'lIndex' by the operator 'lSubstituteID' names, handing
    // over its operands and result value. Verification first makes the result
    // undefined and the new operator owns it; optimization keeps the value and the
    // old operator's ownership. 0, kErrorUnimplementedOperator or kErrorOutOfMemory.
    long Substitute(long lIndex, long lSubstituteID, bool bFromVerify);
    // Optimizes operator 'lIndex' and each substitute that takes its place: 0,
    // kOptimizeAgain or the error ID. 'bResultWritten' when a later operator writes
    // the step's result, which then stays computed at each run.
    long OptimizeStep(long lIndex, bool bMayFold, bool bResultWritten);
    // Runs operator 'lIndex' once when it is pure and all its operands are constant;
    // true when its result is then a number or boolean a constant step can stand for.
    bool FoldConstantStep(long lIndex);
    void ChooseResolver();
    // A run's status other than 0: a switch to complex mode and its run, a normal
    // exit and its result, a code the script set, or an error.
    long FinishRun(long lStatus);
    // Gives the item that holds 'pSymbol' as a new name of its own the new binding.
    void RebindItems(const CQXDatum* pSymbol, EItemBinding eBinding);
    void ReleaseItem(long lIndex);
    void DeleteLocalSymbols();

    long m_lProgramCounter = 0;
    long m_lErrorState = 0;
    CQXSymbolTable* m_pCosmicSymbolTable = nullptr;
    CQXSymbolTable* m_pGlobalSymbolTable = nullptr;
    // The expression's own symbols, linked through their sibling links.
    CQXDatum* m_pFirstLocalSymbol = nullptr;
    CQXDatum* m_pLastLocalSymbol = nullptr;
    char m_cNextSymbolScope = 'D';
    char m_cNextSymbolComplexity = 'D';
    EQXDataType m_eDefaultNumericType = eQXTypeNumber;
    bool m_bComplex = false;
    CQXOperatorFactory* m_pOperatorFactory = nullptr;
    char* m_pszParsedExpression = nullptr;
    long m_lOperandItemCount = 0;
    CQXDatum** m_ppOperandItems = nullptr;
    EItemBinding* m_peItemBindings = nullptr;  // one per operand item
    CQXDatum*** m_pppOperandLists = nullptr;
    CQXDatum** m_ppResultOperands = nullptr;
    long m_lOperatorCount = 0;
    CQXOperator** m_ppOperators = nullptr;
    // Per operator, the index of the first operator that computes its operands (its
    // own index when none does): a clause that does not apply skips to the first
    // step of the next case's value, not past it.
    long* m_plFirstSteps = nullptr;
    // Per operator, the operator that takes its result as an operand, 0 when none
    // does (a reader comes after the operator, so it is never the first): what the
    // steps need to know to leave a result unstored.
    long* m_plResultReaders = nullptr;
    // While building: per stack entry, the operator that pushed it, or -1 for an
    // operand item; it lies in the block of m_plFirstSteps.
    long* m_plStackProducers = nullptr;
    // Every operator below this index is verified, so a verification pass, which
    // only looks at the operators not yet verified, starts its walk down there.
    long m_lVerifiedCount = 0;
    // The item each new name of the build stands in, until it is confirmed.
    std::unordered_map<const CQXDatum*, long> m_mapNewNameItems;
    long m_lResultIndex = -1;
    CQXResolver* m_pResolver = nullptr;
    // What the resolvers run, assembled by Finalize; empty until the expression is
    // linked. Its steps are the optimized resolver's inline bindings.
    SQXRunProgram m_tProgram;
    // The build's arrays above and its operators' operand lists, which all go with
    // the token lists.
    CQXArena m_tBuildArena;
    bool m_bLinked = false;
};
