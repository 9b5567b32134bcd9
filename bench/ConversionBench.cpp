// Converting long chains of operators, 10 KB to 10 MB of text, with the time per
// kilobyte beside the total, so that a cost growing faster than the text shows as a
// growing time per kilobyte. The context converts the chain once before the timing,
// so the buffers it keeps have grown and their first pages been touched.

#include "QXExecutor.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// The chains by their columns: a name, the first operand, the unit repeated up to
// the size asked for, and what closes the chain.
enum EChainColumn { eName, eHead, eUnit, eTail, eColumns };
const char* const kChains[][eColumns] = {
    {"sum", "1", "+1", ""},
    {"power tower", "2", "^2", ""},
    {"assignment chain", "a", "=a", "=1"},
    {"implied multiplication", "2", " x", ""},
    {"unary minus", "", "- ", "1"},
    {"nested minus", "", "-(", "1"},  // left open: the end closes every level
    {"function calls", "", "max(1, ", "2"},
    {"statements", "x = 0", "; x += 1", ""},
};

// 10 KB, 100 KB, 1 MB and 10 MB.
const std::vector<std::int64_t> kChainSizes = {10 * 1024, 100 * 1024, 1024 * 1024, 10 * 1024 * 1024};

std::string MakeChain(const char* const (&apszChain)[eColumns], std::int64_t cbSize)
{
    std::string strText = apszChain[eHead];
    strText.reserve(static_cast<std::size_t>(cbSize) + 16);
    while (static_cast<std::int64_t>(strText.size()) < cbSize)
        strText += apszChain[eUnit];
    return strText + apszChain[eTail];
}

void BM_ConvertChain(benchmark::State& state)
{
    const auto& apszChain = kChains[state.range(0)];
    std::string strText = MakeChain(apszChain, state.range(1));
    CQXExecutor context;
    context.Initialize();
    context.ConvertExpression(strText.c_str());
    for (auto _ : state)
        benchmark::DoNotOptimize(context.ConvertExpression(strText.c_str()));
    double dKilobytes = static_cast<double>(strText.size()) / 1024.0;
    state.counters["per_KB"] =
        benchmark::Counter(dKilobytes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetLabel(apszChain[eName]);
}

BENCHMARK(BM_ConvertChain)
    ->ArgsProduct({benchmark::CreateDenseRange(0, static_cast<int>(std::size(kChains)) - 1, 1), kChainSizes})
    ->Unit(benchmark::kMillisecond);

}  // namespace
