// What the engine keeps for each host thread: its number, which names it in the
// contexts' owner words; the outcome of its own last operation, so that a thread
// reads its own last error in a context that other threads use as well; the host
// code it runs; and its lookup window.
//
// A lookup window spans the moment in which a thread has found a context through
// memory that other threads share (a handle's slot, a lookup it kept) and does not
// hold it yet. A destroyer first makes the context unreachable, then waits out every
// window open at that moment (WaitOutLookupWindows): a thread whose window it saw
// holds the context once the window closes (entered or pinned), and one whose window
// opened later finds the context unreachable. Opening and closing are plain stores
// to the thread's own word; the destroyer pays with the process barrier, or where
// there is none, the opener with a locked instruction (OpenRegisteredLookupWindow).
#pragma once

#include "QXHandleList.h"

#include <array>
#include <atomic>

class CQXExecutor;
class CQXExpression;

// A parsed expression found by its handle, and the context that keeps it.
struct SQXParsedExpression {
    CQXExpression* pExpression = nullptr;  // null when the handle names none
    CQXExecutor* pContext = nullptr;       // the context that keeps it
};

// The lookups of parsed expressions by handle a thread keeps (QXExpressionLookup.h).
// Two: the thread-local data of a library stays small, since every thread of the
// host carries it.
constexpr int kKeptLookups = 2;
static_assert(kKeptLookups >= 2, "an empty place stands for a handle of another place");

struct SQXKeptLookup {
    unsigned long long ullHandle;
    const CQXHandleList::Slot* pSlot = nullptr;
    SQXParsedExpression tFound;
};

// An empty place stands for a handle that it never serves, so no handle matches it,
// 0 included (what a failed parse returns), and finding one costs no test of its
// own: place n holds the handle n + 1, of slot 0, which falls to the next place.
constexpr std::array<SQXKeptLookup, kKeptLookups> EmptyKeptLookups()
{
    std::array<SQXKeptLookup, kKeptLookups> aEmpty{};
    for (int nPlace = 0; nPlace < kKeptLookups; ++nPlace)
        aEmpty[nPlace].ullHandle = static_cast<unsigned long long>((nPlace + 1) % kKeptLookups);
    return aEmpty;
}

struct SQXKeptLookups {
    unsigned long ulListEpoch = 0;  // the handle lists' epoch they were made in
    std::array<SQXKeptLookup, kKeptLookups> aLookups = EmptyKeptLookups();
};

// The number of a thread that has not entered a context yet.
constexpr unsigned long long kUnnumberedThread = 0;

struct SQXCallingThread {
    // Given on the thread's first entry into a context, from 1 up; never reused.
    unsigned long long ullThreadNumber = kUnnumberedThread;
    // Odd while the thread's lookup window is open; read by destroyers.
    std::atomic<unsigned long> ulLookupWindow{0};
    // The serial number of the context the thread last recorded an outcome in (-1
    // for none), and that outcome.
    long lOutcomeSerial = -1;
    long lOutcomeErrorID = 0;
    // A context the thread works on from outside (the calls by handle, which any
    // thread makes at once): its outcomes there are the thread's alone.
    const void* pOutsideOf = nullptr;
    // Host code the library is running on the thread: host functions of operators
    // and error callbacks, nested when such code evaluates again; and the context
    // that called the innermost of them, which the thread is inside.
    int nHostCallsRunning = 0;
    // Whether an error callback is among them; there is never more than one.
    bool bErrorCallbackRunning = false;
    CQXExecutor* pHostCodeCaller = nullptr;
    // The registry of threads whose lookup windows destroyers wait out, which the
    // thread joins on its first window and leaves when it ends, for good.
    bool bRegistered = false;
    bool bLeftRegistry = false;
    SQXCallingThread* pPreviousRegistered = nullptr;
    SQXCallingThread* pNextRegistered = nullptr;
    // Kept only while the thread is registered, and forgotten as it leaves: they are
    // read in windows that only the registry makes known to destroyers. Here, beside
    // the window, so that the calls by handle reach both from one address.
    SQXKeptLookups tKeptLookups;
};

// Constant-initialised, so that reaching it takes no test of a guard: it is on the
// path of every evaluation.
extern thread_local constinit SQXCallingThread tCallingThread;

// The calling thread's record for a function that uses it several times. In a shared
// library each reach of a thread-local is a call, which the compiler makes again at
// each use rather than keep the address: the empty asm hands it a value to keep.
[[gnu::always_inline]] inline SQXCallingThread& ReachCallingThread()
{
    SQXCallingThread* pThread = &tCallingThread;
    asm("" : "+r"(pThread));
    return *pThread;
}

// Whether the library is running host code on the calling thread, which is then
// inside the context that called it.
inline bool IsCallingThreadInHostCode()
{
    return tCallingThread.nHostCallsRunning != 0;
}

inline bool IsCallingThreadInErrorCallback()
{
    return tCallingThread.bErrorCallbackRunning;
}

// The context that called the host code the calling thread runs; null outside host
// code.
inline CQXExecutor* GetHostCodeCaller()
{
    return tCallingThread.pHostCodeCaller;
}

// Counts a call into host code from 'pCaller' for its scope.
class CQXHostCodeCall {
public:
    explicit CQXHostCodeCall(CQXExecutor* pCaller)
        : m_pPreviousCaller(tCallingThread.pHostCodeCaller)
    {
        ++tCallingThread.nHostCallsRunning;
        tCallingThread.pHostCodeCaller = pCaller;
    }
    ~CQXHostCodeCall()
    {
        tCallingThread.pHostCodeCaller = m_pPreviousCaller;
        --tCallingThread.nHostCallsRunning;
    }
    CQXHostCodeCall(const CQXHostCodeCall&) = delete;
    CQXHostCodeCall& operator=(const CQXHostCodeCall&) = delete;

private:
    CQXExecutor* m_pPreviousCaller;
};

// A call into an error callback for its scope, made only while none runs on the
// thread.
class CQXErrorCallbackCall : public CQXHostCodeCall {
public:
    explicit CQXErrorCallbackCall(CQXExecutor* pCaller)
        : CQXHostCodeCall(pCaller)
    {
        tCallingThread.bErrorCallbackRunning = true;
    }
    ~CQXErrorCallbackCall() { tCallingThread.bErrorCallbackRunning = false; }
};

// Marks the calling thread as working on 'pContext' from outside for its scope.
class CQXOutsideCall {
public:
    explicit CQXOutsideCall(const void* pContext)
        : m_pPrevious(tCallingThread.pOutsideOf)
    {
        tCallingThread.pOutsideOf = pContext;
    }
    ~CQXOutsideCall() { tCallingThread.pOutsideOf = m_pPrevious; }
    CQXOutsideCall(const CQXOutsideCall&) = delete;
    CQXOutsideCall& operator=(const CQXOutsideCall&) = delete;

private:
    const void* m_pPrevious;
};

// Opens the calling thread's lookup window, for a thread that only looks at what
// destroyers of its finds wait for: a thread that has registered (which keeping a
// lookup implies), where the process barrier is to be had. Returns what closing
// it takes. Windows do not nest, and nothing in one waits or runs host code.
// 'tThread' is the calling thread's record, for a caller that has it at hand.
inline unsigned long OpenLookupWindow(SQXCallingThread& tThread = tCallingThread)
{
    std::atomic<unsigned long>& ulWindow = tThread.ulLookupWindow;
    unsigned long ulOpen = ulWindow.load(std::memory_order_relaxed) + 1;
    ulWindow.store(ulOpen, std::memory_order_relaxed);
    // Only the compiler is kept from moving the lookup above the store: the
    // destroyer's barrier orders them for the processor.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    return ulOpen;
}

// The same for any thread, closed by CloseRegisteredLookupWindow: registers it on
// its first window, and opens it by a read-modify-write where there is no process
// barrier. A thread that cannot be registered (its end cannot be watched, or has
// begun: what would take it off the registry again might never run) holds the
// registry itself for the window, which keeps destroyers from waiting out windows
// meanwhile.
unsigned long OpenRegisteredLookupWindow();

// What the thread found inside the window 'ulOpen' is held now, or left alone.
inline void CloseLookupWindow(unsigned long ulOpen, SQXCallingThread& tThread = tCallingThread)
{
    tThread.ulLookupWindow.store(ulOpen + 1, std::memory_order_release);
}

void CloseRegisteredLookupWindow(unsigned long ulOpen);

// For a destroyer that has made what it will free unreachable: returns once every
// lookup window open at the call has closed.
void WaitOutLookupWindows();

// Around a fork: the registry is held across it, so that the child finds it whole.
// In the child, where only the forking thread lives, it alone stays registered.
void HoldLookupRegistryForFork();
void ReleaseLookupRegistryAfterFork(bool bInChild);
