// What the process holds in memory, for tests that a run of work leaves nothing
// behind.
#pragma once

#include <unistd.h>

#include <cstdio>

// The process's resident set in bytes, from /proc; -1 when it cannot be read.
inline long ResidentBytes()
{
    std::FILE* pStatm = std::fopen("/proc/self/statm", "r");
    if (!pStatm)
        return -1;
    long lPages = 0;
    long lResidentPages = -1;
    if (std::fscanf(pStatm, "%ld %ld", &lPages, &lResidentPages) != 2)
        lResidentPages = -1;
    std::fclose(pStatm);
    return lResidentPages < 0 ? -1 : lResidentPages * sysconf(_SC_PAGESIZE);
}
