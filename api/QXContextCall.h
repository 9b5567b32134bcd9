// The ways an exported body reaches a context, each inside the guard: the calling
// thread's current context (attaching the thread first), held for the call and
// entered, so that the call runs alone in it; the context that keeps a parsed
// expression, entered the same way; and the primary context, which serves the calls
// that name a variable by handle from any thread at once.
#pragma once

#include "QXExecutor.h"
#include "QXExpressionLookup.h"
#include "QXInterface.h"
#include "QXInterfaceGuard.h"
#include "QXThreadInfo.h"

// Runs 'fnUse' on the calling thread's current context, attaching the thread to the
// default context when it has none; 'tNeutral' without a context. A context closed
// by its destroyer (DeleteExecutor) is about to go with everything in it, and the
// destroyer took it from the thread first: the call goes to the thread's context
// after it, as if it had come after the destruction (once: a second one closed
// under it gives the neutral value).
template <typename T, typename F>
T UseCurrentContext(T tNeutral, F fnUse)
{
    return GuardCall(tNeutral, [&] {
        for (int nTry = 0; nTry < 2; ++nTry) {
            CQXContextPin tContext;
            if (!uGetThreadInfo(true, &tContext) || !tContext)
                return tNeutral;
            CQXContextEntry tEntry(tContext->GetOwner());
            if (!tEntry.FoundClosed())
                return fnUse(*tContext);
        }
        return tNeutral;
    });
}

// The parsed expression a handle names, inside the context that keeps it for the
// scope; empty when the handle names none, or its context is closed. The lookup
// runs in the calling thread's lookup window, which closes once the context is
// held. A thread given the context, or inside it already, holds it by being inside;
// one that takes or waits for the owner word touches the context after letting the
// word go (to wake a waiter), so it holds a pin as well, which the destroyer waits
// for.
class CQXParsedExpressionEntry {
public:
    explicit CQXParsedExpressionEntry(unsigned long long ullHandle);
    ~CQXParsedExpressionEntry()
    {
        if (m_pContext)
            m_pContext->GetOwner().Leave(m_eEntry);
    }
    CQXParsedExpressionEntry(const CQXParsedExpressionEntry&) = delete;
    CQXParsedExpressionEntry& operator=(const CQXParsedExpressionEntry&) = delete;

    explicit operator bool() const { return m_pExpression != nullptr; }
    CQXExecutor& GetContext() const { return *m_pContext; }
    CQXExpression* GetExpression() const { return m_pExpression; }

private:
    CQXContextPin m_tPin;  // let go after leaving
    CQXExecutor* m_pContext = nullptr;
    CQXExpression* m_pExpression = nullptr;
    CQXContextOwner::EEntry m_eEntry = CQXContextOwner::eNotEntered;
};

inline CQXParsedExpressionEntry::CQXParsedExpressionEntry(unsigned long long ullHandle)
{
    unsigned long ulWindow = OpenRegisteredLookupWindow();
    SQXParsedExpression tFound = uFindParsedExpression(ullHandle);
    if (!tFound.pExpression) {
        CloseRegisteredLookupWindow(ulWindow);
        return;
    }
    CQXContextOwner& owner = tFound.pContext->GetOwner();
    m_eEntry = owner.TryEnter();
    if (m_eEntry == CQXContextOwner::eNotEntered || m_eEntry == CQXContextOwner::eEnteredOwned)
        m_tPin = CQXContextPin(tFound.pContext);
    CloseRegisteredLookupWindow(ulWindow);
    if (m_eEntry == CQXContextOwner::eNotEntered)
        m_eEntry = owner.Enter();
    m_pContext = tFound.pContext;
    if (!owner.IsClosedTo(m_eEntry))
        m_pExpression = tFound.pExpression;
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
