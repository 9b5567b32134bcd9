// CQXLiveCount: the stripes, their steps and their sum.

#include "QXLiveCount.h"

// Each compare_exchange_weak failure, spurious or not, reloads lSeen, so the loop re-checks it;
// once the stripe is seen at 0 the 0-to-1 step is left to IncrementLocked.
bool CQXLiveCount::IncrementUnlessZero(int nStripe)
{
    std::atomic<long>& lCount = m_aStripes[nStripe].lCount;
    long lSeen = lCount.load(std::memory_order_acquire);
    while (lSeen > 0)
        if (lCount.compare_exchange_weak(lSeen, lSeen + 1, std::memory_order_acq_rel))
            return true;
    return false;
}

// Stops at 1 so the step to 0 goes through DecrementLocked, which keeps m_lStripesInUse in step.
bool CQXLiveCount::DecrementUnlessLast(int nStripe)
{
    std::atomic<long>& lCount = m_aStripes[nStripe].lCount;
    long lSeen = lCount.load(std::memory_order_acquire);
    while (lSeen > 1)
        if (lCount.compare_exchange_weak(lSeen, lSeen - 1, std::memory_order_acq_rel))
            return true;
    return false;
}

void CQXLiveCount::IncrementLocked(int nStripe)
{
    // fetch_add returns the old value, so 0 means this stripe just came into use.
    if (m_aStripes[nStripe].lCount.fetch_add(1, std::memory_order_acq_rel) == 0)
        ++m_lStripesInUse;
}

bool CQXLiveCount::DecrementLocked(int nStripe)
{
    // Only the stripe that just reached 0 lowers the in-use count; with stripes at 1 and 3, this
    // step on the first gives 2 to 1 and false.
    if (m_aStripes[nStripe].lCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return false;
    return --m_lStripesInUse == 0;
}

long CQXLiveCount::GetCount() const
{
    // Each stripe is loaded separately, so concurrent steps can make the sum miss or double-count
    // changes.
    long lCount = 0;
    for (const SQXStripeCounter& tStripe : m_aStripes)
        lCount += tStripe.lCount.load(std::memory_order_acquire);
    return lCount;
}
