// Nesting of every kind (user operators calling themselves, host functions that
// evaluate, hops from context to context, error callbacks that evaluate) ends in
// 1020 before the calling thread's stack runs out, on a thread with a small stack
// and on the main thread, and leaves the context usable.

#include "AddressSanitizer.h"
#include "ApiHarness.h"

#include "QXErrorID.h"

#include <pthread.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

namespace {

// A common default stack for secondary threads. Unoptimised frames under
// AddressSanitizer, with their redzones, are many times larger.
#if defined(KOVRA_ASAN)
constexpr std::size_t kFrameGrowth = 4;
#else
constexpr std::size_t kFrameGrowth = 1;
#endif
constexpr std::size_t kSmallStack = 128 * 1024 * kFrameGrowth;
// Room for sumto(700) many times over.
constexpr std::size_t kLargeStack = 16 * 1024 * 1024 * kFrameGrowth;
constexpr int kHopContexts = 64;

// Runs 'fnWork' on a new thread whose stack is 'cbStack' bytes, and waits for it.
void RunOnThreadOfSize(std::size_t cbStack, const std::function<void()>& fnWork)
{
    pthread_attr_t tAttributes;
    ASSERT_EQ(pthread_attr_init(&tAttributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&tAttributes, cbStack), 0);
    pthread_t tThread;
    auto pfnRun = [](void* pWork) -> void* {
        (*static_cast<const std::function<void()>*>(pWork))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&tThread, &tAttributes, pfnRun, const_cast<std::function<void()>*>(&fnWork)), 0);
    pthread_attr_destroy(&tAttributes);
    ASSERT_EQ(pthread_join(tThread, nullptr), 0);
}

// The bytes of a new thread's stack above its first frame: the C library keeps the
// thread's descriptor and static TLS block there, whose size differs from machine to
// machine and can take much of a small stack.
std::size_t ThreadStackTakenBeforeItsWork()
{
    std::size_t cbTaken = 0;
    RunOnThreadOfSize(kSmallStack, [&] {
        pthread_attr_t tAttributes;
        ASSERT_EQ(pthread_getattr_np(pthread_self(), &tAttributes), 0);
        void* pLowEnd = nullptr;
        std::size_t cbStack = 0;
        ASSERT_EQ(pthread_attr_getstack(&tAttributes, &pLowEnd, &cbStack), 0);
        pthread_attr_destroy(&tAttributes);
        auto uTop = reinterpret_cast<std::uintptr_t>(pLowEnd) + cbStack;
        cbTaken = uTop - reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    });
    return cbTaken;
}

// Runs 'fnWork' on a new thread with 'cbStack' bytes free for its frames.
void RunOnStackOf(std::size_t cbStack, const std::function<void()>& fnWork)
{
    static const std::size_t cbTaken = ThreadStackTakenBeforeItsWork();
    RunOnThreadOfSize(cbStack + cbTaken, [&] {
        SCOPED_TRACE(testing::Message() << "a thread with " << cbStack << " bytes for frames and " << cbTaken
                                        << " taken before them");
        fnWork();
    });
}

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

std::string HopContextName(int nContext)
{
    return "hop" + std::to_string(nContext % kHopContexts);
}

// hrec(n): 0 for n <= 0, else one more than hrec(n - 1), evaluated in its own context.
long EvaluateOneLevelLess(QXHandle ullOperator)
{
    double dLevel = qxGetNumParm(ullOperator, 0);
    if (dLevel <= 0)
        return qxSetNumResult(ullOperator, 0.0);
    char szText[64];
    std::snprintf(szText, sizeof szText, "hrec(%.0f)", dLevel - 1);
    double dBelow = qxEvalExpStrToNum(szText);
    long lError = qxGetLastErrorID();
    return lError != 0 ? lError : qxSetNumResult(ullOperator, dBelow + 1);
}

// hop(n): evaluates hop(n + 1) in the next of the hop contexts, endlessly.
long HopToTheNextContext(QXHandle ullOperator)
{
    int nNext = static_cast<int>(qxGetNumParm(ullOperator, 0)) + 1;
    qxSetContext(HopContextName(nNext).c_str(), false);
    qxEvalExpStrToNum(("hop(" + std::to_string(nNext) + ")").c_str());
    return qxGetLastErrorID();
}

// The nesting operators, in the current context.
void DefineNestingOperators()
{
    ASSERT_EQ(qxDefineExpOp('G', "runaway", "prefix", "number", "number x", nullptr, nullptr), 0);
    ASSERT_EQ(qxDefineExpOpStr('G', "runaway", "return runaway(x + 1)"), 0);
    ASSERT_EQ(qxDefineExpOp('G', "sumto", "prefix", "number", "number x", nullptr, nullptr), 0);
    ASSERT_EQ(qxDefineExpOpStr('G', "sumto", "if (x > 0) then return (x + sumto(x - 1)); else return 0; end"), 0);
    ASSERT_EQ(qxLinkCallbackOp('G', "hrec", "prefix", "number", "number n", nullptr, EvaluateOneLevelLess), 0);
    ASSERT_EQ(qxLinkCallbackOp('G', "hop", "prefix", "number", "number n", nullptr, HopToTheNextContext), 0);
}

// Every thread starts in the first hop context, whose fellows have the same
// operators.
class NestingBound : public ApiTest {
protected:
    void SetUp() override
    {
        ApiTest::SetUp();
        for (int i = kHopContexts - 1; i >= 0; --i) {
            ASSERT_NE(qxCreatePublicContext(HopContextName(i).c_str()), 0u);
            ASSERT_NE(qxSetContext(HopContextName(i).c_str(), false), 0u);
            DefineNestingOperators();
        }
    }
};

// The context the nesting began in works on, its level count back at 0.
void ExpectUsableAfterwards()
{
    qxSetContext(HopContextName(0).c_str(), false);
    EXPECT_EQ(qxEvalExpStrToNum("sumto(10)"), 55.0);
    EXPECT_EQ(qxGetLastErrorID(), 0);
    EXPECT_EQ(qxEvalExpStrToNum("hrec(3)"), 3.0);
    EXPECT_EQ(qxGetLastErrorID(), 0);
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
