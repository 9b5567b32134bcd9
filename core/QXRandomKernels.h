// The random numbers of the dice roll and the random range from one number of the
// generator, which gives 0 and 1 both: the roll and the range take 1 as the largest
// double below 1, so that they stay within their faces and bounds.
#pragma once

#include <cmath>

inline double QXK_BelowOne(double dGenerated)
{
    constexpr double kLargestBelowOne = 1.0 - 0x1p-53;
    return std::fmin(dGenerated, kLargestBelowOne);
}

// A face from 1 to 'dFaces' (not truncated: a die of 2.5 faces gives 1 to 3).
inline double QXK_DieFace(double dGenerated, double dFaces)
{
    return std::floor(QXK_BelowOne(dGenerated) * dFaces) + 1.0;
}

// An integer from 'a' to 'b' for integral a <= b.
inline double QXK_RandomInRange(double dGenerated, double a, double b)
{
    return a + std::floor(QXK_BelowOne(dGenerated) * (b - a + 1.0));
}
