// Boolean results through a context, as the logical and relational tests read them:
// the result type letter and the truth value from the text and from a parsed
// expression run twice, and the factory's class for each operator ID.
#pragma once

#include "ContextHarness.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// A text and the error ID its evaluation must end in.
struct SErrorCase {
    const char* pszText;
    long lError;
};

// A boolean result 'bExpected' from the text and from two runs of it parsed.
inline void ExpectTruthOnEveryPath(CTestContext& context, const std::string& sText, bool bExpected)
{
    SCOPED_TRACE(sText);
    EXPECT_EQ(context->Evaluate(sText.c_str()), 'B') << "as text";
    EXPECT_EQ(context->EvaluateToBoolean(sText.c_str()), bExpected) << "as text";
    EXPECT_EQ(context->GetLastErrorID(), 0) << "as text";
    CQXExpression* pParsed = context.Parse(sText.c_str());
    ASSERT_NE(pParsed, nullptr) << "parse: " << context->GetLastErrorID();
    for (int nRun = 1; nRun <= 2; ++nRun) {
        EXPECT_EQ(context->EvaluateToBoolean(pParsed), bExpected) << "parsed, run " << nRun;
        EXPECT_EQ(context->GetLastErrorID(), 0) << "parsed, run " << nRun;
    }
    context->DeleteExpression(pParsed);
}

// An operator ID, the class the factory makes for it and that class's object tag.
struct SFactoryRow {
    long lOperatorID;
    bool (*pfnIsClass)(const CQXOperator*);
    const char* pszTag;
};

template <typename TOperator>
bool IsA(const CQXOperator* pOperator)
{
    return dynamic_cast<const TOperator*>(pOperator) != nullptr;
}

// Each ID gives its class, carrying the ID and the class's tag.
template <std::size_t kCount>
void ExpectFactoryRows(const SFactoryRow (&rows)[kCount])
{
    for (const SFactoryRow& row : rows) {
        SCOPED_TRACE(row.lOperatorID);
        std::unique_ptr<CQXOperator> pOperator = MakeOperator(row.lOperatorID);
        ASSERT_NE(pOperator, nullptr);
        EXPECT_TRUE(row.pfnIsClass(pOperator.get()));
        EXPECT_STREQ(pOperator->GetObjectTag(), row.pszTag);
        EXPECT_EQ(pOperator->GetOperatorID(), row.lOperatorID);
    }
}
