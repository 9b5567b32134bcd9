// The two ways an exported body reaches a context, each inside the guard: the
// calling thread's current context (attaching the thread first), held for the call
// and entered, so that the call runs alone in it; and the primary context, which
// serves the calls that name a variable by handle from any thread at once.
#pragma once

#include "QXExecutor.h"
#include "QXInterface.h"
#include "QXInterfaceGuard.h"
#include "QXThreadInfo.h"

// Runs 'fnUse' on the calling thread's current context, attaching the thread to the
// default context when it has none; 'tNeutral' without a context.
template <typename T, typename F>
T UseCurrentContext(T tNeutral, F fnUse)
{
    return GuardCall(tNeutral, [&] {
        CQXContextPin tContext;
        if (!uGetThreadInfo(true, &tContext) || !tContext)
            return tNeutral;
        CQXContextEntry tEntry(tContext->GetOwner());
        return fnUse(*tContext);
    });
}

// Runs 'fnUse' on the primary context for a call on the variable 'ullHandle' names,
// without looking at a thread record; 'tNeutral' until the primary context exists.
// The variable cannot be deleted while the call uses it. The call does not enter
// the primary context: its errors are the calling thread's own outcome there.
template <typename T, typename F>
T UseVariableHandle(T tNeutral, unsigned long long ullHandle, F fnUse)
{
    return GuardCall(tNeutral, [&] {
        CQXExecutor* pPrimary = uGetPrimaryExecutor();
        if (!pPrimary)
            return tNeutral;
        CQXHandleUse tVariable(ullHandle);
        CQXOutsideCall tOutside(pPrimary);
        return fnUse(*pPrimary);
    });
}

// Text the library hands out belongs to a context's buffers or tables; the host
// reads it through the char* of the interface and never writes or frees it.
inline char* HostText(const char* pszText)
{
    return const_cast<char*>(pszText);
}
