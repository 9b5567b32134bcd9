// Shared by the context variable tests: the value cell a handle names, a variable of
// each scalar type, and tables of calls that must fail with a given last error.
#pragma once

#include "QXDatum.h"
#include "QXExecutor.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>

inline CQXDatum* DatumOf(unsigned long long ullHandle)
{
    return dynamic_cast<CQXDatum*>(CQXLinkedObject::GetObject(ullHandle));
}

// In the context's table: "n" 1.5, "c" 1 + 2i, "b" true, "s" "abc" of capacity 8.
inline void CreateOneScalarOfEachType(CQXExecutor& executor)
{
    ASSERT_NE(executor.CrtNumericVariable('G', "n", 1.5), 0u);
    ASSERT_NE(executor.CrtComplexVariable('G', "c", 1.0, 2.0), 0u);
    ASSERT_NE(executor.CrtBooleanVariable('G', "b", true), 0u);
    ASSERT_NE(executor.CrtStringVariable('G', "s", 8, "abc"), 0u);
}

// The complex variable 'pszName' of the context's table holds 'dReal' + 'dImag' i.
inline void ExpectComplexValue(CQXExecutor& executor, const char* pszName, double dReal, double dImag)
{
    double dStoredReal = 0.0;
    double dStoredImag = 0.0;
    EXPECT_TRUE(executor.GetComplexVariableValue('G', pszName, &dStoredReal, &dStoredImag));
    EXPECT_EQ(dStoredReal, dReal);
    EXPECT_EQ(dStoredImag, dImag);
}

// A call that must fail ('fnFails' true when it did, with the failure result it
// must give) and the last error it must leave.
struct FailureCase {
    const char* pszName;
    std::function<bool(CQXExecutor&)> fnFails;
    long lError;
};

// Runs each case from a cleared last error.
inline void ExpectFailures(CQXExecutor& executor, std::initializer_list<FailureCase> cases)
{
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.pszName);
        executor.ClearLastError();
        EXPECT_TRUE(c.fnFails(executor));
        EXPECT_EQ(executor.GetLastErrorID(), c.lError);
    }
}
