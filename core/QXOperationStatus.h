// Operation statuses: what an operator's operation, the numeric kernels behind it and
// the resolvers return. Any other value is an error ID that ends the run.
#pragma once

#include "QXErrorID.h"

constexpr long kStatusDone = 0;                  // go on; the program counter has moved
constexpr long kStatusResultNeedsComplex = 200;  // no real result: rerun this operator complex
constexpr long kStatusNormalExit = kErrorNormalExit;  // the run ends at this operator
// The run ends with the code a script set as the expression's error state: a code
// of 200 or 1000, which the run would read as those statuses, travels as this one.
constexpr long kStatusErrorCodeSet = 1001;

// The status that ends a run with 'lCode' set as the expression's error state: the
// code itself, unless the run would read it as a status of its own.
constexpr long StatusOfErrorCode(long lCode)
{
    return lCode == kStatusResultNeedsComplex || lCode == kStatusNormalExit ? kStatusErrorCodeSet : lCode;
}
