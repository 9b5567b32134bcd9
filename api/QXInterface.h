// The process-wide state of the exported interface as its units share it: the
// thread records, the primary and default contexts, and the public contexts.
#pragma once

#include "QXContextPin.h"

#include <pthread.h>

#include <cstddef>

class CQXExecutor;
class CQXLinkedObject;
class CQXThreadInfo;

// The name of the primary context; neither creation function accepts it.
inline constexpr const char kPrimaryContextName[] = "Kovra";

// Whether 'pszName' may name a public or private context: not null, not the
// primary context's name.
bool IsContextName(const char* pszName);
bool IsPrimaryExecutor(const CQXExecutor* pExecutor);

// Holds a list mutex for its scope.
class CQXListHold {
public:
    explicit CQXListHold(pthread_mutex_t* pMutex)
        : m_pMutex(pMutex)
    {
        pthread_mutex_lock(m_pMutex);
    }
    ~CQXListHold() { pthread_mutex_unlock(m_pMutex); }
    CQXListHold(const CQXListHold&) = delete;
    CQXListHold& operator=(const CQXListHold&) = delete;

private:
    pthread_mutex_t* m_pMutex;
};

// Thread records (the lifecycle unit). The thread-list mutex and the public-context
// mutex are never held together, and neither is held while a thread waits for a
// context (its owner word, its lock, its last users).
//
// Guards the thread list, the default context, and in every record the fields a
// destroyer clears on another thread: the current context, its lock flag and the
// settings mirror.
pthread_mutex_t* uGetThreadListMutex();
// The calling thread's record, created when absent; with 'bAttach' a record without
// a current context is given the default context, the primary context being
// created first when there is none, except in host code, whose call gets the
// context that called the host code instead. Null when the record cannot be made.
// 'pCurrent', when given, receives the current context pinned in the same step, so
// a destroyer cannot take it between the two.
CQXThreadInfo* uGetThreadInfo(bool bAttach, CQXContextPin* pCurrent = nullptr);
// Removes and deletes the calling thread's record; false when it has none.
bool uDropThreadInfo();
// The primary context, null until the first attachment; it lives until unload, so
// its readers need no mutex.
CQXExecutor* uGetPrimaryExecutor();
// Makes the pinned context the default, in one step with the test that it has not
// been destroyed meanwhile; false when it has.
bool uSetDefaultExecutor(const CQXContextPin& tContext);
void uResetDefaultExecutor();
// For a context already out of the public list: every record whose current context
// it is gets cleared (its lock released), the primary context replaces it as the
// default, and it is deleted once nothing holds it.
void uRetireExecutor(CQXExecutor* pExecutor);

// Public contexts (the contexts unit), each call under the public-context mutex.
//
// The public context named 'pszName', pinned; empty if none.
CQXContextPin uFindExecutor(const char* pszName);
// Copies the name of 'pObject' into 'pszBuffer' when it is a public context.
bool uCopyExecutorName(const CQXLinkedObject* pObject, char* pszBuffer, std::size_t cbCapacity);
// Unlinks the public context named 'pszName' and retires it; false when none, or
// when the calling thread runs inside it (a host callback of its evaluation), the
// last error being 3440 then.
bool uDropExecutor(const char* pszName);
// Deletes every public context.
void uDeleteExecutors();
// At unload: nothing uses the public-context mutex afterwards.
void uDestroyExecutorListMutex();
// Held across a fork, with the thread-list mutex.
pthread_mutex_t* uGetExecutorListMutex();
// In the child of a fork, the mutex held: ForgetOtherThreadsIn every public context.
void uForgetOtherThreadsInPublicExecutors();
