// The nesting check off its common path: the calling thread's own stack bounds, read
// from the C library on the thread's first check, and the room on a stack of unknown
// bounds.

#include "QXThreadStackBounds.h"

#include <pthread.h>
#include <sys/auxv.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstring>

// The stack pointer the program started with, kept by the C library's start code.
extern "C" void* __libc_stack_end;

thread_local constinit SQXStackRange tStackRange;

namespace {

// The gap the kernel keeps between a growing stack and the mapping below it (its
// default stack_guard_gap, 256 pages).
constexpr std::uintptr_t kKernelStackGuardGap = 1024 * 1024;

// The frame of the outermost check on the stack of unknown bounds the thread nested
// on last; 0 before any.
thread_local constinit std::uintptr_t tForeignStackBase = 0;

bool IsMainThread()
{
    return gettid() == getpid();
}

// Whether 'tBounds' hold the stack the program started on. Not the same as being the
// main thread: the child of a fork made on another thread is its process's main
// thread, on that thread's stack.
bool IsStartingStack(const SQXStackBounds& tBounds)
{
    auto uStart = reinterpret_cast<std::uintptr_t>(__libc_stack_end);
    return uStart >= tBounds.uLowEnd && uStart < tBounds.uHighEnd;
}

// The soft stack size limit; RLIM_INFINITY also when it cannot be read.
rlim_t GetStackSizeLimit()
{
    struct rlimit tLimit;
    return getrlimit(RLIMIT_STACK, &tLimit) == 0 ? tLimit.rlim_cur : RLIM_INFINITY;
}

// The thread's stack as the C library gives it, which for the stack the program
// started on it reads from /proc. That stack grows on demand up to the stack limit;
// without a limit the library reports the room down to the mapping below, which the
// stack cannot grow into by the kernel's gap.
bool ReadStackFromThreadAttributes(SQXStackBounds* pBounds)
{
    pthread_attr_t tAttributes;
    if (pthread_getattr_np(pthread_self(), &tAttributes) != 0)
        return false;
    void* pLowEnd = nullptr;
    std::size_t cbStack = 0;
    int nError = pthread_attr_getstack(&tAttributes, &pLowEnd, &cbStack);
    pthread_attr_destroy(&tAttributes);
    if (nError != 0)
        return false;
    pBounds->uLowEnd = reinterpret_cast<std::uintptr_t>(pLowEnd);
    pBounds->uHighEnd = pBounds->uLowEnd + cbStack;
    if (IsStartingStack(*pBounds) && GetStackSizeLimit() == RLIM_INFINITY)
        pBounds->uLowEnd += kKernelStackGuardGap;
    return true;
}

// Sets the thread's own range: from the low end raised by the margin, up to the top.
// Without bounds, no frame lies in it, and every check is on a stack of unknown
// bounds.
void ReadThreadStackBounds()
{
    SQXStackBounds tBounds;
    if (!ReadStackFromThreadAttributes(&tBounds) && !(IsMainThread() && ReadMainThreadStackFromLimit(&tBounds))) {
        tStackRange = {0, 0};
        return;
    }
    std::uintptr_t uLimit = tBounds.uLowEnd + kStackMargin;
    tStackRange = {uLimit, tBounds.uHighEnd > uLimit ? tBounds.uHighEnd - uLimit : 0};
}

// On a stack of unknown bounds, nesting gets the budget below the outermost check.
// A frame below the base by no more than a check can reach (the budget and the path
// to the next check) goes on the base's nesting; any other frame, above the base or
// far from it, and the thread's first nesting, make a new base: the stack is
// another, or the nesting on it is new.
bool HasForeignStackRoom(std::uintptr_t uFrame, bool bFirstNesting)
{
    std::uintptr_t cbBelowBase = tForeignStackBase - uFrame;  // wraps for a frame above the base
    if (bFirstNesting || cbBelowBase > kForeignStackBudget + kStackMargin) {
        tForeignStackBase = uFrame;
        return true;
    }
    return cbBelowBase <= kForeignStackBudget;
}

std::uintptr_t RoundUpToPage(std::uintptr_t uAddress, std::uintptr_t cbPage)
{
    return (uAddress + cbPage - 1) & ~(cbPage - 1);
}

}  // namespace

bool HasStackRoomOffThreadRange(std::uintptr_t uFrame, bool bFirstNesting)
{
    if (tStackRange.uLimit == kUnreadStackLimit) {
        ReadThreadStackBounds();
        if (uFrame - tStackRange.uLimit <= tStackRange.uRoom)
            return true;
    }
    // Below the limit by no more than the margin, the frame is on the thread's own
    // stack, whose room is used up.
    std::uintptr_t uLimit = tStackRange.uLimit;
    if (uFrame < uLimit && uLimit - uFrame <= kStackMargin)
        return false;
    return HasForeignStackRoom(uFrame, bFirstNesting);
}

// The kernel copies the program's path (AT_EXECFN) first, to the very top of the
// stack it starts the program on, and lets that stack grow down from the page end by
// the limit. Its top, as the C library reports it from /proc, is the page end of the
// stack pointer the program started with.
bool ReadMainThreadStackFromLimit(SQXStackBounds* pBounds)
{
    rlim_t cbLimit = GetStackSizeLimit();
    auto pszPath = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
    if (cbLimit == RLIM_INFINITY || !pszPath)
        return false;
    auto cbPage = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    auto uPathEnd = reinterpret_cast<std::uintptr_t>(pszPath) + std::strlen(pszPath) + 1;
    std::uintptr_t uMappingEnd = RoundUpToPage(uPathEnd, cbPage);
    std::uintptr_t uTop = RoundUpToPage(reinterpret_cast<std::uintptr_t>(__libc_stack_end) + 1, cbPage);
    // The kernel grows the stack by whole pages.
    std::uintptr_t cbGrowth = static_cast<std::uintptr_t>(cbLimit) & ~(cbPage - 1);
    if (uTop > uMappingEnd || cbGrowth > uMappingEnd || uMappingEnd - cbGrowth >= uTop)
        return false;  // the path is not on the stack the program started on
    pBounds->uLowEnd = uMappingEnd - cbGrowth;
    pBounds->uHighEnd = uTop;
    return true;
}
