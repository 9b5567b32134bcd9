// The calling thread's kept blocks of object memory: a build makes and a teardown
// drops linked objects by the dozen, more of one size than the allocator keeps at
// hand, so the blocks of the dropped ones wait here for the next build.
// CQXLinkedObject's operators new and delete are its only users.
#pragma once

#include <cstddef>

// A block of at least 'cbSize' bytes, aligned for any object, from the calling
// thread's kept blocks or else the allocator; null when no memory can be had.
void* TakeObjectBlock(std::size_t cbSize) noexcept;
// Gives back a block TakeObjectBlock gave for 'cbSize' bytes (on any thread): kept
// for the calling thread while it has room, else freed.
void GiveBackObjectBlock(void* pBlock, std::size_t cbSize) noexcept;
