// The one guard around the body of every exported function: once the library is
// unloaded the body does not run, and anything the body throws (an allocation that
// fails inside the standard library) becomes the function's neutral result.
#pragma once

// True once qxUnloadKovra has run; the library's state is gone for good then.
bool uIsLibraryUnloaded();

template <typename T, typename F>
T GuardCall(T tNeutral, F&& fnBody) noexcept
{
    if (uIsLibraryUnloaded())
        return tNeutral;
    try {
        return fnBody();
    } catch (...) {
        return tNeutral;
    }
}

// For the functions that return nothing.
template <typename F>
void GuardCall(F&& fnBody) noexcept
{
    if (uIsLibraryUnloaded())
        return;
    try {
        fnBody();
    } catch (...) {
    }
}
