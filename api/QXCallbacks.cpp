// The callback functions of the exported interface: a running host function reads
// its operator's operands and sets its result through the operator's handle. No
// thread record is looked at.

#include "kovra.h"

#include "QXCallbackAccessors.h"
#include "QXCallbackOperator.h"
#include "QXContextCall.h"
#include "QXErrorID.h"

namespace {

// Runs 'fnUse' on the callback operator 'ullHandle' names; 'tNeutral' when it names
// none.
template <typename T, typename F>
T UseCallbackOperator(T tNeutral, QXHandle ullHandle, F fnUse)
{
    // The lookup and the accessor both run inside the guard, so a throw from the accessor also
    // ends in the neutral value rather than crossing into the host.
    return GuardCall(tNeutral, [&] {
        CQXLinkedObject* pObject = CQXLinkedObject::GetObject(ullHandle);
        // Only an object carrying the callback-operator tag gets through. A zero or stale handle,
        // or the handle of a context or a parsed expression, ends here with the neutral value.
        if (!pObject || !pObject->HasObjectTag("__OLOBOF__"))
            return tNeutral;
        // The cast is sound only because of the tag check just above.
        return fnUse(static_cast<CQXCallbackOperator*>(pObject));
    });
}

}  // namespace

long qxGetParmCount(QXHandle handle)
{
    // A bad handle also gives 0, so it looks the same as an operator with no operands.
    return UseCallbackOperator(0L, handle, [](CQXCallbackOperator* p) { return QXU_GetParameterCount(p); });
}

char* qxGetParmSig(QXHandle handle)
{
    // The signature text stays owned by the engine. The host reads it through the char* and must
    // not write to it or free it.
    return UseCallbackOperator<char*>(nullptr, handle,
                                      [](CQXCallbackOperator* p) { return HostText(QXU_GetParameterSignature(p)); });
}

char qxGetParmType(QXHandle handle, long index)
{
    // 'X' comes back for a handle that names no callback operator. Checking the range of 'index'
    // is left to the accessor.
    return UseCallbackOperator('X', handle, [=](CQXCallbackOperator* p) { return QXU_GetParameterType(p, index); });
}

double qxGetNumParm(QXHandle handle, long index)
{
    // 0.0 from a bad handle cannot be told apart from an operand that really is zero.
    return UseCallbackOperator(0.0, handle, [=](CQXCallbackOperator* p) { return QXU_GetNumericParameter(p, index); });
}

double qxGetRealParm(QXHandle handle, long index)
{
    return UseCallbackOperator(0.0, handle, [=](CQXCallbackOperator* p) { return QXU_GetRealParameter(p, index); });
}

double qxGetImagParm(QXHandle handle, long index)
{
    return UseCallbackOperator(0.0, handle,
                               [=](CQXCallbackOperator* p) { return QXU_GetImaginaryParameter(p, index); });
}

char* qxGetStrParm(QXHandle handle, long index)
{
    return UseCallbackOperator<char*>(nullptr, handle,
                                      [=](CQXCallbackOperator* p) { return QXU_GetStringParameter(p, index); });
}

bool qxGetBoolParm(QXHandle handle, long index)
{
    return UseCallbackOperator(false, handle,
                               [=](CQXCallbackOperator* p) { return QXU_GetBooleanParameter(p, index); });
}

// Each setter gives kErrorObjectNotFound for a handle that names no callback operator. Otherwise
// it passes on whatever the accessor returns.
long qxSetNumResult(QXHandle handle, double value)
{
    return UseCallbackOperator(kErrorObjectNotFound, handle,
                               [=](CQXCallbackOperator* p) { return QXU_SetNumericResult(p, value); });
}

long qxSetRealResult(QXHandle handle, double value)
{
    return UseCallbackOperator(kErrorObjectNotFound, handle,
                               [=](CQXCallbackOperator* p) { return QXU_SetRealResult(p, value); });
}

long qxSetImagResult(QXHandle handle, double value)
{
    return UseCallbackOperator(kErrorObjectNotFound, handle,
                               [=](CQXCallbackOperator* p) { return QXU_SetImaginaryResult(p, value); });
}

long qxSetStrResult(QXHandle handle, const char* text)
{
    return UseCallbackOperator(kErrorObjectNotFound, handle,
                               [=](CQXCallbackOperator* p) { return QXU_SetStringResult(p, text); });
}

long qxSetBoolResult(QXHandle handle, bool value)
{
    return UseCallbackOperator(kErrorObjectNotFound, handle,
                               [=](CQXCallbackOperator* p) { return QXU_SetBooleanResult(p, value); });
}
