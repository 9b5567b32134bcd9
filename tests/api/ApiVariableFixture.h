// Shared by the tests of the variable functions: a fixture whose tests work in a
// private context of their own, host memory for linked variables, and the last
// errors of the current and the primary context.
#pragma once

#include "ApiHarness.h"

#include "QXSymbolTable.h"

// Each test works in the private context "Variables", which the reset takes with
// its variables. Cosmic variables outlive every reset; a test makes them only under
// the names of kCosmicNames, and they are deleted after it.
class ApiVariableTest : public ApiTest {
protected:
    static constexpr const char* kCosmicNames[] = {"cosmos", "shared", "cosmicArray"};

    void SetUp() override
    {
        ApiTest::SetUp();
        ASSERT_NE(qxCreatePrivateContext("Variables"), 0u);
        ASSERT_NE(qxSetContext("Variables", false), 0u);
    }
    void TearDown() override
    {
        for (const char* pszName : kCosmicNames)
            qxDeleteVar('C', pszName);
        EXPECT_EQ(CQXExecutor::GetCosmicSymbolTable()->GetSymbolCount(), 0) << "a cosmic variable stayed";
        ApiTest::TearDown();
    }

    static long LastError() { return CurrentContext()->GetLastErrorID(); }
    static long PrimaryLastError() { return ContextOf(qxGetContextHandle("Kovra"))->GetLastErrorID(); }
};

// Host memory for linked variables; it outlives the variables linked to it.
struct SHostMemory {
    double dNumber = 0.0;
    double adComplex[2] = {0.0, 0.0};
    bool bBoolean = false;
    char szText[8] = "";
};
