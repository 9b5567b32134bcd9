// The lifecycle functions of the exported interface and the state they own: the
// initialised and unloaded flags, the primary object, the primary and default
// contexts, and the thread records with their mutex and their thread-exit hook.

#include "kovra.h"

#include "QXExecutor.h"
#include "QXInterface.h"
#include "QXInterfaceGuard.h"
#include "QXObjectChain.h"
#include "QXThreadInfo.h"
#include "QXVersion.h"

#include <atomic>
#include <new>

namespace {

std::atomic<bool> bInitialized{false};  // set by the first qxInitialize, never cleared
std::atomic<bool> bUnloaded{false};     // set by qxUnloadKovra, never cleared
// Keeps the live-object count above zero, so the data space and the handle list
// outlive every context.
CQXLinkedObject* pKovraPrimaryObject = nullptr;

// Guarded by nThreadListMutex.
CQXExecutor* pPrimaryExecutor = nullptr;
CQXExecutor* pDefaultExecutor = nullptr;
CQXThreadInfo* pThreadListHead = nullptr;
CQXThreadInfo* pThreadListTail = nullptr;
// A thread's record goes when the thread ends: thread ids are reused, and a new
// thread must not inherit a dead one's context or a lock it never took.
pthread_key_t tThreadExitKey;
bool bThreadExitKeyReady = false;

pthread_mutex_t nThreadListMutex = PTHREAD_MUTEX_INITIALIZER;

void DropThreadInfoAtExit(void*)
{
    if (!uIsLibraryUnloaded())
        uDropThreadInfo();
}

// The thread-list mutex is held by the helpers below.
CQXThreadInfo* FindThreadInfo(pthread_t tThreadID)
{
    for (CQXThreadInfo* pInfo = pThreadListHead; pInfo; pInfo = NextInChain(pInfo))
        if (pInfo->IsThread(tThreadID))
            return pInfo;
    return nullptr;
}

// Arms the calling thread's exit hook; a thread without it keeps its record until
// the next reset, as it would without the hook.
void WatchThreadExit()
{
    if (!bThreadExitKeyReady)
        bThreadExitKeyReady = pthread_key_create(&tThreadExitKey, DropThreadInfoAtExit) == 0;
    // Any value but null makes the hook run.
    if (bThreadExitKeyReady)
        pthread_setspecific(tThreadExitKey, &tThreadExitKey);
}

CQXThreadInfo* AddThreadInfo(pthread_t tThreadID)
{
    auto* pInfo = new (std::nothrow) CQXThreadInfo(tThreadID);
    if (!pInfo)
        return nullptr;
    AppendToChain(pThreadListHead, pThreadListTail, pInfo);
    WatchThreadExit();
    return pInfo;
}

// The first attachment in the process makes the primary context, configured by the
// attaching thread's settings.
void AttachToDefault(CQXThreadInfo* pInfo)
{
    if (!pDefaultExecutor) {
        pPrimaryExecutor = CreateExecutor(kPrimaryContextName, pInfo->GetSettings(), EQXContextKind::Primary);
        pDefaultExecutor = pPrimaryExecutor;
    }
    pInfo->SetExecutor(pDefaultExecutor, false);
}

// Deletes every record with its private contexts (releasing the locks they held)
// and makes the primary context the default again.
void DeleteThreadInfos()
{
    CQXListHold tHold(&nThreadListMutex);
    DeleteChain(pThreadListHead, pThreadListTail);
    pDefaultExecutor = pPrimaryExecutor;
}

// qxReset and qxRelease: records first, so that no record is left on a public
// context when the public contexts go.
bool ResetInterface()
{
    DeleteThreadInfos();
    uDeleteExecutors();
    return true;
}

// The body of qxUnloadKovra. Nothing of the library's state is used afterwards.
void uCleanUp()
{
    bUnloaded.store(true, std::memory_order_release);
    ResetInterface();
    {
        CQXListHold tHold(&nThreadListMutex);
        if (bThreadExitKeyReady)
            pthread_key_delete(tThreadExitKey);
        bThreadExitKeyReady = false;
        // The last context takes the cosmic tables with it.
        delete pPrimaryExecutor;
        pPrimaryExecutor = nullptr;
        pDefaultExecutor = nullptr;
    }
    // The last linked object frees the data space and the handle list.
    delete pKovraPrimaryObject;
    pKovraPrimaryObject = nullptr;
    pthread_mutex_destroy(&nThreadListMutex);
    uDestroyExecutorListMutex();
}

bool InitializeLibrary()
{
    bool bWasInitialized = false;
    if (!bInitialized.compare_exchange_strong(bWasInitialized, true))
        return false;
    pKovraPrimaryObject = new (std::nothrow) CQXLinkedObject();
    CQXThreadInfo* pInfo = uGetThreadInfo(true);
    return pKovraPrimaryObject && pInfo && pInfo->GetExecutor();
}

}  // namespace

bool uIsLibraryUnloaded()
{
    return bUnloaded.load(std::memory_order_acquire);
}

CQXThreadInfo* uGetThreadInfo(bool bAttach)
{
    CQXListHold tHold(&nThreadListMutex);
    pthread_t tSelf = pthread_self();
    CQXThreadInfo* pInfo = FindThreadInfo(tSelf);
    if (!pInfo)
        pInfo = AddThreadInfo(tSelf);
    if (pInfo && bAttach && !pInfo->GetExecutor())
        AttachToDefault(pInfo);
    return pInfo;
}

bool uDropThreadInfo()
{
    CQXListHold tHold(&nThreadListMutex);
    CQXThreadInfo* pInfo = FindThreadInfo(pthread_self());
    if (!pInfo)
        return false;
    UnlinkFromChain(pThreadListHead, pThreadListTail, pInfo);
    delete pInfo;
    return true;
}

CQXExecutor* uGetPrimaryExecutor()
{
    CQXListHold tHold(&nThreadListMutex);
    return pPrimaryExecutor;
}

void uSetDefaultExecutor(CQXExecutor* pExecutor)
{
    CQXListHold tHold(&nThreadListMutex);
    pDefaultExecutor = pExecutor;
}

void uRetireExecutor(CQXExecutor* pExecutor)
{
    CQXListHold tHold(&nThreadListMutex);
    for (CQXThreadInfo* pInfo = pThreadListHead; pInfo; pInfo = NextInChain(pInfo))
        if (pInfo->GetExecutor() == pExecutor)
            pInfo->ClearExecutor();
    if (pDefaultExecutor == pExecutor)
        pDefaultExecutor = pPrimaryExecutor;
    delete pExecutor;
}

// Allowed at any time, also after qxUnloadKovra; nothing here can throw.
bool qxLoadKovra(void)
{
    return true;
}

double qxVersion(void)
{
    return kKovraVersion;
}

long qxGetKovraObjectCount(void)
{
    return CQXObject::GetLiveObjectCount();
}

long qxGetNextKovraObjectSerialNumber(void)
{
    return CQXObject::GetNextSerialNumber();
}

bool qxInitialize(const char*)
{
    return GuardCall(false, InitializeLibrary);
}

bool qxReset(void)
{
    return GuardCall(false, ResetInterface);
}

bool qxRelease(void)
{
    return GuardCall(false, ResetInterface);
}

bool qxUnloadKovra(void)
{
    return GuardCall(false, [] {
        uCleanUp();
        return true;
    });
}

bool qxResetDefaultContext(void)
{
    return GuardCall(false, [] {
        uSetDefaultExecutor(uGetPrimaryExecutor());
        return true;
    });
}
