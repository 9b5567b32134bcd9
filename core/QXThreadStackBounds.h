// The nesting check: whether the calling thread's stack has room for one more nested
// call. The engine makes it wherever a call nests (a user operator, a host function),
// so that nesting of any kind ends in "The stack is full" before a stack runs out.
// The thread's own stack bounds are read once per thread; a frame outside them lies
// on a stack the host switched to (a coroutine's), whose bounds are unknown.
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

// How far nesting may go on a stack of unknown bounds, below the frame of the
// outermost check made on it; such a stack needs this and the margin below that
// frame. Four times as much under AddressSanitizer, whose frames are larger.
#if defined(KOVRA_STACK_SANITIZED)
constexpr std::size_t kForeignStackBudget = 256 * 1024;
#else
constexpr std::size_t kForeignStackBudget = 64 * 1024;
#endif

// What the limit holds before the thread's first check, with no room above it: no
// frame lies in that range, so the first check goes on to read the bounds.
constexpr std::uintptr_t kUnreadStackLimit = UINTPTR_MAX;

// The thread's own stack as the check reads it: the lowest frame address from which
// a call may nest further, and the bytes above it; a limit of kUnreadStackLimit until
// the bounds are read, and no room when they cannot be. Constant-initialised, and one
// object, so that a check reaches both in one step.
struct SQXStackRange {
    std::uintptr_t uLimit = kUnreadStackLimit;
    std::uintptr_t uRoom = 0;
};
extern thread_local constinit SQXStackRange tStackRange;

// The check of a frame outside the thread's own stack above its limit: the thread's
// first check, which reads the bounds; a frame on its own stack below the limit; or a
// frame on a stack of unknown bounds, where 'bFirstNesting' tells that no call nests
// on the thread yet.
bool HasStackRoomOffThreadRange(std::uintptr_t uFrame, bool bFirstNesting);

// Whether the calling thread has stack for one more nested call below the frame of
// the function this is inlined into. A frame address, not the address of a local:
// AddressSanitizer may keep locals on a fake stack in the heap. 'fnIsFirstNesting'
// is asked only off the common path.
template <typename FIsFirstNesting>
[[gnu::always_inline]] inline bool HasStackRoom(FIsFirstNesting fnIsFirstNesting)
{
    auto uFrame = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    const SQXStackRange& tRange = tStackRange;
    // A frame below the limit, or above the stack, wraps past the room.
    return uFrame - tRange.uLimit <= tRange.uRoom || HasStackRoomOffThreadRange(uFrame, fnIsFirstNesting());
}

// A thread's stack from its low end up to its top.
struct SQXStackBounds {
    std::uintptr_t uLowEnd;
    std::uintptr_t uHighEnd;
};

// The main thread's stack as the stack size limit and the top of the stack give it,
// with no need of /proc; false when the limit is unlimited or the top is not found.
bool ReadMainThreadStackFromLimit(SQXStackBounds* pBounds);
