// Thread stripes: a small number for each thread, taken when the thread first asks
// and given back when it ends (the thread-exit hook, QXThreadEnd.h), so that a count
// kept in one counter per stripe is written by one thread only, however many
// threads came and went, as long as no more threads than stripes live at once.
#pragma once

#include <atomic>
#include <cstddef>

constexpr int kThreadStripeCount = 64;
constexpr std::size_t kCacheLineSize = 64;

// The calling thread's stripe, 0 to kThreadStripeCount - 1; the same for its life.
int ThreadStripe();
// The thread-exit hook's: the calling thread's stripe is free for other threads.
// The thread keeps using it in what runs of its exit afterwards, and may share it
// then, which is slower, never wrong.
void GiveBackThreadStripe();
// In the child of a fork, where only the calling thread lives: every other stripe
// is free.
void KeepOnlyCallingThreadsStripe();

// One stripe's counter, alone on its cache line.
struct alignas(kCacheLineSize) SQXStripeCounter {
    std::atomic<long> lCount{0};
};
