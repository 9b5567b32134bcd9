// CQXContextUsers: the calls that hold a context found in one of the interface's
// lists or by a handle, and whether the interface has taken it out of them. A
// context out of the lists is found no more; it is deleted once its last user is
// done.
#pragma once

#include <atomic>

class CQXContextUsers {
public:
    // Only where the context is known to live: found under the mutex of the list
    // that holds it, found in a lookup window its destroyer waits out, or already
    // held.
    void Add() { m_lUsers.fetch_add(1, std::memory_order_relaxed); }
    void Drop() { m_lUsers.fetch_sub(1, std::memory_order_release); }

    void Retire() { m_bRetired.store(true, std::memory_order_release); }
    bool IsRetired() const { return m_bRetired.load(std::memory_order_acquire); }

    // Returns once no user is left; the context must be retired, so none comes.
    void WaitUntilUnused() const;
    // In the child of a fork made outside any call: the users were other threads'.
    void ForgetUsers() { m_lUsers.store(0, std::memory_order_relaxed); }

private:
    std::atomic<long> m_lUsers{0};
    std::atomic<bool> m_bRetired{false};
};
