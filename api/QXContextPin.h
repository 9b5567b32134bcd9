// CQXContextPin: a context one call holds, found in one of the interface's lists
// (the public contexts, a thread's current or private contexts, the default) or by
// the handle of one of its parsed expressions. A destroyer makes the context
// unreachable first and deletes it only once no pin holds it, so a context found
// stays alive until the call is done with it.
#pragma once

#include "QXExecutor.h"

#include <utility>

class CQXContextPin {
public:
    CQXContextPin() = default;
    // 'pExecutor' (null makes an empty pin) must be known to live: found under the
    // mutex of the list that holds it, a private context of the calling thread, one
    // the thread is inside, or one found by a handle in the thread's lookup window.
    explicit CQXContextPin(CQXExecutor* pExecutor)
        : m_pExecutor(pExecutor)
    {
        if (m_pExecutor)
            m_pExecutor->GetUsers().Add();
    }
    CQXContextPin(CQXContextPin&& other) noexcept
        : m_pExecutor(std::exchange(other.m_pExecutor, nullptr))
    {
    }
    CQXContextPin& operator=(CQXContextPin&& other) noexcept
    {
        if (this != &other) {
            Drop();
            m_pExecutor = std::exchange(other.m_pExecutor, nullptr);
        }
        return *this;
    }
    ~CQXContextPin() { Drop(); }

    CQXExecutor* Get() const { return m_pExecutor; }
    CQXExecutor* operator->() const { return m_pExecutor; }
    CQXExecutor& operator*() const { return *m_pExecutor; }
    explicit operator bool() const { return m_pExecutor != nullptr; }

private:
    void Drop()
    {
        if (m_pExecutor)
            m_pExecutor->GetUsers().Drop();
        m_pExecutor = nullptr;
    }

    CQXExecutor* m_pExecutor = nullptr;
};
