// The context functions of the exported interface: public and private contexts,
// the calling thread's current context and its lock, the default context, and the
// list of public contexts with its mutex.

#include "kovra.h"

#include "QXExecutor.h"
#include "QXInterface.h"
#include "QXInterfaceGuard.h"
#include "QXObjectChain.h"
#include "QXTextCopy.h"
#include "QXThreadInfo.h"

#include <cstring>

namespace {

// Guarded by nExecutorListMutex.
CQXExecutor* pExecutorListHead = nullptr;
CQXExecutor* pExecutorListTail = nullptr;

pthread_mutex_t nExecutorListMutex = PTHREAD_MUTEX_INITIALIZER;

// The name the context-name functions give a thread without a record: empty, and
// never written.
char szNoContextName[1] = "";

// The mutex is held.
CQXExecutor* FindPublicExecutor(const char* pszName)
{
    for (CQXExecutor* pExecutor = pExecutorListHead; pExecutor; pExecutor = NextInChain(pExecutor))
        if (std::strcmp(pExecutor->GetObjectName(), pszName) == 0)
            return pExecutor;
    return nullptr;
}

// The lookup and the append share one hold of the mutex, so that two threads
// creating the same name get one context.
unsigned long long CreatePublicContext(const char* pszName)
{
    CQXThreadInfo* pInfo = uGetThreadInfo(false);
    if (!pInfo || !IsContextName(pszName))
        return 0;
    // The creator's current context's settings when it has one, else its mirror.
    SQXSettingsMirror tSettings = pInfo->GetSettings();
    CQXListHold tHold(&nExecutorListMutex);
    CQXExecutor* pExecutor = FindPublicExecutor(pszName);
    if (!pExecutor) {
        pExecutor = CreateExecutor(pszName, tSettings, EQXContextKind::Public);
        if (!pExecutor)
            return 0;
        AppendToChain(pExecutorListHead, pExecutorListTail, pExecutor);
    }
    return pExecutor->GetObjectHandle();
}

unsigned long long CreatePrivateContext(const char* pszName)
{
    CQXThreadInfo* pInfo = uGetThreadInfo(false);
    if (!pInfo || !IsContextName(pszName))
        return 0;
    CQXExecutor* pExecutor = pInfo->AddExecutor(pszName);
    return pExecutor ? pExecutor->GetObjectHandle() : 0;
}

// The search of qxSetContext and qxGetContextHandle: the primary context by its
// name; else the thread's private context, which hides a public one of the name.
CQXContextPin FindContextForThread(const CQXThreadInfo& info, const char* pszName)
{
    if (!pszName)
        return CQXContextPin();
    // The primary context lives until unload.
    if (std::strcmp(pszName, kPrimaryContextName) == 0)
        return CQXContextPin(uGetPrimaryExecutor());
    if (CQXExecutor* pExecutor = info.FindExecutor(pszName))
        return CQXContextPin(pExecutor);
    return uFindExecutor(pszName);
}

unsigned long long SetContext(const char* pszName, bool bLock)
{
    CQXThreadInfo* pInfo = uGetThreadInfo(false);
    CQXContextPin tContext = pInfo ? FindContextForThread(*pInfo, pszName) : CQXContextPin();
    // The primary context is never locked.
    if (!tContext || !pInfo->SetExecutor(tContext, bLock && !IsPrimaryExecutor(tContext.Get())))
        return 0;
    return tContext->GetObjectHandle();
}

unsigned long long GetContextHandle(const char* pszName)
{
    CQXThreadInfo* pInfo = uGetThreadInfo(false);
    CQXContextPin tContext = pInfo ? FindContextForThread(*pInfo, pszName) : CQXContextPin();
    return tContext ? tContext->GetObjectHandle() : 0;
}

bool SetDefaultContext(const char* pszName)
{
    if (!uGetThreadInfo(false) || !pszName)
        return false;
    CQXContextPin tContext = std::strcmp(pszName, kPrimaryContextName) == 0
                                 ? CQXContextPin(uGetPrimaryExecutor())
                                 : uFindExecutor(pszName);
    return tContext && uSetDefaultExecutor(tContext);
}

bool DestroyPrivateContext(const char* pszName)
{
    CQXThreadInfo* pInfo = uGetThreadInfo(false);
    return pInfo && pInfo->DropExecutor(pszName);
}

bool ClearContext()
{
    CQXThreadInfo* pInfo = uGetThreadInfo(false);
    if (!pInfo)
        return false;
    pInfo->ClearExecutor();
    return true;
}

// The thread's record when its current context may be locked: it has one, and it
// is not the primary context.
CQXThreadInfo* GetLockableThreadInfo()
{
    CQXContextPin tContext;
    CQXThreadInfo* pInfo = uGetThreadInfo(false, &tContext);
    return tContext && !IsPrimaryExecutor(tContext.Get()) ? pInfo : nullptr;
}

bool LockContext()
{
    CQXThreadInfo* pInfo = GetLockableThreadInfo();
    return pInfo && pInfo->LockExecutor();
}

bool ReleaseContext()
{
    CQXThreadInfo* pInfo = GetLockableThreadInfo();
    return pInfo && pInfo->UnlockExecutor();
}

// The current context is read once and held for the call: another thread may
// destroy it meanwhile.
char* GetCurrentContextName()
{
    CQXContextPin tContext;
    CQXThreadInfo* pInfo = uGetThreadInfo(false, &tContext);
    if (!pInfo)
        return szNoContextName;
    char* pszName = pInfo->GetNameText(EQXNameText::CurrentContext);
    CopyTextBounded(pszName, kContextNameCapacity, tContext ? tContext->GetObjectName() : "");
    return pszName;
}

unsigned long long GetCurrentContextHandle()
{
    CQXContextPin tContext;
    uGetThreadInfo(false, &tContext);
    return tContext ? tContext->GetObjectHandle() : 0;
}

// Names only the primary context, the caller's private contexts and the public
// ones: anything else (another thread's private context, an object that is no
// context) leaves the text empty.
char* GetContextName(unsigned long long ullHandle)
{
    CQXThreadInfo* pInfo = uGetThreadInfo(false);
    if (!pInfo)
        return szNoContextName;
    char* pszName = pInfo->GetNameText(EQXNameText::Context);
    pszName[0] = '\0';
    CQXLinkedObject* pObject = CQXLinkedObject::GetObject(ullHandle);
    if (!pObject)
        return pszName;
    if (pObject == uGetPrimaryExecutor())
        CopyTextBounded(pszName, kContextNameCapacity, kPrimaryContextName);
    else if (pInfo->IsExecutor(pObject))
        CopyTextBounded(pszName, kContextNameCapacity, pObject->GetObjectName());
    else
        uCopyExecutorName(pObject, pszName, kContextNameCapacity);
    return pszName;
}

}  // namespace

bool IsContextName(const char* pszName)
{
    return pszName && std::strcmp(pszName, kPrimaryContextName) != 0;
}

bool IsPrimaryExecutor(const CQXExecutor* pExecutor)
{
    return std::strcmp(pExecutor->GetObjectName(), kPrimaryContextName) == 0;
}

CQXContextPin uFindExecutor(const char* pszName)
{
    CQXListHold tHold(&nExecutorListMutex);
    return CQXContextPin(FindPublicExecutor(pszName));
}

bool uCopyExecutorName(const CQXLinkedObject* pObject, char* pszBuffer, std::size_t cbCapacity)
{
    CQXListHold tHold(&nExecutorListMutex);
    for (CQXExecutor* pExecutor = pExecutorListHead; pExecutor; pExecutor = NextInChain(pExecutor)) {
        if (pExecutor == pObject) {
            CopyTextBounded(pszBuffer, cbCapacity, pExecutor->GetObjectName());
            return true;
        }
    }
    return false;
}

// Retired under the list's mutex, before any record lets go of it: a lookup either
// finds it in the list, and holds it, or finds it no more.
bool uDropExecutor(const char* pszName)
{
    CQXExecutor* pExecutor = nullptr;
    {
        CQXListHold tHold(&nExecutorListMutex);
        pExecutor = pszName ? FindPublicExecutor(pszName) : nullptr;
        if (!pExecutor || !pExecutor->AllowsDeletion())
            return false;
        UnlinkFromChain(pExecutorListHead, pExecutorListTail, pExecutor);
        pExecutor->GetUsers().Retire();
    }
    uRetireExecutor(pExecutor);
    return true;
}

void uDeleteExecutors()
{
    CQXExecutor* pFirst = nullptr;
    {
        CQXListHold tHold(&nExecutorListMutex);
        pFirst = DetachChain(pExecutorListHead, pExecutorListTail);
        ForEachInChain(pFirst, [](CQXExecutor* pExecutor) { pExecutor->GetUsers().Retire(); });
    }
    ForEachInChain(pFirst, uRetireExecutor);
}

void uDestroyExecutorListMutex()
{
    pthread_mutex_destroy(&nExecutorListMutex);
}

pthread_mutex_t* uGetExecutorListMutex()
{
    return &nExecutorListMutex;
}

void uForgetOtherThreadsInPublicExecutors()
{
    for (CQXExecutor* pExecutor = pExecutorListHead; pExecutor; pExecutor = NextInChain(pExecutor))
        ForgetOtherThreadsIn(*pExecutor);
}

QXHandle qxCreatePublicContext(const char* name)
{
    return GuardCall(0ULL, [=] { return CreatePublicContext(name); });
}

QXHandle qxCreatePrivateContext(const char* name)
{
    return GuardCall(0ULL, [=] { return CreatePrivateContext(name); });
}

bool qxDestroyPublicContext(const char* name)
{
    return GuardCall(false, [=] { return uDropExecutor(name); });
}

bool qxDestroyPrivateContext(const char* name)
{
    return GuardCall(false, [=] { return DestroyPrivateContext(name); });
}

QXHandle qxSetContext(const char* name, bool lock)
{
    return GuardCall(0ULL, [=] { return SetContext(name, lock); });
}

QXHandle qxGetContextHandle(const char* name)
{
    return GuardCall(0ULL, [=] { return GetContextHandle(name); });
}

bool qxSetDefaultContext(const char* name)
{
    return GuardCall(false, [=] { return SetDefaultContext(name); });
}

bool qxClearContext(void)
{
    return GuardCall(false, ClearContext);
}

bool qxLockContext(void)
{
    return GuardCall(false, LockContext);
}

bool qxReleaseContext(void)
{
    return GuardCall(false, ReleaseContext);
}

char* qxGetCurrentContextName(void)
{
    return GuardCall(szNoContextName, GetCurrentContextName);
}

QXHandle qxGetCurrentContextHandle(void)
{
    return GuardCall(0ULL, GetCurrentContextHandle);
}

char* qxGetContextName(QXHandle handle)
{
    return GuardCall(szNoContextName, [=] { return GetContextName(handle); });
}
