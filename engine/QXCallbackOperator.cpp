// CQXCallbackOperator: the parameter signature made at verification and the run
// that calls the host function with the operator's handle.

#include "QXCallbackOperator.h"

#include "QXErrorID.h"
#include "QXExecutor.h"
#include "QXOpInfo.h"

#include <cxxabi.h>

#include <cstdlib>

namespace {

// What 'pfnHost' returns for 'ullHandle'; an exception it throws fails the operator
// with 3130, as a failed evaluation, with the context left usable. A thread cancelled
// inside it unwinds on: that carries no C++ object, so the sanitizer's null-reference
// check is off for the catch.
__attribute__((no_sanitize("null"))) long CallHostFunction(QXHostFunction pfnHost, unsigned long long ullHandle)
{
    try {
        return pfnHost(ullHandle);
    } catch (abi::__forced_unwind&) {
        throw;
    } catch (...) {
        return kErrorInvocationFailed;
    }
}

}  // namespace

CQXCallbackOperator::CQXCallbackOperator()
{
    SetObjectTag("__OLOBOF__");
}

CQXCallbackOperator::~CQXCallbackOperator()
{
    std::free(m_pszParameterSignature);
}

long CQXCallbackOperator::VerifyOperands()
{
    long lStatus = CheckOperandCounts();
    if (lStatus != 0)
        return lStatus;
    // A second verification replaces what the first made.
    std::free(m_pszParameterSignature);
    m_pszParameterSignature =
        static_cast<char*>(std::calloc(static_cast<std::size_t>(m_lOperandCapacity) + 1, 1));
    if (!m_pszParameterSignature)
        return kErrorOutOfMemory;
    bool bComplex = false;
    lStatus = CheckOperandTypes(true, m_pszParameterSignature, &bComplex);
    if (lStatus != 0)
        return lStatus;
    return bComplex ? kVerifyComplexOperand : kVerifyAccepted;
}

long CQXCallbackOperator::DoOperation(long& pc)
{
    QXHostFunction pfnHost = m_pOpInfo ? m_pOpInfo->m_pfnHostFunction : nullptr;
    unsigned long long ullHandle = GetObjectHandle();
    long lStatus = kErrorExternalNotSet;
    if (pfnHost && !ullHandle) {
        lStatus = kErrorOutOfMemory;  // no handle could be assigned
    } else if (pfnHost) {
        CQXActiveUserCall tCall(m_pContext);
        if (tCall.GetStatus() != 0) {
            lStatus = tCall.GetStatus();
        } else {
            CQXHostCodeCall tHostCode(m_pContext);
            lStatus = CallHostFunction(pfnHost, ullHandle);
        }
    }
    if (lStatus != kStatusNormalExit)
        ++pc;
    return lStatus;
}
