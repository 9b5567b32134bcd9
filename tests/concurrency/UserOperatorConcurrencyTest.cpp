// Several threads, each with a context of its own, run the cosmic user operators
// they all share at once: every operator they build takes and gives back a
// reference on the shared record, and a recursive operator compiles its body at each
// call. Meanwhile each defines and deletes operators of its own context.

#include "QXCallbackAccessors.h"
#include "QXCallbackOperator.h"
#include "QXExecutor.h"
#include "QXExpression.h"

#include <gtest/gtest.h>

#include <barrier>
#include <future>
#include <string>
#include <vector>

namespace {

constexpr int kThreads = 6;
constexpr int kRounds = 500;

// The host function of the shared callback operator: its operand plus one.
long Increment(unsigned long long ullHandle)
{
    auto* pOperator = dynamic_cast<CQXCallbackOperator*>(CQXLinkedObject::GetObject(ullHandle));
    if (!pOperator)
        return 10001;
    return QXU_SetNumericResult(pOperator, QXU_GetNumericParameter(pOperator, 0) + 1.0);
}

TEST(UserOperatorConcurrency, ContextsRunTheSharedOperatorsAtOnce)
{
    CQXExecutor keeper;  // keeps the cosmic tables and their operators alive
    keeper.SetAngleUnit('D');
    ASSERT_TRUE(keeper.Initialize());
    ASSERT_EQ(keeper.DefineOperator('C', "sq", "prefix", "number", "number x", nullptr, "x * x"), 0);
    ASSERT_EQ(keeper.DefineOperator('C', "dbl", "prefix", "number", "number x", nullptr, nullptr), 0);
    ASSERT_EQ(keeper.DefineOperator('C', "dbl", "x + x"), 0);
    ASSERT_EQ(keeper.AttachOperator('C', "inc", "prefix", "number", "number x", nullptr, Increment), 0);

    std::barrier sync(kThreads);
    // Each thread counts the results that came out wrong; -1 for no context.
    auto work = [&sync]() -> long {
        CQXExecutor context;
        context.SetAngleUnit('D');
        bool bReady = context.Initialize();
        auto* pParsed = dynamic_cast<CQXExpression*>(
            CQXLinkedObject::GetObject(bReady ? context.ParseExpression("inc(sq(dbl 3))") : 0));
        sync.arrive_and_wait();
        if (!bReady)
            return -1;
        long lMismatches = 0;
        for (int i = 0; i < kRounds; ++i) {
            std::string strText = "inc(sq(dbl " + std::to_string(i) + "))";
            lMismatches += context.EvaluateToNumber(strText.c_str()) != 4.0 * i * i + 1.0;
            lMismatches += !pParsed || context.EvaluateToNumber(pParsed) != 37.0;
            lMismatches += context.DefineOperator('G', "own", "prefix", "number", "number x", nullptr, "sq x + 1") != 0 ||
                           context.EvaluateToNumber("own 2") != 5.0 || context.DeleteOperator('G', "own") != 0;
        }
        context.DeleteExpression(pParsed);
        return lMismatches;
    };
    std::vector<std::future<long>> vResults;
    for (int nThread = 0; nThread < kThreads; ++nThread)
        vResults.push_back(std::async(std::launch::async, work));
    for (std::future<long>& result : vResults)
        EXPECT_EQ(result.get(), 0);
    EXPECT_EQ(keeper.EvaluateToNumber("inc(sq(dbl 1))"), 5.0);
}

}  // namespace
