// The calling thread's stack bounds, read from the C library on the thread's first
// check.

#include "QXThreadStackBounds.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

thread_local constinit std::uintptr_t tStackLimit = kUnreadStackLimit;

namespace {

// The gap the kernel keeps between a growing stack and the mapping below it (its
// default stack_guard_gap, 256 pages).
constexpr std::uintptr_t kKernelStackGuardGap = 1024 * 1024;

// The main thread's stack grows on demand up to the stack rlimit, which the C library
// reads for its bounds. Without a limit it reports the room down to the mapping below,
// which the stack cannot grow into by the kernel's gap.
bool IsMainThreadStackUnlimited()
{
    struct rlimit tLimit;
    return gettid() == getpid() && getrlimit(RLIMIT_STACK, &tLimit) == 0 && tLimit.rlim_cur == RLIM_INFINITY;
}

// The limit of the stack 'uFrame' lies on; 0, leaving nesting to the engine's level
// count, when its bounds cannot be read or the frame lies outside them (a stack the
// host switched to).
std::uintptr_t ReadStackLimit(std::uintptr_t uFrame)
{
    pthread_attr_t tAttributes;
    if (pthread_getattr_np(pthread_self(), &tAttributes) != 0)
        return 0;
    void* pLowEnd = nullptr;
    std::size_t cbStack = 0;
    int nError = pthread_attr_getstack(&tAttributes, &pLowEnd, &cbStack);
    pthread_attr_destroy(&tAttributes);
    auto uLowEnd = reinterpret_cast<std::uintptr_t>(pLowEnd);
    if (nError != 0 || uFrame < uLowEnd || uFrame - uLowEnd >= cbStack)
        return 0;
    if (IsMainThreadStackUnlimited())
        uLowEnd += kKernelStackGuardGap;
    return uLowEnd + kStackMargin;
}

}  // namespace

bool ReadStackLimitAndCheck(std::uintptr_t uFrame)
{
    if (tStackLimit != kUnreadStackLimit)
        return false;
    tStackLimit = ReadStackLimit(uFrame);
    return uFrame > tStackLimit;
}
