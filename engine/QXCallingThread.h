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

#include <atomic>

class CQXExecutor;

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
    // The registry of threads whose lookup windows destroyers wait out.
    bool bRegistered = false;
    SQXCallingThread* pPreviousRegistered = nullptr;
    SQXCallingThread* pNextRegistered = nullptr;
};

// Constant-initialised and in the static TLS block, so reaching it costs no call: it
// is on the path of every evaluation.
extern thread_local constinit SQXCallingThread tCallingThread __attribute__((tls_model("initial-exec")));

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
inline unsigned long OpenLookupWindow()
{
    std::atomic<unsigned long>& ulWindow = tCallingThread.ulLookupWindow;
    unsigned long ulOpen = ulWindow.load(std::memory_order_relaxed) + 1;
    ulWindow.store(ulOpen, std::memory_order_relaxed);
    // Only the compiler is kept from moving the lookup above the store: the
    // destroyer's barrier orders them for the processor.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    return ulOpen;
}

// The same for any thread: registers it on its first window, and opens it by a
// read-modify-write where there is no process barrier.
unsigned long OpenRegisteredLookupWindow();

// What the thread found inside the window 'ulOpen' is held now, or left alone.
inline void CloseLookupWindow(unsigned long ulOpen)
{
    tCallingThread.ulLookupWindow.store(ulOpen + 1, std::memory_order_release);
}

// For a destroyer that has made what it will free unreachable: returns once every
// lookup window open at the call has closed.
void WaitOutLookupWindows();
