// The arithmetic and the functions the benchmarks evaluate over the two variables x
// and y, the values x and y take in turn, so that no evaluation sees the same
// operands as the one before, the angle unit every engine measures in, and rings
// of texts never seen before.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

inline constexpr const char* kExpressions[] = {
    "(y + x)",
    "2 * (y + x)",
    "(2 * y + 2 * x)",
    "((1.23 * x^2) / y) - 123.123",
    "(y + x / y) * (x - y / x)",
    "x / ((x + y) + (x - y)) / y",
    "1 - ((x * y) + (y / x)) - 3",
    "(5.5 + x) + (2 * x - 2 / 3 * y) * (x / 3 + y / 4) + (y + 7.7)",
    "1.1*x^1 + 2.2*y^2 - 3.3*x^3 + 4.4*y^15 - 5.5*x^23 + 6.6*y^55",
    // Functions.
    "sin(2 * x) + cos(pi / y)",
    "sqrt(x * x + y * y)",
    "min(x, y) + max(x, y)",
    "sin(x)^2 + cos(y)^2",
    "max(sin(x), cos(y)) * sqrt(x + y)",
    "abs(sin(x) - cos(y)) + tan(x / y)",
    "sqrt(abs(sin(x * y))) / (1 + min(x, 2 * y))",
    "(x^2 / sin(2 * pi / y)) - x / 2",
    "1 - sin(2 * x) + cos(pi / y)",
    "x + (cos(y - sin(2 / x * pi)) - sin(x - cos(2 * y / pi))) - y",
    // A variable alone: little beside the cost of entering an evaluation.
    "x",
};
inline constexpr int kExpressionCount = static_cast<int>(sizeof(kExpressions) / sizeof(kExpressions[0]));

// The angle unit of Kovra's contexts in the benchmarks: radians, which muparser's,
// Lua's and C++'s circular functions take, so that each is given the same work.
inline constexpr char kBenchAngleUnit = 'R';

// What makes an expression of the list read as Lua: the functions and pi under
// their names, as assignments a chunk makes once.
inline constexpr const char* kLuaNames =
    "sin, cos, tan, sqrt, abs, min, max, pi = "
    "math.sin, math.cos, math.tan, math.sqrt, math.abs, math.min, math.max, math.pi ";

// A power of two: the benchmarks step through the values with a mask.
inline constexpr int kValueCount = 8;
inline constexpr double kXValues[kValueCount] = {1.5, 0.75, 2.25, 1.125, 0.5, 1.875, 1.25, 0.625};
inline constexpr double kYValues[kValueCount] = {2.5, 1.25, 0.875, 3.5, 1.75, 0.625, 2.125, 1.5};

// More distinct texts than any cache of compiled text holds.
inline constexpr std::size_t kNewTextRing = 4096;

// A ring of texts that differ only in a trailing comment (opened by
// 'pszCommentMark'), so each is text the context has never seen while the work to
// evaluate it stays the same.
inline std::vector<std::string> MakeTextRing(const char* pszText, const char* pszCommentMark = " //")
{
    std::vector<std::string> vTexts;
    vTexts.reserve(kNewTextRing);
    for (std::size_t i = 0; i < kNewTextRing; ++i)
        vTexts.push_back(std::string(pszText) + pszCommentMark + std::to_string(i));
    return vTexts;
}
