// CQXLiveCount: a count of live objects kept in stripes, each thread counting in its
// thread stripe (QXThreadStripe.h), so that threads making and deleting objects
// write no line in common. An object is counted out of the stripe it was counted
// into, whichever thread deletes it.
//
// A stripe leaves 0 and comes back to 0 only under the owner's lock (the Locked
// functions); the unlocked steps never touch a stripe at 0 or 1. So, under that
// lock, the number of stripes in use is 0 exactly when no object lives.
#pragma once

#include "QXThreadStripe.h"

class CQXLiveCount {
public:
    // More threads than stripes share stripes: slower, never wrong.
    static constexpr int kStripeCount = kThreadStripeCount;

    constexpr CQXLiveCount() = default;
    CQXLiveCount(const CQXLiveCount&) = delete;
    CQXLiveCount& operator=(const CQXLiveCount&) = delete;

    // Adds 1 to the stripe unless it is 0; true when it did.
    bool IncrementUnlessZero(int nStripe);
    // Takes 1 from the stripe unless that would reach 0; true when it did.
    bool DecrementUnlessLast(int nStripe);
    // With the owner's lock held. Whether no object lives; adds 1 to the stripe;
    // takes 1 from it, true when that was the last live object of all.
    bool NoneLivesLocked() const { return m_lStripesInUse == 0; }
    void IncrementLocked(int nStripe);
    bool DecrementLocked(int nStripe);

    // The sum of the stripes: exact while no thread makes or deletes objects.
    long GetCount() const;

private:
    SQXStripeCounter m_aStripes[kStripeCount];
    long m_lStripesInUse = 0;  // under the owner's lock
};
