// The calling thread's native stack bounds: its low end, read once per thread, raised
// by the margin that the deepest path from one nesting check to the next needs. The
// engine checks it wherever a call nests (a user operator, a host function), so that
// nesting of any kind ends in "The stack is full" before the stack runs out.
#pragma once

#include <cstddef>
#include <cstdint>

// The stack kept free below a check that passes, for the path to the next check and
// the host code on it. The deepest path measured (a host function that evaluates text
// whose 1023-digit result is formatted, up to the next host function) goes 11 KiB
// below its check, at -O0 as in the release build, and 14 KiB under
// AddressSanitizer; the other paths go 2 to 5 KiB, and up to 10 KiB under it.
#if defined(__SANITIZE_ADDRESS__)
#define KOVRA_STACK_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KOVRA_STACK_SANITIZED 1
#endif
#endif
#if defined(KOVRA_STACK_SANITIZED)
constexpr std::size_t kStackMargin = 64 * 1024;
#else
constexpr std::size_t kStackMargin = 32 * 1024;
#endif

// What the limit holds before the thread's first check: no frame lies above it, so
// the first check goes on to read the bounds.
constexpr std::uintptr_t kUnreadStackLimit = UINTPTR_MAX;

// The lowest frame address from which a call may nest further. Constant-initialised
// and in the static TLS block, so that a check is one compare.
extern thread_local constinit std::uintptr_t tStackLimit;

// The first check of a thread: reads its bounds into tStackLimit, then whether
// 'uFrame' lies above the limit. False on later calls, whose frame lay below it.
bool ReadStackLimitAndCheck(std::uintptr_t uFrame);

// Whether the calling thread has stack for one more nested call below the frame of
// the function this is inlined into. A frame address, not the address of a local:
// AddressSanitizer may keep locals on a fake stack in the heap.
[[gnu::always_inline]] inline bool HasStackRoom()
{
    auto uFrame = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    return uFrame > tStackLimit || ReadStackLimitAndCheck(uFrame);
}
