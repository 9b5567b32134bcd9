// The caller's output buffer and the size estimate: the buffer grows to the estimate
// and further to whatever the text needs, never shrinks, and an estimate that would
// overflow is refused.

#include "ConverterFixture.h"
#include "QXErrorID.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Three bytes per character plus 64; -1 for a negative length or for a product that would not fit
// in a long.
TEST(ConversionBuffer, EstimateIsThreeTimesTheLengthAndSixtyFour)
{
    EXPECT_EQ(CQXPostFixer::EstimateConvertedSize(0L), 64);
    EXPECT_EQ(CQXPostFixer::EstimateConvertedSize(10L), 94);
    EXPECT_EQ(CQXPostFixer::EstimateConvertedSize(10000L), 30064);
    // The text form counts the string's 11 characters, so 3 * 11 + 64 = 97; a null text counts as
    // length 0.
    EXPECT_EQ(CQXPostFixer::EstimateConvertedSize("a = 2*(3+4)"), 97);
    EXPECT_EQ(CQXPostFixer::EstimateConvertedSize(static_cast<const char*>(nullptr)), 64);
    // This is the largest length whose 3n + 64 still fits in a long; one more makes 3n exceed
    // LONG_MAX - 64, so that length gives -1.
    const long lLargest = (LONG_MAX - 64) / 3;
    EXPECT_EQ(CQXPostFixer::EstimateConvertedSize(lLargest), 3 * lLargest + 64);
    EXPECT_EQ(CQXPostFixer::EstimateConvertedSize(lLargest + 1), -1);
    EXPECT_EQ(CQXPostFixer::EstimateConvertedSize(-1L), -1);
}

TEST(ConversionBuffer, LengthWhoseEstimateWouldOverflowIsRefused)
{
    CTestConverter converter;
    char* pszBuffer = nullptr;
    long lCapacity = 0;
    // It starts at -1 so the check below shows that the refused call writes 0 into it.
    long lLength = -1;
    // The length is refused before a byte of the text is read.
    EXPECT_EQ(converter.Converter().ConvertExpression("x", LONG_MAX / 3, pszBuffer, lCapacity, lLength),
              kErrorOutOfMemory);
    // LONG_MAX / 3 lies above that largest length, so no buffer is allocated and the pointer stays
    // null.
    EXPECT_EQ(pszBuffer, nullptr);
    EXPECT_EQ(lLength, 0);
    // A negative length and a null text are refused as bad expressions, not as out-of-memory.
    EXPECT_EQ(converter.Converter().ConvertExpression("x", -1, pszBuffer, lCapacity, lLength), kErrorBadExpression);
    EXPECT_EQ(converter.Converter().ConvertExpression(nullptr, 1, pszBuffer, lCapacity, lLength),
              kErrorBadExpression);
    std::free(pszBuffer);
}

TEST(ConversionBuffer, TenThousandCharacterTextGrowsTheBufferToTheEstimate)
{
    CTestConverter converter;
    // 1024 bytes, below the 30064 this text needs; the fixture releases the buffer with free, so
    // it comes from calloc.
    converter.BufferSize() = 1024;
    converter.Buffer() = static_cast<char*>(std::calloc(1024, 1));
    // 1 + 9996 + 3 = 10000 characters, mostly blanks, so the output is short but the estimate is
    // not.
    std::string strText = "a" + std::string(9996, ' ') + "+ b";
    ASSERT_EQ(strText.size(), 10000u);
    SConversion result = converter.Convert(strText);
    EXPECT_EQ(result.lError, 0);
    EXPECT_EQ(result.strPostfix, "@a@b!1101.2;");
    // The buffer grows to exactly 3 * 10000 + 64, although the output needs far less.
    EXPECT_EQ(converter.BufferSize(), 30064);
}

TEST(ConversionBuffer, GrowsPastTheEstimateWhenTheTextNeedsMore)
{
    CTestConverter converter;
    std::string strText = "a";
    std::string strExpected = "@a";
    // 6001 characters give an estimate of 18067, but the output needs 2 + 9 * 3000 + 1 = 27003
    // bytes, so one growth to the estimate is not enough.
    for (int i = 0; i < 3000; ++i) {
        strText += "+a";
        strExpected += "@a!1101.2";
    }
    strExpected += ";";
    long lEstimate = CQXPostFixer::EstimateConvertedSize(static_cast<long>(strText.size()));
    ASSERT_GT(static_cast<long>(strExpected.size()), lEstimate);
    SConversion result = converter.Convert(strText);
    EXPECT_EQ(result.lError, 0);
    EXPECT_EQ(result.strPostfix, strExpected);
    EXPECT_GE(converter.BufferSize(), static_cast<long>(strExpected.size()) + 1);
    EXPECT_EQ(converter.Buffer()[strExpected.size()], '\0');

    // Nested levels and right-associative chains grow the saved texts as well.
    std::string strNested = std::string(400, '(') + "1" + std::string(400, ')');
    result = converter.Convert(strNested);
    EXPECT_EQ(result.lError, 0);
    EXPECT_EQ(result.strPostfix, "#d1;");
    // 4001 characters give an estimate of 12067, while the output needs 2 + 2 * 2000 + 6 * 2000 +
    // 1 = 16003 bytes.
    std::string strChain = "a";
    std::string strChainPostfix = "@a";
    std::string strCounts;
    for (int i = 0; i < 2000; ++i) {
        strChain += "=a";
        strChainPostfix += "@a";
        strCounts += "!101.2";
    }
    result = converter.Convert(strChain);
    EXPECT_EQ(result.lError, 0);
    EXPECT_EQ(result.strPostfix, strChainPostfix + strCounts + ";");
}

TEST(ConversionBuffer, NeverShrinksAndKeepsNoStaleText)
{
    CTestConverter converter;
    // The buffer is filled with 'z' and left unterminated, so any stale byte would show in the
    // output.
    converter.BufferSize() = 100000;
    converter.Buffer() = static_cast<char*>(std::malloc(100000));
    std::memset(converter.Buffer(), 'z', 100000);
    SConversion result = converter.Convert(std::string(2000, '1'));
    EXPECT_EQ(result.lError, kErrorUnknownToken);
    EXPECT_EQ(converter.Buffer()[0], '\0') << "a failure leaves the output empty";
    result = converter.Convert("x");
    EXPECT_EQ(result.strPostfix, "@x;");
    // The capacity stays at 100000 although four bytes would do.
    EXPECT_EQ(converter.BufferSize(), 100000);
    EXPECT_STREQ(converter.Buffer(), "@x;");
}

TEST(ConversionBuffer, NulTerminatedFormConvertsTheWholeText)
{
    CTestConverter converter;
    char* pszBuffer = nullptr;
    long lCapacity = 0;
    // Without a length the text is read up to its terminator, and a null buffer gets the estimate
    // of the whole text.
    EXPECT_EQ(converter.Converter().ConvertExpression("a = 2*(3+4)", pszBuffer, lCapacity), 0);
    EXPECT_STREQ(pszBuffer, "@a#d2#d3#d4!1101.2!1301.2!101.2;");
    EXPECT_EQ(lCapacity, CQXPostFixer::EstimateConvertedSize("a = 2*(3+4)"));
    // A text that is only a comment converts without error to an empty string.
    EXPECT_EQ(converter.Converter().ConvertExpression("// note", pszBuffer, lCapacity), 0);
    EXPECT_STREQ(pszBuffer, "");
    EXPECT_EQ(converter.Converter().ConvertExpression(nullptr, pszBuffer, lCapacity), kErrorBadExpression);
    std::free(pszBuffer);
}

}  // namespace
