// The process-wide state of the exported interface as its units share it: the
// thread records, the primary and default contexts, and the public contexts.
#pragma once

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
// mutex are never held together.
//
// The calling thread's record, created when absent; with 'bAttach' a record without
// a current context is given the default context, the primary context being
// created first when there is none. Null when the record cannot be made.
CQXThreadInfo* uGetThreadInfo(bool bAttach);
// Removes and deletes the calling thread's record; false when it has none.
bool uDropThreadInfo();
// The primary context (null until the first attachment) and the default context,
// both read and written under the thread-list mutex.
CQXExecutor* uGetPrimaryExecutor();
void uSetDefaultExecutor(CQXExecutor* pExecutor);
// Under the thread-list mutex: every record whose current context is 'pExecutor' is
// cleared (its lock released), the primary context replaces it as the default, and
// it is deleted.
void uRetireExecutor(CQXExecutor* pExecutor);

// Public contexts (the contexts unit), each call under the public-context mutex.
//
// The public context named 'pszName', null if none.
CQXExecutor* uFindExecutor(const char* pszName);
// Copies the name of 'pObject' into 'pszBuffer' when it is a public context.
bool uCopyExecutorName(const CQXLinkedObject* pObject, char* pszBuffer, std::size_t cbCapacity);
// Unlinks the public context named 'pszName' and retires it; false when none, or
// while an evaluation runs in it.
bool uDropExecutor(const char* pszName);
// Deletes every public context.
void uDeleteExecutors();
// At unload: nothing uses the public-context mutex afterwards.
void uDestroyExecutorListMutex();
