// Several threads use their own variables by handle through one shared context at
// once, as hosts do through the primary context: every thread's values stay its own,
// and the shared context's last error takes every thread's writes. Each thread also
// makes, reads and deletes cosmic variables from its own context meanwhile.

#include "QXErrorID.h"
#include "QXExecutor.h"

#include <gtest/gtest.h>

#include <barrier>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kThreads = 6;
constexpr int kRounds = 2000;
constexpr long kElements = 4;

// One thread's variables in its own context, used through 'shared'; the count of
// results that were not what the thread had written.
int UseOwnVariables(CQXExecutor& shared, int nThread, std::barrier<>& sync)
{
    int nFailures = 0;
    CQXExecutor own;
    if (!own.Initialize())
        ++nFailures;
    std::string suffix = std::to_string(nThread);
    std::string cosmicName = "cosmic" + suffix;
    double dLinked = 0.0;
    const long alSizes[] = {kElements};
    unsigned long long ullNumber = own.CrtNumericVariable('G', "number", 0.0);
    unsigned long long ullComplex = own.CrtComplexVariable('G', "complex", 0.0, 0.0);
    unsigned long long ullText = own.CrtStringVariable('G', "text", 16, "");
    unsigned long long ullArray = own.CrtNumericArray('G', "array", 1, alSizes);
    unsigned long long ullCosmic = own.CrtNumericVariable('C', cosmicName.c_str(), 0.0);
    if (!own.LinkNumericVariable('G', "linked", &dLinked))
        ++nFailures;
    unsigned long long ullLinked = own.GetVariableHandle('G', "linked");
    for (unsigned long long ullHandle : {ullNumber, ullComplex, ullText, ullArray, ullCosmic, ullLinked})
        if (ullHandle == 0)
            ++nFailures;

    // Every thread reaches both barriers, also when it has nothing to run.
    sync.arrive_and_wait();
    for (int nRound = 0; nFailures == 0 && nRound < kRounds; ++nRound) {
        double dValue = nThread * 1000000.0 + nRound;
        std::string text = suffix + ":" + std::to_string(nRound);
        const long alIndex[] = {nRound % kElements};
        double dReal = 0.0;
        double dImag = 0.0;
        bool bWritten = shared.SetNumericVariableByHandle(ullNumber, dValue) &&
                        shared.SetComplexVariableByHandle(ullComplex, dValue, -dValue) &&
                        shared.SetStringVariableByHandle(ullText, text.c_str()) &&
                        shared.SetNumericArrayElementByHandle(ullArray, dValue, 1, alIndex) &&
                        shared.SetNumericVariableByHandle(ullCosmic, dValue) &&
                        shared.SetNumericVariableByHandle(ullLinked, dValue);
        if (!bWritten || shared.GetNumericVariableValueByHandle(ullNumber) != dValue ||
            !shared.GetComplexVariableValueByHandle(ullComplex, &dReal, &dImag) || dReal != dValue ||
            dImag != -dValue || text != shared.GetStringVariableValueByHandle(ullText) ||
            shared.GetNumericArrayElementByHandle(ullArray, 1, alIndex) != dValue ||
            own.GetNumericVariableValue('L', cosmicName.c_str()) != dValue || dLinked != dValue)
            ++nFailures;
        // A failure by handle writes the shared last error too.
        if (shared.GetBooleanVariableValueByHandle(ullNumber) || shared.GetVariableTypeByHandle(ullText) != 'S')
            ++nFailures;
        // Cosmic variables made and deleted while the others read theirs.
        std::string passing = "passing" + suffix;
        if (own.CrtBooleanVariable('C', passing.c_str(), true) == 0 || own.DeleteVariable('C', passing.c_str()) != 0)
            ++nFailures;
    }
    sync.arrive_and_wait();
    if (own.DeleteVariable('C', cosmicName.c_str()) != 0)
        ++nFailures;
    return nFailures;
}

TEST(VariableHandleConcurrency, ThreadsUseTheirOwnVariablesThroughOneContextAtOnce)
{
    CQXExecutor shared;
    ASSERT_TRUE(shared.Initialize());
    std::barrier sync(kThreads);
    std::vector<int> failures(kThreads, 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] { failures[i] = UseOwnVariables(shared, i, sync); });
    for (auto& t : threads)
        t.join();
    for (int i = 0; i < kThreads; ++i)
        EXPECT_EQ(failures[i], 0) << "thread " << i;
    long lLastError = shared.GetLastErrorID();
    EXPECT_TRUE(lLastError == 0 || lLastError == kErrorTypeMismatch) << lLastError;
    EXPECT_FALSE(shared.IsVariable('C', "cosmic0"));
}

}  // namespace
