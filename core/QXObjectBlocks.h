// The calling thread's kept blocks of memory: a build makes and a teardown drops
// linked objects by the dozen, more of one size than the allocator keeps at hand,
// and an arena of arrays, larger than what it keeps at hand, so the blocks of the
// dropped ones wait here for the next build. CQXLinkedObject's operators new and
// delete, and CQXArena, are its only users.
#pragma once

#include <cstddef>

// The size of the block an arena starts with, which a thread keeps one of.
constexpr std::size_t kArenaBlockBytes = 8192;

// A block of at least 'cbSize' bytes, aligned for any object, from the calling
// thread's kept blocks or else the allocator; null when no memory can be had.
void* TakeObjectBlock(std::size_t cbSize) noexcept;
// Gives back a block TakeObjectBlock gave for 'cbSize' bytes (on any thread): kept
// for the calling thread while it has room, else freed.
void GiveBackObjectBlock(void* pBlock, std::size_t cbSize) noexcept;
// A block of kArenaBlockBytes bytes, aligned for any object: the calling thread's
// kept one, or else the allocator's; null when no memory can be had.
void* TakeArenaBlock() noexcept;
// Gives back a block TakeArenaBlock gave (on any thread): kept for the calling
// thread when it keeps none, else freed.
void GiveBackArenaBlock(void* pBlock) noexcept;

// The thread-exit hook's last step: frees the calling thread's kept blocks, and from
// here on the thread keeps none: what it gives back goes to the allocator.
void EndThreadBlocks() noexcept;
// At the library's end, once no other thread is inside the library: frees the kept
// blocks of every thread, which keep none afterwards.
void FreeEveryThreadsBlocks() noexcept;

// Around a fork: the list of threads that keep blocks is held across it, so that
// the child finds it whole. In the child, where only the forking thread lives, the
// blocks every other thread kept are freed.
void HoldThreadBlocksForFork() noexcept;
void ReleaseThreadBlocksAfterFork(bool bInChild) noexcept;
