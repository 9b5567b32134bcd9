// Operator lists: making, loading, finding and destroying rows; the standard dialect
// (keep in step with the operator factory) and the local dialect.

#include "QXOperatorList.h"

#include "QXErrorID.h"
#include "QXTable.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>

namespace {

// Column numbers in the order CreateOperatorList appends them.
constexpr long kTokenColumnNumber = 1;
constexpr long kIDColumnNumber = 2;
// The cell of this column holds the bytes of the row's CQXOpInfo pointer, written by AddRecord and
// read back by RecordAt.
constexpr long kInfoColumnNumber = 3;

// "%ld" of any long fits, with its terminator.
constexpr std::size_t kIDTextCapacity = 24;

// AddRecord copies a pointer's bytes into the object cell and RecordAt copies them back out, so
// both depend on this size.
static_assert(sizeof(CQXOpInfo*) == 8, "record pointers are kept in 8-byte object cells");

// A dialect row whose masks are both kDefaultMasks keeps those of its fix type.
constexpr unsigned char kDefaultMasks = 0;

// One row of a dialect as it is loaded.
struct SQXDialectRow {
    // Any text of at most kMaxOperatorTokenLength characters; AppendRow rejects an empty or longer
    // token before any record is made.
    const char* pszToken;
    // Stored as a long in the record; it names both the operator class the factory builds and the
    // row FindOperatorRowByID finds.
    unsigned long ulOperatorID;
    // Indexes kDefaultMasksByFix for the starting masks; a value past that table's end takes its
    // entry 0.
    unsigned long ulFixType;
    long lMinOperands;
    long lMaxOperands;
    // In the operator part of kStandardDialect this is 600 plus the hundreds of the ID; for
    // example "^" with ID 1401 gets 614 and "*" with ID 1301 gets 613.
    unsigned long ulPrecedence;
    bool bRightAssociative;
    // Leaving both masks at kDefaultMasks keeps the fix type's masks, including the bits the
    // letter rule adds; setting either one replaces both, so the other is then taken exactly as
    // written, even if it is 0.
    unsigned char ucPrecedingMask;  // explicit masks replace every default bit
    unsigned char ucFollowingMask;
    // Applied after AppendRow, so it undoes the enclose flag the letter rule set; for example
    // "number" is an all-letter prefix word, gets the flag, and then loses it here.
    bool bNoEnclose;                // clears the enclose flag the letter rule gave
};

// Short names that keep each table row on one line: R and L fill the associativity column and
// kNoEnclose the last column.
constexpr bool R = true;   // right-associative
constexpr bool L = false;  // left-associative
constexpr bool kNoEnclose = true;

// The standard dialect in loading order: operators, then keywords. Below 4000 the
// precedence is 600 + the hundreds of the ID. Keep in step with the operator factory.
const SQXDialectRow kStandardDialect[] = {
    // Constants, index and member access, increment and decrement.
    {"true", 2801, FIX_NOFIX, 0, 0, 628, L, 0x35, 0x29, false},
    {"false", 2802, FIX_NOFIX, 0, 0, 628, L, 0x35, 0x29, false},
    {"[", 2701, FIX_INFIX, 2, 6, 627, L, kDefaultMasks, kDefaultMasks, false},
    {".", 2702, FIX_INFIX, 2, 2, 627, L, kDefaultMasks, kDefaultMasks, false},
    {"++", 2601, FIX_PREFIX, 1, 1, 626, R, kDefaultMasks, kDefaultMasks, false},
    {"++", 2602, FIX_POSTFIX, 1, 1, 626, L, kDefaultMasks, kDefaultMasks, false},
    {"--", 2603, FIX_PREFIX, 1, 1, 626, R, kDefaultMasks, kDefaultMasks, false},
    {"--", 2604, FIX_POSTFIX, 1, 1, 626, L, kDefaultMasks, kDefaultMasks, false},
    // Unary operators before an operand: they bind tighter than "^".
    {"-", 2501, FIX_PREFIX, 1, 1, 625, R, 0x35, 0x02, false},
    {"+", 2502, FIX_PREFIX, 1, 1, 625, R, 0x35, 0x02, false},
    {"!", 2503, FIX_PREFIX, 1, 1, 625, R, 0x35, 0x02, false},
    {"not", 2504, FIX_PREFIX, 1, 1, 625, R, 0x35, 0x02, false},
    {"~", 2505, FIX_PREFIX, 1, 1, 625, R, 0x35, 0x02, false},
    // Combinations and permutations.
    {"comb", 2201, FIX_PREFIX, 2, 2, 622, L, kDefaultMasks, kDefaultMasks, false},
    {"perm", 2202, FIX_PREFIX, 2, 2, 622, L, kDefaultMasks, kDefaultMasks, false},
    // Numeric functions.
    {"sqrt", 2101, FIX_PREFIX, 1, 1, 621, L, kDefaultMasks, kDefaultMasks, false},
    {"cbrt", 2102, FIX_PREFIX, 1, 1, 621, L, kDefaultMasks, kDefaultMasks, false},
    {"abs", 2111, FIX_PREFIX, 1, 1, 621, L, kDefaultMasks, kDefaultMasks, false},
    {"ceil", 2112, FIX_PREFIX, 1, 1, 621, L, kDefaultMasks, kDefaultMasks, false},
    {"floor", 2113, FIX_PREFIX, 1, 1, 621, L, kDefaultMasks, kDefaultMasks, false},
    {"int", 2114, FIX_PREFIX, 1, 1, 621, L, kDefaultMasks, kDefaultMasks, false},
    {"frac", 2115, FIX_PREFIX, 1, 1, 621, L, kDefaultMasks, kDefaultMasks, false},
    {"min", 2116, FIX_PREFIX, 1, 32, 621, L, kDefaultMasks, kDefaultMasks, false},
    {"max", 2117, FIX_PREFIX, 1, 32, 621, L, kDefaultMasks, kDefaultMasks, false},
    {"nint", 2118, FIX_PREFIX, 1, 1, 621, L, kDefaultMasks, kDefaultMasks, false},
    {"rand", 2121, FIX_PREFIX, 1, 1, 621, L, kDefaultMasks, kDefaultMasks, false},
    {"randrange", 2122, FIX_PREFIX, 2, 2, 621, L, kDefaultMasks, kDefaultMasks, false},
    {"sign", 2123, FIX_PREFIX, 1, 1, 621, L, kDefaultMasks, kDefaultMasks, false},
    {"root", 2124, FIX_PREFIX, 2, 2, 621, L, kDefaultMasks, kDefaultMasks, false},
    {"randseed", 2125, FIX_PREFIX, 1, 1, 621, L, kDefaultMasks, kDefaultMasks, false},
    // Statistics over operand lists or arrays.
    {"average", 2130, FIX_PREFIX, 1, 32, 621, L, kDefaultMasks, kDefaultMasks, false},
    {"sum", 2131, FIX_PREFIX, 1, 32, 621, L, kDefaultMasks, kDefaultMasks, false},
    {"stddev", 2132, FIX_PREFIX, 1, 32, 621, L, kDefaultMasks, kDefaultMasks, false},
    {"variance", 2133, FIX_PREFIX, 1, 32, 621, L, kDefaultMasks, kDefaultMasks, false},
    {"range", 2134, FIX_PREFIX, 1, 32, 621, L, kDefaultMasks, kDefaultMasks, false},
    {"gmean", 2135, FIX_PREFIX, 1, 32, 621, L, kDefaultMasks, kDefaultMasks, false},
    {"hmean", 2136, FIX_PREFIX, 1, 32, 621, L, kDefaultMasks, kDefaultMasks, false},
    {"amean", 2137, FIX_PREFIX, 1, 32, 621, L, kDefaultMasks, kDefaultMasks, false},
    {"rms", 2138, FIX_PREFIX, 1, 32, 621, L, kDefaultMasks, kDefaultMasks, false},
    {"roll", 2139, FIX_PREFIX, 1, 2, 621, L, kDefaultMasks, kDefaultMasks, false},
    // Circular functions.
    {"sin", 2001, FIX_PREFIX, 1, 1, 620, R, kDefaultMasks, kDefaultMasks, false},
    {"cos", 2002, FIX_PREFIX, 1, 1, 620, R, kDefaultMasks, kDefaultMasks, false},
    {"tan", 2003, FIX_PREFIX, 1, 1, 620, R, kDefaultMasks, kDefaultMasks, false},
    {"cot", 2004, FIX_PREFIX, 1, 1, 620, R, kDefaultMasks, kDefaultMasks, false},
    {"sec", 2005, FIX_PREFIX, 1, 1, 620, R, kDefaultMasks, kDefaultMasks, false},
    {"csc", 2006, FIX_PREFIX, 1, 1, 620, R, kDefaultMasks, kDefaultMasks, false},
    {"arcsin", 2011, FIX_PREFIX, 1, 1, 620, R, kDefaultMasks, kDefaultMasks, false},
    {"arccos", 2012, FIX_PREFIX, 1, 1, 620, R, kDefaultMasks, kDefaultMasks, false},
    {"arctan", 2013, FIX_PREFIX, 1, 1, 620, R, kDefaultMasks, kDefaultMasks, false},
    {"arccot", 2014, FIX_PREFIX, 1, 1, 620, R, kDefaultMasks, kDefaultMasks, false},
    {"arcsec", 2015, FIX_PREFIX, 1, 1, 620, R, kDefaultMasks, kDefaultMasks, false},
    {"arccsc", 2016, FIX_PREFIX, 1, 1, 620, R, kDefaultMasks, kDefaultMasks, false},
    // Hyperbolic functions.
    {"sinh", 2021, FIX_PREFIX, 1, 1, 620, R, kDefaultMasks, kDefaultMasks, false},
    {"cosh", 2022, FIX_PREFIX, 1, 1, 620, R, kDefaultMasks, kDefaultMasks, false},
    {"tanh", 2023, FIX_PREFIX, 1, 1, 620, R, kDefaultMasks, kDefaultMasks, false},
    {"coth", 2024, FIX_PREFIX, 1, 1, 620, R, kDefaultMasks, kDefaultMasks, false},
    {"sech", 2025, FIX_PREFIX, 1, 1, 620, R, kDefaultMasks, kDefaultMasks, false},
    {"csch", 2026, FIX_PREFIX, 1, 1, 620, R, kDefaultMasks, kDefaultMasks, false},
    {"arcsinh", 2031, FIX_PREFIX, 1, 1, 620, R, kDefaultMasks, kDefaultMasks, false},
    {"arccosh", 2032, FIX_PREFIX, 1, 1, 620, R, kDefaultMasks, kDefaultMasks, false},
    {"arctanh", 2033, FIX_PREFIX, 1, 1, 620, R, kDefaultMasks, kDefaultMasks, false},
    {"arccoth", 2034, FIX_PREFIX, 1, 1, 620, R, kDefaultMasks, kDefaultMasks, false},
    {"arcsech", 2035, FIX_PREFIX, 1, 1, 620, R, kDefaultMasks, kDefaultMasks, false},
    {"arccsch", 2036, FIX_PREFIX, 1, 1, 620, R, kDefaultMasks, kDefaultMasks, false},
    // Short names of the inverse circular and hyperbolic functions.
    {"asin", 2041, FIX_PREFIX, 1, 1, 620, R, kDefaultMasks, kDefaultMasks, false},
    {"acos", 2042, FIX_PREFIX, 1, 1, 620, R, kDefaultMasks, kDefaultMasks, false},
    {"atan", 2043, FIX_PREFIX, 1, 1, 620, R, kDefaultMasks, kDefaultMasks, false},
    {"acot", 2044, FIX_PREFIX, 1, 1, 620, R, kDefaultMasks, kDefaultMasks, false},
    {"asec", 2045, FIX_PREFIX, 1, 1, 620, R, kDefaultMasks, kDefaultMasks, false},
    {"acsc", 2046, FIX_PREFIX, 1, 1, 620, R, kDefaultMasks, kDefaultMasks, false},
    {"asinh", 2051, FIX_PREFIX, 1, 1, 620, R, kDefaultMasks, kDefaultMasks, false},
    {"acosh", 2052, FIX_PREFIX, 1, 1, 620, R, kDefaultMasks, kDefaultMasks, false},
    {"atanh", 2053, FIX_PREFIX, 1, 1, 620, R, kDefaultMasks, kDefaultMasks, false},
    {"acoth", 2054, FIX_PREFIX, 1, 1, 620, R, kDefaultMasks, kDefaultMasks, false},
    {"asech", 2055, FIX_PREFIX, 1, 1, 620, R, kDefaultMasks, kDefaultMasks, false},
    {"acsch", 2056, FIX_PREFIX, 1, 1, 620, R, kDefaultMasks, kDefaultMasks, false},
    // Logarithms and string length.
    {"log", 2061, FIX_PREFIX, 1, 1, 620, L, kDefaultMasks, kDefaultMasks, false},
    {"ln", 2062, FIX_PREFIX, 1, 1, 620, L, kDefaultMasks, kDefaultMasks, false},
    {"length", 2071, FIX_PREFIX, 1, 1, 620, L, kDefaultMasks, kDefaultMasks, false},
    // String editing.
    {"insert", 1901, FIX_PREFIX, 3, 3, 619, L, kDefaultMasks, kDefaultMasks, false},
    {"replace", 1902, FIX_PREFIX, 3, 4, 619, L, kDefaultMasks, kDefaultMasks, false},
    // Complex parts.
    {"arg", 1801, FIX_PREFIX, 1, 1, 618, L, kDefaultMasks, kDefaultMasks, false},
    {"conj", 1802, FIX_PREFIX, 1, 1, 618, L, kDefaultMasks, kDefaultMasks, false},
    {"real", 1803, FIX_PREFIX, 1, 1, 618, L, kDefaultMasks, kDefaultMasks, false},
    {"imag", 1804, FIX_PREFIX, 1, 1, 618, L, kDefaultMasks, kDefaultMasks, false},
    // Unary operators before an opening or another operator.
    {"-", 1501, FIX_PREFIX, 1, 1, 615, R, 0x35, 0xF4, false},
    {"+", 1502, FIX_PREFIX, 1, 1, 615, R, 0x35, 0xF4, false},
    {"!", 1503, FIX_PREFIX, 1, 1, 615, R, 0x35, 0xF4, false},
    {"not", 1504, FIX_PREFIX, 1, 1, 615, R, 0x35, 0xF4, false},
    {"~", 1505, FIX_PREFIX, 1, 1, 615, R, 0x35, 0xF4, false},
    // Powers, products and the factorial.
    {"^", 1401, FIX_INFIX, 2, 2, 614, R, kDefaultMasks, kDefaultMasks, false},
    {"**", 1402, FIX_INFIX, 2, 2, 614, R, kDefaultMasks, kDefaultMasks, false},
    {"*", 1301, FIX_INFIX, 2, 2, 613, L, kDefaultMasks, kDefaultMasks, false},
    {"/", 1303, FIX_INFIX, 2, 2, 613, L, kDefaultMasks, kDefaultMasks, false},
    {"%", 1304, FIX_INFIX, 2, 2, 613, L, kDefaultMasks, kDefaultMasks, false},
    {"!", 1305, FIX_POSTFIX, 1, 1, 613, L, kDefaultMasks, kDefaultMasks, false},
    // String slicing.
    {"left", 1201, FIX_PREFIX, 2, 2, 612, L, kDefaultMasks, kDefaultMasks, false},
    {"right", 1202, FIX_PREFIX, 2, 2, 612, L, kDefaultMasks, kDefaultMasks, false},
    {"mid", 1203, FIX_PREFIX, 3, 3, 612, L, kDefaultMasks, kDefaultMasks, false},
    // Sums and string joining.
    {"+", 1101, FIX_INFIX, 2, 2, 611, L, kDefaultMasks, kDefaultMasks, false},
    {"-", 1102, FIX_INFIX, 2, 2, 611, L, kDefaultMasks, kDefaultMasks, false},
    {"$+", 1103, FIX_INFIX, 2, 2, 611, L, kDefaultMasks, kDefaultMasks, false},
    // Relations.
    {"<", 1001, FIX_INFIX, 2, 2, 610, L, kDefaultMasks, kDefaultMasks, false},
    {">", 1002, FIX_INFIX, 2, 2, 610, L, kDefaultMasks, kDefaultMasks, false},
    {"<=", 1003, FIX_INFIX, 2, 2, 610, L, kDefaultMasks, kDefaultMasks, false},
    {">=", 1004, FIX_INFIX, 2, 2, 610, L, kDefaultMasks, kDefaultMasks, false},
    {"==", 901, FIX_INFIX, 2, 2, 609, L, kDefaultMasks, kDefaultMasks, false},
    {"!=", 902, FIX_INFIX, 2, 2, 609, L, kDefaultMasks, kDefaultMasks, false},
    {"<>", 903, FIX_INFIX, 2, 2, 609, L, kDefaultMasks, kDefaultMasks, false},
    // Bitwise operators.
    {"&", 801, FIX_INFIX, 2, 2, 608, L, kDefaultMasks, kDefaultMasks, false},
    {"\\", 701, FIX_INFIX, 2, 2, 607, L, kDefaultMasks, kDefaultMasks, false},
    {"|", 601, FIX_INFIX, 2, 2, 606, L, kDefaultMasks, kDefaultMasks, false},
    // Logical operators.
    {"->", 501, FIX_INFIX, 2, 2, 605, L, kDefaultMasks, kDefaultMasks, false},
    {"<->", 502, FIX_INFIX, 2, 2, 605, L, kDefaultMasks, kDefaultMasks, false},
    {"&&", 401, FIX_INFIX, 2, 2, 604, L, kDefaultMasks, kDefaultMasks, false},
    {"and", 402, FIX_INFIX, 2, 2, 604, L, kDefaultMasks, kDefaultMasks, false},
    {"\\\\", 301, FIX_INFIX, 2, 2, 603, L, kDefaultMasks, kDefaultMasks, false},
    {"xor", 302, FIX_INFIX, 2, 2, 603, L, kDefaultMasks, kDefaultMasks, false},
    {"||", 201, FIX_INFIX, 2, 2, 602, L, kDefaultMasks, kDefaultMasks, false},
    {"or", 202, FIX_INFIX, 2, 2, 602, L, kDefaultMasks, kDefaultMasks, false},
    // Assignments: only a name or a close stands before them, except before "$+=".
    {"=", 101, FIX_INFIX, 2, 2, 601, R, 0x0A, 0x76, false},
    {"+=", 102, FIX_INFIX, 2, 2, 601, R, 0x0A, 0x76, false},
    {"-=", 103, FIX_INFIX, 2, 2, 601, R, 0x0A, 0x76, false},
    {"*=", 104, FIX_INFIX, 2, 2, 601, R, 0x0A, 0x76, false},
    {"/=", 105, FIX_INFIX, 2, 2, 601, R, 0x0A, 0x76, false},
    {"%=", 106, FIX_INFIX, 2, 2, 601, R, 0x0A, 0x76, false},
    {"$+=", 107, FIX_INFIX, 2, 2, 601, R, 0xCA, 0x76, false},
    {"<=>", 108, FIX_INFIX, 2, 2, 601, R, 0x0A, 0x76, false},
    // Complex numbers from rectangular and from polar parts.
    {"|_", 50, FIX_INFIX, 2, 2, 600, L, kDefaultMasks, kDefaultMasks, false},
    {"|/", 51, FIX_INFIX, 2, 2, 600, L, kDefaultMasks, kDefaultMasks, false},

    // Scope declarations.
    {"cosmic", 5201, FIX_KEYWORD, 0, 0, 1206, L, kDefaultMasks, kDefaultMasks, false},
    {"global", 5202, FIX_KEYWORD, 0, 0, 1206, L, kDefaultMasks, kDefaultMasks, false},
    {"local", 5203, FIX_KEYWORD, 0, 0, 1206, L, kDefaultMasks, kDefaultMasks, false},
    {"complex", 5204, FIX_KEYWORD, 0, 0, 1206, L, kDefaultMasks, kDefaultMasks, false},
    // Type declarations.
    {"number", 5211, FIX_PREFIX, 1, 1, 626, L, kDefaultMasks, kDefaultMasks, kNoEnclose},
    {"string", 5212, FIX_PREFIX, 1, 1, 626, L, kDefaultMasks, kDefaultMasks, kNoEnclose},
    {"boolean", 5213, FIX_PREFIX, 1, 1, 626, L, kDefaultMasks, kDefaultMasks, kNoEnclose},
    // The result precision.
    {"precision", 4030, FIX_PREFIX, 1, 1, 610, R, 0xFF, 0x76, kNoEnclose},
    // Conditions and loops.
    {"if", 5001, FIX_PREFIX, 1, 1, 1205, L, 0xFF, 0x76, kNoEnclose},
    {"unless", 5002, FIX_PREFIX, 1, 1, 1205, L, 0xFF, 0x76, false},
    {"then", 5003, FIX_BLOCK, 0, 0, 1205, L, kDefaultMasks, kDefaultMasks, false},
    {"else", 5004, FIX_BLOCK, 0, 0, 1205, L, kDefaultMasks, kDefaultMasks, false},
    {"while", 5011, FIX_BLOCK, 0, 0, 1205, L, kDefaultMasks, kDefaultMasks, false},
    {"until", 5012, FIX_BLOCK, 0, 0, 1205, L, kDefaultMasks, kDefaultMasks, false},
    {"always", 5013, FIX_BLOCK, 0, 0, 1205, L, kDefaultMasks, kDefaultMasks, false},
    {"do", 5014, FIX_BLOCK, 1, 1, 1205, R, kDefaultMasks, kDefaultMasks, false},
    {"end", 5021, FIX_BLOCK, 0, 0, 1205, L, kDefaultMasks, kDefaultMasks, false},
    {"next", 5022, FIX_BLOCK, 0, 0, 1205, L, kDefaultMasks, kDefaultMasks, false},
    // Jumps.
    {"goto", 5031, FIX_PREFIX, 1, 1, 1226, L, 0xFF, 0x76, false},
    {"label", 5032, FIX_PREFIX, 1, 1, 1226, L, 0xFF, 0x76, false},
    // Selection.
    {"select", 5041, FIX_PREFIX, 1, 1, 1205, L, 0xFF, 0x76, false},
    {"case", 5042, FIX_PREFIX, 1, 1, 1205, L, 0xFF, 0x76, false},
    {"default", 5043, FIX_KEYWORD, 0, 0, 1205, L, kDefaultMasks, kDefaultMasks, false},
    {"when", 5044, FIX_PREFIX, 1, 1, 1205, L, 0xFF, 0x76, false},
    {"is", 5045, FIX_PREFIX, 1, 1, 1205, L, 0xFF, 0x76, false},
    {"otherwise", 5046, FIX_KEYWORD, 0, 0, 1205, L, kDefaultMasks, kDefaultMasks, false},
    // Leaving loops, operators and the run; user errors.
    {"break", 5051, FIX_KEYWORD, 0, 0, 1205, L, kDefaultMasks, kDefaultMasks, false},
    {"continue", 5052, FIX_KEYWORD, 0, 0, 1205, L, kDefaultMasks, kDefaultMasks, false},
    {"return", 5061, FIX_PREFIX, 1, 1, 1205, L, 0xFF, 0x76, false},
    {"exit", 5062, FIX_KEYWORD, 0, 0, 1205, L, kDefaultMasks, kDefaultMasks, false},
    {"seterror", 5071, FIX_PREFIX, 1, 1, 1205, L, 0xFF, 0x76, false},
    {"clearerror", 5072, FIX_KEYWORD, 0, 0, 1205, L, kDefaultMasks, kDefaultMasks, false},
    // Modes: angle unit, coordinate format, number base, complex results.
    {"radians", 4001, FIX_KEYWORD, 0, 0, 1204, L, kDefaultMasks, kDefaultMasks, false},
    {"degrees", 4002, FIX_KEYWORD, 0, 0, 1204, L, kDefaultMasks, kDefaultMasks, false},
    {"grads", 4003, FIX_KEYWORD, 0, 0, 1204, L, kDefaultMasks, kDefaultMasks, false},
    {"millicles", 4004, FIX_KEYWORD, 0, 0, 1204, L, kDefaultMasks, kDefaultMasks, false},
    {"polar", 4010, FIX_KEYWORD, 0, 0, 1204, L, kDefaultMasks, kDefaultMasks, false},
    {"rect", 4011, FIX_KEYWORD, 0, 0, 1204, L, kDefaultMasks, kDefaultMasks, false},
    {"hex", 4020, FIX_KEYWORD, 0, 0, 1204, L, kDefaultMasks, kDefaultMasks, false},
    {"duodec", 4021, FIX_KEYWORD, 0, 0, 1204, L, kDefaultMasks, kDefaultMasks, false},
    {"decimal", 4022, FIX_KEYWORD, 0, 0, 1204, L, kDefaultMasks, kDefaultMasks, false},
    {"octal", 4023, FIX_KEYWORD, 0, 0, 1204, L, kDefaultMasks, kDefaultMasks, false},
    {"binary", 4024, FIX_KEYWORD, 0, 0, 1204, L, kDefaultMasks, kDefaultMasks, false},
    {"realonly", 4031, FIX_KEYWORD, 0, 0, 1204, L, kDefaultMasks, kDefaultMasks, false},
    {"allowcomplex", 4032, FIX_KEYWORD, 0, 0, 1204, L, kDefaultMasks, kDefaultMasks, false},
    {"forcecomplex", 4033, FIX_KEYWORD, 0, 0, 1204, L, kDefaultMasks, kDefaultMasks, false},
};

// The constants of a context's own list: "last", then Euler's constant, phi and pi.
const SQXDialectRow kLocalConstants[] = {
    {"last", 3001, FIX_NOFIX, 0, 0, 630, L, kDefaultMasks, kDefaultMasks, false},
    {"euler", 2805, FIX_NOFIX, 0, 0, 628, L, kDefaultMasks, kDefaultMasks, false},
    {"phi", 2804, FIX_NOFIX, 0, 0, 628, L, kDefaultMasks, kDefaultMasks, false},
    {"pi", 2803, FIX_NOFIX, 0, 0, 628, L, kDefaultMasks, kDefaultMasks, false},
};
// Where the local constants may stand: after a boundary, an opening, a prefix or an
// infix operator; before a boundary, a close or an infix operator, and with implied
// multiplication also before an operand (pi r).
constexpr unsigned char kLocalConstantPreceding = CTX_BOUNDARY | CTX_OPEN | CTX_PREFIX | CTX_INFIX;
// With implied multiplication LoadLocalOperators adds CTX_OPERAND to this mask, so "pi r" is
// accepted.
constexpr unsigned char kLocalConstantFollowing = CTX_BOUNDARY | CTX_CLOSE | CTX_INFIX;
// The ID of the implied multiplication row that LoadLocalOperators adds, the same value as
// kOpImpliedMultiplication, which the factory serves.
constexpr unsigned long kImpliedMultOperatorID = 1302;
// Matches the precedence of "*" and "/" in the standard dialect, so "2 pi * r" groups the same way
// as "2 * pi * r".
constexpr unsigned long kImpliedMultPrecedence = 613;

// The masks a row of a fix type starts with.
struct SQXDefaultMasks {
    unsigned char ucPreceding;
    unsigned char ucFollowing;
};
// Indexed by the numeric fix type, and AppendRow relies on that order; a new fix type needs an
// entry at its own position, or its rows fall back to entry 0.
const SQXDefaultMasks kDefaultMasksByFix[] = {
    {0xFF, 0xFF},  // 0: no fixed place
    {0x35, 0x76},  // prefix: after a boundary, opening, prefix or infix operator
    {0xCA, 0x76},  // infix: after an operand, close, postfix or nofix operator
    {0x4A, 0x79},  // postfix: after an operand, close or postfix operator
    {0x01, 0x01},  // nofix: stands alone
    {0xFF, 0xFF},  // stand-alone keyword
    {0xFF, 0xFF},  // block keyword
    {0xFF, 0xFF},  // block keyword, second form
    {0x35, 0x76},  // hidden prefix
    {0x4A, 0x79},  // hidden postfix
};

// Counts only ASCII letters, so "sin" passes while "$+" or "->" fail; an empty token would pass,
// but AppendRow rejects empty tokens before it asks.
bool IsAllLetters(const char* pszToken)
{
    for (const char* p = pszToken; *p; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        // The unsigned cast keeps bytes above 127 from comparing as negative values; such bytes
        // are never letters here.
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
            return false;
    }
    return true;
}

// A token a row can hold: a longer one finds nothing and is never stored.
bool IsStorableToken(const char* pszToken)
{
    // strnlen stops after kMaxOperatorTokenLength + 1 characters, so a very long token is never
    // scanned to its end; a token of exactly the maximum length passes, and one more character
    // fails.
    return pszToken && *pszToken &&
           strnlen(pszToken, kMaxOperatorTokenLength + 1) <= static_cast<std::size_t>(kMaxOperatorTokenLength);
}

// Reads the record pointer from a row's object cell by 1-based position; a missing cell gives
// null. PositionOfRecord and DestroyOperatorList select no index before they call it.
CQXOpInfo* RecordAt(CQXTable* pList, long lPosition)
{
    const void* pCell = pList->GetValueByRowNumber(kInfoColumnNumber, lPosition);
    CQXOpInfo* pInfo = nullptr;
    if (pCell)
        std::memcpy(&pInfo, pCell, sizeof pInfo);
    return pInfo;
}

// Writes "%ld" of the ID; its length, which is above kOperatorIDTextLength for an ID
// whose text the "id" column cannot hold: such a row has no ID to be found by.
int FormatID(long lOperatorID, char (&szID)[kIDTextCapacity])
{
    // snprintf returns the length of the whole text, for example 4 for 2701 or 5 for -2701; any
    // long fits in kIDTextCapacity, so the text is never cut short.
    return std::snprintf(szID, sizeof szID, "%ld", lOperatorID);
}

// Makes a record with the default masks of its fix type and the letter rule, and adds
// its row (null after a failure, reported in '*plError').
CQXOpInfo* AppendRow(CQXOperatorList* pList, const char* pszToken, unsigned long ulOperatorID,
                     unsigned long ulFixType, long lMinOperands, long lMaxOperands, unsigned long ulPrecedence,
                     bool bUserDefined, bool bRightAssociative, bool bCosmicRules, bool bImpliedMult, long* plError)
{
    *plError = kErrorNone;
    // The checks run in order and only the first failure is reported: a null list comes before a
    // missing token, which comes before a token that is too long.
    if (!pList)
        *plError = kErrorObjectNotFound;
    else if (!pszToken || !*pszToken)
        *plError = kErrorNoOperatorName;
    else if (!IsStorableToken(pszToken))
        *plError = kErrorOperatorNameTooLong;
    if (*plError != kErrorNone)
        return nullptr;

    // Allocation failure returns null here instead of throwing, and a failed SetToken is reported
    // the same way, as kErrorOutOfMemory.
    auto* pInfo = new (std::nothrow) CQXOpInfo();
    if (!pInfo || !pInfo->SetToken(pszToken)) {
        // The record is not in the list yet, so deleting it here is the only cleanup needed;
        // deleting null is harmless.
        delete pInfo;
        *plError = kErrorOutOfMemory;
        return nullptr;
    }
    // The unsigned values from the dialect rows are converted to the record's long fields.
    pInfo->m_lOperatorID = static_cast<long>(ulOperatorID);
    pInfo->m_lFixType = static_cast<long>(ulFixType);
    pInfo->m_lMinOperands = lMinOperands;
    pInfo->m_lMaxOperands = lMaxOperands;
    pInfo->m_lPrecedence = static_cast<long>(ulPrecedence);
    pInfo->m_bUserDefined = bUserDefined;
    pInfo->m_bRightAssociative = bRightAssociative;
    // An unknown fix type has no fixed place, like 0.
    const SQXDefaultMasks& tMasks =
        ulFixType < std::size(kDefaultMasksByFix) ? kDefaultMasksByFix[ulFixType] : kDefaultMasksByFix[0];
    pInfo->m_ucPrecedingMask = tMasks.ucPreceding;
    pInfo->m_ucFollowingMask = tMasks.ucFollowing;
    // The letter rule applies only to prefix rows spelled entirely in letters, and only when
    // cosmic rules are asked for: LoadStandardDialect asks for them, and the local constants and
    // the implied multiplication row do not.
    if (bCosmicRules && ulFixType == static_cast<unsigned long>(FIX_PREFIX) && IsAllLetters(pszToken)) {
        // A function word is written as a call, and with implied multiplication it
        // may follow an operand (2 sin x).
        pInfo->m_bEnclose = true;
        if (bImpliedMult)
            pInfo->m_ucPrecedingMask |= CTX_OPERAND | CTX_CLOSE;
    }
    // On failure AddRecord has already undone its row and indexes, so the record belongs to no one
    // and is deleted here. On success the list owns it until DestroyOperatorList.
    if ((*plError = pList->AddRecord(pInfo)) != kErrorNone) {
        delete pInfo;
        return nullptr;
    }
    return pInfo;
}

// Loads the rows of a dialect in order, with their explicit masks and enclose flags.
long LoadDialectRows(CQXOperatorList* pList, const SQXDialectRow* pRows, std::size_t cRows, bool bCosmicRules,
                     bool bImpliedMult)
{
    // Rows are added in table order, so where several rows share a token (the "-" rows 2501, 1501
    // and 1102), they enter the token index in that order.
    for (std::size_t i = 0; i < cRows; ++i) {
        const SQXDialectRow& tRow = pRows[i];
        long lError = kErrorNone;
        CQXOpInfo* pInfo = AppendRow(pList, tRow.pszToken, tRow.ulOperatorID, tRow.ulFixType, tRow.lMinOperands,
                                     tRow.lMaxOperands, tRow.ulPrecedence, false, tRow.bRightAssociative,
                                     bCosmicRules, bImpliedMult, &lError);
        // Loading stops at the first failing row; rows already added stay in the list.
        if (!pInfo)
            return lError;
        // Either mask being nonzero means the row brings its own masks, and both replace the
        // defaults and the letter rule's bits; for example "goto" ends with exactly its written
        // masks.
        if (tRow.ucPrecedingMask != kDefaultMasks || tRow.ucFollowingMask != kDefaultMasks) {
            pInfo->m_ucPrecedingMask = tRow.ucPrecedingMask;
            pInfo->m_ucFollowingMask = tRow.ucFollowingMask;
        }
        if (tRow.bNoEnclose)
            pInfo->m_bEnclose = false;
    }
    return kErrorNone;
}

}  // namespace

// The table starts without columns; CreateOperatorList adds them and the two indexes.
CQXOperatorList::CQXOperatorList()
    : CQXTable(0)
{
}

// Appends one row holding the token, the ID text and the record pointer, then indexes the record
// by token and, when its ID text fits, by ID. The record's ownership passes to the list only when
// this returns kErrorNone.
long CQXOperatorList::AddRecord(CQXOpInfo* pInfo)
{
    char szID[kIDTextCapacity];
    // The text is made before the row is appended, so no row exists yet if later steps depend on
    // its length.
    int cchID = FormatID(pInfo->m_lOperatorID, szID);
    if (CQXTable::AppendRow() < 0)
        return kErrorOutOfMemory;
    // Fixed-length text and object cells of a new row take any value that fits.
    CQXTable::SetValue(kTokenColumnNumber, static_cast<const void*>(pInfo->GetToken()));
    CQXTable::SetValue(kIDColumnNumber, static_cast<const void*>(szID));
    // The address of the local pointer is passed, so the cell takes the pointer's bytes and not
    // the record's contents.
    CQXTable::SetValue(kInfoColumnNumber, static_cast<const void*>(&pInfo));
    try {
        m_tTokens.Add(pInfo->GetToken(), pInfo);
        // An ID whose "%ld" text is longer than kOperatorIDTextLength gets no ID index entry, so
        // FindOperatorRowByID never finds that row, although its token still does.
        if (cchID <= kOperatorIDTextLength)
            m_tIDs.Add(pInfo->m_lOperatorID, pInfo);
    } catch (const std::bad_alloc&) {
        // Either index insert may have thrown, so both removals are attempted, and the appended
        // row is dropped, leaving the table as it was before the call.
        UnindexRecord(pInfo);
        CQXTable::DeleteRow();  // the row just appended is the current one
        return kErrorOutOfMemory;
    }
    // MarkChanged runs only after the row and both indexes are in place, never on a failed add.
    MarkChanged();
    return kErrorNone;
}

// Takes the row and its index entries out of the list but does not delete the record, which the
// caller then owns. Returns false for null or for a record the list does not hold.
bool CQXOperatorList::RemoveRecord(const CQXOpInfo* pInfo)
{
    // Position 0 never names a row, so it serves as "not found" for both the null case and the
    // failed search.
    long lPosition = pInfo ? PositionOfRecord(pInfo) : 0;
    if (lPosition == 0)
        return false;
    UnindexRecord(pInfo);
    CQXTable::DeleteRowByRowNumber(lPosition);
    MarkChanged();
    return true;
}

// Searches linearly for the row whose cell holds this pointer; returns its 1-based position, or 0
// if none does. It leaves the table with no index selected.
long CQXOperatorList::PositionOfRecord(const CQXOpInfo* pInfo)
{
    SelectIndex(nullptr);
    for (long lPosition = 1; lPosition <= GetRowCount(); ++lPosition)
        if (RecordAt(this, lPosition) == pInfo)
            return lPosition;
    return 0;
}

void CQXOperatorList::UnindexRecord(const CQXOpInfo* pInfo)
{
    // Both indexes are cleared even for a record that has no ID entry, as AddRecord's rollback
    // needs when an insert throws part way.
    m_tTokens.Remove(pInfo->GetToken(), pInfo);
    m_tIDs.Remove(pInfo->m_lOperatorID, pInfo);
}

// Makes an empty list with the token, ID-text and record columns in that order, and ascending
// indexes on the first two. Any step that fails deletes the list and returns null.
CQXOperatorList* CreateOperatorList()
{
    auto* pList = new (std::nothrow) CQXOperatorList();
    if (!pList)
        return nullptr;
    // The column numbers above follow this order.
    if (pList->AppendColumn(kOperatorTokenColumn, eQXTypeString, kMaxOperatorTokenLength) != kTokenColumnNumber ||
        pList->AppendColumn(kOperatorIDColumn, eQXTypeString, kOperatorIDTextLength) != kIDColumnNumber ||
        pList->AppendColumn(kOperatorInfoColumn, eQXTypeObject, 0) != kInfoColumnNumber ||
        pList->DefineIndex(kOperatorTokenIndex, 1, kOperatorTokenColumn, "A") != 0 ||
        pList->DefineIndex(kOperatorIDIndex, 1, kOperatorIDColumn, "A") != 0) {
        delete pList;
        return nullptr;
    }
    return pList;
}

// Deletes every record still held in a row, then the list. A record taken out through RemoveRecord
// is no longer in a row and is not deleted here.
void DestroyOperatorList(CQXOperatorList* pList)
{
    if (!pList)
        return;
    pList->SelectIndex(nullptr);
    // Selecting no index first means positions 1 through GetRowCount are read without any index
    // order, so each row's record is deleted once.
    for (long lPosition = 1; lPosition <= pList->GetRowCount(); ++lPosition)
        delete RecordAt(pList, lPosition);
    delete pList;
}

// Adds one row as AppendRow does and returns only its error code; the new record stays owned by
// the list and can be found through the Find functions.
long LoadOperatorRow(CQXOperatorList* pList, const char* pszToken, unsigned long ulOperatorID,
                     unsigned long ulFixType, long lMinOperands, long lMaxOperands, unsigned long ulPrecedence,
                     bool bUserDefined, bool bRightAssociative, bool bCosmicRules, bool bImpliedMult)
{
    long lError = kErrorNone;
    AppendRow(pList, pszToken, ulOperatorID, ulFixType, lMinOperands, lMaxOperands, ulPrecedence, bUserDefined,
              bRightAssociative, bCosmicRules, bImpliedMult, &lError);
    return lError;
}

// Replaces both masks of the row found by ID. A null list, or an ID that the ID index does not
// hold, changes nothing and reports nothing.
void SetOperatorContext(CQXOperatorList* pList, unsigned long ulOperatorID, unsigned char ucPrecedingMask,
                        unsigned char ucFollowingMask)
{
    if (CQXOpInfo* pInfo = FindOperatorRowByID(pList, static_cast<long>(ulOperatorID))) {
        pInfo->m_ucPrecedingMask = ucPrecedingMask;
        pInfo->m_ucFollowingMask = ucFollowingMask;
        pList->MarkChanged();
    }
}

// Adds bits to the existing masks without clearing any, unlike SetOperatorContext; a missing row
// is ignored the same way.
void AddOperatorContext(CQXOperatorList* pList, unsigned long ulOperatorID, unsigned char ucPrecedingMask,
                        unsigned char ucFollowingMask)
{
    if (CQXOpInfo* pInfo = FindOperatorRowByID(pList, static_cast<long>(ulOperatorID))) {
        pInfo->m_ucPrecedingMask |= ucPrecedingMask;
        pInfo->m_ucFollowingMask |= ucFollowingMask;
        pList->MarkChanged();
    }
}

// Sets or clears the enclose flag of the row found by ID, overriding the letter rule and the
// dialect table; a missing row is ignored.
void SetOperatorEnclose(CQXOperatorList* pList, unsigned long ulOperatorID, bool bEnclose)
{
    if (CQXOpInfo* pInfo = FindOperatorRowByID(pList, static_cast<long>(ulOperatorID))) {
        pInfo->m_bEnclose = bEnclose;
        pList->MarkChanged();
    }
}

// The standard dialect is the only loader here that passes cosmic rules as true, so only its
// all-letter prefix words get the letter rule.
long LoadStandardDialect(CQXOperatorList* pList, bool bImpliedMult)
{
    return LoadDialectRows(pList, kStandardDialect, std::size(kStandardDialect), true, bImpliedMult);
}

// Loads the operators first and the keywords only if the operators succeed; the first error code
// is returned.
long LoadLocalDialect(CQXOperatorList* pList, bool bImpliedMult)
{
    if (long lError = LoadLocalOperators(pList, bImpliedMult))
        return lError;
    return LoadLocalKeywords(pList);
}

// Adds the four constants, then sets their masks by ID, and adds the implied multiplication row
// only when it is asked for.
long LoadLocalOperators(CQXOperatorList* pList, bool bImpliedMult)
{
    // Cosmic rules are false here; the constants are nofix in any case, so the letter rule would
    // not touch them.
    if (long lError = LoadDialectRows(pList, kLocalConstants, std::size(kLocalConstants), false, bImpliedMult))
        return lError;
    // For example, with implied multiplication the following mask becomes CTX_BOUNDARY | CTX_CLOSE
    // | CTX_INFIX | CTX_OPERAND; without it, CTX_OPERAND is left out and "pi r" is rejected.
    unsigned char ucFollowing = kLocalConstantFollowing | (bImpliedMult ? CTX_OPERAND : 0);
    for (const SQXDialectRow& tRow : kLocalConstants)
        SetOperatorContext(pList, tRow.ulOperatorID, kLocalConstantPreceding, ucFollowing);
    if (!bImpliedMult)
        return kErrorNone;
    // The token is kImpliedMultOp; it is an infix, left-associative row with two operands, loaded
    // without the letter rule.
    return LoadOperatorRow(pList, kImpliedMultOp, kImpliedMultOperatorID, FIX_INFIX, 2, 2, kImpliedMultPrecedence,
                           false, false, false, false);
}

long LoadLocalKeywords(CQXOperatorList*)
{
    return kErrorNone;  // a context's own list has no keywords of its own
}

// Returns the first record in the ID index's set for this ID, or null for a null list or an ID the
// index does not hold.
CQXOpInfo* FindOperatorRowByID(const CQXOperatorList* pList, long lOperatorID)
{
    const CQXOperatorList::SQXRows* pRows = pList ? pList->RowsOfID(lOperatorID) : nullptr;
    return pRows ? pRows->front() : nullptr;
}

// Parses ID text as written in the ID column. Text of the wrong length, text with a non-digit, or
// text that "%ld" would not write back exactly gives null, never a nearby ID.
CQXOpInfo* FindOperatorRowByID(const CQXOperatorList* pList, const char* pszID, long lLength)
{
    // The length check comes first, so the digit loop reads no more than kOperatorIDTextLength
    // characters.
    if (!pszID || lLength < 1 || lLength > kOperatorIDTextLength)
        return nullptr;
    // Only the text "%ld" writes names the ID: "0101" or "+5" name none. The text is
    // at most 16 characters, so its digits cannot overflow a long.
    bool bNegative = pszID[0] == '-';
    long lOperatorID = 0;
    // For "-", the loop is skipped and the ID stays 0; the round-trip below then writes "0", which
    // differs from "-", so nothing is found.
    for (long i = bNegative ? 1 : 0; i < lLength; ++i) {
        if (pszID[i] < '0' || pszID[i] > '9')
            return nullptr;
        lOperatorID = lOperatorID * 10 + (pszID[i] - '0');
    }
    if (bNegative)
        lOperatorID = -lOperatorID;
    char szID[kIDTextCapacity];
    // A round-trip through FormatID rejects every other spelling; for example "-0" parses to 0 but
    // formats as "0", whose length 1 is not 2, so it gives null.
    if (FormatID(lOperatorID, szID) != lLength || std::memcmp(szID, pszID, static_cast<std::size_t>(lLength)) != 0)
        return nullptr;
    return FindOperatorRowByID(pList, lOperatorID);
}

// Returns the first record among the rows that share this token, or null when no row holds it; see
// FindFittingOperatorRow for choosing among them by the surrounding kinds.
CQXOpInfo* FindOperatorRowByToken(const CQXOperatorList* pList, std::string_view svToken)
{
    const CQXOperatorList::SQXRows* pRows = pList ? pList->RowsOfToken(svToken) : nullptr;
    return pRows ? pRows->front() : nullptr;
}

CQXOpInfo* FindOperatorRowByToken(const CQXOperatorList* pList, const char* pszToken)
{
    // A null token gives null instead of building a string_view from a null pointer.
    return pszToken ? FindOperatorRowByToken(pList, std::string_view(pszToken)) : nullptr;
}

CQXOpInfo* FindFittingOperatorRow(const CQXOperatorList* pList, std::string_view svToken,
                                  unsigned char ucPrecedingKind, unsigned char ucFollowingKind)
{
    // The row set, which is null for a null list or an unknown token, goes to the overload that
    // tests each row's masks against the two kinds.
    return FindFittingOperatorRow(pList ? pList->RowsOfToken(svToken) : nullptr, ucPrecedingKind, ucFollowingKind);
}

// Returns the number of rows that share the token and, if ppFirst is given, stores the first of
// them or null. For example, in the standard dialect "-" gives 3 (2501, 1501 and 1102), "++" gives
// 2, and an unknown token gives 0.
long CountOperatorRows(const CQXOperatorList* pList, std::string_view svToken, CQXOpInfo** ppFirst)
{
    const CQXOperatorList::SQXRows* pRows = pList ? pList->RowsOfToken(svToken) : nullptr;
    if (ppFirst)
        *ppFirst = pRows ? pRows->front() : nullptr;
    return pRows ? static_cast<long>(pRows->size()) : 0;
}
