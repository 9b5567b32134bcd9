// Thread stripes: each thread takes the lowest stripe no living thread holds and
// gives it back when it ends; with every stripe held, stripes are dealt in turn.

#include "QXThreadStripe.h"

#include "QXThreadEnd.h"

#include <atomic>
#include <bit>
#include <cstdint>

namespace {

static_assert(kThreadStripeCount == 64, "the stripes held are the bits of one word");

std::atomic<std::uint64_t> g_ullHeldStripes{0};
std::atomic<int> g_nNextSharedStripe{0};

// -1 until the thread first asks; and whether the thread holds it, or shares it as
// one dealt in turn. Trivial, so that they are ready on any thread at any time,
// thread exit included.
thread_local int t_nStripe = -1;
thread_local bool t_bHoldsStripe = false;

// The lowest stripe free, now taken; -1 when every stripe is held.
int TakeFreeStripe()
{
    std::uint64_t ullHeld = g_ullHeldStripes.load(std::memory_order_relaxed);
    while (ullHeld != ~std::uint64_t{0}) {
        int nStripe = std::countr_one(ullHeld);
        if (g_ullHeldStripes.compare_exchange_weak(ullHeld, ullHeld | (std::uint64_t{1} << nStripe),
                                                   std::memory_order_acquire, std::memory_order_relaxed))
            return nStripe;
    }
    return -1;
}

// A stripe is held only by a thread whose end gives it back.
int AssignStripe()
{
    int nStripe = WatchThreadEnd() ? TakeFreeStripe() : -1;
    if (nStripe < 0)
        return g_nNextSharedStripe.fetch_add(1, std::memory_order_relaxed) % kThreadStripeCount;
    t_bHoldsStripe = true;
    return nStripe;
}

}  // namespace

int ThreadStripe()
{
    if (t_nStripe < 0) [[unlikely]]
        t_nStripe = AssignStripe();
    return t_nStripe;
}

void GiveBackThreadStripe()
{
    if (!t_bHoldsStripe)
        return;
    g_ullHeldStripes.fetch_and(~(std::uint64_t{1} << t_nStripe), std::memory_order_release);
    t_bHoldsStripe = false;
}

void KeepOnlyCallingThreadsStripe()
{
    g_ullHeldStripes.store(t_bHoldsStripe ? std::uint64_t{1} << t_nStripe : 0, std::memory_order_release);
}
