// Operators evaluated through a context: a text run as text and as a parsed
// expression that the context keeps, with the result or the error each path must
// give, and the evaluation after a failure that must still work.
#pragma once

#include "engine/ExpressionFixture.h"

#include "QXDatum.h"
#include "QXErrorID.h"
#include "QXExecutor.h"
#include "QXExpression.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>

// The number 'dExpected' from the text and from 'nParsedRuns' runs of it parsed.
inline void ExpectNumberOnEveryPath(CTestContext& context, const char* pszText, double dExpected,
                                    int nParsedRuns = 2)
{
    SCOPED_TRACE(pszText);
    double dText = context->EvaluateToNumber(pszText);
    EXPECT_EQ(context->GetLastErrorID(), 0) << "as text";
    EXPECT_DOUBLE_EQ(dText, dExpected) << "as text";
    CQXExpression* pParsed = context.Parse(pszText);
    ASSERT_NE(pParsed, nullptr) << "parse: " << context->GetLastErrorID();
    for (int nRun = 1; nRun <= nParsedRuns; ++nRun) {
        double dParsed = context->EvaluateToNumber(pParsed);
        EXPECT_EQ(context->GetLastErrorID(), 0) << "parsed, run " << nRun;
        EXPECT_DOUBLE_EQ(dParsed, dExpected) << "parsed, run " << nRun;
    }
    context->DeleteExpression(pParsed);
}

// The error 'lError' from the text, and from its parse or the first run of it
// parsed; then a good evaluation still works.
inline void ExpectErrorOnEveryPath(CTestContext& context, const char* pszText, long lError)
{
    SCOPED_TRACE(pszText);
    context->EvaluateToNumber(pszText);
    EXPECT_EQ(context->GetLastErrorID(), lError) << "as text";
    CQXExpression* pParsed = context.Parse(pszText);
    if (pParsed) {
        context->EvaluateToNumber(pParsed);
        context->DeleteExpression(pParsed);
    }
    EXPECT_EQ(context->GetLastErrorID(), lError) << (pParsed ? "parsed, run" : "parse");
    EXPECT_EQ(context->EvaluateToNumber("1 + 1"), 2.0);
    EXPECT_EQ(context->GetLastErrorID(), 0) << "the next evaluation";
}

// The value cell of a variable of the context's table, found without a handle (a
// handle would keep a reference on it).
inline CQXDatum* GlobalVariable(CTestContext& context, const char* pszName)
{
    return dynamic_cast<CQXDatum*>(context->GetSymbolTable()->GetSymbol(pszName, true));
}

// Postfix text and the error state its build must end in.
struct SBuildCase {
    const char* pszPostfix;
    long lError;
};

inline void ExpectBuildStates(CTestContext& context, std::initializer_list<SBuildCase> cases)
{
    for (const SBuildCase& c : cases) {
        SCOPED_TRACE(c.pszPostfix);
        EXPECT_EQ(context.Build(c.pszPostfix)->GetErrorState(), c.lError);
    }
}

// The operator a factory without a context makes for 'lOperatorID'.
inline std::unique_ptr<CQXOperator> MakeOperator(long lOperatorID)
{
    CQXOperatorFactory factory;
    factory.Initialize(nullptr, 0);
    return std::unique_ptr<CQXOperator>(factory.GetOperator(lOperatorID));
}
