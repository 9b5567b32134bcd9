// Calls by handle on a thread the context is given to take a way of their own,
// which runs a parsed expression's plain steps without the general evaluation. Its
// outcomes are the general way's: the number to the bit, the last error, the result
// type and the error callback; and whatever happens inside, the thread leaves.

#include "ApiHarness.h"

#include "QXErrorID.h"
#include "QXExpression.h"
#include "QXProcessBarrier.h"

#include <cstring>
#include <functional>
#include <stdexcept>

namespace {

// More entries than a context takes before it is given to the thread entering it.
constexpr int kEntriesToEarnTheContext = 2000;

long g_lErrorsHeard = 0;
std::function<void()> g_fnOnError;

void HearError(long)
{
    ++g_lErrorsHeard;
    if (g_fnOnError)
        g_fnOnError();
}

std::function<long(QXHandle)> g_fnHost;

long CallHost(QXHandle ullOperator)
{
    return g_fnHost(ullOperator);
}

struct SOutcome {
    double dNumber;
    long lErrorID;
    char cResultType;
    long lErrorsHeard;
};

// One evaluation after a known last result, which a failure returns.
template <typename F>
SOutcome OutcomeOf(F fnEvaluate)
{
    qxEvalExpStrToNum("7");
    g_lErrorsHeard = 0;
    double dNumber = fnEvaluate();
    return {dNumber, qxGetLastErrorID(), qxGetLastResultType(), g_lErrorsHeard};
}

void ExpectSameOutcome(const SOutcome& tGiven, const SOutcome& tGeneral)
{
    EXPECT_EQ(std::memcmp(&tGiven.dNumber, &tGeneral.dNumber, sizeof(double)), 0)
        << tGiven.dNumber << " against " << tGeneral.dNumber;
    EXPECT_EQ(tGiven.lErrorID, tGeneral.lErrorID);
    EXPECT_EQ(tGiven.cResultType, tGeneral.cResultType);
    EXPECT_EQ(tGiven.lErrorsHeard, tGeneral.lErrorsHeard);
}

class GivenContextEvaluation : public ApiTest {
protected:
    void SetUp() override
    {
        ApiTest::SetUp();
        if (!HasProcessBarrier())
            GTEST_SKIP() << "without the process barrier no thread is given a context";
        ASSERT_TRUE(qxLinkNumVar('G', "x", &m_dX));
        ASSERT_TRUE(qxLinkNumVar('G', "y", &m_dY));
        ASSERT_TRUE(qxLinkNumVar('G', "d", &m_dZero));
        ASSERT_TRUE(qxSetErrorCallback(HearError));
        QXHandle ullEarner = qxParseExp("x + 1");
        for (int i = 0; i < kEntriesToEarnTheContext; ++i)
            qxEvalExpHndlToNum(ullEarner);
        qxDeleteExp(ullEarner);
        ASSERT_TRUE(IsGiven()) << "a thread entering alone is given the context";
    }
    void TearDown() override
    {
        qxSetErrorCallback(nullptr);
        g_fnOnError = nullptr;
        // The primary context outlives the reset: its links to this fixture go first.
        for (const char* pszName : {"x", "y", "d"})
            qxDeleteVar('G', pszName);
        ApiTest::TearDown();
    }
    static bool IsGiven() { return CurrentContext()->GetOwner().IsGivenToCallingThread(); }

private:
    double m_dX = 1.5;
    double m_dY = -2.25;
    double m_dZero = 0.0;
};

// Each row once bound runs by the given way, but for the last, which calls an
// operator: finished runs, failed steps, runs whose steps call kernels, and a
// result that is no number.
TEST_F(GivenContextEvaluation, EveryOutcomeIsTheGeneralWays)
{
    ASSERT_EQ(qxLinkCallbackOp('G', "twice", "prefix", "number", "number v", nullptr, CallHost), 0);
    g_fnHost = [](QXHandle h) { return qxSetNumResult(h, 2.0 * qxGetNumParm(h, 0)); };
    struct Case {
        const char* pszText;
        bool bHoldsPlainRun;
    };
    const Case kCases[] = {
        {"x", true},                      // an operand alone: no step
        {"y + x", true},
        {"(2 * y + 2 * x)", true},
        {"x / ((x + y) + (x - y)) / y", true},
        {"6 / d", true},                  // fails with division by zero
        {"x - y / d + 1", true},          // fails after a step that succeeded
        {"sin(x) + cos(y) * 2", true},    // runs in the loop that calls kernels
        // A run that calls kernels from its first step, one whose kernel fails there
        // or after other steps, one that ends in no number and one that returns.
        {"sin(x)", true},
        {"ln(d)", true},
        {"x + ln(d - 1) * 2", true},
        {"y^0.5", true},                  // real only: fails
        {"cos(y) < x", true},
        {"s = 0; i = 0; while (i < 4) do s = s + sin(i); i = i + 1; next; return s", true},
        {"x < y", true},                  // ends in a boolean
        {"r = 0; if (x < y) then r = 1; end; r * 2", true},
        {"sqrt(-x)", true},               // real only: fails
        // Folded constants, which a run passes over: read after them, failing after
        // them, last.
        {"(x^2 / sin(2 * pi / y)) - x / 2", true},
        {"x * 2 + 2 / 3 * y", true},
        {"x - 2 * pi / d", true},
        {"z = x * 2; 2 * pi", true},
        {"twice x + 1", false},           // calls a host function
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszText);
        QXHandle ullParsed = qxParseExp(c.pszText);
        ASSERT_NE(ullParsed, 0u);
        auto* pParsed = static_cast<CQXExpression*>(CQXLinkedObject::GetObject(ullParsed));
        qxEvalExpHndlToNum(ullParsed);  // binds the steps
        EXPECT_EQ(pParsed->HoldsPlainRun(), c.bHoldsPlainRun);
        ASSERT_TRUE(IsGiven());
        SOutcome tGiven = OutcomeOf([&] { return qxEvalExpHndlToNum(ullParsed); });
        SOutcome tGeneral = OutcomeOf([&] { return qxEvalExpStrToNum(c.pszText); });
        ExpectSameOutcome(tGiven, tGeneral);
        EXPECT_TRUE(IsGiven()) << "the thread left the context it was given";
        EXPECT_FALSE(CurrentContext()->GetOwner().IsHeldByCallingThread()) << "the thread stayed inside";
        qxDeleteExp(ullParsed);
    }
    qxDeleteOp('G', "twice");
}

// A bound run that asks for complex mode fails while complex results are not
// allowed; once they are, it goes on in complex mode, and its result is read as the
// complex value it is, not through the real steps' bindings, on that run as on every
// later one. The given way, the general way of a thread that never looked the handle
// up, and the text agree.
TEST_F(GivenContextEvaluation, ARunThatTurnsComplexReportsItsComplexResult)
{
    const char* pszText = "sqrt(y) * 2 + x";
    QXHandle ullParsed = qxParseExp(pszText);
    ASSERT_NE(ullParsed, 0u);
    for (int nRun = 0; nRun < 5; ++nRun) {
        SCOPED_TRACE(nRun);
        const bool bAllowed = nRun >= 2;
        qxSetAllowComplexResults(bAllowed);
        SOutcome tGiven = OutcomeOf([&] { return qxEvalExpHndlToNum(ullParsed); });
        SOutcome tGeneral = OutcomeOf([&] { return qxEvalExpStrToNum(pszText); });
        ExpectSameOutcome(tGiven, tGeneral);
        EXPECT_EQ(tGiven.lErrorID, bAllowed ? 0 : kErrorResultIsComplex);
        if (bAllowed) {
            EXPECT_EQ(tGiven.cResultType, 'C');
        }
    }
    double dOtherThread = 0.0;
    RunOnNewThread([&] { dOtherThread = qxEvalExpHndlToNum(ullParsed); });
    EXPECT_EQ(dOtherThread, 1.5);
    EXPECT_EQ(qxGetLastResultType(), 'C');
    qxDeleteExp(ullParsed);
}

// Steps bound in radians take no angle factor: after the host changes the unit, the
// given way computes in the new unit, as the text does, whichever unit it was
// bound in.
TEST_F(GivenContextEvaluation, AChangeOfTheAngleUnitReachesTheBoundSteps)
{
    const char* pszText = "sin(x * 2) + cos(y) - tan(x)";
    QXHandle ullParsed = qxParseExp(pszText);
    ASSERT_NE(ullParsed, 0u);
    for (char cUnit : {'R', 'D', 'R', 'G', 'M', 'R'}) {
        SCOPED_TRACE(cUnit);
        qxSetAngleUnit(cUnit);
        SOutcome tGiven = OutcomeOf([&] { return qxEvalExpHndlToNum(ullParsed); });
        SOutcome tGeneral = OutcomeOf([&] { return qxEvalExpStrToNum(pszText); });
        ExpectSameOutcome(tGiven, tGeneral);
        EXPECT_TRUE(IsGiven());
    }
    qxSetAngleUnit('D');
    qxDeleteExp(ullParsed);
}

// A host function inside a run by the given way that evaluates by handle in the
// same context enters it again, and the outer run goes on.
TEST_F(GivenContextEvaluation, AHostFunctionEvaluatingByHandleInsideEntersAgain)
{
    ASSERT_EQ(qxLinkCallbackOp('G', "inner", "prefix", "number", "number v", nullptr, CallHost), 0);
    QXHandle ullInner = qxParseExp("x * 10");
    QXHandle ullOuter = qxParseExp("inner y + 1");
    g_fnHost = [&](QXHandle h) { return qxSetNumResult(h, qxGetNumParm(h, 0) + qxEvalExpHndlToNum(ullInner)); };
    qxEvalExpHndlToNum(ullInner);
    EXPECT_EQ(qxEvalExpHndlToNum(ullOuter), -2.25 + 15.0 + 1.0);
    EXPECT_EQ(qxEvalExpHndlToNum(ullOuter), -2.25 + 15.0 + 1.0);
    EXPECT_EQ(qxGetLastErrorID(), 0);
    EXPECT_TRUE(IsGiven());
    qxDeleteExp(ullOuter);
    qxDeleteExp(ullInner);
    qxDeleteOp('G', "inner");
}

// An error callback that throws through a failed plain run leaves the call with its
// neutral value; the thread is outside afterwards, so another thread can enter.
TEST_F(GivenContextEvaluation, AnErrorCallbackThrowingThroughAPlainRunLeavesTheContext)
{
    QXHandle ullParsed = qxParseExp("6 / d");
    qxEvalExpHndlToNum(ullParsed);
    g_fnOnError = [] { throw std::runtime_error("host failure"); };
    EXPECT_EQ(qxEvalExpHndlToNum(ullParsed), 0.0);
    g_fnOnError = nullptr;
    EXPECT_EQ(qxGetLastErrorID(), kErrorDivisionByZero);
    QXHandle ullOther = qxParseExp("x + y");
    double dOther = 0.0;
    RunOnNewThread([&] { dOther = qxEvalExpHndlToNum(ullOther); });
    EXPECT_EQ(dOther, 1.5 - 2.25) << "another thread entered";
    EXPECT_EQ(qxEvalExpHndlToNum(ullOther), 1.5 - 2.25);
    EXPECT_EQ(qxGetLastErrorID(), 0);
    qxDeleteExp(ullOther);
    qxDeleteExp(ullParsed);
}

}  // namespace
