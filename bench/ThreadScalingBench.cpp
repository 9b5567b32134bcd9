// Evaluations per second with 1, 2, 4 and 8 threads, each in a private context of
// its own with its own host x and y linked: text evaluated again and again, text
// never seen before (a ring of texts), and a parsed expression run by its handle. Private contexts share nothing but the
// cosmic tables, so the rate should grow with the threads up to the core count
// (items_per_second is the sum over the threads).

#include "BenchExpressions.h"
#include "kovra.h"

#include <benchmark/benchmark.h>

namespace {

// The expressions measured: the shortest and a long arithmetic one, and one with
// functions.
constexpr int kScalingExpressions[] = {0, 7, 13};

// The calling thread's private context with x and y linked, made current; left
// and destroyed at the end of the scope.
class CPrivateContext {
public:
    CPrivateContext()
    {
        qxInitialize(nullptr);
        m_bReady = qxCreatePrivateContext(kName) != 0 && qxSetContext(kName, false) != 0 &&
                   qxLinkNumVar('G', "x", &m_dX) && qxLinkNumVar('G', "y", &m_dY);
    }
    ~CPrivateContext()
    {
        qxClearContext();
        qxDestroyPrivateContext(kName);
    }
    CPrivateContext(const CPrivateContext&) = delete;
    CPrivateContext& operator=(const CPrivateContext&) = delete;

    bool IsReady() const { return m_bReady; }
    void SetValues(int i)
    {
        m_dX = kXValues[i];
        m_dY = kYValues[i];
    }

private:
    static constexpr const char* kName = "scaling";
    double m_dX = kXValues[0];
    double m_dY = kYValues[0];
    bool m_bReady = false;
};

// Runs 'fnEvaluate' with new values of x and y each time; the rate counts evaluations.
template <typename F>
void RunEvaluations(benchmark::State& state, CPrivateContext& tContext, F fnEvaluate)
{
    int i = 0;
    for (auto _ : state) {
        tContext.SetValues(i);
        benchmark::DoNotOptimize(fnEvaluate());
        i = (i + 1) & (kValueCount - 1);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_ThreadsText(benchmark::State& state)
{
    const char* pszText = kExpressions[kScalingExpressions[state.range(0)]];
    CPrivateContext tContext;
    if (!tContext.IsReady()) {
        state.SkipWithError("no private context");
        return;
    }
    RunEvaluations(state, tContext, [=] { return qxEvalExpStrToNum(pszText); });
    state.SetLabel(pszText);
}

void BM_ThreadsNewText(benchmark::State& state)
{
    const char* pszText = kExpressions[kScalingExpressions[state.range(0)]];
    const std::vector<std::string> vTexts = MakeTextRing(pszText);
    CPrivateContext tContext;
    if (!tContext.IsReady()) {
        state.SkipWithError("no private context");
        return;
    }
    std::size_t nNext = 0;
    RunEvaluations(state, tContext, [&] {
        nNext = (nNext + 1) % vTexts.size();
        return qxEvalExpStrToNum(vTexts[nNext].c_str());
    });
    state.SetLabel(pszText);
}

void BM_ThreadsParsed(benchmark::State& state)
{
    const char* pszText = kExpressions[kScalingExpressions[state.range(0)]];
    CPrivateContext tContext;
    QXHandle ullExpression = tContext.IsReady() ? qxParseExp(pszText) : 0;
    if (ullExpression == 0) {
        state.SkipWithError("the expression did not parse");
        return;
    }
    RunEvaluations(state, tContext, [=] { return qxEvalExpHndlToNum(ullExpression); });
    qxDeleteExp(ullExpression);
    state.SetLabel(pszText);
}

constexpr int kScalingCount = static_cast<int>(std::size(kScalingExpressions));

BENCHMARK(BM_ThreadsText)->DenseRange(0, kScalingCount - 1)->ThreadRange(1, 8)->UseRealTime();
BENCHMARK(BM_ThreadsNewText)->DenseRange(0, kScalingCount - 1)->ThreadRange(1, 8)->UseRealTime();
BENCHMARK(BM_ThreadsParsed)->DenseRange(0, kScalingCount - 1)->ThreadRange(1, 8)->UseRealTime();

}  // namespace
