// EQXDataType: the data types of value cells and table columns, and the timestamp
// record of the date and time types.
#pragma once

#include <cstdint>

enum EQXDataType : int {
    // 0 to 15: host scalar types of table columns.
    eQXTypeChar = 0,        // 0 to 2: 8-bit, written and read as one character
    eQXTypeTinyInt = 3,     // 3 and 4: 8-bit, read as a signed number
    eQXTypeUTinyInt = 5,    // 8-bit, read as an unsigned number
    eQXTypeShort = 6,       // 6 and 7: 16-bit signed
    eQXTypeUShort = 8,      // 16-bit unsigned
    eQXTypeInt = 9,         // 9 and 10: 32-bit signed
    eQXTypeUInt = 11,       // 32-bit unsigned
    eQXTypeLong = 12,       // 12 and 13: 64-bit signed; row numbers and serials
    eQXTypeULong = 14,      // 64-bit unsigned
    eQXTypeFloat = 15,      // single precision
    eQXTypeNumber = 16,     // double
    eQXTypeComplex = 17,    // two doubles, real part first
    eQXTypeNumeric = 18,    // the numeric class, accepted as an 8-byte type
    eQXTypeString = 19,     // fixed-length string, terminator included
    eQXTypeBoolean = 20,    // one byte, 1 true
    eQXTypeHeapString = 21, // pointer to a heap text
    eQXTypeDate = 22,       // year, month, day: three 16-bit fields
    eQXTypeTime = 23,       // hour, minute, second: three 16-bit fields
    eQXTypeTimeStamp = 24,  // SQXTimeStamp
    eQXTypeObject = 25,     // refers to a CQXObject
    eQXTypeOpaque = 26,     // 8 bytes of its own class; no operation creates one
    eQXTypeLabel = 32,      // operand of goto and label
    eQXTypeNone = 34,       // the type of statements and keywords
    eQXTypeAny = 35,        // callback parameter declarations only
    eQXTypeUndefined = 36,  // a new cell
};

// The timestamp layout: six 16-bit fields, then the fraction at byte 12.
struct SQXTimeStamp {
    std::uint16_t uYear;
    std::uint16_t uMonth;
    std::uint16_t uDay;
    std::uint16_t uHour;
    std::uint16_t uMinute;
    std::uint16_t uSecond;
    std::uint32_t uFraction;
};
static_assert(sizeof(SQXTimeStamp) == 16, "timestamp atoms are 16 bytes");
