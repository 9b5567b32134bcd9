// The process barrier through the membarrier system call.

#include "QXProcessBarrier.h"

#include <linux/membarrier.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

long CallMembarrier(int nCommand)
{
    return syscall(__NR_membarrier, nCommand, 0, 0);
}

}  // namespace

bool HasProcessBarrier()
{
    // Registers on the first call only, as a function-local static; a failed registration stays
    // false for the process and is never retried.
    static const bool bRegistered = CallMembarrier(MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED) == 0;
    return bRegistered;
}

void RunProcessBarrier()
{
    // The return value is ignored, so a failure here passes silently.
    CallMembarrier(MEMBARRIER_CMD_PRIVATE_EXPEDITED);
}
