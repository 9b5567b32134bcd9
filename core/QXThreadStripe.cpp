// Thread stripes: dealt in the order threads first ask.

#include "QXThreadStripe.h"

#include <atomic>

namespace {

std::atomic<int> g_nNextStripe{0};

// -1 until the thread first asks. Trivial, so that it is ready on any thread at any
// time, thread exit included.
thread_local int t_nStripe __attribute__((tls_model("initial-exec"))) = -1;

}  // namespace

int ThreadStripe()
{
    if (t_nStripe < 0)
        t_nStripe = g_nNextStripe.fetch_add(1, std::memory_order_relaxed) % kThreadStripeCount;
    return t_nStripe;
}
