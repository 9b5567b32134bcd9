// The thread-exit hook: its thread key, made on the first thread that needs it and
// deleted at the library's end, and the steps it runs.

#include "QXThreadEnd.h"

#include "QXObjectBlocks.h"
#include "QXThreadStripe.h"

#include <pthread.h>

#include <atomic>
#include <mutex>

namespace {

constexpr int kLayerCount = static_cast<int>(EQXThreadEndLayer::Count);
std::atomic<void (*)()> apfnLayerSteps[kLayerCount] = {};

// Guards the making and the deleting of the key.
constinit std::mutex tKeyMutex;
pthread_key_t tThreadEndKey;
bool bKeyTried = false;  // under tKeyMutex: a key is made at most once
std::atomic<bool> bKeyUsable{false};

void RunThreadEnd(void*)
{
    for (const std::atomic<void (*)()>& pfnStep : apfnLayerSteps)
        if (void (*pfnEnd)() = pfnStep.load(std::memory_order_acquire))
            pfnEnd();
    GiveBackThreadStripe();
    EndThreadBlocks();
}

bool HasThreadEndKey()
{
    if (bKeyUsable.load(std::memory_order_acquire))
        return true;
    std::lock_guard<std::mutex> tHold(tKeyMutex);
    if (!bKeyTried) {
        bKeyTried = true;
        bKeyUsable.store(pthread_key_create(&tThreadEndKey, RunThreadEnd) == 0, std::memory_order_release);
    }
    return bKeyUsable.load(std::memory_order_relaxed);
}

}  // namespace

void SetThreadEndStep(EQXThreadEndLayer eLayer, void (*pfnStep)())
{
    apfnLayerSteps[static_cast<int>(eLayer)].store(pfnStep, std::memory_order_release);
}

bool WatchThreadEnd()
{
    if (!HasThreadEndKey())
        return false;
    // The C library clears the value before it runs the hook, so a thread the hook
    // has ended is armed again here. Any value but null makes the hook run.
    return pthread_getspecific(tThreadEndKey) || pthread_setspecific(tThreadEndKey, &tThreadEndKey) == 0;
}

void CloseThreadEndHook()
{
    std::lock_guard<std::mutex> tHold(tKeyMutex);
    bKeyTried = true;
    if (bKeyUsable.exchange(false, std::memory_order_acq_rel))
        pthread_key_delete(tThreadEndKey);
}
