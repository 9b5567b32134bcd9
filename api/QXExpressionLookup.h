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

#include "QXExpression.h"
#include "QXLinkedObject.h"

#include <array>

class CQXExecutor;

struct SQXParsedExpression {
    CQXExpression* pExpression = nullptr;  // null when the handle names none
    CQXExecutor* pContext = nullptr;       // the context that keeps it
};

// Two lookups fit in the static TLS block beside the thread's other state, which a
// host that loads the library at run time must find room for.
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
constexpr std::array<SQXKeptLookup, kKeptLookups> uEmptyKeptLookups()
{
    std::array<SQXKeptLookup, kKeptLookups> aEmpty{};
    for (int nPlace = 0; nPlace < kKeptLookups; ++nPlace)
        aEmpty[nPlace].ullHandle = static_cast<unsigned long long>((nPlace + 1) % kKeptLookups);
    return aEmpty;
}

struct SQXKeptLookups {
    unsigned long ulListEpoch = 0;  // the handle lists' epoch they were made in
    std::array<SQXKeptLookup, kKeptLookups> aLookups = uEmptyKeptLookups();
};

extern thread_local constinit SQXKeptLookups tKeptLookups __attribute__((tls_model("initial-exec")));

// The lookup through the handle list, with the object's kind and its parent's
// checked; one that finds a parsed expression is kept where the process barrier is
// to be had, by a thread registered for its lookup windows: the kept lookup is read
// in a window opened without a locked instruction or a registration.
SQXParsedExpression uLookUpParsedExpression(unsigned long long ullHandle);

// Keep the place in step with uEmptyKeptLookups.
inline SQXKeptLookup& uKeptLookupOf(unsigned long long ullHandle)
{
    unsigned int uMix = CQXHandleList::DecodeLeft(ullHandle) ^ CQXHandleList::DecodeRight(ullHandle);
    return tKeptLookups.aLookups[uMix % kKeptLookups];
}

// The kept lookup of 'ullHandle' while it holds, else null.
inline const SQXParsedExpression* uFindKeptParsedExpression(unsigned long long ullHandle)
{
    const SQXKeptLookup& tKept = uKeptLookupOf(ullHandle);
    if (tKept.ullHandle == ullHandle &&
        CQXHandleList::StillHolds(tKept.pSlot, tKept.tFound.pExpression, tKeptLookups.ulListEpoch))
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
