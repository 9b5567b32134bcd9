// The lifecycle functions of the exported interface and the state they own: the
// initialised and unloaded flags, the primary object, the primary and default
// contexts, and the thread records with their mutex; the interface's step of the
// thread-exit hook, and the library's end.

#include "kovra.h"

#include "QXCosmicTables.h"
#include "QXErrorID.h"
#include "QXExecutor.h"
#include "QXHandleList.h"
#include "QXInterface.h"
#include "QXInterfaceGuard.h"
#include "QXObjectBlocks.h"
#include "QXObjectChain.h"
#include "QXThreadEnd.h"
#include "QXThreadInfo.h"
#include "QXVersion.h"

#include <atomic>
#include <new>
#include <utility>

namespace {

std::atomic<bool> bInitialized{false};  // set by the first qxInitialize, never cleared
// Keeps the live-object count above zero, so the data space and the handle list
// outlive every context.
CQXLinkedObject* pKovraPrimaryObject = nullptr;

// Made under nThreadListMutex by the first attachment; read without it, since it
// lives until unload.
std::atomic<CQXExecutor*> pPrimaryExecutor{nullptr};
// Guarded by nThreadListMutex.
CQXExecutor* pDefaultExecutor = nullptr;
CQXThreadInfo* pThreadListHead = nullptr;
CQXThreadInfo* pThreadListTail = nullptr;
// Records a reset took from threads other than its own: such a thread may be using
// its record at that moment, so only the thread itself deletes it, when it next
// attaches outside any context or when it ends (or the unload does). Guarded by
// nThreadListMutex.
CQXThreadInfo* pRetiredListHead = nullptr;
CQXThreadInfo* pRetiredListTail = nullptr;

pthread_mutex_t nThreadListMutex = PTHREAD_MUTEX_INITIALIZER;

// The interface's step of the thread-exit hook. A thread's record goes when the
// thread ends: thread ids are reused, and a new thread must not inherit a dead
// one's context or a lock it never took.
void EndThreadInInterface()
{
    GuardCall([] { uDropThreadInfo(); });
}

// Moves the records retired from thread 'tThreadID' to a chain of their own and
// returns its first; the mutex is held.
CQXThreadInfo* TakeRetiredThreadInfos(pthread_t tThreadID)
{
    CQXThreadInfo* pTakenHead = nullptr;
    CQXThreadInfo* pTakenTail = nullptr;
    ForEachInChain(pRetiredListHead, [&](CQXThreadInfo* pInfo) {
        if (!pInfo->IsThread(tThreadID))
            return;
        UnlinkFromChain(pRetiredListHead, pRetiredListTail, pInfo);
        AppendToChain(pTakenHead, pTakenTail, pInfo);
    });
    return pTakenHead;
}

// Deletes a chain of records that no list holds, with their private contexts.
void DeleteThreadInfoChain(CQXThreadInfo* pFirst)
{
    ForEachInChain(pFirst, [](CQXThreadInfo* pInfo) { delete pInfo; });
}

CQXThreadInfo* AddThreadInfo(pthread_t tThreadID)
{
    auto* pInfo = new (std::nothrow) CQXThreadInfo(tThreadID);
    if (!pInfo)
        return nullptr;
    AppendToChain(pThreadListHead, pThreadListTail, pInfo);
    // A thread whose end cannot be watched keeps its record until the next reset.
    WatchThreadEnd();
    RememberOwnThreadInfo(pInfo);
    return pInfo;
}

// Around a fork, the forking thread holds the library's lists, so that the child
// finds them whole: the thread records, the public contexts, the handle list, the
// threads that keep blocks, the registry of lookup windows, and the services with
// the data space that the values' storage comes from; it never waits for a
// context or its lock. The child has the forking thread alone: what every other
// thread held, was given, waited for or kept is let go, and their records go with
// their private contexts. Whether the lists are held is the forking thread's.
bool bListsHeldForFork = false;
CQXHandleList* pHandleListHeldForFork = nullptr;

void HoldListsForFork()
{
    bListsHeldForFork = !uIsLibraryUnloaded();
    if (!bListsHeldForFork)
        return;
    pthread_mutex_lock(&nThreadListMutex);
    pthread_mutex_lock(uGetExecutorListMutex());
    // The primary object keeps the handle list while the library is started.
    pHandleListHeldForFork = pKovraPrimaryObject ? CQXLinkedObject::GetHandleList() : nullptr;
    if (pHandleListHeldForFork)
        pHandleListHeldForFork->AcquireHandleList();
    HoldThreadBlocksForFork();
    HoldLookupRegistryForFork();
    CQXLinkedObject::HoldServicesForFork();
}

void ReleaseListsAfterFork(bool bInChild)
{
    CQXLinkedObject::ReleaseServicesAfterFork();
    ReleaseLookupRegistryAfterFork(bInChild);
    ReleaseThreadBlocksAfterFork(bInChild);
    if (pHandleListHeldForFork)
        pHandleListHeldForFork->ReleaseHandleList();
    pthread_mutex_unlock(uGetExecutorListMutex());
    pthread_mutex_unlock(&nThreadListMutex);
}

void ResumeParentAfterFork()
{
    if (bListsHeldForFork)
        ReleaseListsAfterFork(false);
}

// Takes every other thread's record off the lists, cleared and its lock released,
// and returns their chain; every record's private contexts forget the other
// threads. The lists are held.
CQXThreadInfo* TakeOtherThreadInfos()
{
    CQXThreadInfo* pOwn = FindOwnThreadInfo();
    pthread_t tSelf = pthread_self();
    CQXThreadInfo* pTakenHead = nullptr;
    CQXThreadInfo* pTakenTail = nullptr;
    ForEachInChain(pThreadListHead, [&](CQXThreadInfo* pInfo) {
        pInfo->ForgetOtherThreadsInExecutors();
        if (pInfo == pOwn)
            return;
        UnlinkFromChain(pThreadListHead, pThreadListTail, pInfo);
        pInfo->ClearExecutorLocked();
        AppendToChain(pTakenHead, pTakenTail, pInfo);
    });
    ForEachInChain(pRetiredListHead, [&](CQXThreadInfo* pInfo) {
        pInfo->ForgetOtherThreadsInExecutors();
        if (pInfo->IsThread(tSelf))
            return;
        UnlinkFromChain(pRetiredListHead, pRetiredListTail, pInfo);
        AppendToChain(pTakenHead, pTakenTail, pInfo);
    });
    return pTakenHead;
}

void StartChildAfterFork()
{
    if (!bListsHeldForFork)
        return;
    KeepOnlyCallingThreadsStripe();
    CosmicTablesLock().ForgetOtherThreads();
    ForgetOtherThreadsPins();
    if (CQXExecutor* pPrimary = pPrimaryExecutor.load(std::memory_order_relaxed))
        ForgetOtherThreadsIn(*pPrimary);
    uForgetOtherThreadsInPublicExecutors();
    CQXThreadInfo* pOthers = TakeOtherThreadInfos();
    ReleaseListsAfterFork(true);
    GuardCall([=] { DeleteThreadInfoChain(pOthers); });
}

[[gnu::constructor]] void SetUpLibrary()
{
    SetThreadEndStep(EQXThreadEndLayer::Interface, EndThreadInInterface);
    pthread_atfork(HoldListsForFork, ResumeParentAfterFork, StartChildAfterFork);
}

// The default context, pinned; the first attachment in the process makes the
// primary context, configured by the attaching thread's settings. The mutex is held.
CQXContextPin PinDefaultExecutor(const CQXThreadInfo& info)
{
    if (!pDefaultExecutor && !uIsLibraryUnloaded()) {
        CQXExecutor* pPrimary = CreateExecutor(kPrimaryContextName, info.GetMirrorLocked(), EQXContextKind::Primary);
        pPrimaryExecutor.store(pPrimary, std::memory_order_release);
        pDefaultExecutor = pPrimary;
    }
    return CQXContextPin(pDefaultExecutor);
}

// Makes the default context current and returns it pinned; empty when there is
// none. The default is read under the mutex, but its settings only inside it; one
// destroyed meanwhile gives way to its successor.
CQXContextPin AttachToDefault(CQXThreadInfo* pInfo)
{
    for (;;) {
        CQXContextPin tDefault;
        {
            CQXListHold tHold(&nThreadListMutex);
            tDefault = PinDefaultExecutor(*pInfo);
        }
        if (!tDefault || pInfo->SetExecutor(tDefault, false))
            return tDefault;
    }
}

// Takes every record off the list, cleared (releasing the locks they held), and
// makes the primary context the default again. The caller's own record goes at
// once with its private contexts, outside the mutex, each once the calls that hold
// it are done; the others are retired for their threads to delete.
void DeleteThreadInfos()
{
    CQXThreadInfo* pOwn = nullptr;
    {
        CQXListHold tHold(&nThreadListMutex);
        CQXThreadInfo* pFirst = DetachChain(pThreadListHead, pThreadListTail);
        ForgetAllThreadInfos();
        pthread_t tSelf = pthread_self();
        ForEachInChain(pFirst, [&](CQXThreadInfo* pInfo) {
            pInfo->ClearExecutorLocked();
            if (pInfo->IsThread(tSelf))
                pOwn = pInfo;
            else
                AppendToChain(pRetiredListHead, pRetiredListTail, pInfo);
        });
        pDefaultExecutor = pPrimaryExecutor.load(std::memory_order_relaxed);
    }
    delete pOwn;
}

// A host callback cannot reset or unload: the context it runs in would go under
// its feet. The refusal is its current context's last error.
bool RefusesInHostCode()
{
    if (!IsCallingThreadInHostCode())
        return false;
    CQXContextPin tCurrent;
    uGetThreadInfo(false, &tCurrent);
    if (tCurrent)
        tCurrent->SetLastError(kErrorVariableInUse);
    return true;
}

// qxReset and qxRelease: records first, so that no record is left on a public
// context when the public contexts go.
bool ResetInterface()
{
    if (RefusesInHostCode())
        return false;
    DeleteThreadInfos();
    uDeleteExecutors();
    return true;
}

// Gives back all the library holds: every record and context, the primary object,
// the thread-exit hook, and the blocks every thread keeps. No other thread is inside
// the library; nothing of its state is used afterwards.
void EndLibrary()
{
    bLibraryUnloaded.store(true, std::memory_order_release);
    // No kept lookup holds from here: a call by handle goes the guarded way, which
    // refuses.
    CQXHandleList::AdvanceListEpoch();
    DeleteThreadInfos();
    uDeleteExecutors();
    CQXThreadInfo* pRetired = nullptr;
    {
        CQXListHold tHold(&nThreadListMutex);
        pRetired = DetachChain(pRetiredListHead, pRetiredListTail);
        pDefaultExecutor = nullptr;
    }
    DeleteThreadInfoChain(pRetired);
    // The last context takes the cosmic tables with it.
    DeleteExecutor(pPrimaryExecutor.exchange(nullptr, std::memory_order_acq_rel));
    // The last linked object frees the data space and the handle list.
    delete pKovraPrimaryObject;
    pKovraPrimaryObject = nullptr;
    pthread_mutex_destroy(&nThreadListMutex);
    uDestroyExecutorListMutex();
    // Threads that end afterwards run nothing of the library, which may be gone.
    CloseThreadEndHook();
    FreeEveryThreadsBlocks();
}

// The body of qxUnloadKovra.
bool uCleanUp()
{
    if (RefusesInHostCode())
        return false;
    EndLibrary();
    return true;
}

// At dlclose and at the process's exit: a host that never unloaded the library gets
// back all it holds, and no thread's end runs code of a library that is gone.
[[gnu::destructor]] void EndWithTheLibrary()
{
    GuardCall(EndLibrary);
}

bool InitializeLibrary()
{
    bool bWasInitialized = false;
    if (!bInitialized.compare_exchange_strong(bWasInitialized, true))
        return false;
    pKovraPrimaryObject = new (std::nothrow) CQXLinkedObject();
    CQXContextPin tCurrent;
    return uGetThreadInfo(true, &tCurrent) && pKovraPrimaryObject && tCurrent;
}

}  // namespace

std::atomic<bool> bLibraryUnloaded{false};

pthread_mutex_t* uGetThreadListMutex()
{
    return &nThreadListMutex;
}

// A private current context is pinned without the mutex; a record the thread
// remembers is used without a search.
CQXThreadInfo* uGetThreadInfo(bool bAttach, CQXContextPin* pCurrent)
{
    CQXThreadInfo* pInfo = FindOwnThreadInfo();
    if (pInfo && pCurrent) {
        *pCurrent = PinOwnPrivateContext();
        if (*pCurrent)
            return pInfo;
    }
    // A record retired by a reset is deleted here only outside host code: a host
    // callback's thread may still run in one of its private contexts.
    CQXThreadInfo* pRetired = nullptr;
    bool bDone = false;
    {
        CQXListHold tHold(&nThreadListMutex);
        // A listed record is always remembered by its thread: one found by its
        // thread id could only be an ended thread's, whose id the C library reuses.
        pInfo = FindOwnThreadInfo();
        if (!pInfo) {
            pthread_t tSelf = pthread_self();
            pInfo = AddThreadInfo(tSelf);
            if (!IsCallingThreadInHostCode())
                pRetired = TakeRetiredThreadInfos(tSelf);
        }
        CQXExecutor* pExecutor = pInfo ? pInfo->GetExecutorLocked() : nullptr;
        if (pExecutor && pCurrent)
            *pCurrent = CQXContextPin(pExecutor);
        bDone = !pInfo || !bAttach || pExecutor;
    }
    DeleteThreadInfoChain(pRetired);
    if (bDone)
        return pInfo;
    // Host code runs for a call inside the context that called it, which lives
    // until that call ends, even when its destroyer took it from the record first:
    // a call the host code makes without a current context works there, rather than
    // in the default context, which the running call never named.
    if (CQXExecutor* pCaller = GetHostCodeCaller()) {
        if (pCurrent)
            *pCurrent = CQXContextPin(pCaller);
        return pInfo;
    }
    CQXContextPin tAttached = AttachToDefault(pInfo);
    if (pCurrent)
        *pCurrent = std::move(tAttached);
    return pInfo;
}

// The record leaves the list cleared, so no destroyer reaches it any more; its
// private contexts go outside the mutex.
bool uDropThreadInfo()
{
    CQXThreadInfo* pInfo = nullptr;
    CQXThreadInfo* pRetired = nullptr;
    {
        CQXListHold tHold(&nThreadListMutex);
        pRetired = TakeRetiredThreadInfos(pthread_self());
        pInfo = FindOwnThreadInfo();
        if (pInfo) {
            UnlinkFromChain(pThreadListHead, pThreadListTail, pInfo);
            pInfo->ClearExecutorLocked();
            RememberOwnThreadInfo(nullptr);
        }
    }
    bool bHadRecord = pInfo != nullptr;
    DeleteThreadInfoChain(pRetired);
    delete pInfo;
    return bHadRecord;
}

CQXExecutor* uGetPrimaryExecutor()
{
    return pPrimaryExecutor.load(std::memory_order_acquire);
}

bool uSetDefaultExecutor(const CQXContextPin& tContext)
{
    CQXListHold tHold(&nThreadListMutex);
    // A destroyer retires the context before it takes this mutex to put the primary
    // context in its place; a destroyed context is never the default.
    if (tContext->GetUsers().IsRetired())
        return false;
    pDefaultExecutor = tContext.Get();
    return true;
}

void uResetDefaultExecutor()
{
    CQXListHold tHold(&nThreadListMutex);
    pDefaultExecutor = pPrimaryExecutor.load(std::memory_order_relaxed);
}

void uRetireExecutor(CQXExecutor* pExecutor)
{
    {
        CQXListHold tHold(&nThreadListMutex);
        for (CQXThreadInfo* pInfo = pThreadListHead; pInfo; pInfo = NextInChain(pInfo))
            if (pInfo->GetExecutorLocked() == pExecutor)
                pInfo->ClearExecutorLocked();
        if (pDefaultExecutor == pExecutor)
            pDefaultExecutor = pPrimaryExecutor.load(std::memory_order_relaxed);
    }
    DeleteExecutor(pExecutor);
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
    return GuardCall(false, uCleanUp);
}

bool qxResetDefaultContext(void)
{
    return GuardCall(false, [] {
        uResetDefaultExecutor();
        return true;
    });
}
