// The exported evaluation calls on the benchmarks' expressions over x and y, two
// doubles of the host linked with qxLinkNumVar and changed by the host before each
// evaluation: a parsed expression run by its handle, which resolves the handle and
// uses no thread record, and text evaluated in the calling thread's current
// context: the same text again and again, which runs the compiled form the context
// kept, and text never seen before (a ring of texts larger than the cache). The
// muparser rows to read them beside are BM_MuparserNewText (ExpressionBench.cpp):
// muparser keeps no compiled text, so the same text again costs it a parse too.

#include "BenchExpressions.h"
#include "QXExecutor.h"
#include "kovra.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// The library started once for the program, with the host's x and y linked in the
// primary context, which measures angles as the muparser rows do.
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
        qxSetAngleUnit(kBenchAngleUnit);
        m_bLinked = qxGetAngleUnit() == kBenchAngleUnit && qxLinkNumVar('G', "x", &m_dX) &&
                    qxLinkNumVar('G', "y", &m_dY);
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

// Evaluates the texts in turn, each time with new values of x and y.
void RunTexts(benchmark::State& state, const std::vector<std::string>& vTexts)
{
    CInterfaceBench& tBench = CInterfaceBench::Get();
    if (!tBench.IsLinked()) {
        state.SkipWithError("x and y are not linked");
        return;
    }
    std::size_t nText = 0;
    int i = 0;
    for (auto _ : state) {
        tBench.SetValues(i);
        benchmark::DoNotOptimize(qxEvalExpStrToNum(vTexts[nText].c_str()));
        i = (i + 1) & (kValueCount - 1);
        nText = nText + 1 == vTexts.size() ? 0 : nText + 1;
    }
    if (tBench.HasFailed())
        state.SkipWithError("the evaluation failed");
    state.SetLabel(kExpressions[state.range(0)]);
}

void BM_InterfaceText(benchmark::State& state)
{
    RunTexts(state, {kExpressions[state.range(0)]});
}

void BM_InterfaceNewText(benchmark::State& state)
{
    RunTexts(state, MakeTextRing(kExpressions[state.range(0)]));
}

BENCHMARK(BM_InterfaceByHandle)->DenseRange(0, kExpressionCount - 1);
BENCHMARK(BM_InterfaceText)->DenseRange(0, kExpressionCount - 1);
BENCHMARK(BM_InterfaceNewText)->DenseRange(0, kExpressionCount - 1);

}  // namespace
