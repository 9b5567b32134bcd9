// Evaluating the benchmarks' expressions over two linked host doubles in a context:
// a parsed expression run again and again (with the heap allocations per
// evaluation as a counter), the same text converted and built at every evaluation, and, where muparser is
// installed, its Eval on the same list for comparison, both of parsed text and of
// text set anew before each evaluation, and the by-handle call and muparser's Eval
// timed in alternating batches, so that their ratio holds however busy the machine.

#include "BenchExpressions.h"
#include "QXExecutor.h"
#include "QXExpression.h"
#include "kovra.h"

#include <benchmark/benchmark.h>

#ifdef KOVRA_BENCH_MUPARSER
#include <muParser.h>
#endif

#include <chrono>
#include <cstdlib>
#include <new>

// Every operator new of the program is counted, so that a run that allocates shows.
// Each thread counts its own: one shared counter would be a write every thread
// contends for, and would serialise the threaded benchmarks of this binary.
namespace {
thread_local long t_lAllocations = 0;

// Out of line, so that the compiler does not pair the replaced operator new it sees
// with a bare free.
[[gnu::noinline]] void ReleaseBlock(void* p) noexcept
{
    std::free(p);
}
}  // namespace

void* operator new(std::size_t cbSize)
{
    ++t_lAllocations;
    if (void* p = std::malloc(cbSize ? cbSize : 1))
        return p;
    throw std::bad_alloc();
}

void* operator new(std::size_t cbSize, const std::nothrow_t&) noexcept
{
    ++t_lAllocations;
    return std::malloc(cbSize ? cbSize : 1);
}

void* operator new[](std::size_t cbSize)
{
    return operator new(cbSize);
}

void* operator new[](std::size_t cbSize, const std::nothrow_t& tag) noexcept
{
    return operator new(cbSize, tag);
}

void operator delete(void* p) noexcept
{
    ReleaseBlock(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    ReleaseBlock(p);
}

void operator delete[](void* p) noexcept
{
    ReleaseBlock(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    ReleaseBlock(p);
}

namespace {

// A context with the host's doubles x and y linked into its own symbol table.
class CBenchContext {
public:
    CBenchContext()
    {
        m_context.SetAngleUnit('D');
        m_context.Initialize();
        m_bLinked = m_context.LinkNumericVariable('G', "x", &m_dX) && m_context.LinkNumericVariable('G', "y", &m_dY);
    }

    CQXExecutor& Context() { return m_context; }
    bool IsLinked() const { return m_bLinked; }

    void SetValues(int i)
    {
        m_dX = kXValues[i];
        m_dY = kYValues[i];
    }

private:
    // The host's memory outlives the context linked to it.
    double m_dX = kXValues[0];
    double m_dY = kYValues[0];
    CQXExecutor m_context;
    bool m_bLinked = false;
};

void BM_KovraParsed(benchmark::State& state)
{
    const char* pszText = kExpressions[state.range(0)];
    CBenchContext tBench;
    CQXExecutor& context = tBench.Context();
    auto* pExpression = dynamic_cast<CQXExpression*>(CQXLinkedObject::GetObject(context.ParseExpression(pszText)));
    if (!tBench.IsLinked() || !pExpression) {
        state.SkipWithError("the expression did not parse");
        return;
    }
    int i = 0;
    long lAllocationsBefore = t_lAllocations;
    for (auto _ : state) {
        tBench.SetValues(i);
        benchmark::DoNotOptimize(context.EvaluateToNumber(pExpression));
        i = (i + 1) & (kValueCount - 1);
    }
    long lAllocations = t_lAllocations - lAllocationsBefore;
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(lAllocations), benchmark::Counter::kAvgIterations);
    if (context.GetLastErrorID() != 0)
        state.SkipWithError("the evaluation failed");
    state.SetLabel(pszText);
}

void BM_KovraText(benchmark::State& state)
{
    const char* pszText = kExpressions[state.range(0)];
    CBenchContext tBench;
    CQXExecutor& context = tBench.Context();
    if (!tBench.IsLinked()) {
        state.SkipWithError("x and y are not linked");
        return;
    }
    int i = 0;
    for (auto _ : state) {
        tBench.SetValues(i);
        benchmark::DoNotOptimize(context.EvaluateToNumber(pszText));
        i = (i + 1) & (kValueCount - 1);
    }
    if (context.GetLastErrorID() != 0)
        state.SkipWithError("the evaluation failed");
    state.SetLabel(pszText);
}

BENCHMARK(BM_KovraParsed)->DenseRange(0, kExpressionCount - 1);
BENCHMARK(BM_KovraText)->DenseRange(0, kExpressionCount - 1);

#ifdef KOVRA_BENCH_MUPARSER
// 'parser' over the host's 'px' and 'py' with pi defined, set to 'pszText' and
// evaluated once, which throws when the text does not parse.
void SetUpMuparser(mu::Parser& parser, const char* pszText, double* px, double* py)
{
    parser.DefineConst("pi", 3.141592653589793);
    parser.DefineVar("x", px);
    parser.DefineVar("y", py);
    parser.SetExpr(pszText);
    parser.Eval();
}

// muparser over x and y with pi defined. With 'bNewText' the text is set again
// before each evaluation: SetExpr drops the bytecode, so every Eval parses the text
// anew before it evaluates.
void RunMuparser(benchmark::State& state, bool bNewText)
{
    const char* pszText = kExpressions[state.range(0)];
    double x = kXValues[0];
    double y = kYValues[0];
    mu::Parser parser;
    try {
        SetUpMuparser(parser, pszText, &x, &y);
        int i = 0;
        for (auto _ : state) {
            x = kXValues[i];
            y = kYValues[i];
            if (bNewText)
                parser.SetExpr(pszText);
            benchmark::DoNotOptimize(parser.Eval());
            i = (i + 1) & (kValueCount - 1);
        }
    } catch (const mu::Parser::exception_type& e) {
        state.SkipWithError(e.GetMsg().c_str());
        return;
    }
    state.SetLabel(pszText);
}

void BM_MuparserEval(benchmark::State& state)
{
    RunMuparser(state, false);
}

void BM_MuparserNewText(benchmark::State& state)
{
    RunMuparser(state, true);
}

BENCHMARK(BM_MuparserEval)->DenseRange(0, kExpressionCount - 1);
BENCHMARK(BM_MuparserNewText)->DenseRange(0, kExpressionCount - 1);

// Evaluations per timed batch: enough that reading the clock costs little beside.
constexpr int kBatchSize = 256;

// Times 'kBatchSize' calls of 'fnEvaluate', each with the next values from 'i' on.
template <typename F>
double TimeBatch(int& i, F fnEvaluate)
{
    auto tStart = std::chrono::steady_clock::now();
    for (int n = 0; n < kBatchSize; ++n) {
        benchmark::DoNotOptimize(fnEvaluate(i));
        i = (i + 1) & (kValueCount - 1);
    }
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - tStart).count();
}

// qxEvalExpHndlToNum beside muparser's Eval, a batch of each in turn. The counters
// are each one's nanoseconds per evaluation and Kovra's time over muparser's.
void BM_ByHandleBesideMuparser(benchmark::State& state)
{
    const char* pszText = kExpressions[state.range(0)];
    CBenchContext tBench;
    QXHandle ullExpression = tBench.IsLinked() ? tBench.Context().ParseExpression(pszText) : 0;
    double x = kXValues[0];
    double y = kYValues[0];
    mu::Parser parser;
    double dKovraTime = 0.0;
    double dMuparserTime = 0.0;
    try {
        SetUpMuparser(parser, pszText, &x, &y);
        if (ullExpression == 0) {
            state.SkipWithError("the expression did not parse");
            return;
        }
        int iKovra = 0;
        int iMuparser = 0;
        for (auto _ : state) {
            dKovraTime += TimeBatch(iKovra, [&](int i) {
                tBench.SetValues(i);
                return qxEvalExpHndlToNum(ullExpression);
            });
            dMuparserTime += TimeBatch(iMuparser, [&](int i) {
                x = kXValues[i];
                y = kYValues[i];
                return parser.Eval();
            });
        }
    } catch (const mu::Parser::exception_type& e) {
        state.SkipWithError(e.GetMsg().c_str());
        return;
    }
    if (tBench.Context().GetLastErrorID() != 0)
        state.SkipWithError("the evaluation failed");
    double dEvaluations = static_cast<double>(state.iterations()) * kBatchSize;
    state.counters["kovra_ns"] = dKovraTime / dEvaluations;
    state.counters["muparser_ns"] = dMuparserTime / dEvaluations;
    state.counters["ratio"] = dMuparserTime > 0.0 ? dKovraTime / dMuparserTime : 0.0;
    state.SetLabel(pszText);
}

BENCHMARK(BM_ByHandleBesideMuparser)->DenseRange(0, kExpressionCount - 1);
#endif

}  // namespace
