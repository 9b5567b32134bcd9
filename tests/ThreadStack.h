// The calling thread's stack as the C library reads it, which for the main thread it
// reads from /proc.
#pragma once

#include <pthread.h>

#include <cstddef>
#include <cstdint>

struct SThreadStack {
    std::uintptr_t uLowEnd;
    std::size_t cbStack;  // 0 when the library cannot read it
};

inline SThreadStack ReadThreadStack()
{
    pthread_attr_t tAttributes;
    if (pthread_getattr_np(pthread_self(), &tAttributes) != 0)
        return {0, 0};
    void* pLowEnd = nullptr;
    std::size_t cbStack = 0;
    int nError = pthread_attr_getstack(&tAttributes, &pLowEnd, &cbStack);
    pthread_attr_destroy(&tAttributes);
    return nError == 0 ? SThreadStack{reinterpret_cast<std::uintptr_t>(pLowEnd), cbStack} : SThreadStack{0, 0};
}
