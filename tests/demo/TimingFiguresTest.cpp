// The performance test's figure of one loop, also for a loop quicker than the clock.

#include "TimingFigures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(TimingFigures, ALoopOfOneSecondRunsFourMillionStepsPerSecond)
{
    EXPECT_DOUBLE_EQ(MipsOf(100, 100 + CLOCKS_PER_SEC), 4.0);
    EXPECT_DOUBLE_EQ(MipsOf(0, 2 * CLOCKS_PER_SEC), 2.0);
}

TEST(TimingFigures, ALoopWithinOneClockTickCountsOneTick)
{
    const double dOneTick = MipsOf(0, 1);
    EXPECT_TRUE(std::isfinite(dOneTick));
    EXPECT_EQ(MipsOf(5, 5), dOneTick) << "no time elapsed";
    EXPECT_EQ(MipsOf(7, 6), dOneTick) << "a clock that went back";
    EXPECT_EQ(MipsOf(static_cast<std::clock_t>(-1), 9), dOneTick) << "a clock that gave no reading";
}

}  // namespace
