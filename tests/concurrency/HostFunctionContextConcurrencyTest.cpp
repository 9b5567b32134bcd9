// A host function evaluates in the context its operator runs in while another
// thread destroys that context or resets the library: the destroyer waits for the
// running call, and until that call ends the host function's own calls (text,
// parse, by handle, variables by name, errors) keep reaching the context they ran
// in. The default context "Kovra" is left as it was.

#include "ThreadHarness.h"
#include "api/ApiHarness.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Set once the host function runs: the destroyer goes ahead then.
std::atomic<bool> g_bInside{false};

// What the host function saw of its nested calls.
struct SNested {
    bool bCurrentTaken = false;  // the destroyer had taken the thread's context first
    double dAfterAdding = 0.0;
    double dByName = 0.0;
    double dByHandle = 0.0;
    long lErrorID = -1;
    QXHandle ullParsed = 0;
};
SNested g_tNested;

// Waits until the destroyer has left the thread without a current context, then
// works in the context through the calls that find it by the thread: v grows by 10
// and is the result.
long EvaluateNested(QXHandle ullOperator)
{
    g_bInside = true;
    auto tEnd = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (qxGetCurrentContextHandle() != 0 && std::chrono::steady_clock::now() < tEnd)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    g_tNested.bCurrentTaken = qxGetCurrentContextHandle() == 0;
    g_tNested.dAfterAdding = qxEvalExpStrToNum("v = v + 10");
    g_tNested.dByName = qxGetNumVarValue('G', "v");
    g_tNested.ullParsed = qxParseExp("v * 2");
    g_tNested.dByHandle = qxEvalExpHndlToNum(g_tNested.ullParsed);
    g_tNested.lErrorID = qxGetLastErrorID();
    return qxSetNumResult(ullOperator, g_tNested.dByName);
}

struct SCase {
    const char* pszCase;
    double (*pfnEvaluate)();  // the outer evaluation, in the thread's current context
    bool (*pfnDestroy)();
};

const SCase kCases[] = {
    {"text, the context destroyed", [] { return qxEvalExpStrToNum("nested 0 + 1"); },
     [] { return qxDestroyPublicContext("Doomed"); }},
    {"by handle, the context destroyed", [] { return qxEvalExpHndlToNum(qxParseExp("nested 0 + 1")); },
     [] { return qxDestroyPublicContext("Doomed"); }},
    {"text, the library reset", [] { return qxEvalExpStrToNum("nested 0 + 1"); }, qxReset},
    {"by handle, the library reset", [] { return qxEvalExpHndlToNum(qxParseExp("nested 0 + 1")); }, qxReset},
};

TEST(HostFunctionContextConcurrency, NestedCallsKeepReachingTheContextWhileItIsDestroyed)
{
    qxInitialize(nullptr);
    AttachThread();
    ASSERT_NE(qxCreateNumVar('G', "v", 1.0), 0u) << "Kovra's own v";
    ASSERT_EQ(qxLinkCallbackOp('C', "nested", "prefix", "number", "number n", nullptr, EvaluateNested), 0);
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.pszCase);
        g_tNested = {};
        g_bInside = false;
        ASSERT_NE(qxCreatePublicContext("Doomed"), 0u);
        double dOuter = 0.0;
        long lOuterErrorID = -1;
        bool bDestroyed = false;
        RunThreads(2, [&](int nThread, auto&) {
            if (nThread == 0) {
                qxSetContext("Doomed", false);
                qxCreateNumVar('G', "v", 2.0);
                dOuter = c.pfnEvaluate();
                lOuterErrorID = qxGetLastErrorID();
                return;
            }
            while (!g_bInside.load())
                std::this_thread::yield();
            bDestroyed = c.pfnDestroy();
        });
        EXPECT_TRUE(bDestroyed);
        EXPECT_TRUE(g_tNested.bCurrentTaken);
        EXPECT_EQ(g_tNested.dAfterAdding, 12.0) << "the nested evaluation ran in the context it runs in";
        EXPECT_EQ(g_tNested.dByName, 12.0);
        EXPECT_EQ(g_tNested.dByHandle, 24.0);
        EXPECT_EQ(g_tNested.lErrorID, 0);
        EXPECT_EQ(dOuter, 13.0);
        EXPECT_EQ(lOuterErrorID, 0);
        ExpectNoParsedExpression(g_tNested.ullParsed);
        ASSERT_NE(qxSetContext("Kovra", false), 0u);
        EXPECT_EQ(qxGetNumVarValue('G', "v"), 1.0) << "Kovra's v is untouched";
    }
    qxDeleteOp('C', "nested");
    qxDeleteVar('G', "v");
    qxReset();
}

}  // namespace
