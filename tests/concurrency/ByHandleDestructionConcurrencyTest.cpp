// Contexts destroyed, and the library reset, while other threads run the contexts'
// parsed expressions by handle: every call gives the expression's outcome or, once
// the context is going, the neutral value, and nothing is used after it was freed.
// A thread the context was given to (it entered alone long enough, where the
// process barrier is to be had) is waited for like any other, also inside a host
// function.

#include "ThreadHarness.h"
#include "api/ApiHarness.h"

#include "QXProcessBarrier.h"

#include <atomic>
#include <thread>
#include <vector>

namespace {

constexpr int kRoundsPerDestruction = 12;
// More evaluations than a context takes before it is given to a thread entering it
// alone.
constexpr long kEvaluationsBeforeDestruction = 1500;
// Evaluations each evaluator makes of the stale handles once the destruction ran.
constexpr long kEvaluationsAfterDestruction = 200;
// Both parsed expressions give this, with x = 3.
constexpr double kLiveValue = 7.0;

// Twice its operand, slowly enough that destructions fall inside it.
long SlowTwice(QXHandle ullOperator)
{
    volatile double dSpin = 0.0;
    for (int i = 0; i < 300; ++i)
        dSpin = dSpin + i;
    return qxSetNumResult(ullOperator, 2.0 * qxGetNumParm(ullOperator, 0));
}

struct SDestruction {
    const char* pszWay;
    bool bPrivate;  // the destroyer's private context, else a public one
    bool (*pfnDestroy)();
};

const SDestruction kDestructions[] = {
    {"qxDestroyPublicContext", false, [] { return qxDestroyPublicContext("Raced"); }},
    {"qxDestroyPrivateContext", true, [] { return qxDestroyPrivateContext("Raced"); }},
    {"qxReset of a public context", false, qxReset},
    {"qxReset of the resetting thread's private context", true, qxReset},
    {"qxRelease", false, qxRelease},
};

// What the destroyer publishes for the evaluators each round.
struct SRound {
    std::atomic<QXHandle> aullParsed[2] = {0, 0};  // a plain run, and one through a host function
    std::atomic<CQXExecutor*> pContext{nullptr};
    std::atomic<int> nGeneration{0};
    std::atomic<int> nReady{0};  // evaluators that made kEvaluationsBeforeDestruction calls
    std::atomic<long> lEvaluations{0};
    std::atomic<int> nGivenSeen{0};  // rounds in which an evaluator was given the context
    std::atomic<bool> bStop{false};
};

// One call by handle of 'ullParsed', the way 'nWay' picks (most often the fast way
// of qxEvalExpHndlToNum); whether it gave the live outcome or the neutral one. The
// text calls return a buffer of the context, which the other evaluators' calls
// overwrite at once: only that they return counts.
bool GivesLiveOrNeutral(QXHandle ullParsed, long nWay)
{
    switch (nWay % 8) {
    case 1: {
        char cType = qxEvalExpHndl(ullParsed);
        return cType == 'N' || cType == 'X';
    }
    case 3:
        qxEvalExpHndlToStr(ullParsed);
        return true;
    case 5: {
        double dImag = -1.0;
        double dReal = qxEvalExpHndlToComp(ullParsed, &dImag);
        return (dReal == kLiveValue && dImag == 0.0) || (dReal == 0.0 && dImag == -1.0);
    }
    case 7:
        nWay % 16 == 7 ? qxRevertParsedExp(ullParsed) : qxAnnotateParsedExp(ullParsed);
        return true;
    default: {
        double dNumber = qxEvalExpHndlToNum(ullParsed);
        return dNumber == kLiveValue || dNumber == 0.0;
    }
    }
}

// Evaluates the round's handles until told to stop; the count of wrong outcomes.
int EvaluateUntilStopped(SRound& round)
{
    int nFailures = 0;
    int nGeneration = 0;
    long lMine = 0;
    while (!round.bStop.load()) {
        if (round.nGeneration.load() != nGeneration) {
            nGeneration = round.nGeneration.load();
            lMine = 0;
        }
        QXHandle ullParsed = round.aullParsed[lMine / 64 % 2].load();
        if (ullParsed == 0) {
            std::this_thread::yield();
            continue;
        }
        if (!GivesLiveOrNeutral(ullParsed, lMine))
            ++nFailures;
        // The destroyer waits for every evaluator to get here, so the context lives
        // while it is asked whether it was given.
        if (++lMine == kEvaluationsBeforeDestruction) {
            if (round.pContext.load()->GetOwner().IsGivenToCallingThread())
                ++round.nGivenSeen;
            ++round.nReady;
        }
        ++round.lEvaluations;
    }
    return nFailures;
}

// Makes the context "Raced" with x = 3 and its two parsed expressions, publishes
// them, and leaves the destroyer outside it, so that a lone evaluator earns it.
void PublishRound(SRound& round, const SDestruction& destruction)
{
    QXHandle ullContext = destruction.bPrivate ? qxCreatePrivateContext("Raced") : qxCreatePublicContext("Raced");
    ASSERT_NE(ullContext, 0u);
    ASSERT_NE(qxSetContext("Raced", false), 0u);
    ASSERT_NE(qxCreateNumVar('G', "x", 3.0), 0u);
    QXHandle ullPlain = qxParseExp("x * 2 + 1");
    QXHandle ullHosted = qxParseExp("slowtwice x + 1");
    ASSERT_NE(ullPlain, 0u);
    ASSERT_NE(ullHosted, 0u);
    ASSERT_TRUE(qxSetContext("Kovra", false));
    round.pContext = ContextOf(ullContext);
    round.nReady = 0;
    round.aullParsed[0] = ullPlain;
    round.aullParsed[1] = ullHosted;
    ++round.nGeneration;
}

template <typename T>
void WaitUntilAtLeast(const std::atomic<T>& tCount, T tAtLeast)
{
    while (tCount.load() < tAtLeast)
        std::this_thread::yield();
}

// Runs every way of destruction kRoundsPerDestruction times against 'nEvaluators'
// threads evaluating by handle; the rounds in which an evaluator was given the
// context before it went.
int RaceDestructionsWithEvaluators(int nEvaluators)
{
    qxInitialize(nullptr);
    AttachThread();
    EXPECT_EQ(qxLinkCallbackOp('C', "slowtwice", "prefix", "number", "number v", nullptr, SlowTwice), 0);
    SRound round;
    std::vector<int> failures(nEvaluators, 0);
    RunThreads(nEvaluators + 1, [&](int nThread, auto& sync) {
        sync.arrive_and_wait();
        if (nThread < nEvaluators) {
            failures[nThread] = EvaluateUntilStopped(round);
            return;
        }
        for (const SDestruction& destruction : kDestructions) {
            SCOPED_TRACE(destruction.pszWay);
            for (int nRound = 0; nRound < kRoundsPerDestruction; ++nRound) {
                PublishRound(round, destruction);
                WaitUntilAtLeast(round.nReady, nEvaluators);
                EXPECT_TRUE(destruction.pfnDestroy());
                WaitUntilAtLeast(round.lEvaluations, round.lEvaluations.load() + kEvaluationsAfterDestruction * nEvaluators);
                EXPECT_EQ(qxEvalExpHndlToNum(round.aullParsed[0]), 0.0) << "the handle names nothing";
            }
        }
        round.bStop = true;
    });
    for (int nThread = 0; nThread < nEvaluators; ++nThread)
        EXPECT_EQ(failures[nThread], 0) << "evaluator " << nThread;
    qxDeleteOp('C', "slowtwice");
    qxReset();
    return round.nGivenSeen.load();
}

TEST(ByHandleDestructionConcurrency, EvaluationsByHandleRacingEachDestructionGiveTheOutcomeOrNothing)
{
    RaceDestructionsWithEvaluators(4);
}

// A lone evaluator is given the context: it runs by the way that takes no locked
// instruction, and its destroyer must still see it inside, or see it find nothing.
TEST(ByHandleDestructionConcurrency, AThreadGivenTheContextIsWaitedForByItsDestroyer)
{
    if (!HasProcessBarrier())
        GTEST_SKIP() << "without the process barrier no thread is given a context";
    int nGiven = RaceDestructionsWithEvaluators(1);
    EXPECT_GT(nGiven, 0) << "the lone evaluator was never given the context";
}

}  // namespace
