// The logical kernels: and, or, exclusive or and not over the bytes of booleans. A
// boolean byte is 1 for true and 0 for false; a byte that is neither counts as
// neither, so it is never the true operand of and, or or exclusive or, and not
// gives false for it. The operator classes and the optimized resolver's inline path
// both call these.
#pragma once

constexpr unsigned char kTrueByte = 1;
constexpr unsigned char kFalseByte = 0;

inline bool QXK_And(unsigned char a, unsigned char b)
{
    return a == kTrueByte && b == kTrueByte;
}

inline bool QXK_Or(unsigned char a, unsigned char b)
{
    return a == kTrueByte || b == kTrueByte;
}

// One byte true and the other false.
inline bool QXK_ExclusiveOr(unsigned char a, unsigned char b)
{
    return (a == kTrueByte && b == kFalseByte) || (a == kFalseByte && b == kTrueByte);
}

inline bool QXK_Not(unsigned char a)
{
    return a == kFalseByte;
}
