// The one guard around the body of every exported function: once the library is
// unloaded the body does not run, and anything the body throws (an allocation that
// fails inside the standard library) becomes the function's neutral result.
#pragma once

#include <cxxabi.h>

#include <atomic>

// Set by qxUnloadKovra and never cleared: the library's state is gone for good then.
// Read inline, since every exported call tests it.
extern std::atomic<bool> bLibraryUnloaded;

inline bool uIsLibraryUnloaded()
{
    return bLibraryUnloaded.load(std::memory_order_acquire);
}

// A thread cancelled while it waits for a context lock unwinds through here: that
// unwinding is not an exception the body failed with, and must go on. It carries
// no C++ object, so the sanitizer's null-reference check is off for the catch.
template <typename T, typename F>
__attribute__((no_sanitize("null"))) T GuardCall(T tNeutral, F&& fnBody)
{
    if (uIsLibraryUnloaded())
        return tNeutral;
    try {
        return fnBody();
    } catch (abi::__forced_unwind&) {
        throw;
    } catch (...) {
        return tNeutral;
    }
}

// For the functions that return nothing.
template <typename F>
__attribute__((no_sanitize("null"))) void GuardCall(F&& fnBody)
{
    if (uIsLibraryUnloaded())
        return;
    try {
        fnBody();
    } catch (abi::__forced_unwind&) {
        throw;
    } catch (...) {
    }
}
