// Several threads create, initialise and destroy contexts of their own at once,
// from a process with no context at all: the cosmic tables are built once, shared,
// and freed with the last context; host error texts and operator IDs stay sound.

#include "QXExecutor.h"
#include "QXOperatorList.h"
#include "QXSymbolTable.h"
#include "QXTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kThreads = 6;
constexpr int kRounds = 8;
constexpr int kChurnRounds = 30;
constexpr long kFirstHostErrorID = 20000;

struct CosmicTables {
    CQXOperatorList* pOperatorList = nullptr;
    CQXSymbolTable* pSymbolTable = nullptr;
    CQXSymbolTable* pErrorTable = nullptr;
    bool operator==(const CosmicTables&) const = default;
};

CosmicTables CurrentCosmicTables()
{
    return {CQXExecutor::GetCosmicOperatorList(), CQXExecutor::GetCosmicSymbolTable(),
            CQXExecutor::GetCosmicErrorTable()};
}

void ExpectNoContextLeft()
{
    EXPECT_EQ(CQXExecutor::GetExecutorCount(), 0);
    EXPECT_EQ(CurrentCosmicTables(), CosmicTables{});
    EXPECT_EQ(CQXObject::GetLiveObjectCount(), 0);
}

TEST(ExecutorConcurrency, ContextsInitialisedAtOnceBuildTheCosmicTablesOnce)
{
    ASSERT_EQ(CQXExecutor::GetExecutorCount(), 0);
    for (int nRound = 0; nRound < kRounds; ++nRound) {
        SCOPED_TRACE(nRound);
        // Each thread waits at this barrier three times per round: once so that all contexts
        // initialise together, once so that every error is defined before any is read, and once so
        // that no context is destroyed before every thread has read.
        std::barrier sync(kThreads);
        std::vector<CosmicTables> seen(kThreads);
        std::vector<int> failures(kThreads, 0);
        auto work = [&](int nThread) {
            // Releases all threads at once, so their Initialize calls race to build the cosmic
            // tables from a process that has none.
            sync.arrive_and_wait();
            CQXExecutor executor;
            if (!executor.Initialize())
                ++failures[nThread];
            // The snapshot is taken while this thread's context is alive, and it is compared with
            // the other threads' snapshots after the join.
            seen[nThread] = CurrentCosmicTables();
            // Cosmic texts defined by every thread, each seen by all of them.
            long lErrorID = kFirstHostErrorID + nThread;
            std::string text = "failure of thread " + std::to_string(nThread);
            // The text goes into the cosmic error table, so after the next barrier every other
            // thread's context must return it.
            if (!executor.DefineError('C', lErrorID, text.c_str()))
                ++failures[nThread];
            if (!executor.IsOperator('C', "sin") || executor.IsOperator('C', "nonesuch"))
                ++failures[nThread];
            sync.arrive_and_wait();
            for (int i = 0; i < kThreads; ++i) {
                std::string expected = "failure of thread " + std::to_string(i);
                if (expected != executor.GetErrorText(kFirstHostErrorID + i))
                    ++failures[nThread];
            }
            // Every context is alive until every thread has looked.
            sync.arrive_and_wait();
        };
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i)
            threads.emplace_back(work, i);
        for (auto& t : threads)
            t.join();

        for (int i = 0; i < kThreads; ++i) {
            EXPECT_EQ(failures[i], 0) << "thread " << i;
            EXPECT_NE(seen[i].pOperatorList, nullptr);
            // Equal pointers in every thread show that the tables were built once and shared, not
            // built once per context.
            EXPECT_EQ(seen[i], seen[0]) << "thread " << i << " saw cosmic tables of its own";
        }
        // After the join every executor has gone out of scope, so the last one to be destroyed
        // must have freed the cosmic tables.
        ExpectNoContextLeft();
    }
}

// Without a barrier the count keeps reaching 0, so the cosmic tables go and come
// back while other threads are initialising.
TEST(ExecutorConcurrency, CosmicTablesGoAndComeBackWhileContextsChurn)
{
    ASSERT_EQ(CQXExecutor::GetExecutorCount(), 0);
    std::atomic<int> nFailures{0};
    // With no barrier, one thread's context can be the last alive and free the tables while
    // another thread is still initialising.
    auto work = [&](int nThread) {
        for (int nRound = 0; nRound < kChurnRounds; ++nRound) {
            CQXExecutor executor;
            // Alternates the implied-multiplication setting by thread parity, so contexts with
            // different settings share the same cosmic tables.
            executor.SetAllowImpliedMult(nThread % 2 == 0);
            // The list is read through the cosmic getter while this thread's own context keeps the
            // tables alive, so it must exist and be complete even if it was just rebuilt.
            if (!executor.Initialize() || CQXExecutor::GetCosmicOperatorList()->GetRowCount() != 176)
                ++nFailures;
            if (std::string(executor.GetErrorText(3060)) != "Executor: target variable is not defined")
                ++nFailures;
            CQXOpInfo* pOpInfo = nullptr;
            if (executor.GetOpInfoByID(2001, &pOpInfo) != 0 || executor.GetOpInfoByID(3001, &pOpInfo) != 0)
                ++nFailures;
        }
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back(work, i);
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(nFailures.load(), 0);
    ExpectNoContextLeft();
}

TEST(ExecutorConcurrency, ExternalOperatorIDsAreNeverGivenTwice)
{
    constexpr int kIDsPerThread = 2000;
    std::vector<std::vector<long>> ids(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&ids, i] {
            for (int n = 0; n < kIDsPerThread; ++n)
                ids[i].push_back(CQXExecutor::GetNextExternalOperatorID());
        });
    for (auto& t : threads)
        t.join();
    std::vector<long> all;
    for (auto& v : ids)
        all.insert(all.end(), v.begin(), v.end());
    // Sorting puts any duplicate next to its twin, so finding no adjacent pair proves that all
    // 12000 IDs (6 threads times 2000) are distinct.
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
    EXPECT_GE(all.front(), 10000);
}

}  // namespace
