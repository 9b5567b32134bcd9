// Helpers for the tests of nesting: work on a thread with a stack of a given size,
// and hop contexts whose operators nest in every way (a runaway user operator, a
// recursion that ends, a host function that evaluates in its own context, host
// functions hopping from context to context), each bounded only by the stack.
#pragma once

#include "AddressSanitizer.h"
#include "ApiHarness.h"
#include "ThreadStack.h"

#include <pthread.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

// A common default stack for secondary threads. Unoptimised frames under
// AddressSanitizer, with their redzones, are many times larger.
#if defined(KOVRA_ASAN)
inline constexpr std::size_t kFrameGrowth = 4;
#else
inline constexpr std::size_t kFrameGrowth = 1;
#endif
inline constexpr std::size_t kSmallStack = 128 * 1024 * kFrameGrowth;
inline constexpr int kHopContexts = 64;

// Runs 'fnWork' on a new thread whose stack is 'cbStack' bytes, and waits for it.
inline void RunOnThreadOfSize(std::size_t cbStack, const std::function<void()>& fnWork)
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
inline std::size_t ThreadStackTakenBeforeItsWork()
{
    std::size_t cbTaken = 0;
    RunOnThreadOfSize(kSmallStack, [&] {
        SThreadStack tStack = ReadThreadStack();
        ASSERT_NE(tStack.cbStack, 0u);
        cbTaken = tStack.uLowEnd + tStack.cbStack - reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    });
    return cbTaken;
}

// Runs 'fnWork' on a new thread with 'cbStack' bytes free for its frames.
inline void RunOnStackOf(std::size_t cbStack, const std::function<void()>& fnWork)
{
    static const std::size_t cbTaken = ThreadStackTakenBeforeItsWork();
    RunOnThreadOfSize(cbStack + cbTaken, [&] {
        SCOPED_TRACE(testing::Message() << "a thread with " << cbStack << " bytes for frames and " << cbTaken
                                        << " taken before them");
        fnWork();
    });
}

inline std::string HopContextName(int nContext)
{
    return "hop" + std::to_string(nContext % kHopContexts);
}

// hrec(n): 0 for n <= 0, else one more than hrec(n - 1), evaluated in its own context.
inline long EvaluateOneLevelLess(QXHandle ullOperator)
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
inline long HopToTheNextContext(QXHandle ullOperator)
{
    int nNext = static_cast<int>(qxGetNumParm(ullOperator, 0)) + 1;
    qxSetContext(HopContextName(nNext).c_str(), false);
    qxEvalExpStrToNum(("hop(" + std::to_string(nNext) + ")").c_str());
    return qxGetLastErrorID();
}

// The nesting operators, in the current context.
inline void DefineNestingOperators()
{
    ASSERT_EQ(qxDefineExpOp('G', "runaway", "prefix", "number", "number x", nullptr, nullptr), 0);
    ASSERT_EQ(qxDefineExpOpStr('G', "runaway", "return runaway(x + 1)"), 0);
    ASSERT_EQ(qxDefineExpOp('G', "sumto", "prefix", "number", "number x", nullptr, nullptr), 0);
    ASSERT_EQ(qxDefineExpOpStr('G', "sumto", "if (x > 0) then return (x + sumto(x - 1)); else return 0; end"), 0);
    ASSERT_EQ(qxLinkCallbackOp('G', "hrec", "prefix", "number", "number n", nullptr, EvaluateOneLevelLess), 0);
    ASSERT_EQ(qxLinkCallbackOp('G', "hop", "prefix", "number", "number n", nullptr, HopToTheNextContext), 0);
}

// The hop contexts with their operators; the calling thread is left in the first.
inline void CreateHopContexts()
{
    for (int i = kHopContexts - 1; i >= 0; --i) {
        ASSERT_NE(qxCreatePublicContext(HopContextName(i).c_str()), 0u);
        ASSERT_NE(qxSetContext(HopContextName(i).c_str(), false), 0u);
        DefineNestingOperators();
    }
}

// Every thread starts in the first hop context, whose fellows have the same
// operators.
class NestingBound : public ApiTest {
protected:
    void SetUp() override
    {
        ApiTest::SetUp();
        CreateHopContexts();
    }
};

// The context the nesting began in works on, its level count back at 0.
inline void ExpectUsableAfterwards()
{
    qxSetContext(HopContextName(0).c_str(), false);
    EXPECT_EQ(qxEvalExpStrToNum("sumto(10)"), 55.0);
    EXPECT_EQ(qxGetLastErrorID(), 0);
    EXPECT_EQ(qxEvalExpStrToNum("hrec(3)"), 3.0);
    EXPECT_EQ(qxGetLastErrorID(), 0);
}
