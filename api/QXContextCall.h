// The two ways an exported body reaches a context, each inside the guard: the
// calling thread's current context (attaching the thread first), and the primary
// context, which serves the calls that name their object by handle.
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
        CQXThreadInfo* pInfo = uGetThreadInfo(true);
        CQXExecutor* pExecutor = pInfo ? pInfo->GetExecutor() : nullptr;
        return pExecutor ? fnUse(*pExecutor) : tNeutral;
    });
}

// Runs 'fnUse' on the primary context without looking at a thread record;
// 'tNeutral' until the primary context exists.
template <typename T, typename F>
T UsePrimaryContext(T tNeutral, F fnUse)
{
    return GuardCall(tNeutral, [&] {
        CQXExecutor* pPrimary = uGetPrimaryExecutor();
        return pPrimary ? fnUse(*pPrimary) : tNeutral;
    });
}

// Text the library hands out belongs to a context's buffers or tables; the host
// reads it through the char* of the interface and never writes or frees it.
inline char* HostText(const char* pszText)
{
    return const_cast<char*>(pszText);
}
