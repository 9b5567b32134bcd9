// Creating, finding and deleting many variables through the interface: the time per
// variable for 1,000 to 100,000 of them, which stays flat while the tables keep
// their order in O(log n).

#include "kovra.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

enum class EPhase { Create, Find, Delete };

std::vector<std::string> VariableNames(long lCount)
{
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(lCount));
    for (long i = 0; i < lCount; ++i)
        names.push_back("v" + std::to_string(i));
    return names;
}

// Each iteration makes range(0) variables, reads each once by name and deletes them
// all; only 'kPhase' is timed.
template <EPhase kPhase>
void BM_Variables(benchmark::State& state)
{
    qxInitialize(nullptr);
    const std::vector<std::string> names = VariableNames(state.range(0));
    auto fnRun = [&state](EPhase ePhase, auto&& fnStep) {
        if (ePhase != kPhase)
            state.PauseTiming();
        fnStep();
        if (ePhase != kPhase)
            state.ResumeTiming();
    };
    for (auto _ : state) {
        fnRun(EPhase::Create, [&names] {
            for (const std::string& strName : names)
                benchmark::DoNotOptimize(qxCreateNumVar('G', strName.c_str(), 1.0));
        });
        fnRun(EPhase::Find, [&names] {
            for (const std::string& strName : names)
                benchmark::DoNotOptimize(qxGetNumVarValue('G', strName.c_str()));
        });
        fnRun(EPhase::Delete, [&names] {
            for (const std::string& strName : names)
                benchmark::DoNotOptimize(qxDeleteVar('G', strName.c_str()));
        });
    }
    state.counters["per_variable"] = benchmark::Counter(
        static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    qxReset();
}
BENCHMARK(BM_Variables<EPhase::Create>)->Name("BM_CreateVariables")->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Variables<EPhase::Find>)->Name("BM_FindVariables")->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Variables<EPhase::Delete>)->Name("BM_DeleteVariables")->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);

}  // namespace
