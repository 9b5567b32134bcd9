// Evaluating the benchmarks' expressions over two linked host doubles in a context:
// a parsed expression run again and again (with the heap allocations per
// evaluation as a counter), the same text converted and built at every evaluation,
// and, where muparser is installed, its Eval on the same list for comparison, both
// of parsed text and of text set anew before each evaluation.

#include "BenchExpressions.h"
#include "QXExecutor.h"
#include "QXExpression.h"

#include <benchmark/benchmark.h>

#ifdef KOVRA_BENCH_MUPARSER
#include <muParser.h>
#endif

#include <atomic>
#include <cstdlib>
#include <new>

// Every operator new of the program is counted, so that a run that allocates shows.
namespace {
std::atomic<long> g_lAllocations{0};

// Out of line, so that the compiler does not pair the replaced operator new it sees
// with a bare free.
[[gnu::noinline]] void ReleaseBlock(void* p) noexcept
{
    std::free(p);
}
}  // namespace

void* operator new(std::size_t cbSize)
{
    g_lAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(cbSize ? cbSize : 1))
        return p;
    throw std::bad_alloc();
}

void* operator new(std::size_t cbSize, const std::nothrow_t&) noexcept
{
    g_lAllocations.fetch_add(1, std::memory_order_relaxed);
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
    long lAllocationsBefore = g_lAllocations.load(std::memory_order_relaxed);
    for (auto _ : state) {
        tBench.SetValues(i);
        benchmark::DoNotOptimize(context.EvaluateToNumber(pExpression));
        i = (i + 1) & (kValueCount - 1);
    }
    long lAllocations = g_lAllocations.load(std::memory_order_relaxed) - lAllocationsBefore;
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
        parser.DefineConst("pi", 3.141592653589793);
        parser.DefineVar("x", &x);
        parser.DefineVar("y", &y);
        parser.SetExpr(pszText);
        parser.Eval();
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
#endif

}  // namespace
