// The guard around every exported body: what a body throws becomes the neutral
// result, and an allocation that fails inside an exported function leaves the
// function's neutral value and a library whose next call works.

#include "ApiHarness.h"

#include "QXErrorID.h"
#include "QXInterfaceGuard.h"

#include <atomic>
#include <new>
#include <span>
#include <string>

namespace {

// -1: no allocation fails; n >= 0: the n-th nothrow allocation from now on fails.
std::atomic<long> g_lAllocationsBeforeFailure{-1};

}  // namespace

// The library allocates its objects with new (std::nothrow); the allocation goes to
// the throwing form, so that new and delete stay paired for the sanitizers.
void* operator new(std::size_t cbSize, const std::nothrow_t&) noexcept
{
    long lLeft = g_lAllocationsBeforeFailure.load();
    if (lLeft >= 0 && g_lAllocationsBeforeFailure.exchange(lLeft - 1) == 0)
        return nullptr;
    try {
        return ::operator new(cbSize);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

namespace {

using AllocationFailure = ApiTest;

TEST(InterfaceGuard, WhatABodyThrowsBecomesTheNeutralResult)
{
    EXPECT_EQ(GuardCall(0ULL, []() -> unsigned long long { throw std::bad_alloc(); }), 0u);
    EXPECT_EQ(GuardCall('X', []() -> char { throw std::string("anything"); }), 'X');
    char szBuffer[] = "";
    EXPECT_EQ(GuardCall(static_cast<char*>(szBuffer), []() -> char* { throw 42; }), szBuffer);
    bool bRan = false;
    GuardCall([&] {
        bRan = true;
        throw std::bad_alloc();
    });
    EXPECT_TRUE(bRan);
    EXPECT_EQ(GuardCall(0.0, [] { return 2.5; }), 2.5) << "a body that returns gives its value";
}

// Fails each allocation of 'fnCall' in turn until it meets none; every refusal must
// give 'ullNeutral', leave no object behind, and leave the next call working.
template <typename F>
void ExpectEveryAllocationFailureRefusedSoftly(F fnCall)
{
    long lObjects = qxGetKovraObjectCount();
    long lRefusals = 0;
    for (long lAllocation = 0;; ++lAllocation) {
        SCOPED_TRACE(lAllocation);
        g_lAllocationsBeforeFailure.store(lAllocation);
        QXHandle ullHandle = fnCall();
        bool bFailureTaken = g_lAllocationsBeforeFailure.load() < 0;
        g_lAllocationsBeforeFailure.store(-1);
        if (!bFailureTaken) {
            EXPECT_NE(ullHandle, 0u);
            break;
        }
        if (ullHandle == 0) {
            ++lRefusals;
            EXPECT_EQ(qxGetKovraObjectCount(), lObjects);
        }
        qxReset();
        AttachThread();
        ASSERT_NE(fnCall(), 0u) << "the next call works";
        qxReset();
        AttachThread();
    }
    EXPECT_GT(lRefusals, 0);
}

TEST_F(AllocationFailure, CreatingAPublicContextFailsSoftly)
{
    ExpectEveryAllocationFailureRefusedSoftly([] { return qxCreatePublicContext("Public"); });
}

TEST_F(AllocationFailure, CreatingAPrivateContextFailsSoftly)
{
    ExpectEveryAllocationFailureRefusedSoftly([] { return qxCreatePrivateContext("Private"); });
}

TEST_F(AllocationFailure, AThreadWhoseRecordCannotBeMadeGetsNeutralValues)
{
    RunOnNewThread([] {
        // The record is the first thing each call allocates.
        g_lAllocationsBeforeFailure.store(0);
        char cBase = qxGetOutputBase();
        g_lAllocationsBeforeFailure.store(0);
        QXHandle ullContext = qxCreatePublicContext("Public");
        g_lAllocationsBeforeFailure.store(-1);
        EXPECT_EQ(cBase, ' ');
        EXPECT_EQ(ullContext, 0u);
        for (std::span<const SNeutralCall> calls : {std::span<const SNeutralCall>(kEvaluationNeutrals),
                                                    std::span<const SNeutralCall>(kVariableNeutrals),
                                                    std::span<const SNeutralCall>(kOperatorNeutrals),
                                                    std::span<const SNeutralCall>(kErrorNeutrals)}) {
            for (const SNeutralCall& c : calls) {
                SCOPED_TRACE(c.pszCall);
                g_lAllocationsBeforeFailure.store(0);
                bool bNeutral = c.pfnIsNeutral();
                g_lAllocationsBeforeFailure.store(-1);
                EXPECT_TRUE(bNeutral);
            }
        }
        EXPECT_EQ(qxGetOutputBase(), 'D') << "the next call makes the record";
        EXPECT_EQ(qxEvalExpStrToNum("2*(3+4)"), 14.0);
    });
}

// 0 would read as a deleted variable.
TEST_F(AllocationFailure, DeletingAVariableWithoutAContextReportsNoContext)
{
    ASSERT_NE(qxCreateNumVar('G', "x", 1.0), 0u);
    RunOnNewThread([] {
        g_lAllocationsBeforeFailure.store(0);
        long lResult = qxDeleteVar('G', "x");
        g_lAllocationsBeforeFailure.store(-1);
        EXPECT_EQ(lResult, kErrorNotInitialized);
    });
    EXPECT_TRUE(qxIsVar('G', "x"));
    EXPECT_EQ(qxDeleteVar('G', "x"), 0);
}

}  // namespace
