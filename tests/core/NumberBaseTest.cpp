// Number items read into doubles (digits, exponents, the integer flag, long and
// huge exponents) and doubles written as based text (labels, two's complement,
// fractions cut without rounding, bounded buffers).

#include "QXNumberBase.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

struct SQXItemCase {
    const char* pszItem;
    double dValue;
    bool bIsInteger;
};

double ReadItem(const std::string& sItem, bool& bIsInteger)
{
    bool bOther = false;
    bIsInteger = !bIsInteger;  // so that a flag left unwritten shows
    double dValue = QXU_ConvertNumberToBaseTen(sItem.c_str(), bIsInteger, bOther);
    EXPECT_FALSE(bOther);
    return dValue;
}

void ExpectItems(const SQXItemCase* pCases, std::size_t cCases)
{
    for (std::size_t i = 0; i < cCases; ++i) {
        const SQXItemCase& c = pCases[i];
        SCOPED_TRACE(c.pszItem);
        for (bool bStart : {false, true}) {
            bool bIsInteger = bStart;
            EXPECT_DOUBLE_EQ(ReadItem(c.pszItem, bIsInteger), c.dValue);
            EXPECT_EQ(bIsInteger, c.bIsInteger);
        }
    }
}

TEST(NumberItemReading, DigitsOfEachBase)
{
    const SQXItemCase kCases[] = {
        {"d255", 255.0, true},
        {"hFF", 255.0, true},
        {"hff", 255.0, true},  // the tokenizer admits lower-case digits
        {"b101", 5.0, true},
        {"o17", 15.0, true},
        {"tE", 11.0, true},
        {"te", 11.0, true},
        {"tDE", 131.0, true},  // D and E are ten and eleven in base 12, not an exponent
        {"d1.5", 1.5, false},
        {"d.25", 0.25, false},
        {"h.8", 0.5, false},
        {"d0", 0.0, true},
        {"d", 0.0, true},
        {"d12345678901234", 12345678901234.0, true},            // 14 digits, in integers
        {"d123456789012345678", 123456789012345678.0, true},    // in double precision
        {"hFFFFFFFFFFFFFFFF", 18446744073709551615.0, true},
        {"d1Z", 26.0, true},  // a character outside the digits counts as 16
        {"t1A", 24.0, true},  // ... as 12 in base 12
    };
    ExpectItems(kCases, std::size(kCases));
}

TEST(NumberItemReading, ExponentMovesTheRadixPoint)
{
    const SQXItemCase kCases[] = {
        {"d5E2", 500.0, true},
        {"d1.5E1", 15.0, false},  // the point ends up last: "15."
        {"d1.5E2", 150.0, true},
        {"d15E-1", 1.5, false},
        {"d1.5E-1", 0.15, false},
        {"d5E-2", 0.05, false},
        {"d12.5E-1", 1.25, false},
        {"d15E-2", 0.15, false},
        {"d2E+3", 2000.0, true},
        {"d7E0", 7.0, true},
        {"d1.5E0", 1.5, false},   // an exponent of 0 leaves the point where it is
        {"d7E-0", 7.0, true},
        {"d1E", 1.0, true},       // a marker without exponent digits
        {"d1E-", 1.0, true},
        {"d0E5", 0.0, true},
        {"h1X10", 18446744073709551616.0, true},  // the exponent is sixteen in base 16
        {"h2.5X1", 37.0, false},
        {"h2.5X2", 592.0, true},
        {"hEX1", 224.0, true},    // E is a digit in base 16; X marks the exponent
        {"tEX2", 1584.0, true},
        {"b1X11", 8.0, true},
        {"b1X-1", 0.5, false},
        {"o1E2", 64.0, true},
    };
    ExpectItems(kCases, std::size(kCases));
}

TEST(NumberItemReading, LongMantissaWithExponent)
{
    // 1000 nines with the point moved 990 places left: 9999999999.999... rounds to 1e10.
    bool bIsInteger = true;
    EXPECT_DOUBLE_EQ(ReadItem("d" + std::string(1000, '9') + "E-990", bIsInteger), 1e10);
    EXPECT_FALSE(bIsInteger);
    // ".000...015" times 10^1102 leaves the point after the last digit.
    std::string sItem = "d." + std::string(1100, '0') + "15";
    EXPECT_DOUBLE_EQ(ReadItem(sItem + "E1102", bIsInteger), 15.0);
    EXPECT_FALSE(bIsInteger);
    EXPECT_DOUBLE_EQ(ReadItem(sItem + "E1103", bIsInteger), 150.0);
    EXPECT_TRUE(bIsInteger);
}

TEST(NumberItemReading, HugeExponentsNeitherOverrunNorHang)
{
    // Powers of ten built digit by digit round once per digit: a relative tolerance.
    bool bIsInteger = false;
    EXPECT_NEAR(ReadItem("d1E300", bIsInteger) / 1e300, 1.0, 1e-13);
    EXPECT_TRUE(bIsInteger);
    EXPECT_NEAR(ReadItem("d1E-300", bIsInteger) / 1e-300, 1.0, 1e-13);
    EXPECT_FALSE(bIsInteger);
    EXPECT_NEAR(ReadItem("d1.7E308", bIsInteger) / 1.7e308, 1.0, 1e-13);

    const SQXItemCase kCases[] = {
        {"d1E309", kInfinity, true},
        {"d1E400", kInfinity, true},
        {"d1E1000000", kInfinity, true},
        {"d1E99999999999999999999999999999", kInfinity, true},
        {"d1E-400", 0.0, false},
        {"d1E-1000000", 0.0, false},
        {"d1E-99999999999999999999999999999", 0.0, false},
        {"d0E99999999999999999999999999999", 0.0, true},  // 0, not 0 times infinity
        {"d0.0E-99999999999999999999", 0.0, false},
        {"hFX-FFFFFFFFFFFFFFFFFFFF", 0.0, false},
        // Base 2 reaches furthest: 2^1023, 2^1024, the smallest subnormal 2^-1074 and
        // half of it, then exponents at and past the most zeros the digits are given.
        {"b1X1111111111", std::ldexp(1.0, 1023), true},
        {"b1X10000000000", kInfinity, true},
        {"b1X-10000110010", std::ldexp(1.0, -1074), false},
        {"b1X-10000110011", 0.0, false},
        {"b1X10001001100", kInfinity, true},
        {"b1X10001001101", kInfinity, true},
        {"b1X-10001001101", 0.0, false},
        {"b1X-10001001110", 0.0, false},
    };
    ExpectItems(kCases, std::size(kCases));
}

TEST(NumberItemReading, UnknownBaseLetterOrNullReadsZero)
{
    for (const char* pszItem : {"q12", "X12", "", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(pszItem ? pszItem : "(null)");
        bool bIsInteger = false;
        bool bOther = false;
        EXPECT_EQ(QXU_ConvertNumberToBaseTen(pszItem, bIsInteger, bOther), 0.0);
        EXPECT_TRUE(bIsInteger);
    }
}

TEST(BaseConversionConstants, LettersAndDigitSets)
{
    struct Case { char cLetter; long lBase; const char* pszDigits; };
    const Case kCases[] = {
        {'B', 2, "0123456789ABCDEF"}, {'b', 2, "0123456789ABCDEF"},
        {'O', 8, "0123456789ABCDEF"}, {'o', 8, "0123456789ABCDEF"},
        {'D', 10, "0123456789ABCDEF"}, {'d', 10, "0123456789ABCDEF"},
        {'T', 12, "0123456789DE"}, {'t', 12, "0123456789DE"},
        {'H', 16, "0123456789ABCDEF"}, {'h', 16, "0123456789ABCDEF"}, {'x', 16, "0123456789ABCDEF"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.cLetter);
        long lBase = 0;
        const char* pszDigits = nullptr;
        ASSERT_TRUE(QXU_GetBaseConversionConstants(c.cLetter, lBase, pszDigits));
        EXPECT_EQ(lBase, c.lBase);
        EXPECT_STREQ(pszDigits, c.pszDigits);
    }
    for (char cLetter : {'X', 'q', '\0', '2'}) {
        long lBase = 7;
        const char* pszDigits = "";
        EXPECT_FALSE(QXU_GetBaseConversionConstants(cLetter, lBase, pszDigits));
        EXPECT_EQ(lBase, 0);
        EXPECT_EQ(pszDigits, nullptr);
    }
}

TEST(DigitTextHelpers, HornerAndFractionAndUnusableBases)
{
    const char* pszHex = "0123456789ABCDEF";
    EXPECT_EQ(QXU_ConvertIntegerToBaseTenLong("FFFFFFFFFFFFFFFF", 16, pszHex), ULLONG_MAX);
    EXPECT_EQ(QXU_ConvertIntegerToBaseTenDouble("FFFFFFFFFFFFFFFF", 16, pszHex), 18446744073709551616.0);
    EXPECT_EQ(QXU_ConvertFractionToBaseTen("8", 16, pszHex), 0.5);
    EXPECT_EQ(QXU_ConvertFractionToBaseTen("0001", 2, pszHex), 0.0625);
    EXPECT_EQ(QXU_ConvertIntegerToBaseTenLong("", 10, pszHex), 0u);
    EXPECT_EQ(QXU_ConvertFractionToBaseTen("", 10, pszHex), 0.0);
    // A base of 0, one the digit set cannot serve, or no digit set reads as 0.
    EXPECT_EQ(QXU_ConvertFractionToBaseTen("1", 0, pszHex), 0.0);
    EXPECT_EQ(QXU_ConvertIntegerToBaseTenLong("1", 16, "0123456789DE"), 0u);
    EXPECT_EQ(QXU_ConvertIntegerToBaseTenDouble("1", 10, nullptr), 0.0);
    EXPECT_EQ(QXU_ConvertIntegerToBaseTenDouble(nullptr, 10, pszHex), 0.0);

    char szText[80];
    EXPECT_STREQ(QXU_ConvertIntegerFromBaseTen(ULLONG_MAX, 2, pszHex, szText, sizeof szText),
                 std::string(64, '1').c_str());
    EXPECT_STREQ(QXU_ConvertIntegerFromBaseTen(0, 16, pszHex, szText, sizeof szText), "");
    EXPECT_STREQ(QXU_ConvertIntegerFromBaseTen(255, 0, pszHex, szText, sizeof szText), "");
    EXPECT_STREQ(QXU_ConvertFractionFromBaseTen(0.5, 1, pszHex, 5, szText, sizeof szText), "");
    // Only a fraction has digits; a negative one never reaches 1 and gives zeros.
    EXPECT_STREQ(QXU_ConvertFractionFromBaseTen(2.5, 16, pszHex, 5, szText, sizeof szText), "0");
    EXPECT_STREQ(QXU_ConvertFractionFromBaseTen(kInfinity, 16, pszHex, 5, szText, sizeof szText), "0");
    EXPECT_STREQ(QXU_ConvertFractionFromBaseTen(-0.5, 16, pszHex, 2, szText, sizeof szText), "000");
}

struct SQXTextCase {
    double dValue;
    char cBase;
    char cRadix;
    int nPrecision;
    const char* pszText;
};

std::string WriteBased(double dValue, char cBase, char cRadix, int nPrecision)
{
    char szText[kBasedTextCapacity];
    std::memset(szText, '#', sizeof szText);
    char* pszResult = QXU_ConvertNumberFromBaseTen(dValue, cBase, cRadix, nPrecision, szText, sizeof szText);
    EXPECT_EQ(pszResult, szText);
    return szText;
}

TEST(BasedText, LabelsDigitsAndFractions)
{
    const SQXTextCase kCases[] = {
        {0.5, 'B', 'P', 12, "0b.1"},
        {5.0, 'B', 'P', 12, "0b101.0"},
        {0.75, 'B', 'P', 12, "0b.11"},
        {0.75, 'B', 'P', 0, "0b.1"},   // one digit, cut rather than rounded
        {0.75, 'B', 'P', -4, "0b.1"},  // at least one digit
        {255.5, 'H', 'P', 3, "0xFF.8"},
        {255.5, 'h', 'P', 3, "0xFF.8"},
        {255.5, 'H', 'C', 3, "0xFF,8"},
        {1.0 / 3.0, 'H', 'P', 3, "0x.5555"},
        {2.0 / 3.0, 'H', 'P', 3, "0x.AAAA"},  // truncated: no rounding up to B
        {0.0, 'H', 'P', 12, "0x.0"},
        {-0.0, 'H', 'P', 12, "0x.0"},
        {8.0, 'O', 'P', 12, "0o10.0"},
        {131.0, 'T', 'P', 12, "0tDE.0"},
        {10.5, 'T', 'P', 12, "0tD.6"},
        {1234.5, 'D', 'C', 12, "0d1234,5"},
        {9223372036854775808.0, 'H', 'P', 12, "0x8000000000000000.0"},
        {18446744073709549568.0, 'H', 'P', 12, "0xFFFFFFFFFFFFF800.0"},  // the largest double below 2^64
    };
    for (const SQXTextCase& c : kCases) {
        SCOPED_TRACE(c.pszText);
        EXPECT_EQ(WriteBased(c.dValue, c.cBase, c.cRadix, c.nPrecision), c.pszText);
    }
}

TEST(BasedText, NegativeValues)
{
    const SQXTextCase kCases[] = {
        {-1.0, 'H', 'P', 12, "0xFFFFFFFFFFFFFFFF.0"},  // 64-bit two's complement
        {-255.0, 'H', 'P', 12, "0xFFFFFFFFFFFFFF01.0"},
        {-1.0, 'O', 'P', 12, "0o1777777777777777777777.0"},
        {-9223372036854775808.0, 'H', 'P', 12, "0x8000000000000000.0"},
        // The fraction of a negative value is written as its absolute value.
        {-2.5, 'H', 'P', 12, "0xFFFFFFFFFFFFFFFE.8"},
        // Two's complement cannot show the sign of a whole part of 0, nor of one
        // below -2^63: a "-" does.
        {-0.5, 'H', 'P', 12, "-0x.8"},
        {-0.25, 'B', 'C', 12, "-0b,01"},
        {-18446744073709551616.0, 'H', 'P', 12, "-0x10000000000000000.0"},
        {-1e20, 'D', 'P', 12, "-0d100000000000000000000.0"},
    };
    for (const SQXTextCase& c : kCases) {
        SCOPED_TRACE(c.dValue);
        EXPECT_EQ(WriteBased(c.dValue, c.cBase, c.cRadix, c.nPrecision), c.pszText);
    }
    EXPECT_EQ(WriteBased(-1.75, 'B', 'P', 12), "0b" + std::string(64, '1') + ".11");
}

TEST(BasedText, WholePartsBeyondSixtyFourBits)
{
    EXPECT_EQ(WriteBased(18446744073709551616.0, 'H', 'P', 12), "0x10000000000000000.0");
    EXPECT_EQ(WriteBased(std::ldexp(1.0, 100) + std::ldexp(1.0, 60), 'H', 'P', 12),
              "0x10000000001000000000000000.0");
    EXPECT_EQ(WriteBased(1e20, 'D', 'P', 12), "0d100000000000000000000.0");
    EXPECT_EQ(WriteBased(1e300, 'D', 'P', 12).substr(0, 18), "0d1000000000000000");
    EXPECT_EQ(WriteBased(1e300, 'D', 'P', 12).size(), 2u + 301u + 2u);
    // The largest double: 53 ones and 971 zeros in base 2, the longest whole part.
    std::string sMax = "0b" + std::string(53, '1') + std::string(971, '0') + ".0";
    EXPECT_EQ(WriteBased(DBL_MAX, 'B', 'P', 12), sMax);
    EXPECT_EQ(WriteBased(-DBL_MAX, 'B', 'P', 12), "-" + sMax);
}

TEST(BasedText, InfinitiesAndNaN)
{
    EXPECT_EQ(WriteBased(kInfinity, 'H', 'P', 12), "inf");
    EXPECT_EQ(WriteBased(-kInfinity, 'B', 'P', 12), "-inf");
    EXPECT_EQ(WriteBased(std::nan(""), 'O', 'P', 12), "nan");
    EXPECT_EQ(WriteBased(-std::nan(""), 'T', 'P', 12), "nan");
}

TEST(BasedText, FractionDigitsStopAt127)
{
    // Every double's digits end in base 2, but these only after about 155 places.
    const double dValue = std::ldexp(1.0 / 3.0, -100);
    for (int nPrecision : {126, 127, 500, INT_MAX}) {
        SCOPED_TRACE(nPrecision);
        std::string sText = WriteBased(dValue, 'B', 'P', nPrecision);
        EXPECT_EQ(sText, "0b." + std::string(101, '0') + "10101010101010101010101010");
    }
    EXPECT_EQ(WriteBased(dValue, 'B', 'P', 125).size(), 3u + 126u);
}

TEST(BasedText, UnknownBaseLetterGivesEmptyText)
{
    for (char cBase : {'X', 'q', '\0', 'E'}) {
        SCOPED_TRACE(static_cast<int>(cBase));
        EXPECT_EQ(WriteBased(255.5, cBase, 'P', 3), "");
    }
}

TEST(BasedText, NeverWritesPastTheBuffer)
{
    const double kValues[] = {255.5, -1.0, -0.5, DBL_MAX, 1.0 / 3.0, kInfinity};
    for (double dValue : kValues) {
        std::string sFull = WriteBased(dValue, 'B', 'C', 200);
        for (std::size_t cb : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{3},
                               std::size_t{4}, std::size_t{10}, std::size_t{66}, std::size_t{195}}) {
            SCOPED_TRACE(::testing::Message() << dValue << " in " << cb << " bytes");
            char szText[256];
            std::memset(szText, '#', sizeof szText);
            EXPECT_EQ(QXU_ConvertNumberFromBaseTen(dValue, 'B', 'C', 200, szText, cb), szText);
            for (std::size_t i = cb; i < sizeof szText; ++i)
                ASSERT_EQ(szText[i], '#') << "byte " << i;
            if (cb > 0) {
                EXPECT_EQ(std::string(szText), sFull.substr(0, cb - 1));  // cut, always terminated
            }
        }
    }
    EXPECT_EQ(QXU_ConvertNumberFromBaseTen(1.0, 'H', 'P', 3, nullptr, 10), nullptr);
}

TEST(BasedText, HelpersNeverWritePastTheBuffer)
{
    const char* pszHex = "0123456789ABCDEF";
    char szText[8];
    std::memset(szText, '#', sizeof szText);
    QXU_ConvertIntegerFromBaseTen(ULLONG_MAX, 2, pszHex, szText, 4);
    EXPECT_STREQ(szText, "111");
    EXPECT_EQ(szText[4], '#');
    QXU_ConvertFractionFromBaseTen(1.0 / 3.0, 16, pszHex, 100, szText, 3);
    EXPECT_STREQ(szText, "55");
    EXPECT_EQ(szText[4], '#');
    QXU_ConvertFractionFromBaseTen(0.5, 16, pszHex, 100, szText, 0);
    EXPECT_EQ(szText[0], '5');
}

TEST(BasedText, PowerOfTwoBasesReadBackExactly)
{
    // In bases 2, 8 and 16 every step is exact, so text written at full precision
    // and read back as a number item gives the same double.
    struct Base { char cLetter; const char* pszLabel; char cItemLetter; };
    const Base kBases[] = {{'B', "0b", 'b'}, {'O', "0o", 'o'}, {'H', "0x", 'h'}};
    const double kValues[] = {0.1, 123.456, 1e10 + 0.5, std::ldexp(1.0, -20), 65535.99998474121, 1e18};
    for (const Base& b : kBases)
        for (double dValue : kValues) {
            SCOPED_TRACE(::testing::Message() << dValue << " in " << b.cLetter);
            std::string sText = WriteBased(dValue, b.cLetter, 'P', 126);
            ASSERT_EQ(sText.substr(0, 2), b.pszLabel);
            std::string sItem = b.cItemLetter + sText.substr(2);
            bool bIsInteger = true;
            EXPECT_EQ(ReadItem(sItem, bIsInteger), dValue);
        }
}

}  // namespace
