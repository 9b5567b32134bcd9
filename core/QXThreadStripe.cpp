// Thread stripes: each thread takes the lowest stripe no living thread holds and
// gives it back when it ends; with every stripe held, stripes are dealt in turn.

#include "QXThreadStripe.h"

#include <atomic>
#include <bit>
#include <cstdint>

namespace {

static_assert(kThreadStripeCount == 64, "the stripes held are the bits of one word");

std::atomic<std::uint64_t> g_ullHeldStripes{0};
std::atomic<int> g_nNextSharedStripe{0};

// -1 until the thread first asks. Trivial, so that it is ready on any thread at any
// time, thread exit included.
thread_local int t_nStripe __attribute__((tls_model("initial-exec"))) = -1;

// Gives the thread's stripe back when the thread ends. The thread keeps using it in
// what runs of its exit afterwards: it may share it then, which is slower, never wrong.
class CQXHeldStripe {
public:
    explicit CQXHeldStripe(int nStripe)
        : m_nStripe(nStripe)
    {
    }
    ~CQXHeldStripe() { g_ullHeldStripes.fetch_and(~(std::uint64_t{1} << m_nStripe), std::memory_order_release); }
    CQXHeldStripe(const CQXHeldStripe&) = delete;
    CQXHeldStripe& operator=(const CQXHeldStripe&) = delete;

private:
    int m_nStripe;
};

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

int AssignStripe()
{
    int nStripe = TakeFreeStripe();
    if (nStripe < 0)
        return g_nNextSharedStripe.fetch_add(1, std::memory_order_relaxed) % kThreadStripeCount;
    thread_local CQXHeldStripe tHeld(nStripe);
    return nStripe;
}

}  // namespace

int ThreadStripe()
{
    if (t_nStripe < 0) [[unlikely]]
        t_nStripe = AssignStripe();
    return t_nStripe;
}
