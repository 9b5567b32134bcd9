// Evaluations per second with 1, 2, 4 and 8 threads, each in a private context of
// its own with its own host x and y linked: text evaluated again and again, text
// never seen before (a ring of texts), and a parsed expression run by its handle.
// Private contexts share nothing but the cosmic tables, so the rate should grow
// with the threads up to the core count (items_per_second is the sum over the
// threads).
//
// BM_Scaling* measure the same paths as a ratio: one pool of eight threads runs
// phases in turn, the first thread alone, then all eight, again and again; the
// ratio is the median over the rounds of the eight-thread rate over the lone
// thread's just before, both in evaluations per second of wall time. A machine whose speed drifts (a busy
// neighbour, a core's clock) moves both kinds of phase alike, which the separate
// runs of BM_Threads* cannot promise. BM_ScalingNative runs the same expressions
// compiled as C++ the same way: the ratio the machine itself gives for this work
// (a processor that runs one busy core faster than eight keeps every ratio below
// eight).
//
// BM_ThreadsIsolation times a parsed expression run by its handle in one private
// context while another thread, in a context of its own, runs a script whose
// values turn complex at every run (their storage moves), and while it runs a
// script of the same shape that stays real and moves nothing, in alternating
// phases: where contexts share nothing, the two times are the same.

#include "BenchExpressions.h"
#include "kovra.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// The expressions measured: the shortest and a long arithmetic one, and one with
// functions.
constexpr int kScalingExpressions[] = {0, 7, 13};
constexpr int kScalingCount = static_cast<int>(std::size(kScalingExpressions));

const char* ScalingText(int nScaling)
{
    return kExpressions[kScalingExpressions[nScaling]];
}

// The calling thread's private context with x and y linked, in the angle unit of
// the C++ forms, made current; left and destroyed at the end of the scope.
class CPrivateContext {
public:
    CPrivateContext()
    {
        qxInitialize(nullptr);
        m_bReady = qxCreatePrivateContext(kName) != 0 && qxSetContext(kName, false) != 0;
        qxSetAngleUnit(kBenchAngleUnit);
        m_bReady = m_bReady && qxGetAngleUnit() == kBenchAngleUnit && qxLinkNumVar('G', "x", &m_dX) &&
                   qxLinkNumVar('G', "y", &m_dY);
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

// The paths, each made on the thread that runs it for the expression
// 'nScaling' of kScalingExpressions: Evaluate(i) evaluates with the i-th values of
// x and y.
class CTextAgain {
public:
    explicit CTextAgain(int nScaling)
        : m_pszText(ScalingText(nScaling))
    {
    }
    bool IsReady() const { return m_tContext.IsReady(); }
    double Evaluate(int i)
    {
        m_tContext.SetValues(i);
        return qxEvalExpStrToNum(m_pszText);
    }

private:
    CPrivateContext m_tContext;
    const char* m_pszText;
};

class CNewText {
public:
    explicit CNewText(int nScaling)
        : m_vTexts(MakeTextRing(ScalingText(nScaling)))
    {
    }
    bool IsReady() const { return m_tContext.IsReady(); }
    double Evaluate(int i)
    {
        m_tContext.SetValues(i);
        m_nNext = m_nNext + 1 == m_vTexts.size() ? 0 : m_nNext + 1;
        return qxEvalExpStrToNum(m_vTexts[m_nNext].c_str());
    }

private:
    CPrivateContext m_tContext;
    std::vector<std::string> m_vTexts;
    std::size_t m_nNext = 0;
};

class CParsed {
public:
    explicit CParsed(int nScaling)
        : m_ullExpression(m_tContext.IsReady() ? qxParseExp(ScalingText(nScaling)) : 0)
    {
    }
    ~CParsed() { qxDeleteExp(m_ullExpression); }
    CParsed(const CParsed&) = delete;
    CParsed& operator=(const CParsed&) = delete;
    bool IsReady() const { return m_ullExpression != 0; }
    double Evaluate(int i)
    {
        m_tContext.SetValues(i);
        return qxEvalExpHndlToNum(m_ullExpression);
    }

private:
    CPrivateContext m_tContext;
    QXHandle m_ullExpression;
};

// The expressions as C++, in the order of kScalingExpressions.
class CNative {
public:
    explicit CNative(int nScaling)
        : m_nScaling(nScaling)
    {
    }
    bool IsReady() const { return true; }
    double Evaluate(int i) const
    {
        double x = kXValues[i];
        double y = kYValues[i];
        switch (m_nScaling) {
        case 0: return y + x;
        case 1: return (5.5 + x) + (2 * x - 2.0 / 3 * y) * (x / 3 + y / 4) + (y + 7.7);
        default: return std::max(std::sin(x), std::cos(y)) * std::sqrt(x + y);
        }
    }

private:
    int m_nScaling;
};

// Each of the benchmark's threads evaluates in a context of its own.
template <typename TPath>
void BM_Threads(benchmark::State& state)
{
    TPath tPath(static_cast<int>(state.range(0)));
    if (!tPath.IsReady()) {
        state.SkipWithError("the path is not ready");
        return;
    }
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tPath.Evaluate(i));
        i = (i + 1) & (kValueCount - 1);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(ScalingText(static_cast<int>(state.range(0))));
}

BENCHMARK(BM_Threads<CTextAgain>)->Name("BM_ThreadsText")->DenseRange(0, kScalingCount - 1)->ThreadRange(1, 8)->UseRealTime();
BENCHMARK(BM_Threads<CNewText>)->Name("BM_ThreadsNewText")->DenseRange(0, kScalingCount - 1)->ThreadRange(1, 8)->UseRealTime();
BENCHMARK(BM_Threads<CParsed>)->Name("BM_ThreadsParsed")->DenseRange(0, kScalingCount - 1)->ThreadRange(1, 8)->UseRealTime();

// Eight threads, each with its path, that run the phases the controller starts:
// in each, the first 'nActive' threads evaluate until told to stop.
template <typename TPath>
class CPhasePool {
public:
    static constexpr int kThreads = 8;

    explicit CPhasePool(int nScaling)
    {
        for (int n = 0; n < kThreads; ++n)
            m_vThreads.emplace_back([this, nScaling, n] { Work(nScaling, n); });
        while (m_nReady.load() < kThreads)  // every thread has made its path
            std::this_thread::yield();
    }
    ~CPhasePool()
    {
        m_bQuit = true;
        StartPhase(0);
        for (std::thread& tThread : m_vThreads)
            tThread.join();
    }
    CPhasePool(const CPhasePool&) = delete;
    CPhasePool& operator=(const CPhasePool&) = delete;

    bool IsReady() const { return m_nFailed.load() == 0; }

    // Evaluations per second of wall time with 'nActive' threads, over 'tLength'.
    double RunPhase(int nActive, std::chrono::milliseconds tLength)
    {
        m_lEvaluations = 0;
        m_nRunning = nActive;
        m_bStop = false;
        auto tStart = std::chrono::steady_clock::now();
        StartPhase(nActive);
        std::this_thread::sleep_for(tLength);
        m_bStop = true;
        while (m_nRunning.load() > 0)
            std::this_thread::yield();
        std::chrono::duration<double> tElapsed = std::chrono::steady_clock::now() - tStart;
        return static_cast<double>(m_lEvaluations.load()) / tElapsed.count();
    }

private:
    void StartPhase(int nActive)
    {
        m_nActive = nActive;
        m_nPhase.fetch_add(1);
        m_nPhase.notify_all();
    }

    void Work(int nScaling, int nThread)
    {
        TPath tPath(nScaling);
        if (!tPath.IsReady())
            m_nFailed.fetch_add(1);
        m_nReady.fetch_add(1);
        int nSeen = 0;
        for (;;) {
            m_nPhase.wait(nSeen);
            nSeen = m_nPhase.load();
            if (m_bQuit)
                return;
            if (nThread >= m_nActive)
                continue;
            long lCount = 0;
            int i = 0;
            while (!m_bStop.load(std::memory_order_relaxed)) {
                benchmark::DoNotOptimize(tPath.Evaluate(i));
                i = (i + 1) & (kValueCount - 1);
                ++lCount;
            }
            m_lEvaluations.fetch_add(lCount);
            m_nRunning.fetch_sub(1);
        }
    }

    std::vector<std::thread> m_vThreads;
    std::atomic<int> m_nPhase{0};
    std::atomic<int> m_nActive{0};
    std::atomic<int> m_nRunning{0};
    std::atomic<int> m_nReady{0};
    std::atomic<int> m_nFailed{0};
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bQuit{false};
    std::atomic<long> m_lEvaluations{0};
};

double Median(std::vector<double> vValues)
{
    std::sort(vValues.begin(), vValues.end());
    return vValues[vValues.size() / 2];
}

// Reports the median lone and eight-thread rates (evaluations per second) and the
// median ratio of a round's two.
template <typename TPath>
void BM_Scaling(benchmark::State& state)
{
    constexpr int kRounds = 9;
    constexpr std::chrono::milliseconds kPhase{100};
    CPhasePool<TPath> tPool(static_cast<int>(state.range(0)));
    if (!tPool.IsReady()) {
        state.SkipWithError("the path is not ready");
        return;
    }
    std::vector<double> vOne, vEight, vRatios;
    for (auto _ : state) {
        for (int nRound = 0; nRound < kRounds; ++nRound) {
            vOne.push_back(tPool.RunPhase(1, kPhase));
            vEight.push_back(tPool.RunPhase(CPhasePool<TPath>::kThreads, kPhase));
            vRatios.push_back(vEight.back() / vOne.back());
        }
    }
    state.counters["one_per_s"] = Median(vOne);
    state.counters["eight_per_s"] = Median(vEight);
    state.counters["eight_over_one"] = Median(vRatios);
    state.SetLabel(ScalingText(static_cast<int>(state.range(0))));
}

BENCHMARK(BM_Scaling<CTextAgain>)->Name("BM_ScalingText")->DenseRange(0, kScalingCount - 1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scaling<CNewText>)->Name("BM_ScalingNewText")->DenseRange(0, kScalingCount - 1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scaling<CParsed>)->Name("BM_ScalingParsed")->DenseRange(0, kScalingCount - 1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scaling<CNative>)->Name("BM_ScalingNative")->DenseRange(0, kScalingCount - 1)->Iterations(1)->Unit(benchmark::kMillisecond);

// The other thread of the isolation rows: in a private context of its own that
// allows complex results, it runs one of two scripts of the same shape again and
// again, as told, until it is destroyed.
class CNeighbour {
public:
    enum EScript { eComplexScript, eRealScript };

    CNeighbour()
        : m_thread([this] { Work(); })
    {
        while (!m_bStarted.load())  // the thread has made its context
            std::this_thread::yield();
    }
    ~CNeighbour()
    {
        m_bQuit = true;
        m_thread.join();
    }
    CNeighbour(const CNeighbour&) = delete;
    CNeighbour& operator=(const CNeighbour&) = delete;

    bool IsReady() const { return m_bReady.load(); }
    void Run(EScript eScript) { m_eScript = eScript; }

private:
    // Each script's results, by EScript: square roots of negative numbers, which
    // turn the results complex, and of positive ones.
    static constexpr const char* kScripts[] = {
        "sqrt(x - 3) + 1; sqrt(y - 5) * 2",
        "sqrt(x + 3) + 1; sqrt(y + 5) * 2",
    };

    void Work()
    {
        CPrivateContext tContext;
        qxSetAllowComplexResults(true);
        bool bReady = tContext.IsReady() && qxEvalExpStr(kScripts[eComplexScript]) == 'C' &&
                      qxEvalExpStr(kScripts[eRealScript]) == 'N';
        m_bReady = bReady;
        m_bStarted = true;
        if (!bReady)
            return;
        int i = 0;
        while (!m_bQuit.load(std::memory_order_relaxed)) {
            tContext.SetValues(i);
            benchmark::DoNotOptimize(qxEvalExpStrToNum(kScripts[m_eScript.load(std::memory_order_relaxed)]));
            i = (i + 1) & (kValueCount - 1);
        }
    }

    std::atomic<EScript> m_eScript{eRealScript};
    std::atomic<bool> m_bStarted{false};
    std::atomic<bool> m_bReady{false};
    std::atomic<bool> m_bQuit{false};
    std::thread m_thread;  // last: it starts once the flags above are made
};

// Nanoseconds of wall time per evaluation of 'tPath' over a phase of 'tLength'.
double TimePhase(CParsed& tPath, std::chrono::milliseconds tLength)
{
    constexpr int kBatch = 256;  // evaluations between readings of the clock
    long lCount = 0;
    int i = 0;
    auto tStart = std::chrono::steady_clock::now();
    std::chrono::duration<double, std::nano> tElapsed{};
    do {
        for (int n = 0; n < kBatch; ++n) {
            benchmark::DoNotOptimize(tPath.Evaluate(i));
            i = (i + 1) & (kValueCount - 1);
        }
        lCount += kBatch;
        tElapsed = std::chrono::steady_clock::now() - tStart;
    } while (tElapsed < tLength);
    return tElapsed.count() / static_cast<double>(lCount);
}

// Reports the median time per evaluation beside each script and the median ratio
// of a round's two, the complex neighbour's over the real one's.
void BM_ThreadsIsolation(benchmark::State& state)
{
    constexpr int kRounds = 15;
    constexpr std::chrono::milliseconds kPhase{50};
    const int nScaling = static_cast<int>(state.range(0));
    CParsed tPath(nScaling);
    CNeighbour tNeighbour;
    if (!tPath.IsReady() || !tNeighbour.IsReady()) {
        state.SkipWithError("the path or the neighbour is not ready");
        return;
    }
    std::vector<double> vComplex, vReal, vRatios;
    auto fnTimeBeside = [&](CNeighbour::EScript eScript) {
        tNeighbour.Run(eScript);
        (eScript == CNeighbour::eComplexScript ? vComplex : vReal).push_back(TimePhase(tPath, kPhase));
    };
    for (auto _ : state) {
        for (int nRound = 0; nRound < kRounds; ++nRound) {
            // Each script goes first in every other round, so that a machine whose
            // speed drifts favours neither.
            bool bComplexFirst = nRound % 2 == 0;
            fnTimeBeside(bComplexFirst ? CNeighbour::eComplexScript : CNeighbour::eRealScript);
            fnTimeBeside(bComplexFirst ? CNeighbour::eRealScript : CNeighbour::eComplexScript);
            vRatios.push_back(vComplex.back() / vReal.back());
        }
    }
    if (qxGetLastErrorID() != 0)
        state.SkipWithError("the evaluation failed");
    state.counters["beside_complex_ns"] = Median(vComplex);
    state.counters["beside_real_ns"] = Median(vReal);
    state.counters["complex_over_real"] = Median(vRatios);
    state.SetLabel(ScalingText(nScaling));
}

BENCHMARK(BM_ThreadsIsolation)->DenseRange(0, kScalingCount - 1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
