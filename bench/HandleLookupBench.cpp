// Resolving object handles: every host call with a handle pays for one lookup. And
// handles taken and given back, as every host operator of a text evaluation does.

#include "QXLinkedObject.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

void BM_ResolveHandle(benchmark::State& state)
{
    std::vector<std::unique_ptr<CQXLinkedObject>> objects;
    std::vector<unsigned long long> handles;
    for (int i = 0; i < 4096; ++i) {
        objects.push_back(std::make_unique<CQXLinkedObject>());
        handles.push_back(objects.back()->GetObjectHandle());
    }
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(CQXLinkedObject::GetObject(handles[i]));
        i = (i + 1) & 4095;
    }
}
BENCHMARK(BM_ResolveHandle);
BENCHMARK(BM_ResolveHandle)->Threads(2);

// A block comes back for a later one once every slot of it was handed out and
// released, so this runs for ever in the storage of one block.
void BM_TakeAndReleaseHandle(benchmark::State& state)
{
    CQXLinkedObject keeper;  // keeps the handle list between the iterations
    for (auto _ : state) {
        CQXLinkedObject object;
        benchmark::DoNotOptimize(object.GetObjectHandle());
    }
}
BENCHMARK(BM_TakeAndReleaseHandle);

}  // namespace
