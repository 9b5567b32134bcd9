// The calling thread's record of the engine, and the registry of threads whose
// lookup windows destroyers wait out.

#include "QXCallingThread.h"

#include "QXBackoff.h"
#include "QXProcessBarrier.h"
#include "QXThreadEnd.h"

#include <mutex>

thread_local constinit SQXCallingThread tCallingThread;

namespace {

// Guards the registry's links. A destroyer holds it while it waits out the windows,
// so a registered thread's record outlives the wait even when the thread ends.
constinit std::mutex tRegistryMutex;
SQXCallingThread* pFirstRegistered = nullptr;

// What OpenRegisteredLookupWindow gives for a window that holds the registry: an
// open window is odd.
constexpr unsigned long kRegistryHeld = 0;

// Puts the calling thread on the registry, which its end takes it off again; false,
// with nothing done, when that end cannot be counted on.
bool JoinRegistry()
{
    if (tCallingThread.bLeftRegistry || !WatchThreadEnd())
        return false;
    std::lock_guard<std::mutex> tHold(tRegistryMutex);
    tCallingThread.pPreviousRegistered = nullptr;
    tCallingThread.pNextRegistered = pFirstRegistered;
    if (pFirstRegistered)
        pFirstRegistered->pPreviousRegistered = &tCallingThread;
    pFirstRegistered = &tCallingThread;
    tCallingThread.bRegistered = true;
    return true;
}

// The engine's step of the thread-exit hook.
void LeaveRegistry()
{
    tCallingThread.bLeftRegistry = true;
    tCallingThread.tKeptLookups = SQXKeptLookups{};
    if (!tCallingThread.bRegistered)
        return;
    std::lock_guard<std::mutex> tHold(tRegistryMutex);
    SQXCallingThread* pPrevious = tCallingThread.pPreviousRegistered;
    SQXCallingThread* pNext = tCallingThread.pNextRegistered;
    (pPrevious ? pPrevious->pNextRegistered : pFirstRegistered) = pNext;
    if (pNext)
        pNext->pPreviousRegistered = pPrevious;
    tCallingThread.bRegistered = false;
}

[[gnu::constructor]] void SupplyThreadEndStep()
{
    SetThreadEndStep(EQXThreadEndLayer::Engine, LeaveRegistry);
}

}  // namespace

unsigned long OpenRegisteredLookupWindow()
{
    if (!tCallingThread.bRegistered && !JoinRegistry()) [[unlikely]] {
        tRegistryMutex.lock();
        return kRegistryHeld;
    }
    if (HasProcessBarrier())
        return OpenLookupWindow();
    return tCallingThread.ulLookupWindow.fetch_add(1, std::memory_order_acq_rel) + 1;
}

void CloseRegisteredLookupWindow(unsigned long ulOpen)
{
    if (ulOpen == kRegistryHeld)
        tRegistryMutex.unlock();
    else
        CloseLookupWindow(ulOpen);
}

// Each window is read by a read-modify-write, which reads the last value written:
// without the barrier, a window opened by a read-modify-write before it is seen
// open, and one opened after it sees what the caller stored before.
void WaitOutLookupWindows()
{
    std::lock_guard<std::mutex> tHold(tRegistryMutex);
    if (HasProcessBarrier())
        RunProcessBarrier();
    for (SQXCallingThread* pThread = pFirstRegistered; pThread; pThread = pThread->pNextRegistered) {
        unsigned long ulOpen = pThread->ulLookupWindow.fetch_add(0, std::memory_order_acq_rel);
        if (ulOpen % 2 == 0)
            continue;
        for (CQXBackoff tBackoff; pThread->ulLookupWindow.load(std::memory_order_acquire) == ulOpen;)
            tBackoff.Pause();
    }
}

void HoldLookupRegistryForFork()
{
    tRegistryMutex.lock();
}

void ReleaseLookupRegistryAfterFork(bool bInChild)
{
    if (bInChild) {
        pFirstRegistered = tCallingThread.bRegistered ? &tCallingThread : nullptr;
        tCallingThread.pPreviousRegistered = nullptr;
        tCallingThread.pNextRegistered = nullptr;
    }
    tRegistryMutex.unlock();
}
