// Evaluating the benchmarks' expressions over two linked host doubles in a context:
// a parsed expression run again and again (with the heap allocations per
// evaluation as a counter), the same text converted and built at every evaluation,
// and, where muparser is installed, its Eval on the same list, both of parsed text
// and of text set anew before each evaluation. The side-by-side rows time Kovra
// beside muparser and Lua 5.4, where they are installed, in alternating batches:
// parsed (by handle), the same text again, and text never seen before.

#include "BenchExpressions.h"
#include "QXExecutor.h"
#include "QXExpression.h"
#include "kovra.h"

#include <benchmark/benchmark.h>

#ifdef KOVRA_BENCH_MUPARSER
#include <muParser.h>
#endif

#ifdef KOVRA_BENCH_LUA
#include <lua.hpp>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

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
        m_context.SetAngleUnit(kBenchAngleUnit);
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

#endif

// The side-by-side rows: Kovra, muparser and Lua 5.4 (each peer where it is
// installed) on the same expression and the same values, a timed batch of each in
// turn, so that the ratios hold however busy the machine is. The counters are each
// one's nanoseconds per evaluation and Kovra's time over each peer's.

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

// One contender's running total: its values' index and its time so far.
struct SContender {
    int i = 0;
    double dTime = 0.0;
};

#ifdef KOVRA_BENCH_LUA
// A Lua state with the functions the list uses as globals, as a host sets them up
// once: an expression of the list compiled once as a function of x and y (the
// functions its locals), or text compiled at every evaluation with x and y as
// globals, as a host without a cache of its own would run it.
class CLuaExpression {
public:
    CLuaExpression()
        : m_pLua(luaL_newstate())
    {
        if (!m_pLua)
            return;
        luaL_openlibs(m_pLua);  // the functions come from the math library
        m_bReady = luaL_dostring(m_pLua, kLuaNames) == LUA_OK;
    }
    ~CLuaExpression()
    {
        if (m_pLua)
            lua_close(m_pLua);
    }
    CLuaExpression(const CLuaExpression&) = delete;
    CLuaExpression& operator=(const CLuaExpression&) = delete;

    // Compiles 'pszExpression' as a function of x and y; false when it does not load.
    bool Compile(const char* pszExpression)
    {
        std::string strChunk =
            std::string("local ") + kLuaNames + "return function(x, y) return " + pszExpression + " end";
        if (!m_bReady || luaL_loadstring(m_pLua, strChunk.c_str()) != LUA_OK || lua_pcall(m_pLua, 0, 1, 0) != LUA_OK)
            return false;
        m_nFunction = luaL_ref(m_pLua, LUA_REGISTRYINDEX);
        return true;
    }
    double Call(double x, double y)
    {
        lua_rawgeti(m_pLua, LUA_REGISTRYINDEX, m_nFunction);
        lua_pushnumber(m_pLua, x);
        lua_pushnumber(m_pLua, y);
        lua_call(m_pLua, 2, 1);
        return PopNumber();
    }
    // 'strText' (a return of an expression) compiled and run.
    double RunText(const std::string& strText, double x, double y)
    {
        lua_pushnumber(m_pLua, x);
        lua_setglobal(m_pLua, "x");
        lua_pushnumber(m_pLua, y);
        lua_setglobal(m_pLua, "y");
        if (luaL_loadstring(m_pLua, strText.c_str()) != LUA_OK) {
            lua_pop(m_pLua, 1);
            return 0.0;
        }
        lua_call(m_pLua, 0, 1);
        return PopNumber();
    }
    bool IsReady() const { return m_bReady; }

private:
    double PopNumber()
    {
        double dValue = lua_tonumber(m_pLua, -1);
        lua_pop(m_pLua, 1);
        return dValue;
    }

    lua_State* m_pLua;
    bool m_bReady = false;
    int m_nFunction = LUA_NOREF;
};

// The text Lua runs for an expression of the list.
std::string LuaText(const std::string& strExpression)
{
    return "return " + strExpression;
}
#endif

// The peers of a side-by-side row on one expression, each where it is installed:
// muparser's Eval of the parsed text, or of the text set again before each
// evaluation (it keeps no compiled text, so the same text again is new text to
// it); a Lua function compiled once, or Lua text compiled at each evaluation, the
// same text again or a ring of texts never seen before.
class CPeers {
public:
    enum EMode { eParsed, eTextAgain, eNewText };

    // False, with the row's error set, when a peer cannot take the expression.
    bool SetUp(benchmark::State& state, const char* pszText, EMode eMode)
    {
        m_pszText = pszText;
        m_eMode = eMode;
#ifdef KOVRA_BENCH_MUPARSER
        try {
            SetUpMuparser(m_parser, pszText, &m_x, &m_y);
        } catch (const mu::Parser::exception_type& e) {
            state.SkipWithError(e.GetMsg().c_str());
            return false;
        }
#endif
#ifdef KOVRA_BENCH_LUA
        if (eMode == eParsed ? !m_lua.Compile(pszText) : !m_lua.IsReady()) {
            state.SkipWithError("Lua did not load the expression");
            return false;
        }
        if (eMode == eNewText) {
            for (const std::string& strText : MakeTextRing(pszText, " --"))
                m_vLuaTexts.push_back(LuaText(strText));
        } else {
            m_vLuaTexts.push_back(LuaText(pszText));
        }
#endif
        return true;
    }

    // False, with the row's error set, when a peer's result for some of the values
    // is not Kovra's, 'fnKovra'(i) with the i-th values: the row would time other
    // work.
    template <typename F>
    bool AgreesWith(benchmark::State& state, F fnKovra)
    {
        for (int i = 0; i < kValueCount; ++i) {
            [[maybe_unused]] double dKovra = fnKovra(i);
#ifdef KOVRA_BENCH_MUPARSER
            if (!IsSameResult(dKovra, EvaluateMuparser(i))) {
                state.SkipWithError("muparser's result is not Kovra's");
                return false;
            }
#endif
#ifdef KOVRA_BENCH_LUA
            if (!IsSameResult(dKovra, EvaluateLua(i))) {
                state.SkipWithError("Lua's result is not Kovra's");
                return false;
            }
#endif
        }
        return true;
    }

    // A batch of each peer.
    void TimeBatches()
    {
#ifdef KOVRA_BENCH_MUPARSER
        m_muparser.dTime += TimeBatch(m_muparser.i, [&](int i) { return EvaluateMuparser(i); });
#endif
#ifdef KOVRA_BENCH_LUA
        m_luaTime.dTime += TimeBatch(m_luaTime.i, [&](int i) { return EvaluateLua(i); });
#endif
    }

    // The counters: each one's time per evaluation and Kovra's over each peer's.
    void Report(benchmark::State& state, const SContender& kovra) const
    {
        double dEvaluations = static_cast<double>(state.iterations()) * kBatchSize;
        state.counters["kovra_ns"] = kovra.dTime / dEvaluations;
        ReportPeer(state, kovra, m_muparser, "muparser_ns", "vs_muparser");
        ReportPeer(state, kovra, m_luaTime, "lua_ns", "vs_lua");
        state.SetLabel(m_pszText);
    }

private:
    // Whether two engines' results are the same number, but for rounding in the
    // last bits, which the order of their operations may give.
    static bool IsSameResult(double dFirst, double dSecond)
    {
        constexpr double kRelativeTolerance = 1e-12;
        return std::fabs(dFirst - dSecond) <= kRelativeTolerance * std::max(std::fabs(dFirst), std::fabs(dSecond));
    }

    // Each peer's evaluation with the i-th values, in the row's mode.
#ifdef KOVRA_BENCH_MUPARSER
    double EvaluateMuparser(int i)
    {
        m_x = kXValues[i];
        m_y = kYValues[i];
        if (m_eMode != eParsed)
            m_parser.SetExpr(m_pszText);
        return m_parser.Eval();
    }
#endif
#ifdef KOVRA_BENCH_LUA
    double EvaluateLua(int i)
    {
        if (m_eMode == eParsed)
            return m_lua.Call(kXValues[i], kYValues[i]);
        const std::string& strNext = m_vLuaTexts[m_nLuaText];
        m_nLuaText = m_nLuaText + 1 == m_vLuaTexts.size() ? 0 : m_nLuaText + 1;
        return m_lua.RunText(strNext, kXValues[i], kYValues[i]);
    }
#endif

    static void ReportPeer(benchmark::State& state, const SContender& kovra, const SContender& peer,
                           const char* pszTime, const char* pszRatio)
    {
        if (peer.dTime <= 0.0)
            return;  // not installed
        state.counters[pszTime] = peer.dTime / (static_cast<double>(state.iterations()) * kBatchSize);
        state.counters[pszRatio] = kovra.dTime / peer.dTime;
    }

    const char* m_pszText = nullptr;
    EMode m_eMode = eParsed;
    SContender m_muparser;
    SContender m_luaTime;
#ifdef KOVRA_BENCH_MUPARSER
    double m_x = kXValues[0];
    double m_y = kYValues[0];
    mu::Parser m_parser;
#endif
#ifdef KOVRA_BENCH_LUA
    CLuaExpression m_lua;
    std::vector<std::string> m_vLuaTexts;
    std::size_t m_nLuaText = 0;
#endif
};

// qxEvalExpHndlToNum beside the peers' parsed forms.
void BM_SideBySideParsed(benchmark::State& state)
{
    const char* pszText = kExpressions[state.range(0)];
    CBenchContext tBench;
    QXHandle ullExpression = tBench.IsLinked() ? tBench.Context().ParseExpression(pszText) : 0;
    CPeers peers;
    if (ullExpression == 0) {
        state.SkipWithError("the expression did not parse");
        return;
    }
    auto fnKovra = [&](int i) {
        tBench.SetValues(i);
        return qxEvalExpHndlToNum(ullExpression);
    };
    if (!peers.SetUp(state, pszText, CPeers::eParsed) || !peers.AgreesWith(state, fnKovra))
        return;
    SContender kovra;
    for (auto _ : state) {
        kovra.dTime += TimeBatch(kovra.i, fnKovra);
        peers.TimeBatches();
    }
    if (tBench.Context().GetLastErrorID() != 0)
        state.SkipWithError("the evaluation failed");
    peers.Report(state, kovra);
}

BENCHMARK(BM_SideBySideParsed)->DenseRange(0, kExpressionCount - 1);

// The interface's current context, a private one of the benchmarks' own with the
// host's x and y linked, for qxEvalExpStrToNum.
class CTextBench {
public:
    static CTextBench& Get()
    {
        static CTextBench tBench;
        return tBench;
    }
    // Makes the benchmarks' context the calling thread's; false when it is not ready.
    bool Select() const { return m_bLinked && qxSetContext(kName, false) != 0; }
    void SetValues(int i)
    {
        m_dX = kXValues[i];
        m_dY = kYValues[i];
    }
    bool HasFailed() const { return qxGetLastErrorID() != 0; }

private:
    static constexpr const char* kName = "side by side";

    CTextBench()
    {
        qxInitialize(nullptr);
        m_bLinked = qxCreatePrivateContext(kName) != 0 && qxSetContext(kName, false) != 0;
        qxSetAngleUnit(kBenchAngleUnit);
        m_bLinked = m_bLinked && qxGetAngleUnit() == kBenchAngleUnit && qxLinkNumVar('G', "x", &m_dX) &&
                    qxLinkNumVar('G', "y", &m_dY);
        qxSetContext("Kovra", false);
    }

    double m_dX = kXValues[0];
    double m_dY = kYValues[0];
    bool m_bLinked = false;
};

// qxEvalExpStrToNum of text again and again, or of texts never seen before, beside
// the peers' text forms.
void RunTextSideBySide(benchmark::State& state, CPeers::EMode eMode)
{
    const char* pszText = kExpressions[state.range(0)];
    CTextBench& tBench = CTextBench::Get();
    CPeers peers;
    if (!tBench.Select()) {
        state.SkipWithError("the benchmarks' context is not ready");
        return;
    }
    const std::vector<std::string> vTexts =
        eMode == CPeers::eNewText ? MakeTextRing(pszText) : std::vector<std::string>{pszText};
    std::size_t nText = 0;
    auto fnKovra = [&](int i) {
        tBench.SetValues(i);
        const char* pszNext = vTexts[nText].c_str();
        nText = nText + 1 == vTexts.size() ? 0 : nText + 1;
        return qxEvalExpStrToNum(pszNext);
    };
    if (peers.SetUp(state, pszText, eMode) && peers.AgreesWith(state, fnKovra)) {
        SContender kovra;
        for (auto _ : state) {
            kovra.dTime += TimeBatch(kovra.i, fnKovra);
            peers.TimeBatches();
        }
        if (tBench.HasFailed())
            state.SkipWithError("the evaluation failed");
        peers.Report(state, kovra);
    }
    qxSetContext("Kovra", false);  // whatever the row's outcome
}

void BM_SideBySideTextAgain(benchmark::State& state)
{
    RunTextSideBySide(state, CPeers::eTextAgain);
}

void BM_SideBySideNewText(benchmark::State& state)
{
    RunTextSideBySide(state, CPeers::eNewText);
}

BENCHMARK(BM_SideBySideTextAgain)->DenseRange(0, kExpressionCount - 1);
BENCHMARK(BM_SideBySideNewText)->DenseRange(0, kExpressionCount - 1);

}  // namespace
