// The resolvers: the context's slots, the optimized resolver's inline path against
// the operator it stands for, the angle factor at each use, counters that leave the
// program, statuses in complex mode, values that are no plain numbers, steps bound
// only once a new build runs an operator again, and bound again when value storage
// moves.

#include "ExpressionFixture.h"

#include "QXArithmeticOperators.h"
#include "QXErrorID.h"
#include "QXOperatorID.h"
#include "QXResolver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

// Operators over values of their own, laid out as a finalized expression lays out
// its arrays. The operators' parent is the context, as an expression's would lead
// to it.
class CHandProgram {
public:
    explicit CHandProgram(CQXExecutor& context)
        : m_context(context)
    {
    }

    CQXDatum* Number(double dValue)
    {
        CQXDatum* pValue = Value(eQXTypeNumber);
        pValue->SetValue(&dValue);
        return pValue;
    }
    CQXDatum* Value(EQXDataType eType)
    {
        m_vValues.push_back(std::make_unique<CQXDatum>(eType, nullptr));
        return m_vValues.back().get();
    }
    // Appends 'pOperator' for 'lOperatorID' over 'operands'; returns its result.
    CQXDatum* Add(CQXOperator* pOperator, long lOperatorID, std::vector<CQXDatum*> operands)
    {
        pOperator->SetOperatorID(lOperatorID);
        pOperator->SetParentObject(&m_context);
        pOperator->CreateOperandList(static_cast<long>(operands.size()));
        for (auto it = operands.rbegin(); it != operands.rend(); ++it)
            pOperator->AssignOperand(*it);
        pOperator->SetResultOperand(nullptr);
        m_vOperators.emplace_back(pOperator);
        return pOperator->GetResultOperand();
    }
    // The arrays of the operators so far, with the readers of their results when
    // given.
    CRunArrays Arrays(std::vector<long> vlResultReaders = {}) const
    {
        std::vector<CQXOperator*> vpOperators;
        for (const auto& pOperator : m_vOperators)
            vpOperators.push_back(pOperator.get());
        return CRunArrays(vpOperators, std::move(vlResultReaders));
    }
    // Runs through 'resolver' from 'lStart'; '*plEnd' receives the counter.
    long Run(CQXResolver& resolver, long lStart = 0, long* plEnd = nullptr)
    {
        long pc = lStart;
        long lStatus = Arrays().Run(resolver, pc);
        if (plEnd)
            *plEnd = pc;
        return lStatus;
    }

private:
    CQXExecutor& m_context;
    std::vector<std::unique_ptr<CQXDatum>> m_vValues;
    std::vector<std::unique_ptr<CQXOperator>> m_vOperators;
};

// What an operator that must not run returns, so that a test sees it ran.
constexpr long kRanTheOperator = 9090;

CRunProbe* MustNotRun()
{
    return new CRunProbe([](long&) { return kRanTheOperator; });
}

double NumberOf(const CQXDatum* pValue)
{
    double dValue = NAN;
    CQXOperator::ReadReal(pValue, &dValue);
    return dValue;
}

class Resolver : public ::testing::Test {
protected:
    CQXResolver& Optimized() { return *m_context->GetResolver(eQXRealOptimizedResolver); }
    CQXResolver& Baseline() { return *m_context->GetResolver(eQXRealBaselineResolver); }
    CQXResolver& Complex() { return *m_context->GetResolver(eQXComplexBaselineResolver); }

    CTestContext m_context;
};

TEST_F(Resolver, ContextMakesEachResolverOnceAndMapsEveryClass)
{
    CQXResolver* pOptimized = m_context->GetResolver(eQXRealOptimizedResolver);
    CQXResolver* pBaseline = m_context->GetResolver(eQXRealBaselineResolver);
    CQXResolver* pComplex = m_context->GetResolver(eQXComplexBaselineResolver);
    EXPECT_NE(dynamic_cast<CQXRealOptimizedResolver*>(pOptimized), nullptr);
    EXPECT_NE(dynamic_cast<CQXRealBaselineResolver*>(pBaseline), nullptr);
    EXPECT_NE(dynamic_cast<CQXComplexBaselineResolver*>(pComplex), nullptr);
    EXPECT_EQ(m_context->GetResolver(eQXRealBaselineResolver), pBaseline);
    EXPECT_EQ(m_context->GetResolver(static_cast<EQXResolverClass>(5)), pComplex);
    EXPECT_EQ(m_context->GetResolver(static_cast<EQXResolverClass>(6)), pComplex);
    EXPECT_EQ(m_context->GetResolver(static_cast<EQXResolverClass>(3)), pOptimized);
    EXPECT_EQ(m_context->GetResolver(static_cast<EQXResolverClass>(-7)), pOptimized);
    EXPECT_STREQ(pOptimized->GetObjectTag(), "__OLORERO__");
    EXPECT_STREQ(pBaseline->GetObjectTag(), "__OLORERB__");
    EXPECT_STREQ(pComplex->GetObjectTag(), "__OLORECB__");
    EXPECT_EQ(pOptimized->GetParentObject(), &*m_context);
}

// A stand-in that must not run takes the IDs of the square root and the absolute
// value, so the results come from the inline path alone.
TEST_F(Resolver, InlineSquareRootAndAbsoluteValue)
{
    struct Case {
        long lOperatorID;
        double dOperand;
        long lStatus;
        double dResult;
    };
    const Case kCases[] = {
        {kOpSquareRoot, 4.0, 0, 2.0},
        {kOpSquareRoot, 0.0, 0, 0.0},
        {kOpSquareRoot, -4.0, kStatusResultNeedsComplex, 0.0},
        {kOpAbsoluteValue, -3.0, 0, 3.0},
        {kOpAbsoluteValue, -0.0, 0, 0.0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.dOperand);
        CHandProgram program(*m_context);
        CQXDatum* pResult = program.Add(MustNotRun(), c.lOperatorID, {program.Number(c.dOperand)});
        long lEnd = -1;
        EXPECT_EQ(program.Run(Optimized(), 0, &lEnd), c.lStatus);
        EXPECT_EQ(lEnd, c.lStatus == 0 ? 1 : 0);  // a status leaves the counter on the operator
        EXPECT_EQ(NumberOf(pResult), c.dResult);
        EXPECT_FALSE(std::signbit(NumberOf(pResult)));
    }
}

// A product that the next operator adds or subtracts is computed with that sum in
// one step, in the sum's operand order; the sum's step, entered directly, still runs
// on its own.
TEST_F(Resolver, AProductAndTheSumAfterItRunInline)
{
    struct Case {
        long lSumID;
        bool bProductFirst;
        double dSum;           // of 2 * 3 and 10
        double dSumOfHundred; // the sum alone, with 100 for the product
    };
    const Case kCases[] = {
        {kOpAddition, true, 16.0, 110.0},
        {kOpAddition, false, 16.0, 110.0},
        {kOpSubtraction, true, -4.0, 90.0},
        {kOpSubtraction, false, 4.0, -90.0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.lSumID * 10 + c.bProductFirst);
        CHandProgram program(*m_context);
        CQXDatum* pProduct = program.Add(MustNotRun(), kOpMultiplication, {program.Number(2.0), program.Number(3.0)});
        CQXDatum* pTen = program.Number(10.0);
        CQXDatum* pSum = program.Add(MustNotRun(), c.lSumID, c.bProductFirst ? std::vector{pProduct, pTen}
                                                                               : std::vector{pTen, pProduct});
        long lEnd = -1;
        EXPECT_EQ(program.Run(Optimized(), 0, &lEnd), 0);
        EXPECT_EQ(lEnd, 2);
        EXPECT_EQ(NumberOf(pProduct), 6.0);
        EXPECT_EQ(NumberOf(pSum), c.dSum);
        const double dHundred = 100.0;
        pProduct->SetValue(&dHundred);
        EXPECT_EQ(program.Run(Optimized(), 1, &lEnd), 0);
        EXPECT_EQ(NumberOf(pSum), c.dSumOfHundred);
    }
}

// A sum, difference, product or quotient that only a circular function reads runs
// as one step with it while the context measures angles in radians, which leaves
// its own result unstored; in another unit each runs as its own step. Either way
// the result is the operators' own, and a quotient by zero stops at the quotient.
TEST_F(Resolver, ArithmeticFeedingACircularFunctionInRadiansIsOneStep)
{
    struct SArithmetic {
        long lOperatorID;
        EQXInlineKind eKind;
        double dValue;  // of 0.5 and 0.25
    };
    const SArithmetic kArithmetic[] = {
        {kOpAddition, eQXInlineAdd, 0.75},
        {kOpSubtraction, eQXInlineSubtract, 0.25},
        {kOpMultiplication, eQXInlineMultiply, 0.125},
        {kOpDivision, eQXInlineDivide, 2.0},
    };
    struct SFunction {
        long lOperatorID;
        double (*pfnOf)(double);
    };
    const SFunction kFunctions[] = {{kOpSine, std::sin}, {kOpCosine, std::cos}, {kOpTangent, std::tan}};
    // The fused kinds, by arithmetic and then by function.
    const EQXInlineKind kFused[] = {
        eQXInlineAddThenSine,      eQXInlineAddThenCosine,      eQXInlineAddThenTangent,
        eQXInlineSubtractThenSine, eQXInlineSubtractThenCosine, eQXInlineSubtractThenTangent,
        eQXInlineMultiplyThenSine, eQXInlineMultiplyThenCosine, eQXInlineMultiplyThenTangent,
        eQXInlineDivideThenSine,   eQXInlineDivideThenCosine,   eQXInlineDivideThenTangent,
    };
    for (char cUnit : {'R', 'D'}) {
        m_context->SetAngleUnit(cUnit);
        const double k = m_context->GetAngleToRadiansFactor();
        int nFused = 0;
        for (const SArithmetic& a : kArithmetic) {
            for (const SFunction& f : kFunctions) {
                SCOPED_TRACE(std::string(1, cUnit) + " " + std::to_string(a.lOperatorID) + " " +
                             std::to_string(f.lOperatorID));
                CHandProgram program(*m_context);
                CQXDatum* pSecond = program.Number(0.25);
                CQXDatum* pArithmetic = program.Add(MustNotRun(), a.lOperatorID, {program.Number(0.5), pSecond});
                CQXDatum* pFunction = program.Add(MustNotRun(), f.lOperatorID, {pArithmetic});
                CRunArrays arrays = program.Arrays({1, 0});
                long pc = 0;
                EXPECT_EQ(arrays.Run(Optimized(), pc), 0);
                EXPECT_EQ(pc, 2);
                EXPECT_EQ(NumberOf(pFunction), f.pfnOf(a.dValue * k));
                if (cUnit == 'R') {
                    EXPECT_EQ(arrays.StepKind(0), kFused[nFused]);
                    EXPECT_EQ(NumberOf(pArithmetic), 0.0) << "read by the function alone: unstored";
                } else {
                    EXPECT_EQ(arrays.StepKind(0), a.eKind);
                    EXPECT_EQ(NumberOf(pArithmetic), a.dValue);
                }
                ++nFused;
                if (a.lOperatorID != kOpDivision)
                    continue;
                const double dZero = -0.0;
                pSecond->SetValue(&dZero);
                pc = 0;
                EXPECT_EQ(arrays.Run(Optimized(), pc), kErrorDivisionByZero);
                EXPECT_EQ(pc, 0) << "the quotient failed";
            }
        }
    }
}

// A power whose exponent is the constant 1 runs as its base, with pow's bits; an
// exponent of 1 that may change, or another constant, leaves the power.
TEST_F(Resolver, APowerOfTheConstantOneRunsAsItsBase)
{
    struct Case {
        double dExponent;
        bool bConstant;
        EQXInlineKind eKind;
    };
    const Case kCases[] = {
        {1.0, true, eQXInlineFirstPower},
        {1.0, false, eQXInlinePower},
        {2.0, true, eQXInlinePower},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.dExponent + c.bConstant);
        CHandProgram program(*m_context);
        CQXDatum* pExponent = program.Number(c.dExponent);
        pExponent->SetConstant(c.bConstant);
        CQXDatum* pPower = program.Add(MustNotRun(), kOpExponent, {program.Number(-2.5), pExponent});
        CRunArrays arrays = program.Arrays();
        long pc = 0;
        EXPECT_EQ(arrays.Run(Optimized(), pc), 0);
        EXPECT_EQ(arrays.StepKind(0), c.eKind);
        EXPECT_EQ(NumberOf(pPower), std::pow(-2.5, c.dExponent));
    }
}

// A folded constant, its number in its result already, and a label do nothing but
// go on: a run from the first operator passes no step of theirs, the step after
// them reading the constant's number where it is, and a step that fails after them
// leaves the counter on its own operator.
TEST_F(Resolver, ARunFromTheFirstOperatorPassesNoStepThatOnlyGoesOn)
{
    CHandProgram program(*m_context);
    CQXDatum* pDivisor = program.Number(0.5);
    CQXDatum* pProduct = program.Add(MustNotRun(), kOpMultiplication, {program.Number(3.0), program.Number(2.0)});
    CQXDatum* pConstant = program.Add(MustNotRun(), kOpNumericConstant, {});
    const double dConstant = 4.0;
    pConstant->SetValue(&dConstant);
    program.Add(MustNotRun(), kOpLabel, {});
    CQXDatum* pSum = program.Add(MustNotRun(), kOpAddition, {pProduct, pConstant});
    CQXDatum* pQuotient = program.Add(MustNotRun(), kOpDivision, {pSum, pDivisor});
    CRunArrays arrays = program.Arrays();
    // The first run binds the steps, the second runs them from the first.
    for (int nRun = 0; nRun < 2; ++nRun) {
        long pc = 0;
        EXPECT_EQ(arrays.Run(Optimized(), pc), 0);
        EXPECT_EQ(pc, 5);
        EXPECT_EQ(NumberOf(pQuotient), 20.0);
    }
    const std::vector<EQXInlineKind> veRun = {eQXInlineMultiply, eQXInlineAdd, eQXInlineDivide, eQXInlineEnd};
    EXPECT_EQ(arrays.RunKinds(), veRun);
    EXPECT_EQ(arrays.StepKind(1), eQXInlineJump) << "bound, for a run that enters it";
    const double dZero = 0.0;
    pDivisor->SetValue(&dZero);
    long pc = 0;
    EXPECT_EQ(arrays.Run(Optimized(), pc), kErrorDivisionByZero);
    EXPECT_EQ(pc, 4) << "the quotient failed";
}

// min and max are inlined with two operands only; with one or three the operator
// runs.
TEST_F(Resolver, InlineMinimumAndMaximumTakeExactlyTwoOperands)
{
    for (long lOperatorID : {kOpMinimum, kOpMaximum}) {
        SCOPED_TRACE(lOperatorID);
        CHandProgram two(*m_context);
        CQXDatum* pResult = two.Add(MustNotRun(), lOperatorID, {two.Number(-2.0), two.Number(5.0)});
        EXPECT_EQ(two.Run(Optimized()), 0);
        EXPECT_EQ(NumberOf(pResult), lOperatorID == kOpMinimum ? -2.0 : 5.0);
        for (int nOperands : {1, 3}) {
            CHandProgram other(*m_context);
            std::vector<CQXDatum*> vOperands(nOperands, other.Number(1.0));
            other.Add(MustNotRun(), lOperatorID, vOperands);
            EXPECT_EQ(other.Run(Optimized()), kRanTheOperator) << nOperands << " operands";
        }
    }
}

TEST_F(Resolver, OperandThatIsNoPlainNumberGoesToTheOperator)
{
    CHandProgram program(*m_context);
    CQXDatum* pBoolean = program.Value(eQXTypeBoolean);
    const unsigned char uTrue = 1;
    pBoolean->SetValue(&uTrue);
    program.Add(MustNotRun(), kOpSquareRoot, {pBoolean});
    EXPECT_EQ(program.Run(Optimized()), kRanTheOperator);

    // The addition reads the one-byte boolean through its type.
    CHandProgram sum(*m_context);
    CQXDatum* pResult = sum.Add(new CQXAdditionOperator(), kOpAddition, {pBoolean, sum.Number(1.0)});
    EXPECT_EQ(sum.Run(Optimized()), 0);
    EXPECT_EQ(NumberOf(pResult), 2.0);
}

// Operands outside the int64 range, infinities and NaN are truncated with a check
// before any cast; the inline path and the operator agree on every one.
TEST_F(Resolver, InlineRemainderTruncatesOutOfRangeOperandsWithACheck)
{
    const double kValues[] = {1e300, -1e300, NAN, INFINITY, -INFINITY, 9.3e18, -9223372036854775808.0, 5.0, -7.0};
    for (double a : kValues) {
        for (double b : kValues) {
            SCOPED_TRACE(::testing::Message() << a << " % " << b);
            CHandProgram program(*m_context);
            CQXDatum* pResult = program.Add(new CQXModuloOperator(), kOpModulo, {program.Number(a), program.Number(b)});
            long lInline = program.Run(Optimized());
            double dInline = NumberOf(pResult);
            long lOperator = program.Run(Baseline());
            EXPECT_EQ(lInline, lOperator);
            EXPECT_EQ(dInline, NumberOf(pResult));
        }
    }
}

// A value of the type of statements holds no number: every read refuses it.
TEST_F(Resolver, StatementValueGivenToANumericOperatorIsRefusedWith3060)
{
    for (CQXResolver* pResolver : {&Optimized(), &Baseline(), &Complex()}) {
        SCOPED_TRACE(pResolver->GetObjectTag());
        CHandProgram program(*m_context);
        program.Add(new CQXAdditionOperator(), kOpAddition, {program.Value(eQXTypeNone), program.Number(1.0)});
        EXPECT_EQ(program.Run(*pResolver), kErrorNotDefined);
        CHandProgram negation(*m_context);
        negation.Add(new CQXNegationOperator(), kOpNegation, {negation.Value(eQXTypeNone)});
        EXPECT_EQ(negation.Run(*pResolver), kErrorNotDefined);
    }
    ASSERT_NE(CTestContext::AddVariable(m_context->GetSymbolTable(), "n", eQXTypeNone, nullptr), nullptr);
    EXPECT_EQ(m_context.Build("@n#d1!1101.2;")->GetErrorState(), kErrorNotDefined);
}

// The circular functions take the angle unit as it is when they run: a mode change
// earlier in the same run counts.
TEST_F(Resolver, InlineCircularFunctionsUseTheCurrentAngleFactor)
{
    CHandProgram program(*m_context);
    CQXExecutor* pContext = &*m_context;
    program.Add(new CRunProbe([pContext](long& pc) {
                    pContext->SetAngleUnit('R');
                    return CQXOperator::Advance(0, pc);
                }),
                kProbeRun, {});
    CQXDatum* pSine = program.Add(MustNotRun(), kOpSine, {program.Number(std::numbers::pi / 2)});
    EXPECT_EQ(program.Run(Optimized()), 0);
    EXPECT_DOUBLE_EQ(NumberOf(pSine), 1.0);

    m_context->SetAngleUnit('D');
    CHandProgram degrees(*m_context);
    CQXDatum* pCosine = degrees.Add(MustNotRun(), kOpCosine, {degrees.Number(60.0)});
    CQXDatum* pTangent = degrees.Add(MustNotRun(), kOpTangent, {degrees.Number(45.0)});
    EXPECT_EQ(degrees.Run(Optimized()), 0);
    EXPECT_NEAR(NumberOf(pCosine), 0.5, 1e-15);
    EXPECT_NEAR(NumberOf(pTangent), 1.0, 1e-15);

    // Steps bound in radians, which take no factor, and a change to degrees in
    // the run.
    m_context->SetAngleUnit('R');
    CHandProgram fromRadians(*m_context);
    fromRadians.Add(new CRunProbe([pContext](long& pc) {
                        pContext->SetAngleUnit('D');
                        return CQXOperator::Advance(0, pc);
                    }),
                    kProbeRun, {});
    CQXDatum* pSineOfNinety = fromRadians.Add(MustNotRun(), kOpSine, {fromRadians.Number(90.0)});
    EXPECT_EQ(fromRadians.Run(Optimized()), 0);
    EXPECT_EQ(NumberOf(pSineOfNinety), 1.0);
}

TEST_F(Resolver, CounterThatLeavesTheProgramEndsTheRunWith3130)
{
    struct Case {
        long lTarget;  // where the operator sends the counter in a program of 2
        long lStatus;
    };
    const Case kCases[] = {{-1, kErrorInvocationFailed}, {-5, kErrorInvocationFailed}, {3, kErrorInvocationFailed},
                           {2, 0}};
    for (CQXResolver* pResolver : {&Optimized(), &Baseline(), &Complex()}) {
        for (const Case& c : kCases) {
            SCOPED_TRACE(::testing::Message() << pResolver->GetObjectTag() << " to " << c.lTarget);
            CHandProgram program(*m_context);
            program.Add(new CQXAdditionOperator(), kOpAddition, {program.Number(1.0), program.Number(2.0)});
            long lTarget = c.lTarget;
            program.Add(new CRunProbe([lTarget](long& pc) {
                            pc = lTarget;
                            return 0L;
                        }),
                        kProbeRun, {});
            EXPECT_EQ(program.Run(*pResolver), c.lStatus);
        }
        CHandProgram program(*m_context);
        program.Add(new CQXAdditionOperator(), kOpAddition, {program.Number(1.0), program.Number(2.0)});
        EXPECT_EQ(program.Run(*pResolver, -1), kErrorInvocationFailed);
        EXPECT_EQ(program.Run(*pResolver, 7), kErrorInvocationFailed);
    }

    // A normal exit names the operator that supplies the result; one outside the
    // expression cannot.
    CStandInFactory factory(*m_context);
    factory.m_run = [](long& pc) {
        pc = 99;
        return kStatusNormalExit;
    };
    EXPECT_EQ(m_context.Build("!9010;", false, &factory)->Resolve(), kErrorInvocationFailed);
    factory.m_run = [](long&) { return kStatusNormalExit; };
    auto pExit = m_context.Build("#d1#d2!1101.2;!9010;#d5#d5!1101.2;", false, &factory);
    EXPECT_EQ(pExit->Resolve(), 0);
    EXPECT_EQ(pExit->GetResultIndex(), 1);
}

// In complex mode a small error status, such as a script's own error code, stops
// the run as in real mode; 200 counts as 0 once the operator has moved on.
TEST_F(Resolver, ComplexRunStopsAtEveryErrorStatus)
{
    struct Case {
        long lStatus;
        bool bAdvance;
        long lResult;
    };
    const Case kCases[] = {
        {5, false, 5},
        {999, true, 999},
        {kStatusResultNeedsComplex, true, 0},
        {kStatusResultNeedsComplex, false, kErrorResultIsComplex},  // would run it for ever
        {kStatusNormalExit, false, kStatusNormalExit},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.lStatus);
        CHandProgram program(*m_context);
        program.Add(new CRunProbe([c](long& pc) {
                        if (c.bAdvance)
                            ++pc;
                        return c.lStatus;
                    }),
                    kProbeRun, {});
        CQXDatum* pSum = program.Add(new CQXAdditionOperator(), kOpAddition, {program.Number(1.0), program.Number(2.0)});
        long lEnd = -1;
        EXPECT_EQ(program.Run(Complex(), 0, &lEnd), c.lResult);
        EXPECT_EQ(NumberOf(pSum) == 3.0, c.lResult == 0);  // the run went on only after 200
    }
}

// The first run of a new build calls the operators and leaves the steps unbound
// while each operator runs once; the next run binds them. A run that loops binds
// them at the operator that moved the counter back and goes on through them.
TEST_F(Resolver, ANewBuildBindsItsStepsOnlyOnceAnOperatorRunsAgain)
{
    m_context.AddNumber("x", 1.5);
    struct Case {
        const char* pszText;
        bool bLoops;
    };
    const Case kCases[] = {
        {"x * 2 + 1", false},
        {"r = 0; if (x > 1) then r = x; end; r * 2", false},
        {"s = 0; i = 0; while (i < 3) do s = s + x; i = i + 1; next; return s", true},
        {"i = 0; label t; i = i + 1; if (i < 3) then goto t; end; return i", true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszText);
        auto pBuilt = m_context.Build(m_context.Convert(c.pszText).c_str());
        ASSERT_EQ(pBuilt->GetErrorState(), 0);
        EXPECT_EQ(pBuilt->Resolve(true), 0);
        const double dFirst = ResultNumber(*pBuilt);
        EXPECT_EQ(pBuilt->HoldsPlainRun(), c.bLoops);
        EXPECT_EQ(pBuilt->Resolve(), 0);
        EXPECT_EQ(ResultNumber(*pBuilt), dFirst);
        EXPECT_TRUE(pBuilt->HoldsPlainRun());
        EXPECT_EQ(dFirst, m_context->EvaluateToNumber(c.pszText));
    }
}

// An operator run through DoOperation may move value storage (a host callback
// retyping a variable, an array dimensioned): the inline steps then read the new
// storage, never the freed one.
TEST_F(Resolver, StepsAreBoundAgainWhenValueStorageMoves)
{
    CQXDatum* pX = m_context.AddNumber("x", 1.0);
    CStandInFactory factory(*m_context);
    factory.m_run = [pX](long& pc) {
        pX->SetDatumType(eQXTypeNumber);  // new zeroed storage
        const double dTen = 10.0;
        pX->SetValue(&dTen);
        return CQXOperator::Advance(0, pc);
    };
    auto pExpression = m_context.Build("@x#d1!1101.2;!9010;@x#d2!1101.2;", false, &factory);
    ASSERT_EQ(pExpression->GetErrorState(), 0);
    ASSERT_EQ(pExpression->Resolve(), 0);
    EXPECT_EQ(ResultNumber(*pExpression), 12.0);
    EXPECT_EQ(NumberOf(pExpression->GetOperatorByIndex(0)->GetResultOperand()), 2.0);

    // Between runs of a parsed expression: storage linked from the host, aligned or
    // not.
    CQXExpression* pParsed = m_context.Parse("x + 1");
    ASSERT_NE(pParsed, nullptr);
    EXPECT_EQ(m_context->EvaluateToNumber(pParsed), 11.0);
    double dHost = 41.0;
    pX->SetValuePointer(&dHost);
    EXPECT_EQ(m_context->EvaluateToNumber(pParsed), 42.0);
    dHost = 99.0;
    EXPECT_EQ(m_context->EvaluateToNumber(pParsed), 100.0);
    alignas(double) unsigned char aucHost[2 * sizeof(double)] = {};
    const double dUnaligned = 7.0;
    std::memcpy(aucHost + 1, &dUnaligned, sizeof dUnaligned);
    pX->SetValuePointer(aucHost + 1);
    EXPECT_EQ(m_context->EvaluateToNumber(pParsed), 8.0);
    pX->SetValuePointer(nullptr);
}

}  // namespace
