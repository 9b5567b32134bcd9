// Number-base conversion: number items are read by moving their radix point in a
// digit string and summing the digits; doubles are written digit by digit, cut
// without rounding.

#include "QXNumberBase.h"

#include "QXTextCopy.h"

#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

namespace {

const char kBaseDigits[] = "0123456789ABCDEF";
const char kDuoDecDigits[] = "0123456789DE";
// The label letter written after the leading "0", indexed by the base.
const char kBaseLabels[] = "--b-----o-d-t---x";

// Whole digits up to this count are read in exact 64-bit arithmetic.
constexpr std::size_t kMaxExactDigits = 14;
// The most zeros an exponent may add to the digits: enough for base 2 to pass both
// ends of the double range (2^1024 and 2^-1074). Past it, a power of the base gives
// the same infinity or 0 without building the digits.
constexpr long long kMaxAddedZeros = 1100;
// Exponent digits stop counting here, long before Horner's rule could overflow; an
// exponent this large adds more than kMaxAddedZeros zeros to any item.
constexpr long long kMaxExponent = 1LL << 40;

constexpr double kTwoTo63 = 9223372036854775808.0;
constexpr double kTwoTo64 = 18446744073709551616.0;

bool IsUsableBase(long lBase, const char* pszDigitSet)
{
    return pszDigitSet && lBase >= 2 && lBase <= 16 &&
           std::strlen(pszDigitSet) >= static_cast<std::size_t>(lBase);
}

// Empties 'pszText' when it has a byte; true when digits of 'lBase' can go into it.
bool BeginDigitText(char* pszText, std::size_t cbText, long lBase, const char* pszDigitSet)
{
    if (!pszText || cbText == 0)
        return false;
    pszText[0] = '\0';
    return IsUsableBase(lBase, pszDigitSet);
}

// The place of 'c' in 'pszDigitSet', letters in either case; a character outside
// the set counts as the set's length.
long DigitValue(char c, const char* pszDigitSet)
{
    char cUpper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    const char* pc = pszDigitSet;
    while (*pc && *pc != cUpper)
        ++pc;
    return static_cast<long>(pc - pszDigitSet);
}

unsigned long long WholeValueExact(std::string_view svDigits, long lBase, const char* pszDigitSet)
{
    unsigned long long ullValue = 0;
    for (char c : svDigits)  // unsigned arithmetic: a longer text wraps, never undefined
        ullValue = ullValue * static_cast<unsigned long long>(lBase) +
                   static_cast<unsigned long long>(DigitValue(c, pszDigitSet));
    return ullValue;
}

double WholeValueDouble(std::string_view svDigits, long lBase, const char* pszDigitSet)
{
    double dValue = 0.0;
    for (char c : svDigits)
        dValue = dValue * static_cast<double>(lBase) + static_cast<double>(DigitValue(c, pszDigitSet));
    return dValue;
}

double WholeValue(std::string_view svDigits, long lBase, const char* pszDigitSet)
{
    if (svDigits.size() <= kMaxExactDigits)
        return static_cast<double>(WholeValueExact(svDigits, lBase, pszDigitSet));
    return WholeValueDouble(svDigits, lBase, pszDigitSet);
}

double FractionValue(std::string_view svDigits, long lBase, const char* pszDigitSet)
{
    double dValue = 0.0;
    for (auto it = svDigits.rbegin(); it != svDigits.rend(); ++it)
        dValue = (dValue + static_cast<double>(DigitValue(*it, pszDigitSet))) / static_cast<double>(lBase);
    return dValue;
}

// exponent: [ '-' | '+' ] { digit }, in the item's base; 0 when it has no digits.
long long ReadExponent(std::string_view svText, long lBase, const char* pszDigitSet)
{
    bool bNegative = false;
    if (!svText.empty() && (svText[0] == '-' || svText[0] == '+')) {
        bNegative = svText[0] == '-';
        svText.remove_prefix(1);
    }
    long long llExponent = 0;
    for (char c : svText) {
        llExponent = llExponent * lBase + DigitValue(c, pszDigitSet);
        if (llExponent >= kMaxExponent) {
            llExponent = kMaxExponent;
            break;
        }
    }
    return bNegative ? -llExponent : llExponent;
}

// Writes the 'cchDigits' digits at 'pcReversed', least significant first, into
// 'pszText' in reading order, cut to 'cbText' - 1. Returns the digits written.
std::size_t WriteReversedDigits(const char* pcReversed, std::size_t cchDigits, char* pszText, std::size_t cbText)
{
    std::size_t cch = 0;
    while (cch < cchDigits && cch + 1 < cbText) {
        pszText[cch] = pcReversed[cchDigits - 1 - cch];
        ++cch;
    }
    pszText[cch] = '\0';
    return cch;
}

// The digits of the whole number 'dWhole' (the integral part of a value). Parts
// from -2^63 to below 0 give their 64-bit two's complement, parts below 2^64 their
// exact digits; larger ones are divided down in double precision, as no integer
// type holds them. Returns the digits written.
std::size_t WriteWholeDigits(double dWhole, long lBase, const char* pszDigitSet, char* pszText, std::size_t cbText)
{
    if (dWhole < kTwoTo64) {
        // Both casts are exact: the caller gives whole numbers from -2^63 on.
        unsigned long long ullWhole = dWhole < 0.0
            ? static_cast<unsigned long long>(static_cast<long long>(dWhole))
            : static_cast<unsigned long long>(dWhole);
        return std::strlen(QXU_ConvertIntegerFromBaseTen(ullWhole, lBase, pszDigitSet, pszText, cbText));
    }
    char acReversed[kMaxBasedWholeDigits];
    std::size_t cchDigits = 0;
    while (dWhole >= 1.0 && cchDigits < kMaxBasedWholeDigits) {
        acReversed[cchDigits++] = pszDigitSet[static_cast<int>(std::fmod(dWhole, static_cast<double>(lBase)))];
        dWhole = std::floor(dWhole / static_cast<double>(lBase));
    }
    return WriteReversedDigits(acReversed, cchDigits, pszText, cbText);
}

}  // namespace

bool QXU_GetBaseConversionConstants(char cLetter, long& lBase, const char*& pszDigitSet)
{
    pszDigitSet = kBaseDigits;
    switch (cLetter) {
    case 'B': case 'b': lBase = 2; return true;
    case 'O': case 'o': lBase = 8; return true;
    case 'D': case 'd': lBase = 10; return true;
    case 'H': case 'h': case 'x': lBase = 16; return true;
    case 'T': case 't':
        lBase = 12;
        pszDigitSet = kDuoDecDigits;
        return true;
    default:
        lBase = 0;
        pszDigitSet = nullptr;
        return false;
    }
}

// item: letter { digit } [ '.' { digit } ] [ marker [ '-' | '+' ] { digit } ]
double QXU_ConvertNumberToBaseTen(const char* pszItem, bool& bIsInteger, [[maybe_unused]] bool& bOther)
{
    bIsInteger = true;
    long lBase = 0;
    const char* pszDigitSet = nullptr;
    if (!pszItem || !QXU_GetBaseConversionConstants(pszItem[0], lBase, pszDigitSet))
        return 0.0;

    // In bases 12 and 16 "E" is a digit, so only "X" marks their exponent.
    std::string_view svBody(pszItem + 1);
    std::size_t iMarker = svBody.find('X');
    if (iMarker == std::string_view::npos && lBase != 16 && lBase != 12)
        iMarker = svBody.find('E');
    long long llExponent = 0;
    if (iMarker != std::string_view::npos)
        llExponent = ReadExponent(svBody.substr(iMarker + 1), lBase, pszDigitSet);

    // The digits without their point, and where the point stands (after the last
    // digit when there is none) once the exponent has moved it.
    std::string sDigits(svBody.substr(0, iMarker));
    std::size_t iPoint = sDigits.find('.');
    bool bHasPoint = iPoint != std::string::npos;
    if (bHasPoint)
        sDigits.erase(iPoint, 1);
    else
        iPoint = sDigits.size();
    long long llSize = static_cast<long long>(sDigits.size());
    long long llPoint = static_cast<long long>(iPoint) + llExponent;

    // The point goes when it was never there and the exponent is not negative, or
    // when a positive exponent moves it past the last digit (zeros filling the gap).
    if ((!bHasPoint && llExponent >= 0) || (llExponent > 0 && llPoint > llSize)) {
        long long llZeros = llPoint - llSize;
        if (llZeros > kMaxAddedZeros) {
            double dDigits = WholeValue(sDigits, lBase, pszDigitSet);
            return dDigits == 0.0 ? 0.0 : dDigits * std::pow(static_cast<double>(lBase), static_cast<double>(llZeros));
        }
        sDigits.append(static_cast<std::size_t>(llZeros), '0');
        return WholeValue(sDigits, lBase, pszDigitSet);
    }

    bIsInteger = false;
    if (llPoint < 0) {
        long long llZeros = -llPoint;
        if (llZeros > kMaxAddedZeros)
            return FractionValue(sDigits, lBase, pszDigitSet) *
                   std::pow(static_cast<double>(lBase), -static_cast<double>(llZeros));
        sDigits.insert(0, static_cast<std::size_t>(llZeros), '0');
        llPoint = 0;
    }
    std::string_view svDigits(sDigits);
    std::size_t cchWhole = static_cast<std::size_t>(llPoint);
    return WholeValue(svDigits.substr(0, cchWhole), lBase, pszDigitSet) +
           FractionValue(svDigits.substr(cchWhole), lBase, pszDigitSet);
}

char* QXU_ConvertNumberFromBaseTen(double dValue, char cBaseLetter, char cRadixLetter, int nPrecision,
                                   char* pszText, std::size_t cbText)
{
    if (!pszText || cbText == 0)
        return pszText;
    pszText[0] = '\0';
    long lBase = 0;
    const char* pszDigitSet = nullptr;
    if (!QXU_GetBaseConversionConstants(cBaseLetter, lBase, pszDigitSet))
        return pszText;
    if (std::isnan(dValue) || std::isinf(dValue)) {  // written as "%f" writes them in base ten
        CopyTextBounded(pszText, cbText, std::isnan(dValue) ? "nan" : dValue > 0.0 ? "inf" : "-inf");
        return pszText;
    }

    double dWhole = 0.0;
    double dFraction = std::fabs(std::modf(dValue, &dWhole));
    // Two's complement shows the sign of whole parts from -2^63 to -1. For the other
    // negative values (a whole part of 0 or below -2^63) a "-" shows it, and the
    // digits are those of the absolute value.
    bool bMinus = dValue < 0.0 && (dWhole == 0.0 || dWhole < -kTwoTo63);
    if (bMinus)
        dWhole = -dWhole;

    const char szHead[] = {'-', '0', kBaseLabels[lBase], '\0'};
    std::size_t cch = CopyTextBounded(pszText, cbText, bMinus ? szHead : szHead + 1);
    cch += WriteWholeDigits(dWhole, lBase, pszDigitSet, pszText + cch, cbText - cch);
    const char szRadix[] = {cRadixLetter == 'C' ? ',' : '.', '\0'};
    cch += CopyTextBounded(pszText + cch, cbText - cch, szRadix);
    QXU_ConvertFractionFromBaseTen(dFraction, lBase, pszDigitSet, nPrecision, pszText + cch, cbText - cch);
    return pszText;
}

unsigned long long QXU_ConvertIntegerToBaseTenLong(const char* pszDigits, long lBase, const char* pszDigitSet)
{
    if (!pszDigits || !IsUsableBase(lBase, pszDigitSet))
        return 0;
    return WholeValueExact(pszDigits, lBase, pszDigitSet);
}

double QXU_ConvertIntegerToBaseTenDouble(const char* pszDigits, long lBase, const char* pszDigitSet)
{
    if (!pszDigits || !IsUsableBase(lBase, pszDigitSet))
        return 0.0;
    return WholeValueDouble(pszDigits, lBase, pszDigitSet);
}

double QXU_ConvertFractionToBaseTen(const char* pszDigits, long lBase, const char* pszDigitSet)
{
    if (!pszDigits || !IsUsableBase(lBase, pszDigitSet))
        return 0.0;
    return FractionValue(pszDigits, lBase, pszDigitSet);
}

char* QXU_ConvertIntegerFromBaseTen(unsigned long long ullValue, long lBase, const char* pszDigitSet,
                                    char* pszText, std::size_t cbText)
{
    if (!BeginDigitText(pszText, cbText, lBase, pszDigitSet))
        return pszText;
    char acReversed[64];  // 2^64 has 64 digits in base 2
    std::size_t cchDigits = 0;
    unsigned long long ullBase = static_cast<unsigned long long>(lBase);
    for (; ullValue != 0; ullValue /= ullBase)
        acReversed[cchDigits++] = pszDigitSet[ullValue % ullBase];
    WriteReversedDigits(acReversed, cchDigits, pszText, cbText);
    return pszText;
}

char* QXU_ConvertFractionFromBaseTen(double dFraction, long lBase, const char* pszDigitSet, int nPrecision,
                                     char* pszText, std::size_t cbText)
{
    if (!BeginDigitText(pszText, cbText, lBase, pszDigitSet))
        return pszText;
    // precision + 1 digits, decided without forming precision + 1 (INT_MAX + 1 overflows)
    int nDigits = nPrecision < 0 ? 1 : nPrecision >= kMaxBasedFractionDigits ? kMaxBasedFractionDigits : nPrecision + 1;
    // Only a fraction has digits: a whole number, an infinity or NaN writes "0" and
    // never reaches the digit cast below.
    double dRest = (dFraction > -1.0 && dFraction < 1.0) ? dFraction : 0.0;
    std::size_t cch = 0;
    for (int i = 0; i < nDigits && cch + 1 < cbText; ++i) {
        dRest *= static_cast<double>(lBase);
        int nDigit = 0;
        if (dRest >= 1.0) {
            nDigit = static_cast<int>(dRest);  // below the base, as the rest was below 1
            dRest -= nDigit;
        }
        pszText[cch++] = pszDigitSet[nDigit];
        if (dRest == 0.0)
            break;
    }
    pszText[cch] = '\0';
    return pszText;
}
