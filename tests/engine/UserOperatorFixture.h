// A context for user-operator tests: definitions by short calls, the record a name
// has in a list, and evaluation results with the error they must leave. Cosmic
// operators go with the cosmic tables when the test's context, the last one, goes.
#pragma once

#include "engine/ExpressionFixture.h"

#include "QXErrorID.h"
#include "QXExecutor.h"
#include "QXOpInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A host function that does nothing.
inline long NoHost(unsigned long long)
{
    return 0;
}

class UserOperatorTest : public ::testing::Test {
protected:
    // A prefix number operator with a body, its precedence that of the functions.
    long Define(const char* pszName, const char* pszParameters, const char* pszBody,
                const char* pszReturnType = "number", char cScope = 'G')
    {
        return m_context->DefineOperator(cScope, pszName, "prefix", pszReturnType, pszParameters, nullptr, pszBody);
    }
    long Attach(const char* pszName, const char* pszParameters, QXHostFunction pfnHost,
                const char* pszReturnType = "number", char cScope = 'G')
    {
        return m_context->AttachOperator(cScope, pszName, "prefix", pszReturnType, pszParameters, nullptr, pfnHost);
    }
    // The first row of the token in the cosmic list ('C') or the context's ('G').
    CQXOpInfo* Row(const char* pszName, char cScope = 'G')
    {
        CQXOpInfo* pOpInfo = nullptr;
        m_context->GetOpInfoByName(cScope, pszName, &pOpInfo);
        return pOpInfo;
    }
    // The number 'pszText' evaluates to; the evaluation must leave 'lError'.
    double Number(const char* pszText, long lError = 0)
    {
        double dValue = m_context->EvaluateToNumber(pszText);
        EXPECT_EQ(m_context->GetLastErrorID(), lError) << pszText;
        return dValue;
    }

    CTestContext m_context;
};

// The names and types of a record's parameters, in order.
struct SParameter {
    std::string strName;
    EQXDataType eType;
    bool operator==(const SParameter&) const = default;
};

inline std::vector<SParameter> ParametersOf(const CQXOpInfo& info)
{
    std::vector<SParameter> parameters;
    for (long i = 0; i < info.GetParameterCount(); ++i)
        parameters.push_back({info.GetParameterName(i), info.GetParameterType(i)});
    return parameters;
}

inline std::ostream& operator<<(std::ostream& os, const SParameter& p)
{
    return os << p.strName << ":" << static_cast<int>(p.eType);
}
