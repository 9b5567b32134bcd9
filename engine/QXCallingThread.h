// What the engine keeps for each host thread: its number, which names it in the
// contexts' owner words, and the outcome of its own last operation, so that a thread
// reads its own last error in a context that other threads use as well.
#pragma once

// The number of a thread that has not entered a context yet.
constexpr unsigned long long kUnnumberedThread = 0;

struct SQXCallingThread {
    // Given on the thread's first entry into a context, from 1 up; never reused.
    unsigned long long ullThreadNumber = kUnnumberedThread;
    // The serial number of the context the thread last recorded an outcome in (-1
    // for none), and that outcome.
    long lOutcomeSerial = -1;
    long lOutcomeErrorID = 0;
    // A context the thread works on from outside (the calls by handle, which any
    // thread makes at once): its outcomes there are the thread's alone.
    const void* pOutsideOf = nullptr;
    // Host code the library is running on the thread: host functions of operators
    // and error callbacks, nested when such code evaluates again.
    int nHostCallsRunning = 0;
    // Whether an error callback is among them; there is never more than one.
    bool bErrorCallbackRunning = false;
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

// Counts a call into host code for its scope.
class CQXHostCodeCall {
public:
    CQXHostCodeCall() { ++tCallingThread.nHostCallsRunning; }
    ~CQXHostCodeCall() { --tCallingThread.nHostCallsRunning; }
    CQXHostCodeCall(const CQXHostCodeCall&) = delete;
    CQXHostCodeCall& operator=(const CQXHostCodeCall&) = delete;
};

// A call into an error callback for its scope, made only while none runs on the
// thread.
class CQXErrorCallbackCall : public CQXHostCodeCall {
public:
    CQXErrorCallbackCall() { tCallingThread.bErrorCallbackRunning = true; }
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
