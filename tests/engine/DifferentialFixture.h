// What the differential tables compare: the status and value of one run, equal to
// the bit (NaN matches NaN, a zero must have the other's sign), a run of an
// expression's operators through any resolver, read as the expression reads its
// own runs, and a parsed expression's fast path against its general one.
#pragma once

#include "ExpressionFixture.h"

#include "QXErrorID.h"
#include "QXResolver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

struct SOutcome {
    long lStatus;
    double dValue;
};

inline bool SameValue(double a, double b)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    return a == b && std::signbit(a) == std::signbit(b);
}

inline void ExpectSame(const SOutcome& actual, const SOutcome& expected, const char* pszPath)
{
    SCOPED_TRACE(pszPath);
    EXPECT_EQ(actual.lStatus, expected.lStatus);
    if (expected.lStatus == 0) {
        EXPECT_TRUE(SameValue(actual.dValue, expected.dValue)) << actual.dValue << " vs " << expected.dValue;
    }
}

// The expression's operators run through 'resolver' as its own arrays would be,
// with what the expression makes of the run's statuses: a normal exit gives the
// result of the operator it stopped at, a script's code of its own is its error
// state, and a wish for complex mode in a context that does not allow it is 3140.
inline SOutcome RunThrough(CQXExpression& expression, CQXResolver& resolver)
{
    std::vector<CQXOperator*> vpOperators;
    for (long i = 0; i < expression.GetOperatorCount(); ++i)
        vpOperators.push_back(expression.GetOperatorByIndex(i));
    long pc = 0;
    long lStatus = CRunArrays(vpOperators).Run(resolver, pc);
    const CQXDatum* pResult = expression.GetResultValue();
    if (lStatus == kStatusNormalExit) {
        pResult = expression.GetOperatorByIndex(pc)->GetResultOperand();
        lStatus = 0;
    } else if (lStatus == kStatusErrorCodeSet) {
        lStatus = expression.GetErrorState();
    } else if (lStatus == kStatusResultNeedsComplex) {
        lStatus = kErrorResultIsComplex;
    }
    double dValue = std::numeric_limits<double>::quiet_NaN();
    CQXOperator::ReadReal(pResult, &dValue);
    return {lStatus, dValue};
}

// The text evaluated until the context's cache serves it: a new build, whose one
// run calls the operators until a loop binds the steps, the build the cache keeps,
// run the same way, and the kept build, which binds its steps on this run.
inline void ExpectTextAgrees(CQXExecutor& context, const char* pszText, const SOutcome& expected)
{
    for (const char* pszRun : {"text, new", "text, kept", "text, from the cache"}) {
        double dText = context.EvaluateToNumber(pszText);
        ExpectSame({context.GetLastErrorID(), dText}, expected, pszRun);
    }
}

// A parsed expression run on the general path (which binds its steps), then on the
// fast path where it takes it, and evaluated through the context beside its text:
// the same status, the same result value to the bit (and the number the fast path
// hands over), of the same type, from the same operator, and the same last result in
// the context.
inline void ExpectFastPathAgrees(CQXExecutor& context, CQXExpression& parsed, const char* pszText)
{
    SCOPED_TRACE("fast path against the general path");
    auto ReadOutcome = [&](long lStatus) {
        double dValue = std::numeric_limits<double>::quiet_NaN();
        CQXOperator::ReadReal(parsed.GetResultValue(), &dValue);
        return SOutcome{lStatus, dValue};
    };
    const SOutcome general = ReadOutcome(parsed.Resolve());
    const long lGeneralIndex = parsed.GetResultIndex();
    const CQXDatum* pGeneralResult = parsed.GetResultValue();
    const EQXDataType eGeneralType = pGeneralResult ? pGeneralResult->GetDataType() : eQXTypeUndefined;
    long lFast = -1;
    double dHandedOver = 0.0;
    if (parsed.ResolveWithoutCalls(&lFast, &dHandedOver)) {
        ExpectSame(ReadOutcome(lFast), general, "fast path");
        if (lFast == 0 && parsed.GetBoundResultNumber())
            ExpectSame({0, dHandedOver}, {0, *parsed.GetBoundResultNumber()}, "number handed over");
        EXPECT_EQ(parsed.GetResultIndex(), lGeneralIndex);
        const CQXDatum* pFastResult = parsed.GetResultValue();
        EXPECT_EQ(pFastResult ? pFastResult->GetDataType() : eQXTypeUndefined, eGeneralType);
    }
    double dText = context.EvaluateToNumber(pszText);
    const SOutcome text{context.GetLastErrorID(), dText};
    const char cTextType = context.GetLastResultType();
    double dParsed = context.EvaluateToNumber(&parsed);
    ExpectSame({context.GetLastErrorID(), dParsed}, text, "last result of the parsed expression");
    ExpectSame({context.GetLastErrorID(), context.GetLastRealResult()}, text, "last real result");
    EXPECT_EQ(context.GetLastResultType(), cTextType);
}
