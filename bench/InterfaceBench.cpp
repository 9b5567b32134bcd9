// The exported evaluation calls on the benchmarks' expressions over x and y, two
// doubles of the host linked with qxLinkNumVar and changed by the host before each
// evaluation: a parsed expression run by its handle, which resolves the handle and
// uses no thread record, and text evaluated in the calling thread's current
// context, which finds the thread's record under the thread-list mutex first.

#include "BenchExpressions.h"
#include "QXExecutor.h"
#include "kovra.h"

#include <benchmark/benchmark.h>

namespace {

// The library started once for the program, with the host's x and y linked in the
// primary context.
class CInterfaceBench {
public:
    static CInterfaceBench& Get()
    {
        static CInterfaceBench tBench;
        return tBench;
    }

    bool IsLinked() const { return m_bLinked; }
    // Whether the primary context's last evaluation failed.
    bool HasFailed() const { return m_pContext->GetLastErrorID() != 0; }

    void SetValues(int i)
    {
        m_dX = kXValues[i];
        m_dY = kYValues[i];
    }

private:
    CInterfaceBench()
    {
        qxInitialize(nullptr);
        m_pContext = static_cast<CQXExecutor*>(CQXLinkedObject::GetObject(qxGetCurrentContextHandle()));
        m_bLinked = qxLinkNumVar('G', "x", &m_dX) && qxLinkNumVar('G', "y", &m_dY);
    }

    CQXExecutor* m_pContext = nullptr;
    double m_dX = kXValues[0];
    double m_dY = kYValues[0];
    bool m_bLinked = false;
};

void BM_InterfaceByHandle(benchmark::State& state)
{
    const char* pszText = kExpressions[state.range(0)];
    CInterfaceBench& tBench = CInterfaceBench::Get();
    QXHandle ullExpression = tBench.IsLinked() ? qxParseExp(pszText) : 0;
    if (ullExpression == 0) {
        state.SkipWithError("the expression did not parse");
        return;
    }
    int i = 0;
    for (auto _ : state) {
        tBench.SetValues(i);
        benchmark::DoNotOptimize(qxEvalExpHndlToNum(ullExpression));
        i = (i + 1) & (kValueCount - 1);
    }
    if (tBench.HasFailed())
        state.SkipWithError("the evaluation failed");
    qxDeleteExp(ullExpression);
    state.SetLabel(pszText);
}

void BM_InterfaceText(benchmark::State& state)
{
    const char* pszText = kExpressions[state.range(0)];
    CInterfaceBench& tBench = CInterfaceBench::Get();
    if (!tBench.IsLinked()) {
        state.SkipWithError("x and y are not linked");
        return;
    }
    int i = 0;
    for (auto _ : state) {
        tBench.SetValues(i);
        benchmark::DoNotOptimize(qxEvalExpStrToNum(pszText));
        i = (i + 1) & (kValueCount - 1);
    }
    if (tBench.HasFailed())
        state.SkipWithError("the evaluation failed");
    state.SetLabel(pszText);
}

BENCHMARK(BM_InterfaceByHandle)->DenseRange(0, kExpressionCount - 1);
BENCHMARK(BM_InterfaceText)->DenseRange(0, kExpressionCount - 1);

}  // namespace
