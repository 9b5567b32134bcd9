// Long texts: a chain of each operator family built so far converts to the postfix
// text that its short forms have, repeated, reverts to their reverted text, and
// evaluates to the value its short forms compute, however long the chain.

#include "ExpressionFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// A text and its postfix text, each written as head, unit n times, middle, after
// n times, tail.
struct SPieces {
    // The five pieces that Repeated joins, in the order they appear in its result.
    const char* pszHead;
    const char* pszUnit;
    const char* pszMiddle;
    const char* pszAfter;
    const char* pszTail;

    // Joins the head, the unit n times, the middle, the after piece n times and the tail. For
    // "nested maxima" with n = 2 this gives "max(1, max(1, 2))", and with n = 0 it gives the
    // middle "2" alone.
    std::string Repeated(long n) const
    {
        std::string strText = pszHead;
        for (long i = 0; i < n; ++i)
            strText += pszUnit;
        strText += pszMiddle;
        for (long i = 0; i < n; ++i)
            strText += pszAfter;
        return strText + pszTail;
    }
};

// One operator family, described four ways as functions of the repeat count n: its source text,
// the postfix text ConvertExpression should give, the text RevertExpression should give back from
// that postfix, and the value evaluation should give.
struct SChain {
    const char* pszFamily;
    SPieces tText;
    SPieces tPostfix;
    SPieces tReverted;  // all null where the first units revert unlike the others
    // The expected number for n repeats, which is compared exactly with EvaluateToNumber's result.
    double (*pfnValue)(long n);
};

// ExpectChain skips the revert check for a chain when the reverted head is null, as it is here.
constexpr SPieces kNoPattern = {nullptr, nullptr, nullptr, nullptr, nullptr};

// Chains that use variables set them in their head, as "x = 0" or "number q[3]" do, because every
// chain in one test runs on the same context. For "compound assignments" with n = 2, the text is
// "x = 0; x += 2; x += 2", it reverts to "x=0; x+=2; x+=2", and it evaluates to 4.
const SChain kChains[] = {
    {"sum", {"1", "+1", "", "", ""}, {"#d1", "#d1!1101.2", "", "", ";"}, {"1", "+1", "", "", ""},
     [](long n) { return 1.0 + n; }},
    {"difference", {"0", "-1", "", "", ""}, {"#d0", "#d1!1102.2", "", "", ";"}, {"0", "-1", "", "", ""},
     [](long n) { return -1.0 * n; }},
    {"product", {"1", " * 1", "", "", ""}, {"#d1", "#d1!1301.2", "", "", ";"}, {"1", "*1", "", "", ""},
     [](long) { return 1.0; }},
    {"quotient", {"1", "/1", "", "", ""}, {"#d1", "#d1!1303.2", "", "", ";"}, {"1", "/1", "", "", ""},
     [](long) { return 1.0; }},
    {"remainder", {"5", "%7", "", "", ""}, {"#d5", "#d7!1304.2", "", "", ";"}, {"5", "%7", "", "", ""},
     [](long) { return 5.0; }},
    {"precedence", {"1", "+2*3-4/2", "", "", ""}, {"#d1", "#d2#d3!1301.2!1101.2#d4#d2!1303.2!1102.2", "", "", ";"},
     {"1", "+2*3-4/2", "", "", ""}, [](long n) { return 1.0 + 4.0 * n; }},
    {"power tower", {"1", "^1", "", "", ""}, {"#d1", "#d1", "", "!1401.2", ";"}, {"1", "^1", "", "", ""},
     [](long) { return 1.0; }},
    {"power tower **", {"1", "**1", "", "", ""}, {"#d1", "#d1", "", "!1402.2", ";"}, {"1", "**1", "", "", ""},
     [](long) { return 1.0; }},
    {"unary minus", {"", "- ", "-1", "", ""}, {"#d1!2501.1", "", "", "!1501.1", ";"}, {"", "- ", "- 1", "", ""},
     [](long n) { return n % 2 == 0 ? -1.0 : 1.0; }},
    {"unary plus", {"", "+ ", "+1", "", ""}, {"#d1!2502.1", "", "", "!1502.1", ";"}, {"", "+ ", "+ 1", "", ""},
     [](long) { return 1.0; }},
    {"minus of a parenthesis", {"", "-(", "1", ")", ""}, {"#d1", "", "", "!1501.1", ";"}, {"", "- ", "1", "", ""},
     [](long n) { return n % 2 == 0 ? 1.0 : -1.0; }},
    {"parentheses", {"", "(", "1", ")", ""}, {"#d1", "", "", "", ";"}, {"1", "", "", "", ""},
     [](long) { return 1.0; }},
    {"factorial", {"1", " !", "", "", ""}, {"#d1", "!1305.1", "", "", ";"}, kNoPattern, [](long) { return 1.0; }},
    {"assignment chain", {"a", "=a", "=5", "", ""}, {"@a", "@a", "#d5", "!101.2", "!101.2;"},
     {"a", "=a", "=5", "", ""}, [](long) { return 5.0; }},
    {"compound assignments", {"x = 0", "; x += 2", "", "", ""}, {"@x#d0!101.2", ";@x#d2!102.2", "", "", ";"},
     {"x=0", "; x+=2", "", "", ""}, [](long n) { return 2.0 * n; }},
    {"increments", {"x = 0", "; ++x", "", "", ""}, {"@x#d0!101.2", ";@x!2601.1", "", "", ";"},
     {"x=0", "; ++ x", "", "", ""}, [](long n) { return 1.0 * n; }},
    {"implied multiplication", {"x = 1; y = 2*x", " x", "", "", ""},
     {"@x#d1!101.2;@y#d2@x!1301.2", "@x!1302.2", "", "", "!101.2;"}, {"x=1; y=2*x", " x", "", "", ""},
     [](long) { return 2.0; }},
    {"constants", {"0", "+pi-pi", "", "", ""}, {"#d0", "!2803.0!1101.2!2803.0!1102.2", "", "", ";"},
     {"0", "+pi-pi", "", "", ""}, [](long) { return 0.0; }},
    {"nested maxima", {"", "max(1, ", "2", ")", ""}, {"", "#d1", "#d2", "!2117.2", ";"},
     {"", "max(1,", "2", ")", ""}, [](long) { return 2.0; }},
    {"nested sums", {"", "sum(1, ", "2", ")", ""}, {"", "#d1", "#d2", "!2131.2", ";"}, {"", "sum(1,", "2", ")", ""},
     [](long n) { return 2.0 + n; }},
    {"circular functions", {"", "sin ", "0", "", ""}, {"#d0", "", "", "!2001.1", ";"}, {"", "sin(", "0", ")", ""},
     [](long) { return 0.0; }},
    {"absolute values", {"", "abs ", "-1", "", ""}, {"#d1!2501.1", "", "", "!2111.1", ";"}, kNoPattern,
     [](long n) { return n == 0 ? -1.0 : 1.0; }},
    {"array elements", {"number q[3]; q[1] = 4; q[1]", "+q[1]", "", "", ""},
     {"@q#d3!2701.2!5211.1;@q#d1!2701.2#d4!101.2;@q#d1!2701.2", "@q#d1!2701.2!1101.2", "", "", ";"},
     {"number q[3]; q[1]=4; q[1]", "+q[1]", "", "", ""}, [](long n) { return 4.0 * (n + 1); }},
};

// Long enough that a cost growing with the square of the text would not finish.
constexpr long kLongConversion = 100000;
// Reverting and evaluating run on this shorter chain, while conversion alone runs on
// kLongConversion.
constexpr long kLongEvaluation = 10000;

class LongText : public ::testing::Test {
protected:
    // Converts the chain of n units and compares the result with the expected postfix text. With
    // bEvaluate it also checks the reverted text, when the chain has a pattern, and the evaluated
    // value.
    void ExpectChain(const SChain& c, long n, bool bEvaluate)
    {
        SCOPED_TRACE(std::string(c.pszFamily) + " of " + std::to_string(n));
        std::string strText = c.tText.Repeated(n);
        std::string strPostfix = m_context->ConvertExpression(strText.c_str());
        EXPECT_EQ(m_context->GetLastErrorID(), 0);
        // The parse index must reach the text's length, so the whole text was read and nothing was
        // left over.
        EXPECT_EQ(m_context->GetLastParseIndex(), static_cast<long>(strText.size()));
        std::string strExpected = c.tPostfix.Repeated(n);
        // Only the two sizes and the first differing byte are reported, because long texts are
        // huge: "sum" at 100000 units has a postfix of 3 + 10 × 100000 + 1 = 1,000,004 bytes.
        if (strPostfix != strExpected) {
            ADD_FAILURE() << "postfix text of " << strPostfix.size() << " bytes, not " << strExpected.size()
                          << "; they part at byte " << std::mismatch(strPostfix.begin(), strPostfix.end(),
                                                                     strExpected.begin(), strExpected.end())
                                                               .first -
                                                           strPostfix.begin();
        }
        if (!bEvaluate)
            return;
        if (c.tReverted.pszHead) {
            EXPECT_EQ(m_context->RevertExpression(strPostfix.c_str()), c.tReverted.Repeated(n));
        }
        // Evaluation starts again from the source text, not from strPostfix.
        EXPECT_EQ(m_context->EvaluateToNumber(strText.c_str()), c.pfnValue(n));
        EXPECT_EQ(m_context->GetLastErrorID(), 0);
    }

    // Shared by every ExpectChain call within one test, since Google Test builds one fixture
    // object per test.
    CTestContext m_context;
};

// Counts 0 to 3 show each pattern on its shortest forms. With n = 0 "unary minus" is just "-1",
// valued -1; with n = 1 it is "- -1", valued 1.
TEST_F(LongText, ShortFormsFollowTheirPatterns)
{
    for (const SChain& c : kChains)
        for (long n : {0L, 1L, 2L, 3L})
            ExpectChain(c, n, true);
}

// Conversion alone, at kLongConversion units per chain; because bEvaluate is false, no revert or
// evaluation runs.
TEST_F(LongText, LongChainsConvertAsTheirShortFormsDo)
{
    for (const SChain& c : kChains)
        ExpectChain(c, kLongConversion, false);
}

// The full check at kLongEvaluation units, where the value still follows pfnValue, for example 1 +
// 4 × 10000 = 40001 for "precedence".
TEST_F(LongText, LongChainsRevertAndEvaluateAsTheirShortFormsDo)
{
    for (const SChain& c : kChains)
        ExpectChain(c, kLongEvaluation, true);
}

}  // namespace
