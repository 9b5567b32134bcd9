// CQXBackoff: the pauses of a thread that polls until other threads finish what they
// are doing: yields first, then sleeps that grow to a millisecond, so a short wait
// ends at once and a long one costs next to nothing.
#pragma once

#include <algorithm>
#include <chrono>
#include <thread>

class CQXBackoff {
public:
    void Pause()
    {
        if (m_nYields < kYieldsBeforeSleeping) {
            ++m_nYields;
            std::this_thread::yield();
            return;
        }
        std::this_thread::sleep_for(m_tSleep);
        m_tSleep = std::min(m_tSleep * 2, kLongestSleep);
    }

private:
    static constexpr int kYieldsBeforeSleeping = 64;
    static constexpr std::chrono::microseconds kFirstSleep{10};
    static constexpr std::chrono::microseconds kLongestSleep{1000};

    int m_nYields = 0;
    std::chrono::microseconds m_tSleep = kFirstSleep;
};
