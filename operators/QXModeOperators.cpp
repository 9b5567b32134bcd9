// The mode keywords: each runs the setter of its context, found at the root of its
// tree; without a context only the program counter moves.

#include "QXModeOperators.h"

#include "QXArithmeticKernels.h"
#include "QXOperandChecks.h"

#include <cstdint>
#include <limits>

namespace {

// 'dValue' truncated toward zero to an int; a value outside the int range (also a
// NaN or an infinity) gives the least int.
int TruncateToInt(double dValue)
{
    // Narrowing through a 64-bit integer lets the range test below see values too large for an
    // int; converting such a double straight to int would be undefined behavior.
    std::int64_t nValue = QXK_TruncateToInt64(dValue);
    // Example: 3e9 truncates to 3000000000, which is above the int maximum 2147483647, so the
    // least int comes back, and the precision operator then rejects it as negative.
    if (nValue < std::numeric_limits<int>::min() || nValue > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::min();
    return static_cast<int>(nValue);
}

}  // namespace

template <auto pfnSetter, auto kValue>
long CQXModeKeywordOperator<pfnSetter, kValue>::DoOperation(long& pc)
{
    // With no executor at the root the setter is skipped, yet the program counter still moves on,
    // so a keyword outside a context does nothing rather than failing.
    if (CQXExecutor* pContext = ContextOf(*this))
        (pContext->*pfnSetter)(kValue);
    return Advance(0, pc);
}

template <auto pfnSetter, auto kValue>
long CQXModeKeywordOperator<pfnSetter, kValue>::VerifyOperands()
{
    // Nothing to check, as the keyword takes no operands.
    return kVerifyAccepted;
}

// These explicit instantiations answer the extern declarations of the header; a setter and value
// pair that a class there uses but that is missing here would fail to link.
template class CQXModeKeywordOperator<&CQXExecutor::SetAngleUnit, 'R'>;
template class CQXModeKeywordOperator<&CQXExecutor::SetAngleUnit, 'D'>;
template class CQXModeKeywordOperator<&CQXExecutor::SetAngleUnit, 'G'>;
template class CQXModeKeywordOperator<&CQXExecutor::SetAngleUnit, 'M'>;
template class CQXModeKeywordOperator<&CQXExecutor::SetCoordinateFormat, 'P'>;
template class CQXModeKeywordOperator<&CQXExecutor::SetCoordinateFormat, 'R'>;
template class CQXModeKeywordOperator<&CQXExecutor::SetNumberBase, 'H'>;
template class CQXModeKeywordOperator<&CQXExecutor::SetNumberBase, 'T'>;
template class CQXModeKeywordOperator<&CQXExecutor::SetNumberBase, 'D'>;
template class CQXModeKeywordOperator<&CQXExecutor::SetNumberBase, 'O'>;
template class CQXModeKeywordOperator<&CQXExecutor::SetNumberBase, 'B'>;
template class CQXModeKeywordOperator<&CQXExecutor::SetAllowComplexResults, false>;
template class CQXModeKeywordOperator<&CQXExecutor::SetAllowComplexResults, true>;
template class CQXModeKeywordOperator<&CQXExecutor::SetForceComplexResults, true>;

// Each constructor only sets its object tag; all behavior comes from the template base.
CQXRadiansOperator::CQXRadiansOperator()
{
    SetObjectTag("__OLOROC__");
}

CQXDegreesOperator::CQXDegreesOperator()
{
    SetObjectTag("__OLODOD__");
}

CQXGradsOperator::CQXGradsOperator()
{
    SetObjectTag("__OLOGOJ__");
}

CQXMilliclesOperator::CQXMilliclesOperator()
{
    SetObjectTag("__OLOMOE__");
}

CQXPolarOperator::CQXPolarOperator()
{
    SetObjectTag("__OLOPOF__");
}

CQXRectOperator::CQXRectOperator()
{
    SetObjectTag("__OLOROG__");
}

CQXHexOperator::CQXHexOperator()
{
    SetObjectTag("__OLOHOB__");
}

CQXDuodecOperator::CQXDuodecOperator()
{
    SetObjectTag("__OLODOH__");
}

CQXDecimalOperator::CQXDecimalOperator()
{
    SetObjectTag("__OLODOB__");
}

CQXOctalOperator::CQXOctalOperator()
{
    SetObjectTag("__OLOOOB__");
}

CQXBinaryOperator::CQXBinaryOperator()
{
    SetObjectTag("__OLOBOB__");
}

CQXRealOnlyOperator::CQXRealOnlyOperator()
{
    SetObjectTag("__OLOROO__");
}

CQXAllowComplexOperator::CQXAllowComplexOperator()
{
    SetObjectTag("__OLOACO__");
}

CQXForceComplexOperator::CQXForceComplexOperator()
{
    SetObjectTag("__OLOFCO__");
}

CQXPrecisionOperator::CQXPrecisionOperator()
{
    SetObjectTag("__OLOPRE__");
}

long CQXPrecisionOperator::DoOperation(long& pc)
{
    double dDigits = 0.0;
    // A nonzero status from reading the operand is returned as is, before any setting is touched.
    long lStatus = ReadReal(GetOperandByIndex(0), &dDigits);
    if (lStatus != 0)
        return lStatus;
    // Truncation is toward zero: 4.9 gives 4 and -0.5 gives 0, which is accepted, while -1.2 gives
    // -1 and fails.
    int nDigits = TruncateToInt(dDigits);
    if (nDigits < 0)
        return kErrorNegativePrecision;
    // The new limit is set only after the value has passed, and only when a context exists.
    if (CQXExecutor* pContext = ContextOf(*this))
        pContext->SetFormattedResultPrecisionLimit(nDigits);
    return Advance(0, pc);
}
