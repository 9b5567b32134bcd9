// CQXExecutor's random number generator: MT19937 with 32-bit output, seeded by the
// linear-congruential fill of the first reference code (multiplier 69069).

#include "QXExecutor.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr int kMTShift = 397;  // M
constexpr unsigned long kUpperMask = 0x80000000UL;
constexpr unsigned long kLowerMask = 0x7fffffffUL;
constexpr unsigned long kWordMask = 0xffffffffUL;
constexpr unsigned long kTemperingMaskB = 0x9d2c5680UL;
constexpr unsigned long kTemperingMaskC = 0xefc60000UL;
constexpr unsigned long kSeedMultiplier = 69069UL;
// 2^32 - 1, so that both 0.0 and 1.0 can occur.
constexpr double kLargestWord = 4294967295.0;
constexpr double kTwoTo64 = 18446744073709551616.0;

}  // namespace

void CQXExecutor::SeedPRNGenerator(unsigned long ulSeed)
{
    // A zero first word makes every word zero and every number 0.0.
    unsigned long ulWord = ulSeed & kWordMask;
    if (ulWord == 0)
        ulWord = kDefaultSeed;
    m_aulMTState[0] = ulWord;
    for (int i = 1; i < kMTStateSize; ++i)
        m_aulMTState[i] = (kSeedMultiplier * m_aulMTState[i - 1]) & kWordMask;
    m_nMTIndex = kMTStateSize;
}

void CQXExecutor::SeedPRNGenerator(double dSeed)
{
    double dMagnitude = std::fabs(dSeed);
    // Casting a NaN, an infinity or a value of 2^64 or more to an integer is
    // undefined; they count as 0.
    std::uint64_t ullSeed = 0;
    if (std::isfinite(dMagnitude) && dMagnitude < kTwoTo64)
        ullSeed = static_cast<std::uint64_t>(dMagnitude);
    SeedPRNGenerator(static_cast<unsigned long>(ullSeed & kWordMask));
}

void CQXExecutor::RegenerateMTState()
{
    // Words regenerated earlier in the pass are used as they now are.
    for (int kk = 0; kk < kMTStateSize; ++kk) {
        unsigned long y = (m_aulMTState[kk] & kUpperMask) | (m_aulMTState[(kk + 1) % kMTStateSize] & kLowerMask);
        m_aulMTState[kk] = m_aulMTState[(kk + kMTShift) % kMTStateSize] ^ (y >> 1) ^ m_aulMTMag01[y & 1];
    }
    m_nMTIndex = 0;
}

double CQXExecutor::GeneratePRN()
{
    if (m_nMTIndex >= kMTStateSize)
        RegenerateMTState();
    unsigned long y = m_aulMTState[m_nMTIndex++];
    y ^= y >> 11;
    y ^= (y << 7) & kTemperingMaskB;
    y ^= (y << 15) & kTemperingMaskC;
    y ^= y >> 18;
    return static_cast<double>(y) / kLargestWord;
}
