// What the engine keeps for each host thread: its place, whose address names it in
// the contexts' owner words, and the outcome of its own last operation, so that a
// thread reads its own last error in a context that other threads use as well.
#pragma once

struct SQXCallingThread {
    // The serial number of the context the thread last recorded an outcome in (-1
    // for none), and that outcome.
    long lOutcomeSerial = -1;
    long lOutcomeErrorID = 0;
    // A context the thread works on from outside (the calls by handle, which any
    // thread makes at once): its outcomes there are the thread's alone.
    const void* pOutsideOf = nullptr;
    // Contexts the thread is inside.
    long lContextsEntered = 0;
};

// Constant-initialised and in the static TLS block, so reaching it costs no call: it
// is on the path of every evaluation.
extern thread_local constinit SQXCallingThread tCallingThread __attribute__((tls_model("initial-exec")));

// Whether the calling thread is inside any context: a host callback is running.
inline bool IsCallingThreadInsideAContext()
{
    return tCallingThread.lContextsEntered != 0;
}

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
