// Number text in bases 2, 8, 10, 12 and 16: reading the number items of postfix
// text into doubles, and writing doubles as based result text ("0x1F.8").
// Base letters: b, o, d, t (duodecimal, digits D and E) and h or x, in either case.
#pragma once

#include <cstddef>

// The longest based text and its terminator: a sign, "0", the label, 1024 whole
// digits (a double below 2^1024 in base 2), the radix mark, 127 fraction digits.
constexpr std::size_t kMaxBasedWholeDigits = 1024;
constexpr int kMaxBasedFractionDigits = 127;
constexpr std::size_t kBasedTextCapacity = 3 + kMaxBasedWholeDigits + 1 + kMaxBasedFractionDigits + 1;

// The base and digit text of base letter 'cLetter'; false (base 0, no digits) for
// a letter that names no base.
bool QXU_GetBaseConversionConstants(char cLetter, long& lBase, const char*& pszDigitSet);

// The value of the number item 'pszItem': base letter, digits, optional radix point,
// optional exponent ("X", or "E" outside bases 12 and 16) written in the same base.
// 'bIsInteger' tells whether the digits, the point shifted, have no radix point
// left; 'bOther' is never written. An unknown base letter reads as 0.
double QXU_ConvertNumberToBaseTen(const char* pszItem, bool& bIsInteger, bool& bOther);

// Writes 'dValue' as "0", the base label, the whole digits, the radix mark ("," for
// 'cRadixLetter' 'C', else ".") and up to 'nPrecision' + 1 fraction digits, cut
// without rounding, into 'pszText' of 'cbText' bytes (kBasedTextCapacity holds
// every text; a smaller buffer gets the text cut short). Returns 'pszText'.
char* QXU_ConvertNumberFromBaseTen(double dValue, char cBaseLetter, char cRadixLetter, int nPrecision,
                                   char* pszText, std::size_t cbText);

// Horner's rule over the digit text 'pszDigits' in exact (wrapping) 64-bit
// arithmetic; exact for the 14 digits the reader gives it at most.
unsigned long long QXU_ConvertIntegerToBaseTenLong(const char* pszDigits, long lBase, const char* pszDigitSet);
// Horner's rule over 'pszDigits' in double precision.
double QXU_ConvertIntegerToBaseTenDouble(const char* pszDigits, long lBase, const char* pszDigitSet);
// The fraction that the digits after a radix point stand for, summed from the last
// digit to the first so that no power of the base is formed.
double QXU_ConvertFractionToBaseTen(const char* pszDigits, long lBase, const char* pszDigitSet);

// The digits of 'ullValue', most significant first (none for 0), into 'pszText'
// of 'cbText' bytes. Returns 'pszText'.
char* QXU_ConvertIntegerFromBaseTen(unsigned long long ullValue, long lBase, const char* pszDigitSet,
                                    char* pszText, std::size_t cbText);
// The digits of 'dFraction' (below 1): at least one, at most 'nPrecision' + 1 and
// 127, ending early at the digit that leaves nothing over. Returns 'pszText'.
char* QXU_ConvertFractionFromBaseTen(double dFraction, long lBase, const char* pszDigitSet, int nPrecision,
                                     char* pszText, std::size_t cbText);
