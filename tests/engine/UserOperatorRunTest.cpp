// Running operators written in the language: the class the factory makes for each
// record, the operand check against the parameter types, a body compiled once and
// one compiled at every call, the copy of a body's result by its own type, complex
// results, records that outlive their rows, and the bound on nested calls.

#include "engine/UserOperatorFixture.h"
#include "operators/ContextHarness.h"

#include "QXCallbackOperator.h"
#include "QXOperatorFactory.h"
#include "QXUserOperators.h"

#include <cstring>
#include <memory>
#include <string>
#include <thread>

namespace {

using UserOperatorFactory = UserOperatorTest;
using OperandCheck = UserOperatorTest;
using ExpressionOperator = UserOperatorTest;
using BodyResult = UserOperatorTest;
using RecursiveOperator = UserOperatorTest;
using DeletedOperator = UserOperatorTest;

// The last operator of a parsed expression, as the class it must be.
template <typename TOperator>
TOperator* LastOperator(CQXExpression* pExpression)
{
    return dynamic_cast<TOperator*>(pExpression->GetOperatorByIndex(pExpression->GetOperatorCount() - 1));
}

TEST_F(UserOperatorFactory, EachRecordGivesTheClassThatRunsIt)
{
    ASSERT_EQ(Define("once", "number x", "x"), 0);
    ASSERT_EQ(Define("later", "number x", nullptr), 0);
    ASSERT_EQ(Define("never", "number x", nullptr), 0);
    ASSERT_EQ(m_context->DefineOperator('G', "later", "x"), 0);
    ASSERT_EQ(Attach("hosted", "number x", NoHost), 0);
    struct Case { const char* pszName; const char* pszTag; };
    const Case kCases[] = {
        {"once", "__OLOEOJ__"}, {"later", "__OLOROH__"}, {"hosted", "__OLOBOF__"}, {"never", nullptr}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszName);
        long lOperatorID = Row(c.pszName)->m_lOperatorID;
        std::unique_ptr<CQXOperator> pOperator(m_context->GetOperatorFactory()->GetOperator(lOperatorID));
        if (!c.pszTag) {
            EXPECT_EQ(pOperator, nullptr);
            continue;
        }
        ASSERT_NE(pOperator, nullptr);
        EXPECT_STREQ(pOperator->GetObjectTag(), c.pszTag);
        EXPECT_EQ(pOperator->GetOperatorID(), lOperatorID);
        EXPECT_EQ(static_cast<CQXUserOperator*>(pOperator.get())->GetOpInfo(), Row(c.pszName));
    }
    Number("never 1", kErrorUnimplementedOperator);
    EXPECT_EQ(Number("once 2"), 2.0);
}

TEST_F(OperandCheck, OperandsAreCheckedAgainstTheParameterTypes)
{
    m_context.AddNumber("n", 5.0);
    ASSERT_NE(m_context->CrtComplexVariable('G', "z", 3.0, 4.0), 0u);
    ASSERT_EQ(Define("num", "number x", "1"), 0);
    ASSERT_EQ(Define("str", "string s", "2"), 0);
    ASSERT_EQ(Define("flag", "boolean b", "b + 1"), 0);
    ASSERT_EQ(Define("pair", "number a, number b", "a - b"), 0);
    ASSERT_EQ(Define("vd", "number x", "x", "void"), 0);
    struct Case { const char* pszText; double dExpected; long lError; };
    const Case kCases[] = {
        {"num n", 1.0, 0},
        {"num z", 1.0, 0},  // a number parameter takes complex numbers
        {"num \"a\"", 0.0, kErrorTypeMismatch},
        {"num true", 0.0, kErrorTypeMismatch},
        {"str \"abc\"", 2.0, 0},
        {"str n", 0.0, kErrorTypeMismatch},
        {"flag n", 6.0, 0},  // a boolean parameter takes numbers, and the body sees one
        {"flag \"a\"", 0.0, kErrorTypeMismatch},
        {"pair(7, 2)", 5.0, 0},
        {"pair(nosuch, 2)", 0.0, kErrorNotDefined},
        {"num vd 1", 0.0, kErrorNotDefined},  // a void operator's value holds no number
        {"1 + vd 1", 0.0, kErrorNotDefined},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszText);
        double dValue = Number(c.pszText, c.lError);
        if (c.lError == 0) {
            EXPECT_EQ(dValue, c.dExpected);
        }
    }
}

TEST_F(OperandCheck, TheOperandCountMustFitTheRecord)
{
    ASSERT_EQ(Define("pair", "number a, number b", "a - b"), 0);
    ASSERT_EQ(Attach("some", "1 3", NoHost), 0);
    const long lPair = Row("pair")->m_lOperatorID;
    const long lSome = Row("some")->m_lOperatorID;
    struct SCount { long lOperatorID; int nOperands; long lError; };
    const SCount kCounts[] = {
        {lPair, 1, kErrorTooFewOperands}, {lPair, 2, 0}, {lPair, 3, kErrorTooManyOperands},
        {lSome, 0, kErrorTooFewOperands}, {lSome, 1, 0}, {lSome, 3, 0}, {lSome, 4, kErrorTooManyOperands},
    };
    for (const SCount& c : kCounts) {
        std::string strPostfix;
        for (int i = 0; i < c.nOperands; ++i)
            strPostfix += "#d" + std::to_string(i + 1);
        strPostfix += "!" + std::to_string(c.lOperatorID) + "." + std::to_string(c.nOperands) + ";";
        SCOPED_TRACE(strPostfix);
        EXPECT_EQ(m_context.Build(strPostfix.c_str())->GetErrorState(), c.lError);
    }
    // An item that states more operands than the text gives leaves a slot empty.
    std::string strShort = "#d1!" + std::to_string(lPair) + ".2;";
    EXPECT_EQ(m_context.Build(strShort.c_str())->GetErrorState(), kErrorTooFewOperands);
}

TEST_F(ExpressionOperator, ItsBodyIsCompiledOnceAndReadsTheOperandsAtEachRun)
{
    ASSERT_EQ(Define("pow", "number first, number second", "first^second"), 0);
    EXPECT_EQ(Number("pow(2, 3)"), 8.0);
    CQXDatum* pFirst = m_context.AddNumber("a", 2.0);
    CQXDatum* pSecond = m_context.AddNumber("b", 3.0);
    CQXExpression* pParsed = m_context.Parse("pow(a, b)");
    ASSERT_NE(pParsed, nullptr);
    auto* pOperator = LastOperator<CQXExpressionOperator>(pParsed);
    ASSERT_NE(pOperator, nullptr);
    const CQXExpression* pBody = pOperator->GetBodyExpression();
    ASSERT_NE(pBody, nullptr);
    EXPECT_EQ(m_context->EvaluateToNumber(pParsed), 8.0);
    const double dThree = 3.0;
    const double dTwo = 2.0;
    pFirst->SetValue(&dThree);
    pSecond->SetValue(&dTwo);
    EXPECT_EQ(m_context->EvaluateToNumber(pParsed), 9.0);
    EXPECT_EQ(pOperator->GetBodyExpression(), pBody) << "the same body";
    m_context->DeleteExpression(pParsed);
}

TEST_F(ExpressionOperator, VerifyingAgainReplacesTheBodyWithoutALeak)
{
    ASSERT_EQ(Define("pow", "number first, number second", "first^second"), 0);
    CQXExpression* pParsed = m_context.Parse("pow(2, 10)");
    ASSERT_NE(pParsed, nullptr);
    auto* pOperator = LastOperator<CQXExpressionOperator>(pParsed);
    ASSERT_NE(pOperator, nullptr);
    ASSERT_EQ(pOperator->VerifyOperands(), 0);
    long lObjects = CQXObject::GetLiveObjectCount();
    for (int nAgain = 0; nAgain < 3; ++nAgain) {
        ASSERT_EQ(pOperator->VerifyOperands(), 0);
        EXPECT_EQ(CQXObject::GetLiveObjectCount(), lObjects) << "the earlier body went";
    }
    EXPECT_EQ(m_context->EvaluateToNumber(pParsed), 1024.0);
    m_context->DeleteExpression(pParsed);
}

// Each body's result against the operator's return type: a value of the kind the
// operator returns is copied, any other refused, and a missing value is the kind's
// zero.
TEST_F(BodyResult, IsCopiedByItsOwnType)
{
    ASSERT_NE(m_context->CrtComplexVariable('G', "z", 3.0, 4.0), 0u);
    const std::string strLong(399, 'w');
    ASSERT_NE(m_context->CrtStringVariable('G', "long", 400, strLong.c_str()), 0u);
    ASSERT_EQ(m_context->DefineOperator('G', "nothing", "nofix", "void", nullptr, nullptr, "1"), 0);
    struct Case {
        const char* pszReturnType;
        const char* pszBody;
        long lError;
        char cType;
        double dReal;
        const char* pszText;
    };
    const std::string strCut(255, 'w');
    const Case kCases[] = {
        {"number", "2.5", 0, 'N', 2.5, nullptr},
        {"number", "z", 0, 'N', 3.0, nullptr},  // the real part of a complex value
        {"number", "nothing", 0, 'N', 0.0, nullptr},  // no value: 0
        {"number", "\"12\"", kErrorTypeMismatch, 0, 0.0, nullptr},
        {"number", "true", kErrorTypeMismatch, 0, 0.0, nullptr},
        {"string", "\"abc\"", 0, 'S', 0.0, "abc"},
        {"string", "long", 0, 'S', 0.0, strCut.c_str()},  // cut to the result's capacity
        {"string", "nothing", 0, 'S', 0.0, ""},
        {"string", "5", kErrorTypeMismatch, 0, 0.0, nullptr},
        {"boolean", "true", 0, 'B', 0.0, nullptr},
        {"boolean", "false", 0, 'B', 0.0, nullptr},
        {"boolean", "5", kErrorTypeMismatch, 0, 0.0, nullptr},
        {"boolean", "\"true\"", kErrorTypeMismatch, 0, 0.0, nullptr},
    };
    int nCase = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.pszReturnType << " from " << c.pszBody);
        std::string strName = "r" + std::to_string(nCase++);
        ASSERT_EQ(m_context->DefineOperator('G', strName.c_str(), "nofix", c.pszReturnType, nullptr, nullptr,
                                            c.pszBody),
                  0);
        char cType = m_context->Evaluate(strName.c_str());
        ASSERT_EQ(m_context->GetLastErrorID(), c.lError);
        EXPECT_EQ(Number("1 + 1"), 2.0);
        if (c.lError != 0)
            continue;
        cType = m_context->Evaluate(strName.c_str());
        EXPECT_EQ(cType, c.cType);
        if (c.cType == 'N') {
            EXPECT_EQ(m_context->GetLastRealResult(), c.dReal);
        }
        if (c.pszText) {
            EXPECT_STREQ(m_context->GetLastStringResult(), c.pszText);
        }
        if (c.cType == 'B') {
            EXPECT_EQ(m_context->GetLastBooleanResult(), std::strcmp(c.pszBody, "true") == 0);
        }
    }
}

TEST_F(BodyResult, AComplexResultGoesOnInComplexModeWhereItMay)
{
    ASSERT_NE(m_context->CrtComplexVariable('G', "z", 3.0, 4.0), 0u);
    ASSERT_EQ(Define("cz", "number d", "z", "complex"), 0);
    ASSERT_EQ(Define("cr", "number d", "d", "complex"), 0);
    // A real run that may not become complex fails.
    m_context->Evaluate("cz 0");
    EXPECT_EQ(m_context->GetLastErrorID(), kErrorResultIsComplex);
    // Allowed, the real run goes on in complex mode after the operator, whose value
    // is in place.
    m_context->SetAllowComplexResults(true);
    double dImaginary = 0.0;
    EXPECT_EQ(m_context->EvaluateToComplex("cz 0", &dImaginary), 3.0);
    EXPECT_EQ(dImaginary, 4.0);
    EXPECT_EQ(m_context->GetLastErrorID(), 0);
    EXPECT_EQ(m_context->EvaluateToComplex("cr 2", &dImaginary), 2.0);
    EXPECT_EQ(dImaginary, 0.0);
    EXPECT_EQ(m_context->GetLastResultType(), 'C');
    // A complex value as an operand makes the calling expression complex from the
    // start.
    EXPECT_EQ(m_context->EvaluateToComplex("cz(0) * 2", &dImaginary), 6.0);
    EXPECT_EQ(m_context->GetLastErrorID(), 0);
    EXPECT_EQ(dImaginary, 8.0);
}

// Operators whose bodies end with the code 'lCode': one compiled once ("e" and the
// code), one compiled at every call ("r"), and one of each calling the other two
// deep ("ee", "rr").
void DefineCodeOperators(CTestContext& context, long lCode)
{
    const std::string strCode = std::to_string(lCode);
    const std::string strBody = "seterror " + strCode + "; return n";
    // A recursive operator is declared first and given its body later.
    auto define = [&](const std::string& strName, const std::string& strOperatorBody, bool bRecursive) {
        const char* pszBody = bRecursive ? nullptr : strOperatorBody.c_str();
        ASSERT_EQ(context->DefineOperator('G', strName.c_str(), "prefix", "number", "number n", nullptr, pszBody), 0);
        if (bRecursive) {
            ASSERT_EQ(context->DefineOperator('G', strName.c_str(), strOperatorBody.c_str()), 0);
        }
    };
    define("e" + strCode, strBody, false);
    define("r" + strCode, strBody, true);
    define("ee" + strCode, "e" + strCode + "(n) + 1", false);
    define("rr" + strCode, "r" + strCode + "(n) * 2", true);
}

// A code a body's script sets ends the whole evaluation as that error, at any depth
// and in every mode: also the codes 200 and 1000, which the calling run would
// otherwise take for a switch to complex mode or a normal exit.
TEST(ScriptErrorCode, SetInABodyEndsTheWholeEvaluation)
{
    CTestContext real;
    CTestContext allowing([](CQXExecutor& context) { context.SetAllowComplexResults(true); });
    CTestContext forcing([](CQXExecutor& context) { context.SetForceComplexResults(true); });
    const long kCodes[] = {kStatusResultNeedsComplex, kStatusNormalExit, kStatusErrorCodeSet, 5, 10001};
    for (CTestContext* pContext : {&real, &allowing, &forcing}) {
        CTestContext& context = *pContext;
        context->CrtNumericVariable('G', "a", 0.0);
        for (long lCode : kCodes) {
            DefineCodeOperators(context, lCode);
            const std::string strCode = std::to_string(lCode);
            for (const char* pszOperator : {"e", "r", "ee", "rr"}) {
                std::string strText = std::string(pszOperator) + strCode + "(3) + 1; a = 1";
                ExpectErrorOnEveryPath(context, strText.c_str(), lCode);
                CQXExpression* pParsed = context.Parse(strText.c_str());
                ASSERT_NE(pParsed, nullptr);
                context->EvaluateToNumber(pParsed);
                EXPECT_EQ(context->GetLastErrorID(), lCode) << strText << ", parsed, run again";
                context->DeleteExpression(pParsed);
            }
        }
        EXPECT_EQ(context->GetNumericVariableValue('G', "a"), 0.0) << "no statement after the call ran";
    }
}

TEST_F(RecursiveOperator, EachCallCompilesAFreshBodyBoundToItsOperands)
{
    ASSERT_EQ(Define("dbl", "number x", nullptr), 0);
    ASSERT_EQ(Define("quad", "number x", "dbl(dbl(x))"), 0) << "an operator defined over one declared";
    ASSERT_EQ(m_context->DefineOperator('G', "dbl", "y = x + x; y"), 0);
    EXPECT_EQ(Number("quad 3"), 12.0);
    CQXExpression* pParsed = m_context.Parse("dbl 5");
    ASSERT_NE(pParsed, nullptr);
    long lObjects = CQXObject::GetLiveObjectCount();
    EXPECT_EQ(m_context->EvaluateToNumber(pParsed), 10.0);
    EXPECT_EQ(m_context->EvaluateToNumber(pParsed), 10.0);
    EXPECT_EQ(CQXObject::GetLiveObjectCount(), lObjects) << "each call's body goes with the call";
    m_context->DeleteExpression(pParsed);
    ASSERT_NE(m_context->CrtComplexVariable('G', "z", 1.0, 1.0), 0u);
    m_context->SetAllowComplexResults(true);
    pParsed = m_context.Parse("dbl z");
    ASSERT_NE(pParsed, nullptr);
    EXPECT_TRUE(pParsed->IsComplex()) << "a complex operand makes the calling expression complex";
    m_context->DeleteExpression(pParsed);
}

TEST_F(RecursiveOperator, FactorialCallsItself)
{
    ASSERT_EQ(Define("fact", "number x", nullptr), 0);
    ASSERT_EQ(m_context->DefineOperator('G', "fact",
                                        "if (x>0) then return (x * fact( x-1 )); else return 1; end"),
              0);
    EXPECT_EQ(Number("fact( 6 )"), 720.0);
    EXPECT_EQ(Number("fact( 0 )"), 1.0);
}

// An operator that calls itself without end.
void DefineEndless(CTestContext& context)
{
    ASSERT_EQ(context->DefineOperator('G', "loop", "prefix", "number", "number x", nullptr, nullptr), 0);
    ASSERT_EQ(context->DefineOperator('G', "loop", "loop(x + 1)"), 0);
}

TEST_F(RecursiveOperator, EndlessRecursionStopsWithAFullStackAndLeavesTheContextUsable)
{
    DefineEndless(m_context);
    Number("1");  // the context makes its resolver on the first run and keeps it
    long lObjects = CQXObject::GetLiveObjectCount();
    for (int nRun = 0; nRun < 2; ++nRun) {
        Number("loop 0", kErrorStackFull);
        EXPECT_EQ(CQXObject::GetLiveObjectCount(), lObjects) << "every body went";
        EXPECT_EQ(Number("2 * 21"), 42.0);
    }
    CQXExpression* pParsed = m_context.Parse("loop 0");
    ASSERT_NE(pParsed, nullptr);
    m_context->EvaluateToNumber(pParsed);
    EXPECT_EQ(m_context->GetLastErrorID(), kErrorStackFull);
    m_context->DeleteExpression(pParsed);
}

TEST_F(RecursiveOperator, EndlessRecursionStopsWithinTheDefaultStackOfAThread)
{
    long lError = 0;
    std::thread([&] {
        CTestContext context;
        DefineEndless(context);
        context->EvaluateToNumber("loop 0");
        lError = context->GetLastErrorID();
    }).join();
    EXPECT_EQ(lError, kErrorStackFull);
}

// Host functions that evaluate in the context running them, 'g_lLevels' calls deep.
CQXExecutor* g_pNestingContext = nullptr;
long g_lLevels = 0;

long NestOnce(unsigned long long)
{
    if (--g_lLevels <= 0)
        return 0;
    g_pNestingContext->EvaluateToNumber("nest 0");
    return g_pNestingContext->GetLastErrorID();
}

// Nested calls up to the bound run; one more fails with 1020, on a thread's default
// stack.
TEST_F(RecursiveOperator, CallsNestUpToTheBoundAndNoFurther)
{
    struct Case { long lLevels; long lError; };
    const Case kCases[] = {{CQXExecutor::kMaxUserOperatorDepth, 0},
                           {CQXExecutor::kMaxUserOperatorDepth + 1, kErrorStackFull}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.lLevels);
        long lError = -1;
        std::thread([&] {
            CTestContext context;
            ASSERT_EQ(context->AttachOperator('G', "nest", "prefix", "number", "number x", nullptr, NestOnce), 0);
            g_pNestingContext = &*context;
            g_lLevels = c.lLevels;
            context->EvaluateToNumber("nest 0");
            lError = context->GetLastErrorID();
            EXPECT_EQ(context->EvaluateToNumber("nest 0"), 0.0) << "the count is back to 0";
            EXPECT_EQ(context->GetLastErrorID(), 0);
        }).join();
        EXPECT_EQ(lError, c.lError);
    }
}

TEST_F(DeletedOperator, ExpressionsBuiltWithItKeepRunningAndItsRecordGoesWithTheLast)
{
    ASSERT_EQ(Define("inc", "number x", "x + 1"), 0);
    ASSERT_EQ(Define("dec", "number x", "x - 1"), 0);
    CQXExpression* pIncrement = m_context.Parse("inc 1");
    CQXExpression* pDecrement = m_context.Parse("dec 1");
    ASSERT_NE(pIncrement, nullptr);
    ASSERT_NE(pDecrement, nullptr);
    EXPECT_EQ(Row("inc")->GetRefCount(), 1) << "held by the parsed expression's operator";
    ASSERT_EQ(m_context->DeleteOperator('G', "inc"), 0);
    EXPECT_EQ(Row("inc"), nullptr) << "the row left at once";
    EXPECT_EQ(m_context->EvaluateToNumber(pIncrement), 2.0);
    EXPECT_EQ(m_context->EvaluateToNumber(pIncrement), 2.0);
    // The record of "inc" goes with its expression; that of "dec" stays in its row.
    long lObjects = CQXObject::GetLiveObjectCount();
    m_context->DeleteExpression(pDecrement);
    long lDecrementGone = lObjects - CQXObject::GetLiveObjectCount();
    lObjects = CQXObject::GetLiveObjectCount();
    m_context->DeleteExpression(pIncrement);
    EXPECT_EQ(lObjects - CQXObject::GetLiveObjectCount(), lDecrementGone + 1);
    Number("inc 1", kErrorNotDefined);
    EXPECT_EQ(Number("dec 1"), 0.0);
}

TEST_F(DeletedOperator, ARecursiveOperatorDeletedBetweenCallsKeepsItsBody)
{
    ASSERT_EQ(Define("dbl", "number x", nullptr), 0);
    ASSERT_EQ(m_context->DefineOperator('G', "dbl", "x * 2"), 0);
    CQXExpression* pParsed = m_context.Parse("dbl 4");
    ASSERT_NE(pParsed, nullptr);
    ASSERT_EQ(m_context->DeleteOperator('G', "dbl"), 0);
    EXPECT_EQ(m_context->EvaluateToNumber(pParsed), 8.0) << "the body is compiled from the kept record";
    m_context->DeleteExpression(pParsed);
}

}  // namespace
