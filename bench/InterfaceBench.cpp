// The exported evaluation calls on the expression benchmark's list: a parsed
// expression run by its handle, which resolves the handle and uses no thread record,
// and text evaluated in the calling thread's current context, which finds the
// thread's record under the thread-list mutex first.

#include "QXDatum.h"
#include "QXExecutor.h"
#include "QXSymbolTable.h"
#include "kovra.h"

#include <benchmark/benchmark.h>

namespace {

// The expression benchmark's list.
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

constexpr int kValueCount = 8;
constexpr double kXValues[kValueCount] = {1.5, 0.75, 2.25, 1.125, 0.5, 1.875, 1.25, 0.625};
constexpr double kYValues[kValueCount] = {2.5, 1.25, 0.875, 3.5, 1.75, 0.625, 2.125, 1.5};

// The library started once for the program, with x and y in the primary context's
// symbol table (the language has no assignment yet); they are written through their
// storage, as a host writes variables it linked.
class CInterfaceBench {
public:
    static CInterfaceBench& Get()
    {
        static CInterfaceBench tBench;
        return tBench;
    }

    CQXExecutor& Context() { return *m_pContext; }

    void SetValues(int i)
    {
        *m_pdX = kXValues[i];
        *m_pdY = kYValues[i];
    }

private:
    CInterfaceBench()
    {
        qxInitialize(nullptr);
        m_pContext = static_cast<CQXExecutor*>(CQXLinkedObject::GetObject(qxGetCurrentContextHandle()));
        CQXSymbolTable* pTable = m_pContext->GetSymbolTable();
        pTable->AddVariableSymbol("x", eQXTypeNumber, &kXValues[0]);
        pTable->AddVariableSymbol("y", eQXTypeNumber, &kYValues[0]);
        m_pdX = static_cast<double*>(dynamic_cast<CQXDatum*>(pTable->GetSymbol("x", true))->GetValue());
        m_pdY = static_cast<double*>(dynamic_cast<CQXDatum*>(pTable->GetSymbol("y", true))->GetValue());
    }

    CQXExecutor* m_pContext = nullptr;
    double* m_pdX = nullptr;
    double* m_pdY = nullptr;
};

void BM_InterfaceByHandle(benchmark::State& state)
{
    const char* pszText = kExpressions[state.range(0)];
    CInterfaceBench& tBench = CInterfaceBench::Get();
    QXHandle ullExpression = qxParseExp(pszText);
    if (ullExpression == 0) {
        state.SkipWithError("the expression did not parse");
        return;
    }
    int i = 0;
    for (auto _ : state) {
        tBench.SetValues(i);
        benchmark::DoNotOptimize(qxEvalExpHndlToNum(ullExpression));
        i = (i + 1) & (kValueCount - 1);
    }
    if (tBench.Context().GetLastErrorID() != 0)
        state.SkipWithError("the evaluation failed");
    qxDeleteExp(ullExpression);
    state.SetLabel(pszText);
}

void BM_InterfaceText(benchmark::State& state)
{
    const char* pszText = kExpressions[state.range(0)];
    CInterfaceBench& tBench = CInterfaceBench::Get();
    int i = 0;
    for (auto _ : state) {
        tBench.SetValues(i);
        benchmark::DoNotOptimize(qxEvalExpStrToNum(pszText));
        i = (i + 1) & (kValueCount - 1);
    }
    if (tBench.Context().GetLastErrorID() != 0)
        state.SkipWithError("the evaluation failed");
    state.SetLabel(pszText);
}

BENCHMARK(BM_InterfaceByHandle)->DenseRange(0, kExpressionCount - 1);
BENCHMARK(BM_InterfaceText)->DenseRange(0, kExpressionCount - 1);

}  // namespace
