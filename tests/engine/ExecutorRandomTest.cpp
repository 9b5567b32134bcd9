// The context's random number generator: the published MT19937 sequence for the
// 69069-seeded state, seeds from doubles and integers, and the default seed.

#include "QXExecutor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

// MT19937 as first published (1998), written out independently: the state filled
// by x(i) = 69069 * x(i-1) mod 2^32, regenerated in the three-loop form.
class CReferenceTwister {
public:
    // The state is filled by the 69069 multiplier, wrapping modulo 2^32 through uint32 arithmetic.
    // The loop leaves m_nIndex at kN, so the first Next regenerates the whole state before
    // returning a word. A seed of 0 would fill the state with zeros.
    explicit CReferenceTwister(std::uint32_t uSeed)
    {
        m_auState[0] = uSeed;
        for (m_nIndex = 1; m_nIndex < kN; ++m_nIndex)
            m_auState[m_nIndex] = 69069u * m_auState[m_nIndex - 1];
    }

    std::uint32_t Next()
    {
        static const std::uint32_t kMag01[2] = {0x0u, 0x9908b0dfu};
        std::uint32_t y;
        // Regeneration runs in three loops so that kk + kM never indexes past the array. The first
        // loop reads ahead by kM, the second wraps back by kN - kM, and the last word pairs with
        // word 0.
        if (m_nIndex >= kN) {
            int kk = 0;
            for (; kk < kN - kM; ++kk) {
                y = (m_auState[kk] & 0x80000000u) | (m_auState[kk + 1] & 0x7fffffffu);
                m_auState[kk] = m_auState[kk + kM] ^ (y >> 1) ^ kMag01[y & 0x1u];
            }
            for (; kk < kN - 1; ++kk) {
                y = (m_auState[kk] & 0x80000000u) | (m_auState[kk + 1] & 0x7fffffffu);
                m_auState[kk] = m_auState[kk + (kM - kN)] ^ (y >> 1) ^ kMag01[y & 0x1u];
            }
            y = (m_auState[kN - 1] & 0x80000000u) | (m_auState[0] & 0x7fffffffu);
            m_auState[kN - 1] = m_auState[kM - 1] ^ (y >> 1) ^ kMag01[y & 0x1u];
            m_nIndex = 0;
        }
        // The tempering shifts and masks are the MT19937 ones; they are applied to each word as it
        // is returned, not to the stored state.
        y = m_auState[m_nIndex++];
        y ^= y >> 11;
        y ^= (y << 7) & 0x9d2c5680u;
        y ^= (y << 15) & 0xefc60000u;
        y ^= y >> 18;
        return y;
    }

private:
    static constexpr int kN = 624;
    static constexpr int kM = 397;
    std::uint32_t m_auState[kN];
    int m_nIndex;
};

// Three regenerations of the state and one number past the third.
constexpr int kSequenceLength = 3 * CQXExecutor::kMTStateSize + 1;

std::vector<double> DrawSequence(CQXExecutor& executor, int nCount = kSequenceLength)
{
    std::vector<double> values;
    for (int i = 0; i < nCount; ++i)
        values.push_back(executor.GeneratePRN());
    return values;
}

std::vector<double> ReferenceSequence(std::uint32_t uSeed)
{
    CReferenceTwister reference(uSeed);
    std::vector<double> values;
    for (int i = 0; i < kSequenceLength; ++i)
        values.push_back(reference.Next() / 4294967295.0);
    return values;
}

TEST(ExecutorRandom, NewContextFollowsTheReferenceForSeed4357)
{
    CQXExecutor executor;
    // An executor that has never been seeded must draw the same sequence as seed 4357.
    EXPECT_EQ(DrawSequence(executor), ReferenceSequence(4357));
}

TEST(ExecutorRandom, SeededContextFollowsTheReferenceForEachSeed)
{
    // The seeds include the top-bit and all-ones edges of the 32-bit range.
    const std::uint32_t kSeeds[] = {1, 7, 12, 4357, 19650218, 0x7fffffffu, 0x80000000u, 0xffffffffu};
    CQXExecutor executor;
    for (std::uint32_t uSeed : kSeeds) {
        SCOPED_TRACE(uSeed);
        // The same executor is reseeded for each seed, so each call must restart the sequence
        // instead of continuing from the previous one.
        executor.SeedPRNGenerator(static_cast<unsigned long>(uSeed));
        EXPECT_EQ(DrawSequence(executor), ReferenceSequence(uSeed));
    }
}

TEST(ExecutorRandom, The625thNumberComesFromARegeneratedState)
{
    CQXExecutor executor;
    executor.SeedPRNGenerator(99ul);
    CReferenceTwister reference(99);
    double dFirst = executor.GeneratePRN();
    EXPECT_EQ(dFirst, reference.Next() / 4294967295.0);
    // The loop draws words 2 through 624 from both generators, so the next draw is the first after
    // a regeneration.
    for (int i = 1; i < CQXExecutor::kMTStateSize; ++i)
        reference.Next(), executor.GeneratePRN();
    double d625th = executor.GeneratePRN();
    EXPECT_EQ(d625th, reference.Next() / 4294967295.0);
    EXPECT_NE(d625th, dFirst) << "the first word was delivered again without regenerating";
}

TEST(ExecutorRandom, DoubleSeedsUseTheTruncatedMagnitude)
{
    CQXExecutor byInteger;
    byInteger.SeedPRNGenerator(12ul);
    const std::vector<double> expected = DrawSequence(byInteger);

    // The magnitude is truncated, so -12.9, 12.9 and -12.0 all seed as 12, like the integer seed.
    const double kSeeds[] = {12.0, -12.9, 12.9, -12.0};
    for (double dSeed : kSeeds) {
        SCOPED_TRACE(dSeed);
        CQXExecutor executor;
        executor.SeedPRNGenerator(dSeed);
        EXPECT_EQ(DrawSequence(executor), expected);
    }
}

TEST(ExecutorRandom, OnlyTheLow32BitsOfASeedCount)
{
    CQXExecutor bySeven;
    bySeven.SeedPRNGenerator(7ul);
    const std::vector<double> expected = DrawSequence(bySeven);

    CQXExecutor byDouble;
    // 2^32 + 7 keeps only its low 32 bits, 7, whether it is passed as a double or as an integer.
    byDouble.SeedPRNGenerator(4294967296.0 + 7);
    EXPECT_EQ(DrawSequence(byDouble), expected);
    CQXExecutor byInteger;
    byInteger.SeedPRNGenerator((1ul << 32) + 7);
    EXPECT_EQ(DrawSequence(byInteger), expected);
}

// A zero first word would make every state word zero and every number 0.0.
TEST(ExecutorRandom, ASeedWithZeroLow32BitsSeedsWithTheDefault)
{
    CQXExecutor fresh;
    const std::vector<double> expected = DrawSequence(fresh);

    // Each of these values has zero low 32 bits once taken as a seed, and the test requires all of
    // them, including infinities and NaN, to give the default sequence.
    const double kDoubleSeeds[] = {
        0.0,
        -0.0,
        4294967296.0,
        1099511627776.0,         // 2^40
        18446744073709551616.0,  // 2^64
        1e300,
        std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN(),
    };
    for (double dSeed : kDoubleSeeds) {
        SCOPED_TRACE(dSeed);
        CQXExecutor executor;
        executor.SeedPRNGenerator(0.5);  // leave the default state first
        executor.SeedPRNGenerator(dSeed);
        EXPECT_EQ(DrawSequence(executor), expected);
    }
    const unsigned long kIntegerSeeds[] = {0ul, 1ul << 32, 1ul << 63};
    for (unsigned long ulSeed : kIntegerSeeds) {
        SCOPED_TRACE(ulSeed);
        CQXExecutor executor;
        // Seeding with 5 first moves away from the default state, so a match afterwards shows that
        // the zero seed reset the state to the default.
        executor.SeedPRNGenerator(5ul);
        executor.SeedPRNGenerator(ulSeed);
        EXPECT_EQ(DrawSequence(executor), expected);
    }
}

TEST(ExecutorRandom, ReseedingRestartsTheSequence)
{
    CQXExecutor executor;
    executor.SeedPRNGenerator(31ul);
    // 700 draws exceed the 624-word state, so reseeding must also undo a regeneration.
    const std::vector<double> first = DrawSequence(executor, 700);
    executor.SeedPRNGenerator(31ul);
    EXPECT_EQ(DrawSequence(executor, 700), first);
}

TEST(ExecutorRandom, TwoFreshContextsGiveTheSameSequence)
{
    CQXExecutor first;
    CQXExecutor second;
    EXPECT_EQ(DrawSequence(first), DrawSequence(second));
}

TEST(ExecutorRandom, ValuesLieInTheClosedUnitInterval)
{
    CQXExecutor executor;
    double dLow = 1.0;
    double dHigh = 0.0;
    // 200000 draws are enough for the extremes to come within 0.001 of either end; a range of [0,
    // 1] follows from the divisor of 2^32 - 1.
    for (int i = 0; i < 200000; ++i) {
        double d = executor.GeneratePRN();
        ASSERT_GE(d, 0.0);
        ASSERT_LE(d, 1.0);
        dLow = std::fmin(dLow, d);
        dHigh = std::fmax(dHigh, d);
    }
    // Spread over the whole interval, not stuck at one value.
    EXPECT_LT(dLow, 0.001);
    EXPECT_GT(dHigh, 0.999);
}

}  // namespace
