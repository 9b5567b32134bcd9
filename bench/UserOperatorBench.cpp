// The cost of a call of each kind of user operator in a parsed expression over a
// linked host double: a body compiled once, a body compiled at every call, a host
// function reading its operand and setting its result, and the same arithmetic
// written out in the expression.

#include "QXCallbackAccessors.h"
#include "QXCallbackOperator.h"
#include "QXExecutor.h"
#include "QXExpression.h"

#include <benchmark/benchmark.h>

#include <iterator>

namespace {

long Cube(unsigned long long ullHandle)
{
    auto* pOperator = static_cast<CQXCallbackOperator*>(CQXLinkedObject::GetObject(ullHandle));
    double dX = QXU_GetNumericParameter(pOperator, 0);
    return QXU_SetNumericResult(pOperator, dX * dX * dX + 1.0);
}

struct SCase {
    const char* pszKind;
    const char* pszText;
};

const SCase kCases[] = {
    {"written out", "x^3 + 1"},
    {"body compiled once", "once x"},
    {"body compiled at each call", "each x"},
    {"host function", "hosted x"},
};

void BM_UserOperatorCall(benchmark::State& state)
{
    const SCase& c = kCases[state.range(0)];
    double dX = 1.5;
    CQXExecutor context;
    context.SetAngleUnit('D');
    bool bReady = context.Initialize() && context.LinkNumericVariable('G', "x", &dX) &&
                  context.DefineOperator('G', "once", "prefix", "number", "number x", nullptr, "x^3 + 1") == 0 &&
                  context.DefineOperator('G', "each", "prefix", "number", "number x", nullptr, nullptr) == 0 &&
                  context.DefineOperator('G', "each", "x^3 + 1") == 0 &&
                  context.AttachOperator('G', "hosted", "prefix", "number", "number x", nullptr, Cube) == 0;
    auto* pExpression = dynamic_cast<CQXExpression*>(CQXLinkedObject::GetObject(context.ParseExpression(c.pszText)));
    if (!bReady || !pExpression) {
        state.SkipWithError("the operators or the expression could not be made");
        return;
    }
    for (auto _ : state) {
        dX += 1.0;
        benchmark::DoNotOptimize(context.EvaluateToNumber(pExpression));
    }
    if (context.GetLastErrorID() != 0)
        state.SkipWithError("the evaluation failed");
    state.SetLabel(c.pszKind);
}

BENCHMARK(BM_UserOperatorCall)->DenseRange(0, static_cast<int>(std::size(kCases)) - 1);

}  // namespace
