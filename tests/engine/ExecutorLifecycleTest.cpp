// Context lifecycle: the cosmic tables built by the first Initialize, shared by
// every context, freed with the last one and built anew by the next; Initialize
// twice; and Initialize failing softly at every allocation it makes.

#include "QXExecutor.h"
#include "QXOperatorList.h"
#include "QXSymbolTable.h"
#include "QXTable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <new>

namespace {

// Counts down the library's nothrow allocations; the one that finds it at 0 fails.
// -1: no allocation fails.
std::atomic<long> g_lAllocationsBeforeFailure{-1};

bool TakeInjectedFailure()
{
    long lLeft = g_lAllocationsBeforeFailure.load();
    if (lLeft < 0)
        return false;
    g_lAllocationsBeforeFailure.store(lLeft - 1);
    return lLeft == 0;
}

// The allocation goes to the throwing form of the same kind, so that new and
// delete stay paired for the sanitizers.
template <void* (*pfnAllocate)(std::size_t)>
void* AllocateUnlessInjected(std::size_t cbSize)
{
    if (TakeInjectedFailure())
        return nullptr;
    try {
        return pfnAllocate(cbSize);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace

// The library allocates its objects with new (std::nothrow).
void* operator new(std::size_t cbSize, const std::nothrow_t&) noexcept
{
    return AllocateUnlessInjected<static_cast<void* (*)(std::size_t)>(&::operator new)>(cbSize);
}

void* operator new[](std::size_t cbSize, const std::nothrow_t&) noexcept
{
    return AllocateUnlessInjected<static_cast<void* (*)(std::size_t)>(&::operator new[])>(cbSize);
}

namespace {

TEST(ExecutorLifecycle, FirstInitializeBuildsTheCosmicTables)
{
    CQXExecutor first;
    EXPECT_EQ(CQXExecutor::GetExecutorCount(), 1);
    EXPECT_EQ(CQXExecutor::GetCosmicOperatorList(), nullptr);
    EXPECT_EQ(CQXExecutor::GetCosmicSymbolTable(), nullptr);
    EXPECT_EQ(CQXExecutor::GetCosmicErrorTable(), nullptr);
    ASSERT_TRUE(first.Initialize());
    ASSERT_NE(CQXExecutor::GetCosmicOperatorList(), nullptr);
    ASSERT_NE(CQXExecutor::GetCosmicSymbolTable(), nullptr);
    ASSERT_NE(CQXExecutor::GetCosmicErrorTable(), nullptr);
    EXPECT_EQ(CQXExecutor::GetCosmicOperatorList()->GetRowCount(), 176);
    EXPECT_EQ(CQXExecutor::GetCosmicSymbolTable()->GetSymbolCount(), 0);
    // The context's tables fall through to the cosmic ones.
    EXPECT_EQ(first.GetSymbolTable()->GetParentObject(), CQXExecutor::GetCosmicSymbolTable());
    EXPECT_EQ(first.GetErrorTable()->GetParentObject(), CQXExecutor::GetCosmicErrorTable());
    EXPECT_NE(first.GetOperatorList(), nullptr);
    EXPECT_NE(first.GetOperatorFactory(), nullptr);
}

TEST(ExecutorLifecycle, LaterContextsShareTheCosmicTables)
{
    CQXExecutor first;
    ASSERT_TRUE(first.Initialize());
    CQXOperatorList* pCosmicList = CQXExecutor::GetCosmicOperatorList();
    CQXSymbolTable* pCosmicSymTab = CQXExecutor::GetCosmicSymbolTable();
    CQXSymbolTable* pCosmicErrTab = CQXExecutor::GetCosmicErrorTable();
    {
        CQXExecutor second;
        second.SetAllowImpliedMult(false);
        ASSERT_TRUE(second.Initialize());
        EXPECT_EQ(CQXExecutor::GetExecutorCount(), 2);
        EXPECT_EQ(CQXExecutor::GetCosmicOperatorList(), pCosmicList);
        EXPECT_EQ(CQXExecutor::GetCosmicSymbolTable(), pCosmicSymTab);
        EXPECT_EQ(CQXExecutor::GetCosmicErrorTable(), pCosmicErrTab);
        EXPECT_EQ(pCosmicList->GetRowCount(), 176);
        EXPECT_NE(second.GetOperatorList(), first.GetOperatorList());
        EXPECT_NE(second.GetSymbolTable(), first.GetSymbolTable());
    }
    // The first context still has them.
    EXPECT_EQ(CQXExecutor::GetExecutorCount(), 1);
    EXPECT_EQ(CQXExecutor::GetCosmicOperatorList(), pCosmicList);
    EXPECT_STREQ(first.GetErrorText(3060), "Executor: target variable is not defined");
}

TEST(ExecutorLifecycle, TheLastContextTakesTheCosmicTablesWithIt)
{
    auto pFirst = std::make_unique<CQXExecutor>();
    auto pNeverInitialised = std::make_unique<CQXExecutor>();
    ASSERT_TRUE(pFirst->Initialize());
    pFirst.reset();
    // A context counts while it lives, initialised or not.
    EXPECT_NE(CQXExecutor::GetCosmicOperatorList(), nullptr);
    pNeverInitialised.reset();
    EXPECT_EQ(CQXExecutor::GetExecutorCount(), 0);
    EXPECT_EQ(CQXExecutor::GetCosmicOperatorList(), nullptr);
    EXPECT_EQ(CQXExecutor::GetCosmicSymbolTable(), nullptr);
    EXPECT_EQ(CQXExecutor::GetCosmicErrorTable(), nullptr);
    EXPECT_EQ(CQXObject::GetLiveObjectCount(), 0);
}

TEST(ExecutorLifecycle, TheNextContextRebuildsEmptyCosmicTables)
{
    {
        CQXExecutor executor;
        ASSERT_TRUE(executor.Initialize());
        double dValue = 4.0;
        ASSERT_EQ(CQXExecutor::GetCosmicSymbolTable()->AddVariableSymbol("x", eQXTypeNumber, &dValue), 0);
        ASSERT_TRUE(executor.DefineError('C', 10002, "shared failure"));
    }
    CQXExecutor executor;
    ASSERT_TRUE(executor.Initialize());
    EXPECT_FALSE(CQXExecutor::GetCosmicSymbolTable()->IsSymbol("x", false));
    EXPECT_EQ(CQXExecutor::GetCosmicSymbolTable()->GetSymbolCount(), 0);
    EXPECT_STREQ(executor.GetErrorText(10002), "Unknown error");
    EXPECT_EQ(CQXExecutor::GetCosmicOperatorList()->GetRowCount(), 176);
}

TEST(ExecutorLifecycle, InitializeTwiceBuildsNothingTheSecondTime)
{
    CQXExecutor executor;
    ASSERT_TRUE(executor.Initialize());
    CQXOperatorList* pList = executor.GetOperatorList();
    CQXSymbolTable* pSymbolTable = executor.GetSymbolTable();
    const void* pPostFixer = executor.GetPostFixer();
    long lRows = pList->GetRowCount();
    long lLiveObjects = CQXObject::GetLiveObjectCount();
    EXPECT_TRUE(executor.Initialize());
    EXPECT_EQ(executor.GetOperatorList(), pList);
    EXPECT_EQ(executor.GetSymbolTable(), pSymbolTable);
    EXPECT_EQ(executor.GetPostFixer(), pPostFixer);
    EXPECT_EQ(pList->GetRowCount(), lRows);
    EXPECT_EQ(CQXObject::GetLiveObjectCount(), lLiveObjects);
}

TEST(ExecutorLifecycle, LocalDialectFollowsImpliedMultiplication)
{
    struct Case { bool bImplied; long lRows; };
    const Case kCases[] = {{true, 5}, {false, 4}};  // "_*" only with implied multiplication
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.bImplied);
        CQXExecutor executor;
        executor.SetAllowImpliedMult(c.bImplied);
        ASSERT_TRUE(executor.Initialize());
        EXPECT_EQ(executor.GetOperatorList()->GetRowCount(), c.lRows);
        EXPECT_EQ(executor.IsOperator('G', "_*"), c.bImplied);
    }
}

// Whether an initialised context has all its parts, the cosmic ones included.
void ExpectWorkingContext(CQXExecutor& executor)
{
    EXPECT_TRUE(executor.IsInitialized());
    EXPECT_EQ(CQXExecutor::GetCosmicOperatorList()->GetRowCount(), 176);
    EXPECT_STREQ(executor.GetErrorText(3060), "Executor: target variable is not defined");
    EXPECT_TRUE(executor.IsOperator('C', "sin"));
    EXPECT_TRUE(executor.IsOperator('G', "pi"));
    EXPECT_TRUE(executor.DefineError('G', 10001, "host failure"));
    EXPECT_STREQ(executor.GetErrorText(10001), "host failure");
}

// Fails the n-th allocation of Initialize for n = 0, 1, ... until Initialize no
// longer meets a failure. A failure the storage core recovers from may still give
// a working context; any other gives false and leaves the context dead but
// destroyable (lock gone, Initialize refused), leaking nothing.
TEST(ExecutorLifecycle, EveryAllocationFailureInInitializeFailsSoftly)
{
    long lRefusals = 0;
    for (long lAllocation = 0;; ++lAllocation) {
        SCOPED_TRACE(lAllocation);
        auto pExecutor = std::make_unique<CQXExecutor>();
        g_lAllocationsBeforeFailure.store(lAllocation);
        bool bInitialized = pExecutor->Initialize();
        bool bFailureTaken = g_lAllocationsBeforeFailure.load() < 0;
        g_lAllocationsBeforeFailure.store(-1);
        if (bInitialized) {
            ExpectWorkingContext(*pExecutor);
        } else {
            ++lRefusals;
            EXPECT_FALSE(pExecutor->IsInitialized());
            EXPECT_EQ(pExecutor->GetPostFixer(), nullptr);
            EXPECT_EQ(pExecutor->GetSymbolTable(), nullptr);
            EXPECT_EQ(pExecutor->GetConversionBuffer(), nullptr);
            // The lock is gone: a binary lock taken twice would block here.
            pExecutor->AcquireExecutor();
            pExecutor->AcquireExecutor();
            pExecutor->ReleaseExecutor();
            EXPECT_FALSE(pExecutor->Initialize());
        }
        pExecutor.reset();
        ASSERT_EQ(CQXExecutor::GetExecutorCount(), 0);
        ASSERT_EQ(CQXExecutor::GetCosmicOperatorList(), nullptr);
        ASSERT_EQ(CQXObject::GetLiveObjectCount(), 0);
        if (!bFailureTaken) {
            EXPECT_TRUE(bInitialized);
            break;
        }
    }
    EXPECT_GT(lRefusals, 100);
}

// Cosmic tables completed before a failure stay; a later context finishes the job.
TEST(ExecutorLifecycle, AContextAfterAFailedInitializeBuildsWhatIsMissing)
{
    CQXExecutor keeper;
    long lAllocation = 0;
    for (;; ++lAllocation) {
        CQXExecutor failing;
        g_lAllocationsBeforeFailure.store(lAllocation);
        bool bInitialized = failing.Initialize();
        g_lAllocationsBeforeFailure.store(-1);
        ASSERT_FALSE(bInitialized) << "no allocation failed after the cosmic operator list";
        if (CQXExecutor::GetCosmicOperatorList() != nullptr)
            break;
    }
    EXPECT_EQ(CQXExecutor::GetCosmicOperatorList()->GetRowCount(), 176);
    CQXExecutor later;
    ASSERT_TRUE(later.Initialize());
    EXPECT_NE(CQXExecutor::GetCosmicErrorTable(), nullptr);
    EXPECT_STREQ(later.GetErrorText(0), "No error");
    EXPECT_EQ(CQXExecutor::GetCosmicOperatorList()->GetRowCount(), 176);
}

TEST(ExecutorLifecycle, ExternalOperatorIDsStartAt10000AndNeverRepeat)
{
    // Other tests of the process may have drawn IDs before.
    long lFirst = CQXExecutor::GetNextExternalOperatorID();
    EXPECT_GE(lFirst, 10000);
    EXPECT_EQ(CQXExecutor::GetNextExternalOperatorID(), lFirst + 1);
    {
        CQXExecutor executor;
        ASSERT_TRUE(executor.Initialize());
    }
    // The counter outlives every context.
    EXPECT_EQ(CQXExecutor::GetNextExternalOperatorID(), lFirst + 2);
}

}  // namespace
