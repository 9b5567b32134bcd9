// Finding the parsed expression a handle names, and the context that keeps it, for
// the calls by handle. A host evaluates the same few parsed expressions again and
// again, so each thread keeps its last lookups: a kept one reaches the expression in
// one load, where the handle list takes five that wait on each other. A kept lookup
// holds while no handle list was made or destroyed since and the handle's slot still
// holds the expression: a destroyed object's slot is emptied first, and handles are
// never handed out twice by one list. Every lookup runs inside the calling thread's
// lookup window (QXCallingThread.h), which the destroyer of a context waits out once
// the handles of the context's expressions name nothing, so what a lookup reads is
// not freed under it.
#pragma once

#include "QXCallingThread.h"
#include "QXExpression.h"
#include "QXLinkedObject.h"

// The lookup through the handle list, with the object's kind and its parent's
// checked; one that finds a parsed expression is kept (in the thread's record of
// the engine) where the process barrier is to be had, by a thread registered for
// its lookup windows: the kept lookup is read in a window opened without a locked
// instruction or a registration, and the thread forgets it when it leaves the
// registry.
SQXParsedExpression uLookUpParsedExpression(unsigned long long ullHandle);

// Where the calling thread, whose record is 'tThread', keeps the lookup of
// 'ullHandle'. Keep the place in step with EmptyKeptLookups (QXCallingThread.h).
inline SQXKeptLookup& uKeptLookupOf(unsigned long long ullHandle, SQXCallingThread& tThread = tCallingThread)
{
    unsigned int uMix = CQXHandleList::DecodeLeft(ullHandle) ^ CQXHandleList::DecodeRight(ullHandle);
    return tThread.tKeptLookups.aLookups[uMix % kKeptLookups];
}

// The kept lookup of 'ullHandle' while it holds, else null.
inline const SQXParsedExpression* uFindKeptParsedExpression(unsigned long long ullHandle,
                                                            SQXCallingThread& tThread = tCallingThread)
{
    const SQXKeptLookup& tKept = uKeptLookupOf(ullHandle, tThread);
    if (tKept.ullHandle == ullHandle &&
        CQXHandleList::StillHolds(tKept.pSlot, tKept.tFound.pExpression, tThread.tKeptLookups.ulListEpoch))
        return &tKept.tFound;
    return nullptr;
}

// The parsed expression 'ullHandle' names; none for any other handle.
inline SQXParsedExpression uFindParsedExpression(unsigned long long ullHandle)
{
    if (const SQXParsedExpression* pKept = uFindKeptParsedExpression(ullHandle))
        return *pKept;
    return uLookUpParsedExpression(ullHandle);
}
