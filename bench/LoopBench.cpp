// A script's loop timed three ways: the loop script as a parsed expression run again
// and again, the same loop in Lua 5.4 where it is installed (a compiled chunk called
// again and again, its variables local like the script's), and the loop in C++.

#include "QXExecutor.h"
#include "QXExpression.h"

#include <benchmark/benchmark.h>

#ifdef KOVRA_BENCH_LUA
#include <lua.hpp>
#endif

namespace {

constexpr const char* kLoopScript = "s = 0; i = 1; while (i <= 100000) do s = s + i*i; i = i + 1; next; s";
constexpr double kLoopCount = 100000.0;
// The sum of the squares 1 to 100000, which every form must reach.
constexpr double kSumOfSquares = kLoopCount * (kLoopCount + 1.0) * (2.0 * kLoopCount + 1.0) / 6.0;

// The script's own variable after a run.
double ScriptSum(const CQXExpression& expression)
{
    double dSum = 0.0;
    CQXOperator::ReadReal(expression.GetSymbol("s"), &dSum);
    return dSum;
}

void BM_LoopKovraParsed(benchmark::State& state)
{
    CQXExecutor context;
    context.SetAngleUnit('D');
    context.Initialize();
    auto* pExpression = dynamic_cast<CQXExpression*>(CQXLinkedObject::GetObject(context.ParseExpression(kLoopScript)));
    if (!pExpression) {
        state.SkipWithError("the loop script did not parse");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(context.EvaluateToNumber(pExpression));
    if (context.GetLastErrorID() != 0 || ScriptSum(*pExpression) != kSumOfSquares)
        state.SkipWithError("the loop script went wrong");
}

void BM_LoopNative(benchmark::State& state)
{
    double dLimit = kLoopCount;
    for (auto _ : state) {
        benchmark::DoNotOptimize(dLimit);
        double s = 0.0;
        for (double i = 1.0; i <= dLimit; i = i + 1.0)
            s = s + i * i;
        benchmark::DoNotOptimize(s);
    }
}

BENCHMARK(BM_LoopKovraParsed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoopNative)->Unit(benchmark::kMicrosecond);

#ifdef KOVRA_BENCH_LUA
constexpr const char* kLuaLoop =
    "local s = 0; local i = 1; while i <= 100000 do s = s + i*i; i = i + 1 end; return s";

void BM_LoopLua(benchmark::State& state)
{
    lua_State* pLua = luaL_newstate();
    if (!pLua || luaL_loadstring(pLua, kLuaLoop) != LUA_OK) {
        state.SkipWithError("the Lua chunk did not load");
        if (pLua)
            lua_close(pLua);
        return;
    }
    double dSum = 0.0;
    for (auto _ : state) {
        lua_pushvalue(pLua, -1);  // the chunk stays on the stack for the next call
        lua_call(pLua, 0, 1);
        dSum = lua_tonumber(pLua, -1);
        lua_pop(pLua, 1);
    }
    if (dSum != kSumOfSquares)
        state.SkipWithError("the Lua loop went wrong");
    lua_close(pLua);
}

BENCHMARK(BM_LoopLua)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace
