// What the differential tables compare: the status and value of one run, equal to
// the bit (NaN matches NaN, a zero must have the other's sign), and a run of an
// expression's operators through any resolver, read as the expression reads its
// own runs.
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
