// The figure the performance test reports for one loop: millions of loop steps per
// second of processor time.
#pragma once

#include <ctime>

// Each loop of the performance test takes this many steps.
inline constexpr double kLoopSteps = 4e6;

// The figure of a loop that ran from the clock reading 'tStart' to 'tEnd'. A loop
// that ends within one tick of the clock, or readings the clock could not give,
// count as one tick, so that the figure stays finite.
inline double MipsOf(std::clock_t tStart, std::clock_t tEnd)
{
    const bool bMeasured = tStart != static_cast<std::clock_t>(-1) && tEnd > tStart;
    const double dSeconds = (bMeasured ? static_cast<double>(tEnd - tStart) : 1.0) / CLOCKS_PER_SEC;
    return kLoopSteps / dSeconds / 1e6;
}
