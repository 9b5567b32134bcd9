// Result text: numbers in every base, precision and radix mark, complex numbers in
// both coordinate forms, booleans and strings, the last real and imaginary results,
// and the values that leave the text as it was.

#include "QXDatum.h"
#include "QXExecutor.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <numbers>
#include <string>

namespace {

// Checks the text an executor writes for a formatted result, and the last real and imaginary
// results it keeps beside that text. Each test builds a fresh executor from a settings record,
// initializes it, then passes cells made by small factory helpers to the fixture's Format, which
// also checks that the returned pointer is the executor's last string result. Number cases run
// from one parameter table, while the fixture tests cover arrays, text length limits, polar
// ordinates, booleans, strings and values that leave the earlier text and results in place.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// One less than the buffer capacity, leaving room for the terminator, so every cut text is
// expected to be exactly this long.
constexpr std::size_t kMaxResultTextLength = CQXExecutor::kResultTextCapacity - 1;

// Defaults mean decimal base, point radix mark, rectangular form, degrees, 12 digits and true
// stored as 1. Designated initializers in the tests change single fields and leave the rest at
// these values.
struct SSettings {
    char cNumberBase = 'D';
    char cRadixMark = 'P';
    char cCoordinateFormat = 'R';
    char cAngleUnit = 'D';
    int nPrecision = 12;
    char cBooleanTrue = 'C';
};

// Stores one double as element 0 of a new number cell; the unique_ptr frees the cell when the
// test's temporary goes away.
std::unique_ptr<CQXDatum> MakeNumber(double dValue)
{
    auto pCell = std::make_unique<CQXDatum>(eQXTypeNumber, nullptr);
    pCell->SetValue(0, &dValue);
    return pCell;
}

// Element 0 holds the real part and element 1 the imaginary part.
std::unique_ptr<CQXDatum> MakeComplex(double dReal, double dImag)
{
    auto pCell = std::make_unique<CQXDatum>(eQXTypeComplex, nullptr);
    pCell->SetValue(0, &dReal);
    pCell->SetValue(1, &dImag);
    return pCell;
}

// The boolean is stored as a single byte, 1 or 0.
std::unique_ptr<CQXDatum> MakeBoolean(bool bValue)
{
    auto pCell = std::make_unique<CQXDatum>(eQXTypeBoolean, nullptr);
    unsigned char uByte = bValue ? 1 : 0;
    pCell->SetValue(0, &uByte);
    return pCell;
}

// The atom size counts the terminator, so a string of n characters takes n + 1 bytes and the empty
// string takes 1.
std::unique_ptr<CQXDatum> MakeString(const std::string& strText)
{
    auto pCell = std::make_unique<CQXDatum>();
    pCell->SetDatumAtomSize(static_cast<long>(strText.size()) + 1);
    pCell->SetDatumType(eQXTypeString);
    pCell->SetValue(0, strText.c_str());
    return pCell;
}

// Each context is made afresh: the radix mark and boolean true freeze at Initialize.
class ResultTextTest : public ::testing::Test {
protected:
    // Replaces any earlier executor, so a test that loops gets a fresh context each time. All
    // setters run before Initialize because some settings are fixed there, and EXPECT_TRUE lets a
    // failed Initialize be reported while the test goes on.
    CQXExecutor& MakeContext(const SSettings& tSettings)
    {
        m_pExecutor.reset(new CQXExecutor);
        m_pExecutor->SetAngleUnit(tSettings.cAngleUnit);
        m_pExecutor->SetRadixMark(tSettings.cRadixMark);
        m_pExecutor->SetBooleanTrue(tSettings.cBooleanTrue);
        m_pExecutor->SetNumberBase(tSettings.cNumberBase);
        m_pExecutor->SetCoordinateFormat(tSettings.cCoordinateFormat);
        m_pExecutor->SetFormattedResultPrecisionLimit(tSettings.nPrecision);
        EXPECT_TRUE(m_pExecutor->Initialize());
        return *m_pExecutor;
    }

    // Formats 'pCell' and checks that the text returned is the context's last result.
    std::string Format(CQXDatum* pCell)
    {
        // A null return is turned into "(null)" below, because building a std::string from a null
        // pointer is undefined.
        const char* pszText = m_pExecutor->FormatResultString(pCell);
        EXPECT_EQ(pszText, m_pExecutor->GetLastStringResult());
        return pszText ? pszText : "(null)";
    }

    // Owns the context that MakeContext returns by reference; the reference stays good only until
    // the next MakeContext call.
    std::unique_ptr<CQXExecutor> m_pExecutor;
};

// One row of the number table: settings, the value to format and the exact text expected.
struct SNumberCase {
    const char* pszName;
    SSettings tSettings;
    double dReal;
    double dImag;
    bool bComplex;  // a complex cell, even with imaginary part 0
    const char* pszExpected;
};

// Lets gtest show the case name in failure messages instead of dumping the record's bytes.
void PrintTo(const SNumberCase& c, std::ostream* pStream)
{
    *pStream << c.pszName;
}

// Worked numbers: octal 15.5 is 0o17.4 because 017 is 15 and .4 is 4/8, and 90 degrees in binary
// is 0b1011010, which is 64+16+8+2. Hexadecimal -1 and -250 millicles show the whole part as a
// 64-bit two's complement pattern, 2^64 - 250 being 0xFFFFFFFFFFFFFF06. A quarter turn is 100
// grads and 250 millicles. Other bases keep only the fraction digits the conversion makes, so
// binary 5 is 0b101.0 even at precision 12, and 0.75 has no whole digit. -2.125 is exact in
// binary, so its tie at two digits gives -2.12.
const SNumberCase kNumberCases[] = {
    // The worked examples.
    {"3.5 decimal", {}, 3.5, 0.0, false, "3.500000000000"},
    {"3.5 comma precision 2", {.cRadixMark = 'C', .nPrecision = 2}, 3.5, 0.0, false, "3,50"},
    {"2+3i rectangular", {.nPrecision = 1}, 2.0, 3.0, true, "( 2.0 |_ 3.0 )"},
    {"1+1i polar degrees", {.cCoordinateFormat = 'P', .nPrecision = 2}, 1.0, 1.0, true, "( 1.41 |/ 45.00 )"},
    {"-1+1i polar degrees", {.cCoordinateFormat = 'P', .nPrecision = 2}, -1.0, 1.0, true, "( 1.41 |/ 135.00 )"},
    {"0-2i polar radians", {.cCoordinateFormat = 'P', .cAngleUnit = 'R', .nPrecision = 3}, 0.0, -2.0, true,
     "( 2.000 |/ -1.571 )"},
    {"4+0i prints as a real", {}, 4.0, 0.0, true, "4.000000000000"},

    // Precision: "%.*f" rounds, precision 0 writes no radix mark.
    {"precision 0 rounds", {.nPrecision = 0}, 3.7, 0.0, false, "4"},
    {"1/3 precision 0", {.nPrecision = 0}, 1.0 / 3.0, 0.0, false, "0"},
    {"1/3 precision 1", {.nPrecision = 1}, 1.0 / 3.0, 0.0, false, "0.3"},
    {"1/3 precision 5", {.nPrecision = 5}, 1.0 / 3.0, 0.0, false, "0.33333"},
    {"1/3 precision 20", {.nPrecision = 20}, 1.0 / 3.0, 0.0, false, "0.33333333333333331483"},
    {"negative number", {.nPrecision = 2}, -2.125, 0.0, false, "-2.12"},

    // Radix mark 'C': replaced in decimal text, written by the conversion otherwise.
    {"comma decimal", {.cRadixMark = 'C'}, 1234.5, 0.0, false, "1234,500000000000"},
    {"comma hexadecimal", {.cNumberBase = 'H', .cRadixMark = 'C', .nPrecision = 3}, 255.5, 0.0, false, "0xFF,8"},
    {"comma decimal complex", {.cRadixMark = 'C', .nPrecision = 1}, 2.5, -1.5, true, "( 2,5 |_ -1,5 )"},
    {"comma hexadecimal complex", {.cNumberBase = 'H', .cRadixMark = 'C', .nPrecision = 3}, 255.5, 16.25, true,
     "( 0xFF,8 |_ 0x10,4 )"},

    // Numbers in every base.
    {"binary 5", {.cNumberBase = 'B'}, 5.0, 0.0, false, "0b101.0"},
    {"binary 0.75", {.cNumberBase = 'B'}, 0.75, 0.0, false, "0b.11"},
    {"octal 15.5", {.cNumberBase = 'O', .nPrecision = 3}, 15.5, 0.0, false, "0o17.4"},
    {"duodecimal 131", {.cNumberBase = 'T'}, 131.0, 0.0, false, "0tDE.0"},
    {"hexadecimal 255.5", {.cNumberBase = 'H', .nPrecision = 3}, 255.5, 0.0, false, "0xFF.8"},
    {"hexadecimal -1", {.cNumberBase = 'H'}, -1.0, 0.0, false, "0xFFFFFFFFFFFFFFFF.0"},
    {"hexadecimal 4+0i", {.cNumberBase = 'H'}, 4.0, 0.0, true, "0x4.0"},

    // Complex numbers in other bases, both forms.
    {"binary polar", {.cNumberBase = 'B', .cCoordinateFormat = 'P'}, 0.0, 2.0, true, "( 0b10.0 |/ 0b1011010.0 )"},
    {"octal rectangular", {.cNumberBase = 'O', .nPrecision = 3}, 8.5, 1.0, true, "( 0o10.4 |_ 0o1.0 )"},
    {"duodecimal polar grads", {.cNumberBase = 'T', .cCoordinateFormat = 'P', .cAngleUnit = 'G'}, 0.0, 1.0, true,
     "( 0t1.0 |/ 0t84.0 )"},
    {"hexadecimal polar millicles", {.cNumberBase = 'H', .cCoordinateFormat = 'P', .cAngleUnit = 'M'}, 0.0, -1.0,
     true, "( 0x1.0 |/ 0xFFFFFFFFFFFFFF06.0 )"},
    {"hexadecimal rectangular", {.cNumberBase = 'H', .nPrecision = 3}, 255.5, 16.25, true, "( 0xFF.8 |_ 0x10.4 )"},

    // An imaginary part of exactly zero, negative zero included, prints as a real.
    {"-0.0i rectangular", {.nPrecision = 1}, 3.0, -0.0, true, "3.0"},
    {"-0.0i polar", {.cCoordinateFormat = 'P', .nPrecision = 1}, 3.0, -0.0, true, "3.0"},
    {"0i polar", {.cCoordinateFormat = 'P', .nPrecision = 1}, -3.0, 0.0, true, "-3.0"},

    // A NaN imaginary part is not zero.
    {"NaN imaginary", {.nPrecision = 3}, 1.0, kNaN, true, "( 1.000 |_ nan )"},
    {"NaN imaginary hexadecimal", {.cNumberBase = 'H'}, 1.0, kNaN, true, "( 0x1.0 |_ nan )"},

    // Angles: the left half-plane beyond 90 degrees, negative imaginary parts negative.
    {"1-1i", {.cCoordinateFormat = 'P', .nPrecision = 2}, 1.0, -1.0, true, "( 1.41 |/ -45.00 )"},
    {"-1-1i", {.cCoordinateFormat = 'P', .nPrecision = 2}, -1.0, -1.0, true, "( 1.41 |/ -135.00 )"},
    {"0+1i grads", {.cCoordinateFormat = 'P', .cAngleUnit = 'G', .nPrecision = 2}, 0.0, 1.0, true,
     "( 1.00 |/ 100.00 )"},
    {"0-1i millicles", {.cCoordinateFormat = 'P', .cAngleUnit = 'M', .nPrecision = 2}, 0.0, -1.0, true,
     "( 1.00 |/ -250.00 )"},
    {"3+4i polar", {.cCoordinateFormat = 'P', .cAngleUnit = 'R', .nPrecision = 6}, 3.0, 4.0, true,
     "( 5.000000 |/ 0.927295 )"},
};

// Runs the fixture once for each row of kNumberCases.
class ResultTextNumberTest : public ResultTextTest, public ::testing::WithParamInterface<SNumberCase> {};

TEST_P(ResultTextNumberTest, WritesTextAndLastResults)
{
    // A polar case still leaves the rectangular parts as the last results, never the radius and
    // angle.
    const SNumberCase& c = GetParam();
    CQXExecutor& executor = MakeContext(c.tSettings);
    // For a plain number dImag is 0.0, so the imaginary result must read zero.
    auto pCell = c.bComplex ? MakeComplex(c.dReal, c.dImag) : MakeNumber(c.dReal);
    EXPECT_EQ(Format(pCell.get()), c.pszExpected);
    EXPECT_EQ(executor.GetLastRealResult(), c.dReal);
    // NaN never equals itself, so a NaN imaginary part is checked with isnan.
    if (std::isnan(c.dImag))
        EXPECT_TRUE(std::isnan(executor.GetLastImagResult()));
    else
        EXPECT_EQ(executor.GetLastImagResult(), c.dImag);
}

// ValuesIn keeps the table's order, and PrintTo supplies each case's name in messages.
INSTANTIATE_TEST_SUITE_P(Cases, ResultTextNumberTest, ::testing::ValuesIn(kNumberCases));

// The earlier complex result leaves 2.0 behind, so a real must reset the imaginary result to zero.
TEST_F(ResultTextTest, ARealReplacesAPreviousImaginaryResult)
{
    CQXExecutor& executor = MakeContext({});
    Format(MakeComplex(1.0, 2.0).get());
    Format(MakeNumber(7.0).get());
    EXPECT_EQ(executor.GetLastRealResult(), 7.0);
    EXPECT_EQ(executor.GetLastImagResult(), 0.0);
}

// An array of three numbers holding 0, 10 and 20. Only the current element, index 2, is formatted,
// at precision 1. Each setter returns 0 on success.
TEST_F(ResultTextTest, TheCurrentElementOfAnArrayIsWritten)
{
    MakeContext({.nPrecision = 1});
    CQXDatum cell(eQXTypeNumber, nullptr);
    ASSERT_EQ(cell.SetIsArray(1, 3L), 0);
    for (long i = 0; i < 3; ++i) {
        double dValue = 10.0 * static_cast<double>(i);
        ASSERT_EQ(cell.SetValue(0, &dValue, i), 0);
    }
    ASSERT_EQ(cell.SetCurrentElement(2), 0);
    EXPECT_EQ(Format(&cell), "20.0");
}

// However large the precision, printf gets at most kMaxFormattedFractionDigits and
// the text is cut at 1023 characters.
TEST_F(ResultTextTest, AHugePrecisionIsCutSafelyAt1023Characters)
{
    // 3.5 needs only "3.5" and then zeros up to the limit, so every character from index 3 on must
    // be '0'.
    MakeContext({.nPrecision = 100000});
    std::string strText = Format(MakeNumber(3.5).get());
    ASSERT_EQ(strText.size(), kMaxResultTextLength);
    EXPECT_EQ(strText.substr(0, 6), "3.5000");
    EXPECT_EQ(strText.find_first_not_of('0', 3), std::string::npos);

    // DBL_MAX has 309 whole digits, so most of the text is the fraction before the cut.
    strText = Format(MakeNumber(DBL_MAX).get());
    ASSERT_EQ(strText.size(), kMaxResultTextLength);
    EXPECT_EQ(strText.substr(0, 17), "17976931348623157");

    // Only the opening of the real part fits, because the cut falls inside it.
    strText = Format(MakeComplex(2.0, 3.0).get());
    ASSERT_EQ(strText.size(), kMaxResultTextLength);
    EXPECT_EQ(strText.substr(0, 7), "( 2.000");
}

TEST_F(ResultTextTest, AHugePrecisionInAnotherBaseStopsAtTheConversionsDigits)
{
    // In hexadecimal 3.5 ends after one fraction digit, however large the precision.
    MakeContext({.cNumberBase = 'H', .nPrecision = 100000});
    EXPECT_EQ(Format(MakeNumber(3.5).get()), "0x3.8");
    // 2^-600 has 150 zero digits before its only 1 in base 16.
    const double dTiny = std::ldexp(1.0, -600);
    // The expected text holds kMaxBasedFractionDigits zeros and no whole digit, so the digit cap
    // comes before the tiny value's one nonzero digit.
    const std::string strTiny = "0x." + std::string(kMaxBasedFractionDigits, '0');
    EXPECT_EQ(Format(MakeNumber(dTiny).get()), strTiny);
    EXPECT_EQ(Format(MakeComplex(dTiny, dTiny).get()), "( " + strTiny + " |_ " + strTiny + " )");
}

TEST_F(ResultTextTest, AComplexTextTooLongForTheBufferIsCutAt1023Characters)
{
    // DBL_MAX in binary has 1024 whole digits, longer than the whole buffer, so only the length
    // and the opening are checked.
    MakeContext({.cNumberBase = 'B', .nPrecision = 100000});
    // Each ordinate has 1024 binary whole digits, so the second never fits.
    std::string strText = Format(MakeComplex(DBL_MAX, -DBL_MAX).get());
    ASSERT_EQ(strText.size(), kMaxResultTextLength);
    EXPECT_EQ(strText.substr(0, 5), "( 0b1");
}

TEST_F(ResultTextTest, PolarRadiusDoesNotOverflowForHugeOrdinates)
{
    CQXExecutor& executor = MakeContext({.cCoordinateFormat = 'P', .nPrecision = 2});
    // Squaring 1e200 overflows a double, so the expected radius holds only if the parts are never
    // squared directly.
    double dRadius = executor.GetRadiusOrdinate(1e200, 1e200);
    EXPECT_DOUBLE_EQ(dRadius, std::numbers::sqrt2 * 1e200);
    // The radius of about 1.41e200 prints as 201 digits starting "14142", well under the cut, so
    // the closing angle text stays whole.
    std::string strText = Format(MakeComplex(1e200, 1e200).get());
    EXPECT_EQ(strText.substr(0, 7), "( 14142");
    EXPECT_EQ(strText.find("inf"), std::string::npos);
    EXPECT_EQ(strText.substr(strText.size() - 11), " |/ 45.00 )");
}

TEST_F(ResultTextTest, PolarOrdinatesOfOrdinaryNumbers)
{
    struct Case { char cAngleUnit; double dReal; double dImag; double dRadius; double dTheta; };
    // The negative real axis in grads gives a positive half turn, 200, and a pure negative
    // imaginary in degrees gives -90.
    const Case kCases[] = {
        {'R', 3.0, 4.0, 5.0, std::atan2(4.0, 3.0)},
        {'D', -1.0, 1.0, std::numbers::sqrt2, 135.0},
        {'D', 0.0, -2.0, 2.0, -90.0},
        {'G', -1.0, 0.0, 1.0, 200.0},
        {'M', 0.0, 1.0, 1.0, 250.0},
    };
    for (const Case& c : kCases) {
        // The loop makes one context for each unit, since the angle unit is part of the settings.
        SCOPED_TRACE(testing::Message() << c.cAngleUnit << " " << c.dReal << " " << c.dImag);
        CQXExecutor& executor = MakeContext({.cAngleUnit = c.cAngleUnit});
        EXPECT_DOUBLE_EQ(executor.GetRadiusOrdinate(c.dReal, c.dImag), c.dRadius);
        EXPECT_DOUBLE_EQ(executor.GetThetaOrdinate(c.dReal, c.dImag), c.dTheta);
    }
}

// Shortened angle factors would show in the twelfth digit (90.000000000028 degrees).
TEST_F(ResultTextTest, PolarAnglesAreExactAtTwelveDigits)
{
    struct Case { char cAngleUnit; double dImag; const char* pszText; };
    // At the default 12 digits each quarter turn must print with only zeros after the radix mark.
    const Case kCases[] = {
        {'D', 1.0, "( 1.000000000000 |/ 90.000000000000 )"},
        {'D', -1.0, "( 1.000000000000 |/ -90.000000000000 )"},
        {'G', 1.0, "( 1.000000000000 |/ 100.000000000000 )"},
        {'M', 1.0, "( 1.000000000000 |/ 250.000000000000 )"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszText);
        MakeContext({.cCoordinateFormat = 'P', .cAngleUnit = c.cAngleUnit});
        EXPECT_EQ(Format(MakeComplex(0.0, c.dImag).get()), c.pszText);
    }
}

TEST_F(ResultTextTest, BooleansAreWordsWithTheContextsTrueValue)
{
    struct Case { char cBooleanTrue; bool bValue; const char* pszText; double dReal; };
    // The text is always "true" or "false"; only the last real result depends on the true setting,
    // 1 for 'C' and -1 for 'N'.
    const Case kCases[] = {
        {'C', true, "true", 1.0},
        {'N', true, "true", -1.0},
        {'C', false, "false", 0.0},
        {'N', false, "false", 0.0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.cBooleanTrue << " " << c.bValue);
        CQXExecutor& executor = MakeContext({.cBooleanTrue = c.cBooleanTrue});
        // A complex result is written first so the test can see both numeric results reset.
        Format(MakeComplex(5.0, 6.0).get());
        EXPECT_EQ(Format(MakeBoolean(c.bValue).get()), c.pszText);
        EXPECT_EQ(executor.GetLastRealResult(), c.dReal);
        EXPECT_EQ(executor.GetLastImagResult(), 0.0);
    }
}

TEST_F(ResultTextTest, StringsAreCopiedAndClearTheNumericResults)
{
    CQXExecutor& executor = MakeContext({});
    Format(MakeComplex(5.0, 6.0).get());
    // A string result sets both numeric results to zero, and its text is returned unchanged.
    EXPECT_EQ(Format(MakeString("hello, world").get()), "hello, world");
    EXPECT_EQ(executor.GetLastRealResult(), 0.0);
    EXPECT_EQ(executor.GetLastImagResult(), 0.0);
    EXPECT_EQ(Format(MakeString("").get()), "");
}

TEST_F(ResultTextTest, ALongStringIsCutTo1023Characters)
{
    MakeContext({});
    std::string strLong;
    // 2000 letters repeating a to z, nearly twice the buffer, so the expected text is the first
    // 1023 of them.
    for (int i = 0; i < 2000; ++i)
        strLong += static_cast<char>('a' + i % 26);
    EXPECT_EQ(Format(MakeString(strLong).get()), strLong.substr(0, kMaxResultTextLength));
}

// Host storage of a fixed-length string need not hold a terminator in its element.
TEST_F(ResultTextTest, AFixedStringIsReadNoFurtherThanItsElement)
{
    MakeContext({});
    // Eight letters with no terminator, so a read past the element would show in the text. The
    // buffer is declared before the cell, so it is destroyed after it.
    auto pHostText = std::make_unique<char[]>(8);
    std::memcpy(pHostText.get(), "ABCDEFGH", 8);
    CQXDatum cell;
    // The cell does not own the host buffer, which the unique_ptr frees.
    cell.SetOwnsValue(false);
    cell.SetDatumAtomSize(8);
    cell.SetDatumType(eQXTypeString);
    cell.SetValuePointer(pHostText.get());
    // The atom size of 8 bounds the read.
    EXPECT_EQ(Format(&cell), "ABCDEFGH");
}

TEST_F(ResultTextTest, AHeapStringIsItsWholeText)
{
    MakeContext({});
    // A heap string has no atom size set, so its text runs to the host array's terminator.
    char szHostText[] = "linked host text";
    CQXDatum cell;
    cell.SetOwnsValue(false);
    cell.SetDatumType(eQXTypeHeapString);
    cell.SetValuePointer(szHostText);
    EXPECT_EQ(Format(&cell), "linked host text");
}

TEST_F(ResultTextTest, NoValueOrAnUndefinedOneGivesAnEmptyText)
{
    CQXExecutor& executor = MakeContext({});
    CQXDatum undefined;
    ASSERT_EQ(undefined.GetDataType(), eQXTypeUndefined);
    // Both a null cell and a default-constructed one, whose type is undefined, must give empty
    // text and zero results.
    for (CQXDatum* pCell : {static_cast<CQXDatum*>(nullptr), &undefined}) {
        SCOPED_TRACE(pCell ? "undefined" : "null");
        Format(MakeComplex(5.0, 6.0).get());
        EXPECT_EQ(Format(pCell), "");
        EXPECT_EQ(executor.GetLastRealResult(), 0.0);
        EXPECT_EQ(executor.GetLastImagResult(), 0.0);
    }
}

TEST_F(ResultTextTest, AValueWithoutStorageOrTextLeavesEverythingAsItWas)
{
    CQXExecutor& executor = MakeContext({.nPrecision = 1});
    // A number cell that owns no value has no storage at all, while a date cell has storage but no
    // text form.
    CQXDatum unstored;
    unstored.SetOwnsValue(false);
    unstored.SetDatumType(eQXTypeNumber);
    ASSERT_EQ(unstored.GetValue(), nullptr);
    CQXDatum date(eQXTypeDate, nullptr);
    ASSERT_NE(date.GetValue(), nullptr);
    for (CQXDatum* pCell : {&unstored, &date}) {
        SCOPED_TRACE(pCell == &date ? "date" : "no storage");
        Format(MakeComplex(5.0, 6.0).get());
        // The returned text is still the earlier complex text, and both numeric results keep 5 and
        // 6.
        EXPECT_EQ(Format(pCell), "( 5.0 |_ 6.0 )");
        EXPECT_EQ(executor.GetLastRealResult(), 5.0);
        EXPECT_EQ(executor.GetLastImagResult(), 6.0);
    }
}

TEST_F(ResultTextTest, AContextWhoseBuffersAreGoneWritesNothing)
{
    CQXExecutor& executor = MakeContext({});
    // CleanUp releases the context's buffers, so FormatResultString returns null. It is called
    // directly because Format would compare that null with the last string result.
    executor.CleanUp();
    EXPECT_EQ(executor.FormatResultString(MakeNumber(1.0).get()), nullptr);
}

}  // namespace
