// A context set up as the interface sets one up, expressions built in it from
// postfix text, and stand-in operators for the IDs whose classes the factory does
// not make yet (control-flow keywords, test probes), served by a test factory.
#pragma once

#include "QXCosmicTables.h"
#include "QXDatum.h"
#include "QXExecutor.h"
#include "QXExpression.h"
#include "QXOperator.h"
#include "QXOperatorFactory.h"
#include "QXResolver.h"
#include "QXSymbolTable.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// A context with its angle unit applied and initialised; 'configure' runs before
// Initialize, for the creation-time settings.
class CTestContext {
public:
    explicit CTestContext(const std::function<void(CQXExecutor&)>& configure = nullptr)
    {
        m_context.SetAngleUnit('D');
        if (configure)
            configure(m_context);
        m_bReady = m_context.Initialize();
    }

    CQXExecutor& operator*() { return m_context; }
    CQXExecutor* operator->() { return &m_context; }
    bool IsReady() const { return m_bReady; }

    // A number variable in the context's own table.
    CQXDatum* AddNumber(const char* pszName, double dValue)
    {
        return AddVariable(m_context.GetSymbolTable(), pszName, eQXTypeNumber, &dValue);
    }
    // A variable of the cosmic table, as a cosmic declaration makes one.
    CQXDatum* AddCosmicNumber(const char* pszName, double dValue)
    {
        CQXSymbolTable* pCosmic = CQXExecutor::GetCosmicSymbolTable();
        CQXCosmicTablesGuard tGuard;
        return AddVariable(pCosmic, pszName, eQXTypeNumber, &dValue);
    }
    // A complex value takes both parts of 'pValue'.
    static CQXDatum* AddVariable(CQXSymbolTable* pTable, const char* pszName, EQXDataType eType, const void* pValue)
    {
        if (pTable->AddVariableSymbol(pszName, eType, pValue) != 0)
            return nullptr;
        auto* pVariable = dynamic_cast<CQXDatum*>(pTable->GetSymbol(pszName, true));
        if (pVariable && pValue && eType == eQXTypeComplex)
            pVariable->SetValue(1, static_cast<const double*>(pValue) + 1);
        return pVariable;
    }

    // The parsed expression the context keeps for 'pszText'; null when it fails.
    CQXExpression* Parse(const char* pszText)
    {
        return dynamic_cast<CQXExpression*>(CQXLinkedObject::GetObject(m_context.ParseExpression(pszText)));
    }

    // A new expression of the context built from postfix text, with the context's
    // factory or 'pFactory'.
    std::unique_ptr<CQXExpression> Build(const char* pszPostfix, bool bOptimize = false,
                                         CQXOperatorFactory* pFactory = nullptr)
    {
        auto pExpression = std::make_unique<CQXExpression>();
        pExpression->SetParentObject(&m_context);
        pExpression->SetCosmicSymbolTable(CQXExecutor::GetCosmicSymbolTable());
        pExpression->SetGlobalSymbolTable(m_context.GetSymbolTable());
        pExpression->SetOperatorFactory(pFactory ? pFactory : m_context.GetOperatorFactory());
        pExpression->SetParsedExpression(pszPostfix, bOptimize);
        return pExpression;
    }

    // The postfix text of infix 'pszText'.
    std::string Convert(const char* pszText) { return m_context.ConvertExpression(pszText); }

private:
    CQXExecutor m_context;
    bool m_bReady = false;
};

// A stand-in for an operator class that does not exist yet: any number of operands
// of any type, a value of type none, and a run that moves on.
class CStandInOperator : public CQXOperator {
public:
    long DoOperation(long& pc) override { return Advance(0, pc); }
    long GetOperandsNeeded() override { return 0; }
    long GetOperandsMaximum() override { return LONG_MAX; }
    long VerifyOperands() override { return kVerifyAccepted; }
    EQXDataType GetReturnType() override { return eQXTypeNone; }
};

// A probe that answers one verification status every time and counts the calls;
// with 3260 it asks for 'lSubstituteID'.
class CVerifyProbe : public CStandInOperator {
public:
    CVerifyProbe(long lStatus, long lSubstituteID, bool bVerifyOnBuild)
        : m_lStatus(lStatus)
    {
        m_lSubstituteID = lSubstituteID;
        m_bVerifyOnBuild = bVerifyOnBuild;
    }
    long VerifyOperands() override
    {
        ++m_lCalls;
        // An on-build probe stands for an assignment: it checks the operators
        // before it, then accepts.
        return m_bVerifyOnBuild ? CQXOperator::VerifyOperands() : m_lStatus;
    }
    EQXDataType GetReturnType() override { return eQXTypeNumber; }
    long GetOperandsMaximum() override { return m_bVerifyOnBuild ? m_lOperandCapacity : LONG_MAX; }
    long GetCalls() const { return m_lCalls; }

private:
    long m_lStatus;
    long m_lCalls = 0;
};

// A run-time probe: it calls 'run' with the program counter and returns its status.
// Its result is a number, as that of the functions it stands in for.
class CRunProbe : public CStandInOperator {
public:
    explicit CRunProbe(std::function<long(long&)> run)
        : m_run(std::move(run))
    {
    }
    long DoOperation(long& pc) override { return m_run(pc); }
    EQXDataType GetReturnType() override { return eQXTypeNumber; }

private:
    std::function<long(long&)> m_run;
};

// A probe for the optimization pass: it answers one status every time, asking with
// 3260 for 'lSubstituteID', and counts the calls.
class COptimizeProbe : public CStandInOperator {
public:
    COptimizeProbe(long lStatus, long lSubstituteID, long* plCalls)
        : m_lStatus(lStatus)
        , m_plCalls(plCalls)
    {
        m_lSubstituteID = lSubstituteID;
    }
    long Optimize() override
    {
        ++*m_plCalls;
        return m_lStatus;
    }

private:
    long m_lStatus;
    long* m_plCalls;
};

// Test-only operator IDs the stand-in factory serves besides the keywords.
constexpr long kProbeMismatch = 9001;      // always 3090
constexpr long kProbeVerifyAgain = 9002;   // always 3430
constexpr long kProbeSubstitute = 9003;    // 3260, asking for kProbeReplacement
constexpr long kProbeReplacement = 9004;   // accepts
constexpr long kProbeVerifyOnBuild = 9005; // verified while the text is built
constexpr long kProbeComplexOperand = 9006;  // always 3480
constexpr long kProbeNeedsComplex = 9007;    // always 3140
constexpr long kProbeRun = 9010;             // runs the factory's run function
constexpr long kProbeOptimizeCycle = 9011;   // optimizing asks for kProbeOptimizeLoop
constexpr long kProbeOptimizeLoop = 9012;    // optimizing asks for kProbeOptimizeCycle
constexpr long kProbeOptimizeAgain = 9013;   // optimizing always answers 3460

// The context's factory, plus stand-ins for the control-flow keywords (5000 to
// 5099) and the probes above. The last probe made is kept for inspection.
class CStandInFactory : public CQXOperatorFactory {
public:
    explicit CStandInFactory(CQXExecutor& context) { Initialize(&context, 0); }

    CQXOperator* GetOperator(long lOperatorID) override
    {
        CQXOperator* pOperator = MakeStandIn(lOperatorID);
        if (!pOperator)
            return CQXOperatorFactory::GetOperator(lOperatorID);
        pOperator->SetOperatorID(lOperatorID);
        return pOperator;
    }

    std::function<long(long&)> m_run = [](long& pc) { return CQXOperator::Advance(0, pc); };
    CVerifyProbe* m_pLastProbe = nullptr;
    long m_lOptimizeCalls = 0;  // of every optimization probe made

private:
    CQXOperator* MakeStandIn(long lOperatorID)
    {
        if (lOperatorID >= 5000 && lOperatorID < 5100)
            return new CStandInOperator();
        switch (lOperatorID) {
        case kProbeMismatch: return Probe(kErrorTypeMismatch, 0, false);
        case kProbeVerifyAgain: return Probe(kErrorVerifyAgain, 0, false);
        case kProbeSubstitute: return Probe(kErrorUseSubstitute, kProbeReplacement, false);
        case kProbeReplacement: return Probe(0, 0, false);
        case kProbeVerifyOnBuild: return Probe(0, 0, true);
        case kProbeComplexOperand: return Probe(kErrorComplexOperandFound, 0, false);
        case kProbeNeedsComplex: return Probe(kErrorResultIsComplex, 0, false);
        case kProbeRun: return new CRunProbe(m_run);
        case kProbeOptimizeCycle: return new COptimizeProbe(kErrorUseSubstitute, kProbeOptimizeLoop, &m_lOptimizeCalls);
        case kProbeOptimizeLoop: return new COptimizeProbe(kErrorUseSubstitute, kProbeOptimizeCycle, &m_lOptimizeCalls);
        case kProbeOptimizeAgain: return new COptimizeProbe(kErrorOptimizeAgain, 0, &m_lOptimizeCalls);
        default: return nullptr;
        }
    }
    CQXOperator* Probe(long lStatus, long lSubstituteID, bool bVerifyOnBuild)
    {
        m_pLastProbe = new CVerifyProbe(lStatus, lSubstituteID, bVerifyOnBuild);
        return m_pLastProbe;
    }
};

// The arrays a finalized expression hands its resolver, made for 'vpOperators', and
// a run of them from 'pc' through any resolver. Given the readers of the results
// (per operator the one that reads its result, 0 for none), the steps may do the
// work of the steps after them; without them every result counts as read. As an
// expression's, the steps are kept from run to run while they hold, with an arena
// for their layout of a run from the first operator.
class CRunArrays {
public:
    explicit CRunArrays(std::vector<CQXOperator*> vpOperators, std::vector<long> vlResultReaders = {})
        : m_vpOperators(std::move(vpOperators))
        , m_vlResultReaders(std::move(vlResultReaders))
        , m_vSteps(m_vpOperators.size() + 1)  // and the end step
    {
        for (CQXOperator* pOperator : m_vpOperators) {
            m_vppOperands.push_back(pOperator->GetOperands());
            m_vpResults.push_back(pOperator->GetResultOperand());
        }
    }

    long Run(CQXResolver& resolver, long& pc)
    {
        m_tProgram.ppOperators = m_vpOperators.data();
        m_tProgram.pppOperandLists = m_vppOperands.data();
        m_tProgram.ppResults = m_vpResults.data();
        m_tProgram.lCount = static_cast<long>(m_vpOperators.size());
        m_tProgram.pSteps = m_vSteps.data();
        m_tProgram.pStepArena = &m_tStepArena;
        m_tProgram.plResultReaders = m_vlResultReaders.empty() ? nullptr : m_vlResultReaders.data();
        return resolver.Resolve(m_tProgram, pc);
    }

    // The step of operator 'i' as the last run bound it.
    EQXInlineKind StepKind(long i) const { return m_vSteps[static_cast<std::size_t>(i)].eKind; }
    // The kinds of the steps as the last run laid them out for a run from the first
    // operator, in order, the end step last; none when it bound no steps.
    std::vector<EQXInlineKind> RunKinds() const
    {
        std::vector<EQXInlineKind> veKinds;
        for (const SQXInlineStep* s = m_tProgram.pFirstStep; s; s = s->eKind == eQXInlineEnd ? nullptr : s + 1)
            veKinds.push_back(s->eKind);
        return veKinds;
    }

private:
    std::vector<CQXOperator*> m_vpOperators;
    std::vector<long> m_vlResultReaders;
    std::vector<CQXDatum**> m_vppOperands;
    std::vector<CQXDatum*> m_vpResults;
    std::vector<SQXInlineStep> m_vSteps;
    CQXArena m_tStepArena;
    SQXRunProgram m_tProgram;
};

// The IDs of the expression's operators, in order.
inline std::vector<long> OperatorIDs(const CQXExpression& expression)
{
    std::vector<long> ids;
    for (long i = 0; i < expression.GetOperatorCount(); ++i)
        ids.push_back(expression.GetOperatorByIndex(i)->GetOperatorID());
    return ids;
}

// The real part of the expression's result after a run.
inline double ResultNumber(const CQXExpression& expression)
{
    double dValue = NAN;
    CQXOperator::ReadReal(expression.GetResultValue(), &dValue);
    return dValue;
}
