// Values read from and written to raw bytes: table atoms and host-linked storage
// need not be aligned for their type, so values travel by copy.
#pragma once

#include <cstring>

template <typename T>
T ReadRawValue(const unsigned char* pBytes)
{
    T tValue;
    std::memcpy(&tValue, pBytes, sizeof tValue);
    return tValue;
}

template <typename T>
void WriteRawValue(unsigned char* pBytes, T tValue)
{
    std::memcpy(pBytes, &tValue, sizeof tValue);
}

// -1, 0 or 1; a NaN is neither greater nor less, so it counts as equal.
template <typename T>
long ThreeWayOrder(T a, T b)
{
    return (a > b) - (a < b);
}
