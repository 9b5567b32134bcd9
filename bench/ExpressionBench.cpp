// Evaluating arithmetic over two variables: a parsed expression run again and again
// (with the heap allocations per evaluation as a counter), the same text converted
// and built at every evaluation, and, where muparser is installed, its Eval on the
// same list for comparison.

#include "QXDatum.h"
#include "QXExecutor.h"
#include "QXExpression.h"
#include "QXSymbolTable.h"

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

const char* const kExpressions[] = {
    "(y + x)",
    "2 * (y + x)",
    "(2 * y + 2 * x)",
    "((1.23 * x^2) / y) - 123.123",
    "(y + x / y) * (x - y / x)",
    "x / ((x + y) + (x - y)) / y",
    "1 - ((x * y) + (y / x)) - 3",
    "(5.5 + x) + (2 * x - 2 / 3 * y) * (x / 3 + y / 4) + (y + 7.7)",
    "1.1*x^1 + 2.2*y^2 - 3.3*x^3 + 4.4*y^15 - 5.5*x^23 + 6.6*y^55",
};
constexpr int kExpressionCount = static_cast<int>(sizeof(kExpressions) / sizeof(kExpressions[0]));

// The values x and y take in turn, so that no evaluation sees the same operands as
// the one before.
constexpr int kValueCount = 8;
constexpr double kXValues[kValueCount] = {1.5, 0.75, 2.25, 1.125, 0.5, 1.875, 1.25, 0.625};
constexpr double kYValues[kValueCount] = {2.5, 1.25, 0.875, 3.5, 1.75, 0.625, 2.125, 1.5};

// A context whose own symbol table holds the numbers x and y. They are written
// through their storage, as a host writes the variables it linked.
class CBenchContext {
public:
    CBenchContext()
    {
        m_context.SetAngleUnit('D');
        m_context.Initialize();
        CQXSymbolTable* pTable = m_context.GetSymbolTable();
        pTable->AddVariableSymbol("x", eQXTypeNumber, &kXValues[0]);
        pTable->AddVariableSymbol("y", eQXTypeNumber, &kYValues[0]);
        m_pdX = static_cast<double*>(dynamic_cast<CQXDatum*>(pTable->GetSymbol("x", true))->GetValue());
        m_pdY = static_cast<double*>(dynamic_cast<CQXDatum*>(pTable->GetSymbol("y", true))->GetValue());
    }

    CQXExecutor& Context() { return m_context; }

    void SetValues(int i)
    {
        *m_pdX = kXValues[i];
        *m_pdY = kYValues[i];
    }

private:
    CQXExecutor m_context;
    double* m_pdX = nullptr;
    double* m_pdY = nullptr;
};

void BM_KovraParsed(benchmark::State& state)
{
    const char* pszText = kExpressions[state.range(0)];
    CBenchContext tBench;
    CQXExecutor& context = tBench.Context();
    auto* pExpression = dynamic_cast<CQXExpression*>(CQXLinkedObject::GetObject(context.ParseExpression(pszText)));
    if (!pExpression) {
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
void BM_MuparserEval(benchmark::State& state)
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
    } catch (const mu::Parser::exception_type& e) {
        state.SkipWithError(e.GetMsg().c_str());
        return;
    }
    int i = 0;
    for (auto _ : state) {
        x = kXValues[i];
        y = kYValues[i];
        benchmark::DoNotOptimize(parser.Eval());
        i = (i + 1) & (kValueCount - 1);
    }
    state.SetLabel(pszText);
}

BENCHMARK(BM_MuparserEval)->DenseRange(0, kExpressionCount - 1);
#endif

}  // namespace
