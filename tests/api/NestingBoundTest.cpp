// Nesting of every kind (user operators calling themselves, host functions that
// evaluate, hops from context to context, error callbacks that evaluate) ends in
// 1020 before the calling thread's stack runs out, on a thread with a small stack
// and on the main thread, and leaves the context usable.

#include "NestingHarness.h"

#include "QXErrorID.h"

#include <functional>

namespace {

// Room for sumto(700) many times over.
constexpr std::size_t kLargeStack = 16 * 1024 * 1024 * kFrameGrowth;

// The threads each test runs on.
struct SThread {
    const char* pszName;
    std::size_t cbStack;  // 0: the main thread
};
const SThread kThreads[] = {{"a thread with a 128 KiB stack", kSmallStack}, {"the main thread", 0}};

void RunOn(const SThread& thread, const std::function<void()>& fnWork)
{
    SCOPED_TRACE(thread.pszName);
    if (thread.cbStack == 0)
        fnWork();
    else
        RunOnStackOf(thread.cbStack, fnWork);
}

TEST_F(NestingBound, EveryKindOfNestingEndsWithAFullStack)
{
    struct Case { const char* pszKind; const char* pszText; };
    const Case kCases[] = {
        {"a runaway user operator", "runaway(0)"},
        {"a host function evaluating in its own context", "hrec(100000)"},
        {"host functions hopping through 64 contexts", "hop(0)"},
    };
    for (const SThread& thread : kThreads) {
        for (const Case& c : kCases) {
            SCOPED_TRACE(c.pszKind);
            RunOn(thread, [&] {
                for (int nRun = 0; nRun < 2; ++nRun) {
                    qxSetContext(HopContextName(0).c_str(), false);
                    qxEvalExpStrToNum(c.pszText);
                    EXPECT_EQ(qxGetLastErrorID(), kErrorStackFull);
                    EXPECT_STREQ(qxGetLastErrorText(), "The stack is full");
                    ExpectUsableAfterwards();
                }
            });
        }
    }
}

// sumto(700) needs more than a 128 KiB stack, where it ends in 1020; a large stack
// holds it.
TEST_F(NestingBound, ADeepRecursionRunsWhereTheStackHoldsIt)
{
    RunOnStackOf(kSmallStack, [] {
        qxSetContext(HopContextName(0).c_str(), false);
        qxEvalExpStrToNum("sumto(700)");
        EXPECT_EQ(qxGetLastErrorID(), kErrorStackFull);
        ExpectUsableAfterwards();
    });
    RunOnStackOf(kLargeStack, [] {
        qxSetContext(HopContextName(0).c_str(), false);
        EXPECT_EQ(qxEvalExpStrToNum("sumto(700)"), 245350.0);
        EXPECT_EQ(qxGetLastErrorID(), 0);
    });
}

// What the error callback evaluates, and how often it was called.
const char* g_pszEvaluatedOnError = nullptr;
int g_nErrorCalls = 0;

void EvaluateOnError(long)
{
    ++g_nErrorCalls;
    qxEvalExpStrToNum(g_pszEvaluatedOnError);
}

// The callback's own failure calls no callback; the failed evaluation keeps its error.
TEST_F(NestingBound, AnErrorCallbackThatEvaluatesFailingTextIsNotCalledForItsOwnFailure)
{
    const char* const kFailingTexts[] = {"1 +* )", "runaway(0)", "hrec(100000)"};
    for (const SThread& thread : kThreads) {
        for (const char* pszFailing : kFailingTexts) {
            SCOPED_TRACE(pszFailing);
            RunOn(thread, [&] {
                qxSetContext(HopContextName(0).c_str(), false);
                ASSERT_TRUE(qxSetErrorCallback(EvaluateOnError));
                g_pszEvaluatedOnError = pszFailing;
                g_nErrorCalls = 0;
                qxEvalExpStrToNum("runaway(0)");
                EXPECT_EQ(g_nErrorCalls, 1);
                EXPECT_EQ(qxGetLastErrorID(), kErrorStackFull);
                qxEvalExpStrToNum("(1");
                EXPECT_EQ(g_nErrorCalls, 2) << "the next failure calls it again";
                EXPECT_EQ(qxGetLastErrorID(), kErrorMissingRightParen);
                qxClearErrorCallback();
                ExpectUsableAfterwards();
            });
        }
    }
}

}  // namespace
