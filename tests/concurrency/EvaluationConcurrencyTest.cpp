// Several threads, each with a context of its own, evaluate thousands of texts and
// parsed expressions at once. Every build looks names up in the cosmic table that
// all of them share, holding references on a cosmic variable; every result must be
// exact.

#include "QXCosmicTables.h"
#include "QXDatum.h"
#include "QXExecutor.h"
#include "QXExpression.h"
#include "QXSymbolTable.h"

#include <gtest/gtest.h>

#include <barrier>
#include <cmath>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kThreads = 6;
constexpr int kRounds = 2000;
constexpr double kCosmicValue = 0.25;

struct SFormula {
    const char* pszText;
    double (*pfnExpected)(double x, double y, double k);
};

const SFormula kFormulas[] = {
    {"x * 2 + y - k", [](double x, double y, double k) { return x * 2 + y - k; }},
    {"(y + x / y) * (x - y / x)", [](double x, double y, double) { return (y + x / y) * (x - y / x); }},
    {"x^2 + y^3 - k^0.5", [](double x, double y, double k) { return x * x + y * (y * y) - std::pow(k, 0.5); }},
    {"-(x % 7) + 2 * pi", [](double x, double, double) {
         return -static_cast<double>(static_cast<long long>(x) % 7) + 2 * 3.141592653589793;
     }},
};

// The number variable 'pszName' of 'pTable'. The table's lookups reach the cosmic
// table, so they run under its lock.
CQXDatum* AddNumber(CQXSymbolTable* pTable, const char* pszName, double dValue)
{
    CQXCosmicTablesGuard tGuard;
    pTable->AddVariableSymbol(pszName, eQXTypeNumber, &dValue);
    return dynamic_cast<CQXDatum*>(pTable->GetSymbol(pszName, true));
}

TEST(EvaluationConcurrency, ContextsEvaluateTextAndParsedExpressionsAtOnce)
{
    CQXExecutor keeper;  // keeps the cosmic tables and their variable alive
    keeper.SetAngleUnit('D');
    ASSERT_TRUE(keeper.Initialize());
    CQXDatum* pCosmic = AddNumber(CQXExecutor::GetCosmicSymbolTable(), "k", kCosmicValue);
    ASSERT_NE(pCosmic, nullptr);

    std::barrier sync(kThreads);
    std::vector<long> vMismatches(kThreads, 0);
    auto work = [&](int nThread) {
        CQXExecutor context;
        context.SetAngleUnit('D');
        if (!context.Initialize()) {
            vMismatches[nThread] = -1;
            return;
        }
        CQXDatum* pX = AddNumber(context.GetSymbolTable(), "x", 0.0);
        CQXDatum* pY = AddNumber(context.GetSymbolTable(), "y", 1.0 + nThread);
        std::vector<CQXExpression*> vParsed;
        for (const SFormula& formula : kFormulas)
            vParsed.push_back(dynamic_cast<CQXExpression*>(
                CQXLinkedObject::GetObject(context.ParseExpression(formula.pszText))));
        sync.arrive_and_wait();
        for (int i = 0; i < kRounds; ++i) {
            double x = 1.5 + i;
            double y = 0.5 + nThread + (i % 5);
            pX->SetValue(&x);
            pY->SetValue(&y);
            for (std::size_t f = 0; f < std::size(kFormulas); ++f) {
                double dExpected = kFormulas[f].pfnExpected(x, y, kCosmicValue);
                if (context.EvaluateToNumber(kFormulas[f].pszText) != dExpected || context.GetLastErrorID() != 0)
                    ++vMismatches[nThread];
                if (!vParsed[f] || context.EvaluateToNumber(vParsed[f]) != dExpected)
                    ++vMismatches[nThread];
            }
        }
    };
    std::vector<std::thread> vThreads;
    for (int n = 0; n < kThreads; ++n)
        vThreads.emplace_back(work, n);
    for (std::thread& thread : vThreads)
        thread.join();
    for (int n = 0; n < kThreads; ++n)
        EXPECT_EQ(vMismatches[n], 0) << "thread " << n;
    // Every reference the expressions took on the cosmic variable was given back.
    EXPECT_EQ(pCosmic->GetRefCount(), 0);
}

}  // namespace
