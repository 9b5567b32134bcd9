// Threads that meet in one context take turns in it, call by call: threads that never
// select a context all work in the primary one, threads select one public context
// without taking its lock or are given it as the default, threads run one parsed
// expression by its handle. Every
// result is exact and no update is lost. A host callback that evaluates in the
// context it runs in goes on.

#include "ThreadHarness.h"
#include "api/ApiHarness.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kThreads = 8;
constexpr int kRounds = 2500;

// One thread's rounds in its current context, which the other threads use as well;
// the count of results that were not exact. The context's global "n" counts one
// step per round of every thread. Text results live in the context's buffers, which
// the next call of any thread reuses, so of those only the presence is checked.
int RunRounds(int nThread)
{
    std::string strOwn = "x" + std::to_string(nThread);
    const char* pszOwn = strOwn.c_str();
    int nFailures = qxCreateNumVar('G', pszOwn, 0.0) == 0 ? 1 : 0;
    std::string strFormula = strOwn + " * 2 + 1";
    QXHandle ullOwn = qxParseExp(strFormula.c_str());
    if (ullOwn == 0)
        ++nFailures;
    char szText[64];
    for (int i = 0; i < kRounds; ++i) {
        // Every number here is an exact double.
        std::snprintf(szText, sizeof szText, "%d*(%d+4) - 1/4", i, nThread);
        if (qxEvalExpStrToNum(szText) != i * (nThread + 4) - 0.25)
            ++nFailures;
        if (!qxSetNumVar('G', pszOwn, i) || qxEvalExpHndlToNum(ullOwn) != 2.0 * i + 1 ||
            qxGetNumVarValue('G', pszOwn) != i)
            ++nFailures;
        if (qxEvalExpStrToNum("n = n + 1") < 1.0)
            ++nFailures;
        if (!qxCheckExp("(1+") || !qxAnnotateExp("1+2"))
            ++nFailures;
        qxSetAngleUnit('D');
        if (qxGetAngleUnit() != 'D')
            ++nFailures;
        if (i % 64 == 0) {
            QXHandle ullPassing = qxParseExp("2*(3+4)");
            if (qxEvalExpHndlToNum(ullPassing) != 14.0)
                ++nFailures;
            qxDeleteExp(ullPassing);
        }
    }
    qxDeleteExp(ullOwn);
    if (qxDeleteVar('G', pszOwn) != 0)
        ++nFailures;
    return nFailures;
}

// Every thread's rounds in the calling thread's current context, and the count they
// leave in its "n".
void ExpectRoundsExact(void (*pfnSelectContext)())
{
    ASSERT_NE(qxCreateNumVar('G', "n", 0.0), 0u);
    std::vector<int> failures(kThreads, 0);
    RunThreads(kThreads, [&](int nThread, auto& sync) {
        pfnSelectContext();
        sync.arrive_and_wait();
        failures[nThread] = RunRounds(nThread);
    });
    for (int nThread = 0; nThread < kThreads; ++nThread)
        EXPECT_EQ(failures[nThread], 0) << "thread " << nThread;
    EXPECT_EQ(qxGetNumVarValue('G', "n"), static_cast<double>(kThreads) * kRounds);
    EXPECT_EQ(qxDeleteVar('G', "n"), 0);
}

TEST(ContextSerialisation, ThreadsWithoutAContextOfTheirOwnShareThePrimaryOneExactly)
{
    qxInitialize(nullptr);
    AttachThread();
    ExpectRoundsExact([] {});
    qxReset();
}

TEST(ContextSerialisation, ThreadsInAPublicContextWithoutItsLockTakeTurns)
{
    qxInitialize(nullptr);
    ASSERT_NE(qxCreatePublicContext("Shared"), 0u);
    ASSERT_NE(qxSetContext("Shared", false), 0u);
    ExpectRoundsExact([] { qxSetContext("Shared", false); });
    qxReset();
}

TEST(ContextSerialisation, ThreadsGivenAPublicDefaultContextTakeTurns)
{
    qxInitialize(nullptr);
    ASSERT_NE(qxCreatePublicContext("Default"), 0u);
    ASSERT_TRUE(qxSetDefaultContext("Default"));
    ASSERT_NE(qxSetContext("Default", false), 0u);
    // The threads attach to it at their first call.
    ExpectRoundsExact([] {});
    qxReset();
}

// Threads run one parsed expression, the first alone for 'nRunsAlone' runs before
// the others start. Each run gives the next count: every count from 1 on comes back
// exactly once.
void ExpectEachCountOnce(int nRunsAlone)
{
    qxInitialize(nullptr);
    AttachThread();
    ASSERT_NE(qxCreateNumVar('G', "m", 0.0), 0u);
    QXHandle ullCount = qxParseExp("m = m + 1");
    ASSERT_NE(ullCount, 0u);
    std::vector<std::vector<double>> counts(kThreads);
    RunThreads(kThreads, [&](int nThread, auto& sync) {
        for (int i = 0; nThread == 0 && i < nRunsAlone; ++i)
            counts[nThread].push_back(qxEvalExpHndlToNum(ullCount));
        sync.arrive_and_wait();
        for (int i = 0; i < kRounds; ++i)
            counts[nThread].push_back(qxEvalExpHndlToNum(ullCount));
    });
    std::vector<double> all;
    for (const std::vector<double>& own : counts)
        all.insert(all.end(), own.begin(), own.end());
    std::sort(all.begin(), all.end());
    for (std::size_t i = 0; i < all.size(); ++i)
        ASSERT_EQ(all[i], static_cast<double>(i + 1));
    EXPECT_EQ(qxGetNumVarValue('G', "m"), static_cast<double>(kThreads) * kRounds + nRunsAlone);
    qxDeleteExp(ullCount);
    EXPECT_EQ(qxDeleteVar('G', "m"), 0);
    qxReset();
}

TEST(ContextSerialisation, ThreadsRunningOneParsedExpressionTakeTurns)
{
    ExpectEachCountOnce(0);
}

// The first thread has been given the context, and runs by the given way until the
// others take it back.
TEST(ContextSerialisation, ThreadsTakeTurnsWithTheThreadGivenTheContext)
{
    ExpectEachCountOnce(3 * kRounds);
}

// Set by the callback below.
long lCallbackID = 0;
long lCallbackError = 0;
double dCallbackResult = 0.0;

TEST(ContextSerialisation, ACallbackEvaluatesInTheContextItRunsIn)
{
    qxInitialize(nullptr);
    AttachThread();
    ASSERT_TRUE(qxSetErrorCallback([](long lID) {
        lCallbackID = lID;
        lCallbackError = qxGetLastErrorID();
        dCallbackResult = qxEvalExpStrToNum("2*(3+4)");
    }));
    qxEvalExpStrToNum("(1+");
    EXPECT_NE(lCallbackID, 0);
    EXPECT_EQ(lCallbackError, lCallbackID) << "the callback reads the failure it was called for";
    EXPECT_EQ(dCallbackResult, 14.0);
    qxClearErrorCallback();
    qxReset();
}

}  // namespace
