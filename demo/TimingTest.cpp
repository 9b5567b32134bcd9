// Demonstration 70: how fast the library runs a loop inside one parsed expression and
// how fast the host can evaluate a parsed expression over linked counters, against
// the same loops written in the host; its table averages over every run.

#include "DemoConsole.h"
#include "Demonstrations.h"
#include "TimingFigures.h"
#include "kovra.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace {

// Both loop counters count down from here to 1: kLoopSteps steps.
constexpr double kCounterStart = 2000.0;
static_assert(kCounterStart * kCounterStart == kLoopSteps);

constexpr char kDeclarations[] =
    "global number answer; global number fester; global number wazoo; answer=fester=wazoo=0";
constexpr char kInnerLoopScript[] =
    "answer=0; fester=2000; until (fester-- == 0) do wazoo=2000; until (wazoo-- == 0) do "
    "answer+=abs(sin(sqrt(fester^2+wazoo^2))*255); next; next; return answer;";
constexpr char kStepExpression[] = "abs(sin(sqrt(calico^2+cheshire^2))*255)";

constexpr char kTableIndent[] = "                 ";  // 17 blanks

// Sums of the figures of every run, and the runs, for the life of the program.
double dTBaselineMIPS = 0.0;
double dTBaselineWCallMIPS = 0.0;
double dTParserInnerMIPS = 0.0;
double dTParserOuterMIPS = 0.0;
long lTTestRuns = 0;

// The counters are volatile so that the empty loop is measured, not optimised away.
void RunEmptyLoop()
{
    volatile double dOuter = kCounterStart;
    while (dOuter > 0.0) {
        volatile double dInner = kCounterStart;
        while (dInner > 0.0)
            dInner = dInner - 1.0;
        dOuter = dOuter - 1.0;
    }
}

double DoTestExpression(double dOuter, double dInner)
{
    return std::fabs(std::sin(std::sqrt(dOuter * dOuter + dInner * dInner)) * 255.0);
}

// Sums 'fnStep' over the outer counter from 2000 down to 1 and, for each, the inner
// one from 2000 down to 1; the counters live in the caller, where links can read them.
template <typename F>
double RunHostLoop(double& dOuter, double& dInner, F fnStep)
{
    double dSum = 0.0;
    for (dOuter = kCounterStart; dOuter > 0.0; dOuter -= 1.0)
        for (dInner = kCounterStart; dInner > 0.0; dInner -= 1.0)
            dSum += fnStep();
    return dSum;
}

struct SFigures {
    double dInner;     // the loop inside one parsed expression
    double dOuter;     // the host loop evaluating a parsed expression
    double dBaseline;  // the empty host loop
    double dWithCall;  // the host loop calling a host function
};

// Four lines of the table: the figures and how the library's compare with the host's.
void PrintFigures(const char* pszTitle, const SFigures& figures)
{
    std::printf("%s\tMIPS      |\t%g\t\t%g\n", pszTitle, figures.dInner, figures.dOuter);
    std::printf("%s\t----------+\n", kTableIndent);
    std::printf("   Baseline:     \t%g\t\t%g%%\t%g%%\n", figures.dBaseline, 100 * figures.dInner / figures.dBaseline,
                100 * figures.dOuter / figures.dBaseline);
    std::printf("     w/call:     \t%g\t\t%g%%\t%g%%\n", figures.dWithCall, 100 * figures.dInner / figures.dWithCall,
                100 * figures.dOuter / figures.dWithCall);
}

void PrintTable(const SFigures& current)
{
    const double dRuns = static_cast<double>(lTTestRuns);
    const SFigures cumulative{dTParserInnerMIPS / dRuns, dTParserOuterMIPS / dRuns, dTBaselineMIPS / dRuns,
                              dTBaselineWCallMIPS / dRuns};
    std::printf("%s\t\t\t  Kovra   \t  Kovra   \n", kTableIndent);
    std::printf("%s\t\t\tInner Loop\tOuter Loop\n", kTableIndent);
    std::printf("%s\t\t\t----------\t----------\n", kTableIndent);
    PrintFigures("Cummulative      ", cumulative);
    std::printf("\n");
    PrintFigures("Current          ", current);
    std::printf("\n");
    std::printf("%s\tMIPS: Million Iterations Per Second.\n", kTableIndent);
    std::printf("%s\tTotal Test Runs: %ld\n", kTableIndent, lTTestRuns);
    std::printf("%s\tClocks Per Second = %ld\n", kTableIndent, static_cast<long>(CLOCKS_PER_SEC));
}

}  // namespace

void TimingTest()
{
    SFigures current{};
    PrintText("\n\n");
    std::fflush(stdout);

    std::clock_t tStart = std::clock();
    RunEmptyLoop();
    current.dBaseline = MipsOf(tStart, std::clock());
    dTBaselineMIPS += current.dBaseline;
    std::fflush(stdout);

    // The counters the library reads through links later; zero until the loops run.
    double dOuter = 0.0;
    double dInner = 0.0;
    tStart = std::clock();
    const double dBaselineResult = RunHostLoop(dOuter, dInner, [&] { return DoTestExpression(dOuter, dInner); });
    current.dWithCall = MipsOf(tStart, std::clock());
    dTBaselineWCallMIPS += current.dWithCall;
    std::printf("Baseline result: %g\n", dBaselineResult);

    qxClearContext();
    qxSetAngleUnit('R');
    qxCreatePrivateContext("TimingTest");
    qxSetContext("TimingTest", false);
    PrintLastErrorIfAny();

    qxEvalExpStrToNum(kDeclarations);
    const QXHandle hInnerLoop = qxParseExp(kInnerLoopScript);
    PrintLastErrorIfAny();
    std::fflush(stdout);
    tStart = std::clock();
    const double dInternalResult = qxEvalExpHndlToNum(hInnerLoop);
    current.dInner = MipsOf(tStart, std::clock());
    dTParserInnerMIPS += current.dInner;
    std::printf("Internal result: %g\n", dInternalResult);

    qxLinkNumVar('G', "cheshire", &dInner);
    qxLinkNumVar('G', "calico", &dOuter);
    const QXHandle hStep = qxParseExp(kStepExpression);
    PrintLastErrorIfAny();
    std::fflush(stdout);
    tStart = std::clock();
    const double dExternalResult = RunHostLoop(dOuter, dInner, [&] { return qxEvalExpHndlToNum(hStep); });
    current.dOuter = MipsOf(tStart, std::clock());
    dTParserOuterMIPS += current.dOuter;
    ++lTTestRuns;
    std::printf("External result: %g\n", dExternalResult);

    PrintTable(current);
    std::fflush(stdout);

    qxClearContext();
    qxDestroyPrivateContext("TimingTest");
    qxReset();
}
