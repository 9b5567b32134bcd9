// A script's loop of 100,000 passes over doubles: the loop script parsed once and
// run by its handle again and again, the same loop in Lua 5.4 where it is
// installed (a chunk compiled once and called again and again, its variables
// local), and the loop in C++. BM_SideBySideLoop times the three in alternating
// runs, so that their ratios hold however busy the machine is.

#include "QXExecutor.h"
#include "QXExpression.h"
#include "kovra.h"

#include <benchmark/benchmark.h>

#include <chrono>

#ifdef KOVRA_BENCH_LUA
#include <lua.hpp>
#endif

namespace {

constexpr const char* kLoopScript = "s = 0; i = 1; while (i <= 100000) do s = s + i*i; i = i + 1; next; return s";
constexpr double kLoopCount = 100000.0;
// The sum of the squares 1 to 100000, which every form must reach.
constexpr double kSumOfSquares = kLoopCount * (kLoopCount + 1.0) * (2.0 * kLoopCount + 1.0) / 6.0;

// The loop script parsed in a context of its own.
class CKovraLoop {
public:
    CKovraLoop()
    {
        m_context.Initialize();
        m_ullExpression = m_context.ParseExpression(kLoopScript);
    }
    bool IsReady() const { return m_ullExpression != 0; }
    double Run() { return qxEvalExpHndlToNum(m_ullExpression); }

private:
    CQXExecutor m_context;
    unsigned long long m_ullExpression = 0;
};

// The loop's limit as the C++ loop reads it: a volatile, which the compiler can
// neither see through nor drop (benchmark::DoNotOptimize on a local limit let this
// compiler read the limit from a slot it never wrote).
volatile double g_dNativeLimit = kLoopCount;

// The loop in C++, its sum kept.
double RunNativeLoop()
{
    double dLimit = g_dNativeLimit;
    double s = 0.0;
    for (double i = 1.0; i <= dLimit; i = i + 1.0)
        s = s + i * i;
    benchmark::DoNotOptimize(s);
    return s;
}

void BM_LoopKovraParsed(benchmark::State& state)
{
    CKovraLoop tLoop;
    if (!tLoop.IsReady()) {
        state.SkipWithError("the loop script did not parse");
        return;
    }
    double dSum = 0.0;
    for (auto _ : state)
        benchmark::DoNotOptimize(dSum = tLoop.Run());
    if (dSum != kSumOfSquares)
        state.SkipWithError("the loop script went wrong");
}

void BM_LoopNative(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(RunNativeLoop());
}

BENCHMARK(BM_LoopKovraParsed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoopNative)->Unit(benchmark::kMicrosecond);

#ifdef KOVRA_BENCH_LUA
// The numeric for loop, its variables local, as a chunk compiled once. Its numbers
// are floats, as Kovra's and C++'s: from integer bounds Lua would count and sum in
// integers, which is other work.
constexpr const char* kLuaLoop = "local s = 0.0 for i = 1.0, 100000 do s = s + i * i end return s";

class CLuaLoop {
public:
    CLuaLoop()
        : m_pLua(luaL_newstate())
    {
        m_bLoaded = m_pLua && luaL_loadstring(m_pLua, kLuaLoop) == LUA_OK;
    }
    ~CLuaLoop()
    {
        if (m_pLua)
            lua_close(m_pLua);
    }
    CLuaLoop(const CLuaLoop&) = delete;
    CLuaLoop& operator=(const CLuaLoop&) = delete;

    bool IsReady() const { return m_bLoaded; }
    double Run()
    {
        lua_pushvalue(m_pLua, -1);  // the chunk stays on the stack for the next call
        lua_call(m_pLua, 0, 1);
        double dSum = lua_tonumber(m_pLua, -1);
        lua_pop(m_pLua, 1);
        return dSum;
    }

private:
    lua_State* m_pLua;
    bool m_bLoaded = false;
};

void BM_LoopLua(benchmark::State& state)
{
    CLuaLoop tLoop;
    if (!tLoop.IsReady()) {
        state.SkipWithError("the Lua chunk did not load");
        return;
    }
    double dSum = 0.0;
    for (auto _ : state)
        benchmark::DoNotOptimize(dSum = tLoop.Run());
    if (dSum != kSumOfSquares)
        state.SkipWithError("the Lua loop went wrong");
}

BENCHMARK(BM_LoopLua)->Unit(benchmark::kMicrosecond);
#endif

// The time of one call of 'fnRun', in microseconds.
template <typename F>
double TimeRun(F fnRun)
{
    auto tStart = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(fnRun());
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - tStart).count();
}

// Kovra, Lua and C++ in turn, one run each per iteration: each one's microseconds
// per run, and Kovra's time over Lua's and over C++'s.
void BM_SideBySideLoop(benchmark::State& state)
{
    CKovraLoop tKovra;
    if (!tKovra.IsReady()) {
        state.SkipWithError("the loop script did not parse");
        return;
    }
    double dKovra = 0.0;
    double dNative = 0.0;
#ifdef KOVRA_BENCH_LUA
    CLuaLoop tLua;
    if (!tLua.IsReady()) {
        state.SkipWithError("the Lua chunk did not load");
        return;
    }
    double dLua = 0.0;
#endif
    for (auto _ : state) {
        dKovra += TimeRun([&] { return tKovra.Run(); });
#ifdef KOVRA_BENCH_LUA
        dLua += TimeRun([&] { return tLua.Run(); });
#endif
        dNative += TimeRun([] { return RunNativeLoop(); });
    }
    double dRuns = static_cast<double>(state.iterations());
    state.counters["kovra_us"] = dKovra / dRuns;
    state.counters["native_us"] = dNative / dRuns;
    state.counters["vs_native"] = dNative > 0.0 ? dKovra / dNative : 0.0;
#ifdef KOVRA_BENCH_LUA
    state.counters["lua_us"] = dLua / dRuns;
    state.counters["vs_lua"] = dLua > 0.0 ? dKovra / dLua : 0.0;
#endif
}

BENCHMARK(BM_SideBySideLoop)->Unit(benchmark::kMicrosecond);

}  // namespace
